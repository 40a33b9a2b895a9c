// The slave's side of the relay against a master on loopback that signs its answers with the
// restaurant's key (and one that does not).

#include "core/di/container.h"
#include "core/network/app_url.h"
#include "core/network/master_relay_client.h"
#include "core/network/relay_policy.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "data/api/back_office_api.h"
#include "data/repositories/server_repositories.h"
#include "core/reactive/next_emission.h"
#include "core/reactive/observable.h"
#include "features/history/history_controller.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_relay.h"
#include "lan_fixture.h"
#include "support/async_helpers.h"
#include "support/scripted_http_server.h"

using namespace tabrune;
using namespace tabrune::till_sync;
using tabrune::history::HistoryController;
using tabrune::history::HistoryServices;
using namespace tabrune::test;

namespace {

// The master's answer, signed for the request's nonce.
ScriptedResponse signedAnswer(const RecordedRequest& request, int status, const QByteArray& body)
{
    const QByteArray nonce = TillSyncKey::nonceOf(request.header("x-pos-key"));
    ScriptedResponse r = ScriptedResponse::json(status, body);
    if (!nonce.isEmpty())
        r.headers.append({"x-pos-key", TillSyncKey::answerProof(nonce, body)});
    return r;
}

class MasterRelayTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        resetContainer();
        AppUrl::baseLive = backOffice.baseUrl() + QStringLiteral("/api");
        url = AppUrl::baseLive + QStringLiteral("/pos/v1/restaurant-employee/order-sync");
        master.handle("GET", "/pos-check", [](const RecordedRequest& r) {
            return std::optional(signedAnswer(r, 200, R"({"type":"POS","deviceId":"till-A","deviceName":"Front","online":true})"));
        });
        Session::instance().serverDeviceId = QStringLiteral("till-B");
        MasterPos::tillPort = master.port();
        MasterPos::applyFromPacket({{"masterPosDeviceId", "till-A"}, {"masterPosDeviceName", "Front"}});
        NearbyTill a;
        a.ip = QStringLiteral("127.0.0.1");
        a.port = master.port();
        a.deviceId = QStringLiteral("till-A");
        discovery->noteTill(a);
        auto probe = start(MasterPos::probeMaster());
        ASSERT_TRUE(pumpUntil([&] { return probe.done(); }));
        ASSERT_TRUE(MasterPos::masterReachable().get());
        ASSERT_TRUE(relay.wouldRelay(url));
    }
    void TearDown() override
    {
        MasterPos::clear();
        resetContainer();
        LanTest::TearDown();
    }

    // This till as the start makes it a slave of the master above, with its own gate (switched
    // Online or Offline) reaching the back office; the master reports itself online or offline.
    // Null when the master's report does not arrive.
    std::unique_ptr<NetworkGate> slaveOfAMasterThatIsOnline(bool masterOnline, bool switchedOnline)
    {
        NetworkingManager::setRelay(std::make_shared<MasterRelay>(discovery));  // as the start installs it
        Session::instance().isLoaded = true;
        Session::instance().authToken = QStringLiteral("tok-B");
        auto ownGate = std::make_unique<NetworkGate>([] { return MasterPos::gateRoad(); });
        NetworkGate::install(ownGate.get());
        QCoro::waitFor(ownGate->setManualOnline(switchedOnline));
        ownGate->hasNetwork.set(true);
        ownGate->serverReachable.set(true);
        const QByteArray report = masterOnline
            ? R"({"type":"POS","deviceId":"till-A","deviceName":"Front","online":true})"
            : R"({"type":"POS","deviceId":"till-A","deviceName":"Front","online":false})";
        master.handle("GET", "/pos-check", [report](const RecordedRequest& r) {
            return std::optional(signedAnswer(r, 200, report));
        });
        const int settled = MasterPos::probesSettled();
        MasterPos::watch();  // as the start does: the gate follows the master's report
        if (!pumpUntil([settled] { return MasterPos::probesSettled() > settled; }) || !MasterPos::masterReachable().get())
            return nullptr;
        auto tills = discovery->tills.get();
        for (NearbyTill& till : tills)
            till.online = masterOnline;
        discovery->tills.set(tills);
        return ownGate;
    }

    RelayOutcome run()
    {
        HeaderList headers{{"Authorization", "tok-B"}, {"brandcode", "HARBOUR"}};
        auto t = start(relay.tryRelay(QStringLiteral("post"), url, headers, R"({"order":1})"));
        EXPECT_TRUE(pumpUntil([&] { return t.done(); }));
        return t.done() ? t.result() : RelayOutcome{};
    }

    ScriptedHttpServer master;
    ScriptedHttpServer backOffice;
    LinkedDiscovery linked{loopbackDiscoveryInputs()};
    TillDiscoveryService* discovery = &linked.service;
    MasterRelay relay{discovery};
    QString url;
};

TEST_F(MasterRelayTest, OnlyBackOfficeCallsOfItsOwnHostAreRelayed)
{
    const QString base = QStringLiteral("https://api.example.com/v2/");
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.com/v2/pos/v1/restaurant-employee/order-sync", true},
        {"https://api.example.com/v2/pos/v1/reservation/list", false},
        {"https://api.example.com/v2/auth/restaurant-login", false},
        {"https://api.example.com/v2/pos/v1/restaurant-employee/save-floor", false},
        {"https://other.example.com/v2/pos/v1/restaurant-employee/order-sync", false},
        {"http://api.example.com/v2/pos/v1/restaurant-employee/order-sync", false},
        {"https://api.example.com/v3/pos/v1/restaurant-employee/order-sync", false},
    };
    for (const auto& [u, relayable] : cases) {
        EXPECT_EQ(MasterRelay::isRelayable(QString::fromLatin1(u), base), relayable) << u;
        EXPECT_EQ(MasterRelay::isRelayable(QString::fromLatin1(u), QStringLiteral("https://api.example.com/v2")), relayable) << u;
    }
}

TEST_F(MasterRelayTest, ACarriedAnswerComesBackWithoutTheBrandCodeOnTheLan)
{
    master.handle("POST", "/pos-sync/relay", [](const RecordedRequest& r) {
        return std::optional(signedAnswer(r, 200, R"({"status":404,"body":"{\"message\":\"gone\"}"})"));
    });
    const RelayOutcome out = run();
    ASSERT_TRUE(out.answer.has_value());
    EXPECT_EQ(out.answer->status, 404);
    EXPECT_EQ(out.answer->body, QByteArray(R"({"message":"gone"})"));
    const RecordedRequest sent = master.requestsTo("POST", "/pos-sync/relay").front();
    EXPECT_TRUE(sent.body.contains("tok-B"));
    EXPECT_FALSE(sent.body.contains("HARBOUR"));
}

TEST_F(MasterRelayTest, AnswersThatCannotBeTrustedOrCarriedEndWithoutAnAnswer)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool sign;
        bool directAllowed;
    };
    const Case cases[] = {
        {"unsigned answer", 200, R"({"status":200,"body":"{}"})", false, false},
        {"cannot relay", 503, R"({"status":"cannot relay"})", true, true},
        {"master offline", 200, R"({"status":0,"body":""})", true, false},
        {"not JSON", 200, "nope", true, false},
    };
    for (const Case& c : cases) {
        master.handle("POST", "/pos-sync/relay", [c](const RecordedRequest& r) {
            return std::optional(c.sign ? signedAnswer(r, c.status, c.body) : ScriptedResponse::json(c.status, c.body));
        });
        const RelayOutcome out = run();
        EXPECT_FALSE(out.answer.has_value()) << c.name;
        EXPECT_EQ(out.directAllowed, c.directAllowed) << c.name;
    }
}

