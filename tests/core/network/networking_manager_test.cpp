#include "network_fixture.h"

#include "core/config/client_config.h"
#include "core/network/network_controller.h"

#include <QWidget>

#include <stdexcept>

using namespace tabrune;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {
ApiResponse call(const QString& method, const QString& url, const QString& body = {}, bool isAuthReq = true)
{
    return QCoro::waitFor(NetworkingManager::callAPIJson(method, url, body, false, nullptr, isAuthReq));
}
}  // namespace

using NetworkingManagerTest = NetworkFixture;

TEST_F(NetworkingManagerTest, EveryCallCarriesTheTenHeadersInOrder)
{
    signIn();
    backOffice.answer("POST", "/pos/v1/restaurant-employee/sync-order", BackOfficeStandIn::envelope(json::object()));
    const ApiResponse r = call(QStringLiteral("post"), url("/pos/v1/restaurant-employee/sync-order"), QStringLiteral("{\"a\":\"é\"}"));
    ASSERT_TRUE(r.status) << r.message.toStdString();
    ASSERT_EQ(backOffice.requests().size(), 1);
    const RecordedRequest sent = backOffice.requests().first();

    const QList<QByteArray> ours{"Content-Type", "Authorization", "appType", "employeeUuid", "appVersion",
                                 "posDeviceId", "brandcode", "deviceid", "currentTimeStamp", "Connection"};
    QList<QByteArray> order;
    for (const QByteArray& name : sent.headerNames())
        for (const QByteArray& o : ours)
            if (name.compare(o, Qt::CaseInsensitive) == 0)
                order << o;
    EXPECT_EQ(order, ours);

    const std::pair<const char*, QByteArray> values[] = {
        {"Content-Type", "application/json"},
        {"Authorization", "tok-1"},  // no scheme word
        {"appType", "PosApp"},
        {"employeeUuid", "emp-7"},
        {"appVersion", builtAppVersion().toUtf8()},
        {"posDeviceId", "pos-dev-3"},
        {"brandcode", "KELV01"},
        {"deviceid", "machine-42"},
        {"currentTimeStamp", QByteArray::number(clock.nowMs())},
        {"Connection", "keep-alive"},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(sent.header(name), value) << name;
    EXPECT_EQ(QString::fromUtf8(sent.body), QStringLiteral("{\"a\":\"é\"}"));
}

TEST_F(NetworkingManagerTest, OfflineCallsAreNotSent)
{
    signIn();
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    QWidget screen;
    Container::instance().findOrCreate<NetworkController>()->connectionLevel.set(2);
    const ApiResponse r = QCoro::waitFor(
        NetworkingManager::callAPIJson(QStringLiteral("get"), url("/pos/v1/restaurant-employee/printer-list"), {}, true, &screen));
    EXPECT_EQ(r.statusCode, -2);
    EXPECT_EQ(r.message, QStringLiteral("Offline - request not sent"));
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_TRUE(r.isOffline);
    EXPECT_FALSE(r.status);
    EXPECT_EQ(NetworkingManager::loaderCount(), 0);
    // A request in flight would hold its time-out on the clock; none is, and none arrived.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(backOffice.requests().isEmpty());
}

TEST_F(NetworkingManagerTest, AGetIsTriedThreeTimesWithGrowingGapsAPostOnce)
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

TEST_F(NetworkingManagerTest, AConnectionThatBreaksIsANetworkError)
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

TEST_F(NetworkingManagerTest, AnswersMapToResponses)
{
    signIn();
    struct Case {
        const char* name;
        ScriptedResponse answer;
        int statusCode;
        bool status;
        const char* message;
    };
    const auto latin1 = [] {
        ScriptedResponse r = ScriptedResponse::json(200, QString::fromUtf8(R"({"errorCode":0,"message":"Crème brûlée"})").toLatin1());
        r.headers = {{"Content-Type", "application/json; charset=ISO-8859-1"}};
        return r;
    }();
    const Case cases[] = {
        {"success", BackOfficeStandIn::envelope(json::array({1, 2}), 0, "Done"), 200, true, "Done"},
        {"created", BackOfficeStandIn::envelope(nullptr, 0, "Made", 201), 201, true, "Made"},
        {"errorCode as text 0", BackOfficeStandIn::envelope(nullptr, "0", "No"), 200, false, "No"},
        {"refused", BackOfficeStandIn::envelope(nullptr, 7, "Refused"), 200, false, "Refused"},
        {"no message", ScriptedResponse::json(200, R"({"errorCode":0})"), 200, true, ""},
        {"utf-8 without charset", ScriptedResponse::json(200, R"({"errorCode":0,"message":"Café Zoë"})"), 200, true, "Café Zoë"},
        {"declared latin-1", latin1, 200, true, "Crème brûlée"},
        {"not JSON", ScriptedResponse::text(200, "<html><body>Bad gateway</body></html>", "text/html"), -1, false,
         "Invalid response format"},
        {"empty 200", ScriptedResponse::json(200, ""), -1, false, "Invalid response format"},
        {"array body", ScriptedResponse::json(200, "[1,2]"), -1, false, "Invalid response format"},
        {"message of another kind", ScriptedResponse::json(200, R"({"errorCode":0,"message":5})"), -1, false,
         "Invalid response format"},
        {"server error code", BackOfficeStandIn::serverError(1004, "Order busy"), 1004, false, "Order busy"},
        {"server error, empty body", ScriptedResponse::json(500, ""), 500, false, "Server error"},
        {"server error, html", ScriptedResponse::text(500, "<h1>oops</h1>", "text/html"), 500, false, "Server error"},
        {"server error, code as text", ScriptedResponse::json(500, R"({"statusCode":"1004","message":"x"})"), 500, false,
         "Server error"},
        {"no content", ScriptedResponse::json(204, ""), 204, false, "Request failed (204)"},
        {"not found", ScriptedResponse::text(404, "nope"), 404, false, "Request failed (404)"},
    };
    for (const auto& c : cases) {
        backOffice.answer("POST", "/answer", c.answer);
        const ApiResponse r = call(QStringLiteral("post"), url("/answer"), QStringLiteral("{}"));
        EXPECT_EQ(r.statusCode, c.statusCode) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_FALSE(r.isNetworkError || r.isTimeout || r.isOffline) << c.name;
    }
    EXPECT_EQ(backOffice.count("POST", "/answer"), int(std::size(cases)));

    // A format failure is not retried, even for a GET.
    backOffice.answer("GET", "/html", ScriptedResponse::text(200, "<html></html>", "text/html"));
    EXPECT_EQ(call(QStringLiteral("get"), url("/html")).statusCode, -1);
    EXPECT_EQ(backOffice.count("GET", "/html"), 1);
}

TEST_F(NetworkingManagerTest, TheResponsePacketIsKeptWithItsKeyOrderAndNumberForms)
{
    signIn();
    backOffice.answer("GET", "/menu", ScriptedResponse::json(200, R"({"errorCode":0,"message":"ok","responsePacket":{"z":5.0,"a":5,"m":"Ōtautahi"}})"));
    const ApiResponse r = call(QStringLiteral("get"), url("/menu"));
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.data.dump(), R"({"z":5.0,"a":5,"m":"Ōtautahi"})");
}

