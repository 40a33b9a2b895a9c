#include "gate_menu_refresh.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"

#include <exception>

namespace tabrune {

void GateOpenedMenuRefresh::onOpened()
{
    if (sources_.isConnectedSlave && sources_.isConnectedSlave())
        return;
    const qint64 now = Clock::instance().nowMs();
    if (lastRefreshMs_ && now - *lastRefreshMs_ < 60000)
        return;
    lastRefreshMs_ = now;  // before the test below: the pause holds when nothing refreshes
    if (!sources_.menuControllerRegistered || !sources_.menuControllerRegistered() || !sources_.menuUpdate)
        return;
    try {
        sources_.menuUpdate();  // not awaited
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.becomeOnline.menuUpdate"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune
