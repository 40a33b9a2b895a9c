#pragma once
// Finding the kitchen displays of this restaurant and probing the known ones.
//
// `KdsScan` finds this till's LAN address, sweeps its /24 subnet for hosts with the
// kitchen-display port open (every host 1 to 255 at once, 1.2 s to connect) and asks each open
// host "/kds-check", one after another: a display of this restaurant joins the menu
// controller's display list (a till's own LAN server answers "type" "POS" and is left out). A
// scan that finds none leaves the list as it was. `KdsDeviceProbe::check` is the light probe of
// one known display. Every answer of a host is read through the bounded JSON reader.

#include "core/reactive/observable.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tabrune {
class MenuListController;
}

namespace tabrune::kds {

struct KdsCheck {
    bool isReachable = false;
    std::optional<qint64> latencyMs;  // none when not reachable
    bool operator==(const KdsCheck&) const = default;
};

class KdsDeviceProbe {
public:
    // GET "/kds-check" (3 s): reachable on 200 with "KDS_DEVICE" in the body.
    static QCoro::Task<KdsCheck> check(QString ip);
    static constexpr qint64 kTimeoutMs = 3000;
};

class KdsScan {
public:
    // The displays found go to `cart`'s list (a display of another restaurant than `cart`'s is
    // left out). `ownAddress`: where this till's LAN address comes from (none when there is
    // none); empty: the Wi-Fi address, else the wired one.
    explicit KdsScan(MenuListController& cart, std::function<std::optional<QString>()> ownAddress = {});
    ~KdsScan();

    QString localIp;                                 // "No IP" when none was found
    QString networkStatus = QStringLiteral("Disconnected");
    Observable<bool> scanning{false};
    Observable<QStringList> kdsDevices;              // a copy of the menu controller's list after a scan

    // This till's LAN address (the Wi-Fi one, else a private wired one) and the link's status,
    // then a scan when there is an address.
    QCoro::Task<> getLocalIP();
    QCoro::Task<> scanForKDSDevices();
    // Whether the host is a kitchen display of this restaurant.
    QCoro::Task<bool> checkIfKDSDevice(QString ip);

    // The port every display listens on (28082; tests choose theirs).
    static inline quint16 port = 28082;
    static constexpr qint64 kConnectTimeoutMs = 1200;
    static constexpr qint64 kCheckTimeoutMs = 3000;

    // The open hosts of `subnet` (three dotted parts) in the order they answered.
    QCoro::Task<QStringList> sweep(QString subnet);

private:
    MenuListController& cart_;
    std::weak_ptr<int> cartAlive_;  // the scan outlives the screen that started it, maybe the cart
    std::function<std::optional<QString>()> ownAddress_;
    QNetworkAccessManager network_;
};

// Whether the known displays answer, while a screen shows it: every 10 s, all at once. The start
// builds the till's one (`AppServices::kdsHealth`) and hands it to the screens that show it.
class KdsHealth {
public:
    // The displays watched are those `cart` knows.
    explicit KdsHealth(MenuListController& cart) : cart_(cart) {}
    // A run in progress ends at its next probe's answer without touching what is gone.
    ~KdsHealth() { *alive_ = false; }
    KdsHealth(const KdsHealth&) = delete;
    KdsHealth& operator=(const KdsHealth&) = delete;

    QStringList devices() const;
    MenuListController& cart() const { return cart_; }

    Observable<std::map<QString, KdsCheck>> results;
    Observable<bool> isChecking{false};
    Observable<std::optional<qint64>> lastCheckedAt;

    void beginWatching();
    void endWatching();
    // One probe run; a call during a run waits for it and then runs its own.
    QCoro::Task<> checkAll();
    // Scans first when no display is known, then probes.
    QCoro::Task<> refresh();

    int watchers() const { return watchers_; }
    static constexpr qint64 kPeriodMs = 10'000;

private:
    QCoro::Task<> runChecks();
    // One display's probe; its answer goes to `results` unless the watch is gone (`alive`).
    QCoro::Task<> probe(QString ip, std::shared_ptr<bool> alive);
    void arm();
    MenuListController& cart_;
    int watchers_ = 0;
    bool running_ = false;
    quint64 runsEnded_ = 0;
    std::unique_ptr<ClockTimer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::kds