TEST_F(NetworkingManagerTest, LargeAnswersAreDecodedAway)
{
    signIn();
    json packet = json::array();
    for (int i = 0; i < 6000; ++i)
        packet.push_back({{"uuid", "item-" + std::to_string(i)}, {"title", "Kūmara chips"}});
    backOffice.answer("GET", "/big", BackOfficeStandIn::envelope(packet));
    const ApiResponse r = call(QStringLiteral("get"), url("/big"));
    ASSERT_TRUE(r.status) << r.message.toStdString();
    ASSERT_EQ(r.data.size(), 6000u);
    EXPECT_EQ(r.data[5999]["title"], "Kūmara chips");
}

TEST_F(NetworkingManagerTest, ConcurrentRefusalsShareOneTokenRenewal)
{
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-1"));
    backOffice.requireToken("GET", "/orders", "new-tok", BackOfficeStandIn::envelope(json::object(), 0, "fresh"));
    backOffice.acceptRefresh("rt-1", "new-tok", "rt-2", 100);

    auto a = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/orders")));
    auto b = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/orders")));
    ASSERT_TRUE(waitUntil([&] { return backOffice.count("POST", "/auth/refresh-token") == 1 && backOffice.count("GET", "/orders") == 2; }));
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return a.done() && b.done(); }));

    EXPECT_TRUE(a.result().status);
    EXPECT_TRUE(b.result().status);
    EXPECT_EQ(b.result().message, QStringLiteral("fresh"));
    EXPECT_EQ(backOffice.count("POST", "/auth/refresh-token"), 1);
    const auto gets = backOffice.server().requestsTo("GET", "/orders");
    ASSERT_EQ(gets.size(), 4);
    EXPECT_EQ(gets[2].header("Authorization"), "new-tok");
    EXPECT_EQ(gets[3].header("Authorization"), "new-tok");
    const auto refresh = backOffice.server().requestsTo("POST", "/auth/refresh-token").first();
    EXPECT_EQ(json::parse(refresh.body.toStdString()), json({{"refreshToken", "rt-1"}}));
    EXPECT_EQ(Session::instance().authToken, QStringLiteral("new-tok"));
    EXPECT_EQ(Session::instance().refreshToken, QStringLiteral("rt-2"));
    // Stored, not only in memory.
    Session::instance().resetForTests();
    QCoro::waitFor(Session::instance().load());
    EXPECT_EQ(Session::instance().authToken, QStringLiteral("new-tok"));
}

