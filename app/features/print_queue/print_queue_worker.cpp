/*
 * Claims stored print jobs from the database and sends them over the network, several lanes at a
 * time, with the jobs of one lane going out one after another. The start, the heartbeat, a kick
 * and the application becoming active all lead to the drain, which claims jobs and opens a lane
 * for each up to the limit. A lane prints its job, claims the next one for the same printer key
 * and calls the drain again when it runs dry. Coroutines here can outlive the worker, so they copy
 * the shared alive flag before waiting and check it before touching members again. A claimed job
 * gets one send attempt, and rows left PROCESSING are failed by the reaper.
 */
#include "features/print_queue/print_queue_worker.h"

#include "core/network/connectivity_events.h"
#include "core/errors/app_errors.h"
#include "data/repositories/print_job_repository.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_job_effects.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace tabrune::kitchen {

using namespace records::print;

namespace {
const QString kNoNetworkCode = QStringLiteral("E_NO_NETWORK");
const QString kNoNetworkMessage = QStringLiteral("No wifi/ethernet — LAN printers unreachable");
}  // namespace

// Created by the drain and deleted by runLane; the map of lanes holds a plain pointer and frees
// nothing. The lane counts as busy from before it enters the map until it is deleted.
struct PrintQueueWorker::Lane {
    QString key;
    bool busy = false;
    std::optional<PrintJob> next;  // the job the lane starts with
};

PrintQueueWorker::PrintQueueWorker(DatabaseHelper& helper, PrintWorkerConfig config, PrintFailureToast* failures)
    : helper_(helper), config_(config), transport_(config.transport)
{
    // Both hooks are plain members that may be replaced or left unset, so process tests them
    // before calling. The notice object is captured as a raw pointer and must outlive its use
    // here.
    lanAvailable = &ConnectivityEvents::lanUp;
    if (failures)
        onSendFailed = [failures](const PrintJob& job) { failures->notify(job); };
}

PrintQueueWorker::~PrintQueueWorker()
{
    *alive_ = false;
    // The alive flag is already false at this point, so a coroutine resumed later learns from its
    // own copy that the members are gone.
    stop();
}

int PrintQueueWorker::activeLanes() const
{
    int n = 0;
    for (const Lane* lane : lanes_)
        n += lane->busy ? 1 : 0;
    return n;
}

QString PrintQueueWorker::printerKey(const PrintJob& job) const
{
    const QString ip = job.printerIp.value_or(QString()).trimmed();
    return ip.isEmpty() ? job.printerId.value_or(QString()) : ip;
}

QCoro::Task<> PrintQueueWorker::start()
{
    if (started_)
        co_return;
    // Set before the first wait, so a second start during the reaping returns at the guard above.
    // After a stop the worker can be started again.
    started_ = true;
    stopped_ = false;
    followLifecycle();
    auto alive = alive_;
    if (config_.firstPassDelayMs > 0) {
        PrintQueueWorker* self = this;
        firstPass_ = Clock::instance().startTimer(config_.firstPassDelayMs, [self, alive] {
            // Stopping does not cancel this timer; this check is what turns a late first pass into
            // nothing.
            if (!*alive || self->stopped_)
                return;
            self->armHeartbeat();
            // The worker comes in as a parameter because a capture would live in the lambda
            // object, which is gone while the coroutine still waits.
            [](PrintQueueWorker* w) -> QCoro::Task<> {
                const std::shared_ptr<bool> keep = w->alive_;
                co_await w->reap();
                if (*keep && !w->stopped_)
                    w->drain();
            }(self);
        });
        co_return;
    }
    // Stale rows of an earlier run are closed before anything new is claimed. The worker may be
    // stopped or destroyed during the wait, hence the check after it.
    co_await reap();
    if (!*alive || stopped_)
        co_return;
    armHeartbeat();
    drain();
}

void PrintQueueWorker::stop()
{
    if (!started_)
        return;
    stopped_ = true;
    started_ = false;
    heartbeat_.reset();
    // The watch may be what runs this stop: it goes once its signal has returned.
    if (QObject* watch = lifecycle_.release()) {
        // The deletion is deferred to the event loop, so the connections are cut now; otherwise a
        // signal arriving in between would still call into this worker.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::disconnect(app, nullptr, watch, nullptr);
        watch->deleteLater();
    }
    // A lane still sending finishes its job by itself and claims nothing further; a job cut off
    // by the end of the process is closed by the reaper at the next start.
}

