#include "features/till_sync/lan_http_server.h"

#include "core/errors/app_errors.h"
#include "features/till_sync/till_sync_key.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtHttpServer/QHttpServerResponse>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <limits>
#include <optional>

namespace tabrune::till_sync {

namespace {

// The request log of both LAN ports (time, duration, method, status, path of every answered
// request).
Q_LOGGING_CATEGORY(lcLanRequests, "tabrune.lan.requests")

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray jsonText(const nlohmann::ordered_json& value)
{
    const std::string s = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString plainAddress(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// A "Content-Length" value: digits only (no sign, blank or other form a number reader would
// take), at most 18 of them so that it fits; none for anything else. A number of more than 18
// digits (not counting leading zeros) is larger than any body a route takes: `kTooLarge`.
constexpr qint64 kTooLarge = std::numeric_limits<qint64>::max();
std::optional<qint64> contentLength(const QByteArray& value)
{
    if (value.isEmpty())
        return std::nullopt;
    for (const char c : value)
        if (c < '0' || c > '9')
            return std::nullopt;
    qsizetype zeros = 0;  // leading
    while (zeros < value.size() && value[zeros] == '0')
        ++zeros;
    if (value.size() - zeros > 18)
        return kTooLarge;
    if (value.size() > 18)
        return std::nullopt;  // zeros that stretch a small number past 18 digits
    qint64 n = 0;
    for (const char c : value)
        n = n * 10 + (c - '0');
    return n;
}

}  // namespace

QByteArray LanRequest::header(QByteArrayView lowerName) const
{
    const auto it = headers.find(lowerName);
    return it == headers.end() ? QByteArray() : it->second;
}

LanReply LanReply::json(int status, const nlohmann::ordered_json& value)
{
    LanReply r;
    r.status = status;
    r.body = jsonText(value);
    return r;
}

LanReply LanReply::text(int status, QByteArray body)
{
    LanReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

struct LanHttpServer::Guard {
    QByteArray head;
    bool headersDone = false;
    bool refused = false;
    bool dispatched = false;
    qint64 allowed = 0;
    qint64 received = 0;
    const LanRoute* route = nullptr;
    QByteArray method;
    bool isHead = false;
    LanHeaders headers;
    QByteArray nonce;
    QByteArray bodyDigest;  // what the accepted key proof signed
    QString address;
    quint64 arrival = 0;  // the order connections came in
    bool keyed = false;   // the request proved the restaurant's key
    bool keepAlive = false;  // the peer asked to keep the connection for its next request
    bool idle = false;       // kept after an answer, no byte of the next request yet
    // The connection's deadline (monotonic ms; none while its route answers) and the one timer
    // that watches it through all of its requests: the timer fires at `timerAt` or later and
    // looks at the deadline then, so that moving the deadline on costs no timer per request.
    std::optional<qint64> due;
    qint64 timerAt = 0;
    std::unique_ptr<ClockTimer> timer;
    std::unique_ptr<ClockTimer> spent;  // the timer whose callback set the next one
};

namespace {

// Whether the peer asked to keep the connection: HTTP/1.1 unless its "Connection" says "close",
// HTTP/1.0 only when it says "keep-alive".
// Whether `token` is `lowerWord` with any of its ASCII letters in capitals.
bool isWord(QByteArrayView token, QByteArrayView lowerWord)
{
    if (token.size() != lowerWord.size())
        return false;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != lowerWord[i])
            return false;
    }
    return true;
}

bool asksKeepAlive(QByteArrayView version, QByteArrayView connection)
{
    bool close = false;
    bool keep = false;
    // Its comma-separated tokens, read in place.
    for (qsizetype start = 0;;) {
        const qsizetype comma = connection.indexOf(',', start);
        const QByteArrayView token = connection.sliced(start, (comma < 0 ? connection.size() : comma) - start).trimmed();
        close = close || isWord(token, "close");
        keep = keep || isWord(token, "keep-alive");
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return !close && (version == "HTTP/1.1" || keep);
}

}  // namespace

// Hands every accepted socket to the guard before Qt's HTTP server sees it, so that the
// guard's reading slot runs before the parser's on every arrival of bytes.
class LanHttpServer::Listener : public QTcpServer {
public:
    explicit Listener(LanHttpServer* owner) : QTcpServer(owner), owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            socket->deleteLater();
            return;
        }
        QString address = plainAddress(socket->peerAddress());
        const auto from = owner_->perAddress_.find(address);
        const int fromThere = from == owner_->perAddress_.end() ? 0 : from->second;
        // A full server makes room by closing the longest waiting connection that has not proved
        // the key and is not being answered: no crowd of idle connections can shut out a till
        // of this restaurant, or a display whose request comes at once.
        // A peer over its own limit may still replace one of its kept connections that waits
        // idle for a next request.
        if ((fromThere >= owner_->limits_.maxConnectionsPerAddress && !owner_->closeLongestWaiting(&address)) ||
            (owner_->openConnections() >= owner_->limits_.maxConnections && !owner_->closeLongestWaiting())) {
            // Over a limit: a clear answer, and the socket never reaches the parser.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(rawAnswer(503, "application/json", R"({"status":"busy"})"));
            socket->disconnectFromHost();
            return;
        }
        owner_->accept(socket, std::move(address));
        addPendingConnection(socket);
    }

private:
    LanHttpServer* owner_;
};

LanHttpServer::LanHttpServer(std::vector<LanRoute> routes, LanServerLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), routes_(std::move(routes)), limits_(limits)
{
}

LanHttpServer::~LanHttpServer() = default;

quint16 LanHttpServer::start(const QHostAddress& address, quint16 port)
{
    if (listener_)
        return port_;
    // No proof made before the server starts is taken: this process has not seen the nonces
    // used with it, which a till started again after a kill would take a second time.
    const qint64 startingAt = Clock::instance().monotonicMs();
    auto* listener = new Listener(this);
    // A burst of connections waits in the kernel's queue instead of being dropped there.
    listener->setListenBacklogSize(1024);
    if (!listener->listen(address, port)) {
        lastError_ = listener->errorString();
        delete listener;
        return 0;
    }
    lastError_.clear();
    listener_ = listener;
    port_ = listener->serverPort();
    startedAtMs_ = startingAt;
    bind(listener);
    return port_;
}

qint64 LanHttpServer::startedAtWallMs() const
{
    // The start as the wall clock reads it now: a wall clock set back (or on) since moves it too,
    // so a till whose clock was corrected still takes the proofs made after its start.
    const Clock& clock = Clock::instance();
    const qint64 since = clock.monotonicMs() - startedAtMs_;
    return clock.nowMs() - since;
}

QByteArray LanHttpServer::rawAnswer(int status, const QByteArray& contentType, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void LanHttpServer::accept(QTcpSocket* socket, QString address)
{
    auto guard = std::make_unique<Guard>();
    guard->address = address;
    guard->arrival = ++arrivals_;
    guards_[socket] = std::move(guard);
    ++perAddress_[address];
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onBytes(socket); });
    // A closed connection gives its place back at once, not only when it is deleted.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    armDeadline(socket, limits_.headerDeadlineMs);
}