TEST_F(NetworkingManagerTest, ARefusedRenewalEndsTheSession)
{
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-unknown"));
    QCoro::waitFor(Session::instance().setIsAbleToLogout(true));
    backOffice.requireToken("GET", "/orders", "new-tok", BackOfficeStandIn::envelope(json::object()));
    backOffice.acceptRefresh("rt-1", "new-tok", "rt-2");
    const ApiResponse r = call(QStringLiteral("get"), url("/orders"));
    EXPECT_EQ(r.statusCode, 401);
    EXPECT_EQ(r.message, QStringLiteral("Unauthorized"));
    EXPECT_EQ(backOffice.count("GET", "/orders"), 1);
    EXPECT_EQ(backOffice.count("POST", "/auth/refresh-token"), 1);
    const PrefRead<bool> ableToLogout = QCoro::waitFor(SharedPref::read(SharedPref::isAbleToLogout()));
    ASSERT_TRUE(ableToLogout.ok());
    EXPECT_FALSE(ableToLogout.value);
    EXPECT_EQ(Session::instance().authToken, QStringLiteral("old-tok"));
}

TEST_F(NetworkingManagerTest, WithoutATokenAnAuthenticatedCallIsNotSent)
{
    int brandScreens = 0;
    bool showing = false;
    NetworkingManager::hooks().showBrandCodeScreen = [&] { ++brandScreens; };
    NetworkingManager::hooks().brandCodeScreenShowing = [&] { return showing; };
    const ApiResponse r = call(QStringLiteral("get"), url("/pos/v1/restaurant-employee/printer-list"));
    EXPECT_EQ(r.statusCode, 401);
    EXPECT_EQ(r.message, QStringLiteral("Session ended - request not sent"));
    EXPECT_FALSE(r.isNetworkError || r.isOffline || r.isTimeout);
    EXPECT_EQ(brandScreens, 1);
    showing = true;
    call(QStringLiteral("get"), url("/pos/v1/restaurant-employee/printer-list"));
    EXPECT_EQ(brandScreens, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);  // no request in flight
    EXPECT_TRUE(backOffice.requests().isEmpty());

    // Sign-in calls go out without a token.
    backOffice.answer("GET", "/auth/brand-detail-by-brand-code/K1", BackOfficeStandIn::envelope(json::object()));
    EXPECT_TRUE(call(QStringLiteral("get"), url("/auth/brand-detail-by-brand-code/K1"), {}, false).status);
}

TEST_F(NetworkingManagerTest, DeviceRemovedResetsOnceAndOnlyForTheCurrentToken)
{
    signIn();
    int resets = 0;
    QStringList toasts;
    NetworkingManager::hooks().fullReset = [&]() -> QCoro::Task<> {
        ++resets;
        co_await Session::instance().clear();
    };
    NetworkingManager::hooks().toast = [&](const QString& t) { toasts << t; };

    // Answered to a call made with an older token: no reset.
    ScriptedResponse late = BackOfficeStandIn::deviceRemoved("Device removed");
    late.delayMs = 200;
    backOffice.answerOnce("GET", "/dev", late);
    auto old = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/dev")));
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    QCoro::waitFor(Session::instance().setAuthToken(QStringLiteral("tok-2")));
    clock.advance(200);
    ASSERT_TRUE(waitUntil([&] { return old.done(); }));
    EXPECT_EQ(old.result().message, QStringLiteral("Session ended - request not sent"));
    EXPECT_EQ(old.result().statusCode, 200);
    EXPECT_FALSE(old.result().status);
    EXPECT_EQ(resets, 0);

    // Two calls with the current token: one reset.
    backOffice.answer("GET", "/dev", BackOfficeStandIn::deviceRemoved("  "));
    auto a = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/dev")));
    auto b = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/dev")));
    ASSERT_TRUE(waitUntil([&] { return a.done() && b.done(); }));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Cannot process request. Device might be killed. Please contact admin.")});
    EXPECT_EQ(a.result().message, QStringLiteral("Session ended - request not sent"));
    EXPECT_TRUE(Session::instance().authToken.isEmpty());
}