QCoro::Task<> PrintQueueWorker::stopAndFinishSending()
{
    stop();
    if (activeLanes() == 0)
        co_return;
    // The lanes' ends are looked at every few milliseconds of the clock until the grace is over.
    constexpr qint64 kLookEveryMs = 50;
    // Turns null when the worker is destroyed, which has to be checked after each wait before the
    // lanes are counted.
    const QPointer<QObject> owner(lifetime_.get());
    const qint64 graceMs = config_.stopGraceMs;
    qint64 waited = 0;
    while (waited < graceMs) {
        // The last wait is cut to what is left: a grace of 120 ms gives waits of 50, 50 and 20. A
        // grace of 0 skips the loop.
        const bool stillHere = co_await Clock::instance().delayWhile(owner.data(), std::min(kLookEveryMs, graceMs - waited));
        if (!stillHere || !owner)
            co_return;
        waited += kLookEveryMs;
        if (activeLanes() == 0)
            co_return;
    }
    qDebug().noquote() << QStringLiteral("[WORKER] shutdown grace expired; %1 lane(s) abandoned to the reaper").arg(activeLanes());
}

void PrintQueueWorker::followLifecycle()
{
    lifecycle_ = std::make_unique<QObject>();
    // Without a GUI application the cast gives null and there is no activation signal to follow;
    // the quit signal below is still connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle_.get(), [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                kick();
        });
    }
    // The till's end: the tickets on their way to a printer are given a moment to be recorded.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, lifecycle_.get(), [this] {
            if (activeLanes() == 0) {
                stop();
                return;
            }
            // This has to block: once the slot returns the application goes on quitting, and no
            // event loop would be left to resume the lanes.
            QCoro::waitFor(stopAndFinishSending());
        });
}

void PrintQueueWorker::kick()
{
    if (started_ && !stopped_)
        drain();
}

void PrintQueueWorker::armHeartbeat()
{
    auto alive = alive_;
    PrintQueueWorker* self = this;
    heartbeat_ = Clock::instance().startTimer(config_.heartbeatMs, [self, alive] {
        // Copies first: re-arming replaces the timer that runs this callback.
        const auto keep = alive;
        PrintQueueWorker* worker = self;
        if (!*keep || worker->stopped_)
            return;
        // Armed before the pass, so a slow or failing database cannot break the chain of beats.
        // Passes that overlap are harmless to the claiming, since drain merges its calls.
        worker->armHeartbeat();
        // Only a plain pointer crosses into the coroutine: GCC 12 can release by-value
        // parameters of a detached coroutine twice.
        [](PrintQueueWorker* w) -> QCoro::Task<> {
            const std::shared_ptr<bool> alive = w->alive_;
            co_await w->reap();
            if (*alive && !w->stopped_)
                w->drain();
        }(worker);
    });
}

QCoro::Task<qint64> PrintQueueWorker::reap()
{
    const QDateTime now = Clock::instance().now();
    data::PrintJobRepository repo(helper_);
    // With a limit of 60000 ms, a pass at 12:00:00 uses 11:59:00 as the cutoff. The limit must be
    // longer than a healthy send can go without a progress report.
    const QDateTime cutoff = now.addMSecs(-config_.staleAfterMs);
    auto reaping = repo.failStaleProcessing(cutoff, now);
    const DbResult<qint64> reaped = co_await std::move(reaping);
    if (!reaped) {
        AppErrors::report(reaped.error().message, {}, QStringLiteral("PrintQueueWorker._reap"), ErrorSeverity::recoverable);
        // A failed reaping counts as nothing reaped, so the callers still go on to claim jobs.
        co_return 0;
    }
    if (*reaped > 0)
        qDebug().noquote() << QStringLiteral("[WORKER] reaped %1 stale PROCESSING job(s) → FAILED (their outcome is "
                                             "unknowable; reprint from Printer Log if needed)")
                                  .arg(*reaped);
    co_return *reaped;
}

