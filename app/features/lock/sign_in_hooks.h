#pragma once
// What the employee sign-in reaches in areas that are not part of this one: the automatic day
// cycle (paused while the sign-in screen shows, stopped before the lock-out logout), the
// load of the employee's open trading day, and closing the application. The start-up points
// them at the real operations; an unset hook does nothing.

#include <QString>

#include <functional>

namespace tabrune {

struct SignInHooks {
    std::function<void()> pauseDayCycle;
    std::function<void()> resumeDayCycle;
    std::function<void()> stopDayCycle;
    std::function<void(QString employeeUuid)> hydrateDay;  // not awaited
    std::function<void()> closeApplication;

    static SignInHooks& instance()
    {
        static SignInHooks hooks;
        return hooks;
    }
    static void run(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
};

}  // namespace tabrune
