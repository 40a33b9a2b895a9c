#include "start/gate_menu_refresh.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"

#include <exception>

namespace tabrune {

namespace {

// The refresh runs on by itself; a failure on its way is reported here.
QCoro::Task<> reportingFailure(QCoro::Task<> refresh)
{
    try {
        co_await std::move(refresh);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.becomeOnline.menuUpdate"), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("main.becomeOnline.menuUpdate"),
                          ErrorSeverity::recoverable);
    }
}

}  // namespace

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
        auto refreshing = reportingFailure(sources_.menuUpdate());  // not awaited
        Q_UNUSED(refreshing);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("main.becomeOnline.menuUpdate"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune
