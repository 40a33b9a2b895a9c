/*
 * Has the deletion repository remove the never-placed orders, then logs each removed id and
 * returns their number; the variant for closing starts the same coroutine without waiting for it.
 */
#include "features/order_sync/never_placed_sweep.h"

#include "core/errors/app_errors.h"
#include "data/repositories/order_deletion_repository.h"

#include <QDebug>

namespace tabrune::order_sync {

QCoro::Task<int> NeverPlacedOrderSweep::run()
{
    auto removed = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).removeNeverPlacedOrders();
    if (!removed) {
        AppErrors::report(removed.error().message, QString(), QStringLiteral("NeverPlacedOrderSweep.run"),
                          ErrorSeverity::expected);
        co_return 0;
    }
    for (const QString& id : *removed)
        qDebug().noquote() << "[NEVER-PLACED-SWEEP] removed" << id;
    if (!removed->isEmpty())
        qDebug().noquote() << "[NEVER-PLACED-SWEEP] removed" << removed->size() << "never-placed order(s)";
    co_return static_cast<int>(removed->size());
}

void NeverPlacedOrderSweep::runAtClose()
{
    // A QCoro task starts running when it is called, and dropping the task object does not cancel
    // the coroutine.
    auto sweep = run();  // not awaited: see the header
    Q_UNUSED(sweep);
}

}  // namespace tabrune::order_sync
