#include "features/order_sync/order_sync_worker.h"
#include "core/reactive/next_emission.h"

#include "data/sync/order_down_sync_queue.h"
#include "data/sync/order_sync_failure_log_service.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/time/clock.h"

#include "data/repositories/order_deletion_repository.h"
#include "features/order_sync/order_json_builder.h"
#include "features/order_sync/order_sync_service.h"
#include "features/order_sync/stored_order_json.h"
#include "features/settlement/payment_state.h"

#include <QDebug>

#include <algorithm>
#include <utility>
#include <vector>

namespace tabrune::order_sync {

namespace {

using records::logs::OrderSyncFailureKind;

bool workerLinkUp() { return NetworkGate::allows(); }

QCoro::Task<QHash<QString, data::PendingFailure>> holdsFor(bool force)
{
    if (force)
        co_return QHash<QString, data::PendingFailure>{};
    auto reading = data::OrderSyncFailureLogService().stuckByOrder();
    co_return co_await std::move(reading);
}

std::optional<data::PendingFailure> rowOf(const QHash<QString, data::PendingFailure>& rows, const QString& id)
{
    auto found = rows.constFind(id);
    return found == rows.constEnd() ? std::nullopt : std::optional<data::PendingFailure>(*found);
}

// Sends a built order in the background (no screen), under the back office's id it carries.
QCoro::Task<bool> sendBuilt(Json order)
{
    const QString serverId = order.contains("orderId") && order["orderId"].is_string()
                                 ? QString::fromStdString(order["orderId"].get<std::string>())
                                 : QString();
    co_return co_await OrderSyncService::orderSync(nullptr, order, serverId);
}

}  // namespace

OrderSyncWorker::OrderSyncWorker(Neighbours neighbours) : neighbours_(std::move(neighbours)) {}

OrderSyncWorker::~OrderSyncWorker()
{
    QObject::disconnect(gateConnection_);
}

bool OrderSyncWorker::isBackingOff(const std::optional<data::PendingFailure>& row, qint64 nowMs)
{
    if (!row || row->kind == OrderSyncFailureKind::transport)
        return false;
    const qint64 hold = row->attempts <= 1 ? 60'000 : row->attempts == 2 ? 300'000 : 1'800'000;
    return nowMs - row->lastFailedAt < hold;
}

void OrderSyncWorker::start()
{
    if (timer_)
        return;
    timer_ = Clock::instance().startTimer(kPeriodMs, [this] {
        // Re-armed on the next pass of the event loop, not inside the firing timer's own call.
        QMetaObject::invokeMethod(this, [this] { restartTimer(); }, Qt::QueuedConnection);
    });
    // A cycle whenever the back office can be reached again: on a slave till when its master can
    // carry the calls again, otherwise when the network gate opens.
    Observable<bool>* reachable = neighbours_.reachable;
    if (!reachable)
        if (NetworkGate* gate = NetworkGate::instance())
            reachable = &gate->isOpen;
    if (reachable)
        gateConnection_ = reachable->listen(this, [this](const bool& open) {
            if (open) {
                auto started = kick(false);
                (void)started;
            }
        });
    auto started = kick(false);
    (void)started;
}

void OrderSyncWorker::restartTimer()
{
    timer_ = Clock::instance().startTimer(kPeriodMs, [this] {
        // Re-armed on the next pass of the event loop, not inside the firing timer's own call.
        QMetaObject::invokeMethod(this, [this] { restartTimer(); }, Qt::QueuedConnection);
    });
    auto started = kick(false);
    (void)started;
}

QCoro::Task<> OrderSyncWorker::kick(bool force)
{
    if (running_) {
        again_ = true;
        forcePending_ = forcePending_ || force;
        co_return;
    }
    running_ = true;
    busy.set(true);
    QPointer<OrderSyncWorker> self(this);
    try {
        for (;;) {
            again_ = false;
            co_await cycle(force);
            if (!self)
                co_return;
            force = forcePending_;
            forcePending_ = false;
            if (!again_)
                break;
        }
    } catch (...) {
        if (self) {
            running_ = false;
            busy.set(false);
        }
        throw;
    }
    running_ = false;
    busy.set(false);
}

QCoro::Task<> OrderSyncWorker::drainToEnd(bool force)
{
    QPointer<OrderSyncWorker> self(this);
    auto started = kick(force);
    (void)started;
    while (self && running_)
        co_await nextEmission(busy.notifier(), &ObservableNotifier::changed);
}

QCoro::Task<> OrderSyncWorker::uploadEveryFinishedOrder()
{
    everyFinishedPending_ = true;
    co_await drainToEnd(true);
}

QCoro::Task<> OrderSyncWorker::refreshCount()
{
    QPointer<OrderSyncWorker> self(this);
    auto count = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).pendingCount();
    if (!self)
        co_return;  // the worker went (a new session) while the count was read
    if (!count) {
        AppErrors::report(count.error().message, QString(), QStringLiteral("OrderSyncWorker.refreshCount"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    pendingCount.set(*count);
}

QCoro::Task<> OrderSyncWorker::cycle(bool force)
{
    QPointer<OrderSyncWorker> self(this);
    try {
        co_await refreshCount();
        // The worker may have gone (a logout, the till closing) at every wait: nothing of it is
        // read after one unless it is still here.
        if (!self)
            co_return;
        // The days closed offline go first, whether or not an order waits; a copy of the hook,
        // as the worker may go while the days are sent.
        if (const auto pushDays = neighbours_.pushWaitingDays; pushDays && workerLinkUp()) {
            co_await pushDays();
            if (!self)
                co_return;
        }
        const bool everyFinished = std::exchange(everyFinishedPending_, false);
        if (pendingCount.get() > 0 && workerLinkUp()) {
            qDebug().noquote() << QStringLiteral("[ORDER-OUTBOX] cycle: %1 waiting").arg(pendingCount.get());
            if (everyFinished)
                co_await drainEveryFinished();
            else
                co_await drainFinished(force);
            if (self)
                co_await uploadOpen(force);
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("OrderSyncWorker._cycle"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    lastDrainAt.set(Clock::instance().nowMs());
    co_await refreshCount();
}

QCoro::Task<bool> OrderSyncWorker::uploadStoredOrder(QString localOrderId)
{
    auto built = co_await OrderJsonBuilder::syncConstructOrderJson1(localOrderId);
    if (!built) {
        // This order cannot be built: record why and let the next one go.
        auto logging = data::OrderSyncFailureLogService().logOrderFailure(OrderSyncFailureKind::exception, localOrderId, QString(),
                                                                          built.error().message, QString());
        co_await std::move(logging);
        AppErrors::report(built.error().message, QString(), QStringLiteral("OrderSyncWorker.build"), ErrorSeverity::recoverable);
        co_return false;
    }
    if (!built->has_value())
        co_return false;
    co_return co_await sendBuilt(std::move(**built));
}

QCoro::Task<> OrderSyncWorker::drainFinished(bool force)
{
    QPointer<OrderSyncWorker> self(this);
    auto ids = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).pendingFinishedOrderIds();
    if (!ids)
        throw std::runtime_error(ids.error().message.toStdString());
    const auto holds = co_await holdsFor(force);
    const qint64 total = ids->size();
    if (!self)
        co_return;
    drainTotal.set(total);
    drainDone.set(0);
    qint64 done = 0;
    for (const QString& id : *ids) {
        if (!workerLinkUp())
            break;
        if (!isBackingOff(rowOf(holds, id), Clock::instance().nowMs())) {
            // Taken before the upload: the worker may be gone once the answer is in, and the
            // order the back office accepted is still removed.
            auto beforeRemoved = neighbours_.beforeFinishedRemoved;
            OrderDownSyncQueue* downloads = neighbours_.downloads;
            bool accepted = false;
            try {
                accepted = co_await uploadOne(id);
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("OrderSettlementService.orderUpSyncApiCall"), ErrorSeverity::recoverable);
            }
            if (accepted)
                co_await removeAccepted(std::move(beforeRemoved), downloads, id);
        }
        if (!self)
            co_return;
        drainDone.set(++done);
    }
    drainTotal.set(0);
    drainDone.set(0);
}

QCoro::Task<> OrderSyncWorker::removeAccepted(std::function<QCoro::Task<>(QString)> beforeRemoved,
                                              OrderDownSyncQueue* downloads, QString id)
{
    // The hook comes as a copy: an accepted order is removed even when the worker went during
    // the upload or goes during its kitchen cancel.
    if (beforeRemoved) {
        try {
            auto announce = beforeRemoved(id);
            co_await std::move(announce);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("OrderSettlementService.orderUpSyncApiCall"), ErrorSeverity::recoverable);
        }
    }
    // On the queue of the order downloads: a download under way may hold the back office's copy
    // from before this finish, and storing it after the removal would bring the order back open.
    // Queued behind it, the removal comes last.
    OrderDownSyncQueue::Job removal = [id]() -> QCoro::Task<> {
        auto removed = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).removeUploadedOrder(id);
        if (!removed)
            AppErrors::report(removed.error().message, QString(), QStringLiteral("OrderSettlementService.orderUpSyncApiCall"),
                              ErrorSeverity::critical);
    };
    if (downloads) {
        auto removing = downloads->run(QStringLiteral("remove finished ") + id, std::move(removal));
        co_await std::move(removing);
    } else {
        co_await removal();  // no order downloads run here
    }
}

QCoro::Task<> OrderSyncWorker::drainEveryFinished()
{
    QPointer<OrderSyncWorker> self(this);
    auto built = co_await OrderJsonBuilder::syncConstructAllOrdersJson();
    if (!self)
        co_return;
    if (!built) {
        // One order that cannot be built keeps none of the others back: they go one by one,
        // the bad one recorded as a failure of its own.
        AppErrors::report(built.error().message, QString(), QStringLiteral("SyncScreen.upSyncApiCall"), ErrorSeverity::recoverable);
        co_await drainFinished(true);
        co_return;
    }
    const std::vector<Json>& orders = *built;
    const qint64 total = static_cast<qint64>(orders.size());
    drainTotal.set(total);
    drainDone.set(0);
    qint64 done = 0;
    constexpr std::size_t kAtOnce = 3;
    for (std::size_t first = 0; first < orders.size(); first += kAtOnce) {
        if (!workerLinkUp())
            break;
        const std::size_t end = std::min(orders.size(), first + kAtOnce);
        std::vector<QString> ids;
        std::vector<QCoro::Task<bool>> sends;
        auto beforeRemoved = neighbours_.beforeFinishedRemoved;
        OrderDownSyncQueue* downloads = neighbours_.downloads;
        for (std::size_t i = first; i < end; ++i) {
            const Json& order = orders[i];
            const auto text = [&order](const char* key) {
                return order.contains(key) && order[key].is_string() ? QString::fromStdString(order[key].get<std::string>())
                                                                      : QString();
            };
            ids.push_back(text("localOrderId"));
            sends.push_back(OrderSyncService::orderSync(nullptr, order, text("orderId")));  // started at once
        }
        for (std::size_t i = 0; i < sends.size(); ++i) {
            bool accepted = false;
            try {
                accepted = co_await std::move(sends[i]);
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("SyncScreen.upSyncApiCall"), ErrorSeverity::recoverable);
            }
            if (accepted && !ids[i].isEmpty()) {
                qDebug().noquote() << QStringLiteral("LOCAL ORDER ID SYNCED: ") + ids[i];
                co_await removeAccepted(beforeRemoved, downloads, ids[i]);
            }
            if (!self)
                co_return;
            drainDone.set(++done);
        }
    }
    drainTotal.set(0);
    drainDone.set(0);
}

QCoro::Task<> OrderSyncWorker::uploadOpen(bool force)
{
    QPointer<OrderSyncWorker> self(this);
    auto ids = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).pendingOpenOrderIds();
    if (!ids)
        throw std::runtime_error(ids.error().message.toStdString());
    const auto holds = co_await holdsFor(force);
    if (!self)
        co_return;
    const QSet<QString> onScreen = neighbours_.openOrderIds ? neighbours_.openOrderIds() : QSet<QString>{};
    for (const QString& id : *ids) {
        if (onScreen.contains(id) || isBackingOff(rowOf(holds, id), Clock::instance().nowMs()))
            continue;
        if (!workerLinkUp())
            break;
        bool accepted = false;
        try {
            accepted = co_await OrderOutbox::uploadOpenOrder(id, nullptr);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("OrderSettlementService.uploadOpenOrder"), ErrorSeverity::recoverable);
        }
        if (!self)
            co_return;
        qDebug().noquote() << QStringLiteral("[ORDER-OUTBOX] open order %1 uploaded=%2").arg(id, accepted ? "true" : "false");
    }
}

