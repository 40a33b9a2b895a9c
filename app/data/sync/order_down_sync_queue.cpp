/*
 * Runs queued coroutine jobs one at a time and wakes each caller when its own job is over. A
 * caller adds an entry with a ticket and starts the pump if it is idle; the pump takes entries
 * from the front, runs or skips them, and finishes their tickets. The state is plain members
 * without locks, so all calls belong on one thread.
 */
#include "data/sync/order_down_sync_queue.h"
#include "core/reactive/next_emission.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"

#include <QLoggingCategory>

namespace tabrune {

Q_LOGGING_CATEGORY(lcOrderQueue, "tabrune.orderqueue", QtWarningMsg)

class OrderDownSyncQueue::Ticket : public QObject {
    Q_OBJECT
public:
    // Kept beside the signal because a job can finish before its caller starts waiting, and an
    // emission nobody listens to is lost.
    bool done = false;
    void finish()
    {
        done = true;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

QCoro::Task<> OrderDownSyncQueue::runLinked(QString label, Job job)
{
    OrderDownSyncQueue* queue = Link::current();
    if (!queue) {
        AppErrors::report(QStringLiteral("no order download queue; not run"), {},
                          QStringLiteral("OrderDownSyncQueue(%1)").arg(label), ErrorSeverity::recoverable);
        co_return;
    }
    co_await queue->run(std::move(label), std::move(job));
}

QCoro::Task<> OrderDownSyncQueue::run(QString label, Job job)
{
    // Shared by the entry and the waiting caller, so it lives until both have let go.
    auto ticket = std::make_shared<Ticket>();
    entries_.push_back(Entry{label, std::move(job), generation_, ticket});
    ++waiting_;
    qCDebug(lcOrderQueue).noquote() << "[ORDER-QUEUE] + " + label + " (waiting=" + QString::number(waiting_) +
                                           ", running=" + (running_ ? "true" : "false") + ")";
    // One pump at a time is what keeps jobs from overlapping. A job may add another, but must not
    // await run() on this queue: the pump would be waiting for that job to end first.
    if (!pumping_)
        pump();  // runs until the first job waits; continues by itself
    if (!ticket->done)
        co_await nextEmission(ticket.get(), &Ticket::finished);
}

void OrderDownSyncQueue::resetForTests()
{
    entries_.clear();
    ++generation_;
    waiting_ = 0;
    running_ = false;
    pumping_ = false;
}

void OrderDownSyncQueue::clear()
{
    // Entries stay in the list and are skipped by number. With generation 4 raised to 5, a waiting
    // entry stamped 4 is skipped, while one added afterwards carries 5 and runs.
    ++generation_;
    qCDebug(lcOrderQueue).noquote() << "[ORDER-QUEUE] cleared (" + QString::number(waiting_) +
                                           " waiting job(s) dropped)";
}

QCoro::Task<> OrderDownSyncQueue::pump()
{
    pumping_ = true;
    while (!entries_.empty()) {
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        --waiting_;
        if (entry.generation == generation_) {
            running_ = true;
            const qint64 started = Clock::instance().monotonicMs();
            const QString source = QStringLiteral("OrderDownSyncQueue(") + entry.label + QLatin1Char(')');
            try {
                auto task = entry.job();
                co_await std::move(task);
            } catch (const std::exception& e) {
                AppErrors::report(e, source, ErrorSeverity::recoverable);
            } catch (...) {
                AppErrors::report(QStringLiteral("unknown error"), {}, source, ErrorSeverity::recoverable);
            }
            running_ = false;
            qCDebug(lcOrderQueue).noquote() << "[ORDER-QUEUE] ✓ " + entry.label + " in " +
                                                   QString::number(Clock::instance().monotonicMs() - started) +
                                                   "ms (waiting=" + QString::number(waiting_) + ")";
        } else {
            qCDebug(lcOrderQueue).noquote() << "[ORDER-QUEUE] skip " + entry.label +
                                                   " — queue cleared since it was added";
        }
        // Reached after success, failure and skip alike; without it the caller in run() would wait
        // for ever.
        entry.ticket->finish();
    }
    pumping_ = false;
}

}  // namespace tabrune

#include "order_down_sync_queue.moc"
