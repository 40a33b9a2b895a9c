/*
 * Runs an HTTP/1.1 server on the loopback interface that answers from a test's scripts and records
 * the requests it reads. Bytes gather in a buffer per connection; each complete request is cut
 * off, recorded, announced and queued, then dispatched to a scripted answer, which is written at
 * once, after a delay on the injected clock, or after a relay to another server. A connection
 * handles one request at a time, so pipelined requests are answered in order. All of this runs on
 * the event loop, so events must be processed for anything to be served.
 */
#include "support/scripted_http_server.h"

#include "core/time/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace tabrune::test {

// The first match wins. A missing header and one with an empty value both give empty bytes;
// hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& h : headers)
        names << h.first;
    return names;
}

ScriptedResponse ScriptedResponse::json(int status, QByteArray body)
{
    ScriptedResponse r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
}

ScriptedResponse ScriptedResponse::text(int status, QByteArray body, QByteArray contentType)
{
    ScriptedResponse r;
    r.status = status;
    r.headers = {{"Content-Type", std::move(contentType)}};
    r.body = std::move(body);
    return r;
}

ScriptedResponse ScriptedResponse::stalled()
{
    ScriptedResponse r;
    r.stall = true;
    return r;
}

ScriptedResponse ScriptedResponse::closed()
{
    ScriptedResponse r;
    r.hangUp = true;
    return r;
}

ScriptedResponse ScriptedResponse::forward(QString baseUrl)
{
    ScriptedResponse r;
    r.forwardTo = std::move(baseUrl);
    return r;
}

// State of one accepted socket. busy is set when a request is taken and cleared once its answer is
// written. The delay timer is owned here, so that dropping the connection cancels the answer it
// was waiting to give.
struct ScriptedHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    quint64 id = 0;
    QByteArray buffer;
    std::deque<RecordedRequest> pending;
    bool busy = false;
    std::unique_ptr<ClockTimer> delay;
};

ScriptedHttpServer::ScriptedHttpServer()
{
    fallback_.status = 404;
    fallback_.body = "no route";
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
    // Port 0 lets the system choose a free port. It is remembered because serverPort() gives 0
    // once the server is closed, and resume() has to listen on the same one for an earlier
    // baseUrl() to stay valid.
    server_.listen(QHostAddress::LocalHost, 0);
    port_ = server_.serverPort();
}

bool ScriptedHttpServer::resume() { return server_.isListening() || server_.listen(QHostAddress::LocalHost, port_); }

ScriptedHttpServer::~ScriptedHttpServer() { shutDown(); }

quint16 ScriptedHttpServer::port() const { return port_; }

QString ScriptedHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(server_.tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

void ScriptedTcpServer::incomingConnection(qintptr descriptor)
{
    if (!tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    // addPendingConnection queues the encrypting socket, so nextPendingConnection hands it out
    // just like a plain one.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Must come before startServerEncryption, whose handshake uses the certificate and key of this
    // configuration.
    socket->setSslConfiguration(*tls);
    addPendingConnection(socket);
    socket->startServerEncryption();
}

void ScriptedHttpServer::on(const QByteArray& method, const QByteArray& path, ScriptedResponse response)
{
    standing_[{method, path}] = std::move(response);
}

void ScriptedHttpServer::queue(const QByteArray& method, const QByteArray& path, ScriptedResponse response)
{
    queued_[{method, path}].push_back(std::move(response));
}

void ScriptedHttpServer::handle(const QByteArray& method, const QByteArray& path, Handler handler)
{
    handlers_[{method, path}] = std::move(handler);
}

void ScriptedHttpServer::setFallback(ScriptedResponse response) { fallback_ = std::move(response); }

QList<RecordedRequest> ScriptedHttpServer::requestsTo(const QByteArray& method, const QByteArray& path) const
{
    QList<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.method == method && r.path == path)
            out << r;
    return out;
}

int ScriptedHttpServer::openConnections() const { return connections_.size(); }

// The limit is real time, so waiting works even while an injected clock stands still. n is
// compared with the whole recorded list, earlier requests included.
bool ScriptedHttpServer::waitForRequests(int n, int realMs) const
{
    QDeadlineTimer deadline(realMs);
    while (requests_.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return requests_.size() >= n;
}

void ScriptedHttpServer::shutDown()
{
    server_.close();
    const auto all = connections_;
    connections_.clear();
    for (const auto& c : all) {
        c->delay.reset();
        if (c->socket) {
            // Detached before the abort, which would otherwise emit disconnected and run this
            // server's own clean-up for the same socket.
            c->socket->disconnect(this);
            c->socket->abort();
            c->socket->deleteLater();
        }
    }
}

void ScriptedHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connection->id = nextConnectionId_++;
        connections_.insert(socket, connection);
        // This handler holds a strong reference, so the connection lives at least as long as the
        // signal link. Delayed and relayed answers hold weak ones and lapse once it is gone.
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (auto c = connections_.take(socket))
                c->delay.reset();
            socket->deleteLater();
        });
    }
}

void ScriptedHttpServer::onReadyRead(const std::shared_ptr<Connection>& connection)
{
    if (!connection->socket)
        return;
    connection->buffer += connection->socket->readAll();
    // One read can bring part of a request or several at once. Whole ones are cut off in turn, and
    // an incomplete rest stays in the buffer for the next readyRead.
    for (;;) {
        const int headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        // Routes are looked up without the query, so "/a?b=1" matches a script for "/a"; the full
        // target is kept for relaying.
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // Nothing is removed until the body is complete, so the headers are parsed again on the
        // next read. With headerEnd at 50 and a Content-Length of 10, the request takes 50 + 4 +
        // 10 = 64 bytes, the 4 being the blank-line separator.
        if (connection->buffer.size() < headerEnd + 4 + length)
            return;  // the body is still arriving
        request.body = connection->buffer.mid(headerEnd + 4, length);
        request.connectionId = connection->id;
        connection->buffer.remove(0, headerEnd + 4 + length);
        requests_.append(request);
        // Emitted after recording and before dispatch, so a directly connected slot finds the
        // request in the list and can still script its answer.
        Q_EMIT requestReceived(request);
        connection->pending.push_back(request);
        if (!connection->busy)
            dispatch(connection, {});
    }
}

