/*
 * Sends calls through NetworkingManager to a scripted back office and checks both what goes over
 * the wire and the ApiResponse that comes back. A call first passes local checks, the gate and the
 * token among them, and may end there with a response made on the till; otherwise its answer is
 * decoded, and a refused token leads to a renewal and one retry. Session, the registered gate and
 * the connection level are shared between calls, so a test sets them up before it sends. What
 * staff would see is replaced by callbacks in a Screens object, put in place through a
 * ScreensLink.
 */
#include "network_fixture.h"

#include "core/config/client_config.h"
#include "core/network/network_controller.h"

#include <QWidget>

#include <stdexcept>

using namespace tabrune;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

using NetworkingManagerTest = NetworkFixture;

TEST_F(NetworkingManagerTest, EveryCallCarriesTheTenHeadersInOrder)
{
    signIn();
    backOffice.answer("POST", "/pos/v1/restaurant-employee/sync-order", BackOfficeStandIn::envelope(json::object()));
    const ApiResponse r = call(QStringLiteral("post"), url("/pos/v1/restaurant-employee/sync-order"), QStringLiteral("{\"a\":\"é\"}"));
    ASSERT_TRUE(r.status) << r.message.toStdString();
    ASSERT_EQ(backOffice.requests().size(), 1);
    const RecordedRequest sent = backOffice.requests().first();

    // The wire may carry further names, such as Host, so the loop keeps these ten, in the order
    // they were sent and without regard to case. Comparing whole lists also catches a name sent
    // twice.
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

// Before anything is stored (the brand-code lookup of a fresh till, the uploads' headers of a
// till not yet paired) every name still goes out, with nothing after its colon.
TEST_F(NetworkingManagerTest, HeadersWithoutAValueAreSentEmptyNotLeftOut)
{
    // Loads a session with nothing stored, in place of signIn(), so the five identity values have
    // nothing to send.
    QCoro::waitFor(Session::instance().load());
    backOffice.answer("GET", "/auth/brand-detail-by-brand-code/K1", BackOfficeStandIn::envelope(json::object()));
    // The last argument says that the call needs no token. Without it this call would end locally
    // with 401, as in WithoutATokenAnAuthenticatedCallIsNotSent, and no headers would go out.
    ASSERT_TRUE(call(QStringLiteral("get"), url("/auth/brand-detail-by-brand-code/K1"), {}, false).status);
    ASSERT_EQ(backOffice.requests().size(), 1);
    const RecordedRequest sent = backOffice.requests().first();
    QList<QByteArray> names;
    for (const QByteArray& name : sent.headerNames())
        names << name.toLower();
    for (const char* empty : {"Authorization", "employeeUuid", "posDeviceId", "brandcode", "deviceid"}) {
        // A null and an empty QByteArray compare equal, so the value check alone does not prove
        // that the name went out; the list of names does.
        EXPECT_TRUE(names.contains(QByteArray(empty).toLower())) << empty;
        EXPECT_EQ(sent.header(empty), QByteArray()) << empty;
    }
    const HeaderList upload = NetworkingManager::uploadHeaders(false);
    ASSERT_EQ(upload.size(), 8);
    for (const auto& [name, value] : upload)
        EXPECT_FALSE(value.isNull()) << name.constData();
}

TEST_F(NetworkingManagerTest, OfflineCallsAreNotSent)
{
    signIn();
    // init() is not called, so the gate starts no probe of its own, and the empty clock and
    // request list speak for the call alone.
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    QWidget screen;
    // With a screen and the request for a loader, this level is what lets one show, so the count
    // of 0 comes from the refusal.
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

// A call not sent because the till is offline: a staff action (one that asked for the loader) is
// told why, a background call is not.
TEST_F(NetworkingManagerTest, AStaffActionNotSentOfflineIsToldWhy)
{
    signIn();
    QStringList toasts;
    NetworkingManager::Screens screens;
    screens.toast = [&](const QString& t) { toasts << t; };
    // toasts and screens are declared before link and so outlive it, which matters because the
    // hook captures by reference.
    const NetworkingManager::ScreensLink link(screens);
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    QWidget screen;
    Container::instance().findOrCreate<NetworkController>()->connectionLevel.set(2);
    const QString printers = url("/pos/v1/restaurant-employee/printer-list");
    EXPECT_EQ(QCoro::waitFor(NetworkingManager::callAPIJson(QStringLiteral("get"), printers, {}, true, &screen)).statusCode, -2);
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("The app is switched to Offline. Turn Online on in Store Info \u2192 Network to use this.")});
    EXPECT_EQ(QCoro::waitFor(NetworkingManager::callAPIJson(QStringLiteral("get"), printers, {}, false, &screen)).statusCode, -2);
    EXPECT_EQ(toasts.size(), 1);  // in the background: nothing shown

    QCoro::waitFor(gate->setManualOnline(true));
    // Set by hand, since no init() or link event runs in this test to work them out. Together they
    // stand for a gate that is closed although the switch is on.
    gate->hasNetwork.set(false);  // switched Online, but no link
    gate->isOpen.set(false);
    toasts.clear();
    EXPECT_EQ(QCoro::waitFor(NetworkingManager::callAPIJson(QStringLiteral("get"), printers, {}, true, &screen)).statusCode, -2);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Internet connection required. Please check your network and try again.")});
    EXPECT_EQ(backOffice.count("GET", "/pos/v1/restaurant-employee/printer-list"), 0);
}

