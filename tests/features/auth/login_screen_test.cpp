/*
 * Drives the login screen through its own calls against a scripted back office, then checks the
 * request sent, the session and preferences stored, and the route on top. SetUp puts a brand into
 * the session, because the login request carries it in its target. Tests that reach the back
 * office script the answer first, then open the screen, fill it and wait for the coroutine, so the
 * assertions run on finished state. Session and SharedPref are shared by the whole process, and
 * time moves when a test advances the fixture's clock.
 */
#include "features/auth/auth_fixture.h"

#include "core/navigation/route_names.h"
#include "data/reset/app_reset_service.h"
#include "features/auth/auth_screens.h"
#include "features/auth/login_screen.h"
#include "features/auth/auth_widgets.h"

#include <QLabel>

using namespace tabrune;
using Json = nlohmann::ordered_json;
using test::BackOfficeStandIn;

namespace {

const QByteArray kLoginPath = "/auth/restaurant-login";

class LoginScreenTest : public AuthFixture {
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        registerAuthScreens(AuthServices{&test::logins()});
        QCoro::waitFor(Session::instance().setBrandUuid(QStringLiteral("brand-1")));
        QCoro::waitFor(Session::instance().setBrandCodeSet(true));
    }
    // The screen's objectName doubles as its route name, which topName() is later compared with.
    // Events are processed once so that pending layout is done before a test reads geometry.
    LoginScreen* open(bool phone = false, std::function<void()> exitApplication = {})
    {
        auto* screen = new LoginScreen(controller(), phone, std::move(exitApplication));
        navigator->push(screen, screen->objectName());
        QApplication::processEvents();
        return screen;
    }
    // Puts the text in as it stands, so any trimming seen in a request was done after this point.
    void fill(LoginScreen* s, const QString& user, const QString& password)
    {
        s->userField()->field()->setText(user);
        s->passwordField()->field()->setText(password);
    }
};

}  // namespace

TEST_F(LoginScreenTest, EmptyFieldsAreCaughtBeforeAnythingIsSent)
{
    // With both fields empty the complaint is one snack bar and no field error. With just the
    // password missing, as below, it moves to the password field. The count of 0 at the end covers
    // both calls.
    LoginScreen* s = open();
    QCoro::waitFor(s->callLogin());
    EXPECT_EQ(ToastHost::visibleSnackBars(s), QStringList{QStringLiteral("Please Enter Correct Detail")});
    EXPECT_EQ(s->userField()->error(), QString());

    fill(s, QStringLiteral("ann"), QString());
    QCoro::waitFor(s->callLogin());
    EXPECT_EQ(s->userField()->error(), QString());
    EXPECT_EQ(s->passwordField()->error(), QStringLiteral("Please enter a valid Password"));
    EXPECT_EQ(backOffice.count("POST", kLoginPath), 0);
}

TEST_F(LoginScreenTest, ASuccessfulLoginStoresTheAccountAndOpensTheDeviceChoice)
{
    // A block 100 s ahead is stored first, so the 0 read at the end shows that the login cleared
    // it.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::setupCodeBlockedUntil(), clock.nowMs() + 100'000));
    // The packet holds no refreshToken, which is why the session's one is expected to be empty.
    backOffice.answer("POST", kLoginPath,
                      BackOfficeStandIn::envelope(Json{{"firstName", "Ann"}, {"lastName", "Lee"}, {"secretKey", "tok-9"},
                                                       {"userType", "ADMIN"}},
                                                  0, "Welcome"));
    LoginScreen* s = open();
    fill(s, QStringLiteral("  ann@kelvor.test "), QStringLiteral("  pass word "));
    QCoro::waitFor(s->callLogin());

    const auto* sent = last("POST", kLoginPath);
    ASSERT_NE(sent, nullptr);
    EXPECT_TRUE(sent->target.endsWith("brandUuid=brand-1"));
    // Both are trimmed; spaces inside the password stay.
    EXPECT_EQ(sent->body, QByteArray(R"({"userName":"ann@kelvor.test","password":"pass word"})"));
    const Session& session = Session::instance();
    EXPECT_TRUE(session.loggedIn);
    EXPECT_EQ(session.authToken, QStringLiteral("tok-9"));
    EXPECT_EQ(session.refreshToken, QString());
    EXPECT_EQ(session.username, QStringLiteral("ann@kelvor.test"));
    // Compared as text, so key order counts too. The secretKey went to authToken and must not
    // appear in this stored copy.
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::userData())).value,
              QStringLiteral(R"({"firstName":"Ann","lastName":"Lee","userType":"ADMIN"})"));
    EXPECT_TRUE(QCoro::waitFor(SharedPref::getSharedData(SharedPref::isAbleToLogout())).value);
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::setupCodeBlockedUntil())).value, 0);
    // Without this check the equality below would also pass on two empty ids.
    EXPECT_FALSE(controller().deviceId.get().isEmpty());
    EXPECT_EQ(controller().deviceId.get(), session.deviceId);
    EXPECT_EQ(topName(), routes::deviceChoice);
}

