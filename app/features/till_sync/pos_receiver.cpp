/*
 * Answers the HTTP requests that kitchen displays and the restaurant's other tills send over the
 * LAN. Two servers on two ports each get a route table that ties a path to its access rule,
 * largest body and member coroutine. Bodies pass a bounded JSON reader and then go on: kitchen
 * messages to `receivedOrders`, served and recalled orders to the kitchen store, pushes to
 * `TillSyncService`, relayed calls to `MasterRelay`. Unreadable JSON is reported against the
 * sender, the till's own failures to `AppErrors`. Handlers can suspend while a body is parsed, so
 * members may change meanwhile.
 */
#include "features/till_sync/pos_receiver.h"

#include "core/config/client_config.h"
#include "core/errors/app_errors.h"
#include "core/errors/peer_input_reports.h"
#include "core/json/bounded_json.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/kitchen_bump_store.h"
#include "features/till_sync/lan_http_server.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/message_text.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_service.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <tuple>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;

// Local time with milliseconds; Qt writes no zone offset for local times.
std::string nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
}

std::string str(const QString& s)
{
    return s.toStdString();
}

// A peer's body as JSON; for a kitchen display's message also that JSON written again as
// compact text, and what is wrong with the kitchen line it carries, if anything.
struct PeerJson {
    JsonReadResult read;
    // Filled only for a display's message that is a JSON object; empty otherwise.
    QByteArray compact;
    QString lineFault;      // empty: no line, or a readable one
    QString lineFaultText;
};

// What the kitchen line of a display's message ("itemDetailsJson", also inside "data") is
// wrong with; empty when there is none or it reads as a JSON object within the display limits.
// The home screen and the kitchen order list read the line again: only a small, readable one
// reaches them.
std::pair<QString, QString> lineFaultOf(const json& message)
{
    // A "data" object takes precedence: with one present, a line beside it at the top level is not
    // looked at.
    const json& m = message.contains("data") && message["data"].is_object() ? message["data"] : message;
    if (!m.contains("itemDetailsJson") || !m["itemDetailsJson"].is_string())
        return {};
    const auto& text = m["itemDetailsJson"].get_ref<const json::string_t&>();
    // Checked before parsing, so an oversized line costs no parse and gets its own fault kind. A
    // line of exactly the limit passes.
    if (text.size() > std::size_t(PosReceiver::kKdsMaxLineBytes))
        return {QStringLiteral("line too large"),
                QStringLiteral("The kitchen line of %1 bytes is larger than %2 bytes").arg(text.size()).arg(PosReceiver::kKdsMaxLineBytes)};
    const JsonReadResult line = readBoundedJson(text, PosReceiver::displayLimits(PosReceiver::kKdsMaxLineBytes));
    if (!line)
        return {QStringLiteral("unreadable line"), QStringLiteral("Unreadable kitchen line: ") + line.error().message};
    return {};
}

// Works on its arguments alone, because `readPeerJson` may run it on a worker thread. The compact
// text and the line check are made here so that their cost falls on the same thread as the parse.
PeerJson readNow(const QByteArray& body, JsonLimits limits, bool displayMessage)
{
    PeerJson out{readBoundedJson(body, limits), {}, {}, {}};
    if (displayMessage && out.read && out.read->is_object()) {
        const std::string text = out.read->dump(-1, ' ', false, json::error_handler_t::replace);
        out.compact = QByteArray(text.data(), qsizetype(text.size()));
        std::tie(out.lineFault, out.lineFaultText) = lineFaultOf(*out.read);
    }
    return out;
}

// Reads a request body through the bounded reader: a small body at once, a larger one on a
// worker thread, so that the screens and the other requests go on meanwhile.
QCoro::Task<PeerJson> readPeerJson(QByteArray body, JsonLimits limits, bool displayMessage = false)
{
    if (body.size() <= PosReceiver::kInlineParseBytes)
        co_return readNow(body, limits, displayMessage);
    // Captured by value: the worker holds its own handle on the bytes, which `QByteArray` shares
    // without copying them.
    QFuture<PeerJson> reading =
        QtConcurrent::run([body, limits, displayMessage] { return readNow(body, limits, displayMessage); });
    co_return co_await reading;
}

