#include "features/till_sync/pos_receiver.h"

#include "core/json/bounded_json.h"
#include "features/till_sync/lan_http_server.h"
#include "features/till_sync/till_sync_key.h"
#include "lan_fixture.h"

#include <QTcpSocket>

#include <memory>

using namespace tabrune;
using namespace tabrune::till_sync;
using namespace tabrune::test;

namespace {

class PosReceiverTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        receiver = std::make_unique<PosReceiver>();
        receiver->markServed = [this](QString address, QString orderId) -> QCoro::Task<bool> {
            served.push_back({address, orderId});
            co_return true;
        };
        ASSERT_TRUE(receiver->startServer(QHostAddress::LocalHost, 0, 0));
        kds = receiver->kdsPort();
        till = receiver->tillPort();
    }

    QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
                       const QList<QByteArray>& extra = {}, bool withKey = false)
    {
        QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (withKey) {
            const qsizetype q = path.indexOf('?');
            for (const auto& [n, v] : TillSyncKey::requestHeaders(method, q < 0 ? path : path.left(q),
                                                                   q < 0 ? QByteArray() : path.mid(q + 1), body))
                text += n + ": " + v + "\r\n";
        }
        for (const QByteArray& h : extra)
            text += h + "\r\n";
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        return text;
    }

    std::unique_ptr<PosReceiver> receiver;
    std::vector<std::pair<QString, QString>> served;
    quint16 kds = 0;
    quint16 till = 0;
};

TEST_F(PosReceiverTest, RouteTablesNameMethodPathWhoMayCallAndTheLargestBody)
{
    struct Row {
        QByteArray method;
        QString path;
        RouteAuth auth;
        qint64 maxBody;
    };
    auto rows = [](const std::vector<LanRoute>& routes) {
        std::vector<std::tuple<QByteArray, QString, RouteAuth, qint64>> out;
        for (const LanRoute& r : routes)
            out.emplace_back(r.method, r.path, r.auth, r.maxBody);
        return out;
    };
    using T = std::vector<std::tuple<QByteArray, QString, RouteAuth, qint64>>;
    const qint64 mib = 1024 * 1024;
    EXPECT_EQ(rows(receiver->kdsRoutes()),
              (T{{"GET", "/kds-check", RouteAuth::open, 0},
                 {"POST", "/receive-data", RouteAuth::open, mib},
                 {"GET", "/orders", RouteAuth::open, 0},
                 {"GET", "/messages", RouteAuth::open, 0},
                 {"DELETE", "/orders", RouteAuth::tillKey, 0},
                 {"DELETE", "/messages", RouteAuth::tillKey, 0},
                 {"POST", "/kds-serve-order", RouteAuth::open, 64 * 1024}}));
    EXPECT_EQ(rows(receiver->tillRoutes()),
              (T{{"GET", "/pos-check", RouteAuth::tillKey, 0},
                 {"POST", "/pos-sync/push", RouteAuth::tillKey, 8 * mib},
                 {"GET", "/pos-sync/changes", RouteAuth::tillKey, 0},
                 {"POST", "/pos-sync/relay", RouteAuth::tillKey, 8 * mib},
                 {"POST", "/pos-sync/event", RouteAuth::tillKey, mib}}));
}

