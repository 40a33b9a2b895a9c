/*
 * Judges tapped cards and carries out the result. A tap adds its value to the controller's
 * selected cards and starts the comparison, which ends in signIn() on a match and otherwise in a
 * toast, startLockout() or logout(). The counts and the lock-out flag live in the controller, the
 * lock-out's end time here; saveLadder() copies them to the settings when a code is judged and
 * when a lock-out starts or ends. Steps that touch this object after a wait test the shared alive_
 * flag first.
 */
#include "features/lock/lock_screen_service.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/reset/app_reset_service.h"
#include "features/auth/login_controller.h"
#include "features/lock/idle_lock_service.h"
#include "features/lock/lock_code.h"
#include "features/lock/lockout_store.h"
#include "features/lock/sign_in_day_cycle.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/toasts.h"
#include "shared/widgets/plain_pages.h"

#include <QDebug>

#include <algorithm>

namespace tabrune {

namespace {
QWidget* screenFor(const QString& route)
{
    if (QWidget* screen = RouteRegistry::create(route))
        return screen;
    return new RoutePlaceholderPage(route);
}

// Replaces every screen with the tablet or phone screen of the pair.
void replaceAllWith(Navigator& nav, const QString& tablet, const QString& phone)
{
    const QString route = nav.layout() == LayoutKind::Tablet ? tablet : phone;
    nav.pushAndClear(screenFor(route), route);
}
}  // namespace

LockScreenService::LockScreenService(LoginController& controller, MenuListController& menu)
    : controller_(controller), menu_(menu)
{
}

// Waiting coroutines and timer ticks hold their own copy of the pointer, so they can still read
// the flag after the service is gone and stop there.
LockScreenService::~LockScreenService() { *alive_ = false; }

void LockScreenService::saveLadder()
{
    LockoutState state;
    state.wrongAttempts = controller_.wrongAttempts.get();
    state.lockoutCount = controller_.lockoutCount.get();
    // An end time is stored only while the lock-out flag is set, so callers update the flag and
    // blockedUntilMs_ before they call this.
    state.blockedUntilMs = controller_.isLockedOut.get() ? blockedUntilMs_ : 0;
    LockoutStore::save(state);  // not awaited; failures are reported there
}

void LockScreenService::onTapLock(int value)
{
    if (!LockCode::isValidCardValue(value)) {
        Utils::showToast(QString::fromLatin1(kInvalidCardMessage));
        return;
    }
    if (controller_.isLockedOut.get()) {
        Utils::showToast(QStringLiteral("Please wait %1 seconds").arg(controller_.lockoutSecondsLeft.get()));
        return;
    }
    QList<int> cards = controller_.selectedCards.get();
    if (cards.size() >= 3)
        return;  // lost: the comparison clears the choice shortly
    cards << value;
    controller_.selectedCards.set(cards);
    // A QCoro task runs at once up to its first wait, so with the third card the code is judged
    // and the counts are changed before this call returns.
    checkLockDetails();  // not awaited
}

QCoro::Task<> LockScreenService::checkLockDetails()
{
    const QList<int> cards = controller_.selectedCards.get();
    if (cards.size() != 3)
        co_return;
    const QString code = LockCode::format(cards);
    if (code.split(QLatin1Char('-')).size() != 3)
        co_return;
    const QString restaurant = controller_.restaurantDetail.get().uuid.value_or(QString());
    const QString digest = LockCode::digest(restaurant, code);
    std::optional<records::staff::RestaurentEmployeList> match;
    // Employees without a lock code are passed over; if two had the same digest, the first in the
    // list would be signed in.
    for (const auto& employee : controller_.employees.get())
        if (employee.lockCode && *employee.lockCode == digest) {
            match = employee;
            break;
        }

    if (match) {
        qDebug().noquote() << "[LOGIN-CODE] code matched";
        // The ladder goes back to its start before the delay, not after it, so the reset stands
        // even when the service ends during the wait.
        controller_.wrongAttempts.set(0);
        controller_.lockoutCount.set(0);
        saveLadder();
        const std::shared_ptr<bool> alive = alive_;
        co_await Clock::instance().delay(kClearDelayMs);
        if (!*alive)
            co_return;
        co_await signIn(*match);
        co_return;
    }

    // Traced through the counters: codes 1 and 2 give a toast; code 3 finds lockoutCount 0, and
    // startLockout() sets wrongAttempts to 0 and lockoutCount to 1. The sixth finds 1 and raises
    // it to 2, and the ninth finds 2 and leads to the logout.
    const int wrong = controller_.wrongAttempts.get() + 1;
    controller_.wrongAttempts.set(wrong);
    qDebug().noquote() << "[LOGIN-CODE] wrong code" << wrong << "lock-outs" << controller_.lockoutCount.get();
    if (wrong < 3) {
        Utils::showToast(QStringLiteral("Record not exist"));
    } else if (controller_.lockoutCount.get() == 0) {
        startLockout(kFirstLockoutSeconds);
    } else if (controller_.lockoutCount.get() == 1) {
        startLockout(kSecondLockoutSeconds);
    } else {
        Utils::showToast(QStringLiteral("Too many wrong attempts. Logging out..."));
        const std::shared_ptr<bool> alive = alive_;
        // The values are parameters because a coroutine copies those into its own frame; captures
        // would stay in the lambda object, which is gone once this block ends.
        auto later = [](std::shared_ptr<bool> alive, LockScreenService* self) -> QCoro::Task<> {
            co_await Clock::instance().delay(kLogoutDelayMs);
            if (*alive)
                co_await self->logout();
        };
        later(alive, this);  // not awaited
    }
    saveLadder();
    co_await clearSelectionLater();
}

QCoro::Task<> LockScreenService::clearSelectionLater()
{
    const std::shared_ptr<bool> alive = alive_;
    co_await Clock::instance().delay(kClearDelayMs);
    if (*alive)
        controller_.selectedCards.set({});
}

QCoro::Task<> LockScreenService::signIn(records::staff::RestaurentEmployeList employee)
{
    controller_.selectedCards.set({});
    const QString uuid = employee.uuid.value_or(QString());
    const QString first = employee.firstName.value_or(QString());
    const QString last = employee.lastName.value_or(QString());
    menu_.employeeName.set(first + QLatin1Char(' ') + last);
    menu_.employeeUuid.set(uuid);
    // The session is the process's; nothing of this service is touched after these waits (what
    // follows them is taken now).
    SignInDayCycle* dayCycle = dayCycle_;
    IdleLockService* idleLock = idleLock_;
    auto& session = Session::instance();
    const PrefResult a = co_await session.setEmployeeUuid(uuid);
    const PrefResult b = co_await session.setEmpFirstName(first);
    const PrefResult c = co_await session.setEmpLastName(last);
    // A failed write does not stop the sign-in: the first failure is reported and the home screen
    // still opens.
    for (const PrefResult& r : {a, b, c})
        if (!r.ok) {
            AppErrors::report(r.error, {}, QStringLiteral("LockScreenService.signIn"), ErrorSeverity::recoverable);
            break;
        }
    Navigator* nav = Navigator::instance();
    if (!nav)
        co_return;  // stored, but no screen to open: the idle lock stays off
    if (dayCycle)
        dayCycle->hydrate(uuid);
    replaceAllWith(*nav, routes::home, routes::homeMobile);
    // Armed last, after the home screen has replaced the sign-in screen, whose constructor disarms
    // the lock.
    if (idleLock)
        idleLock->arm();
}

void LockScreenService::startLockout(int seconds)
{
    controller_.isLockedOut.set(true);
    controller_.lockoutSecondsLeft.set(seconds);
    controller_.wrongAttempts.set(0);
    controller_.lockoutCount.set(controller_.lockoutCount.get() + 1);
    Utils::showToast(QStringLiteral("Too many wrong attempts. Try again in %1 seconds.").arg(seconds));
    // The countdown shows s down to 0 and ends on the tick after 0: s + 1 seconds in all.
    blockedUntilMs_ = Clock::instance().nowMs() + (qint64(seconds) + 1) * 1000;
    saveLadder();
    runCountdown(seconds);
}

// Shows the given second and starts a one-second timer; its tick shows the next lower second
// through this same method or, at 0, ends the lock-out. From 30, the 30th tick shows 0 and the
// 31st ends it, in step with the end time startLockout() stores.
void LockScreenService::runCountdown(int seconds)
{
    controller_.lockoutSecondsLeft.set(seconds);
    const std::shared_ptr<bool> alive = alive_;
    controller_.lockoutTimer = Clock::instance().startTimer(1000, [this, alive] {
        if (!*alive)
            return;
        const int left = controller_.lockoutSecondsLeft.get();
        if (left < 1) {
            controller_.lockoutTimer.reset();
            controller_.isLockedOut.set(false);
            blockedUntilMs_ = 0;
            saveLadder();
            Utils::showToast(QStringLiteral("You can try again now."));
            return;
        }
        runCountdown(left - 1);
    });
}

QCoro::Task<> LockScreenService::restoreLadder()
{
    if (restored_)
        co_return;
    // Set before the wait, so a second call made during the read does not start another one.
    restored_ = true;
    const std::shared_ptr<bool> alive = alive_;
    const qint64 now = Clock::instance().nowMs();
    const LockoutState state = co_await LockoutStore::load(now);
    if (!*alive || controller_.isLockedOut.get())
        co_return;
    // Codes may have been judged while the settings were read, so the higher count wins and the
    // stored one cannot lower it.
    controller_.wrongAttempts.set(std::max(controller_.wrongAttempts.get(), state.wrongAttempts));
    controller_.lockoutCount.set(std::max(controller_.lockoutCount.get(), state.lockoutCount));
    if (state.blockedUntilMs > now) {
        const qint64 remaining = state.blockedUntilMs - now;
        blockedUntilMs_ = state.blockedUntilMs;
        controller_.isLockedOut.set(true);
        // Rounds the remaining time up to whole seconds and takes off the tick that follows 0:
        // 12,400 ms gives 13 - 1 = 12, which ends on the 13th tick. With 500 ms left it starts at
        // 0 and ends on the first.
        runCountdown(static_cast<int>(std::max<qint64>(0, (remaining + 999) / 1000 - 1)));
    }
}

QCoro::Task<> LockScreenService::logout()
{
    const std::shared_ptr<bool> alive = alive_;
    if (dayCycle_)
        dayCycle_->stop();
    const ResetOutcome outcome = co_await AppResetService::logout();
    if (!outcome.ok)
        AppErrors::report(outcome.error, {}, QStringLiteral("LockScreenService.logout"), ErrorSeverity::recoverable);
    // Uses no member, so it can run before the alive_ test; it also runs when the reset has
    // failed.
    co_await LockoutStore::clear();
    Navigator* nav = Navigator::instance();
    if (!*alive || !nav)
        co_return;
    // The fresh controller comes first, so that the login screen built next follows it (its brand,
    // the device id its sign-in reads, the pairing by code). Renewing the controller ends this
    // service too: nothing of it is touched after this.
    if (logins_)
        logins_->renew();
    replaceAllWith(*nav, routes::login, routes::loginMobile);
}

}  // namespace tabrune
