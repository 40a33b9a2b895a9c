/*
 * Lets a copy of the upload hooks be handed out before the hooks themselves are filled in. The
 * lambdas in forwardingTo hold nothing but the target's address and look its member up at call
 * time; the coroutine helpers turn an empty awaited hook into a task that finishes at once.
 */
#include "features/settlement/order_upload.h"

#include "core/network/network_gate.h"

namespace tabrune::settlement {

namespace {

// Target and arguments are parameters, so the coroutine frame keeps its own copies and the task
// does not depend on the lambda that started it.
QCoro::Task<> drainOf(const OrderUpload* target, bool force)
{
    if (target->drain)
        co_await target->drain(force);
}

QCoro::Task<bool> uploadOpenOf(const OrderUpload* target, QString orderId, bool background)
{
    if (!target->uploadOpen)
        co_return false;
    co_return co_await target->uploadOpen(std::move(orderId), background);
}

QCoro::Task<> refreshDayOf(const OrderUpload* target, QString employeeUuid)
{
    if (target->refreshCashUpDay)
        co_await target->refreshCashUpDay(std::move(employeeUuid));
}

}  // namespace

bool OrderUpload::mayUpload() const
{
    return canSync ? canSync() : NetworkGate::allows();
}

OrderUpload OrderUpload::forwardingTo(const OrderUpload* target)
{
    OrderUpload upload;
    upload.enqueue = [target](const QString& orderId) { target->queue(orderId); };
    upload.refreshWaiting = [target] { target->refresh(); };
    upload.drain = [target](bool force) { return drainOf(target, force); };
    upload.uploadOpen = [target](QString orderId, bool background) { return uploadOpenOf(target, std::move(orderId), background); };
    // An empty canSync on the target still falls back to the network gate, because mayUpload is
    // asked there.
    upload.canSync = [target] { return target->mayUpload(); };
    upload.rememberFinished = [target](const QString& orderId, const QString& status) { target->finished(orderId, status); };
    upload.tellTills = [target](const QString& orderId) { target->changed(orderId); };
    upload.refreshCashUpDay = [target](QString employeeUuid) { return refreshDayOf(target, std::move(employeeUuid)); };
    return upload;
}

}  // namespace tabrune::settlement
