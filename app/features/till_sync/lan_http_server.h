#pragma once
// The HTTP server behind each of the till's two LAN ports. A route table (method, path, who may
// call, largest body) decides what a request may do before its body is read: a guard in front of
// Qt's HTTP parser reads the request line and headers itself, refuses a browser (any "Origin"),
// an unknown route, a missing or wrong till key (403) and a declared body over the route's cap
// (413) at once, and cuts a connection that sends more than it declared or is too slow. A
// connection is kept for the peer's next request where it asks (HTTP/1.1 without "Connection:
// close", HTTP/1.0 with "Connection: keep-alive") and closed after the answer otherwise; requests
// are taken one at a time (one sent before the answer to the last ends the connection with that
// answer), and a kept connection that sends no next request within the header deadline is closed
// without an answer. At most `maxConnections` are open at a time, at most
// `maxConnectionsPerAddress` of them from one peer address (a connection over that limit takes
// the place of that peer's longest idle kept connection, or is answered 503 and closed at once).
// A connection that finds the server full takes the place of the longest waiting one that has
// neither proved the till key nor been handed to its route (answered 503 and closed, or closed
// without an answer when it is idle); only when there is none is it refused itself.

#include "core/time/clock.h"
#include "features/till_sync/lan_routes.h"

#include <QHostAddress>
#include <QtHttpServer/QAbstractHttpServer>

#include <QString>

#include <memory>
#include <unordered_map>

class QTcpSocket;
class QTcpServer;

namespace tabrune::till_sync {

class LanHttpServer : public QAbstractHttpServer {
public:
    LanHttpServer(std::vector<LanRoute> routes, LanServerLimits limits = {}, QObject* parent = nullptr);
    ~LanHttpServer() override;

    // Listens on the address and port (0: any free port); the bound port or 0 (`lastError` then
    // says why).
    quint16 start(const QHostAddress& address, quint16 port);
    QString lastError() const { return lastError_; }
    quint16 port() const { return port_; }
    int openConnections() const { return int(guards_.size()); }
    int openConnectionsFrom(const QHostAddress& address) const;
    const std::vector<LanRoute>& routes() const { return routes_; }
    const LanServerLimits& limits() const { return limits_; }

    static QByteArray rawAnswer(int status, const QByteArray& contentType, const QByteArray& body);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Guard;
    class Listener;
    void accept(QTcpSocket* socket, QString address);
    void forget(QTcpSocket* socket);
    // Closes the longest waiting connection that has neither proved the key nor been handed to
    // its route, or with `idleFrom` that peer's longest idle kept connection; false: none.
    bool closeLongestWaiting(const QString* idleFrom = nullptr);
    void awaitNext(QTcpSocket* socket);
    void closeQuietly(QTcpSocket* socket);
    void stopReading(QTcpSocket* socket);
    void onBytes(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body);
    void armDeadline(QTcpSocket* socket, qint64 ms);
    void startDeadlineTimer(QTcpSocket* socket, Guard& guard, qint64 ms);
    const LanRoute* find(QByteArrayView method, const QString& path) const;
    QCoro::Task<> serve(const LanRoute* route, LanRequest request, QPointer<QTcpSocket> socket,
                        QHttpServerResponder responder);

    // When the server started, on the wall clock as it reads now.
    qint64 startedAtWallMs() const;

    std::vector<LanRoute> routes_;
    LanServerLimits limits_;
    quint16 port_ = 0;
    QString lastError_;
    QTcpServer* listener_ = nullptr;
    qint64 startedAtMs_ = 0;  // when it started listening (monotonic): keyed proofs made before are stale
    std::unordered_map<QTcpSocket*, std::unique_ptr<Guard>> guards_;
    std::unordered_map<QString, int> perAddress_;  // open connections by peer address
    quint64 arrivals_ = 0;
};

}  // namespace tabrune::till_sync
