// Feeds what other tills and kitchen displays send to the till's two LAN ports:
// - the raw bytes of a request, over a loopback connection, to a server with the real route
//   tables (the guard in front of Qt's parser reads the request line and headers itself);
// - the same bytes as the body of every route whose handler reads a body, called directly, so
//   that a mutated JSON document reaches the handlers behind the till key too.
// A crash, an exception that escapes, an answer without a status, or connections the server
// never lets go are findings. The handlers that reach the back office or the database (the
// relay, the change feed) are left out: their readers are fuzzed by the answers target.

#include "driver/fuzz_target.h"

#include "features/till_sync/lan_http_server.h"
#include "features/till_sync/pos_receiver.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

#include <memory>

using namespace tabrune::till_sync;

namespace {

struct Stand {
    PosReceiver receiver;
    std::unique_ptr<LanHttpServer> kds;
    std::unique_ptr<LanHttpServer> till;
    std::vector<LanRoute> bodyRoutes;
};

Stand& stand()
{
    static Stand s;
    return s;
}

// Sends `bytes` as one request and waits (bounded) for the server to answer or close.
void sendRaw(LanHttpServer& server, const QByteArray& bytes)
{
    QTcpSocket socket;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    socket.write(bytes);
    bound.start(10);
    loop.exec();
    socket.abort();
}

void settle(LanHttpServer& server)
{
    for (int round = 0; round < 50 && server.openConnections() > 0; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A connection the client has dropped must not stay open for ever; a few may still be
    // closing at this moment.
    if (server.openConnections() > 8)
        tabrune::fuzz::finding("the LAN server keeps connections the client has dropped");
}

// The kitchen state behind the serve route is the database's: here every change is taken.
QCoro::Task<tabrune::DbStatus> served(QString, QString) { co_return tabrune::DbStatus::success(); }
QCoro::Task<tabrune::DbStatus> recalled(QString) { co_return tabrune::DbStatus::success(); }

void callHandlers(const QByteArray& body)
{
    for (const LanRoute& route : stand().bodyRoutes) {
        LanRequest request;
        request.method = route.method;
        request.path = route.path;
        request.body = body;
        request.remoteAddress = QStringLiteral("127.0.0.1");
        request.headers = {{"content-type", "application/json"}, {"x-pos-device-id", body.left(64)}};
        auto task = route.handler(request);
        const LanReply reply = QCoro::waitFor(task);
        if (reply.status < 100 || reply.status > 599)
            tabrune::fuzz::finding("a handler answered without an HTTP status");
    }
    stand().receiver.receivedOrders.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // The handlers' progress lines would drown the driver's own.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    Stand& s = stand();
    s.receiver.markServed = served;
    s.receiver.recallOrder = recalled;
    s.receiver.onMasterEvent = [](const nlohmann::ordered_json&) {};
    LanServerLimits limits;
    limits.maxConnections = 32;
    s.kds = std::make_unique<LanHttpServer>(s.receiver.kdsRoutes(), limits);
    s.till = std::make_unique<LanHttpServer>(s.receiver.tillRoutes(), limits);
    if (!s.kds->start(QHostAddress::LocalHost, 0) || !s.till->start(QHostAddress::LocalHost, 0))
        tabrune::fuzz::finding("the LAN servers could not listen on loopback");
    for (const auto& routes : {s.receiver.kdsRoutes(), s.receiver.tillRoutes()})
        for (const LanRoute& route : routes)
            if (route.maxBody > 0 && route.path != QLatin1String("/pos-sync/relay"))
                s.bodyRoutes.push_back(route);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Stand& s = stand();
    LanHttpServer& server = size % 2 == 0 ? *s.kds : *s.till;
    // Without the blank line that ends the headers the server would wait for more (its
    // deadline is not what is fuzzed here), so one is added.
    sendRaw(server, bytes.contains("\r\n\r\n") ? bytes : bytes + "\r\n\r\n");
    settle(server);
    callHandlers(bytes);
    return 0;
}

std::vector<std::string> tabrune::fuzz::builtInSeeds()
{
    return {
        "GET /kds-check HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "POST /receive-data HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n"
        R"({"data":{"order_id":"42","items":[1,2]}})",
        "POST /kds-serve-order HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 55\r\n\r\n"
        R"({"orderId":"42","action":"served","kdsDeviceIp":"10.0.0.9"})",
        "GET /pos-check HTTP/1.1\r\nHost: 127.0.0.1\r\nx-pos-key: 1:abc:def\r\nx-pos-device-id: 7\r\n\r\n",
        "POST /pos-sync/push HTTP/1.1\r\nContent-Length: 64\r\nTransfer-Encoding: chunked\r\n\r\n"
        R"({"from":{"deviceName":"Bar"},"id":"1","kind":"order","payload":{}})",
        "DELETE /orders HTTP/1.1\r\nOrigin: http://example.com\r\n\r\n",
        R"({"orderId":"42","action":"recall"})",
        R"({"from":{"deviceId":"7","deviceName":"Terrace"},"id":"m-1","kind":"memo","payload":{"text":"hi"}})",
    };
}