TEST_F(LoginScreenTest, APhoneLoginLeavesThePairingBlockAndOpensThePhoneDeviceChoice)
{
    // A till login sets this value to 0, so reading 123 back shows that the phone login left it
    // alone.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::setupCodeBlockedUntil(), qint64(123)));
    backOffice.answer("POST", kLoginPath, BackOfficeStandIn::envelope(Json{{"secretKey", "tok-9"}}));
    LoginScreen* s = open(true);
    fill(s, QStringLiteral("ann"), QStringLiteral("pw"));
    QCoro::waitFor(s->callLogin());
    EXPECT_EQ(QCoro::waitFor(SharedPref::getSharedData(SharedPref::setupCodeBlockedUntil())).value, 123);
    EXPECT_EQ(topName(), routes::deviceChoiceMobile);
}

TEST_F(LoginScreenTest, ARefusedLoginShowsBothMessagesAndStoresNothing)
{
    // The second argument is the result code: 1 refuses, while the successful login above uses 0.
    // The back office's text is shown first, then the screen's fixed one.
    backOffice.answer("POST", kLoginPath, BackOfficeStandIn::envelope(nullptr, 1, "Wrong password"));
    LoginScreen* s = open();
    fill(s, QStringLiteral("ann"), QStringLiteral("pw"));
    QCoro::waitFor(s->callLogin());
    EXPECT_EQ(toasts(), (QStringList{QStringLiteral("Wrong password"), QStringLiteral("Invalid login credentials")}));
    EXPECT_FALSE(Session::instance().loggedIn);
    EXPECT_EQ(Session::instance().authToken, QString());
    EXPECT_EQ(s->userField()->field()->text(), QStringLiteral("ann"));
    EXPECT_EQ(topName(), routes::login);
}

TEST_F(LoginScreenTest, ChangingTheBrandResetsTheTillAndOpensTheBrandCodeScreen)
{
    // Signing in and adding a row give the reset something to remove. Otherwise the empty token
    // and the row count of 0 would prove nothing.
    signIn();
    putEmployeeRow();
    LoginScreen* s = open();
    QCoro::waitFor(s->callBrand());
    EXPECT_FALSE(Session::instance().brandCodeSet);
    EXPECT_EQ(Session::instance().brandUuid, QString());
    EXPECT_EQ(Session::instance().authToken, QString());
    EXPECT_EQ(rowCount(QString::fromLatin1(db::restaurent_List::table)), 0);
    EXPECT_EQ(topName(), routes::brandCode);
}

TEST_F(LoginScreenTest, ChangingTheBrandWhileOfflineChangesNothing)
{
    // The gate has to be offline before callBrand() runs, since the brand change is refused on its
    // state.
    auto* gate = registerGate();
    gate->manualOnline.set(false);
    LoginScreen* s = open();
    QCoro::waitFor(s->callBrand());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Internet connection is not available")));
    EXPECT_TRUE(Session::instance().brandCodeSet);
    EXPECT_EQ(Session::instance().brandUuid, QStringLiteral("brand-1"));
    EXPECT_EQ(topName(), routes::login);
}

TEST_F(LoginScreenTest, TwoBackRequestsWithinTwoSecondsEndTheProgram)
{
    int exits = 0;
    LoginScreen* s = open(false, [&] { ++exits; });
    s->backRequested();
    EXPECT_TRUE(toasts().contains(QStringLiteral("Press back again to exit")));
    // Exactly 2000 ms is too late: this press counts as a new first one and restarts the wait. The
    // next comes 1999 ms after it and ends the program, so the gap must be below 2000 ms.
    clock.advance(2000);
    s->backRequested();
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Press back again to exit")));
    clock.advance(1999);
    s->backRequested();
    EXPECT_EQ(exits, 1);
}

TEST_F(LoginScreenTest, ASecondLoginTapReplacesTheSnackBarInsteadOfQueueingIt)
{
    // Both calls fail on empty fields and raise the same message. Were the second bar queued
    // behind the first, it would still be visible after the 1000 ms below.
    LoginScreen* s = open();
    QCoro::waitFor(s->callLogin());
    QCoro::waitFor(s->callLogin());
    clock.advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(ToastHost::visibleSnackBars(s), QStringList{});
}

TEST_F(LoginScreenTest, TheTillLayoutHasItsLinePicturesInTwoCorners)
{
    for (const LineCorner corner : {LineCorner::topRight, LineCorner::bottomLeft})
        EXPECT_FALSE(linePicture(corner, 320).isNull());
    LoginScreen* s = open();
    auto* top = s->findChild<QLabel*>(QStringLiteral("lineTop"));
    ASSERT_NE(top, nullptr);
    // QRect's right edge is left + width - 1, so a picture flush with the corner ends at width() -
    // 1.
    EXPECT_EQ(top->geometry().topRight(), QPoint(s->width() - 1, 0));
    // The picture must let clicks through to whatever lies beneath it.
    EXPECT_TRUE(top->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(LoginScreenTest, ThePasswordEyeShowsAndHidesThePassword)
{
    LoginScreen* s = open();
    QLineEdit* field = s->passwordField()->field();
    // Hidden characters show as bullets.
    field->setText(QStringLiteral("pw"));
    // displayText() is what the field paints; text() would return the plain password in either
    // mode.
    EXPECT_EQ(field->displayText(), QStringLiteral("\u2022\u2022"));
    EXPECT_EQ(s->passwordField()->field()->echoMode(), QLineEdit::Password);
    s->togglePasswordHidden();
    EXPECT_EQ(s->passwordField()->field()->echoMode(), QLineEdit::Normal);
}