// What kind of fault a body that is not the expected JSON object has (reported once per peer).
QString faultKind(const JsonReadResult& read)
{
    // A successful read means valid JSON of another type, such as an array.
    if (read)
        return QStringLiteral("not an object");
    switch (read.error().kind) {
    case JsonReadError::Kind::tooLarge: return QStringLiteral("too large");
    case JsonReadError::Kind::tooDeep: return QStringLiteral("too deep");
    case JsonReadError::Kind::outOfMemory: return QStringLiteral("out of memory");
    case JsonReadError::Kind::tooManyKeys: return QStringLiteral("too many keys");
    case JsonReadError::Kind::malformed: break;
    }
    return QStringLiteral("malformed");
}

// The status a body that is not the expected JSON object is answered with: the sender's fault,
// 413 for one larger than the reader takes and 400 for any other; 500 stays for the till's own.
int faultStatus(const JsonReadResult& read)
{
    return !read && read.error().kind == JsonReadError::Kind::tooLarge ? 413 : 400;
}

QString faultText(const JsonReadResult& read)
{
    return read ? QStringLiteral("not a JSON object") : read.error().message;
}

// A missing, non-numeric, negative or too large number gives the fallback, so "limit=-3" reads as
// if no limit had been sent.
int queryNumber(const QUrlQuery& query, const char* name, int fallback)
{
    bool ok = false;
    const int v = query.queryItemValue(QString::fromLatin1(name)).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

}  // namespace

// Sets the default hooks. `kdsServeOrder` and `tillPush` test a hook before calling it, so an
// emptied one is not called.
PosReceiver::PosReceiver(TillDiscoveryService* discovery) : discovery_(discovery)
{
    // Captures nothing, so the coroutine does not depend on the closure's lifetime. The temporary
    // store lives to the end of the whole `co_await` expression and is still there while the
    // update runs.
    markServed = [](QString address, QString orderId) -> QCoro::Task<DbStatus> {
        co_return co_await data::KitchenBumpStore(DatabaseHelper::instance()).updateKdsServedStatus(address, orderId);
    };
    recallOrder = [](QString orderId) -> QCoro::Task<DbStatus> {
        co_return co_await data::KitchenBumpStore(DatabaseHelper::instance()).resetOrderBumpStatus(orderId);
    };
    takePush = [this](QString fromName, QString id, QString kind, const json& payload, QString fromDeviceId) {
        // Read at each push and not captured, so the hook follows a service that is set or removed
        // after construction.
        TillSyncService* service = tills;
        if (!service)
            return;
        // `id` and `kind` are not moved here because the forward below still needs them.
        auto storing = service->inbox().receive(std::move(fromName), id, kind, payload);  // not awaited
        Q_UNUSED(storing);
        service->forwardFromTill(std::move(kind), std::move(id), payload, std::move(fromDeviceId));
    };
}

// Defined here, where `LanHttpServer` is complete, as destroying the `unique_ptr` members
// requires.
PosReceiver::~PosReceiver() = default;

// 0 means that the port is not open.
quint16 PosReceiver::kdsPort() const { return kdsServer_ ? kdsServer_->port() : 0; }
quint16 PosReceiver::tillPort() const { return tillServer_ ? tillServer_->port() : 0; }

// Builds the displays' table. The two DELETE routes require the till key, the others are open.
// Each handler keeps a bare `this`, so a server must not outlive the receiver that owns it.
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

// Each route here requires the till key, and `posCheck` depends on that: it records its caller as
// having proven the key. Opening that route would make the record untrue.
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

// Opens one of the two ports, or does nothing when it is open already. That lets the retry call it
// for both ports without disturbing the one that succeeded.
bool PosReceiver::bindPort(bool kds, const QHostAddress& address, quint16 port)
{
    std::unique_ptr<LanHttpServer>& bound = kds ? kdsServer_ : tillServer_;
    if (bound)
        return true;
    auto server = std::make_unique<LanHttpServer>(kds ? kdsRoutes() : tillRoutes(), limits);
    if (server->start(address, port)) {
        qDebug().noquote() << QStringLiteral("✅ KDS Server started on port %1").arg(server->port());
        // Stored only after a successful start, so a non-null pointer means an open port;
        // `kdsPort`, `tillPort` and the retry rely on this.
        bound = std::move(server);
        return true;
    }
    const QString error = server->lastError();
    qDebug().noquote() << QStringLiteral("❌ Error starting KDS server on %1: %2").arg(port).arg(error);
    AppErrors::report(error, {}, QStringLiteral("PosReceiver.startServer.bind(%1)").arg(port), ErrorSeverity::expected);
    return false;
}

