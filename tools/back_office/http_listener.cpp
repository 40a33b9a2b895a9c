/*
 * Accepts connections from loopback peers, cuts the incoming bytes into requests and writes the
 * answers. The read handler buffers until a request is whole and appends it to the connection's
 * queue; a coroutine per connection empties that queue, awaiting the handler for one request
 * before it takes the next, which keeps the answers in order. A shared connection record ties the
 * two together: its flags tell whether the coroutine is running and whether further input is
 * dropped. Refusals skip the queue and are written at once, after which the connection winds down.
 */
#include "back_office/http_listener.h"

#include "back_office/envelope.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tabrune::back_office {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Held by shared pointer because the listener's list, the socket's signal handlers and a suspended
// serve all use it for different lengths of time. The socket may be deleted first, so its pointer
// turns null and is tested before use.
struct HttpListener::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    std::deque<HttpRequest> pending;
    bool serving = false;
    bool closing = false;  // a refused request: no more are read
};

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

HttpListener::HttpListener(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler))
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpListener::onNewConnection);
}

HttpListener::~HttpListener() { close(); }

bool HttpListener::isLoopbackPeer(const QHostAddress& address)
{
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped && (v4 >> 24) == 127;
}

bool HttpListener::listen(const QHostAddress& address, quint16 port)
{
    if (!isLoopbackPeer(address)) {
        error_ = QStringLiteral("The local back office listens only on this machine's loopback address, not on %1")
                     .arg(address.toString());
        return false;
    }
    if (!server_.listen(address, port)) {
        error_ = server_.errorString();
        return false;
    }
    error_.clear();
    return true;
}

void HttpListener::close()
{
    server_.close();
    // Works on a copy and cuts the signals first: abort would otherwise emit disconnected, whose
    // handler removes entries from this same list.
    const auto all = connections_;
    connections_.clear();
    for (const auto& c : all) {
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            c->socket->deleteLater();
        }
    }
}

void HttpListener::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        if (!isLoopbackPeer(socket->peerAddress())) {
            socket->abort();  // nobody from another machine is answered
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connections_.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            connections_.removeOne(connection);
            if (connection->socket)
                connection->socket->deleteLater();
        });
    }
}

void HttpListener::refuse(const std::shared_ptr<Connection>& connection, int status, const QString& message)
{
    connection->closing = true;
    connection->buffer.clear();
    HttpRequest request;
    // The method is only a placeholder that makes write send the body, which it leaves out for
    // HEAD.
    request.method = "GET";
    HttpAnswer answer;
    answer.status = status;
    answer.body = envelopeText(nullptr, status, message);
    write(connection, request, answer, true);
}

void HttpListener::onReadyRead(const std::shared_ptr<Connection>& connection)
{
    if (!connection->socket)
        return;
    if (connection->closing) {
        connection->socket->readAll();  // the rest of a refused request is dropped
        return;
    }
    // One read may bring part of a request or several at once, so the loop runs until the buffer
    // holds no whole request.
    connection->buffer += connection->socket->readAll();
    for (;;) {
        const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (connection->buffer.size() > kMaxHeaderBytes)
                refuse(connection, 431, QStringLiteral("The request's headers are too large"));
            return;
        }
        if (headerEnd > kMaxHeaderBytes) {
            refuse(connection, 431, QStringLiteral("The request's headers are too large"));
            return;
        }
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        // Exactly three parts split by single spaces are needed, the target starting with a slash;
        // any HTTP/1.x version passes.
        if (start.size() != 3 || !start[2].startsWith("HTTP/1.") || !start[1].startsWith('/')) {
            refuse(connection, 400, QStringLiteral("Not an HTTP/1.1 request"));
            return;
        }
        HttpRequest request;
        request.method = start[0].toUpper();
        request.target = start[1];
        const qsizetype q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        request.peer = connection->socket->peerAddress();
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0) {
                    refuse(connection, 400, QStringLiteral("Unreadable Content-Length"));
                    return;
                }
            } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                refuse(connection, 400, QStringLiteral("Chunked request bodies are not accepted"));
                return;
            }
        }
        // Tested before the body is awaited, so an oversized upload is refused from its headers
        // alone instead of being buffered.
        if (length > kMaxBodyBytes) {
            refuse(connection, 413, QStringLiteral("The request's body is too large"));
            return;
        }
        // With the blank line found at 40 and a length of 5, 49 bytes must be there; exactly those
        // are removed below and the rest starts the next request. Until then the headers are
        // parsed again on each read.
        if (connection->buffer.size() < headerEnd + 4 + length)
            return;  // the body is still arriving
        request.body = connection->buffer.mid(headerEnd + 4, length);
        connection->buffer.remove(0, headerEnd + 4 + length);
        connection->pending.push_back(std::move(request));
        // A running serve picks the new entry up by itself; a second one would let answers
        // overtake each other.
        if (!connection->serving)
            serve(connection);
    }
}

QCoro::Task<> HttpListener::serve(std::shared_ptr<Connection> connection)
{
    // The listener can be destroyed while the handler is awaited; this guard is tested after the
    // wait, before a member is touched again.
    QPointer<HttpListener> self(this);
    connection->serving = true;
    while (!connection->pending.empty() && connection->socket) {
        HttpRequest request = std::move(connection->pending.front());
        connection->pending.pop_front();
        HttpAnswer answer;
        try {
            // The handler gets its own copy, since the request is needed afterwards for its method
            // and Connection header.
            auto handled = handler_(request);
            answer = co_await std::move(handled);
        } catch (const std::exception& e) {
            // An exception becomes a 500 answer, so the client still gets a reply and the queue
            // goes on.
            answer.status = 500;
            answer.body = envelopeText(nullptr, 500, QStringLiteral("The local back office failed: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!self)
            co_return;
        const bool close = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        write(connection, request, answer, close);
        if (close)
            break;
    }
    connection->serving = false;
}

void HttpListener::write(const std::shared_ptr<Connection>& connection, const HttpRequest& request,
                         const HttpAnswer& answer, bool close)
{
    QTcpSocket* socket = connection->socket;
    if (!socket)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonFor(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (request.method != "HEAD")
        out += answer.body;
    socket->write(out);
    socket->flush();
    if (close) {
        connection->closing = true;
        // Closing while the peer still sends would reset the connection and could lose the
        // answer: what still arrives is read and dropped for a moment first.
        QPointer<QTcpSocket> guard(socket);
        // The socket is the timer's context, so the timer is dropped if the socket is deleted
        // first.
        QTimer::singleShot(200, socket, [guard] {
            if (guard)
                guard->disconnectFromHost();
        });
    }
}

}  // namespace tabrune::back_office
