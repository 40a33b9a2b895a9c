/*
 * Checks where the splash screen leads after two seconds, that leaving it early stops the
 * redirect, and how its logo follows the stored path. The redirect is read from the session, so
 * each case writes the session first and then shows a new splash, with the clock stepped to just
 * before and exactly onto the limit.
 */
#include "features/auth/auth_fixture.h"

#include "core/navigation/route_names.h"
#include "features/auth/auth_screens.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/splash_screen.h"

#include <QDir>
#include <QImage>

using namespace tabrune;

namespace {
class SplashTest : public AuthFixture {
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        registerAuthScreens(AuthServices{&test::logins()});
    }
};
}  // namespace

TEST_F(SplashTest, AfterTwoSecondsTheTillResumesAtTheStepItReached)
{
    struct Case {
        bool loggedIn;
        const char* device;
        bool details;
        QString route;
    };
    // The first missing step wins: without a login the route is login, although a device and
    // details are present. Then an empty device id leads to the device choice, and missing details
    // lead to the first sync.
    const std::vector<Case> cases = {
        {false, "d-1", true, routes::login},
        {true, "", true, routes::deviceChoice},
        {true, "d-1", true, routes::welcome},
        {true, "d-1", false, routes::firstSync},
    };
    for (const auto& c : cases) {
        Session& s = Session::instance();
        QCoro::waitFor(s.setBrandCodeSet(true));
        QCoro::waitFor(s.setBrandUuid(QStringLiteral("brand-1")));
        QCoro::waitFor(s.setLoggedIn(c.loggedIn));
        QCoro::waitFor(s.setServerDeviceId(QString::fromLatin1(c.device)));
        QCoro::waitFor(s.setIsDetailFound(c.details));
        navigator->pushAndClear(new SplashScreen(controller()), routes::splash);
        // At 1999 ms the splash must still be on top; the one millisecond below completes the
        // 2000.
        clock.advance(1999);
        EXPECT_EQ(topName(), routes::splash);
        clock.advance(1);
        EXPECT_EQ(topName(), c.route);
    }
}

TEST_F(SplashTest, LeavingEarlyCancelsTheRedirect)
{
    navigator->pushAndClear(new SplashScreen(controller()), routes::splash);
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("other"));
    navigator->pushAndClear(other, QStringLiteral("other"));
    // Runs the pending deletion of the splash. The 5000 ms that follow would have fired its
    // redirect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.advance(5000);
    EXPECT_EQ(topName(), QStringLiteral("other"));
}

TEST_F(SplashTest, TheLogoFollowsTheStoredPathAndFallsBackWhenItCannotBeRead)
{
    QImage image(40, 10, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString good = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(good));
    // The folder is made first because QImage::save() does not create missing ones.
    QDir(dir.path()).mkpath(QStringLiteral("o'brien"));
    const QString quoted = dir.filePath(QStringLiteral("o'brien/logo.png"));
    ASSERT_TRUE(image.save(quoted));

    QCoro::waitFor(Session::instance().setBrandLogo(QStringLiteral("File: '") + good + QStringLiteral("'")));
    auto* splash = new SplashScreen(controller());
    navigator->pushAndClear(splash, routes::splash);
    auto* logo = splash->findChild<BrandLogoView*>();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->showsFallback());  // before the copy after the first frame
    // The picture appears some time after the splash is shown, so the test waits instead of
    // reading once.
    ASSERT_TRUE(test::waitUntil([&] { return !logo->showsFallback(); }));

    // An apostrophe in the folder's name is cleaned away with the quotes: the fallback shows.
    controller().brandLogo.set(QStringLiteral("File: '") + quoted + QStringLiteral("'"));
    // Checked without waiting, so the switch back to the fallback must happen as soon as the path
    // is set.
    EXPECT_TRUE(logo->showsFallback());
}