void LanHttpServer::awaitNext(QTcpSocket* socket)
{
    const auto it = guards_.find(socket);
    if (it == guards_.end())
        return;
    // The connection's guard starts again for the next request, in the same place: it keeps the
    // peer's address, its deadline timer and the room its header bytes took.
    Guard& g = *it->second;
    Guard next;
    next.address = std::move(g.address);
    next.arrival = ++arrivals_;  // it waits again from now
    next.idle = true;
    next.timerAt = g.timerAt;
    next.timer = std::move(g.timer);
    next.spent = std::move(g.spent);
    next.head = std::move(g.head);
    next.head.resize(0);
    g = std::move(next);
    armDeadline(socket, limits_.headerDeadlineMs);
}

void LanHttpServer::closeQuietly(QTcpSocket* socket)
{
    // No answer on an idle kept connection: the peer may be sending its next request right now
    // and would take any answer for that request's.
    if (const auto it = guards_.find(socket); it != guards_.end())
        it->second->refused = true;
    stopReading(socket);
    socket->disconnectFromHost();
}

void LanHttpServer::stopReading(QTcpSocket* socket)
{
    // The parser hears nothing more of this connection; what still arrives is dropped.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    socket->skip(socket->bytesAvailable());
}

void LanHttpServer::forget(QTcpSocket* socket)
{
    const auto it = guards_.find(socket);
    if (it == guards_.end())
        return;
    const auto from = perAddress_.find(it->second->address);
    if (from != perAddress_.end() && --from->second <= 0)
        perAddress_.erase(from);
    guards_.erase(it);
}