void PrintQueueWorker::drain()
{
    if (!started_ || stopped_)
        return;
    // One pass claims at a time. A call during a pass leaves a note instead, so a job stored just
    // after a claim came back empty is still looked for.
    if (draining_) {
        drainAgain_ = true;
        return;
    }
    draining_ = true;
    auto alive = alive_;
    [](PrintQueueWorker* self) -> QCoro::Task<> {
        const std::shared_ptr<bool> alive = self->alive_;
        bool again = true;
        while (again) {
            // Cleared before claiming, not after, or a request made during the waits below would
            // be lost.
            self->drainAgain_ = false;
            while (*alive && !self->stopped_ && self->lanes_.size() < self->config_.maxLanes) {
                data::PrintJobRepository repo(self->helper_);
                const QDateTime at = Clock::instance().now();
                auto claiming = repo.claim(at);
                auto claimed = co_await std::move(claiming);
                if (!*alive)
                    break;
                if (!claimed) {
                    AppErrors::report(claimed.error().message, {}, QStringLiteral("PrintQueueWorker._drain"),
                                      ErrorSeverity::critical);
                    // Ends this round without retrying; the next kick, heartbeat or finished lane
                    // tries again.
                    break;
                }
                if (!*claimed)
                    break;
                auto* lane = new Lane;  // owned by its loop
                lane->key = self->printerKey(**claimed);
                lane->busy = true;
                lane->next = std::move(**claimed);
                self->lanes_.insert(lane->key, lane);
                // Not awaited, so the lanes run side by side. The lane may already be deleted when
                // this returns and must not be used afterwards; its own call to drain then just
                // sets the note for another round.
                self->runLane(lane);
            }
            again = *alive && self->drainAgain_ && !self->stopped_;
        }
        if (*alive)
            self->draining_ = false;
    }(this);
}

QCoro::Task<> PrintQueueWorker::runLane(Lane* lane)
{
    const std::shared_ptr<bool> alive = alive_;
    while (lane->next) {
        // The job is passed by reference into the lane, so it may be cleared only after process
        // has finished.
        co_await process(*lane->next);
        lane->next.reset();
        if (!*alive || stopped_)
            break;
        data::PrintJobRepository repo(helper_);
        const QDateTime at = Clock::instance().now();
        const std::optional<QString> key = lane->key;
        auto claiming = repo.claim(at, key);
        auto next = co_await std::move(claiming);
        if (!*alive)
            break;
        if (!next) {
            AppErrors::report(next.error().message, {}, QStringLiteral("PrintQueueWorker.lane"), ErrorSeverity::critical);
            break;
        }
        if (*next)
            lane->next = std::move(**next);
    }
    if (!*alive) {
        delete lane;  // the worker and its list of lanes are gone
        co_return;
    }
    // A later lane with the same key would have replaced this entry, and that one must stay. The
    // removal comes before the drain below, which compares the number of entries with the limit.
    if (lanes_.value(lane->key) == lane)
        lanes_.remove(lane->key);
    delete lane;
    if (!stopped_)
        drain();
}

