#pragma once
// The one serial queue for every job that writes server orders into the local database
// (bulk sync, full catch-up, force replace of one order, down-sync after an upload, changes
// from other tills). Jobs run strictly one after another, in the order they were queued, on
// the UI thread. A clear drops the jobs still waiting; a running job finishes normally.
//
// The one queue belongs to the realtime events, which the start builds once for the process
// (jobs queued outlive a start); they link it for the order down-sync's static operations
// (the bulk sync's live orders, the fetch after an upload conflict).

#include "core/lifecycle/scoped_link.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace tabrune {

class OrderDownSyncQueue : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;

    // The queue the static operations use: the newest live link's (a test links its own).
    using Link = ScopedLink<OrderDownSyncQueue*>;

    OrderDownSyncQueue() = default;

    // Queues `job` under `label`. The result completes when this job has finished (its failure
    // is reported as "OrderDownSyncQueue(<label>)", recoverable, and never reaches the caller)
    // or was skipped by a clear.
    QCoro::Task<> run(QString label, Job job);
    // Runs `job` on the linked queue; without one it is reported under `label` and not run.
    static QCoro::Task<> runLinked(QString label, Job job);
    // Drops the jobs that are waiting; each is skipped when its turn comes.
    void clear();

    int waiting() const { return waiting_; }
    bool running() const { return running_; }
    int generation() const { return generation_; }

    // Tests: forgets every job, including one left waiting on a clock that is gone.
    void resetForTests();

private:
    class Ticket;
    struct Entry {
        QString label;
        Job job;
        int generation = 0;
        std::shared_ptr<Ticket> ticket;
    };
    QCoro::Task<> pump();

    std::deque<Entry> entries_;
    int generation_ = 0;
    int waiting_ = 0;
    bool running_ = false;
    bool pumping_ = false;
};

}  // namespace tabrune
