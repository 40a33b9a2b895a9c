/*
 * Holds both ends of the road through the master. On the slave, `tryRelay` wraps method, URL,
 * headers and body in a JSON envelope, posts it to the master and turns the reply into a
 * `RelayOutcome`, whose second value says whether the caller may still try the back office
 * directly. On the master, `carry` queues the envelope behind one gate and `carryNow` performs the
 * exchange. Both ends check the URL with `isRelayable`.
 */
#include "features/till_sync/master_relay.h"
#include "core/reactive/next_emission.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/app_url.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "features/till_sync/master_pos.h"

#include <QDebug>
#include <QUrl>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;

// Matched as prefixes of the path below the API base. An entry without a closing slash also covers
// longer names: "save-floor" stops "save-floor/5" too.
const char* const kNeverRelayed[] = {
    "/auth/",
    "/guest/",
    "/pos/v1/restaurant-employee/device-setup/",
    "/pos/v1/restaurant-employee/update-device-id/",
    "/pos/v1/restaurant-employee/check-device-is-active/",
    "/pos/v1/restaurant-employee/update-fcm-token/",
    "/pos/v1/reservation/",
    "/pos/v1/restaurant-employee/save-floor",
    "/pos/v1/restaurant-employee/update-floor/",
    "/pos/v1/restaurant-employee/delete-floor/",
    "/pos/v1/restaurant-employee/update-table-layout",
};

// The brand code is not sent over the LAN: the master, a till of the same restaurant, puts in
// its own.
constexpr char kBrandCodeHeader[] = "brandcode";

// One gate for the whole process, so that calls queue behind each other whichever request brought
// them.
RelayQueueGate& gate()
{
    static RelayQueueGate g;
    return g;
}

QNetworkAccessManager& network()
{
    static QNetworkAccessManager manager;
    return manager;
}

// A refusal can also hide in a successful answer: status 200 or 201 with errorCode "100" or 100
// counts, while a 500 with the same body does not. A body that cannot be read is no refusal.
bool refusedByBackOffice(const RelayAnswer& answer)
{
    if (answer.status >= 401 && answer.status <= 403)
        return true;
    if (answer.status != 200 && answer.status != 201)
        return false;
    const JsonReadResult read = readBoundedJson(answer.body);
    if (!read || !read->is_object() || !read->contains("errorCode"))
        return false;
    const json& code = (*read)["errorCode"];
    return (code.is_string() && code.get<std::string>() == "100") || (code.is_number_integer() && code.get<long long>() == 100);
}

QCoro::Task<RelayOutcome> checkDirectly(QByteArray method, QString url, HeaderList headers, QByteArray body)
{
    // The master said the token or the device is refused. Only the back office, asked by
    // this till itself, may say so; without a direct road the call is simply not sent.
    if (!co_await NetworkGate::checkDirect())
        co_return RelayOutcome{std::nullopt, false};
    const QByteArray sent = method == "GET" || method == "HEAD" ? QByteArray() : body;
    const HttpOutcome direct = co_await httpExchange(network(), method, url, headers, sent, MasterRelay::kBackOfficeTimeoutMs);
    // The second value is false in each outcome of this function: the direct call has been made or
    // ruled out, so the caller must not try it again.
    if (!direct.answered())
        co_return RelayOutcome{std::nullopt, false};
    co_return RelayOutcome{RelayAnswer{direct.status, direct.body, direct.contentType}, false};
}

}  // namespace

QCoro::Task<> RelayQueueGate::acquire()
{
    // A loop, because one release can wake several waiters: the first to resume takes the gate,
    // and the others must see `busy_` set and wait again.
    while (busy_)
        co_await nextEmission(this, &RelayQueueGate::released);
    busy_ = true;
}

void RelayQueueGate::release()
{
    // Cleared before the signal; a waiter resumed during the emission would otherwise find the
    // gate still busy and go back to waiting.
    busy_ = false;
    emit released();
}