QCoro::Task<> PrintQueueWorker::process(const PrintJob& job)
{
    // The worker may be destroyed during any wait below (its send then ends at once): after
    // one, only the database is used unless the worker is still there. A job whose send was
    // cut off so stays PROCESSING until the reaper closes it.
    const std::shared_ptr<bool> alive = alive_;
    // The callbacks below hold the database and a copy of the job id rather than the worker, so
    // they stay usable after it is destroyed. The database must therefore outlive the sends.
    DatabaseHelper& helper = helper_;
    // Monotonic time keeps the duration right when the wall clock is changed; it includes the wait
    // for the LAN check.
    const qint64 start = Clock::instance().monotonicMs();
    data::PrintJobRepository repo(helper);
    const QString ip = job.printerIp.value_or(QString()).trimmed();
    bool lanUp = true;
    if (lanAvailable && ConnectivityEvents::needsLan(ip)) {
        const auto check = lanAvailable;  // kept for the whole wait
        auto checking = check();
        lanUp = co_await std::move(checking);
        if (!*alive)
            co_return;
    }
    if (!lanUp) {
        const QDateTime at = Clock::instance().now();
        const QString code = kNoNetworkCode;
        const std::optional<QString> message = kNoNetworkMessage;
        auto failing = repo.markFailed(job.jobId, at, code, message, FailureReason::offline);
        co_await std::move(failing);
        qDebug().noquote() << "[WORKER] " + job.jobId + " FAILED (no LAN)";
        {
            PrintJobEffects effects(helper);
            co_await effects.onFailed(job);
        }
        if (*alive && onSendFailed)
            onSendFailed(job);
        co_return;
    }
    const QString jobId = job.jobId;
    std::function<QCoro::Task<>(qint64)> onCopy = [jobId, &helper](qint64 copies) -> QCoro::Task<> {
        data::PrintJobRepository r(helper);
        const QDateTime at = Clock::instance().now();
        auto marking = r.markCopyPrinted(jobId, copies, at);
        const auto changed = co_await std::move(marking);
        // A failed update and one that changed no row are treated alike: the job can no longer be
        // claimed as ours, and the exception breaks off the send.
        if (!changed || *changed == 0)
            throw OwnershipLostException(jobId);
    };
    std::function<QCoro::Task<>()> onProgress = [jobId, &helper]() -> QCoro::Task<> {
        data::PrintJobRepository r(helper);
        const QDateTime at = Clock::instance().now();
        auto touching = r.touchProcessing(jobId, at);
        const auto changed = co_await std::move(touching);
        if (!changed || *changed == 0)
            throw OwnershipLostException(jobId);
    };
    const QByteArray payload = job.payload.value_or(QByteArray());
    std::optional<SendOutcome> outcome;
    bool ownershipLost = false;
    try {
        const auto port = static_cast<quint16>(job.printerPort);
        const qint64 copies = job.copies;
        const qint64 startCopy = job.copiesPrinted;
        outcome = co_await transport_.send(ip, port, payload, copies, startCopy, onCopy, onProgress);
    } catch (const OwnershipLostException&) {
        // Just noted here, because a coroutine cannot await inside a handler and the alive check
        // has to come first.
        ownershipLost = true;
    } catch (const std::exception& e) {
        // The outcome stays empty, which is handled below as a failure with the general socket
        // code.
        AppErrors::report(e, QStringLiteral("PrintQueueWorker.lane.send"), ErrorSeverity::recoverable);
    }
    if (!*alive)
        co_return;
    // Nothing is written and no effects run, since the row may already have been closed elsewhere,
    // for example by the reaper.
    if (ownershipLost) {
        qDebug().noquote() << "[WORKER] lost ownership of " + jobId + " mid-send — abandoning";
        co_return;
    }
    const qint64 total = Clock::instance().monotonicMs() - start;
    if (!outcome || outcome->status != SendStatus::ok) {
        // With an 800-byte payload and 1 of 3 copies flushed, 800 bytes and "1/3 copies printed"
        // are recorded. Without an outcome, the count the job was claimed with is used.
        const qint64 printed = outcome ? outcome->copiesFlushed : job.copiesPrinted;
        data::PrintFailureDetails details;
        if (outcome) {
            details.connectionTimeMs = outcome->connectionTimeMs;
            details.sendTimeMs = outcome->sendTimeMs;
            details.socketConnected = outcome->socketConnected;
        }
        details.totalDurationMs = total;
        details.bytesSent = printed * payload.size();
        details.remarks = QStringLiteral("%1/%2 copies printed").arg(printed).arg(job.copies);
        const QString code = outcome && outcome->code ? *outcome->code : QStringLiteral("E_SOCKET_ERROR");
        const QDateTime at = Clock::instance().now();
        const std::optional<QString> message = outcome ? outcome->message : std::nullopt;
        const FailureReason reason = failureReasonFor(outcome);
        auto failing = repo.markFailed(jobId, at, code, message, reason, details);
        co_await std::move(failing);
        qDebug().noquote() << QStringLiteral("[WORKER] %1 FAILED on its single attempt (%2/%3 copies printed)")
                                  .arg(jobId).arg(printed).arg(job.copies);
        {
            PrintJobEffects effects(helper);
            co_await effects.onFailed(job);
        }
        if (*alive && onSendFailed)
            onSendFailed(job);
        co_return;
    }
    const QDateTime printedAt = Clock::instance().now();
    const qint64 bytesSent = payload.size() * outcome->copiesFlushed;
    const qint64 connectMs = outcome->connectionTimeMs;
    const qint64 sendMs = outcome->sendTimeMs.value_or(0);
    auto marking = repo.markPrinted(jobId, printedAt, bytesSent, connectMs, sendMs, total);
    const auto changed = co_await std::move(marking);
    // The effects depend on this update having changed the row, so a job closed by someone else in
    // the meantime does not trigger them.
    if (changed && *changed == 1) {
        PrintJobEffects effects(helper);
        co_await effects.onPrinted(job);
        qDebug().noquote() << QStringLiteral("[WORKER] %1 PRINTED (%2 copies)").arg(jobId).arg(outcome->copiesFlushed);
    } else {
        qDebug().noquote() << "[WORKER] " + jobId + " printed but no longer owned — effects skipped";
    }
}

}  // namespace tabrune::kitchen