TEST_F(PosReceiverTest, AnswersOfTheKitchenDisplayPort)
{
    struct Case {
        const char* name;
        QByteArray raw;
        int status;
        QByteArray bodyHas;
    };
    const Case cases[] = {
        {"kds-check", request("GET", "/kds-check"), 200, "\"status\":\"KDS_DEVICE\""},
        {"head kds-check", request("HEAD", "/kds-check"), 200, ""},
        {"put orders", request("PUT", "/orders"), 404, "Route not found"},
        {"empty body", request("POST", "/receive-data"), 400, "Empty request body"},
        {"array", request("POST", "/receive-data", "[1]"), 500, "Failed to process data: "},
        {"malformed", request("POST", "/receive-data", "{\"a\":"), 500, "Failed to process data: "},
        {"deep", request("POST", "/receive-data", QByteArray(5000, '[') + QByteArray(5000, ']')), 500, "deeper"},
        {"served in capitals", request("POST", "/kds-serve-order", R"({"orderId":"L1","action":"SERVED"})"), 400,
         "Invalid action: SERVED"},
        {"no action", request("POST", "/kds-serve-order", R"({"orderId":"L1"})"), 400, "Missing orderId/posId or action"},
        {"served", request("POST", "/kds-serve-order", R"({"orderId":"L1","action":"served","kdsDeviceIp":"10.0.0.7"})"),
         200, "Order marked as served"},
        {"delete without key", request("DELETE", "/orders"), 403, "Not this restaurant"},
        {"browser page", request("POST", "/receive-data", "{}", {"Origin: http://evil.example"}), 403, "Cross-origin"},
        {"browser preflight", request("OPTIONS", "/receive-data", {}, {"Origin: http://evil.example"}), 403, "Cross-origin"},
        {"over the cap", "POST /kds-serve-order HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n", 413, "too large"},
        {"chunked", "POST /receive-data HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411, "length required"},
    };
    for (const Case& c : cases) {
        const QByteArray answer = rawExchange(kds, c.raw);
        EXPECT_EQ(statusOf(answer), c.status) << c.name << "\n" << answer.left(300).constData();
        EXPECT_TRUE(bodyOf(answer).contains(c.bodyHas)) << c.name << "\n" << answer.left(300).constData();
        EXPECT_FALSE(answer.toLower().contains("access-control-allow")) << c.name;
    }
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0], std::make_pair(QStringLiteral("10.0.0.7"), QStringLiteral("L1")));
    EXPECT_TRUE(bodyOf(rawExchange(kds, request("HEAD", "/kds-check"))).isEmpty());
}

TEST_F(PosReceiverTest, TheTillPortRefusesAWrongKeyBeforeTheBodyAndASizeOverTheCapWithoutReadingIt)
{
    // Without a key: 403 before the 413 of a body that is far too large.
    QByteArray noKey = "POST /pos-sync/push HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n";
    QByteArray answer = rawExchange(till, noKey);
    EXPECT_EQ(statusOf(answer), 403);
    EXPECT_EQ(readBoundedJson(bodyOf(answer))->value("message", ""), "Not this restaurant");

    // With the key: a declared 8 MiB + 1 is refused from the headers alone (no body sent).
    QByteArray head = request("POST", "/pos-sync/push", {}, {}, true);
    head.replace("Content-Length: 0", "Content-Length: 8388609");
    answer = rawExchange(till, head);
    EXPECT_EQ(statusOf(answer), 413);
    EXPECT_EQ(bodyOf(answer), QByteArray(R"({"status":"too large"})"));

    // A proof is good once: the same headers again are refused.
    const QByteArray check = request("GET", "/pos-check", {}, {}, true);
    EXPECT_EQ(statusOf(rawExchange(till, check)), 200);
    EXPECT_EQ(statusOf(rawExchange(till, check)), 403);

    // A forwarded event from a till that is not this till's master.
    EXPECT_EQ(statusOf(rawExchange(till, request("POST", "/pos-sync/event", "{}", {}, true))), 403);
    // Changes without the service: not ready.
    EXPECT_EQ(statusOf(rawExchange(till, request("GET", "/pos-sync/changes?since=abc", {}, {}, true))), 503);
}

TEST_F(PosReceiverTest, EveryRouteRefusesABodyOverItsCapFromTheHeadersAndEveryKeyedRouteAStranger)
{
    // Declared one byte over the cap, no body sent: 413 before a byte is read (the relay too).
    for (const bool tillPort : {false, true}) {
        for (const LanRoute& route : tillPort ? receiver->tillRoutes() : receiver->kdsRoutes()) {
            const bool keyed = route.auth == RouteAuth::tillKey;
            QByteArray head = request(route.method, route.path.toUtf8(), {}, {}, keyed);
            head.replace("Content-Length: 0", "Content-Length: " + QByteArray::number(route.maxBody + 1));
            EXPECT_EQ(statusOf(rawExchange(tillPort ? till : kds, head)), 413) << route.method.constData() << ' '
                                                                                 << route.path.toStdString();
            // Without the key a keyed route answers 403 whatever the body.
            if (keyed) {
                QByteArray stranger = request(route.method, route.path.toUtf8(), {}, {"x-pos-key: v1.0.0.0"});
                EXPECT_EQ(statusOf(rawExchange(tillPort ? till : kds, stranger)), 403) << route.path.toStdString();
            }
        }
    }
}

TEST_F(PosReceiverTest, ReceivedDisplayMessagesAreBoundedAndHandedToTheHomeScreen)
{
    std::vector<std::string> seen;
    receiver->receivedOrders.onOrderReceived = [&seen](const nlohmann::ordered_json& m) {
        seen.push_back(m["data"]["order_id"].get<std::string>());
    };
    const std::size_t cap = receiver->receivedOrders.capacity();
    for (std::size_t i = 0; i < cap + 5; ++i)
        receiver->receivedOrders.add({{"data", {{"order_id", std::to_string(i)}}}});
    EXPECT_EQ(receiver->receivedOrders.orders().size(), cap);
    EXPECT_EQ(receiver->receivedOrders.orders().front()["data"]["order_id"], "5");
    EXPECT_EQ(seen.size(), cap + 5);

    const QByteArray answer = rawExchange(kds, request("POST", "/receive-data", R"({"data":{"order_id":"X9"}})"));
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_EQ(seen.back(), "X9");
}

TEST_F(PosReceiverTest, SlowSendersAreCutAndAThousandConnectionsGetClearAnswers)
{
    // A sender that stops in the middle of its headers gets 408 when its time is up.
    QTcpSocket slow;
    slow.connectToHost(QStringLiteral("127.0.0.1"), kds);
    ASSERT_TRUE(slow.waitForConnected(3000));
    slow.write("GET /kds-check HTTP/1.1\r\nHost: x\r\n");
    slow.flush();
    ASSERT_TRUE(pumpUntil([&] { return receiver->kdsServer()->openConnections() == 1; }));
    clock.advance(receiver->limits.headerDeadlineMs + 1);
    QByteArray got;
    pumpUntil([&] {
        slow.waitForReadyRead(5);
        got += slow.readAll();
        return got.contains("\r\n\r\n");
    });
    EXPECT_EQ(statusOf(got), 408);

    // 1,000 connections at once: each gets an answer (200, or 503 while the server is full).
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<QByteArray> answers(1000);
    for (int i = 0; i < 1000; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), kds);
        QTcpSocket* raw = s.get();
        QObject::connect(raw, &QTcpSocket::connected, raw, [raw] { raw->write("GET /kds-check HTTP/1.1\r\nHost: x\r\n\r\n"); });
        QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw, &answers, i] { answers[i] += raw->readAll(); });
        sockets.push_back(std::move(s));
    }
    int maxOpen = 0;
    const bool allAnswered = pumpUntil(
        [&] {
            maxOpen = std::max(maxOpen, receiver->kdsServer()->openConnections());
            for (const QByteArray& a : answers)
                if (!a.contains("\r\n\r\n"))
                    return false;
            return true;
        },
        30000);
    EXPECT_TRUE(allAnswered);
    int ok = 0;
    for (const QByteArray& a : answers) {
        const int status = statusOf(a);
        EXPECT_TRUE(status == 200 || status == 503) << a.left(80).constData();
        ok += status == 200;
    }
    EXPECT_GT(ok, 0);
    EXPECT_LE(maxOpen, receiver->limits.maxConnections);
}

}  // namespace
