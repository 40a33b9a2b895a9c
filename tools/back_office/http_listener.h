#pragma once
// A small HTTP/1.1 server that listens only on the loopback interface and answers only peers on
// this machine. Requests on one connection are answered in order, each by an asynchronous
// handler; keep-alive connections are kept open. Oversized or malformed requests get an answer
// in the envelope and the connection is closed.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

namespace tabrune::back_office {

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QByteArray path;    // percent-decoding left to the routes
    QByteArray query;   // without the "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;

    // The first header of that name (any case), or an empty array.
    QByteArray header(const QByteArray& name) const;
};

struct HttpAnswer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
};

class HttpListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<HttpAnswer>(HttpRequest)>;

    static constexpr qsizetype kMaxHeaderBytes = 32 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;

    explicit HttpListener(Handler handler, QObject* parent = nullptr);
    ~HttpListener() override;

    // Listens on `address` (a loopback address only) and `port` (0: a free one). False, with
    // errorString(), for any other address or when the port is taken.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return error_; }

    // Whether a peer at `address` may be served: loopback addresses only (IPv4 127.0.0.0/8, IPv6
    // ::1 and IPv4-mapped 127.x).
    static bool isLoopbackPeer(const QHostAddress& address);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(const std::shared_ptr<Connection>& connection);
    QCoro::Task<> serve(std::shared_ptr<Connection> connection);
    void write(const std::shared_ptr<Connection>& connection, const HttpRequest& request, const HttpAnswer& answer,
               bool close);
    void refuse(const std::shared_ptr<Connection>& connection, int status, const QString& message);

    Handler handler_;
    QTcpServer server_;
    QString error_;
    QList<std::shared_ptr<Connection>> connections_;
};

}  // namespace tabrune::back_office