QCoro::Task<bool> OrderOutbox::uploadOpenOrder(QString id, payment::PaymentState* live)
{
    // Where the order stood before its copy was built: what changes during the upload goes again.
    auto mark = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).changeMark(id);
    if (!mark) {
        AppErrors::report(mark.error().message, QString(), QStringLiteral("OrderSettlementService.uploadOpenOrder"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    bool accepted = false;
    if (!live) {
        accepted = co_await OrderSyncWorker::uploadStoredOrder(id);
    } else {
        // The open order carries its screens' values (coupon, tip, notes).
        auto built = co_await OrderJsonBuilder::constructOrderJson1(id, live->cart(), live);
        if (!built) {
            AppErrors::report(built.error().message, QString(), QStringLiteral("OrderSettlementService.uploadOpenOrder"),
                              ErrorSeverity::recoverable);
            co_return false;
        }
        if (!built->has_value())
            co_return false;
        accepted = co_await sendBuilt(std::move(**built));
    }
    if (accepted) {
        auto stamped = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).acknowledgeLines(id, Clock::instance().nowMs(), *mark);
        if (!stamped)
            AppErrors::report(stamped.error().message, QString(), QStringLiteral("OrderSettlementService.uploadOpenOrder"),
                              ErrorSeverity::recoverable);
    }
    co_return accepted;
}

namespace {

QCoro::Task<> drainOn(QPointer<OrderSyncWorker> outbox, bool force)
{
    if (outbox)
        co_await outbox->drainToEnd(force);
}

QCoro::Task<bool> uploadOpenOn(QString localOrderId, payment::PaymentState* live, bool background)
{
    co_return co_await OrderOutbox::uploadOpenOrder(std::move(localOrderId), background ? nullptr : live);
}

}  // namespace

settlement::OrderUpload OrderOutbox::upload(OrderSyncWorker& worker, payment::PaymentState* live)
{
    QPointer<OrderSyncWorker> outbox(&worker);
    settlement::OrderUpload upload;
    upload.enqueue = [outbox](const QString& localOrderId) {
        (void)localOrderId;  // the outbox is the order tables: the next cycle finds the order
        if (outbox) {
            auto started = outbox->kick(false);
            (void)started;
        }
    };
    upload.refreshWaiting = [outbox] {
        if (outbox) {
            auto started = outbox->refreshCount();
            (void)started;
        }
    };
    upload.drain = [outbox](bool force) { return drainOn(outbox, force); };
    upload.uploadOpen = [live](QString localOrderId, bool background) { return uploadOpenOn(std::move(localOrderId), live, background); };
    return upload;
}

}  // namespace tabrune::order_sync
