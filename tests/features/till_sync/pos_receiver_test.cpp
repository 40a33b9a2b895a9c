#include "features/till_sync/pos_receiver.h"

#include "core/errors/peer_input_reports.h"
#include "core/json/bounded_json.h"
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "features/till_sync/lan_http_server.h"
#include "features/till_sync/till_sync_key.h"
#include "lan_fixture.h"
#include "support/report_capture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace tabrune;
using namespace tabrune::till_sync;
using namespace tabrune::test;

namespace {

// An answer "at once": within 100 ms (the sanitized build runs several times slower).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPromptMs = 400;
#else
constexpr qint64 kPromptMs = 100;
#endif

// One request over its own socket, driven by the event loop (several can be open at once), from
// a chosen address of the loopback range.
struct Exchange {
    explicit Exchange(quint16 port, QByteArray bytes, const QHostAddress& from = QHostAddress::LocalHost)
    {
        timer.start();
        socket.bind(from, 0);
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [this, bytes] { socket.write(bytes); });
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            answer += socket.readAll();
            if (answeredMs < 0 && wholeAnswer(answer))
                answeredMs = timer.elapsed();
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] {
            answer += socket.readAll();
            if (answeredMs < 0)
                answeredMs = timer.elapsed();
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    bool done() const { return answeredMs >= 0; }

    QTcpSocket socket;
    QElapsedTimer timer;
    QByteArray answer;
    qint64 answeredMs = -1;
};

// The i-th key: three letters or digits, so that 131,000 distinct keys fit in 1 MiB.
std::string keyOf(int i)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {digits[i / (62 * 62) % 62], digits[i / 62 % 62], digits[i % 62]};
}

// A flat map of 131,000 keys: 1 MiB of text, the kitchen-display route's whole cap.
QByteArray manyKeyBody()
{
    std::string text = "{";
    for (int i = 0; i < 131'000; ++i) {
        if (i > 0)
            text += ',';
        text += '"' + keyOf(i) + "\":" + std::to_string(i % 10);
    }
    text += '}';
    return QByteArray::fromStdString(text);
}

// A display message of about `bytes` that any reader takes: most of it one long text.
QByteArray largeMessage(int n, qsizetype bytes)
{
    QByteArray head = R"({"data":{"order_id":")" + QByteArray::number(n) + R"("},"note":")";
    return head + QByteArray(bytes - head.size() - 2, 'x') + "\"}";
}

class PosReceiverTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        receiver = std::make_unique<PosReceiver>();
        receiver->markServed = [this](QString address, QString orderId) -> QCoro::Task<DbStatus> {
            if (orderId == QLatin1String("store-fails"))
                co_return DbError{10, QStringLiteral("disk I/O error")};  // the till's own failure
            if (orderId == QLatin1String("store-throws"))
                throw std::runtime_error("database closed");
            served.push_back({address, orderId});
            co_return DbStatus::success();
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
    const ReportCapture capture;
    PeerInputReports::forgetForTests();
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
        // A display's malformed message is its own fault: 400, never the 500 of the till's own.
        {"array", request("POST", "/receive-data", "[1]"), 400, "Failed to process data: "},
        {"malformed", request("POST", "/receive-data", "{\"a\":"), 400, "Failed to process data: "},
        {"deep", request("POST", "/receive-data", QByteArray(5000, '[') + QByteArray(5000, ']')), 400, "deeper"},
        {"text", request("POST", "/receive-data", "nope"), 400, "Failed to process data: "},
        {"serve malformed", request("POST", "/kds-serve-order", "{\"orderId\":"), 400, "\"status\":\"error\""},
        {"serve array", request("POST", "/kds-serve-order", "[1]"), 400, "not a JSON object"},
        {"serve numbers", request("POST", "/kds-serve-order", R"({"orderId":5,"action":7})"), 400, "Missing orderId"},
        {"serve not stored", request("POST", "/kds-serve-order", R"({"orderId":"store-fails","action":"served"})"), 500,
         R"({"status":"error","message":"disk I/O error"})"},
        {"serve throws", request("POST", "/kds-serve-order", R"({"orderId":"store-throws","action":"served"})"), 500,
         R"({"status":"error","message":"database closed"})"},
        {"a length of 2^63", "POST /receive-data HTTP/1.1\r\nHost: x\r\nContent-Length: 9223372036854775808\r\n\r\n", 413,
         "too large"},
        {"a length of 2^64", "POST /kds-serve-order HTTP/1.1\r\nHost: x\r\nContent-Length: 18446744073709551616\r\n\r\n",
         413, "too large"},
        {"a length of 30 digits", "POST /receive-data HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999999999999999999999\r\n\r\n",
         413, "too large"},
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
    // The served state the till could not store is the till's own failure, told as critical.
    QCoreApplication::processEvents();
    QStringList critical;
    for (const QVariant& r : capture.reports)
        if (r.toMap().value(QStringLiteral("severity")).toString() == QLatin1String("ErrorSeverity.critical"))
            critical << r.toMap().value(QStringLiteral("reason")).toString() + QLatin1Char(' ') + r.toMap().value(QStringLiteral("error")).toString();
    EXPECT_EQ(critical, (QStringList{QStringLiteral("PosReceiver._handleKdsServeOrder disk I/O error"),
                                     QStringLiteral("PosReceiver._handleKdsServeOrder database closed")}));
    PeerInputReports::forgetForTests();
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

// A push is answered before it is stored: 200 when it was handed over (also with nowhere to
// hand it), and a hand-over that fails at once is the push's own bad request, reported under the
// push route's name rather than answered 500 by the server.
TEST_F(PosReceiverTest, APushIsAnsweredOnceHandedOverAndAHandOverThatThrowsIs400)
{
    const ReportCapture capture;
    const QByteArray body = R"({"kind":"order","id":"L-1","from":{"deviceId":"till-B","deviceName":"Bar"},"payload":{"a":1}})";
    struct Case {
        const char* name;
        bool throws;
        bool taker;
        int status;
        QByteArray answer;
    };
    const Case cases[] = {
        {"handed over", false, true, 200, R"({"status":"ok"})"},
        {"nowhere to hand it", false, false, 200, R"({"status":"ok"})"},
        {"hand-over throws", true, true, 400, R"({"status":"error"})"},
    };
    for (const Case& c : cases) {
        std::vector<QString> taken;
        if (c.taker)
            receiver->takePush = [&taken, throws = c.throws](QString fromName, QString id, QString kind, const nlohmann::ordered_json& payload,
                                                             QString fromDeviceId) {
                if (throws)
                    throw std::runtime_error("the inbox is gone");
                taken = {fromName, id, kind, QString::fromStdString(payload.dump()), fromDeviceId};
            };
        else
            receiver->takePush = nullptr;
        const QByteArray answer = rawExchange(till, request("POST", "/pos-sync/push", body, {}, true));
        EXPECT_EQ(statusOf(answer), c.status) << c.name;
        EXPECT_EQ(bodyOf(answer), c.answer) << c.name;
        if (c.taker && !c.throws) {
            EXPECT_EQ(taken, (std::vector<QString>{"Bar", "L-1", "order", R"({"a":1})", "till-B"})) << c.name;
        }
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(capture.reports.size(), 1);
    const QVariantMap report = capture.reports.front().toMap();
    EXPECT_EQ(report.value(QStringLiteral("reason")).toString(), QStringLiteral("PosReceiver._handleTillPush"));
    EXPECT_EQ(report.value(QStringLiteral("severity")).toString(), QStringLiteral("ErrorSeverity.recoverable"));
}

// Keyed requests captured on the LAN and replayed: refused at once, and refused after the till
// was killed and started again within their window, since the nonces its earlier life accepted
// are gone with it. A request made after the start is answered.
TEST_F(PosReceiverTest, AProofUsedBeforeTheTillStartedIsRefusedAfterTheStart)
{
    const struct {
        const char* name;
        bool tillPort;
        QByteArray request;
    } captured[] = {{"push", true, request("POST", "/pos-sync/push", R"({"kind":"nothing","id":"x","payload":{}})", {}, true)},
                    {"till check", true, request("GET", "/pos-check", {}, {}, true)},
                    {"clear the display lines", false, request("DELETE", "/orders", {}, {}, true)}};
    for (const auto& c : captured) {
        EXPECT_EQ(statusOf(rawExchange(c.tillPort ? till : kds, c.request)), 200) << c.name;
        EXPECT_EQ(statusOf(rawExchange(c.tillPort ? till : kds, c.request)), 403) << c.name << ", replayed at once";
    }
    // Killed and started again 6.1 s later: a new process remembers no nonce.
    receiver.reset();
    TillSyncKey::forgetNonces();
    clock.advance(6100);
    receiver = std::make_unique<PosReceiver>();
    ASSERT_TRUE(receiver->startServer(QHostAddress::LocalHost, 0, 0));
    for (const auto& c : captured)
        EXPECT_EQ(statusOf(rawExchange(c.tillPort ? receiver->tillPort() : receiver->kdsPort(), c.request)), 403)
            << c.name << ", replayed after the start";
    clock.advance(1);
    EXPECT_EQ(statusOf(rawExchange(receiver->tillPort(), request("GET", "/pos-check", {}, {}, true))), 200);
}

// The wall clock of the till (and of its peers) set back an hour after the start, as a clock
// correction does: the monotonic clock goes on, and the proofs made after the start, on the
// corrected clock, are still taken.
TEST_F(PosReceiverTest, ProofsMadeAfterTheStartAreTakenWhenTheWallClockIsSetBack)
{
    struct CorrectedClock final : Clock {
        explicit CorrectedClock(ManualClock& base) : base(base) {}
        qint64 nowMs() const override { return base.nowMs() + shiftMs; }
        qint64 monotonicMs() const override { return base.monotonicMs(); }
        std::unique_ptr<ClockTimer> startTimer(qint64 ms, std::function<void()> callback) override
        {
            return base.startTimer(ms, std::move(callback));
        }
        ManualClock& base;
        qint64 shiftMs = 0;
    } corrected(clock);
    Clock::setInstance(&corrected);
    struct Back {
        ManualClock& clock;
        std::unique_ptr<PosReceiver>& receiver;
        ~Back()
        {
            receiver.reset();
            clock.install();
        }
    } back{clock, receiver};
    receiver.reset();
    receiver = std::make_unique<PosReceiver>();
    ASSERT_TRUE(receiver->startServer(QHostAddress::LocalHost, 0, 0));
    clock.advance(1000);
    EXPECT_EQ(statusOf(rawExchange(receiver->tillPort(), request("GET", "/pos-check", {}, {}, true))), 200);
    corrected.shiftMs = -3'600'000;
    EXPECT_EQ(statusOf(rawExchange(receiver->tillPort(), request("GET", "/pos-check", {}, {}, true))), 200);
    // A proof stamped before the start, on the corrected clock, is still refused.
    corrected.shiftMs = -3'600'000 - 5000;
    const QByteArray beforeTheStart = request("GET", "/pos-check", {}, {}, true);  // 4 s before it
    corrected.shiftMs = -3'600'000;
    EXPECT_EQ(statusOf(rawExchange(receiver->tillPort(), beforeTheStart)), 403);
}

// A relayed call whose envelope cannot be read is the caller's bad request, not a failure to try
// again later.
TEST_F(PosReceiverTest, ARelayEnvelopeThatCannotBeReadIsABadRequest)
{
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("[1, 2]"), QByteArray("{\"method\": ")}) {
        const QByteArray answer = rawExchange(till, request("POST", "/pos-sync/relay", body, {}, true));
        EXPECT_EQ(statusOf(answer), 400) << body.constData();
        EXPECT_EQ(bodyOf(answer), QByteArray(R"({"status":"error"})")) << body.constData();
    }
    // A readable envelope this till cannot carry (it is no master) is still "cannot relay".
    const QByteArray envelope = R"({"method":"GET","url":"http://127.0.0.1:1/pos/v1/x","headers":{},"body":null})";
    EXPECT_EQ(statusOf(rawExchange(till, request("POST", "/pos-sync/relay", envelope, {}, true))), 503);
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

TEST_F(PosReceiverTest, AManyKeyBodyOfTheWholeCapIsAnsweredAtOnceAndAKeyedProbeMeanwhile)
{
    const QByteArray body = manyKeyBody();
    ASSERT_LE(body.size(), PosReceiver::kKdsMaxBody);
    ASSERT_GT(body.size(), PosReceiver::kKdsMaxBody - 1024);
    Exchange post(kds, request("POST", "/receive-data", body));
    Exchange probe(till, request("GET", "/pos-check", {}, {}, true));
    ASSERT_TRUE(pumpUntil([&] { return post.done() && probe.done(); }, 60000));
    // A display's maps are small: thousands of keys are refused as soon as the reader sees them.
    EXPECT_EQ(statusOf(post.answer), 400);
    EXPECT_TRUE(bodyOf(post.answer).contains("Failed to process data: JSON map with more than 1024 keys"))
        << bodyOf(post.answer).left(200).constData();
    EXPECT_LT(post.answeredMs, kPromptMs);
    EXPECT_EQ(statusOf(probe.answer), 200);
    EXPECT_LT(probe.answeredMs, kPromptMs);
    EXPECT_TRUE(receiver->receivedOrders.orders().empty());
}

TEST_F(PosReceiverTest, ALargeMessageIsReadAwayFromTheScreensWhileAKeyedProbeIsAnswered)
{
    // 1 MiB that every limit lets through (small maps, one per line): read on a worker thread.
    QByteArray body = R"({"data":{"order_id":"big"},"lines":[)";
    while (body.size() < PosReceiver::kKdsMaxBody - 64)
        body += R"({"a":0},)";
    body.chop(1);
    body += "]}";
    Exchange post(kds, request("POST", "/receive-data", body));
    Exchange probe(till, request("GET", "/pos-check", {}, {}, true));
    ASSERT_TRUE(pumpUntil([&] { return post.done() && probe.done(); }, 60000));
    EXPECT_EQ(statusOf(probe.answer), 200);
    EXPECT_LT(probe.answeredMs, kPromptMs) << "the big message took " << post.answeredMs << " ms";
    ASSERT_EQ(statusOf(post.answer), 200) << post.answer.left(300).constData();
    // The answer carries the received object (the body is written as the till writes JSON).
    EXPECT_EQ(bodyOf(post.answer),
              R"({"status":"success","message":"Data received successfully","data_type":"","received_at":)" + body + '}');
    ASSERT_EQ(receiver->receivedOrders.orders().size(), 1u);
    EXPECT_EQ(receiver->receivedOrders.orders().back()["data"]["order_id"], "big");
}

TEST_F(PosReceiverTest, WhatDisplaysPostIsKeptWithinABoundInBytesAndServedInPages)
{
    auto& kept = receiver->receivedOrders;
    auto post = [&](const QByteArray& body) {
        Exchange e(kds, request("POST", "/receive-data", body));
        EXPECT_TRUE(pumpUntil([&] { return e.done(); }, 30000));
        return statusOf(e.answer);
    };
    // A thousand large posts, each of many small maps (in memory several times its text): the
    // oldest go once the bound in bytes is reached, long before the bound in number.
    std::size_t largest = 0;
    const int posts = 1000;
    for (int i = 0; i < posts; ++i) {
        QByteArray body = R"({"data":{"order_id":")" + QByteArray::number(i) + R"("},"lines":[)";
        while (body.size() < 8 * 1024)
            body += R"({"a":0},)";
        body.chop(1);
        ASSERT_EQ(post(body + "]}"), 200) << i;
        ASSERT_LE(kept.keptBytes(), kept.maxBytes()) << i;
        largest = std::max(largest, kept.keptBytes());
    }
    EXPECT_LT(kept.orders().size(), kept.capacity());
    EXPECT_GT(largest, kept.maxBytes() * 3 / 4);
    EXPECT_EQ(kept.orders().back()["data"]["order_id"], std::to_string(posts - 1));
    // Posts of the route's whole cap: a few are kept, the newest always.
    const qsizetype size = PosReceiver::kKdsMaxBody - 256;
    for (int i = posts; i < posts + 8; ++i) {
        ASSERT_EQ(post(largeMessage(i, size)), 200) << i;
        ASSERT_LE(kept.keptBytes(), kept.maxBytes()) << i;
    }
    EXPECT_EQ(kept.orders().back()["data"]["order_id"], std::to_string(posts + 7));

    // "/orders" answers a page of about 1 MiB, and names where the next one starts.
    const std::size_t total = kept.orders().size();
    int offset = 0;
    std::vector<std::string> seen;
    for (int page = 0; page < 100 && offset >= 0; ++page) {
        const QByteArray answer = rawExchange(kds, request("GET", "/orders?offset=" + QByteArray::number(offset)));
        ASSERT_EQ(statusOf(answer), 200);
        EXPECT_LE(bodyOf(answer).size(), PosReceiver::kOrdersPageBytes + size + 1024);
        const JsonReadResult read = readBoundedJson(bodyOf(answer));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read->at("total"), total);
        EXPECT_EQ(read->at("count"), read->at("orders").size());
        for (const auto& o : read->at("orders"))
            seen.push_back(o["data"]["order_id"].get<std::string>());
        offset = read->contains("next_offset") ? read->at("next_offset").get<int>() : -1;
    }
    ASSERT_EQ(seen.size(), total);
    EXPECT_EQ(seen.back(), std::to_string(posts + 7));

    // A few small messages fit one page: the answer displays have always had.
    kept.clear();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(statusOf(rawExchange(kds, request("POST", "/receive-data", R"({"n":)" + QByteArray::number(i) + "}"))), 200);
    const JsonReadResult all = readBoundedJson(bodyOf(rawExchange(kds, request("GET", "/orders"))));
    ASSERT_TRUE(all.ok());
    std::vector<std::string> keys;
    for (const auto& [key, value] : all->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"orders", "count", "last_updated"}));
    EXPECT_EQ(all->at("orders").dump(), R"([{"n":0},{"n":1},{"n":2}])");
    EXPECT_EQ(all->at("count"), 3);
    // A limit makes a page too.
    const JsonReadResult two = readBoundedJson(bodyOf(rawExchange(kds, request("GET", "/orders?offset=1&limit=1"))));
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two->at("orders").dump(), R"([{"n":1}])");
    EXPECT_EQ(two->at("next_offset"), 2);
    EXPECT_EQ(two->at("total"), 3);
}

