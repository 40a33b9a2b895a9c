#pragma once
// Tells the back office, every ten minutes and whenever the till's Online/Offline switch
// changes, that this till exists: its machine identifier, the application version it runs,
// its device in the restaurant's account and whether it is online. Registered permanently at
// start-up; the Online/Offline switch calls `reportNetworkMode`.
//
// The body, keys in this order: "deviceId" (machine identifier), "platform" (the fixed text
// "Android", which the back office files every till under), "appVersion" (the running version
// as text), "deviceSetupUuid" (the till's device in the account) and "online".

#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tabrune {

class ConnectivityService;

class DeviceDetailUpdateWorker {
public:
    static constexpr qint64 kIntervalMs = 600'000;

    // What the report asks of the areas above: the running application's version text, and the
    // machine identifier when the session holds none yet (the sign-in area's device id). An
    // empty one gives "0.0.0" and skips the report, respectively.
    struct Sources {
        std::function<QString()> appVersionText;
        std::function<QCoro::Task<QString>()> deviceId;
        // The platform's view of the link: no tick runs while it says offline (none: not asked).
        ConnectivityService* connectivity = nullptr;
    };

    explicit DeviceDetailUpdateWorker(Sources sources)
        : sources_(std::make_shared<const Sources>(std::move(sources)))
    {
    }
    ~DeviceDetailUpdateWorker()
    {
        *alive_ = false;
        stop();
    }
    DeviceDetailUpdateWorker(const DeviceDetailUpdateWorker&) = delete;
    DeviceDetailUpdateWorker& operator=(const DeviceDetailUpdateWorker&) = delete;

    // Starts the periodic report once; the first goes out one interval after the start.
    void start();
    void stop();
    bool isRunning() const { return running_; }
    bool isBusy() const { return busy_; }

    // One periodic report (skipped while the previous one runs, without a connection or
    // while the till is switched Offline).
    QCoro::Task<> runTick();
    // One report with the given online state; `trigger` ("tick" or "switch") names it in the
    // log. Never throws: failures are reported.
    // A report may outlive the worker.
    QCoro::Task<> send(bool online, QString trigger) const;
    // The switch changed: reports the new state even while switched Offline. Not awaited.
    void reportNetworkMode(bool online) const;

private:
    void schedule();
    static QCoro::Task<> sendReport(std::shared_ptr<const Sources> sources, bool online, QString trigger);

    bool running_ = false;
    bool busy_ = false;
    std::shared_ptr<const Sources> sources_;
    std::unique_ptr<ClockTimer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // a report may outlive the worker
};

}  // namespace tabrune
