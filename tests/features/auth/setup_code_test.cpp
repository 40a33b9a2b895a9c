#include "features/auth/auth_fixture.h"

#include "core/navigation/route_names.h"
#include "data/reset/app_reset_service.h"
#include "features/auth/setup_code.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"

#include <QTest>

using namespace tabrune;
using Json = nlohmann::ordered_json;
using test::BackOfficeStandIn;

namespace {

const QByteArray kPairPath = "/auth/device-pairing-by-pin";

// A complete answer that tests use whole or damage in one place. The brand code is lower case on
// purpose, as the session must end up with KEL01. The doubled braces around "t" make an object,
// {"t":"1"}; single ones would make the array ["t","1"].
Json pairedPacket()
{
    return Json{{"brandDetail", {{"uuid", "brand-9"}, {"brandCode", "kel01"}, {"brandTitle", "Kelvor"}, {"iconImageUrl", ""}}},
                {"loginDetail", {{"secretKey", "tok-p"}, {"refreshToken", "rt-p"}, {"userName", "owner"},
                                 {"firstName", "Ann"}, {"lastName", "Lee"}, {"userType", "ADMIN"}}},
                {"deviceDetail", {{"posDeviceId", "pos-12"}, {"posDeviceTitle", "Bar till"}, {"tillDeviceType", "normal"},
                                  {"posPaymentDeviceMap", {{"t", "1"}}}}}};
}

class SetupCodeTest : public AuthFixture {
protected:
    // Returns null if no dialog was opened or it holds no body. The body is a child of the dialog,
    // so the pointer must not be used after dismiss() and flush().
    SetupCodeBody* openDialog()
    {
        route = SetupCode::openDialog(navigator->top(), &controller());
        flush();
        return route ? route->findChild<SetupCodeBody*>() : nullptr;
    }
    // Sends real key events rather than calling setText(), so each character passes through the
    // field's input handling as it does for a user.
    void type(SetupCodeBody* body, const QString& text)
    {
        body->boxes()->field()->clear();
        QTest::keyClicks(body->boxes()->field(), text);
    }
    void submit(SetupCodeBody* body) { QCoro::waitFor(body->submit()); }
    // processEvents() alone does not carry out deleteLater() requests made outside a running event
    // loop, so they are sent explicitly. The last pass handles what those deletions posted.
    static void flush()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    qint64 pref(const SharedObject<qint64>& key) { return QCoro::waitFor(SharedPref::getSharedData(key)).value; }

    // Becomes null by itself once the dialog is deleted, so tests can still ask about it after it
    // closed.
    QPointer<DialogRoute> route;
};

}  // namespace

TEST_F(SetupCodeTest, OnlyLettersAndDigitsUpToSixAreTakenInUpperCase)
{
    SetupCodeBody* body = openDialog();
    ASSERT_NE(body, nullptr);
    // The space and the hyphen are dropped and the rest is raised: "a b-c1" becomes ABC1, four of
    // six places.
    type(body, QStringLiteral("a b-c1"));
    EXPECT_EQ(body->boxes()->field()->text(), QStringLiteral("ABC1"));
    // Two places are left, so of "x9z" just X9 fits. The emoji takes two UTF-16 units, and neither
    // may use up a place.
    body->boxes()->field()->insert(QStringLiteral("\U0001F600x9z"));  // pasted, with an emoji
    EXPECT_EQ(body->boxes()->field()->text(), QStringLiteral("ABC1X9"));
    QTest::keyClicks(body->boxes()->field(), QStringLiteral("Q"));  // a seventh character
    EXPECT_EQ(body->boxes()->field()->text(), QStringLiteral("ABC1X9"));
}

TEST_F(SetupCodeTest, TheDialogOpensReadyToTakeTheCode)
{
    // hasFocus() is true only inside the active window, so the window is activated before the
    // dialog opens.
    window->activateWindow();
    QApplication::processEvents();
    SetupCodeBody* body = openDialog();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->boxes()->field()->hasFocus());
    // Typed at whatever widget has the focus, not at the box itself, which shows that no click is
    // needed first.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hk2026"));
    EXPECT_EQ(body->boxes()->field()->text(), QStringLiteral("HK2026"));
}

TEST_F(SetupCodeTest, AnEmptyCodeAsksForOneAndSendsNothing)
{
    SetupCodeBody* body = openDialog();
    submit(body);
    EXPECT_EQ(body->message(), QStringLiteral("Enter your Login Code."));
    EXPECT_EQ(backOffice.count("POST", kPairPath), 0);
}

