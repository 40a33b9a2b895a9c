#include "features/print_queue/print_queue_worker.h"

#include "core/errors/app_errors.h"
#include "data/repositories/print_job_repository.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_job_effects.h"

#include <QDebug>

namespace tabrune::kitchen {

using namespace records::print;

struct PrintQueueWorker::Lane {
    QString key;
    bool busy = false;
};

PrintQueueWorker::PrintQueueWorker(DatabaseHelper& helper, PrintWorkerConfig config)
    : helper_(helper), config_(config), transport_(config.transport)
{
    lanAvailable = [] { return true; };
    onSendFailed = [](const PrintJob& job) { PrintFailureNotice::instance().notify(job); };
}

PrintQueueWorker::~PrintQueueWorker()
{
    *alive_ = false;
    stop();
}

int PrintQueueWorker::activeLanes() const
{
    int n = 0;
    for (const auto& lane : lanes_)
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
    started_ = true;
    stopped_ = false;
    auto alive = alive_;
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
    // A lane still sending finishes its job by itself and claims nothing further; a job cut off
    // by the end of the process is closed by the reaper at the next start.
    if (const int busy = activeLanes())
        qDebug().noquote() << QStringLiteral("[WORKER] stopping with %1 lane(s) still sending").arg(busy);
}

void PrintQueueWorker::kick()
{
    if (started_ && !stopped_)
        drain();
}

void PrintQueueWorker::armHeartbeat()
{
    auto alive = alive_;
    heartbeat_ = Clock::instance().startTimer(config_.heartbeatMs, [this, alive] {
        if (!*alive || stopped_)
            return;
        armHeartbeat();
        [](PrintQueueWorker* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
            co_await self->reap();
            if (*alive && !self->stopped_)
                self->drain();
        }(this, alive);
    });
}

QCoro::Task<qint64> PrintQueueWorker::reap()
{
    Clock& clock = Clock::instance();
    const QDateTime now = clock.now();
    data::PrintJobRepository repo(helper_);
    const DbResult<qint64> reaped = co_await repo.failStaleProcessing(now.addMSecs(-config_.staleAfterMs), now);
    if (!reaped) {
        AppErrors::report(reaped.error().message, {}, QStringLiteral("PrintQueueWorker._reap"), ErrorSeverity::recoverable);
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
    if (draining_) {
        drainAgain_ = true;
        return;
    }
    draining_ = true;
    auto alive = alive_;
    [](PrintQueueWorker* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        try {
            do {
                self->drainAgain_ = false;
                while (*alive && !self->stopped_ && self->lanes_.size() < self->config_.maxLanes) {
                    data::PrintJobRepository repo(self->helper_);
                    auto claimed = co_await repo.claim(Clock::instance().now());
                    if (!*alive)
                        co_return;
                    if (!claimed)
                        throw std::runtime_error(claimed.error().message.toStdString());
                    if (!*claimed)
                        break;
                    PrintJob job = std::move(**claimed);
                    const QString key = self->printerKey(job);
                    auto lane = self->lanes_.value(key);
                    if (!lane) {
                        lane = std::make_shared<Lane>();
                        lane->key = key;
                        self->lanes_.insert(key, lane);
                    }
                    lane->busy = true;
                    self->runLane(lane, std::move(job));
                }
            } while (*alive && self->drainAgain_ && !self->stopped_);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("PrintQueueWorker._drain"), ErrorSeverity::critical);
        }
        if (*alive)
            self->draining_ = false;
    }(this, alive);
}

QCoro::Task<> PrintQueueWorker::runLane(std::shared_ptr<Lane> lane, PrintJob first)
{
    auto alive = alive_;
    std::optional<PrintJob> job = std::move(first);
    try {
        while (job) {
            co_await process(std::move(*job));
            job.reset();
            if (!*alive || stopped_)
                break;
            data::PrintJobRepository repo(helper_);
            auto next = co_await repo.claim(Clock::instance().now(), lane->key);
            if (!*alive)
                co_return;
            if (!next)
                throw std::runtime_error(next.error().message.toStdString());
            if (*next)
                job = std::move(**next);
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintQueueWorker.lane"), ErrorSeverity::critical);
    }
    if (!*alive)
        co_return;
    lane->busy = false;
    lanes_.remove(lane->key);
    if (!stopped_)
        drain();
}

QCoro::Task<> PrintQueueWorker::process(PrintJob job)
{
    Clock& clock = Clock::instance();
    const qint64 start = clock.monotonicMs();
    data::PrintJobRepository repo(helper_);
    if (lanAvailable && !lanAvailable()) {
        co_await repo.markFailed(job.jobId, clock.now(), QStringLiteral("E_NO_NETWORK"),
                                 QStringLiteral("No wifi/ethernet — LAN printers unreachable"), FailureReason::offline);
        qDebug().noquote() << "[WORKER] " + job.jobId + " FAILED (no LAN)";
        {
            PrintJobEffects effects(helper_);
            co_await effects.onFailed(job);
        }
        if (onSendFailed)
            onSendFailed(job);
        co_return;
    }
    const QString jobId = job.jobId;
    DatabaseHelper& helper = helper_;
    std::function<QCoro::Task<>(qint64)> onCopy = [jobId, &helper](qint64 copies) -> QCoro::Task<> {
        data::PrintJobRepository r(helper);
        const auto changed = co_await r.markCopyPrinted(jobId, copies, Clock::instance().now());
        if (!changed || *changed == 0)
            throw OwnershipLostException(jobId);
    };
    std::function<QCoro::Task<>()> onProgress = [jobId, &helper]() -> QCoro::Task<> {
        data::PrintJobRepository r(helper);
        const auto changed = co_await r.touchProcessing(jobId, Clock::instance().now());
        if (!changed || *changed == 0)
            throw OwnershipLostException(jobId);
    };
    const QByteArray payload = job.payload.value_or(QByteArray());
    std::optional<SendOutcome> outcome;
    try {
        const QString ip = job.printerIp.value_or(QString()).trimmed();
        const auto port = static_cast<quint16>(job.printerPort);
        const qint64 copies = job.copies;
        const qint64 startCopy = job.copiesPrinted;
        outcome = co_await transport_.send(ip, port, payload, copies, startCopy, onCopy, onProgress);
    } catch (const OwnershipLostException&) {
        qDebug().noquote() << "[WORKER] lost ownership of " + jobId + " mid-send — abandoning";
        co_return;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintQueueWorker.lane.send"), ErrorSeverity::recoverable);
    }
    const qint64 total = clock.monotonicMs() - start;
    if (!outcome || outcome->status != SendStatus::ok) {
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
        co_await repo.markFailed(jobId, clock.now(), code, outcome ? outcome->message : std::nullopt,
                                 failureReasonFor(outcome), details);
        qDebug().noquote() << QStringLiteral("[WORKER] %1 FAILED on its single attempt (%2/%3 copies printed)")
                                  .arg(jobId).arg(printed).arg(job.copies);
        {
            PrintJobEffects effects(helper_);
            co_await effects.onFailed(job);
        }
        if (onSendFailed)
            onSendFailed(job);
        co_return;
    }
    const auto changed = co_await repo.markPrinted(jobId, clock.now(), payload.size() * outcome->copiesFlushed,
                                                   outcome->connectionTimeMs, outcome->sendTimeMs.value_or(0), total);
    if (changed && *changed == 1) {
        PrintJobEffects effects(helper_);
        co_await effects.onPrinted(job);
        qDebug().noquote() << QStringLiteral("[WORKER] %1 PRINTED (%2 copies)").arg(jobId).arg(outcome->copiesFlushed);
    } else {
        qDebug().noquote() << "[WORKER] " + jobId + " printed but no longer owned — effects skipped";
    }
}

}  // namespace tabrune::kitchen