bool PosReceiver::startServer(const QHostAddress& address, quint16 kdsPort, quint16 tillPort)
{
    // Both results are taken before they are tested, so a failure of the first port does not keep
    // the second from being tried.
    const bool kdsBound = bindPort(true, address, kdsPort);
    const bool tillBound = bindPort(false, address, tillPort);
    if (!kdsBound || !tillBound) {
        // The second attempt of each port that failed, from the event loop.
        bindRetry_ = Clock::instance().startTimer(kBindRetryMs, [this, address, kdsPort, tillPort] {
            QTimer::singleShot(0, this, [this, address, kdsPort, tillPort] {
                bindPort(true, address, kdsPort);
                bindPort(false, address, tillPort);
                // The signal means that neither port is open after the second attempt; with one
                // open the receiver goes on with that one.
                if (!kdsServer_ && !tillServer_)
                    emit startFailed(QStringLiteral("PosReceiver: could not open port %1 or %2").arg(kdsPort).arg(tillPort));
            });
        });
    }
    // True as soon as one port is open. False is not final, since the retry may still open either
    // of them.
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
    // Taken before the wait, because a large body is parsed on a worker and the receiver may be
    // destroyed meanwhile. Until `self` has been tested, only static members and the locals may be
    // used.
    QPointer<PosReceiver> self(this);
    auto reading = readPeerJson(std::move(r.body), displayLimits(kKdsMaxBody), true);
    PeerJson got = co_await std::move(reading);
    if (!got.read || !got.read->is_object()) {
        const QString why = faultText(got.read);
        PeerInputReports::report(r.remoteAddress, faultKind(got.read), why, QStringLiteral("PosReceiver._handleReceiveData"));
        co_return LanReply::json(faultStatus(got.read), {{"status", "error"}, {"message", "Failed to process data: " + str(why)}});
    }
    if (!self)
        co_return LanReply::json(503, {{"status", "error"}, {"message", "Failed to process data: the till is closing"}});
    json message = std::move(got.read).value();
    // One branch is an existing value and the other a temporary, so the result is a copy whose
    // life the reference extends.
    const json& data = message.contains("data") && message["data"].is_object() ? message["data"] : json::object();
    const QString id = textOf(data, "order_id");
    qDebug().noquote() << QStringLiteral("Order processed: ") + (id.isEmpty() ? QStringLiteral("Unknown ID") : id);
    // A second handle on the same bytes: `got.compact` is moved into `receivedOrders` below, while
    // the answer still needs the text.
    const QByteArray echo = got.compact;
    try {
        if (!got.lineFault.isEmpty()) {
            // Kept and listed, but a line the till cannot read is not handed on (each reader
            // would refuse and report it again): reported here, once for this display.
            PeerInputReports::report(r.remoteAddress, got.lineFault, got.lineFaultText, QStringLiteral("PosReceiver._processOrder"));
            receivedOrders.add(std::move(message), std::move(got.compact), kds::ReceivedKdsOrders::Delivery::keepOnly);
        } else {
            receivedOrders.add(std::move(message), std::move(got.compact));
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PosReceiver._processOrder"), ErrorSeverity::recoverable);
    }
    // The answer carries the received object as it was read: its text is spliced in, not
    // written a second time.
    LanReply reply;
    // The literal stops after "received_at":, the message follows and the last brace closes the
    // answer, so {"a":1} ends it with "received_at":{"a":1}}. This works because `echo` is text
    // written by `dump` from a parsed object and not the raw request body.
    reply.body = QByteArrayLiteral(R"({"status":"success","message":"Data received successfully","data_type":"","received_at":)") +
                 echo + '}';
    co_return reply;
}

QCoro::Task<LanReply> PosReceiver::getOrders(LanRequest r)
{
    // One page: from "offset" (0 by default), at most "limit" orders (all by default) and about
    // `kOrdersPageBytes` of text (at least one order). A page that holds every order from its
    // offset on is the answer displays have always had; a shorter one also names the number of
    // orders kept ("total") and where the next page starts ("next_offset").
    const auto& texts = receivedOrders.texts();
    // Nothing in this handler suspends, so no other handler on this thread can change the list
    // while `texts` refers to it.
    const int total = int(texts.size());
    // An offset beyond the end is pulled back to the total and gives an empty page, not an error.
    const int offset = std::min(queryNumber(r.query, "offset", 0), total);
    // "limit=0" becomes 1. An empty page would name its own offset as "next_offset", and a display
    // following it would ask for the same page again and again.
    const int limit = std::max(1, queryNumber(r.query, "limit", total));  // a page holds at least one order
    QByteArray list;
    int count = 0;
    for (int i = offset; i < total && count < limit; ++i) {
        const QByteArray& text = texts[std::size_t(i)];
        // The size test is skipped for a page's first order, so one larger than `kOrdersPageBytes`
        // still goes out and the paging moves on.
        if (count > 0 && list.size() + text.size() > kOrdersPageBytes)
            break;
        if (count > 0)
            list += ',';
        list += text;
        ++count;
    }
    json tail = {{"count", count}, {"last_updated", nowText()}};
    // With 5 orders kept, "limit=2" gives count 2, total 5 and next_offset 2. "offset=3" then
    // gives count 2 and total 5 without next_offset, since 3 + 2 reaches the end.
    if (offset + count < total || offset > 0) {
        tail["total"] = total;
        if (offset + count < total)
            tail["next_offset"] = offset + count;
    }
    const std::string tailText = tail.dump(-1, ' ', false, json::error_handler_t::replace);
    LanReply reply;
    // The tail's opening brace is dropped (+ 1, and one byte less) so that its members continue
    // the object begun by the literal: {"orders":[A,B],"count":2 and so on. "count" is always in
    // the tail, so the comma before it is always followed by a member.
    reply.body = QByteArrayLiteral(R"({"orders":[)") + list + "]," + QByteArray(tailText.data() + 1, qsizetype(tailText.size() - 1));
    co_return reply;
}

// The list is a constant: no messages are kept, and `clearMessages` accordingly changes nothing.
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
    // Read in place without the worker thread, as `kServeMaxBody` bounds the size.
    const JsonReadResult read = readBoundedJson(r.body, JsonLimits{16, std::size_t(kServeMaxBody), kKdsMaxKeys});
    if (!read || !read->is_object()) {
        // A display's bad input is its own fault: reported once per display and kind.
        const QString why = faultText(read);
        PeerInputReports::report(r.remoteAddress, faultKind(read), why, QStringLiteral("PosReceiver._handleKdsServeOrder"));
        co_return LanReply::json(faultStatus(read), {{"status", "error"}, {"message", str(why)}});
    }
    const QString orderId = textOf(*read, "orderId");
    const QString action = textOf(*read, "action");
    // Optional: when missing, `markServed` gets an empty text. A recall does not use it.
    const QString device = textOf(*read, "kdsDeviceIp");
    if (orderId.isEmpty() || action.isEmpty())
        co_return LanReply::json(400, {{"error", "Missing orderId/posId or action"}});
    const bool served = action == QLatin1String("served");
    if (!served && action != QLatin1String("recall"))
        co_return LanReply::json(400, {{"error", "Invalid action: " + str(action)}});
    // The till's own failure (its database): the display is told why, and so is the till.
    DbStatus stored = DbError{1, QStringLiteral("the kitchen state cannot be stored here")};
    try {
        // `stored` starts out as an error, so a hook that is not set ends in the 500 below and not
        // in a success.
        if (served ? bool(markServed) : bool(recallOrder))
            stored = served ? co_await markServed(device, orderId) : co_await recallOrder(orderId);
    } catch (const std::exception& e) {
        // Turned into the same kind of error a failed write returns, so both take one way to the
        // report and the answer.
        stored = DbError{1, QString::fromUtf8(e.what())};
    }
    if (!stored.ok()) {
        const QString why = stored.error().message;
        AppErrors::report(why, {}, QStringLiteral("PosReceiver._handleKdsServeOrder"), ErrorSeverity::critical);
        co_return LanReply::json(500, {{"status", "error"}, {"message", str(why)}});
    }
    co_return LanReply::json(200, {{"status", "success"},
                                   {"message", served ? "Order marked as served" : "Order recalled successfully"}});
}