TEST_F(SetupCodeTest, WrongCodesCountDownThenBlockForTenMinutesThenTheRightCodePairs)
{
    putEmployeeRow();
    // This answer stays in force for all three wrong codes, until the test scripts the pairing
    // one.
    backOffice.answer("POST", kPairPath, BackOfficeStandIn::envelope(nullptr, 1, "Wrong code."));
    SetupCodeBody* body = openDialog();
    type(body, QStringLiteral("abc123"));
    submit(body);
    EXPECT_EQ(body->message(), QStringLiteral("Wrong code. 2 attempts left."));
    EXPECT_EQ(body->boxes()->field()->text(), QString());
    // The count is kept in the preferences, so reopening the dialog does not hand out new tries.
    EXPECT_EQ(pref(SharedPref::setupCodeFailCount()), 1);
    type(body, QStringLiteral("abc124"));
    submit(body);
    EXPECT_EQ(body->message(), QStringLiteral("Wrong code. 1 attempt left."));

    type(body, QStringLiteral("abc125"));
    submit(body);
    EXPECT_TRUE(body->blocked());
    EXPECT_EQ(body->message(), QStringLiteral("Too many wrong attempts. Try again in 10:00"));
    EXPECT_FALSE(body->boxes()->field()->isEnabled());
    EXPECT_FALSE(body->connectButton()->isEnabled());
    // The third wrong code turns the count into a block: the count returns to 0 and the end time
    // is stored as now plus 600'000 ms, shown as 10:00.
    EXPECT_EQ(pref(SharedPref::setupCodeFailCount()), 0);
    EXPECT_EQ(pref(SharedPref::setupCodeBlockedUntil()), clock.nowMs() + 600'000);

    // Nothing is sent while blocked.
    submit(body);
    // Four submits were made, but the one during the block sent nothing.
    EXPECT_EQ(backOffice.count("POST", kPairPath), 3);
    // 600 s minus 599 s leaves 00:01. One more second ends the block, which frees the box, clears
    // the message and stores 0.
    clock.advance(599'000);
    EXPECT_EQ(body->message(), QStringLiteral("Too many wrong attempts. Try again in 00:01"));
    clock.advance(1'000);
    flush();
    EXPECT_FALSE(body->blocked());
    EXPECT_TRUE(body->boxes()->field()->isEnabled());
    EXPECT_EQ(body->message(), QString());
    EXPECT_EQ(pref(SharedPref::setupCodeBlockedUntil()), 0);

    backOffice.answer("POST", kPairPath, BackOfficeStandIn::envelope(pairedPacket(), 0, "Paired"));
    type(body, QStringLiteral("good12"));
    submit(body);
    flush();
    // The finished dialog may or may not be deleted by now, and both are accepted. The null check
    // must come first.
    EXPECT_TRUE(route.isNull() || route->isFinished());
    const Session& s = Session::instance();
    EXPECT_TRUE(s.brandCodeSet);
    EXPECT_EQ(s.brandUuid, QStringLiteral("brand-9"));
    EXPECT_EQ(s.brandCodeValue, QStringLiteral("KEL01"));
    EXPECT_EQ(s.brandName, QStringLiteral("Kelvor"));
    EXPECT_TRUE(s.loggedIn);
    EXPECT_EQ(s.authToken, QStringLiteral("tok-p"));
    EXPECT_EQ(s.refreshToken, QStringLiteral("rt-p"));
    EXPECT_EQ(s.username, QStringLiteral("owner"));
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::userData())).value,
              QStringLiteral(R"({"firstName":"Ann","lastName":"Lee","userType":"ADMIN"})"));
    EXPECT_EQ(s.serverDeviceId, QStringLiteral("pos-12"));
    EXPECT_EQ(s.deviceName, QStringLiteral("Bar till"));
    // The map is kept as compact JSON text, not as separate values.
    EXPECT_EQ(s.posPaymentDeviceIds, QStringLiteral(R"({"t":"1"})"));
    // The row added at the start belonged to the till before pairing, and pairing has to clear it.
    EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 0);
    EXPECT_EQ(topName(), routes::syncAfterBinding);
    // The sign-in controller the dialog was opened for holds this till's id and the new brand.
    EXPECT_EQ(controller().deviceId.get(), Session::instance().deviceId);
    EXPECT_EQ(controller().brandName.get(), QStringLiteral("Kelvor"));

    const auto* sent = last("POST", kPairPath);
    const Json request = Json::parse(sent->body.toStdString());
    EXPECT_EQ(request["pairingPin"], "GOOD12");
    EXPECT_EQ(request["deviceType"], "POS");
    EXPECT_EQ(request["deviceId"], Session::instance().deviceId.toStdString());
    // The number 1.0 the back office reads there, not the version text.
    EXPECT_TRUE(request["appVersion"].is_number_float());
    // This comparison also holds for the integer 1, because the JSON library compares numbers
    // across types. The type check above and the raw text below are what pin the 1.0.
    EXPECT_EQ(request["appVersion"], 1.0);
    EXPECT_TRUE(sent->body.contains(R"("appVersion":1.0,)")) << sent->body.toStdString();
    EXPECT_EQ(request["platform"], "Android");
    // The header may be missing or empty; it must not carry a token.
    EXPECT_FALSE(sent->hasHeader("Authorization") && !sent->header("Authorization").isEmpty());
}

