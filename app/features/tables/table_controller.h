#pragma once
// The observable state behind the home screen's floors, tables and order tabs, shared by the
// home screens, the order dialogs and the services that change orders from outside (realtime
// events, other tills). One instance per process, found through the container.
//
// The floor plan is read from the stored copy in table_List (so it shows while offline),
// each visible table marked occupied when an order on it is open (one rule:
// `tables::isOpenOrderStatus`). `tableListApi` downloads the floor plan, fills in what the back
// office leaves out and replaces the stored copy in one transaction.

#include "core/database/database_helper.h"
#include "core/reactive/observable.h"
#include "features/tables/table_rules.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace tabrune {

using OrderRow = QVariantMap;
using OrderRows = QList<QVariantMap>;

class TableController : public QObject {
    Q_OBJECT
public:
    explicit TableController(DatabaseHelper* helper = nullptr);
    // The registered controller, registering one when none is.
    static TableController& shared();

    Observable<QString> toolbarFloorUuid;
    Observable<OrderRows> openOrders;        // the open tabs, newest first
    Observable<OrderRows> scheduledOrders;   // scheduled and not delivered
    Observable<QSet<QString>> paidOrderIds;  // orders that carry a payment
    Observable<QList<tables::FloorDetailBean>> floorList;     // visible floors, occupancy marked
    Observable<QList<tables::FloorDetailBean>> allFloorList;  // every stored floor, as stored
    Observable<QString> selectedTableUuid;
    Observable<QString> selectedTableId;
    Observable<QString> orderEventFlag{QStringLiteral("false")};
    Observable<QString> tableEventFlag{QStringLiteral("false")};
    Observable<QString> selectedFloorUuid;
    Observable<int> selectedCovers{0};
    Observable<bool> hasOccupiedTables{false};

    // Sets "false" and then "true": listeners always see the change.
    void raiseOrderEvent();

    // ---- local data ----
    // Rebuilds `floorList` (occupancy marked, "default" floors left out) and `allFloorList`
    // from the stored floor plan; selects the first floor unless `keepFloorSelection`. An
    // empty or unreadable store changes nothing (a bad store is reported).
    QCoro::Task<QList<tables::FloorDetailBean>> getTableListData(bool keepFloorSelection);
    // Reloads the open tabs, the scheduled orders and the paid order ids.
    QCoro::Task<DbStatus> printAllOrders();
    void loadTablesForFloor1(const QString& floorUuid);
    // Moves the order from `currentTableUuid` to `selectedTableId` and stamps modifiedAt, in
    // one transaction. The number of orders moved (0 when the order was not on that table).
    QCoro::Task<DbResult<qint64>> updateTableUuidForOrder(QString currentTableUuid, QString orderId);
    // The live lines of an order (title, bumped flag), for the item details of a tab.
    QCoro::Task<DbResult<DbRows>> orderItems(QString orderId);

    // ---- back office ----
    // Downloads the floor plan and replaces the stored copy (one transaction); false when the
    // back office did not answer with a floor list. `screen` is the size used for floors that
    // come without one.
    QCoro::Task<bool> tableListApi(QWidget* context, QSize screen);
    QCoro::Task<bool> addTableApi(QWidget* context, records::Json layout);
    QCoro::Task<bool> deleteFloor(QWidget* context, QString floorUuid);
    QCoro::Task<bool> addFloorApi(QWidget* context, records::Json floor);

    // Fills in floor sizes, table shapes, positions and sizes the back office left out.
    // `random` gives a whole number in [0, 80] (tests fix it).
    static records::Json completeFloorPlan(records::Json floors, QSize screen, const std::function<int()>& random);
    // Replaces the stored floor plan with `floors` in one transaction.
    QCoro::Task<DbStatus> storeFloorPlan(QList<tables::FloorDetailBean> floors);

    // The given database, else the process's one (looked up at each use).
    DatabaseHelper& database() const;

private:
    DatabaseHelper* helper_;
};

}  // namespace tabrune
