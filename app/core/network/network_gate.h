#pragma once
// Whether this till may call the back office directly now, and how good that link is.
// It combines the Online/Offline switch, automatic switching, the platform's connectivity
// and a HEAD probe of the API host into one open/closed state, a LinkQuality and a latency.
// Other code reaches the installed gate (`install`: the start's, or a test's) through the static
// operations, each of which has a fixed answer when no gate is installed.

#include "core/network/link_quality.h"
#include "core/network/shared_flight.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {

class ConnectivityService;

class NetworkGate : public QObject {
    Q_OBJECT
public:
    // `viaMaster` answers true (via the master), false (not via the master) or none (the
    // direct road); given by the start from the master-till logic. Empty: always direct.
    // `connectivity`: the platform's view of the link the gate follows from its `init` (none:
    // it follows none).
    explicit NetworkGate(std::function<std::optional<bool>()> viaMaster = {}, ConnectivityService* connectivity = nullptr);
    ~NetworkGate() override;

    Observable<bool> manualOnline{true};
    Observable<bool> autoOffline{false};
    Observable<bool> autoSwitch{false};
    Observable<bool> hasNetwork{true};
    Observable<bool> serverReachable{true};
    Observable<bool> isOpen{true};
    Observable<std::optional<qint64>> lastCheckedAt;  // ms since the epoch
    Observable<std::optional<qint64>> latencyMs;
    Observable<QString> linkType;  // "Cable", "Wi-Fi", "Mobile data" or ""
    Observable<LinkQuality> linkQuality{LinkQuality::unknown};

    std::function<void()> onOpened;
    std::function<void(AutoOfflineReason)> onInternetLost;
    std::function<void()> onInternetBack;

    // A back office on this machine is reached over loopback, which is always there: the till
    // has a network for it whatever the platform says of its other links. Set before `init`.
    void setBackOfficeOnThisMachine(bool onThisMachine) { backOfficeOnThisMachine_ = onThisMachine; }
    // Builds the state from the stored switch, the platform and a first probe (not awaited).
    QCoro::Task<NetworkGate*> init();
    QCoro::Task<> setManualOnline(bool value, bool automatic = false);
    QCoro::Task<> setAutoSwitch(bool value);
    AutoOfflineReason lostReason() const;
    void onClose();

    // Probes once (joining a probe in flight); true when the API host answered.
    QCoro::Task<bool> probe();
    bool measured() const { return measured_; }
    bool probing() const { return probeFlight_.inFlight(); }
    // A loss of the internet is about to be told to `onInternetLost` (on the next event loop pass).
    bool internetLossPending() const { return lostInternetTimer_.isActive(); }
    int watcherCount() const { return watchers_; }

    // ---- static operations ----
    static NetworkGate* instance();  // the installed gate, or null
    // Makes `gate` the one the static operations consult (its owner keeps it; none when it goes).
    static void install(NetworkGate* gate);
    static bool allows();
    static bool allowsDirect();
    static QCoro::Task<bool> check();
    static QCoro::Task<bool> checkDirect();
    // The same with the switch ignored or not, decided by the caller (the HTTP client takes
    // the flag when a call starts and keeps it for the call's whole life).
    static QCoro::Task<bool> checkDirect(bool ignoreSwitch);
    static QCoro::Task<bool> checkInternet();
    static std::optional<qint64> currentLatencyMs();
    static LinkQuality currentLinkQuality();
    static void reportSuccess();
    static void reportFailure();
    static QCoro::Task<> refreshNow();
    static void beginWatching();
    static void endWatching();

    // Runs `body` with the Online/Offline switch ignored. The flag holds while the body runs
    // up to its first wait; a back-office call started in that stretch keeps it to its end.
    template <class T>
    static QCoro::Task<T> ignoringSwitch(std::function<QCoro::Task<T>()> body)
    {
        ++ignoreDepth_;
        auto task = body();
        --ignoreDepth_;
        co_return co_await std::move(task);
    }
    static QCoro::Task<> ignoringSwitchVoid(std::function<QCoro::Task<>()> body);
    static bool switchIgnored() { return ignoreDepth_ > 0; }

    // Preference keys of the gate.
    static constexpr const char* kManualOnlineKey = "network_manual_online";
    static constexpr const char* kAutoSwitchKey = "network_auto_switch";
    static constexpr const char* kAutoOfflineKey = "network_auto_offline";

private:
    QCoro::Task<bool> runProbe();
    void markReachable(bool reachable);
    void recompute();
    void watchForLostInternet(bool open);
    void runHook(const char* name, const std::function<void()>& hook);
    void onConnectivity(bool online);
    void scheduleMeasure();
    QCoro::Task<> refreshLinkType();
    static QCoro::Task<QString> currentLinkType();
    static QCoro::Task<bool> currentlyConnected();
    bool readBool(const char* key, bool fallback) const;
    static std::optional<bool> viaMaster();

    std::function<std::optional<bool>()> viaMaster_;
    QPointer<ConnectivityService> connectivity_;
    SharedFlight<bool> probeFlight_;
    bool measured_ = false;
    qint64 retryDelayMs_ = 5000;
    std::unique_ptr<ClockTimer> retryTimer_;
    std::unique_ptr<ClockTimer> measureTimer_;
    QTimer lostInternetTimer_;
    QMetaObject::Connection connectivitySubscription_;
    int watchers_ = 0;
    bool closed_ = false;
    bool backOfficeOnThisMachine_ = false;

    static inline thread_local int ignoreDepth_ = 0;
};

}  // namespace tabrune
