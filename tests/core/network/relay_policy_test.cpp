#include "network_fixture.h"

#include "core/network/relay_policy.h"

using namespace tabrune;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {
// The master till's side as the slave sees it, scripted per test.
class ScriptedRelay final : public MasterRelayPort {
public:
    bool belongs = false;
    bool relays = false;
    RelayOutcome outcome;
    QList<QString> relayed;
    bool mustUseMaster(const QString&) const override { return belongs; }
    bool wouldRelay(const QString&) const override { return relays; }
    QCoro::Task<RelayOutcome> tryRelay(QString method, QString url, HeaderList, QByteArray) override
    {
        relayed << method + QLatin1Char(' ') + url;
        co_return outcome;
    }
};
}  // namespace

using RelayPolicyTest = NetworkFixture;

TEST_F(RelayPolicyTest, ASlaveSendsThroughItsMasterWhenTheMasterRelays)
{
    signIn();
    auto relay = std::make_shared<ScriptedRelay>();
    NetworkingManager::setRelay(relay);
    backOffice.answer("GET", "/x", BackOfficeStandIn::envelope(nlohmann::ordered_json::object(), 0, "direct"));

    // Belongs to the master, which is not relaying now: not sent at all.
    relay->belongs = true;
    EXPECT_EQ(call(QStringLiteral("get"), url("/x")).statusCode, -2);

    // Relayed: the master's answer is mapped like a direct one.
    relay->relays = true;
    relay->outcome.answer = RelayAnswer{200, R"({"errorCode":0,"message":"via master"})", "application/json; charset=utf-8"};
    const ApiResponse viaMaster = call(QStringLiteral("get"), url("/x"));
    EXPECT_TRUE(viaMaster.status);
    EXPECT_EQ(viaMaster.message, QStringLiteral("via master"));

    // The master gave no answer and forbids the direct road: offline.
    relay->outcome = RelayOutcome{std::nullopt, false};
    EXPECT_EQ(call(QStringLiteral("get"), url("/x")).statusCode, -2);

    // No answer, direct allowed, and the call no longer belongs to the master: direct.
    relay->outcome = RelayOutcome{std::nullopt, true};
    relay->belongs = false;
    EXPECT_EQ(call(QStringLiteral("get"), url("/x")).message, QStringLiteral("direct"));

    EXPECT_EQ(relay->relayed.size(), 3);
    EXPECT_EQ(backOffice.count("GET", "/x"), 1);

    // Until the master-till role installs its relay, nothing is ever relayed.
    NetworkingManager::setRelay(nullptr);
    EXPECT_FALSE(NetworkingManager::relay().wouldRelay(url("/x")));
    EXPECT_FALSE(NetworkingManager::relay().mustUseMaster(url("/x")));
}

TEST_F(RelayPolicyTest, TheRoadIsChosenBeforeAnythingIsSent)
{
    struct Case {
        bool belongs;
        bool relays;
        RelayPolicy::Road road;
    };
    const Case cases[] = {{false, false, RelayPolicy::Road::Direct},
                          {true, false, RelayPolicy::Road::Offline},
                          {false, true, RelayPolicy::Road::Master},
                          {true, true, RelayPolicy::Road::Master}};
    auto relay = std::make_shared<ScriptedRelay>();
    for (const auto& c : cases) {
        relay->belongs = c.belongs;
        relay->relays = c.relays;
        EXPECT_EQ(QCoro::waitFor(RelayPolicy(relay, false).chooseRoad(url("/x"))), c.road)
            << c.belongs << c.relays;
    }
    // No relay installed: always direct.
    EXPECT_EQ(QCoro::waitFor(RelayPolicy(nullptr, false).chooseRoad(url("/x"))), RelayPolicy::Road::Direct);
    // The gate closed: a direct call is not sent.
    NetworkGate* gate = registerGate();
    gate->hasNetwork.set(false);
    EXPECT_EQ(QCoro::waitFor(RelayPolicy(nullptr, false).chooseRoad(url("/x"))), RelayPolicy::Road::Offline);
    EXPECT_TRUE(relay->relayed.isEmpty());
}

TEST_F(RelayPolicyTest, WithoutTheMastersAnswerTheCallGoesDirectOnlyWhenAllowed)
{
    struct Case {
        bool directAllowed;
        bool belongs;
        bool goDirect;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    auto relay = std::make_shared<ScriptedRelay>();
    relay->relays = true;
    const RelayPolicy policy(relay, false);
    for (const auto& c : cases) {
        relay->outcome = RelayOutcome{std::nullopt, c.directAllowed};
        relay->belongs = c.belongs;
        const RelayPolicy::MasterAttempt a =
            QCoro::waitFor(policy.tryMaster(QStringLiteral("post"), url("/x"), {}, QByteArray("{}")));
        EXPECT_FALSE(a.answer.has_value());
        EXPECT_EQ(a.goDirect, c.goDirect) << c.directAllowed << c.belongs;
    }
    relay->outcome = RelayOutcome{RelayAnswer{200, "{}", {}}, true};
    const RelayPolicy::MasterAttempt answered =
        QCoro::waitFor(policy.tryMaster(QStringLiteral("post"), url("/x"), {}, QByteArray("{}")));
    ASSERT_TRUE(answered.answer.has_value());
    EXPECT_FALSE(answered.goDirect);
    EXPECT_EQ(relay->relayed.size(), 5);
    EXPECT_EQ(relay->relayed.front(), QStringLiteral("post ") + url("/x"));
}

// A call started inside the direct scope goes straight to the back office on a slave whose
// master would carry it, and keeps that road to its end; the scope ends with the call's start.
TEST_F(RelayPolicyTest, CallsStartedInTheDirectScopeNeverGoThroughTheMaster)
{
    signIn();
    auto relay = std::make_shared<ScriptedRelay>();
    relay->belongs = true;
    relay->relays = true;
    relay->outcome.answer = RelayAnswer{200, R"({"errorCode":0,"message":"via master"})", "application/json; charset=utf-8"};
    NetworkingManager::setRelay(relay);
    backOffice.answer("GET", "/x", BackOfficeStandIn::envelope(nlohmann::ordered_json::object(), 0, "direct"));

    const ApiResponse direct = QCoro::waitFor(RelayPolicy::direct<ApiResponse>(
        [u = url("/x")] { return NetworkingManager::callAPIJson(QStringLiteral("get"), u, {}, false, nullptr, true); }));
    EXPECT_EQ(direct.message, QStringLiteral("direct"));
    EXPECT_FALSE(RelayPolicy::forcedDirect());
    EXPECT_EQ(call(QStringLiteral("get"), url("/x")).message, QStringLiteral("via master"));
    EXPECT_EQ(relay->relayed.size(), 1);
    EXPECT_EQ(backOffice.count("GET", "/x"), 1);
    NetworkingManager::setRelay(nullptr);
}