bool LanHttpServer::closeLongestWaiting(const QString* idleFrom)
{
    QTcpSocket* longest = nullptr;
    quint64 arrival = 0;
    for (const auto& [socket, guard] : guards_) {
        const bool candidate = idleFrom ? guard->idle && !guard->refused && guard->address == *idleFrom
                                        : !guard->keyed && !guard->dispatched;
        if (candidate && (!longest || guard->arrival < arrival)) {
            longest = socket;
            arrival = guard->arrival;
        }
    }
    if (!longest)
        return false;
    const Guard& g = *guards_[longest];
    if (g.idle && !g.refused)
        closeQuietly(longest);
    else if (!g.refused)
        refuse(longest, 503, "application/json", R"({"status":"busy"})");
    // Its place is free at once; the socket goes when it is closed.
    forget(longest);
    return true;
}

int LanHttpServer::openConnectionsFrom(const QHostAddress& address) const
{
    const auto it = perAddress_.find(plainAddress(address));
    return it == perAddress_.end() ? 0 : it->second;
}

void LanHttpServer::armDeadline(QTcpSocket* socket, qint64 ms)
{
    auto it = guards_.find(socket);
    if (it == guards_.end())
        return;
    Guard& g = *it->second;
    g.due = Clock::instance().monotonicMs() + ms;
    // A timer that fires no later than the new deadline looks again then.
    if (g.timer && g.timer->isActive() && g.timerAt <= *g.due)
        return;
    g.spent.reset();
    startDeadlineTimer(socket, g, ms);
}

void LanHttpServer::startDeadlineTimer(QTcpSocket* socket, Guard& guard, qint64 ms)
{
    QPointer<QTcpSocket> alive(socket);
    guard.timerAt = Clock::instance().monotonicMs() + ms;
    guard.timer = Clock::instance().startTimer(ms, [this, alive] {
        if (!alive)
            return;
        auto it = guards_.find(alive.data());
        if (it == guards_.end())
            return;
        Guard& g = *it->second;
        if (g.dispatched || g.refused || !g.due)
            return;
        const qint64 now = Clock::instance().monotonicMs();
        if (now < *g.due) {
            // The deadline moved on since this timer was set: one for what is left. This timer
            // is still running its callback, so it is kept until the next one is set.
            g.spent = std::move(g.timer);
            startDeadlineTimer(alive.data(), g, *g.due - now);
            return;
        }
        g.due.reset();
        if (g.idle)
            closeQuietly(alive.data());  // a kept connection with no next request
        else
            refuse(alive.data(), 408, "application/json", R"({"status":"too slow"})");
    });
}

const LanRoute* LanHttpServer::find(QByteArrayView method, const QString& path) const
{
    for (const LanRoute& r : routes_)
        if (r.method == method && r.path == path)
            return &r;
    return nullptr;
}

void LanHttpServer::refuse(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body)
{
    auto it = guards_.find(socket);
    // The deadline stays armed (this may run inside its own callback); it sees `refused`.
    if (it != guards_.end())
        it->second->refused = true;
    stopReading(socket);
    socket->write(rawAnswer(status, contentType, body));
    socket->disconnectFromHost();
}

