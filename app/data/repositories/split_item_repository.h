#pragma once
// What paying an order in equal shares or by its lines reads and writes: the order's stored share
// count ("splitCount"), its paid shares, the paid rows of its Item tenders, and the tax and
// surcharge of each of its lines. Each statement runs inside the caller's job.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"

#include <QString>

#include <optional>

namespace tabrune::data {

class SplitItemRepository {
public:
    // The order's lines a part-payment receipt lists: "localItemId", "itemTitle", "quantity",
    // "itemTotalPrice" and "itemDiscount" of the lines not deleted (a missing flag is not
    // deleted), by their sequence number and then their row id.
    static DbResult<DbRows> receiptLines(SqliteConnection& c, const QString& orderId);
    // The number of the order's 'Split' settlement rows that count as paid (status "success" or
    // an account row, in any case).
    static DbResult<qint64> paidSplitShares(SqliteConnection& c, const QString& orderId);
    // The order's stored share count; none when there is no such order.
    static DbResult<std::optional<qint64>> splitCount(SqliteConnection& c, const QString& orderId);
    // Stores the order's share count; the number of rows changed.
    static DbResult<qint64> storeSplitCount(SqliteConnection& c, const QString& orderId, qint64 count);
    // The columns "localOrderItemIds" and "localOrderItemQuantities" of the order's 'Item' rows
    // that count as paid, in seqId order.
    static DbResult<DbRows> paidItemRows(SqliteConnection& c, const QString& orderId);
    // Per line of the order ("localItemId"): "tax" (the sum of its tax rows) and "surcharge" (its
    // "itemSurchargeAmount").
    static DbResult<DbRows> lineCharges(SqliteConnection& c, const QString& orderId);
};

}  // namespace tabrune::data
