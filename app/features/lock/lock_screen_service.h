#pragma once
// Who signs in on the employee sign-in screen: the tapped picture cards form a lock code, its
// digest with the restaurant's uuid is compared with the lock codes the back office keeps
// per employee, and a match signs that employee in, opens the home screen and arms the idle
// lock. Wrong codes climb a ladder: after three, a lock-out of 30 seconds; three more, 60
// seconds; three more, the restaurant account is signed out of this till.
//
// Everything the service decides is written into the sign-in controller's values, from which
// the screen redraws. The ladder (counts and the running lock-out's end) is also kept in the
// settings, so a restart of the till resumes it.

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tabrune {

class IdleLockService;
class LoginController;
class LoginSlot;
class MenuListController;
class SignInDayCycle;

namespace records::staff {
struct RestaurentEmployeList;
}

class LockScreenService {
public:
    static constexpr qint64 kClearDelayMs = 500;
    static constexpr qint64 kLogoutDelayMs = 1000;
    static constexpr int kFirstLockoutSeconds = 30;
    static constexpr int kSecondLockoutSeconds = 60;

    LockScreenService(LoginController& controller, MenuListController& menu);
    ~LockScreenService();
    LockScreenService(const LockScreenService&) = delete;
    LockScreenService& operator=(const LockScreenService&) = delete;

    // A tapped card (its value). A value no card may hold gives a clear message.
    void onTapLock(int value);
    // Compares the code when three cards are chosen.
    QCoro::Task<> checkLockDetails();
    void startLockout(int seconds);
    // Takes up the ladder kept in the settings (at the controller's creation).
    QCoro::Task<> restoreLadder();
    // Signs the restaurant account out of this till and opens the login screen.
    QCoro::Task<> logout();
    // The day cycle of the sign-in screen that uses this service (none: no day cycle).
    void setDayCycle(SignInDayCycle* dayCycle) { dayCycle_ = dayCycle; }
    // The idle lock a sign-in arms (the sign-in screen's).
    void setIdleLock(IdleLockService* idleLock) { idleLock_ = idleLock; }
    // Where the lock-out logout renews the sign-in controller (the sign-in screen's).
    void setLogins(LoginSlot* logins) { logins_ = logins; }

    static constexpr const char* kInvalidCardMessage =
        "This picture card cannot be used. Please ask a manager to check the lock pictures.";

private:
    QCoro::Task<> signIn(records::staff::RestaurentEmployeList employee);
    QCoro::Task<> clearSelectionLater();
    void runCountdown(int seconds);
    void saveLadder();

    LoginController& controller_;
    MenuListController& menu_;
    SignInDayCycle* dayCycle_ = nullptr;
    IdleLockService* idleLock_ = nullptr;
    LoginSlot* logins_ = nullptr;
    qint64 blockedUntilMs_ = 0;  // wall-clock end of the running lock-out, 0 when none
    bool restored_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // delayed steps may outlive the service
};

}  // namespace tabrune
