#include "features/till_sync/pos_receiver.h"

#include "core/config/client_config.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/kitchen_bump_store.h"
#include "features/till_sync/lan_http_server.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_service.h"

#include <QDateTime>
#include <QDebug>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;

std::string nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
}

std::string str(const QString& s)
{
    return s.toStdString();
}

QString textOf(const json& doc, const char* key)
{
    return doc.is_object() && doc.contains(key) && doc[key].is_string() ? QString::fromStdString(doc[key].get<std::string>())
                                                                       : QString();
}

}  // namespace

PosReceiver& PosReceiver::instance()
{
    static PosReceiver receiver;
    return receiver;
}

PosReceiver::PosReceiver()
{
    markServed = [](QString address, QString orderId) -> QCoro::Task<bool> {
        const DbStatus s = co_await data::KitchenBumpStore::instance().updateKdsServedStatus(address, orderId);
        co_return s.ok();
    };
    recallOrder = [](QString orderId) -> QCoro::Task<bool> {
        const DbStatus s = co_await data::KitchenBumpStore::instance().resetOrderBumpStatus(orderId);
        co_return s.ok();
    };
}

PosReceiver::~PosReceiver() = default;

quint16 PosReceiver::kdsPort() const { return kdsServer_ ? kdsServer_->port() : 0; }
quint16 PosReceiver::tillPort() const { return tillServer_ ? tillServer_->port() : 0; }

std::vector<LanRoute> PosReceiver::kdsRoutes()
{
    auto bind = [this](QCoro::Task<LanReply> (PosReceiver::*fn)(LanRequest)) {
        return [this, fn](LanRequest r) { return (this->*fn)(std::move(r)); };
    };
    return {
        {"GET", QStringLiteral("/kds-check"), RouteAuth::open, 0, bind(&PosReceiver::kdsCheck)},
        {"POST", QStringLiteral("/receive-data"), RouteAuth::open, kKdsMaxBody, bind(&PosReceiver::receiveData)},
        {"GET", QStringLiteral("/orders"), RouteAuth::open, 0, bind(&PosReceiver::getOrders)},
        {"GET", QStringLiteral("/messages"), RouteAuth::open, 0, bind(&PosReceiver::getMessages)},
        {"DELETE", QStringLiteral("/orders"), RouteAuth::tillKey, 0, bind(&PosReceiver::clearOrders)},
        {"DELETE", QStringLiteral("/messages"), RouteAuth::tillKey, 0, bind(&PosReceiver::clearMessages)},
        {"POST", QStringLiteral("/kds-serve-order"), RouteAuth::open, kServeMaxBody, bind(&PosReceiver::kdsServeOrder)},
    };
}

std::vector<LanRoute> PosReceiver::tillRoutes()
{
    auto bind = [this](QCoro::Task<LanReply> (PosReceiver::*fn)(LanRequest)) {
        return [this, fn](LanRequest r) { return (this->*fn)(std::move(r)); };
    };
    return {
        {"GET", QStringLiteral("/pos-check"), RouteAuth::tillKey, 0, bind(&PosReceiver::posCheck)},
        {"POST", QStringLiteral("/pos-sync/push"), RouteAuth::tillKey, kPushMaxBody, bind(&PosReceiver::tillPush)},
        {"GET", QStringLiteral("/pos-sync/changes"), RouteAuth::tillKey, 0, bind(&PosReceiver::tillChanges)},
        {"POST", QStringLiteral("/pos-sync/relay"), RouteAuth::tillKey, kRelayMaxBody, bind(&PosReceiver::masterRelay)},
        {"POST", QStringLiteral("/pos-sync/event"), RouteAuth::tillKey, kEventMaxBody, bind(&PosReceiver::masterEvent)},
    };
}

bool PosReceiver::startServer(const QHostAddress& address, quint16 kdsPort, quint16 tillPort)
{
    if (!kdsServer_) {
        auto server = std::make_unique<LanHttpServer>(kdsRoutes(), limits);
        if (server->start(address, kdsPort)) {
            qDebug().noquote() << QStringLiteral("✅ KDS Server started on port %1").arg(server->port());
            kdsServer_ = std::move(server);
        }
    }
    if (!tillServer_) {
        auto server = std::make_unique<LanHttpServer>(tillRoutes(), limits);
        if (server->start(address, tillPort)) {
            qDebug().noquote() << QStringLiteral("✅ Till server started on port %1").arg(server->port());
            tillServer_ = std::move(server);
        }
    }
    return kdsServer_ || tillServer_;
}

QCoro::Task<LanReply> PosReceiver::kdsCheck(LanRequest)
{
    co_return LanReply::json(200, {{"status", "KDS_DEVICE"},
                                   {"device_name", "POS Device"},
                                   {"type", "POS"},
                                   {"version", "1.0.0"},
                                   {"restaurantUuid", str(ownRestaurantUuid)},
                                   {"timestamp", nowText()}});
}

