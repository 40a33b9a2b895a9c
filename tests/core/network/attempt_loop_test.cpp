#include "network_fixture.h"

#include "core/network/attempt_loop.h"

using namespace tabrune;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

using AttemptLoopTest = NetworkFixture;

TEST_F(AttemptLoopTest, AGetIsTriedThreeTimesWithGrowingGapsAPostOnce)
{
    signIn();
    backOffice.answer("GET", "/slow", ScriptedResponse::stalled());
    backOffice.answer("POST", "/slow", ScriptedResponse::stalled());
    QList<qint64> arrivals;
    QObject::connect(&backOffice.server(), &ScriptedHttpServer::requestReceived, &backOffice.server(),
                     [&](const RecordedRequest&) { arrivals << clock.nowMs(); });
    const qint64 t0 = clock.nowMs();

    auto get = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/slow")));
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    clock.advance(15000);  // first attempt times out; waits 400 + 100
    clock.advance(499);
    // The second attempt waits for its back-off timer, 1 ms away: it cannot have been sent.
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + 1);
    EXPECT_EQ(backOffice.count("GET", "/slow"), 1);
    clock.advance(1);
    ASSERT_TRUE(backOffice.server().waitForRequests(2));
    clock.advance(15000 + 900);  // second time-out, then 800 + 100
    ASSERT_TRUE(backOffice.server().waitForRequests(3));
    EXPECT_FALSE(get.done());
    clock.advance(15000);
    ASSERT_TRUE(waitUntil([&] { return get.done(); }));
    EXPECT_EQ(arrivals, (QList<qint64>{t0, t0 + 15500, t0 + 15500 + 15900}));
    EXPECT_EQ(get.result().statusCode, -1);
    EXPECT_EQ(get.result().message, QStringLiteral("Request timeout. Please try again."));
    EXPECT_TRUE(get.result().isTimeout);
    EXPECT_FALSE(get.result().isNetworkError);

    auto post = start(NetworkingManager::callAPIJson(QStringLiteral("post"), url("/slow"), QStringLiteral("{}")));
    ASSERT_TRUE(backOffice.server().waitForRequests(4));
    clock.advance(15000);
    ASSERT_TRUE(waitUntil([&] { return post.done(); }));
    EXPECT_TRUE(post.result().isTimeout);
    clock.advance(60000);
    // The call has ended and nothing waits on the clock: no second attempt can follow.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(backOffice.count("POST", "/slow"), 1);
}

TEST_F(AttemptLoopTest, AConnectionThatBreaksIsANetworkError)
{
    signIn();
    backOffice.answer("POST", "/broken", ScriptedResponse::closed());
    auto post = start(NetworkingManager::callAPIJson(QStringLiteral("post"), url("/broken"), QStringLiteral("{}")));
    ASSERT_TRUE(waitUntil([&] { return post.done(); }));
    EXPECT_EQ(post.result().statusCode, -1);
    EXPECT_TRUE(post.result().isNetworkError);
    EXPECT_FALSE(post.result().isTimeout);
    EXPECT_EQ(post.result().message, QStringLiteral("Network connection error. Please check your internet connection."));
}

TEST_F(AttemptLoopTest, ACallWhoseOwnerGoesIsNotTriedAgain)
{
    signIn();
    backOffice.answer("GET", "/gone", ScriptedResponse::closed());
    backOffice.answer("GET", "/stalled", ScriptedResponse::stalled());
    const QString broken = QStringLiteral("Network connection error. Please check your internet connection.");

    // The owner goes during the gap before the second attempt: the gap ends, nothing more is sent.
    auto owner = std::make_unique<QObject>();
    auto get = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/gone"), {}, false, owner.get()));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() == 1 && clock.nextDueMs() < clock.nowMs() + 1000; }));
    const int sent = backOffice.count("GET", "/gone");
    owner.reset();
    EXPECT_FALSE(get.done());
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return get.done(); }));
    EXPECT_EQ(get.result().statusCode, -1);
    EXPECT_TRUE(get.result().isNetworkError);
    EXPECT_EQ(get.result().message, broken);
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(60000);
    EXPECT_EQ(backOffice.count("GET", "/gone"), sent);

    // The owner goes while the first attempt waits for its answer: the call ends with it.
    owner = std::make_unique<QObject>();
    auto slow = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/stalled"), {}, false, owner.get()));
    ASSERT_TRUE(backOffice.server().waitForRequests(sent + 1));
    owner.reset();
    clock.advance(15000);
    ASSERT_TRUE(waitUntil([&] { return slow.done(); }));
    EXPECT_TRUE(slow.result().isTimeout);
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(60000);
    EXPECT_EQ(backOffice.count("GET", "/stalled"), 1);
}