TEST_F(NetworkingManagerTest, TheResponsePacketIsKeptWithItsKeyOrderAndNumberForms)
{
    signIn();
    // ordered_json keeps z, a, m as sent, where nlohmann's plain json would sort them to a, m, z.
    // 5.0 is held as a floating-point number and 5 as an integer, so each is written back in its
    // own form.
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
    // ASSERT, not EXPECT: r is const, and nlohmann's const operator[] does not check the index
    // used next.
    ASSERT_EQ(r.data.size(), 6000u);
    EXPECT_EQ(r.data[5999]["title"], "Kūmara chips");
}

TEST_F(NetworkingManagerTest, ConcurrentRefusalsShareOneTokenRenewal)
{
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-1"));
    // /orders refuses any token but new-tok, so both calls are turned away with old-tok. The
    // renewal's 100 ms delay holds it open while the second refusal comes in.
    backOffice.requireToken("GET", "/orders", "new-tok", BackOfficeStandIn::envelope(json::object(), 0, "fresh"));
    backOffice.acceptRefresh("rt-1", "new-tok", "rt-2", 100);

    auto a = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/orders")));
    auto b = start(NetworkingManager::callAPIJson(QStringLiteral("get"), url("/orders")));
    // The clock stays still until both GETs and the one renewal have arrived; advancing earlier
    // could finish the renewal before the second call is refused, and the sharing would go
    // untested.
    ASSERT_TRUE(waitUntil([&] { return backOffice.count("POST", "/auth/refresh-token") == 1 && backOffice.count("GET", "/orders") == 2; }));
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return a.done() && b.done(); }));

    EXPECT_TRUE(a.result().status);
    EXPECT_TRUE(b.result().status);
    EXPECT_EQ(b.result().message, QStringLiteral("fresh"));
    EXPECT_EQ(backOffice.count("POST", "/auth/refresh-token"), 1);
    // Two refused and two retried make four; the retries are the last two, because both wait for
    // the renewal.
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
    // acceptRefresh() below takes rt-1 and not this refresh token, so the renewal itself is
    // refused and the GET is not repeated.
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-unknown"));
    // Set to true first, so that false at the end shows a change made by the refusal. The old
    // token is left in place.
    QCoro::waitFor(Session::instance().setIsAbleToLogout(true));
    backOffice.requireToken("GET", "/orders", "new-tok", BackOfficeStandIn::envelope(json::object()));
    backOffice.acceptRefresh("rt-1", "new-tok", "rt-2");
    const ApiResponse r = call(QStringLiteral("get"), url("/orders"));
    EXPECT_EQ(r.statusCode, 401);
    EXPECT_EQ(r.message, QStringLiteral("Unauthorized"));
    EXPECT_EQ(backOffice.count("GET", "/orders"), 1);
    EXPECT_EQ(backOffice.count("POST", "/auth/refresh-token"), 1);
    const PrefRead<bool> ableToLogout = QCoro::waitFor(SharedPref::getSharedData(SharedPref::isAbleToLogout()));
    ASSERT_TRUE(ableToLogout.ok());
    EXPECT_FALSE(ableToLogout.value);
    EXPECT_EQ(Session::instance().authToken, QStringLiteral("old-tok"));
}

