#pragma once
// The table controller's local data: builds the floor plan shown on the home screen from the
// stored copy in table_List (so it shows while offline), each visible table marked occupied
// while an order holds it (`tables::tableFreeingStatuses`); loads the open order tabs
// (`tables::closedTabStatuses`), the scheduled orders and the paid order ids; reads the lines
// of one order; moves an order to another table. Results are published into the controller's observable fields.

#include "core/database/database_helper.h"
#include "features/tables/table_rules.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace tabrune {

class TableController;

class TableDataService {
public:
    explicit TableDataService(TableController& owner) : owner_(owner) {}

    // Rebuilds `floorList` (occupancy marked, "default" floors left out) and `allFloorList`
    // from the stored floor plan; selects the first floor unless `keepFloorSelection`. An
    // empty or unreadable store changes nothing (a bad store is reported).
    QCoro::Task<QList<tables::FloorDetailBean>> getTableListData(bool keepFloorSelection);
    // Reloads the open tabs, the scheduled orders and the paid order ids.
    QCoro::Task<DbStatus> printAllOrders();
    void loadTablesForFloor1(const QString& floorUuid);
    // Moves the order from `currentTableUuid` to the controller's `selectedTableId` and stamps
    // modifiedAt, in one transaction. The number of orders moved (0 when the order was not on
    // that table).
    QCoro::Task<DbResult<qint64>> updateTableUuidForOrder(QString currentTableUuid, QString orderId);
    // The orders of a table that are not delivered, whatever else their status (an order the
    // back office cancelled still holds its table and is listed), each as an order entry.
    QCoro::Task<DbResult<QList<QVariantMap>>> ordersOfTable(QString tableId);
    // The live lines of an order (itemId, itemTitle, itemBumped and the option list of the
    // line's first customisation row as "optionItems"), for the item details of a tab.
    QCoro::Task<DbResult<DbRows>> orderItems(QString orderId);
    // The option titles of one line of `orderItems`: the titles in its option list, empty ones
    // left out; none for no list or one that does not read.
    static QStringList fetchCustomizations(const DbRow& line);
    // Replaces the stored floor plan with `floors` in one transaction.
    QCoro::Task<DbStatus> storeFloorPlan(QList<tables::FloorDetailBean> floors);

private:
    TableController& owner_;
};

}  // namespace tabrune
