/*
 * Works out which tables an open order may go to and carries out the move. `floorsOffered` runs
 * `tablesOf` on each floor, so a floor is offered exactly when it has a table to choose.
 * `moveOrder` depends on its sequence: select the target on the controller, move the order
 * locally, take the outbox mark, upload, acknowledge, raise the order event. Once the local move
 * has succeeded, later failures no longer undo it.
 */
#include "features/tables/table_switch.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/table_repository.h"

#include <QPointer>

#include <algorithm>

namespace tabrune {

using tables::FloorDetailBean;
using tables::FloorTableList;

namespace TableSwitch {

QString currentLabel(const QList<FloorDetailBean>& floors, const QString& tableId)
{
    for (const FloorDetailBean& floor : floors)
        for (const FloorTableList& table : floor.floorTableList)
            if (table.tableId.value_or(QString()) == tableId)
                return tables::tableLabel(floor.floorTitle.value_or(QString()), table.tableNumber.value_or(QString()));
    return {};
}

QList<FloorTableList> tablesOf(const FloorDetailBean& floor, const QString& currentTableId,
                               bool allowMultipleOrdersPerTable)
{
    QList<FloorTableList> offered;
    for (const FloorTableList& table : floor.floorTableList) {
        if (table.tableId.value_or(QString()) == currentTableId)
            continue;
        // `isCheck` is the occupancy mark set by `getTableListData`, so the floors should come
        // from `floorList`; those in `allFloorList` carry the value as stored.
        if (!allowMultipleOrdersPerTable && table.isCheck)
            continue;
        if (tables::isDefaultTable(table) || table.tableDeleted)
            continue;
        offered.push_back(table);
    }
    // Tables with equal labels keep their order from the floor plan.
    std::stable_sort(offered.begin(), offered.end(), [](const FloorTableList& a, const FloorTableList& b) {
        return tables::labelLess(a.tableNumber.value_or(QString()), b.tableNumber.value_or(QString()));
    });
    return offered;
}

// The floors come back whole, with occupied and deleted tables still in them, so the caller runs
// `tablesOf` again on the chosen one.
QList<FloorDetailBean> floorsOffered(const QList<FloorDetailBean>& floors, const QString& currentTableId,
                                     bool allowMultipleOrdersPerTable)
{
    QList<FloorDetailBean> shown;
    for (const FloorDetailBean& floor : floors)
        if (!tablesOf(floor, currentTableId, allowMultipleOrdersPerTable).isEmpty())
            shown.push_back(floor);
    std::stable_sort(shown.begin(), shown.end(), [](const FloorDetailBean& a, const FloorDetailBean& b) {
        return tables::labelLess(a.floorTitle.value_or(QString()), b.floorTitle.value_or(QString()));
    });
    return shown;
}

QString confirmText(const QString& from, const QString& to)
{
    // Both names go into a single `arg` call, which fills the places in one pass; with chained
    // calls, a "%2" inside the first name would be replaced as well.
    return QStringLiteral("Are you sure you want to switch this order from \"%1\" to \"%2\"?").arg(from, to);
}

QCoro::Task<TableSwitchOutcome> moveOrder(TableController& owner, QString orderId, QString currentTableId,
                                          FloorTableList target, OrderUpload upload)
{
    TableSwitchOutcome outcome;
    QPointer<TableController> controller(&owner);
    // Must come before the move, since `updateTableUuidForOrder` takes its target from
    // `selectedTableId` and not from a parameter. The selection stays on the target even when the
    // move fails.
    owner.selectedTableUuid.set(target.uuid.value_or(QString()));
    owner.selectedTableId.set(target.tableId.value_or(QString()));
    if (orderId.isEmpty() || owner.selectedTableId.get().isEmpty()) {
        outcome.error = QStringLiteral("No order or no table to switch to");
        co_return outcome;
    }
    // Fetched while the controller is certain to exist; the outbox steps after the awaits then
    // need only the database.
    DatabaseHelper& helper = owner.database();
    auto moved = co_await owner.updateTableUuidForOrder(currentTableId, orderId);
    if (!moved) {
        outcome.error = moved.error().message;
        AppErrors::report(outcome.error, {}, QStringLiteral("TabsScreen.switchTable"), ErrorSeverity::recoverable);
        co_return outcome;
    }
    // Zero rows means the order had left `currentTableId` before the move ran. Nothing is uploaded
    // and no event is raised.
    outcome.moved = *moved > 0;
    if (!outcome.moved) {
        outcome.error = QStringLiteral("The order is no longer at that table");
        co_return outcome;
    }
    // Where the order stood before its copy was built: what changes during the upload goes again.
    auto mark = co_await data::OrderOutboxRepository(helper).changeMark(orderId);
    // Without a mark there is no upload, because the acknowledgement could not tell which changes
    // the upload had covered. The order simply waits in the outbox.
    if (upload && mark) {
        try {
            auto uploading = upload(orderId);
            outcome.uploaded = co_await std::move(uploading);
        } catch (const std::exception& e) {
            // A throwing upload counts as one that was not accepted: `uploaded` stays false,
            // `moved` stays true and the outbox keeps the order.
            AppErrors::report(e, QStringLiteral("TabsScreen.switchTable.upload"), ErrorSeverity::recoverable);
        }
    }
    if (outcome.uploaded) {
        // The back office has the order at its new table: out of the outbox.
        data::OrderOutboxRepository outbox(helper);
        // `mark` surely holds a value here, as `uploaded` can only become true inside the branch
        // that tested it. A failed acknowledgement is reported but leaves the outcome as it is.
        auto acknowledged = co_await outbox.acknowledgeLines(orderId, Clock::instance().nowMs(), *mark);
        if (!acknowledged)
            AppErrors::report(acknowledged.error().message, {}, QStringLiteral("TabsScreen.switchTable.outbox"),
                              ErrorSeverity::recoverable);
    }
    // Raised whether or not the upload succeeded, since the local move alone already changes what
    // the screens show. The controller may have been destroyed during the awaits.
    if (controller)
        controller->raiseOrderEvent();
    co_return outcome;
}

}  // namespace TableSwitch

}  // namespace tabrune