TEST_F(NetworkingManagerTest, WithoutATokenAnAuthenticatedCallIsNotSent)
{
    int brandScreens = 0;
    bool showing = false;
    NetworkingManager::Screens screens;
    screens.showBrandCodeScreen = [&] { ++brandScreens; };
    screens.brandCodeScreenShowing = [&] { return showing; };
    const NetworkingManager::ScreensLink link(screens);
    const ApiResponse r = call(QStringLiteral("get"), url("/pos/v1/restaurant-employee/printer-list"));
    EXPECT_EQ(r.statusCode, 401);
    EXPECT_EQ(r.message, QStringLiteral("Session ended - request not sent"));
    EXPECT_FALSE(r.isNetworkError || r.isOffline || r.isTimeout);
    EXPECT_EQ(brandScreens, 1);
    // While the brand-code screen is already up, a further refused call does not open it again.
    // The hook reads showing by reference, so the change counts at once.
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
    NetworkingManager::Screens screens;
    screens.fullReset = [&]() -> QCoro::Task<QString> {
        ++resets;
        co_await Session::instance().clear();
        co_return QString();
    };
    screens.toast = [&](const QString& t) { toasts << t; };
    const NetworkingManager::ScreensLink link(screens);

    // Answered to a call made with an older token: no reset.
    ScriptedResponse late = BackOfficeStandIn::deviceRemoved("Device removed");
    // The delay leaves room to change the token while the call is in flight. The request must have
    // arrived with tok-1 before setAuthToken() runs, hence the wait; the answer then belongs to a
    // token that is no longer current.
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
    // The answer's message was blank, so a standard text is shown in its place, and once for the
    // two calls.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Cannot process request. Device might be killed. Please contact admin.")});
    EXPECT_EQ(a.result().message, QStringLiteral("Session ended - request not sent"));
    EXPECT_TRUE(Session::instance().authToken.isEmpty());
}