TEST_F(MasterRelayTest, ARelayedRefusalIsCheckedWithTheBackOfficeDirectly)
{
    master.handle("POST", "/pos-sync/relay", [](const RecordedRequest& r) {
        return std::optional(signedAnswer(r, 200, R"({"status":200,"body":"{\"errorCode\":\"100\",\"message\":\"Device removed\"}"})"));
    });
    backOffice.on("POST", "/api/pos/v1/restaurant-employee/order-sync",
                  ScriptedResponse::json(200, R"({"errorCode":0,"responsePacket":{"ok":true}})"));
    RelayOutcome out = run();
    ASSERT_TRUE(out.answer.has_value());
    EXPECT_EQ(out.answer->status, 200);
    EXPECT_TRUE(out.answer->body.contains("\"ok\":true"));  // the back office's own word
    EXPECT_EQ(backOffice.count("POST", "/api/pos/v1/restaurant-employee/order-sync"), 1);

    master.handle("POST", "/pos-sync/relay", [](const RecordedRequest& r) {
        return std::optional(signedAnswer(r, 200, R"({"status":401,"body":""})"));
    });
    backOffice.on("POST", "/api/pos/v1/restaurant-employee/order-sync", ScriptedResponse::json(401, "{}"));
    out = run();
    ASSERT_TRUE(out.answer.has_value());
    EXPECT_EQ(out.answer->status, 401);  // confirmed by this till's own call
    EXPECT_EQ(backOffice.count("POST", "/api/pos/v1/restaurant-employee/order-sync"), 2);
}

TEST_F(MasterRelayTest, NoTokenGoesToAMasterThatHasNotProvenTheKeyLately)
{
    master.handle("POST", "/pos-sync/relay", [](const RecordedRequest& r) {
        return std::optional(signedAnswer(r, 200, R"({"status":200,"body":"{}"})"));
    });
    clock.advance(MasterPos::kReachableForMs);
    const RelayOutcome out = run();
    EXPECT_FALSE(out.answer.has_value());
    EXPECT_FALSE(out.directAllowed);
    EXPECT_EQ(master.count("POST", "/pos-sync/relay"), 0);
}

// A slave whose master answers but reports itself offline, while this till reaches the back office
// and is switched Offline: the card-transaction and refund calls go straight to the back office;
// an ordinary call on the same road stays unsent, and so does a payment call once this till loses
// the back office too.
TEST_F(MasterRelayTest, PaymentCallsGoDirectWhileTheMasterCannotCarryThem)
{
    auto ownGate = slaveOfAMasterThatIsOnline(false, false);
    ASSERT_TRUE(ownGate);
    ASSERT_TRUE(relay.mustUseMaster(url));
    ASSERT_FALSE(relay.wouldRelay(url));
    backOffice.setFallback(ScriptedResponse::json(200, R"({"errorCode":0,"responsePacket":{"ok":true}})"));
    using Call = std::function<QCoro::Task<ApiResponse>()>;
    const struct {
        const char* what;
        QString url;
        Call call;
    } payments[] = {
        {"card transaction id", AppUrl::getCardTransactionId(),
         [] { return SyncRepository::getCardTransactionId(nullptr, QStringLiteral("{}")); }},
        {"card transaction update", AppUrl::updateCardTransaction(),
         [] { return OrderSyncApi::updateCardTransaction(nullptr, nlohmann::ordered_json::object(), false); }},
        {"refund initiation", AppUrl::initiateRefund(),
         [] { return OrderSyncApi::initiateRefund(nullptr, nlohmann::ordered_json::object()); }},
        {"refund status", AppUrl::updateRefundStatus(),
         [] { return OrderSyncApi::updateRefundStatus(nullptr, nlohmann::ordered_json::object()); }},
    };
    const auto run = [](const Call& call) {
        auto t = start(call());
        EXPECT_TRUE(pumpUntil([&] { return t.done(); }));
        return t.done() ? t.result() : ApiResponse{};
    };
    for (const auto& p : payments) {
        SCOPED_TRACE(p.what);
        const ApiResponse answer = run(p.call);
        EXPECT_EQ(answer.statusCode, 200) << answer.message.toStdString();
        EXPECT_EQ(backOffice.count("POST", QUrl(p.url).path().toUtf8()), 1) << "sent to the back office itself";
    }
    EXPECT_EQ(master.count("POST", "/pos-sync/relay"), 0);
    // An ordinary call belongs to the master, which cannot carry it now: not sent.
    const ApiResponse plain = run([] { return SyncRepository::fetchLiveOrders(nullptr); });
    EXPECT_NE(plain.statusCode, 200);
    EXPECT_EQ(backOffice.count("GET", QUrl(AppUrl::getLiveOrder()).path().toUtf8()), 0);
    // Without the back office, a payment call is not sent either.
    ownGate->serverReachable.set(false);
    run(payments[1].call);
    EXPECT_EQ(backOffice.count("POST", QUrl(AppUrl::updateCardTransaction()).path().toUtf8()), 1);
    MasterPos::unwatch();
    NetworkGate::install(nullptr);
    NetworkingManager::setRelay(nullptr);
    Session::instance().authToken.clear();
}

// Whether the read came back with the back office's answer.
QCoro::Task<bool> answered(QCoro::Task<ApiResponse> asking)
{
    const ApiResponse answer = co_await std::move(asking);
    co_return answer.statusCode == 200;
}

QCoro::Task<bool> listed(HistoryController* history)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["pageNumber"] = 0;
    body["pageSize"] = 250;
    body["search"] = "";
    auto asking = history->orderHistory(std::move(body), nullptr);
    const auto entries = co_await std::move(asking);
    co_return entries.has_value();
}