TEST_F(PosReceiverTest, AMessageWithALineNoReaderCanTakeIsKeptButNotHandedOn)
{
    std::vector<nlohmann::ordered_json> handed;
    receiver->receivedOrders.onOrderReceived = [&handed](const nlohmann::ordered_json& m) { handed.push_back(m); };
    std::string wideLine = "{";
    for (int i = 0; i < 2000; ++i)
        wideLine += (i ? ",\\\"" : "\\\"") + keyOf(i) + "\\\":1";
    wideLine += "}";
    struct Case {
        const char* name;
        QByteArray body;
        bool handedOn;
    };
    const Case cases[] = {
        {"a readable line", R"({"orderId":"S","posId":"L","itemDetailsJson":"{\"localItemId\":\"i\"}"})", true},
        {"no line at all", R"({"data":{"order_id":"X"}})", true},
        {"a line inside data", R"({"data":{"orderId":"S","itemDetailsJson":"{\"title\":\"Pie\"}"}})", true},
        {"a line of thousands of keys", R"({"orderId":"S","posId":"L","itemDetailsJson":")" + QByteArray::fromStdString(wideLine) + "\"}", false},
        {"a line over 64 KiB", R"({"orderId":"S","itemDetailsJson":"{\"note\":\")" + QByteArray(70000, 'n') + R"(\"}"})", false},
    };
    for (const Case& c : cases) {
        handed.clear();
        const std::size_t before = receiver->receivedOrders.orders().size();
        const QByteArray answer = rawExchange(kds, request("POST", "/receive-data", c.body));
        EXPECT_EQ(statusOf(answer), 200) << c.name << answer.left(200).constData();
        EXPECT_EQ(receiver->receivedOrders.orders().size(), before + 1) << c.name;
        EXPECT_EQ(handed.size(), c.handedOn ? 1u : 0u) << c.name;
    }
}

