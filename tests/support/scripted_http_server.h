#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests that need a real
// peer: back office, other tills, kitchen displays, card terminals. Routes are matched by
// method and path (the query is ignored for matching, kept in the record). Every request is
// recorded with its headers in the order they arrived and its body. Answers can be delayed
// by the till's clock (a ManualClock in tests), stalled forever, or cut off.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTcpSocket;

namespace tabrune::test {

using HeaderPairs = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QByteArray path;    // without the query
    HeaderPairs headers;
    QByteArray body;
    quint64 connectionId = 0;

    // The first header of that name (any case), or an empty array.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headerNames() const;
};

struct ScriptedResponse {
    int status = 200;
    HeaderPairs headers;  // sent in this order; Content-Length is added when absent
    QByteArray body;
    qint64 delayMs = 0;   // measured on Clock::instance()
    bool stall = false;   // never answer
    bool hangUp = false;  // close the connection without answering
    // Relays the request to the server at this base address and passes its answer back (a
    // fault proxy in front of a real server); `relayed` sees that answer first.
    QString forwardTo;
    std::function<void(int status, const QByteArray& body)> relayed;
    // A relayed request reaches the server, and its answer is lost on the way back: the
    // connection closes unanswered.
    bool loseAnswer = false;

    static ScriptedResponse json(int status, QByteArray body);
    static ScriptedResponse text(int status, QByteArray body, QByteArray contentType = "text/plain");
    static ScriptedResponse stalled();
    static ScriptedResponse closed();
    static ScriptedResponse forward(QString baseUrl);
    ScriptedResponse& after(qint64 ms)
    {
        delayMs = ms;
        return *this;
    }
};

// The listening socket; with a TLS set-up every connection is encrypted as a server first.
class ScriptedTcpServer : public QTcpServer {
public:
    std::optional<QSslConfiguration> tls;

protected:
    void incomingConnection(qintptr descriptor) override;
};

class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<std::optional<ScriptedResponse>(const RecordedRequest&)>;

    ScriptedHttpServer();
    ~ScriptedHttpServer() override;

    quint16 port() const;
    QString baseUrl() const;  // "http://127.0.0.1:<port>" ("https://" once TLS is on)
    // Speaks HTTPS with `config` (its certificate and key) on connections made from now on.
    void useTls(const QSslConfiguration& config) { server_.tls = config; }

    // The standing answer of a route.
    void on(const QByteArray& method, const QByteArray& path, ScriptedResponse response);
    // One-time answers of a route, used in order before the standing one.
    void queue(const QByteArray& method, const QByteArray& path, ScriptedResponse response);
    // A route answered by code (an empty optional falls through to the standing answer).
    void handle(const QByteArray& method, const QByteArray& path, Handler handler);
    // Answer of everything unmatched (404 by default).
    void setFallback(ScriptedResponse response);
    // Answers everything unmatched by code first (paths with ids in them); an empty optional
    // falls through to the fallback answer.
    void handleUnmatched(Handler handler) { unmatched_ = std::move(handler); }

    QList<RecordedRequest> requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
    int count(const QByteArray& method, const QByteArray& path) const { return requestsTo(method, path).size(); }
    void clearRecords() { requests_.clear(); }
    int openConnections() const;

    // Processes events until `n` requests have arrived or `realMs` passed.
    bool waitForRequests(int n, int realMs = 5000) const;
    // Stops listening and drops every connection (a host that went away).
    void shutDown();
    // Listens again on the port it had (a host that came back); false when the port is taken.
    bool resume();

Q_SIGNALS:
    void requestReceived(const RecordedRequest& request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(const std::shared_ptr<Connection>& connection);
    void dispatch(const std::shared_ptr<Connection>& connection, const RecordedRequest& request);
    void respond(const std::shared_ptr<Connection>& connection, const RecordedRequest& request,
                 const ScriptedResponse& response);
    ScriptedResponse pick(const RecordedRequest& request);
    void relay(const std::shared_ptr<Connection>& connection, const RecordedRequest& request,
               const ScriptedResponse& response);

    ScriptedTcpServer server_;
    quint16 port_ = 0;
    QList<RecordedRequest> requests_;
    std::map<QPair<QByteArray, QByteArray>, ScriptedResponse> standing_;
    std::map<QPair<QByteArray, QByteArray>, std::deque<ScriptedResponse>> queued_;
    std::map<QPair<QByteArray, QByteArray>, Handler> handlers_;
    ScriptedResponse fallback_;
    Handler unmatched_;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> connections_;
    quint64 nextConnectionId_ = 1;
    QNetworkAccessManager* upstream_ = nullptr;  // the relay's client, made at its first use
};

}  // namespace tabrune::test
