/*
 * Plays the employee lock screen from tapped cards to sign-in or lock-out, using the real
 * controller, navigator, idle lock and session on a manual clock. Three taps form a code that is
 * compared with the employees' stored digests. A match opens the home screen and arms the idle
 * lock, while wrong codes climb a ladder of a 30 second wait, a 60 second wait and a logout. The
 * state lives in the controller of the login slot, which the logout and the simulated restart
 * replace, so the tests ask the slot for it again.
 */
#include "core/network/network_fixture.h"
#include "support/async_helpers.h"

#include "core/navigation/navigator.h"
#include "data/reset/app_reset_service.h"
#include "features/auth/auth_screens.h"
#include "features/auth/login_controller.h"
#include "features/lock/idle_lock_service.h"
#include "features/lock/lock_code.h"
#include "features/lock/lock_screen_service.h"
#include "features/lock/lock_side.h"
#include "features/lock/lockout_store.h"
#include "features/lock/sign_in_day_cycle.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/toasts.h"
#include "support/navigator_window.h"
#include "support/login_slot.h"
#include "support/installed_cart.h"
#include "features/access/drawer_access.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace tabrune;
using Json = nlohmann::ordered_json;
using records::staff::RestaurentEmployeList;

namespace {

// The digests of the employees are built with this uuid, and prepareController gives the
// restaurant the same one. If the two differed, no code would match.
const QString kRestaurant = QStringLiteral("r-1");

// Stores the digest of the code and not the code itself, as the comparison expects.
RestaurentEmployeList employee(const char* uuid, const char* first, const char* last, const QString& code)
{
    return RestaurentEmployeList::fromJson(
        Json{{"uuid", uuid}, {"firstName", first}, {"lastName", last},
             {"lockCode", LockCode::digest(kRestaurant, code).toStdString()}});
}

class LockScreenServiceTest : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        idleLock.timeoutSource = [] { return std::optional<qint64>(300'000); };
        window = tabrune::test::navigatorWindow(navigator);
        // A screen lies at the bottom from the start, so a later depth of 1 proves that it was
        // replaced and not just covered.
        navigator->push(new QWidget, QStringLiteral("WelcomeScreen"));
        window->resize(1280, 720);
        window->show();
        prepareController();
    }
    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
        // The service keeps plain pointers to members of this fixture, so they are cleared before
        // those members are destroyed.
        LockSide::of(test::logins().current()).screen().setDayCycle(nullptr);
        LockSide::of(test::logins().current()).screen().setIdleLock(nullptr);
        NetworkFixture::TearDown();
    }
    // Connects whatever controller the slot holds now. The restart test calls it a second time,
    // because a renewed controller starts without these links.
    void prepareController()
    {
        LoginController& c = test::logins().current();
        c.restaurantDetail.set(records::venue::RestaurentDetailModel::fromJson(Json{{"uuid", "r-1"}}));
        LockSide::of(c).screen().setDayCycle(&dayCycle);
        // The sign-in screen hands the sign-in the till's idle lock.
        LockSide::of(c).screen().setIdleLock(&idleLock);
        // ... and the slot the lock-out logout renews.
        LockSide::of(c).screen().setLogins(&test::logins());
        // The second employee has an empty last name, to show how the full name is joined in that
        // case.
        c.employees.set({employee("e-ann", "Ann", "Lee", "01-02-03"), employee("e-bo", "Bo", "", "05-05-05")});
    }
    LoginController& controller() { return test::logins().current(); }
    void tap(std::initializer_list<int> cards)
    {
        for (int card : cards)
            LockSide::of(controller()).onTapLock(card);
        QApplication::processEvents();
    }
    // Three cards, then the half second after which the choice is cleared.
    void enter(std::initializer_list<int> cards)
    {
        // Without the wait the chosen cards would still fill all three places, and the first tap
        // of the next code would be lost.
        tap(cards);
        clock.advance(LockScreenService::kClearDelayMs);
        ASSERT_TRUE(test::drainPosted());
    }
    QStringList toasts() { return ToastHost::visibleToasts(window.get()); }
    QString topRoute() { return navigator->top() ? navigator->top()->objectName() : QString(); }

    IdleLockService idleLock;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    int dayCycleStops = 0;
    // The day cycle the sign-in service is given: counts the stops.
    struct StopCounter final : SignInDayCycle {
        int& stops;
        explicit StopCounter(int& s) : stops(s) {}
        void pause() override {}
        void resume() override {}
        void stop() override { ++stops; }
        void hydrate(const QString&) override {}
    };
    // It keeps a reference to the counter declared above it, so the counter must stay first.
    StopCounter dayCycle{dayCycleStops};
};