// The order history's back-office list and the cash-up's three reads of a slave: straight to the
// back office while the master answers but reports itself offline; through the master while it
// carries calls.
TEST_F(MasterRelayTest, HistoryAndCashUpReadsGoDirectOnlyWhileTheMasterCannotCarryThem)
{
    HistoryApi historyReads;
    HistoryServices services;
    services.api = &historyReads;
    HistoryController history(services);
    using Call = std::function<QCoro::Task<bool>()>;
    const struct {
        const char* what;
        QString url;
        Call call;
    } reads[] = {
        {"history list", AppUrl::orderHistory(),
         [&history] { return listed(&history); }},
        {"cash-up list", AppUrl::empCashUpList(QStringLiteral("emp-1")),
         [] { return answered(CashUpRepository::getEmployeeCashUpList(nullptr, QStringLiteral("emp-1"))); }},
        {"day opening and closing", AppUrl::dayOpeningClosingDetailApi(QStringLiteral("emp-1")),
         [] { return answered(CashUpRepository::getDayOpeningClosingDetail(nullptr, QStringLiteral("emp-1"))); }},
        {"cash-up settlement", AppUrl::getCashUpSettlement(),
         [] { return answered(CashUpRepository::getCashUpSettlement(nullptr)); }},
    };
    const QByteArray ok = R"({"errorCode":0,"responsePacket":{"data":[]}})";
    backOffice.setFallback(ScriptedResponse::json(200, ok));
    master.handle("POST", "/pos-sync/relay", [ok](const RecordedRequest& r) {
        const QByteArray carried = QByteArray(R"({"status":200,"body":)") + nlohmann::ordered_json(ok.toStdString()).dump().c_str() + "}";
        return std::optional(signedAnswer(r, 200, carried));
    });
    const auto run = [](const Call& call) {
        auto t = start(call());
        EXPECT_TRUE(pumpUntil([&] { return t.done(); }));
        return t.done() && t.result();
    };
    const auto directCount = [this](const QString& u) {
        const QByteArray path = QUrl(u).path().toUtf8();
        return backOffice.count("GET", path) + backOffice.count("POST", path);
    };

    for (const bool masterOnline : {false, true}) {
        SCOPED_TRACE(masterOnline ? "the master carries calls" : "the master cannot carry calls");
        auto ownGate = slaveOfAMasterThatIsOnline(masterOnline, true);
        ASSERT_TRUE(ownGate);
        ASSERT_EQ(relay.wouldRelay(AppUrl::orderHistory()), masterOnline);
        for (const auto& read : reads) {
            SCOPED_TRACE(read.what);
            const int relayed = master.count("POST", "/pos-sync/relay");
            const int direct = directCount(read.url);
            EXPECT_TRUE(run(read.call));
            EXPECT_EQ(directCount(read.url) - direct, masterOnline ? 0 : 1) << "sent to the back office itself";
            EXPECT_EQ(master.count("POST", "/pos-sync/relay") - relayed, masterOnline ? 1 : 0) << "carried by the master";
        }
        MasterPos::unwatch();
        NetworkGate::install(nullptr);
    }
    NetworkingManager::setRelay(nullptr);
    Session::instance().authToken.clear();
}

// A read made while a data sync holds its calls direct, after an earlier wait of the same flow.
QCoro::Task<bool> twoReadsHeldDirect()
{
    const RelayPolicy::DirectHold direct;
    auto first = answered(CashUpRepository::getEmployeeCashUpList(nullptr, QStringLiteral("emp-1")));
    const bool one = co_await std::move(first);
    auto second = answered(CashUpRepository::getEmployeeCashUpList(nullptr, QStringLiteral("emp-1")));
    const bool two = co_await std::move(second);
    co_return one && two;
}