// Precedence is the route's handler, its queued answers, its standing answer, the catch-all
// handler, then the fallback. A handler that returns no value passes the request on. With one 500
// queued over a standing 200, the first request gets the 500 and later ones the 200.
ScriptedResponse ScriptedHttpServer::pick(const RecordedRequest& request)
{
    const QPair<QByteArray, QByteArray> key{request.method, request.path};
    if (auto it = handlers_.find(key); it != handlers_.end()) {
        auto handler = it->second;  // may replace itself
        if (auto answer = handler(request))
            return *answer;
    }
    if (auto it = queued_.find(key); it != queued_.end() && !it->second.empty()) {
        ScriptedResponse r = it->second.front();
        it->second.pop_front();
        return r;
    }
    if (auto it = standing_.find(key); it != standing_.end())
        return it->second;
    if (unmatched_) {
        auto handler = unmatched_;
        if (auto answer = handler(request))
            return *answer;
    }
    return fallback_;
}

void ScriptedHttpServer::dispatch(const std::shared_ptr<Connection>& connection, const RecordedRequest&)
{
    if (connection->busy || connection->pending.empty() || !connection->socket)
        return;
    // Set before pick, which runs test code: if that code processes events, a further request on
    // this connection waits in pending.
    connection->busy = true;
    const RecordedRequest request = connection->pending.front();
    connection->pending.pop_front();
    const ScriptedResponse response = pick(request);
    // busy stays set, so later requests on this connection are recorded but pile up unanswered;
    // other connections are still served.
    if (response.stall)
        return;  // this connection never answers again
    if (!response.forwardTo.isEmpty()) {
        relay(connection, request, response);
        return;
    }
    if (response.delayMs > 0) {
        // The connection owns the timer, so a strong reference in its callback would form a cycle.
        // Under a manual clock the answer comes only after the test advances it.
        std::weak_ptr<Connection> weak = connection;
        connection->delay = Clock::instance().startTimer(response.delayMs, [this, weak, request, response] {
            // Answered from the event loop, not from inside the timer being fired.
            QTimer::singleShot(0, this, [this, weak, request, response] {
                if (auto c = weak.lock())
                    respond(c, request, response);
            });
        });
        return;
    }
    respond(connection, request, response);
}

void ScriptedHttpServer::relay(const std::shared_ptr<Connection>& connection, const RecordedRequest& request,
                               const ScriptedResponse& response)
{
    if (!upstream_)
        upstream_ = new QNetworkAccessManager(this);
    QNetworkRequest out(QUrl(response.forwardTo + QString::fromLatin1(request.target)));
    // The network manager sets its own values for the new connection. Leaving out Accept-Encoding
    // lets Qt negotiate compression and hand over a decoded body, which matches the length
    // respond() computes.
    static const QList<QByteArray> hopByHop{"host", "content-length", "connection", "accept-encoding", "keep-alive"};
    for (const auto& h : request.headers)
        if (!hopByHop.contains(h.first.toLower()))
            out.setRawHeader(h.first, h.second);
    QNetworkReply* reply = upstream_->sendCustomRequest(out, request.method, request.body);
    std::weak_ptr<Connection> weak = connection;
    connect(reply, &QNetworkReply::finished, this, [this, weak, request, reply, relayed = response.relayed,
                                                    lose = response.loseAnswer] {
        reply->deleteLater();
        ScriptedResponse answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        // No status means that no HTTP answer came, for instance because the connection was
        // refused; the client then gets a 502 with the error text.
        if (answer.status == 0) {
            answer.status = 502;
            answer.body = reply->errorString().toUtf8();
        }
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (!type.isEmpty())
            answer.headers.append({"Content-Type", type});
        // Called even if the client has gone or the answer is to be lost: the upstream exchange is
        // over, and only the client doesn't learn of it.
        if (relayed)
            relayed(answer.status, answer.body);
        answer.hangUp = lose;
        if (auto c = weak.lock())
            respond(c, request, answer);
    });
}

namespace {
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
}  // namespace

void ScriptedHttpServer::respond(const std::shared_ptr<Connection>& connection, const RecordedRequest& request,
                                 const ScriptedResponse& response)
{
    QTcpSocket* socket = connection->socket;
    if (!socket)
        return;
    // The socket is dropped without a byte of the answer; the disconnected handler then removes
    // the connection.
    if (response.hangUp) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
    bool hasLength = false;
    // A scripted Content-Length is sent as given, even if it differs from the body's size.
    for (const auto& h : response.headers) {
        out += h.first + ": " + h.second + "\r\n";
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // HEAD still announces the size of the body it withholds: 8 for "no route". 204 and 304 get
    // neither a computed length nor a body.
    const bool noBody = request.method == "HEAD" || response.status == 204 || response.status == 304;
    if (!hasLength && response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    if (!noBody)
        out += response.body;
    socket->write(out);
    socket->flush();
    // Cleared only after the write, so the next pending request can be dispatched. With immediate
    // answers, dispatch and respond call each other until the queue is empty.
    connection->busy = false;
    if (!connection->pending.empty())
        dispatch(connection, {});
}

}  // namespace tabrune::test