TEST_F(NetworkingManagerTest, AFailingDeviceRemovedResetIsReportedAsItselfNotAsAParseFailure)
{
    signIn();
    NetworkingManager::hooks().fullReset = []() -> QCoro::Task<> {
        throw std::runtime_error("the wipe of the order tables failed");
        co_return;
    };
    backOffice.answer("GET", "/dev", BackOfficeStandIn::deviceRemoved("Device removed"));
    const ApiResponse r = call(QStringLiteral("get"), url("/dev"));
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_FALSE(r.status);
    EXPECT_EQ(r.message, QStringLiteral("Session ended - request not sent"));
    QCoreApplication::processEvents();
    QStringList sources;
    for (const QVariant& report : reports()) {
        const QVariantMap m = report.toMap();
        sources << m.value(QStringLiteral("reason")).toString();
        if (m.value(QStringLiteral("reason")) == QStringLiteral("NetworkingManager.handleDeviceKilled")) {
            EXPECT_TRUE(m.value(QStringLiteral("error")).toString().contains(QStringLiteral("wipe of the order tables")));
        }
    }
    EXPECT_TRUE(sources.contains(QStringLiteral("NetworkingManager.handleDeviceKilled"))) << sources.join(u',').toStdString();
    for (const QString& source : sources)
        EXPECT_FALSE(source.contains(QStringLiteral("parse"))) << source.toStdString();
}

TEST_F(NetworkingManagerTest, AnAnswerNestedTooDeepIsAFormatErrorNotACrash)
{
    signIn();
    struct Case {
        const char* name;
        QByteArray body;
    };
    const QByteArray deep = QByteArray(20000, '[') + QByteArray(20000, ']');
    const QByteArray deepObjects = QByteArray("{\"errorCode\":0,\"responsePacket\":") +
                                   QByteArray("{\"a\":").repeated(20000) + "1" + QByteArray(20000, '}') + "}";
    // Over 204,800 characters: decoded on a worker thread.
    const QByteArray deepAndLarge =
        QByteArray("{\"pad\":\"") + QByteArray(300000, 'x') + "\",\"responsePacket\":" + deep + "}";
    const Case cases[] = {{"20,000 nested lists", deep},
                          {"20,000 nested maps in the packet", deepObjects},
                          {"deep and large", deepAndLarge}};
    for (const auto& c : cases) {
        backOffice.answer("POST", "/deep", ScriptedResponse::json(200, c.body));
        const ApiResponse r = call(QStringLiteral("post"), url("/deep"), QStringLiteral("{}"));
        EXPECT_EQ(r.statusCode, -1) << c.name;
        EXPECT_EQ(r.message, QStringLiteral("Invalid response format")) << c.name;
    }
    QCoreApplication::processEvents();
    int deepReports = 0;
    for (const QVariant& report : reports()) {
        const QVariantMap m = report.toMap();
        if (m.value(QStringLiteral("reason")) == QStringLiteral("NetworkingManager.handleResponse.parse") &&
            m.value(QStringLiteral("error")).toString().contains(QStringLiteral("nested deeper than 256 levels")))
            ++deepReports;
    }
    EXPECT_EQ(deepReports, int(std::size(cases)));
    // A server error's body goes through the same reader.
    backOffice.answer("POST", "/deep500", ScriptedResponse::json(500, deep));
    const ApiResponse r = call(QStringLiteral("post"), url("/deep500"), QStringLiteral("{}"));
    EXPECT_EQ(r.statusCode, 500);
    EXPECT_EQ(r.message, QStringLiteral("Server error"));
}