// A run of the data sync sends its calls to the back office itself, also on a slave whose master
// carries calls and also after its first wait; without the hold the same call is carried.
TEST_F(MasterRelayTest, ADataSyncsCallsGoDirectOnASlaveWhileItRuns)
{
    const QByteArray ok = R"({"errorCode":0,"responsePacket":{"data":[]}})";
    backOffice.setFallback(ScriptedResponse::json(200, ok));
    master.handle("POST", "/pos-sync/relay", [ok](const RecordedRequest& r) {
        const QByteArray carried = QByteArray(R"({"status":200,"body":)") + nlohmann::ordered_json(ok.toStdString()).dump().c_str() + "}";
        return std::optional(signedAnswer(r, 200, carried));
    });
    auto ownGate = slaveOfAMasterThatIsOnline(true, true);
    ASSERT_TRUE(ownGate);
    const QByteArray path = QUrl(AppUrl::empCashUpList(QStringLiteral("emp-1"))).path().toUtf8();
    const auto run = [](QCoro::Task<bool> asking) {
        auto t = start(std::move(asking));
        EXPECT_TRUE(pumpUntil([&] { return t.done(); }));
        return t.done() && t.result();
    };
    EXPECT_TRUE(run(answered(CashUpRepository::getEmployeeCashUpList(nullptr, QStringLiteral("emp-1")))));
    const auto direct = [&] { return backOffice.count("GET", path) + backOffice.count("POST", path); };
    EXPECT_EQ(direct(), 0);
    EXPECT_EQ(master.count("POST", "/pos-sync/relay"), 1) << "carried by the master";
    EXPECT_TRUE(run(twoReadsHeldDirect()));
    EXPECT_EQ(direct(), 2) << "both reads of the held flow sent to the back office itself";
    EXPECT_EQ(master.count("POST", "/pos-sync/relay"), 1);
    EXPECT_FALSE(RelayPolicy::forcedDirect()) << "the hold ends with its flow";
    MasterPos::unwatch();
    NetworkGate::install(nullptr);
    NetworkingManager::setRelay(nullptr);
    Session::instance().authToken.clear();
}

// The upload client on a slave whose master answers but reports itself offline: an upload is not
// sent ("Master offline"), but inside a data-sync run (held direct) it goes to the back office.
TEST_F(MasterRelayTest, TheUploadClientGoesDirectInsideAFlowHeldDirect)
{
    backOffice.on("POST", "/api/pos/v1/restaurant-employee/order-sync", ScriptedResponse::json(200, R"({"errorCode":0})"));
    auto ownGate = slaveOfAMasterThatIsOnline(false, true);
    ASSERT_TRUE(ownGate);
    ASSERT_TRUE(relay.mustUseMaster(url));
    const auto upload = [this] {
        auto t = start(MasterRelayClient::shared().post(url, {{"Authorization", "tok-B"}}, R"({"order":1})", 5000));
        EXPECT_TRUE(pumpUntil([&] { return t.done(); }));
        return t.done() ? t.result() : MasterRelayClient::Result{};
    };
    const MasterRelayClient::Result held = [&] {
        const RelayPolicy::DirectHold direct;
        return upload();
    }();
    ASSERT_TRUE(held.answer.has_value()) << held.error.toStdString();
    EXPECT_EQ(held.answer->status, 200);
    const MasterRelayClient::Result plain = upload();
    EXPECT_FALSE(plain.answer.has_value());
    EXPECT_EQ(plain.error, QString::fromUtf8(MasterRelayClient::kMasterOffline));
    EXPECT_EQ(backOffice.count("POST", "/api/pos/v1/restaurant-employee/order-sync"), 1);
    EXPECT_EQ(master.count("POST", "/pos-sync/relay"), 0);
    MasterPos::unwatch();
    NetworkGate::install(nullptr);
    NetworkingManager::setRelay(nullptr);
    Session::instance().authToken.clear();
}

}  // namespace

namespace {

QCoro::Task<> holdTheGate(till_sync::RelayQueueGate* gate, int who, std::vector<int>* holders, int* inside,
                          ObservableNotifier* leave)
{
    co_await gate->acquire();
    ++*inside;
    holders->push_back(who);
    if (*inside > 1)
        holders->push_back(-1);  // two holders at once
    if (leave)
        co_await nextEmission(leave, &ObservableNotifier::changed);
    --*inside;
    gate->release();
}

}  // namespace

TEST(RelayQueueGate, ReleasedTakenAndReleasedAgainInOneTurnItHandsOverToOneHolderAtATime)
{
    till_sync::RelayQueueGate gate;
    std::vector<int> holders;
    int inside = 0;
    ObservableNotifier leaveSecond;
    ASSERT_TRUE(test::start(gate.acquire()).done());
    auto second = test::start(holdTheGate(&gate, 2, &holders, &inside, &leaveSecond));
    EXPECT_TRUE(holders.empty());

    // The holder leaves; before the waiting one hears of it, another takes the free gate and
    // leaves at once: "released" fires twice for the one wait of the second holder.
    gate.release();
    ASSERT_TRUE(test::start(gate.acquire()).done());
    gate.release();
    ASSERT_TRUE(test::drainPosted());
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(holders, std::vector<int>{2});
    EXPECT_FALSE(second.done()) << "the second holder left the gate before it was told to";

    Q_EMIT leaveSecond.changed();
    ASSERT_TRUE(test::drainPosted());
    EXPECT_TRUE(second.done());
    EXPECT_EQ(inside, 0);
    EXPECT_TRUE(test::start(gate.acquire()).done()) << "the gate is free again";
}
