#pragma once
// Sends the stored print jobs to the printers: up to four lanes at once, one per printer,
// each printing its printer's jobs oldest first. A job ends PRINTED or FAILED; progress is
// written after every copy. A job whose sender stopped updating it for 90 s (the till was
// killed mid-send) is closed as failed by the reaper, so it is never printed twice unmarked.

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "domain/entities/print/print_job.h"
#include "features/print_queue/printer_transport.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tabrune::kitchen {

class PrintFailureToast;

struct PrintWorkerConfig {
    int maxLanes = 4;
    qint64 heartbeatMs = 15000;
    qint64 staleAfterMs = 90000;
    // How long a stop waits for the lanes still sending to finish their jobs.
    qint64 stopGraceMs = 2000;
    // The first reap and drain after start: at once (0), or after this many ms of the clock
    // (the till's start opens the database only once its first screen is up).
    qint64 firstPassDelayMs = 0;
    TransportConfig transport;
};

class PrintQueueWorker {
public:
    // `failures` (when given) hears of each job that could not be sent.
    explicit PrintQueueWorker(DatabaseHelper& helper = DatabaseHelper::instance(), PrintWorkerConfig config = {},
                              PrintFailureToast* failures = nullptr);
    ~PrintQueueWorker();

    // Reaps, arms the 15-second heartbeat and drains. Later calls do nothing until stop().
    QCoro::Task<> start();
    // Stops at once: no heartbeat, no further claim. A lane still sending finishes its job by
    // itself.
    void stop();
    // Stops, then waits up to `stopGraceMs` for the lanes still sending to record their jobs; a
    // lane still sending after that is left to the reaper (its job stays PROCESSING). The till's
    // end runs this, so a ticket on its way to the printer is not closed as stale at the next
    // start.
    QCoro::Task<> stopAndFinishSending();
    // Drains now (after every store of the queue).
    void kick();
    int activeLanes() const;
    bool started() const { return started_; }

    // Whether the shop network is there (the platform's connectivity check unless replaced);
    // without it every claimed job fails "E_NO_NETWORK", except one for a printer on a loopback
    // address, which needs no network.
    std::function<QCoro::Task<bool>()> lanAvailable;
    // Called when a send failed (the failure notice).
    std::function<void(const records::print::PrintJob&)> onSendFailed;

    // Closes jobs whose sender stopped updating them; the count (reported, never thrown).
    QCoro::Task<qint64> reap();

private:
    struct Lane;
    void drain();
    QCoro::Task<> runLane(Lane* lane);
    QCoro::Task<> process(const records::print::PrintJob& job);
    void armHeartbeat();
    // The application back in front drains at once; its end stops the worker.
    void followLifecycle();
    QString printerKey(const records::print::PrintJob& job) const;

    DatabaseHelper& helper_;
    PrintWorkerConfig config_;
    TcpPrinterTransport transport_;
    QHash<QString, Lane*> lanes_;  // each lane is owned by its loop
    std::unique_ptr<ClockTimer> heartbeat_;
    std::unique_ptr<ClockTimer> firstPass_;
    std::unique_ptr<QObject> lifecycle_;
    // Ends the waits of a stop when the worker goes.
    std::unique_ptr<QObject> lifetime_ = std::make_unique<QObject>();
    bool started_ = false;
    bool stopped_ = false;
    bool draining_ = false;
    bool drainAgain_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::kitchen
