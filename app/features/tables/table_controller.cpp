/*
 * Gives screens a single object for the tables while two services do the work: one for the stored
 * rows, one for the back office. Each service gets a reference to this controller, and the API
 * service uses it to reach the data service and to publish the floors it downloads. The only logic
 * kept here is the choice of database and the two event flags.
 */
#include "features/tables/table_controller.h"

#include "features/tables/table_api_service.h"
#include "features/tables/table_data_service.h"

namespace tabrune {

TableController::TableController(DatabaseHelper* helper)
    : helper_(helper), data_(std::make_unique<TableDataService>(*this)), api_(std::make_unique<TableApiService>(*this))
{
}

// Defined here because deleting the two services needs their full types, which the includes above
// bring in.
TableController::~TableController() = default;

DatabaseHelper& TableController::database() const { return helper_ ? *helper_ : DatabaseHelper::instance(); }

// The flag rests at "true" after each call, so passing through "false" makes every further event a
// change of value again.
void TableController::raiseOrderEvent()
{
    eventFlag.set(QStringLiteral("false"));
    eventFlag.set(QStringLiteral("true"));
}

void TableController::raiseTableEvent()
{
    tableEventFlag.set(QStringLiteral("false"));
    tableEventFlag.set(QStringLiteral("true"));
}

// This and the calls below that return a task are plain functions, not coroutines: they hand back
// the service's own task, which works on objects this controller owns.
QCoro::Task<QList<tables::FloorDetailBean>> TableController::getTableListData(bool keepFloorSelection)
{
    return data_->getTableListData(keepFloorSelection);
}

QCoro::Task<DbStatus> TableController::printAllOrders() { return data_->printAllOrders(); }

void TableController::loadTablesForFloor1(const QString& floorUuid) { data_->loadTablesForFloor1(floorUuid); }

QCoro::Task<DbResult<qint64>> TableController::updateTableUuidForOrder(QString currentTableUuid, QString orderId)
{
    return data_->updateTableUuidForOrder(std::move(currentTableUuid), std::move(orderId));
}

QCoro::Task<DbResult<OrderRows>> TableController::ordersOfTable(QString tableId)
{
    return data_->ordersOfTable(std::move(tableId));
}

QCoro::Task<DbResult<DbRows>> TableController::orderItems(QString orderId) { return data_->orderItems(std::move(orderId)); }

QCoro::Task<DbStatus> TableController::storeFloorPlan(QList<tables::FloorDetailBean> floors)
{
    return data_->storeFloorPlan(std::move(floors));
}

QCoro::Task<bool> TableController::tableListApi(QWidget* context, QSize screen) { return api_->tableListApi(context, screen); }

QCoro::Task<bool> TableController::addTableApi(QWidget* context, records::Json layout)
{
    return api_->addTableApi(context, std::move(layout));
}

QCoro::Task<bool> TableController::deleteFloor(QWidget* context, QString floorUuid)
{
    return api_->deleteFloor(context, std::move(floorUuid));
}

QCoro::Task<bool> TableController::addFloorApi(QWidget* context, records::Json floor)
{
    return api_->addFloorApi(context, std::move(floor));
}

}  // namespace tabrune
