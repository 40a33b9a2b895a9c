/*
 * Sends the till's status report to the back office, either on a timer tick or when the
 * Online/Offline switch changes. Both paths meet in sendReport, which runs sendChecked and turns
 * standard exceptions into recoverable error reports. Ticks pass through runTick first, where
 * busy_ keeps them from overlapping, while the switch path skips those checks. Each report holds
 * its own reference to the shared sources and can finish after the worker is gone; alive_ tells a
 * resumed tick whether the members still exist.
 */
#include "features/device/device_detail_update_worker.h"

#include "core/errors/app_errors.h"
#include "core/network/connectivity_service.h"
#include "core/network/network_gate.h"
#include "core/network/relay_policy.h"
#include "core/session/session.h"
#include "data/repositories/server_repositories.h"

#include <QDebug>
#include <nlohmann/json.hpp>

namespace tabrune {

namespace {
QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QCoro::Task<> sendChecked(std::shared_ptr<const DeviceDetailUpdateWorker::Sources> sources, bool online, QString trigger)
{
    // The session is loaded here in case nothing has loaded it yet; a failed load throws, and
    // sendReport turns that into an error report.
    auto& session = Session::instance();
    if (!session.isLoaded) {
        const PrefResult loaded = co_await session.load();
        if (!loaded.ok)
            throw std::runtime_error(("the session could not be read: " + loaded.error).toStdString());
    }
    const bool loggedIn = session.loggedIn;
    const bool hasToken = !session.authToken.isEmpty();
    const QString till = session.serverDeviceId;
    // An unpaired or logged-out till is an expected state, so it is logged and the coroutine ends
    // normally instead of throwing.
    if (!loggedIn || !hasToken || till.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[DEVICE-DETAIL] %1 skipped: not paired/logged in (loggedIn %2, token %3, "
                                             "till %4)")
                                  .arg(trigger, yesNo(loggedIn), yesNo(hasToken), yesNo(!till.isEmpty()));
        co_return;
    }
    QString machine = session.deviceId;
    // The session's own identifier wins; the callback is asked only when that is empty and a
    // callback was given.
    if (machine.isEmpty() && sources->deviceId) {
        auto asked = sources->deviceId();
        machine = co_await std::move(asked);
    }
    if (machine.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[DEVICE-DETAIL] %1 skipped: no device id").arg(trigger);
        co_return;
    }
    const QString version =
        sources->appVersionText ? sources->appVersionText() : QString();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["deviceId"] = machine.toStdString();
    body["platform"] = "Android";
    body["appVersion"] = (version.isEmpty() ? QStringLiteral("0.0.0") : version).toStdString();
    body["deviceSetupUuid"] = till.toStdString();
    body["online"] = online;
    // Through the master on a slave that reaches it; straight to the back office when the master
    // cannot carry calls now and this till could call the back office itself.
    const QString text = QString::fromStdString(body.dump());
    // The body is captured by value as finished text, so the call owns what it sends whichever
    // route carries it.
    auto call = RelayPolicy::read<ApiResponse>([text] { return SyncRepository::updateDeviceDetail(text); });
    const ApiResponse answer = co_await std::move(call);
    qDebug().noquote() << QStringLiteral("[DEVICE-DETAIL] %1 sent online=%2: %3 %4 %5")
                              .arg(trigger, yesNo(online))
                              .arg(answer.statusCode)
                              .arg(yesNo(answer.status), answer.message);
}
}  // namespace

void DeviceDetailUpdateWorker::start()
{
    // A second start must not arm the timer again, which would replace the pending one and put the
    // next report off by a full interval.
    if (running_)
        return;
    running_ = true;
    schedule();
}

void DeviceDetailUpdateWorker::schedule()
{
    timer_ = Clock::instance().startTimer(kIntervalMs, [this] {
        if (!running_)
            return;
        schedule();  // the next tick, whatever this one does
        runTick();   // not awaited
    });
}

void DeviceDetailUpdateWorker::stop()
{
    // Dropping the timer cancels the pending tick only; a report already under way runs to its
    // end.
    timer_.reset();
    running_ = false;
}

QCoro::Task<> DeviceDetailUpdateWorker::runTick()
{
    if (busy_ || !running_)
        co_return;
    if (ConnectivityService* connectivity = sources_->connectivity; connectivity && !connectivity->isOnline.get())
        co_return;
    if (NetworkGate* gate = NetworkGate::instance(); gate && !gate->manualOnline.get())
        co_return;
    busy_ = true;
    // The flag is copied before the await because the destructor sets it to false; after that,
    // writing busy_ would touch a destroyed worker.
    const std::shared_ptr<bool> alive = alive_;
    co_await send(true, QStringLiteral("tick"));  // never throws
    if (*alive)
        busy_ = false;
}

QCoro::Task<> DeviceDetailUpdateWorker::send(bool online, QString trigger) const
{
    return sendReport(sources_, online, std::move(trigger));
}

QCoro::Task<> DeviceDetailUpdateWorker::sendReport(std::shared_ptr<const Sources> sources, bool online, QString trigger)
{
    try {
        // trigger is copied here and not moved, since the handler below still needs its text.
        co_await sendChecked(std::move(sources), online, trigger);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("DeviceDetailUpdateWorker._send(%1)").arg(trigger),
                          ErrorSeverity::recoverable);
    }
}

void DeviceDetailUpdateWorker::reportNetworkMode(bool online) const
{
    // Only the sources pointer and the state are captured, not the worker itself, so this call
    // does not depend on the worker's lifetime.
    NetworkGate::ignoringSwitchVoid(
        [sources = sources_, online]() -> QCoro::Task<> { return sendReport(sources, online, QStringLiteral("switch")); });
}

}  // namespace tabrune