// One connection that carries several requests, one after the other.
struct KeptConnection {
    explicit KeptConnection(quint16 port, const QHostAddress& from = QHostAddress::LocalHost)
    {
        socket.bind(from, 0);
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        socket.waitForConnected(5000);
    }
    // Sends a request and reads its whole answer (or what came before the server closed).
    QByteArray ask(const QByteArray& bytes)
    {
        QByteArray answer;
        socket.write(bytes);
        pumpUntil([&] {
            answer += socket.readAll();
            return wholeAnswer(answer) || socket.state() != QAbstractSocket::ConnectedState;
        });
        return answer + socket.readAll();
    }
    bool closedByServer()
    {
        return pumpUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
    QTcpSocket socket;
};

QByteArray headerOf(const QByteArray& raw, const QByteArray& lowerName)
{
    for (const QByteArray& line : raw.left(raw.indexOf("\r\n\r\n")).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == lowerName)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

TEST_F(PosReceiverTest, AConnectionIsKeptForTheNextRequestWhereThePeerAsksAndClosedOtherwise)
{
    struct Case {
        const char* name;
        QByteArray version;
        QList<QByteArray> extra;
        bool kept;
    };
    const Case cases[] = {
        {"HTTP/1.1", "HTTP/1.1", {}, true},
        {"HTTP/1.1 with close", "HTTP/1.1", {"Connection: close"}, false},
        {"HTTP/1.1 with Keep-Alive, Close", "HTTP/1.1", {"Connection: Keep-Alive, Close"}, false},
        {"HTTP/1.0", "HTTP/1.0", {}, false},
        {"HTTP/1.0 with keep-alive", "HTTP/1.0", {"Connection: Keep-Alive"}, true},
    };
    LanHttpServer* server = receiver->tillServer();
    const QHostAddress here(QStringLiteral("127.0.0.1"));
    for (const Case& c : cases) {
        KeptConnection peer(till);
        auto ask = [&] {
            QByteArray bytes = request("GET", "/pos-check", {}, c.extra, true);
            bytes.replace(" HTTP/1.1\r\n", " " + c.version + "\r\n");
            return peer.ask(bytes);
        };
        const QByteArray first = ask();
        EXPECT_EQ(statusOf(first), 200) << c.name;
        EXPECT_EQ(headerOf(first, "connection"), c.kept ? "keep-alive" : "close") << c.name;
        if (!c.kept) {
            EXPECT_TRUE(peer.closedByServer()) << c.name;
            continue;
        }
        // The next requests on the same connection, keyed and each with its own proof; then the
        // connection waits idle, holding one place.
        for (int i = 0; i < 2; ++i) {
            const QByteArray next = ask();
            EXPECT_EQ(statusOf(next), 200) << c.name << ", request " << i + 2;
            EXPECT_TRUE(bodyOf(next).contains("\"type\":\"POS\"")) << c.name;
        }
        EXPECT_EQ(peer.socket.state(), QAbstractSocket::ConnectedState) << c.name;
        EXPECT_EQ(server->openConnectionsFrom(here), 1) << c.name;
        // No next request within the header deadline: closed, without an answer the peer could
        // take for a request it is sending just then.
        clock.advance(receiver->limits.headerDeadlineMs);
        EXPECT_TRUE(peer.closedByServer()) << c.name;
        EXPECT_TRUE(peer.socket.readAll().isEmpty()) << c.name;
        EXPECT_EQ(server->openConnectionsFrom(here), 0) << c.name;
    }
}

TEST_F(PosReceiverTest, APeerOverItsLimitTakesThePlaceOfItsOwnLongestIdleConnection)
{
    LanHttpServer* server = receiver->tillServer();
    const QHostAddress here(QStringLiteral("127.0.0.1"));
    std::vector<std::unique_ptr<KeptConnection>> kept;
    for (int i = 0; i < receiver->limits.maxConnectionsPerAddress; ++i) {
        kept.push_back(std::make_unique<KeptConnection>(till));
        ASSERT_EQ(statusOf(kept.back()->ask(request("GET", "/pos-check", {}, {}, true))), 200) << i;
    }
    EXPECT_EQ(server->openConnectionsFrom(here), receiver->limits.maxConnectionsPerAddress);
    // One more from the same address is answered; the first of the idle ones gives up its place,
    // closed without an answer; the others stay and answer again.
    KeptConnection extra(till);
    EXPECT_EQ(statusOf(extra.ask(request("GET", "/pos-check", {}, {}, true))), 200);
    EXPECT_TRUE(kept.front()->closedByServer());
    EXPECT_TRUE(kept.front()->socket.readAll().isEmpty());
    EXPECT_EQ(server->openConnectionsFrom(here), receiver->limits.maxConnectionsPerAddress);
    EXPECT_EQ(statusOf(kept[1]->ask(request("GET", "/pos-check", {}, {}, true))), 200);
}

TEST_F(PosReceiverTest, TheTillCheckAnswersWhatTheTillIsNowEachAnswerSignedForItsOwnRequest)
{
    // One kept connection asks again after each change; every answer tells the change and is
    // signed for the nonce of the request it answers.
    KeptConnection peer(till);
    auto check = [&](const char* name) {
        QByteArray nonce;
        QByteArray bytes = "GET /pos-check HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [n, v] : TillSyncKey::requestHeaders("GET", "/pos-check", {}, {}, &nonce))
            bytes += n + ": " + v + "\r\n";
        const QByteArray answer = peer.ask(bytes + "\r\n");
        EXPECT_EQ(statusOf(answer), 200) << name;
        EXPECT_TRUE(TillSyncKey::answerIsGenuine(headerOf(answer, "x-pos-key"), nonce, bodyOf(answer))) << name;
        const JsonReadResult read = readBoundedJson(bodyOf(answer));
        return read && read->is_object() ? *read : nlohmann::ordered_json::object();
    };
    Session& session = Session::instance();
    session.deviceName = QStringLiteral("Front Counter");
    const nlohmann::ordered_json first = check("first");
    EXPECT_EQ(first.value("deviceName", ""), "Front Counter");
    EXPECT_EQ(first.value("restaurantUuid", ""), harbourKey().restaurantUuid.toStdString());
    EXPECT_EQ(check("the same again"), first);

    struct Case {
        const char* name;
        std::function<void()> change;
        const char* key;
        std::string now;
    };
    KeyMaterial moved = harbourKey();
    moved.restaurantUuid = QStringLiteral("r-5f2e-0002");
    const Case cases[] = {
        {"a new device name", [&] { session.deviceName = QStringLiteral("Terrace"); }, "deviceName", "Terrace"},
        {"another device id", [&] { receiver->ownDeviceId = [] { return QStringLiteral("till-Z"); }; }, "deviceId", "till-Z"},
        {"another restaurant", [&] { useKeyMaterial(moved); }, "restaurantUuid", "r-5f2e-0002"},
        {"the first device name again", [&] { session.deviceName = QStringLiteral("Front Counter"); }, "deviceName",
         "Front Counter"},
    };
    for (const Case& c : cases) {
        c.change();
        const nlohmann::ordered_json answer = check(c.name);
        EXPECT_EQ(answer.value(c.key, ""), c.now) << c.name;
    }
    useKeyMaterial(harbourKey());
}

TEST_F(PosReceiverTest, AKeptConnectionIsCutOnlyWhenItsLatestDeadlineHasPassed)
{
    // Requests that come within the header deadline keep the connection open past the first
    // one; it is closed a deadline after its last answer.
    KeptConnection peer(till);
    const qint64 wait = receiver->limits.headerDeadlineMs;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(statusOf(peer.ask(request("GET", "/pos-check", {}, {}, true))), 200) << i;
        clock.advance(wait * 3 / 4);
        EXPECT_EQ(peer.socket.state(), QAbstractSocket::ConnectedState) << i;
    }
    clock.advance(wait / 4);
    EXPECT_TRUE(peer.closedByServer());
    EXPECT_TRUE(peer.socket.readAll().isEmpty());

    // A request whose headers came has the whole request deadline for its body, however long
    // the connection waited before: the header deadline does not cut it, the request deadline
    // does (408).
    KeptConnection slow(till);
    EXPECT_EQ(statusOf(slow.ask(request("GET", "/pos-check", {}, {}, true))), 200);
    clock.advance(wait / 2);
    const QByteArray push = request("POST", "/pos-sync/push", R"({"kind":"order"})", {}, true);
    slow.socket.write(push.chopped(3));
    ASSERT_TRUE(pumpUntil([&] { return slow.socket.bytesToWrite() == 0; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    clock.advance(wait);
    EXPECT_EQ(slow.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(slow.socket.bytesAvailable(), 0);
    clock.advance(receiver->limits.requestDeadlineMs - wait);
    QByteArray got;
    pumpUntil([&] {
        got += slow.socket.readAll();
        return wholeAnswer(got) || slow.socket.state() != QAbstractSocket::ConnectedState;
    });
    got += slow.socket.readAll();
    EXPECT_EQ(statusOf(got), 408) << got.left(200).constData();
}

TEST_F(PosReceiverTest, IdleConnectionsFromOneAddressLeaveRoomForTheOtherTillsAndDisplays)
{
    // 300 connections from one address that never send a byte.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 300; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), till);
        idle.push_back(std::move(socket));
    }
    LanHttpServer* server = receiver->tillServer();
    const QHostAddress crowd(QStringLiteral("127.0.0.1"));
    // Every one is either held open by the server or answered "busy" and closed.
    ASSERT_TRUE(pumpUntil(
        [&] {
            int refused = 0;
            for (auto& s : idle)
                refused += s->state() == QAbstractSocket::UnconnectedState || s->bytesAvailable() > 0;
            return refused + server->openConnectionsFrom(crowd) == 300;
        },
        30000));
    EXPECT_LE(server->openConnectionsFrom(crowd), receiver->limits.maxConnectionsPerAddress);
    int busy = 0;
    for (auto& s : idle)
        busy += statusOf(s->readAll()) == 503;
    EXPECT_GE(busy, 300 - receiver->limits.maxConnectionsPerAddress);

    // Another till, at another address, is still answered; so is a display on the other port.
    const QHostAddress other(QStringLiteral("127.0.0.2"));
    Exchange probe(till, request("GET", "/pos-check", {}, {"Connection: close"}, true), other);
    Exchange display(kds, request("GET", "/kds-check", {}, {"Connection: close"}), other);
    ASSERT_TRUE(pumpUntil([&] { return probe.done() && display.done(); }, 10000));
    EXPECT_EQ(statusOf(probe.answer), 200) << probe.answer.left(200).constData();
    EXPECT_EQ(statusOf(display.answer), 200);
    EXPECT_TRUE(pumpUntil([&] { return server->openConnectionsFrom(other) == 0; }));

    // The idle ones are cut when their time is up; then the address has its places again.
    clock.advance(receiver->limits.headerDeadlineMs + 1);
    ASSERT_TRUE(pumpUntil([&] { return server->openConnectionsFrom(crowd) == 0; }));
    EXPECT_EQ(statusOf(rawExchange(till, request("GET", "/pos-check", {}, {}, true))), 200);
}

// Idle connections that never send a byte, from the loopback addresses 127.0.0.10 to 127.0.0.40,
// each address holding as many as the server lets one address hold; every one that is cut is
// opened again a second later, until `budget` connections have been opened in all. They run on
// a thread of their own, as the machines of a crowd would.
class IdleFlood {
public:
    IdleFlood(quint16 port, int perAddress, int budget) : port_(port), left_(budget)
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this, perAddress] {
                for (int a = 10; a <= 40; ++a)
                    for (int i = 0; i < perAddress; ++i)
                        open(QHostAddress(QStringLiteral("127.0.0.%1").arg(a)));
            },
            Qt::BlockingQueuedConnection);
    }
    ~IdleFlood()
    {
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &context_,
            [this, here] {
                left_ = 0;
                for (QTcpSocket* s : sockets_)
                    if (s) {
                        QObject::disconnect(s, nullptr, nullptr, nullptr);
                        s->abort();
                        delete s;
                    }
                context_.moveToThread(here);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    int cut() const { return cut_.load(); }

private:
    void open(const QHostAddress& from)
    {
        if (left_ <= 0)
            return;
        --left_;
        auto* socket = new QTcpSocket;
        socket->bind(from, 0);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, from] {
            ++cut_;
            socket->deleteLater();
            QTimer::singleShot(1000, &context_, [this, from] { open(from); });
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port_);
        sockets_.push_back(socket);
    }

    QThread thread_;
    QObject context_;
    quint16 port_;
    int left_;  // on the flood's thread only
    std::atomic<int> cut_{0};
    std::vector<QPointer<QTcpSocket>> sockets_;
};

TEST_F(PosReceiverTest, AFloodOfIdleConnectionsFromManyAddressesLeavesRoomForTheKeyedTillsAndTheDisplays)
{
    struct Case {
        const char* name;
        bool tillPort;
    };
    for (const Case& c : {Case{"till port, a keyed till", true}, Case{"display port, a display", false}}) {
        const quint16 port = c.tillPort ? till : kds;
        LanHttpServer* server = c.tillPort ? receiver->tillServer() : receiver->kdsServer();
        // 31 addresses of 16 idle connections each: more than the server's places.
        IdleFlood flood(port, receiver->limits.maxConnectionsPerAddress, 4000);
        ASSERT_TRUE(pumpUntil([&] { return server->openConnections() >= receiver->limits.maxConnections; }, 20000))
            << c.name << ": the flood holds " << server->openConnections();
        // Beside it, 100 requests one after the other from another address, 20 ms apart: the
        // places they free are taken again by the flood in the meantime.
        const QHostAddress other(QStringLiteral("127.0.0.2"));
        std::vector<qint64> ms;
        int answered = 0;
        int busy = 0;
        for (int i = 0; i < 100; ++i) {
            Exchange e(port, c.tillPort ? request("GET", "/pos-check", {}, {}, true) : request("GET", "/kds-check"), other);
            ASSERT_TRUE(pumpUntil([&] { return e.done(); }, 10000)) << c.name << ": request " << i << " not answered";
            const int status = statusOf(e.answer);
            answered += status == 200;
            busy += status == 503;
            ms.push_back(e.answeredMs);
            pumpUntil([] { return false; }, 20);
        }
        std::sort(ms.begin(), ms.end());
        const qint64 p99 = ms[std::size_t(std::ceil(0.99 * double(ms.size()))) - 1];
        std::printf("[flood] %s: %d of 100 answered 200, %d answered 503, p50 %lld ms, p99 %lld ms, %d flood connections cut\n",
                    c.name, answered, busy, static_cast<long long>(ms[ms.size() / 2]), static_cast<long long>(p99), flood.cut());
        EXPECT_EQ(answered, 100) << c.name;
        EXPECT_LT(p99, kPromptMs) << c.name;
        EXPECT_LE(server->openConnections(), receiver->limits.maxConnections) << c.name;
    }
}

TEST_F(PosReceiverTest, ALengthThatIsNotPlainDigitsIsABadRequest)
{
    struct Case {
        const char* name;
        QByteArray length;
    };
    const Case cases[] = {
        {"a plus sign", "Content-Length: +5"},  {"a minus sign", "Content-Length: -5"},
        {"hexadecimal", "Content-Length: 0x5"}, {"a unit", "Content-Length: 5 bytes"},
        {"an exponent", "Content-Length: 5e0"}, {"empty", "Content-Length: "},
        {"two that differ", "Content-Length: 5\r\nContent-Length: 6"},
        {"too many digits", "Content-Length: 0000000000000000005"},
    };
    // Each with the five bytes of a JSON object that a reading of "5" would take.
    for (const Case& c : cases) {
        const QByteArray raw = "POST /receive-data HTTP/1.1\r\nHost: x\r\n" + c.length + "\r\n\r\n{}   ";
        const QByteArray answer = rawExchange(kds, raw);
        EXPECT_EQ(statusOf(answer), 400) << c.name << "\n" << answer.left(200).constData();
    }
    // Plain digits, also twice the same, are read as they always were.
    for (const QByteArray& length : {QByteArray("Content-Length: 5"), QByteArray("Content-Length: 5\r\nContent-Length: 5")}) {
        const QByteArray answer = rawExchange(kds, "POST /receive-data HTTP/1.1\r\nHost: x\r\n" + length + "\r\n\r\n{}   ");
        EXPECT_EQ(statusOf(answer), 200) << length.constData() << "\n" << answer.left(200).constData();
    }
}

TEST_F(PosReceiverTest, ADisplaysBadInputIsReportedOncePerDisplayAndKindAndNeverAsCritical)
{
    const ReportCapture capture;
    const QVariantList& reports = capture.reports;
    PeerInputReports::forgetForTests();
    const QHostAddress one(QStringLiteral("127.0.0.1"));
    const QHostAddress two(QStringLiteral("127.0.0.3"));
    auto post = [&](const QHostAddress& from, const QByteArray& path, const QByteArray& body) {
        Exchange e(kds, request("POST", path, body), from);
        EXPECT_TRUE(pumpUntil([&] { return e.done(); }));
        return statusOf(e.answer);
    };
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(post(one, "/kds-serve-order", "{\"orderId\":"), 400);
    EXPECT_EQ(post(one, "/kds-serve-order", "[1]"), 400);  // another kind
    EXPECT_EQ(post(two, "/kds-serve-order", "{\"orderId\":"), 400);  // another display
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(post(one, "/receive-data", "nope"), 400);  // another route
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 4);
    for (const QVariant& r : reports) {
        const QVariantMap record = r.toMap();
        EXPECT_EQ(record.value(QStringLiteral("severity")).toString(), QStringLiteral("ErrorSeverity.recoverable"));
        EXPECT_LE(record.value(QStringLiteral("error")).toString().size(), 600);
    }
    EXPECT_TRUE(reports[0].toMap().value(QStringLiteral("error")).toString().contains(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(reports[0].toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("PosReceiver._handleKdsServeOrder"));
    EXPECT_TRUE(reports[2].toMap().value(QStringLiteral("error")).toString().contains(QStringLiteral("127.0.0.3")));
    EXPECT_EQ(reports[3].toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("PosReceiver._handleReceiveData"));
    PeerInputReports::forgetForTests();
}

// A port another program holds is tried once more half a second later; the other port serves
// meanwhile. Neither port at the second attempt is the start's failure, named once.
TEST_F(PosReceiverTest, APortHeldElsewhereIsTriedOnceMoreHalfASecondLaterAndTwoFailuresAreTheStartsFailure)
{
    auto holder = std::make_unique<QTcpServer>();
    ASSERT_TRUE(holder->listen(QHostAddress::LocalHost, 0));
    const quint16 held = holder->serverPort();
    PosReceiver second;
    QStringList failures;
    QObject::connect(&second, &PosReceiver::startFailed, &second, [&failures](const QString& e) { failures << e; });
    EXPECT_TRUE(second.startServer(QHostAddress::LocalHost, held, 0));
    EXPECT_EQ(second.kdsServer(), nullptr);
    ASSERT_NE(second.tillServer(), nullptr);
    holder.reset();  // the other program lets go of the port
    clock.advance(PosReceiver::kBindRetryMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(second.kdsServer(), nullptr);
    clock.advance(1);
    EXPECT_TRUE(pumpUntil([&] { return second.kdsServer() != nullptr; }));
    EXPECT_EQ(second.kdsPort(), held);
    EXPECT_TRUE(failures.isEmpty());

    // Both ports held, at both attempts.
    QTcpServer kdsHolder;
    QTcpServer tillHolder;
    ASSERT_TRUE(kdsHolder.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(tillHolder.listen(QHostAddress::LocalHost, 0));
    PosReceiver third;
    QObject::connect(&third, &PosReceiver::startFailed, &third, [&failures](const QString& e) { failures << e; });
    EXPECT_FALSE(third.startServer(QHostAddress::LocalHost, kdsHolder.serverPort(), tillHolder.serverPort()));
    clock.advance(PosReceiver::kBindRetryMs);
    EXPECT_TRUE(pumpUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral("PosReceiver: could not open port %1 or %2")
                                        .arg(kdsHolder.serverPort())
                                        .arg(tillHolder.serverPort())});
    EXPECT_EQ(third.kdsServer(), nullptr);
    EXPECT_EQ(third.tillServer(), nullptr);
}

}  // namespace