QCoro::Task<LanReply> PosReceiver::receiveData(LanRequest r)
{
    if (r.body.isEmpty())
        co_return LanReply::json(400, {{"error", "Empty request body"}});
    JsonReadResult read = readBoundedJson(r.body, JsonLimits{32, std::size_t(kKdsMaxBody)});
    if (!read || !read->is_object()) {
        const QString why = read ? QStringLiteral("not a JSON object") : read.error().message;
        AppErrors::report(why, {}, QStringLiteral("PosReceiver._handleReceiveData"), ErrorSeverity::recoverable);
        co_return LanReply::json(500, {{"status", "error"}, {"message", "Failed to process data: " + str(why)}});
    }
    json message = std::move(read).value();
    const json& data = message.contains("data") && message["data"].is_object() ? message["data"] : json::object();
    const QString id = textOf(data, "order_id");
    qDebug().noquote() << QStringLiteral("Order processed: ") + (id.isEmpty() ? QStringLiteral("Unknown ID") : id);
    json echo = message;
    try {
        receivedOrders.add(std::move(message));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PosReceiver._processOrder"), ErrorSeverity::recoverable);
    }
    co_return LanReply::json(200, {{"status", "success"},
                                   {"message", "Data received successfully"},
                                   {"data_type", ""},
                                   {"received_at", std::move(echo)}});
}

QCoro::Task<LanReply> PosReceiver::getOrders(LanRequest)
{
    json list = json::array();
    for (const json& o : receivedOrders.orders())
        list.push_back(o);
    const auto count = list.size();
    co_return LanReply::json(200, {{"orders", std::move(list)}, {"count", count}, {"last_updated", nowText()}});
}

QCoro::Task<LanReply> PosReceiver::getMessages(LanRequest)
{
    co_return LanReply::json(200, {{"messages", json::array()}, {"count", 0}, {"last_updated", nowText()}});
}

QCoro::Task<LanReply> PosReceiver::clearOrders(LanRequest)
{
    receivedOrders.clear();
    co_return LanReply::json(200, {{"status", "success"}, {"message", "Orders cleared"}});
}

QCoro::Task<LanReply> PosReceiver::clearMessages(LanRequest)
{
    co_return LanReply::json(200, {{"status", "success"}, {"message", "Messages cleared"}});
}

QCoro::Task<LanReply> PosReceiver::kdsServeOrder(LanRequest r)
{
    if (r.body.isEmpty())
        co_return LanReply::json(400, {{"error", "Empty request body"}});
    const JsonReadResult read = readBoundedJson(r.body, JsonLimits{16, std::size_t(kServeMaxBody)});
    if (!read || !read->is_object()) {
        const QString why = read ? QStringLiteral("not a JSON object") : read.error().message;
        AppErrors::report(why, {}, QStringLiteral("PosReceiver._handleKdsServeOrder"), ErrorSeverity::critical);
        co_return LanReply::json(500, {{"status", "error"}, {"message", str(why)}});
    }
    const QString orderId = textOf(*read, "orderId");
    const QString action = textOf(*read, "action");
    const QString device = textOf(*read, "kdsDeviceIp");
    if (orderId.isEmpty() || action.isEmpty())
        co_return LanReply::json(400, {{"error", "Missing orderId/posId or action"}});
    if (action == QLatin1String("served")) {
        bool stored = false;
        if (markServed)
            stored = co_await markServed(device, orderId);
        if (!stored)
            co_return LanReply::json(500, {{"status", "error"}, {"message", "Could not store the served state"}});
        co_return LanReply::json(200, {{"status", "success"}, {"message", "Order marked as served"}});
    }
    if (action == QLatin1String("recall")) {
        bool recalled = false;
        if (recallOrder)
            recalled = co_await recallOrder(orderId);
        if (!recalled)
            co_return LanReply::json(500, {{"status", "error"}, {"message", "Could not recall the order"}});
        co_return LanReply::json(200, {{"status", "success"}, {"message", "Order recalled successfully"}});
    }
    co_return LanReply::json(400, {{"error", "Invalid action: " + str(action)}});
}

