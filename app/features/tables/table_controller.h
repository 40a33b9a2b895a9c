#pragma once
// The observable state behind the home screen's floors, tables and order tabs, shared by the
// home screens, the floor-plan editor, the order dialogs and the services that change orders
// from outside (realtime events, other tills). The start order builds one and hands it to each.
//
// It holds the state and forwards: the local reads and writes live in `TableDataService`, the
// downloads and floor edits in `TableApiService`; both belong to the controller and publish
// their results into its observable fields, from which the screens rebuild.

#include "core/database/database_helper.h"
#include "core/reactive/observable.h"
#include "features/tables/table_rules.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QVariantMap>

#include <memory>

class QWidget;

namespace tabrune {

using OrderRow = QVariantMap;
using OrderRows = QList<QVariantMap>;

class TableDataService;
class TableApiService;

class TableController : public QObject {
    Q_OBJECT
public:
    // `helper`: the database, else the process's one (looked up at each use).
    explicit TableController(DatabaseHelper* helper = nullptr);
    ~TableController() override;

    Observable<QString> toolbarFloorUuid;
    Observable<OrderRows> openOrders;        // the open tabs, newest first
    Observable<OrderRows> scheduledOrders;   // scheduled and not delivered
    Observable<QSet<QString>> paidOrderIds;  // orders that carry a payment
    Observable<QList<tables::FloorDetailBean>> floorList;     // visible floors, occupancy marked
    Observable<QList<tables::FloorDetailBean>> allFloorList;  // every stored floor, as stored
    Observable<QString> selectedTableUuid;
    Observable<QString> selectedTableId;
    Observable<QString> eventFlag{QStringLiteral("false")};
    Observable<QString> tableEventFlag{QStringLiteral("false")};
    Observable<QString> selectedFloorUuid;
    Observable<int> selectedCovers{0};
    Observable<bool> hasOccupiedTables{false};

    // Each sets its flag "false" and then "true": listeners always see the change. The table
    // event tells an open floor editor that the stored floor plan changed.
    void raiseOrderEvent();
    void raiseTableEvent();

    TableDataService& data() { return *data_; }
    TableApiService& api() { return *api_; }

    // ---- local data (TableDataService) ----
    QCoro::Task<QList<tables::FloorDetailBean>> getTableListData(bool keepFloorSelection);
    QCoro::Task<DbStatus> printAllOrders();
    void loadTablesForFloor1(const QString& floorUuid);
    QCoro::Task<DbResult<qint64>> updateTableUuidForOrder(QString currentTableUuid, QString orderId);
    QCoro::Task<DbResult<OrderRows>> ordersOfTable(QString tableId);
    QCoro::Task<DbResult<DbRows>> orderItems(QString orderId);
    QCoro::Task<DbStatus> storeFloorPlan(QList<tables::FloorDetailBean> floors);

    // ---- back office (TableApiService) ----
    QCoro::Task<bool> tableListApi(QWidget* context, QSize screen);
    QCoro::Task<bool> addTableApi(QWidget* context, records::Json layout);
    QCoro::Task<bool> deleteFloor(QWidget* context, QString floorUuid);
    QCoro::Task<bool> addFloorApi(QWidget* context, records::Json floor);

    // The given database, else the process's one (looked up at each use).
    DatabaseHelper& database() const;

private:
    DatabaseHelper* helper_;
    std::unique_ptr<TableDataService> data_;
    std::unique_ptr<TableApiService> api_;
};

}  // namespace tabrune