TEST_F(LockScreenServiceTest, AMatchingCodeSignsTheEmployeeInOpensHomeAndArmsTheIdleLock)
{
    tap({1, 2, 3});
    EXPECT_EQ(controller().selectedCards.get(), (QList<int>{1, 2, 3}));
    // The fourth tap comes before the clear delay has passed, while three cards are still chosen.
    tap({4});  // a fourth tap is lost
    EXPECT_EQ(controller().selectedCards.get().size(), 3);
    clock.advance(LockScreenService::kClearDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return Session::instance().employeeUuid == QLatin1String("e-ann"); }));
    // Arming is waited for separately, since the sign-in runs in several steps and the session is
    // filled before it ends.
    ASSERT_TRUE(test::waitUntil([&] { return idleLock.isArmed(); }));
    EXPECT_EQ(Session::instance().empFirstName, QStringLiteral("Ann"));
    EXPECT_EQ(Session::instance().empLastName, QStringLiteral("Lee"));
    EXPECT_EQ(tabrune::test::cart().employeeName.get(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(tabrune::test::cart().employeeUuid.get(), QStringLiteral("e-ann"));
    EXPECT_TRUE(controller().selectedCards.get().isEmpty());
    EXPECT_EQ(navigator->depth(), 1);  // every screen replaced by the home screen
    // The route is read from a property of the screen on top, which names the home screen.
    EXPECT_EQ(navigator->top()->property("tabruneRoute").toString(), QStringLiteral("TabScreen"));
}

TEST_F(LockScreenServiceTest, TheSameCardThreeTimesFormsACodeAndAMissingPartStaysInTheName)
{
    enter({5, 5, 5});
    ASSERT_TRUE(test::waitUntil([&] { return Session::instance().employeeUuid == QLatin1String("e-bo"); }));
    // First and last name are joined with a space without trimming, so an empty last name leaves
    // the space at the end.
    EXPECT_EQ(tabrune::test::cart().employeeName.get(), QStringLiteral("Bo "));
}

TEST_F(LockScreenServiceTest, TheLadderThirtySixtyThenLogoutAndTheLoginScreen)
{
    enter({9, 9, 9});
    EXPECT_TRUE(toasts().contains(QStringLiteral("Record not exist")));
    enter({9, 9, 8});
    EXPECT_EQ(controller().wrongAttempts.get(), 2);
    enter({9, 8, 8});
    EXPECT_TRUE(controller().isLockedOut.get());
    EXPECT_EQ(controller().lockoutCount.get(), 1);
    // The third wrong code turns the attempts into one lock-out: the lock-out count goes to 1 and
    // the attempts start again at 0.
    EXPECT_EQ(controller().wrongAttempts.get(), 0);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Too many wrong attempts. Try again in 30 seconds.")));

    // Locked out: a tap only asks to wait.
    tap({1});
    EXPECT_TRUE(controller().selectedCards.get().isEmpty());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Please wait 30 seconds")));

    // The countdown runs from 30 to 0 and ends on the tick after 0: 31 seconds after the start.
    clock.advance(30'000 - LockScreenService::kClearDelayMs);
    // The lock-out began with the third tap, and enter() then moved the clock by the clear delay.
    // Taking that delay off the 30,000 ms lands exactly 30 seconds after the tap, where the
    // counter shows 0 but the lock-out still holds.
    EXPECT_EQ(controller().lockoutSecondsLeft.get(), 0);
    EXPECT_TRUE(controller().isLockedOut.get());
    clock.advance(1000);
    EXPECT_FALSE(controller().isLockedOut.get());
    EXPECT_TRUE(toasts().contains(QStringLiteral("You can try again now.")));

    for (int i = 0; i < 3; ++i)
        enter({7, 7, 7});
    EXPECT_TRUE(controller().isLockedOut.get());
    // The second series doubles the wait because the lock-out count was kept when the first one
    // ended.
    EXPECT_EQ(controller().lockoutSecondsLeft.get(), 60);
    EXPECT_EQ(controller().lockoutCount.get(), 2);
    // The wait needs 61 seconds for the same reason the first needed 31: it ends on the tick after
    // 0.
    clock.advance(61'000);
    EXPECT_FALSE(controller().isLockedOut.get());

    // The login screen the logout opens is the real one, built on the slot's controller of now.
    registerAuthScreens(AuthServices{&test::logins()});
    QCoro::waitFor(Session::instance().setBrandName(QStringLiteral("Kelvor")));
    // The session is marked as logged in first, so that the later check for false can only be met
    // by the logout.
    QCoro::waitFor(Session::instance().setLoggedIn(true));
    for (int i = 0; i < 3; ++i)
        enter({7, 7, 7});
    EXPECT_TRUE(toasts().contains(QStringLiteral("Too many wrong attempts. Logging out...")));
    // The pointer turns null when its object is destroyed, which shows that the old controller is
    // really gone and not just unused.
    QPointer<LoginController> before(&controller());
    clock.advance(LockScreenService::kLogoutDelayMs);
    ASSERT_TRUE(test::waitUntil([&] { return before.isNull(); }));
    // A fresh controller took its place in the slot the staff list's readers are linked to.
    EXPECT_EQ(DrawerAccess::Link::current(), &test::logins());
    EXPECT_EQ(test::logins().current().wrongAttempts.get(), 0);
    EXPECT_EQ(dayCycleStops, 1);
    EXPECT_FALSE(Session::instance().loggedIn);
    EXPECT_EQ(navigator->top()->property("tabruneRoute").toString(), QStringLiteral("LoginScreen"));
    // The stored ladder must be wiped as well, or the next start would bring back the old counts.
    EXPECT_EQ(QCoro::waitFor(LockoutStore::load(clock.nowMs())), LockoutState{});
    // The next controller starts the ladder afresh.
    EXPECT_EQ(test::logins().current().lockoutCount.get(), 0);
    // The login screen follows the fresh controller: it copies the kept brand into it.
    EXPECT_TRUE(test::waitUntil([] { return test::logins().current().brandName.get() == QLatin1String("Kelvor"); }));
}

TEST_F(LockScreenServiceTest, AMatchBeforeTheLogoutStartsTheLadderAfresh)
{
    for (int i = 0; i < 3; ++i)
        enter({9, 9, 9});
    clock.advance(31'000);
    enter({9, 9, 9});
    // The second series is at its first wrong code: one finished lock-out and one attempt. A match
    // has to clear both numbers, not just the attempts.
    EXPECT_EQ(controller().lockoutCount.get(), 1);
    EXPECT_EQ(controller().wrongAttempts.get(), 1);
    enter({1, 2, 3});
    EXPECT_EQ(controller().lockoutCount.get(), 0);
    EXPECT_EQ(controller().wrongAttempts.get(), 0);
}

TEST_F(LockScreenServiceTest, EveryCodeIsWrongWhileNoEmployeesAreLoaded)
{
    // An empty staff list is not a special case: a code that normally signs Ann in counts as a
    // wrong attempt.
    controller().employees.set({});
    enter({1, 2, 3});
    EXPECT_EQ(controller().wrongAttempts.get(), 1);
    EXPECT_TRUE(Session::instance().employeeUuid.isEmpty());
}

TEST_F(LockScreenServiceTest, ACardValueNoCardMayHoldGivesAClearMessageAndIsNotTaken)
{
    // The values lie just outside the range 0 to 999 on either side, plus one far below it. They
    // are refused at the tap, so they never take one of the three places.
    for (int value : {-1, 1000, -2147483647})
        LockSide::of(controller()).onTapLock(value);
    EXPECT_TRUE(controller().selectedCards.get().isEmpty());
    EXPECT_TRUE(toasts().contains(QString::fromLatin1(LockScreenService::kInvalidCardMessage)));
}

TEST_F(LockScreenServiceTest, ARunningLockOutAndTheCountsSurviveARestart)
{
    for (int i = 0; i < 3; ++i)
        enter({9, 9, 9});
    clock.advance(10'000);
    enter({9, 9, 9});  // one wrong code of the next series... while locked out it is refused
    ASSERT_TRUE(controller().isLockedOut.get());
    ASSERT_TRUE(test::drainPosted());

    // The till restarts: a new controller, the settings read again.
    test::logins().renew();
    SharedPref::unload();
    QCoro::waitFor(SharedPref::warmUp(dir.filePath(QStringLiteral("preferences.ini"))));
    prepareController();
    // The links are set before the ladder is restored, because a restored lock-out starts counting
    // down at once.
    QCoro::waitFor(LockSide::of(controller()).restoreLockLadder());
    EXPECT_TRUE(controller().isLockedOut.get());
    EXPECT_EQ(controller().lockoutCount.get(), 1);
    const int left = controller().lockoutSecondsLeft.get();
    // About 11 seconds have passed: 10 from the clock and two clear delays of half a second. That
    // leaves 19 of the 30, and the check allows one second for rounding.
    EXPECT_GE(left, 19);
    EXPECT_LE(left, 20);
    // One second more than the counter shows, since the lock-out ends on the tick after 0.
    clock.advance((left + 1) * 1000);
    EXPECT_FALSE(controller().isLockedOut.get());
}

}  // namespace