TEST_F(SetupCodeTest, FailuresDoNotUseUpATryAndStoreNothing)
{
    // An empty message means that just the "Pairing failed: " prefix is checked for that case.
    struct Case {
        const char* name;
        test::ScriptedResponse answer;
        QString message;
    };
    Json incomplete = pairedPacket();
    // One missing id makes the answer incomplete, although its brand and login parts are still
    // good.
    incomplete["deviceDetail"].erase("posDeviceId");
    Json misshapen = pairedPacket();
    // A number where text is expected gives an answer that has every part but cannot be read.
    misshapen["loginDetail"]["firstName"] = 5;
    const std::vector<Case> cases = {
        {"server error", BackOfficeStandIn::serverError(500, "Down"), QStringLiteral("Down")},
        {"incomplete", BackOfficeStandIn::envelope(incomplete), QStringLiteral("Pairing response is incomplete. Please contact support.")},
        {"device not a map", BackOfficeStandIn::envelope(Json{{"brandDetail", {{"uuid", "b"}}}, {"deviceDetail", "x"}}),
         QStringLiteral("Pairing failed: \"deviceDetail\" is not a map")},
        {"login of the wrong shape", BackOfficeStandIn::envelope(misshapen), QString()},
    };
    SetupCodeBody* body = openDialog();
    // Starting from 1 shows both possible mistakes: a failure counted as a try would give 2, and a
    // reset would give 0.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::setupCodeFailCount(), qint64(1)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putEmployeeRow();
        // Scripted for one request, so each case gets its own answer from the same open dialog.
        backOffice.answerOnce("POST", kPairPath, c.answer);
        type(body, QStringLiteral("abc123"));
        submit(body);
        if (!c.message.isEmpty())
            EXPECT_EQ(body->message(), c.message);
        else
            EXPECT_TRUE(body->message().startsWith(QStringLiteral("Pairing failed: "))) << body->message().toStdString();
        EXPECT_FALSE(body->busy());
        EXPECT_EQ(pref(SharedPref::setupCodeFailCount()), 1);
        EXPECT_FALSE(Session::instance().loggedIn);
        // Two of the answers carry a complete brand part. It must stay out of the session when
        // another part is bad.
        EXPECT_FALSE(Session::instance().brandCodeSet);
        EXPECT_EQ(Session::instance().serverDeviceId, QString());
        // A row is added on every pass and none may be removed, so the count can exceed 1.
        EXPECT_GE(rowCount(QString::fromLatin1(db::restaurent_List::table)), 1);
    }
}

TEST_F(SetupCodeTest, ClosingTheDialogWhileAPairingRunsLeavesTheTillPairedOnTheLoginScreen)
{
    putEmployeeRow();
    auto answer = BackOfficeStandIn::envelope(pairedPacket());
    answer.after(5000);
    backOffice.answer("POST", kPairPath, answer);
    SetupCodeBody* body = openDialog();
    type(body, QStringLiteral("abc123"));
    // Started without waiting: the answer is due after 5000 ms on the test clock, and this test
    // still has to advance it.
    auto running = test::start(body->submit());
    // The request must have arrived before the dialog closes, otherwise this would test closing
    // before anything was sent.
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    route->dismiss();
    // The dialog is deleted here while its submit is still suspended, so the rest of the pairing
    // has to finish without it.
    flush();
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return running.done(); }));
    flush();
    EXPECT_TRUE(Session::instance().loggedIn);
    EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-12"));
    EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 0);
    EXPECT_EQ(topName(), routes::login);  // and no first sync
}

