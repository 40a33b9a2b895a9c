#pragma once
// What the employee sign-in needs of the trading day, handed to the sign-in screens and the
// sign-in service when they are built: the automatic day cycle rests while a sign-in screen is
// shown and stops before the lock-out logout, and a signed-in employee's open day is loaded from
// the back office. The cash-up builds the object behind it; a till without one passes none.

#include <QString>

#include <functional>

namespace tabrune {

class MenuListController;

class SignInDayCycle {
public:
    virtual ~SignInDayCycle() = default;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // Loads the employee's open day (not awaited).
    virtual void hydrate(const QString& employeeUuid) = 0;
};

class IdleLockService;
class LoginSlot;

// What the sign-in screens are built with.
struct SignInServices {
    SignInDayCycle* dayCycle = nullptr;
    // The till's idle lock: disarmed while the sign-in screen shows, armed by a sign-in.
    IdleLockService* idleLock = nullptr;
    // Where the sign-in controller of now is found (the lock-out logout renews it).
    LoginSlot* logins = nullptr;
    std::function<void()> closeApplication;  // the second back within two seconds
    // The start's cart and menu controller: the sign-in hands it the stored restaurant detail.
    MenuListController* cart = nullptr;
};

}  // namespace tabrune