TEST_F(NetworkingManagerTest, AFailingDeviceRemovedResetIsReportedAsItselfNotAsAParseFailure)
{
    signIn();
    NetworkingManager::Screens screens;
    screens.fullReset = []() -> QCoro::Task<QString> {
        // The co_return after this is never reached, but it makes the lambda a coroutine. Without
        // it the exception would leave the call at once instead of being held by the task until it
        // is awaited.
        throw std::runtime_error("the wipe of the order tables failed");
        co_return QString();
    };
    const NetworkingManager::ScreensLink link(screens);
    backOffice.answer("GET", "/dev", BackOfficeStandIn::deviceRemoved("Device removed"));
    const ApiResponse r = call(QStringLiteral("get"), url("/dev"));
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_FALSE(r.status);
    // The caller gets the same message as after a reset that worked; the exception goes to the
    // reports instead.
    EXPECT_EQ(r.message, QStringLiteral("Session ended - request not sent"));
    QCoreApplication::processEvents();
    QStringList sources;
    // The check inside the loop is skipped unnoticed when no report matches, so the reasons are
    // gathered as well and the contains() afterwards makes sure that one did.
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

TEST_F(NetworkingManagerTest, TheLoaderShowsOnlyWithAConnectionAndAScreen)
{
    signIn();
    backOffice.answer("GET", "/x", BackOfficeStandIn::envelope(json::object()).after(100));
    QWidget screen;
    QList<QObject*> shown;
    int hidden = 0;
    NetworkingManager::Screens screens;
    screens.showLoader = [&](QObject* context) { shown << context; };
    screens.hideLoader = [&] { ++hidden; };
    const NetworkingManager::ScreensLink link(screens);
    auto* controller = Container::instance().findOrCreate<NetworkController>();
    // At level 0 no loader is counted, although the call asks for one and has a screen; the same
    // call at level 2 is counted.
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
    // Four with the quiet call before. The one without a screen is sent like the others but not
    // counted, so the count is 2.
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
    // Here the token comes back inside a message that is an object and not text; the second call
    // carries it in its own query and then loses the connection. Each is a way for it to slip into
    // a report.
    backOffice.answer("POST", "/x", ScriptedResponse::json(200, R"({"errorCode":0,"message":{"Authorization":"tok-VERY-secret-1"}})"));
    call(QStringLiteral("post"), url("/x"), QStringLiteral("{}"));
    backOffice.answer("POST", "/y", ScriptedResponse::closed());
    call(QStringLiteral("post"), url("/y?auth=tok-VERY-secret-1"), QStringLiteral("{}"));
    QCoreApplication::processEvents();
    const QVariantList all = reports();
    // Without at least one report the loop below would check nothing and still pass.
    ASSERT_FALSE(all.isEmpty());
    for (const QVariant& r : all) {
        const QString text = r.toMap().value(QStringLiteral("error")).toString() + r.toMap().value(QStringLiteral("stack")).toString();
        // Both tokens share this piece of text, so one search covers them, in the error as well as
        // in the stack.
        EXPECT_FALSE(text.contains(QStringLiteral("VERY-secret"))) << text.toStdString();
    }
}

TEST_F(NetworkingManagerTest, ASecondRefusalRaisesSessionExpiredOnceUntilLoginAgain)
{
    signIn(QStringLiteral("old-tok"), QStringLiteral("rt-1"));
    // Refuses whatever token is sent, so the renewal succeeds and the retry still fails, unlike in
    // ARefusedRenewalEndsTheSession.
    backOffice.answer("GET", "/orders", BackOfficeStandIn::unauthorized());
    backOffice.acceptRefresh("rt-1", "new-tok", "rt-2");
    int logouts = 0;
    int loginScreens = 0;
    NetworkingManager::Screens screens;
    screens.logout = [&]() -> QCoro::Task<> {
        ++logouts;
        co_return;
    };
    screens.showLoginScreen = [&] { ++loginScreens; };
    QList<QObject*> contexts;
    std::function<void()> loginAgain;
    // Returning true tells the manager that the dialog is up. It then raises no other until the
    // callback it handed over is run, which is why the test keeps that callback.
    screens.sessionExpired = [&](QObject* context, std::function<void()> again) {
        contexts << context;
        loginAgain = std::move(again);
        return true;
    };
    const NetworkingManager::ScreensLink link(screens);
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
    // Running the callback logs out, shows the login screen and takes the mark away. The logout
    // hook does not suspend, so the counts can be read straight after.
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
    NetworkingManager::Screens screens;
    screens.sessionExpired = [&](QObject*, std::function<void()>) {
        ++raised;
        // false means that nothing was shown, so the mark is not kept; otherwise one unshown
        // dialog would silence those for later refusals.
        return false;
    };
    const NetworkingManager::ScreensLink link(screens);
    call(QStringLiteral("get"), url("/orders"));
    EXPECT_FALSE(NetworkingManager::unauthorizedDialogUp());
    call(QStringLiteral("get"), url("/orders"));
    EXPECT_EQ(raised, 2);
}