void LanHttpServer::onBytes(QTcpSocket* socket)
{
    auto it = guards_.find(socket);
    if (it == guards_.end())
        return;
    Guard& g = *it->second;
    if (g.refused)
        return;
    const qint64 available = socket->bytesAvailable();
    if (g.dispatched) {
        // The next request before the answer to this one: requests are taken one at a time, so
        // the connection ends with that answer.
        if (available > 0) {
            g.keepAlive = false;
            stopReading(socket);
        }
        return;
    }
    g.idle = false;
    if (!g.headersDone) {
        const qint64 room = limits_.maxHeaderBytes + 4 - g.head.size();
        const qint64 want = std::min(available, std::max<qint64>(room, 0));
        // Copied once, straight to the end of what came before.
        const qsizetype had = g.head.size();
        g.head.resize(had + want);
        const qint64 got = socket->peek(g.head.data() + had, want);
        g.head.truncate(had + std::max<qint64>(got, 0));
    }
    g.received += available;
    if (!g.headersDone) {
        const qsizetype end = g.head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (g.head.size() > limits_.maxHeaderBytes)
                refuse(socket, 431, "application/json", R"({"status":"headers too large"})");
            return;
        }
        g.headersDone = true;
        // The lines before the blank one, each without its surrounding blanks, read in place.
        qsizetype lineStart = 0;
        auto nextLine = [&g, &lineStart, end](QByteArrayView& line) {
            if (lineStart > end)
                return false;
            qsizetype lineEnd = g.head.indexOf('\n', lineStart);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            line = QByteArrayView(g.head.constData() + lineStart, lineEnd - lineStart).trimmed();
            lineStart = lineEnd + 1;
            return true;
        };
        QByteArrayView line;
        nextLine(line);
        // The request line: method, target and version, split at its two blanks.
        const qsizetype methodEnd = line.indexOf(' ');
        const qsizetype targetEnd = methodEnd < 0 ? -1 : line.indexOf(' ', methodEnd + 1);
        if (targetEnd < 0 || line.indexOf(' ', targetEnd + 1) >= 0 || !line.sliced(targetEnd + 1).startsWith("HTTP/1.")) {
            refuse(socket, 400, "application/json", R"({"status":"error"})");
            return;
        }
        const QByteArrayView method = line.first(methodEnd);
        const QByteArrayView target = line.sliced(methodEnd + 1, targetEnd - methodEnd - 1);
        const QByteArrayView version = line.sliced(targetEnd + 1);
        bool lengthClash = false;
        while (nextLine(line)) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
            const auto [at, added] = g.headers.emplace(line.first(colon).trimmed().toByteArray().toLower(), value);
            // Two lengths that differ: the parser behind would read another body than the guard.
            if (!added && at->first == "content-length" && at->second != value)
                lengthClash = true;
        }
        const qsizetype q = target.indexOf('?');
        const QByteArrayView pathBytes = q < 0 ? target : target.first(q);
        const QString path = QString::fromUtf8(pathBytes);
        const auto has = [&g](QByteArrayView name) { return g.headers.find(name) != g.headers.end(); };
        if (has("origin")) {
            // Tills and kitchen displays are not browsers: no web page may call either port.
            refuse(socket, 403, "application/json", R"({"status":"error","message":"Cross-origin requests are not allowed"})");
            return;
        }
        if (has("transfer-encoding")) {
            refuse(socket, 411, "application/json", R"({"status":"length required"})");
            return;
        }
        qint64 length = 0;
        if (const auto cl = g.headers.find(QByteArrayView("content-length")); cl != g.headers.end()) {
            const std::optional<qint64> declared = contentLength(cl->second);
            if (!declared || lengthClash) {
                refuse(socket, 400, "application/json", R"({"status":"error"})");
                return;
            }
            length = *declared;
        }
        const auto connection = g.headers.find(QByteArrayView("connection"));
        g.keepAlive = asksKeepAlive(version, connection == g.headers.end() ? QByteArrayView() : QByteArrayView(connection->second));
        g.isHead = method == "HEAD";
        g.route = find(g.isHead ? QByteArrayView("GET") : method, path);
        if (!g.route) {
            refuse(socket, 404, "text/plain; charset=utf-8", "Route not found");
            return;
        }
        g.method = g.route->method;
        if (g.route->auth == RouteAuth::tillKey) {
            TillSyncKey::Accepted signedFor;
            const QByteArrayView query = q < 0 ? QByteArrayView() : target.sliced(q + 1);
            const auto valueOf = [&g](QByteArrayView name) {
                const auto at = g.headers.find(name);
                return at == g.headers.end() ? QByteArray() : at->second;
            };
            const auto verdict = TillSyncKey::accepts(valueOf("x-pos-key"), method, pathBytes, query,
                                                      valueOf("x-pos-device-id"), &signedFor, startedAtWallMs());
            g.nonce = signedFor.nonce;
            g.bodyDigest = signedFor.bodyDigest;
            if (verdict != TillSyncKey::Verdict::accepted) {
                refuse(socket, 403, "application/json", R"({"status":"error","message":"Not this restaurant"})");
                return;
            }
            g.keyed = true;
        }
        if (length > g.route->maxBody) {
            refuse(socket, 413, "application/json", R"({"status":"too large"})");
            return;
        }
        g.allowed = end + 4 + length;
        g.head.resize(0);  // its room is kept for the connection's next request
        armDeadline(socket, limits_.requestDeadlineMs);
    }
    if (g.received > g.allowed && !g.dispatched)
        refuse(socket, 400, "application/json", R"({"status":"error","message":"More bytes than declared"})");
}