TEST_F(NetworkingManagerTest, TheLoaderShowsOnlyWithAConnectionAndAScreen)
{
    signIn();
    backOffice.answer("GET", "/x", BackOfficeStandIn::envelope(json::object()).after(100));
    QWidget screen;
    QList<QObject*> shown;
    int hidden = 0;
    NetworkingManager::hooks().showLoader = [&](QObject* context) { shown << context; };
    NetworkingManager::hooks().hideLoader = [&] { ++hidden; };
    auto* controller = Container::instance().findOrCreate<NetworkController>();
    controller->connectionLevel.set(0);
    auto quiet = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/x"), {}, true, &screen));
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    EXPECT_EQ(NetworkingManager::loaderCount(), 0);
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return quiet.done(); }));

    controller->connectionLevel.set(2);
    auto first = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/x"), {}, true, &screen));
    auto second = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/x"), {}, true, &screen));
    auto none = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/x"), {}, true, nullptr));
    ASSERT_TRUE(backOffice.server().waitForRequests(4));
    EXPECT_EQ(NetworkingManager::loaderCount(), 2);
    EXPECT_EQ(shown, QList<QObject*>{&screen});  // one loader for both calls
    EXPECT_EQ(hidden, 0);
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return first.done() && second.done() && none.done(); }));
    EXPECT_EQ(NetworkingManager::loaderCount(), 0);
    EXPECT_EQ(hidden, 1);
}

TEST_F(NetworkingManagerTest, NoTokenReachesAnErrorReport)
{
    signIn(QStringLiteral("tok-VERY-secret-1"), QStringLiteral("rt-VERY-secret-2"));
    backOffice.answer("POST", "/x", ScriptedResponse::json(200, R"({"errorCode":0,"message":{"Authorization":"tok-VERY-secret-1"}})"));
    call(QStringLiteral("post"), url("/x"), QStringLiteral("{}"));
    backOffice.answer("POST", "/y", ScriptedResponse::closed());
    call(QStringLiteral("post"), url("/y?auth=tok-VERY-secret-1"), QStringLiteral("{}"));
    QCoreApplication::processEvents();
    const QVariantList all = reports();
    ASSERT_FALSE(all.isEmpty());
    for (const QVariant& r : all) {
        const QString text = r.toMap().value(QStringLiteral("error")).toString() + r.toMap().value(QStringLiteral("stack")).toString();
        EXPECT_FALSE(text.contains(QStringLiteral("VERY-secret"))) << text.toStdString();
    }
}

TEST_F(NetworkingManagerTest, AnUnknownMethodIsAFailureNotACrash)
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

TEST_F(NetworkingManagerTest, ASecondRefusalRaisesSessionExpiredOnceUntilLoginAgain)
{
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-1"));
    backOffice.answer("GET", "/orders", BackOfficeStandIn::unauthorized());
    backOffice.acceptRefresh("rt-1", "new-tok", "rt-2");
    int logouts = 0;
    int loginScreens = 0;
    NetworkingManager::hooks().logout = [&]() -> QCoro::Task<> {
        ++logouts;
        co_return;
    };
    NetworkingManager::hooks().showLoginScreen = [&] { ++loginScreens; };
    QList<QObject*> contexts;
    std::function<void()> loginAgain;
    NetworkingManager::hooks().sessionExpired = [&](QObject* context, std::function<void()> again) {
        contexts << context;
        loginAgain = std::move(again);
        return true;
    };
    QObject screen;

    const ApiResponse first = QCoro::waitFor(
        NetworkingManager::callAPIJson(QStringLiteral("get"), url("/orders"), {}, false, &screen));
    EXPECT_EQ(first.statusCode, 401);
    // Renewed once, retried once with the new token, refused again.
    EXPECT_EQ(backOffice.count("POST", "/auth/refresh-token"), 1);
    const auto gets = backOffice.server().requestsTo("GET", "/orders");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(gets[1].header("Authorization"), "new-tok");
    EXPECT_TRUE(NetworkingManager::unauthorizedDialogUp());

    QCoro::waitFor(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/orders"), {}, false, &screen));
    ASSERT_EQ(contexts, QList<QObject*>{&screen});  // raised once while it is up
    ASSERT_TRUE(loginAgain);
    loginAgain();
    EXPECT_FALSE(NetworkingManager::unauthorizedDialogUp());
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(loginScreens, 1);
}

TEST_F(NetworkingManagerTest, ASessionExpiredThatShowsNothingIsRaisedAgain)
{
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-refused"));
    backOffice.answer("GET", "/orders", BackOfficeStandIn::unauthorized());
    int raised = 0;
    NetworkingManager::hooks().sessionExpired = [&](QObject*, std::function<void()>) {
        ++raised;
        return false;
    };
    call(QStringLiteral("get"), url("/orders"));
    EXPECT_FALSE(NetworkingManager::unauthorizedDialogUp());
    call(QStringLiteral("get"), url("/orders"));
    EXPECT_EQ(raised, 2);
}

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

TEST_F(NetworkingManagerTest, ASlaveSendsThroughItsMasterWhenTheMasterRelays)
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