TEST_F(SetupCodeTest, ClosingTheDialogOnceThePairingAnsweredStillOpensTheFirstSync)
{
    // The attempts' last write waits here, so the dialog can be closed after the pairing answered
    // and before the dialog has closed itself.
    struct Hold {
        int blockWrites = 0;
        bool holding = false;
    };
    // The hook below holds its own share of this state, so it stays valid for as long as the
    // preferences keep the hook.
    auto hold = std::make_shared<Hold>();
    // The preferences are loaded again from the file in the test's folder, this time with a hook
    // that runs on writes.
    SharedPref::unload();
    QCoro::waitFor(SharedPref::warmUp(dir.filePath(QStringLiteral("preferences.ini")), [hold](QString key) -> QCoro::Task<> {
        // The first write of this key passes and the second one waits. The key is taken by value,
        // so it survives in the coroutine while that wait lasts.
        if (key == QLatin1String("setupCodeBlockedUntil") && ++hold->blockWrites == 2) {
            hold->holding = true;
            co_await Clock::instance().delay(1000);
            hold->holding = false;
        }
        // Still called for each key, so that the session keeps following the preferences as the
        // pairing writes them.
        co_await NetworkingManager::reloadSessionAfterWrite(key);
    }));
    putEmployeeRow();
    backOffice.answer("POST", kPairPath, BackOfficeStandIn::envelope(pairedPacket()));
    SetupCodeBody* body = openDialog();
    type(body, QStringLiteral("abc123"));
    auto running = test::start(body->submit());
    // Closing before the hook holds would repeat the previous test, where the answer had not come
    // and no sync opens.
    ASSERT_TRUE(test::waitUntil([&] { return hold->holding; }));
    route->dismiss();
    flush();
    // Ends the hook's 1000 ms delay, which lets the submit run on.
    clock.advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return running.done(); }));
    flush();
    EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-12"));
    EXPECT_EQ(topName(), routes::syncAfterBinding);
}

TEST_F(SetupCodeTest, AStoredBlockHoldsWhenTheDialogOpensAndAnExpiredOneIsCleared)
{
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::setupCodeBlockedUntil(), clock.nowMs() + 61'000));
    SetupCodeBody* body = openDialog();
    // The stored block is picked up some time after the dialog opens, so the test waits for it.
    // 61'000 ms then reads 01:01.
    ASSERT_TRUE(test::waitUntil([&] { return body->blocked(); }));
    EXPECT_EQ(body->remaining(), QStringLiteral("01:01"));
    route->dismiss();
    flush();

    // 120 s on, the 61 s block has been over for 59 s. The leftover count of 2 must go with it, or
    // a single wrong code would block again.
    clock.advance(120'000);
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::setupCodeFailCount(), qint64(2)));
    body = openDialog();
    ASSERT_TRUE(test::waitUntil([&] { return pref(SharedPref::setupCodeBlockedUntil()) == 0; }));
    EXPECT_FALSE(body->blocked());
    EXPECT_EQ(pref(SharedPref::setupCodeFailCount()), 0);
}

TEST_F(SetupCodeTest, PairingKeepsACopyOfUnsentWorkOfAnotherDeviceAndSaysWhere)
{
    // An order of another device never accepted by the back office, paid in cash.
    DbValues order;
    order.set(QStringLiteral("orderId"), QStringLiteral("L-1"));
    order.set(QStringLiteral("tillUuid"), QStringLiteral("pos-3"));
    order.set(QStringLiteral("modifiedAt"), QStringLiteral("3000"));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderTable"), order)).ok());
    DbValues payment;
    payment.set(QStringLiteral("orderId"), QStringLiteral("L-1"));
    payment.set(QStringLiteral("amount"), 4.5);
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderBillSettlement"), payment)).ok());
    QStringList told;
    std::optional<AppResetService::Link> link;
    // The notice callback writes to told by reference. The link is declared after told, so it is
    // destroyed first even if an assertion leaves the test early.
    link.emplace(AppResetService::Neighbours{{}, {}, {}, {}, [&](const QString& notice) { told << notice; }});

    SetupCodeBody* body = openDialog();
    ASSERT_NE(body, nullptr);
    backOffice.answer("POST", kPairPath, BackOfficeStandIn::envelope(pairedPacket(), 0, "Paired"));
    type(body, QStringLiteral("good12"));
    submit(body);
    flush();
    link.reset();
    EXPECT_EQ(Session::instance().serverDeviceId, QStringLiteral("pos-12"));
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    ASSERT_EQ(told.size(), 1);
    // Takes everything after the notice's last space as the path. This works as long as the path
    // ends the notice and contains no space itself.
    const QString path = told.front().mid(told.front().lastIndexOf(QLatin1Char(' ')) + 1);
    // Opens the saved file as a database of its own: the payment must be found there, while the
    // till's order table is empty.
    DatabaseHelper copy(path);
    auto payments = QCoro::waitFor(copy.query(QStringLiteral("OrderBillSettlement")));
    ASSERT_TRUE(payments.ok()) << path.toStdString();
    EXPECT_EQ(payments->size(), 1u);
    QFile::remove(path);
}
