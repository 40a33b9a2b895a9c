#include "features/order_sync/never_placed_sweep.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "data/repositories/order_deletion_repository.h"

#include <QDebug>

namespace tabrune::order_sync {

QCoro::Task<int> NeverPlacedOrderSweep::run()
{
    const QString source = QStringLiteral("NeverPlacedOrderSweep.run");
    auto found = co_await DatabaseHelper::instance().rawQuery(QStringLiteral(
        "SELECT o.orderId FROM OrderTable o\n"
        "WHERE o.orderStatus NOT IN ('Delivered','CancelByPos','CancelByAdmin','CancelByRestaurant','CancelByCustomer')\n"
        "  AND IFNULL(o.orderStatus, '') != ''\n"
        "  AND IFNULL(o.orderId1, '') = ''\n"
        "  AND IFNULL(o.orderSyncedAtTimestamp, '') = ''\n"
        "  AND NOT EXISTS (\n"
        "    SELECT 1 FROM OrderItemTable i\n"
        "    WHERE i.orderId = o.orderId\n"
        "      AND (IFNULL(i.itemSequenceNo, 0) != 0\n"
        "           OR CAST(IFNULL(NULLIF(i.punchAt, ''), '0') AS INTEGER) > 0))\n"
        "  AND NOT EXISTS (\n"
        "    SELECT 1 FROM OrderBillSettlement s\n"
        "    WHERE s.orderId = o.orderId)\n"));
    if (!found) {
        AppErrors::report(found.error().message, QString(), source, ErrorSeverity::expected);
        co_return 0;
    }
    for (const DbRow& row : *found) {
        const QString id = row.value(QStringLiteral("orderId")).toString();
        if (id.isEmpty())
            continue;
        auto removed = co_await data::OrderDeletionRepository::instance().deleteCascade(id);
        if (!removed) {
            AppErrors::report(removed.error().message, QString(), source, ErrorSeverity::expected);
            co_return 0;
        }
        qDebug().noquote() << "[NEVER-PLACED-SWEEP] removed" << id;
    }
    if (!found->empty())
        qDebug().noquote() << "[NEVER-PLACED-SWEEP] removed" << found->size() << "never-placed order(s)";
    co_return static_cast<int>(found->size());
}

}  // namespace tabrune::order_sync