QCoro::Task<LanReply> PosReceiver::posCheck(LanRequest r)
{
    // The check informs both sides: from the caller's headers this till learns its address, name
    // and network state without having to ask.
    if (TillDiscoveryService* discovery = discovery_; discovery && !r.remoteAddress.isEmpty()) {
        NearbyTill caller;
        caller.ip = r.remoteAddress;
        caller.port = MasterPos::tillPort;  // every till of the restaurant listens on the till port
        caller.deviceId = QString::fromUtf8(r.header("x-pos-device-id")).left(128);
        const QByteArray name = r.header("x-pos-device-name");
        caller.name = name.isEmpty() ? r.remoteAddress : QString::fromLatin1(name).left(128);
        caller.online = r.header("x-pos-online") == "1";
        const QByteArray direct = r.header("x-pos-online-direct");
        // Assigned only for exactly "1" or "0"; a missing or different header leaves the default.
        // `online`, by contrast, takes anything but "1" as false.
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
    CheckAnswer now;
    // The order matters, because the JSON below picks these by index: 0 device id, 1 device name,
    // 2 restaurant, 3 app version, 4 link quality.
    now.texts = {ownDeviceId ? ownDeviceId() : s.serverDeviceId, s.deviceName, TillSyncKey::restaurantUuid(), builtAppVersion(),
                 link_quality::toWire(NetworkGate::currentLinkQuality())};
    now.flags = {NetworkGate::allows(), NetworkGate::allowsDirect()};
    now.latencyMs = NetworkGate::currentLatencyMs();
    // The body and its digest are built again only when a value differs from the last answer, so
    // repeated probes cost neither. A field added to the JSON must also enter this comparison, or
    // a change in it would not reach the callers.
    if (!checkAnswer_ || !(*checkAnswer_ == now)) {
        const LanReply built = LanReply::json(200, {{"type", "POS"},
                                                    {"deviceId", str(now.texts[0])},
                                                    {"deviceName", str(now.texts[1])},
                                                    {"restaurantUuid", str(now.texts[2])},
                                                    {"appVersion", str(now.texts[3])},
                                                    {"online", now.flags[0]},
                                                    {"onlineDirect", now.flags[1]},
                                                    {"linkQuality", str(now.texts[4])},
                                                    {"latencyMs", now.latencyMs ? json(*now.latencyMs) : json()}});
        now.body = built.body;
        now.digest = TillSyncKey::bodyDigest(built.body);
        checkAnswer_ = std::move(now);
    }
    LanReply reply;
    reply.body = checkAnswer_->body;
    // Belongs to exactly these bytes; a body altered here would no longer match it.
    reply.bodyDigest = checkAnswer_->digest;
    co_return reply;
}

QCoro::Task<LanReply> PosReceiver::tillPush(LanRequest r)
{
    auto reading = readPeerJson(std::move(r.body), JsonLimits{kJsonMaxDepth, std::size_t(kPushMaxBody)});
    PeerJson got = co_await std::move(reading);
    const JsonReadResult& read = got.read;
    if (!read || !read->is_object()) {
        PeerInputReports::report(r.remoteAddress, faultKind(read), faultText(read), QStringLiteral("PosReceiver._handleTillPush"));
        co_return LanReply::json(400, {{"status", "error"}});
    }
    const json& doc = *read;
    const json from = doc.contains("from") && doc["from"].is_object() ? doc["from"] : json::object();
    QString fromName = textOf(from, "deviceName");
    // A push without a "from" object is accepted too: the sender is then called "till" and its
    // device id is empty.
    if (fromName.isEmpty())
        fromName = QStringLiteral("till");
    const QString id = textOf(doc, "id");
    const QString kind = textOf(doc, "kind");
    // The hand-over answers here: a failure of it is this route's (400), reported under its
    // own name, never the server's generic 500.
    try {
        // A missing payload is handed over as JSON null, and a missing id or kind as empty text;
        // judging them is left to the hook.
        const json payload = doc.contains("payload") ? doc["payload"] : json();
        if (takePush)
            takePush(fromName, id, kind, payload, textOf(from, "deviceId"));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PosReceiver._handleTillPush"), ErrorSeverity::recoverable);
        co_return LanReply::json(400, {{"status", "error"}});
    }
    co_return LanReply::json(200, {{"status", "ok"}});
}

QCoro::Task<LanReply> PosReceiver::tillChanges(LanRequest r)
{
    TillSyncService* service = tills;
    if (!service)
        co_return LanReply::json(503, {{"status", "not ready"}});
    bool ok = false;
    qint64 since = r.query.queryItemValue(QStringLiteral("since")).toLongLong(&ok);
    // A missing or unreadable "since" asks for the changes from 0.
    if (!ok)
        since = 0;
    try {
        const json changes = co_await service->buildChanges(since);
        // A change set may be large: it is encoded on a worker thread, not the screens'.
        QFuture<LanReply> encoding = QtConcurrent::run([changes] { return LanReply::json(200, changes); });
        co_return co_await encoding;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PosReceiver._handleTillChanges"), ErrorSeverity::recoverable);
    }
    // Reached only after the catch, as the other path has already returned. The failure arose on
    // this till, hence a 500 and not a 400.
    co_return LanReply::json(500, {{"status", "error"}});
}

QCoro::Task<LanReply> PosReceiver::masterRelay(LanRequest r)
{
    // The envelope is shallow, an object with one "headers" object inside. The relayed call's own
    // body travels as a string, so its nesting does not count towards the 16 levels.
    auto reading = readPeerJson(std::move(r.body), JsonLimits{16, std::size_t(kRelayMaxBody)});
    PeerJson got = co_await std::move(reading);
    const JsonReadResult& read = got.read;
    if (!read || !read->is_object()) {
        // The caller's fault, not this till's: a bad request (or one too large), never "try later".
        PeerInputReports::report(r.remoteAddress, faultKind(read), faultText(read), QStringLiteral("PosReceiver._handleMasterRelay"));
        co_return LanReply::json(faultStatus(read), {{"status", "error"}});
    }
    try {
        const auto answer = co_await MasterRelay::carry(*read);
        // The LAN status tells the slave whether the call was carried. None becomes a 503, after
        // which the slave may call the back office itself. A carried call is a 200 even when the
        // back office answered 404 or the exchange failed with status 0, because that status is
        // inside the JSON; sent as the LAN status, it would make the slave repeat the call.
        if (!answer)
            co_return LanReply::json(503, {{"status", "cannot relay"}});
        co_return LanReply::json(200, *answer);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PosReceiver._handleMasterRelay"), ErrorSeverity::recoverable);
    }
    co_return LanReply::json(503, {{"status", "error"}});
}

QCoro::Task<LanReply> PosReceiver::masterEvent(LanRequest r)
{
    const QString sender = QString::fromUtf8(r.header("x-pos-device-id"));
    // Tested before the body is read, so another till's event costs no parsing. The till key shows
    // only that the sender belongs to the restaurant; the device id narrows it to the master. An
    // empty id is refused on its own, since it would equal an empty master id.
    if (!MasterPos::isSlave() || sender.isEmpty() || sender != MasterPos::masterDeviceId().get())
        co_return LanReply::json(403, {{"status", "not my master"}});
    // `onMasterEvent` is a member, so it may be touched only if the receiver still exists after
    // the wait.
    QPointer<PosReceiver> self(this);
    auto reading = readPeerJson(std::move(r.body), JsonLimits{kJsonMaxDepth, std::size_t(kEventMaxBody)});
    PeerJson got = co_await std::move(reading);
    const JsonReadResult& read = got.read;
    if (!read) {
        PeerInputReports::report(r.remoteAddress, faultKind(read), faultText(read), QStringLiteral("PosReceiver._handleMasterEvent"));
        co_return LanReply::json(400, {{"status", "error"}});
    }
    if (!self)
        co_return LanReply::json(503, {{"status", "error"}});
    try {
        // JSON of another type, or an event arriving while no handler is set, is passed to nobody
        // and still answered with 200.
        if (read->is_object() && onMasterEvent)
            onMasterEvent(*read);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PosReceiver._handleMasterEvent"), ErrorSeverity::recoverable);
        co_return LanReply::json(400, {{"status", "error"}});
    }
    co_return LanReply::json(200, {{"status", "ok"}});
}

}  // namespace tabrune::till_sync
