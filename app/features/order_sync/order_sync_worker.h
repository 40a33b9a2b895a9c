#pragma once
// The order outbox's upload worker: drains the outbox every 60 seconds, whenever the link comes
// back and on demand. Finished orders go first, oldest first, and are deleted once accepted; then
// the open orders whose placed lines wait for acknowledgement, except those open on a screen.
// An order the back office keeps refusing is held back 60 s, then 300 s, then 1800 s after its
// last failure (a lost link holds nothing back). One order that cannot be built or sent never
// blocks the others: its failure is recorded and the drain goes on.
//
// One for the process, built by the start and handed to what asks it for a cycle: the payment
// state's order upload (`OrderOutbox::upload`), the closing order screen, the sync screen's
// upload, the outbox tab of the logs and the store's network tab.

#include "core/reactive/observable.h"
#include "data/repositories/order_outbox_repository.h"
#include "features/settlement/order_upload.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {
class ClockTimer;
class OrderDownSyncQueue;
}

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::order_sync {

class OrderSyncWorker : public QObject {
public:
    // What the worker asks of the screens above it; the start gives the order screens' own.
    struct Neighbours {
        // The ids of the orders open on a screen (left to that screen's own uploads); empty: none.
        std::function<QSet<QString>()> openOrderIds;
        // Runs once the back office accepted a finished order, before its rows are removed: a
        // cancelled order's kitchen cancel is built from those rows. Empty: nothing runs.
        std::function<QCoro::Task<>(QString)> beforeFinishedRemoved;
        // Runs at the start of every cycle the till may reach the back office in: sends the
        // trading days opened, closed or edited offline that wait for it (none waiting: nothing
        // sent). Empty: nothing runs.
        std::function<QCoro::Task<>()> pushWaitingDays;
        // The queue of the order downloads, behind which an accepted order's removal waits (the
        // start gives the realtime events' one, which lives as long as the process). None: the
        // rows are removed at once.
        OrderDownSyncQueue* downloads = nullptr;
        // Turns true whenever background work may talk to the back office again (the start
        // gives the master till's rule); a cycle follows. None: the network gate's opening.
        Observable<bool>* reachable = nullptr;
    };

    OrderSyncWorker() : OrderSyncWorker(Neighbours{}) {}
    explicit OrderSyncWorker(Neighbours neighbours);
    ~OrderSyncWorker() override;

    Observable<qint64> pendingCount{0};
    Observable<std::optional<qint64>> lastDrainAt{std::nullopt};
    Observable<qint64> drainDone{0};
    Observable<qint64> drainTotal{0};

    // Arms the 60-second timer and asks for a first cycle; nothing when already started.
    void start();
    // Runs cycles until no further one was asked for; a call made while a cycle runs only asks
    // for one more (forced when any asker forced) and returns at once.
    QCoro::Task<> kick(bool force = false);
    QCoro::Task<> refreshCount();
    // Asks for a cycle and waits until no cycle runs any more.
    QCoro::Task<> drainToEnd(bool force);
    // The sync screen's upload: a forced cycle whose finished orders are all built first and
    // sent three at a time, each accepted one removed; the open orders follow as in any cycle.
    // When an order cannot be built, that is reported and the finished orders go one by one.
    QCoro::Task<> uploadEveryFinishedOrder();
    // True while cycles run.
    Observable<bool> busy{false};

    // True while the failure row holds its order back at `nowMs`.
    static bool isBackingOff(const std::optional<data::PendingFailure>& row, qint64 nowMs);

    // Builds the stored order and uploads it now; true when the back office accepted it. A
    // build that fails is recorded as a failure of that order. (A table switch uploads so.)
    static QCoro::Task<bool> uploadStoredOrder(QString localOrderId);

    static constexpr qint64 kPeriodMs = 60'000;

private:
    // One-shot timers re-armed at every tick (the clock gives one-shot timers only).
    void restartTimer();
    QCoro::Task<> cycle(bool force);
    QCoro::Task<> drainFinished(bool force);
    QCoro::Task<> drainEveryFinished();
    // After the back office accepted the finished order `localOrderId`: `beforeRemoved` (its
    // kitchen cancel, the other tills told), then the removal of its rows on `downloads`. Needs
    // no worker.
    static QCoro::Task<> removeAccepted(std::function<QCoro::Task<>(QString)> beforeRemoved, OrderDownSyncQueue* downloads,
                                        QString localOrderId);
    QCoro::Task<> uploadOpen(bool force);
    QCoro::Task<bool> uploadOne(QString localOrderId) { return uploadStoredOrder(std::move(localOrderId)); }

    Neighbours neighbours_;
    std::unique_ptr<ClockTimer> timer_;
    QMetaObject::Connection gateConnection_;
    bool running_ = false;
    bool again_ = false;
    bool forcePending_ = false;
    bool everyFinishedPending_ = false;
};

// The outbox as the settlement and the closing order screens take it: an order queued joins
// `worker`'s next upload cycle, started at once; the waiting count is read again; the drain of
// the finished orders is `worker`'s cycle, awaited to its end; an open order is uploaded as
// `live` holds it (its screens' values), or from its rows alone in the background.
class OrderOutbox {
public:
    static settlement::OrderUpload upload(OrderSyncWorker& worker, payment::PaymentState* live = nullptr);
    // Uploads the still open order now: built as `live` holds it, or (none) from its stored rows;
    // once the back office accepted it, the lines unsent when its copy was built are placed. True
    // when accepted. A build that fails is reported and gives false.
    static QCoro::Task<bool> uploadOpenOrder(QString localOrderId, payment::PaymentState* live);
};

}  // namespace tabrune::order_sync
