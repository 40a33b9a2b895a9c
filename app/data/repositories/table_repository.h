#pragma once
// The tables' local data: the stored copy of the floor plan (one row of table_List), the orders
// that hold a table or show as an open tab, the live lines of one order, and moving an order to
// another table. Whether an order is open is decided by the statuses that end one, which the
// caller names (the one occupancy rule lives with the tables); they are bound, never pasted.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tabrune::data {

// The stored floor plan (its first row, or none) and the tables that hold an open order.
struct StoredFloorPlan {
    DbRows plan;        // the first table_List row: its jsonTableData
    DbRows busyTables;  // one row per distinct OrderTable.tableUuid of an open order
};

// One reload of the order tabs.
struct TableOrderLists {
    DbRows open;       // every open order
    DbRows scheduled;  // scheduled and not delivered
    DbRows paid;       // orderId of the orders that carry a payment
};

class TableRepository {
public:
    explicit TableRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The plan and the busy tables, read in one job. An order holds its table while its status
    // is not one of `freeingStatuses` (an empty status holds it, an unset one does not).
    QCoro::Task<DbResult<StoredFloorPlan>> readFloorPlan(QStringList freeingStatuses);
    // The open order tabs (status set, not empty and not one of `closedStatuses`), the scheduled
    // orders and the paid order ids, read in one job.
    QCoro::Task<DbResult<TableOrderLists>> readOrderLists(QStringList closedStatuses);
    // Replaces the stored floor plan with `planJson` in one transaction.
    QCoro::Task<DbStatus> storeFloorPlan(QString planJson);
    // Moves the order from `currentTableUuid` to `targetTableUuid` and stamps modifiedAt (also
    // when nothing moved), in one transaction; the number of orders moved. A moved order's placed
    // and live lines lose their sequence number in the same transaction: the order outbox holds
    // the move until the back office has acknowledged it, whatever happens to the till meanwhile.
    QCoro::Task<DbResult<qint64>> moveOrderToTable(QString orderId, QString currentTableUuid, QString targetTableUuid,
                                                   QString modifiedAt);
    // The orders of one table that are not delivered (an unset status is not read), as the
    // table's order list shows them.
    QCoro::Task<DbResult<DbRows>> ordersOfTable(QString tableId);
    // The order's lines not deleted: itemId, itemTitle, itemBumped.
    QCoro::Task<DbResult<DbRows>> orderItems(QString orderId);
    // Whether any order row names this table.
    QCoro::Task<DbResult<bool>> hasOrderOnTable(QString tableId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