bool MasterRelay::isRelayable(const QString& url, const QString& apiBase)
{
    const QUrl base(apiBase);
    const QUrl target(url);
    if (!base.isValid() || base.host().isEmpty() || !target.isValid())
        return false;
    if (target.host() != base.host() || target.scheme() != base.scheme())
        return false;
    QString basePath = base.path();
    // Without this the rest would lose the leading "/" that each listed prefix starts with. Base
    // path "/api/" and target "/api/auth/login" give "/auth/login", which the list refuses; with
    // the slash kept, "auth/login" would match nothing.
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    const QString path = target.path();
    if (!path.startsWith(basePath))
        return false;
    const QString rest = path.mid(basePath.size());
    for (const char* prefix : kNeverRelayed)
        if (rest.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

bool MasterRelay::isRelayable(const QString& url)
{
    return isRelayable(url, AppUrl::baseLive);
}

// Says that a call belongs to the master even while the master cannot carry it; `wouldRelay` adds
// that condition.
bool MasterRelay::mustUseMaster(const QString& url) const
{
    return MasterPos::isSlave() && MasterPos::masterReachable().get() && isRelayable(url);
}

bool MasterRelay::wouldRelay(const QString& url) const
{
    return mustUseMaster(url) && MasterPos::relayAvailable();
}

bool MasterRelay::reachesMaster() const { return MasterPos::isSlave() && MasterPos::masterReachable().get(); }

QCoro::Task<RelayOutcome> MasterRelay::tryRelay(QString method, QString url, HeaderList headers, QByteArray body)
{
    const auto master = MasterPos::masterTill();
    if (!wouldRelay(url) || !master)
        co_return RelayOutcome{std::nullopt, true};
    const QByteArray verb = method.toUpper().toUtf8();
    const qint64 now = Clock::instance().monotonicMs();
    // A proof 19,999 ms old still passes, one of exactly 20,000 ms does not, and a till that never
    // proved the key has no time at all and fails too.
    if (!master->provenAtMs || now - *master->provenAtMs >= MasterPos::kReachableForMs) {
        // No signed answer from that address lately: the token does not go there.
        qDebug().noquote() << QStringLiteral("[MASTER-RELAY] master has not proven the key lately — not sent");
        co_return RelayOutcome{std::nullopt, false};
    }
    // A JSON object keeps one value per name, so of two headers spelled alike the later one is
    // sent.
    json envelopeHeaders = json::object();
    for (const auto& [name, value] : headers)
        if (name.toLower() != kBrandCodeHeader)
            envelopeHeaders[name.toStdString()] = value.toStdString();
    json envelope{{"method", verb.toStdString()},
                  {"url", url.toStdString()},
                  {"headers", envelopeHeaders},
                  {"body", body.isNull() ? json() : json(body.toStdString())}};
    // With `replace`, bytes that are not valid UTF-8 become U+FFFD; the default handler would
    // throw.
    const std::string text = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
    QPointer<TillDiscoveryService> discovery = discovery_;
    if (!discovery)
        co_return RelayOutcome{std::nullopt, true};
    const TillAnswer answer = co_await callTill(discovery->network(), "POST", *master, QStringLiteral("/pos-sync/relay"),
                                                QByteArray::fromStdString(text), kRelayTimeoutMs);
    const QString path = QUrl(url).path();
    if (!answer.outcome.answered()) {
        const QString error = answer.outcome.errorText;
        // A lost answer leaves open whether the master already carried the call. Repeating a read
        // does no harm, so it may go direct. A POST may do so only when the error counts as
        // unreachable: after "Connection refused" it goes direct, after another error it is
        // treated as offline, since a second sending could store it twice.
        const bool idempotent = verb == "GET" || verb == "HEAD" || verb == "OPTIONS";
        const bool unreachable = error.contains(QLatin1String("Connection refused")) ||
                                 error.contains(QLatin1String("No route to host")) ||
                                 error.contains(QLatin1String("Network is unreachable")) ||
                                 error.contains(QLatin1String("Failed host lookup")) ||
                                 answer.outcome.kind == HttpOutcome::Kind::Socket;
        const bool tryDirect = idempotent || unreachable;
        qDebug().noquote() << QStringLiteral("[MASTER-RELAY] ") + method + QLatin1Char(' ') + path + QStringLiteral(" via ") +
                                  master->name + QStringLiteral(" failed: ") + error +
                                  (tryDirect ? QStringLiteral(" — calling the server directly") : QStringLiteral(" — treated as offline"));
        co_return RelayOutcome{std::nullopt, tryDirect};
    }
    if (!answer.genuine) {
        qDebug().noquote() << QStringLiteral("[MASTER-RELAY] unsigned answer for ") + method + QLatin1Char(' ') + path;
        co_return RelayOutcome{std::nullopt, false};
    }
    // A signed status other than 200 is taken to mean that nothing was carried, such as the 503
    // `PosReceiver::masterRelay` gives when `carry` returns none. The call may then go direct.
    if (answer.outcome.status != 200) {
        qDebug().noquote() << QStringLiteral("[MASTER-RELAY] master did not carry ") + method + QLatin1Char(' ') + path +
                                  QLatin1Char(' ') + QString::number(answer.outcome.status) + QLatin1Char(' ') +
                                  QString::fromUtf8(answer.outcome.body.left(2000));
        co_return RelayOutcome{std::nullopt, true};
    }
    const JsonReadResult read = readBoundedJson(answer.outcome.body);
    if (!read || !read->is_object()) {
        qDebug().noquote() << QStringLiteral("[MASTER-RELAY] bad answer for ") + method + QLatin1Char(' ') + path + QStringLiteral(": ") +
                                  (read ? QStringLiteral("not a JSON object") : read.error().message);
        co_return RelayOutcome{std::nullopt, false};
    }
    const json& doc = *read;
    // The back office's status travels inside the JSON, apart from the LAN answer's own 200. A
    // missing or non-integer one reads as 0, the value `carryNow` writes when its exchange failed.
    const int status = doc.contains("status") && doc["status"].is_number_integer() ? int(doc["status"].get<long long>()) : 0;
    if (status < 1)
        co_return RelayOutcome{std::nullopt, false};
    RelayAnswer carried{status,
                        doc.contains("body") && doc["body"].is_string() ? QByteArray::fromStdString(doc["body"].get<std::string>())
                                                                        : QByteArray(),
                        "application/json; charset=utf-8"};
    if (refusedByBackOffice(carried))
        co_return co_await checkDirectly(verb, url, headers, body);
    co_return RelayOutcome{std::move(carried), false};
}

Observable<int>& MasterRelay::queueLength()
{
    static Observable<int> length{0};
    return length;
}

QCoro::Task<std::optional<json>> MasterRelay::carry(json request)
{
    const qint64 arrived = Clock::instance().monotonicMs();
    queueLength().set(queueLength().get() + 1);
    co_await gate().acquire();
    std::optional<json> answer;
    try {
        const qint64 waited = Clock::instance().monotonicMs() - arrived;
        // Measured once the gate is held: 20,000 ms is still carried, 20,001 ms is not. At most 20
        // s in the queue plus 25 s for the back office makes 45 s, within the 60 s the slave
        // waits.
        if (waited > kQueueExpiryMs)
            qDebug().noquote() << QStringLiteral("[MASTER-RELAY] expired after %1s in the queue").arg(waited / 1000);
        else
            answer = co_await carryNow(std::move(request));
    } catch (...) {
        // Nothing may leave this function by exception: the gate would stay shut for each later
        // call and the count would stay one too high.
        answer.reset();
    }
    gate().release();
    queueLength().set(queueLength().get() - 1);
    co_return answer;
}

QCoro::Task<std::optional<json>> MasterRelay::carryNow(json request)
{
    // Asked after the wait at the gate, as the role may have changed while the call was queued.
    if (MasterPos::role() != TillRole::master)
        co_return std::nullopt;
    if (!co_await NetworkGate::checkDirect())
        co_return std::nullopt;
    auto text = [&request](const char* k) {
        return request.contains(k) && request[k].is_string() ? QString::fromStdString(request[k].get<std::string>()) : QString();
    };
    const QString url = text("url");
    const QUrl parsed(url, QUrl::StrictMode);
    if (url.isEmpty() || !parsed.isValid() || !isRelayable(url))
        co_return std::nullopt;
    QString method = text("method").toUpper();
    if (method.isEmpty())
        method = QStringLiteral("GET");
    HeaderList headers;
    if (request.contains("headers") && request["headers"].is_object())
        for (const auto& [name, value] : request["headers"].items()) {
            // The other till's brand code is skipped so that the one appended after the loop is
            // the only one.
            if (value.is_null() || QByteArray::fromStdString(name).toLower() == kBrandCodeHeader)
                continue;
            headers.append({QByteArray::fromStdString(name),
                            QByteArray::fromStdString(value.is_string() ? value.get<std::string>() : value.dump())});
        }
    headers.append({"brandcode", Session::instance().brandCodeValue.toUtf8()});
    const bool noBody = method == QLatin1String("GET") || method == QLatin1String("HEAD");
    const QByteArray body = noBody ? QByteArray() : text("body").toUtf8();
    const HttpOutcome out = co_await httpExchange(network(), method.toUtf8(), url, headers, body, kBackOfficeTimeoutMs);
    if (out.answered()) {
        NetworkGate::reportSuccess();
        co_return json{{"status", out.status}, {"body", out.body.toStdString()}};
    }
    NetworkGate::reportFailure();
    qDebug().noquote() << QStringLiteral("[MASTER-RELAY] carrying ") + method + QLatin1Char(' ') + parsed.path() +
                              QStringLiteral(" failed: ") + out.errorText;
    // Status 0 differs from none on purpose of the slave's next step: none becomes a 503, after
    // which the slave may call directly, while 0 stops it there, because the back office may
    // already have received this call.
    co_return json{{"status", 0}, {"body", ""}};
}

}  // namespace tabrune::till_sync