bool LanHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    auto it = guards_.find(socket);
    if (it == guards_.end())
        return true;
    Guard& g = *it->second;
    if (g.refused || g.dispatched || !g.route)
        return true;
    // A till's request is served only with the body its key proof signed.
    if (g.route->auth == RouteAuth::tillKey && !TillSyncKey::bodyMatches(g.bodyDigest, request.body())) {
        refuse(socket, 403, "application/json", R"({"status":"error","message":"Not this restaurant"})");
        return true;
    }
    g.dispatched = true;
    g.due.reset();  // the route answers in its own time; the timer lapses
    LanRequest r;
    r.method = g.method;
    r.head = g.isHead;
    r.path = request.url().path();
    r.query = request.query();
    r.headers = std::move(g.headers);  // the guard is done with them
    r.body = request.body();
    r.remoteAddress = g.address;  // the peer's, as noted when it connected
    r.keyNonce = g.nonce;
    serve(g.route, std::move(r), QPointer<QTcpSocket>(socket), makeResponder(request, socket));
    return true;
}

void LanHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    socket->write(rawAnswer(404, "text/plain; charset=utf-8", "Route not found"));
    socket->disconnectFromHost();
}

QCoro::Task<> LanHttpServer::serve(const LanRoute* route, LanRequest request, QPointer<QTcpSocket> socket,
                                   QHttpServerResponder responder)
{
    const RouteAuth auth = route->auth;
    const bool head = request.head;
    const QByteArray nonce = request.keyNonce;
    const QByteArray method = head ? QByteArrayLiteral("HEAD") : request.method;
    const QString path = request.path;
    const QDateTime arrived = QDateTime::currentDateTime();
    const qint64 startedMs = Clock::instance().monotonicMs();
    LanReply reply;
    try {
        // The route table lives as long as the server; the handler is called before any wait.
        reply = co_await route->handler(std::move(request));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("LanHttpServer.serve"), ErrorSeverity::recoverable);
        reply = LanReply::json(500, {{"status", "error"}});
    } catch (...) {
        reply = LanReply::json(500, {{"status", "error"}});
    }
    // One line per request answered by its route: when it came, how long it took, what it was.
    qCDebug(lcLanRequests).noquote() << QStringLiteral("%1 %2ms %3 %4 %5")
                                            .arg(arrived.toString(Qt::ISODateWithMs))
                                            .arg(Clock::instance().monotonicMs() - startedMs)
                                            .arg(QString::fromLatin1(method))
                                            .arg(reply.status)
                                            .arg(path);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    const auto guard = guards_.find(socket.data());
    const bool keep = guard != guards_.end() && guard->second->keepAlive && !guard->second->refused;
    QHttpServerResponse response(reply.contentType, head ? QByteArray() : reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    for (auto& [name, value] : reply.headers)
        response.addHeader(std::move(name), std::move(value));
    // The answer's signature comes after the route's own headers.
    if (auth == RouteAuth::tillKey)
        response.addHeader(QByteArrayLiteral("x-pos-key"), reply.bodyDigest.isEmpty()
                                                               ? TillSyncKey::answerProof(nonce, reply.body)
                                                               : TillSyncKey::answerProofOfDigest(nonce, reply.bodyDigest));
    response.addHeader(QByteArrayLiteral("Connection"), keep ? QByteArrayLiteral("keep-alive") : QByteArrayLiteral("close"));
    response.write(std::move(responder));
    if (keep)
        awaitNext(socket.data());
    else
        socket->disconnectFromHost();
}

}  // namespace tabrune::till_sync