TEST_F(AttemptLoopTest, AnUnknownMethodIsAFailureNotACrash)
{
    signIn();
    auto r = start(NetworkingManager::callAPIJson(QStringLiteral("head"), url("/x")));
    // "head" is idempotent: three tries with their waits.
    clock.advance(500);
    clock.advance(900);
    ASSERT_TRUE(waitUntil([&] { return r.done(); }));
    EXPECT_EQ(r.result().statusCode, -1);
    EXPECT_EQ(r.result().message, QStringLiteral("An unexpected error occurred"));
    EXPECT_TRUE(backOffice.requests().isEmpty());
}

TEST_F(AttemptLoopTest, OnlyGetHeadAndOptionsAreTriedAgain)
{
    const std::pair<const char*, int> cases[] = {{"get", 3},    {"GET", 3},    {"head", 3},   {"options", 3},
                                                 {"post", 1},   {"put", 1},    {"delete", 1}, {"patch", 1}};
    for (const auto& [method, attempts] : cases)
        EXPECT_EQ(AttemptLoop::attemptsFor(QString::fromLatin1(method)), attempts) << method;
}

TEST_F(AttemptLoopTest, TheGapDoublesAndTheJitterComesFromTheRandomSource)
{
    EXPECT_EQ(AttemptLoop::backoffMs(0), 500);
    EXPECT_EQ(AttemptLoop::backoffMs(1), 900);
    EXPECT_EQ(AttemptLoop::backoffMs(2), 1700);
    random.set(0.0);
    EXPECT_EQ(AttemptLoop::backoffMs(0), 400);
    random.set(0.999);
    EXPECT_EQ(AttemptLoop::backoffMs(1), 999);
}

namespace {
class AnsweringMaster final : public MasterRelayPort {
public:
    RelayOutcome outcome;
    int tries = 0;
    bool mustUseMaster(const QString&) const override { return false; }
    bool wouldRelay(const QString&) const override { return true; }
    QCoro::Task<RelayOutcome> tryRelay(QString, QString, HeaderList, QByteArray) override
    {
        ++tries;
        co_return outcome;
    }
};
}  // namespace

TEST_F(AttemptLoopTest, OnTheMasterRoadTheMastersAnswerOrRefusalEndsTheLoop)
{
    auto master = std::make_shared<AnsweringMaster>();
    const RelayPolicy relay(master, false);
    QNetworkAccessManager manager;
    backOffice.answer("GET", "/x", BackOfficeStandIn::envelope(json::object(), 0, "direct"));
    const auto run = [&] {
        return QCoro::waitFor(AttemptLoop::run(manager, relay, RelayPolicy::Road::Master,
                                               AttemptRequest{QStringLiteral("get"), url("/x"), {}, {}}));
    };

    master->outcome.answer = RelayAnswer{200, "{}", "application/json"};
    const AttemptResult answered = run();
    ASSERT_TRUE(answered.answer.has_value());
    EXPECT_TRUE(answered.viaMaster);
    EXPECT_EQ(answered.answer->body, QByteArray("{}"));

    master->outcome = RelayOutcome{std::nullopt, false};
    const AttemptResult refused = run();
    EXPECT_FALSE(refused.answer.has_value());
    EXPECT_TRUE(refused.failure.isOffline);

    // Without the master's answer but allowed: the same attempt goes direct.
    master->outcome = RelayOutcome{std::nullopt, true};
    const AttemptResult direct = run();
    ASSERT_TRUE(direct.answer.has_value());
    EXPECT_FALSE(direct.viaMaster);
    EXPECT_EQ(direct.answer->status, 200);
    EXPECT_EQ(master->tries, 3);
    EXPECT_EQ(backOffice.count("GET", "/x"), 1);
}

// An address that cannot be parsed is not retried, not told to the gate and not sent.
TEST_F(AttemptLoopTest, AnAddressThatDoesNotParseEndsAtOnceAsMalformed)
{
    signIn();
    const QStringList bad{QStringLiteral("https://"), QStringLiteral("not an address"),
                          QStringLiteral("http://exa mple.com/x")};
    for (const QString& address : bad) {
        SCOPED_TRACE(address.toStdString());
        auto r = start(NetworkingManager::callAPIJson(QStringLiteral("get"), address));
        ASSERT_TRUE(waitUntil([&] { return r.done(); }));
        EXPECT_EQ(r.result().statusCode, -1);
        EXPECT_EQ(r.result().message, QStringLiteral("Invalid response format"));
        EXPECT_FALSE(r.result().isNetworkError || r.result().isTimeout || r.result().isOffline);
        EXPECT_EQ(clock.pendingTimers(), 0);  // no back-off wait for a second try
    }
    EXPECT_TRUE(backOffice.requests().isEmpty());
    bool reported = false;
    for (const QVariant& report : reports())
        reported = reported || report.toMap().value(QStringLiteral("reason")).toString() ==
                                   QStringLiteral("NetworkingManager.request.formatException");
    EXPECT_TRUE(reported);
}