QCoro::Task<LanReply> PosReceiver::posCheck(LanRequest r)
{
    if (auto* discovery = TillDiscoveryService::instance(); discovery && !r.remoteAddress.isEmpty()) {
        NearbyTill caller;
        caller.ip = r.remoteAddress;
        caller.deviceId = QString::fromUtf8(r.header("x-pos-device-id")).left(128);
        const QByteArray name = r.header("x-pos-device-name");
        caller.name = name.isEmpty() ? r.remoteAddress : QString::fromLatin1(name).left(128);
        caller.online = r.header("x-pos-online") == "1";
        const QByteArray direct = r.header("x-pos-online-direct");
        if (direct == "1" || direct == "0")
            caller.onlineDirect = direct == "1";
        caller.linkQuality = link_quality::fromWire(QString::fromLatin1(r.header("x-pos-link-quality")));
        bool ok = false;
        const qint64 latency = r.header("x-pos-latency-ms").toLongLong(&ok);
        if (ok)
            caller.latencyMs = latency;
        // The caller proved the key with this request.
        caller.provenAtMs = Clock::instance().monotonicMs();
        discovery->noteTill(caller);
    }
    const Session& s = Session::instance();
    const auto latency = NetworkGate::currentLatencyMs();
    co_return LanReply::json(200, {{"type", "POS"},
                                   {"deviceId", str(ownDeviceId ? ownDeviceId() : s.serverDeviceId)},
                                   {"deviceName", str(s.deviceName)},
                                   {"restaurantUuid", str(TillSyncKey::restaurantUuid())},
                                   {"appVersion", str(builtAppVersion())},
                                   {"online", NetworkGate::allows()},
                                   {"onlineDirect", NetworkGate::allowsDirect()},
                                   {"linkQuality", str(link_quality::toWire(NetworkGate::currentLinkQuality()))},
                                   {"latencyMs", latency ? json(*latency) : json()}});
}

QCoro::Task<LanReply> PosReceiver::tillPush(LanRequest r)
{
    const JsonReadResult read = readBoundedJson(r.body, JsonLimits{kJsonMaxDepth, std::size_t(kPushMaxBody)});
    if (!read || !read->is_object()) {
        AppErrors::report(read ? QStringLiteral("not a JSON object") : read.error().message, {},
                          QStringLiteral("PosReceiver._handleTillPush"), ErrorSeverity::recoverable);
        co_return LanReply::json(400, {{"status", "error"}});
    }
    const json& doc = *read;
    const json from = doc.contains("from") && doc["from"].is_object() ? doc["from"] : json::object();
    QString fromName = textOf(from, "deviceName");
    if (fromName.isEmpty())
        fromName = QStringLiteral("till");
    const QString id = textOf(doc, "id");
    const QString kind = textOf(doc, "kind");
    const json payload = doc.contains("payload") ? doc["payload"] : json();
    if (auto* inbox = TillSyncInbox::instance()) {
        inbox->receive(fromName, id, kind, payload);
        if (auto* service = TillSyncService::instance())
            service->forwardFromTill(kind, id, payload, textOf(from, "deviceId"));
    }
    co_return LanReply::json(200, {{"status", "ok"}});
}

QCoro::Task<LanReply> PosReceiver::tillChanges(LanRequest r)
{
    auto* service = TillSyncService::instance();
    if (!service)
        co_return LanReply::json(503, {{"status", "not ready"}});
    bool ok = false;
    qint64 since = r.query.queryItemValue(QStringLiteral("since")).toLongLong(&ok);
    if (!ok)
        since = 0;
    const json changes = co_await service->buildChanges(since);
    co_return LanReply::json(200, changes);
}

QCoro::Task<LanReply> PosReceiver::masterRelay(LanRequest r)
{
    const JsonReadResult read = readBoundedJson(r.body, JsonLimits{16, std::size_t(kRelayMaxBody)});
    if (!read || !read->is_object()) {
        AppErrors::report(read ? QStringLiteral("not a JSON object") : read.error().message, {},
                          QStringLiteral("PosReceiver._handleMasterRelay"), ErrorSeverity::recoverable);
        co_return LanReply::json(503, {{"status", "error"}});
    }
    const auto answer = co_await MasterRelay::carry(*read);
    if (!answer)
        co_return LanReply::json(503, {{"status", "cannot relay"}});
    co_return LanReply::json(200, *answer);
}

QCoro::Task<LanReply> PosReceiver::masterEvent(LanRequest r)
{
    const QString sender = QString::fromUtf8(r.header("x-pos-device-id"));
    if (!MasterPos::isSlave() || sender.isEmpty() || sender != MasterPos::masterDeviceId().get())
        co_return LanReply::json(403, {{"status", "not my master"}});
    const JsonReadResult read = readBoundedJson(r.body, JsonLimits{kJsonMaxDepth, std::size_t(kEventMaxBody)});
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("PosReceiver._handleMasterEvent"), ErrorSeverity::recoverable);
        co_return LanReply::json(400, {{"status", "error"}});
    }
    if (read->is_object() && onMasterEvent)
        onMasterEvent(*read);
    co_return LanReply::json(200, {{"status", "ok"}});
}

}  // namespace tabrune::till_sync
