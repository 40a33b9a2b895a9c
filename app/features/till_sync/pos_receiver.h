#pragma once
// The till's two LAN servers: the kitchen-display port (28082) and the till port (28083), their
// route tables and handlers. Handlers check, decode (always through the bounded JSON reader)
// and hand over; the work is done by the services they call.
//
// Who may call what: on the till port every route needs this restaurant's till key, and
// "/pos-sync/event" only the master; on the kitchen-display port the displays' own routes
// ("/kds-check", "/receive-data", "/kds-serve-order", and reading "/orders" and "/messages")
// stay open because displays have no key, the two DELETE routes need the till key. No route
// answers a browser (a request with "Origin").
//
// What displays post is read on a worker thread when large, with small-map limits, and kept
// within a bound in number and in bytes (`kds::ReceivedKdsOrders`); "/orders" serves it in pages
// of about `kOrdersPageBytes` ("offset" and "limit" choose a page; the default page is the
// whole list whenever it fits, as displays have always read it). A peer's unreadable input is
// reported once per peer address and kind (`PeerInputReports`).

#include "core/database/db_result.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "features/till_sync/received_kds_orders.h"
#include "features/till_sync/lan_routes.h"

#include <QHostAddress>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tabrune::till_sync {

class LanHttpServer;
class TillDiscoveryService;
class TillSyncService;

class PosReceiver : public QObject {
    Q_OBJECT
public:
    // A till that asks "/pos-check" is noted in `discovery` (none: not noted).
    explicit PosReceiver(TillDiscoveryService* discovery = nullptr);
    ~PosReceiver() override;

    // Binds what is not bound yet; whether at least one port is bound now. A port that cannot be
    // bound is tried once more `kBindRetryMs` later (one held a moment longer by a till that is
    // closing); when after that neither port is bound, `startFailed` says so.
    bool startServer(const QHostAddress& address = QHostAddress::AnyIPv4, quint16 kdsPort = 28082, quint16 tillPort = 28083);
    static constexpr qint64 kBindRetryMs = 500;
    quint16 kdsPort() const;
    quint16 tillPort() const;
    LanHttpServer* kdsServer() const { return kdsServer_.get(); }
    LanHttpServer* tillServer() const { return tillServer_.get(); }

    QString ownRestaurantUuid;
    kds::ReceivedKdsOrders receivedOrders;

    // Served and recalled orders (kitchen state in the local database); the default uses the
    // kitchen bump store. A failure is answered 500 with its text and reported as critical.
    std::function<QCoro::Task<DbStatus>(QString displayAddress, QString orderId)> markServed;
    std::function<QCoro::Task<DbStatus>(QString orderId)> recallOrder;
    // This till's device id in the restaurant's account, as "/pos-check" answers it (the
    // session's; tests that run two tills in one process give the second its own).
    std::function<QString()> ownDeviceId;
    // A realtime event forwarded by the master.
    std::function<void(const nlohmann::ordered_json&)> onMasterEvent;
    // The order exchange the other tills' pushes and catch-ups go to (none: "not ready").
    TillSyncService* tills = nullptr;
    // Where one pushed change goes, not awaited: the inbox of `tills` stores it and, on the
    // master, the exchange passes it on to the other tills (no exchange: nowhere). A failure of
    // the hand-over is the push's own (400).
    std::function<void(QString fromName, QString id, QString kind, const nlohmann::ordered_json& payload, QString fromDeviceId)>
        takePush;

signals:
    // Neither port could be bound, twice: "PosReceiver: could not open port <kds> or <till>".
    void startFailed(const QString& error);

public:
    std::vector<LanRoute> kdsRoutes();
    std::vector<LanRoute> tillRoutes();

    static constexpr qint64 kRelayMaxBody = 8LL * 1024 * 1024;
    static constexpr qint64 kPushMaxBody = 8LL * 1024 * 1024;
    static constexpr qint64 kEventMaxBody = 1024 * 1024;
    static constexpr qint64 kKdsMaxBody = 1024 * 1024;
    static constexpr qint64 kServeMaxBody = 64 * 1024;
    // What a kitchen display sends is read with these limits: its maps are small by nature
    // (a bump names a handful of fields), so a map of thousands of keys is refused at once.
    static constexpr int kKdsMaxDepth = 32;
    static constexpr std::size_t kKdsMaxKeys = 1024;
    // The kitchen line inside a display's message ("itemDetailsJson") is read again by the
    // home screen and the kitchen order list: a larger one is kept but not handed on.
    static constexpr qint64 kKdsMaxLineBytes = 64 * 1024;
    static JsonLimits displayLimits(qint64 maxBytes) { return JsonLimits{kKdsMaxDepth, std::size_t(maxBytes), kKdsMaxKeys}; }
    // A body larger than this is read on a worker thread.
    static constexpr qsizetype kInlineParseBytes = 64 * 1024;
    // "/orders" answers about this much text per page.
    static constexpr qsizetype kOrdersPageBytes = 1024 * 1024;

    LanServerLimits limits;

private:
    // One attempt to bind the kitchen-display (`kds`) or the till server; a failure is logged
    // and reported.
    bool bindPort(bool kds, const QHostAddress& address, quint16 port);
    std::unique_ptr<ClockTimer> bindRetry_;

    QCoro::Task<LanReply> kdsCheck(LanRequest r);
    QCoro::Task<LanReply> receiveData(LanRequest r);
    QCoro::Task<LanReply> getOrders(LanRequest r);
    QCoro::Task<LanReply> getMessages(LanRequest r);
    QCoro::Task<LanReply> clearOrders(LanRequest r);
    QCoro::Task<LanReply> clearMessages(LanRequest r);
    QCoro::Task<LanReply> kdsServeOrder(LanRequest r);
    QCoro::Task<LanReply> posCheck(LanRequest r);
    QCoro::Task<LanReply> tillPush(LanRequest r);
    QCoro::Task<LanReply> tillChanges(LanRequest r);
    QCoro::Task<LanReply> masterRelay(LanRequest r);
    QCoro::Task<LanReply> masterEvent(LanRequest r);

    // What "/pos-check" answers, kept with what it was built from: most tills of a restaurant
    // ask many times a minute and the answer changes only with its inputs.
    struct CheckAnswer {
        std::array<QString, 5> texts;  // device id, name, restaurant, version, link quality
        std::array<bool, 2> flags{};  // online, online direct
        std::optional<qint64> latencyMs;
        QByteArray body;
        QByteArray digest;
        bool operator==(const CheckAnswer& o) const { return texts == o.texts && flags == o.flags && latencyMs == o.latencyMs; }
    };
    std::optional<CheckAnswer> checkAnswer_;

    TillDiscoveryService* discovery_;
    std::unique_ptr<LanHttpServer> kdsServer_;
    std::unique_ptr<LanHttpServer> tillServer_;
};

}  // namespace tabrune::till_sync
