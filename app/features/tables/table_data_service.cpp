/*
 * Turns the rows that `TableRepository` reads from the local database into floors, order entries
 * and option titles, and hands floor plans and table moves back to it. The two loaders,
 * `getTableListData` and `printAllOrders`, await a single repository call, convert its rows with
 * the file-local helpers and only then set the controller's observables, so a failed read leaves
 * those fields as they were. The remaining methods return their result to the caller and publish
 * none of it. Each call builds its own repository on the database the controller names at that
 * moment.
 */
#include "features/tables/table_data_service.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/repositories/table_repository.h"
#include "features/tables/table_controller.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace tabrune {

using records::Json;
using tables::FloorDetailBean;
using tables::FloorTableList;

namespace {

// The keys are the column names exactly as the query returned them; should a name come twice, the
// later value wins.
OrderRow rowToMap(const DbRow& row)
{
    OrderRow map;
    for (const auto& [name, value] : row.cells())
        map.insert(name, value.toVariant());
    return map;
}

OrderRows rowsToMaps(const DbRows& rows)
{
    OrderRows maps;
    maps.reserve(static_cast<qsizetype>(rows.size()));
    for (const DbRow& row : rows)
        maps.push_back(rowToMap(row));
    return maps;
}

// The stored floors, every one as stored; none when the store is empty; an error text when
// the stored text cannot be read.
struct StoredFloors {
    std::optional<QList<FloorDetailBean>> floors;
    QString error;
};

// Only the first row is read. One bad element fails the whole plan, since `floors` is filled in
// after the loop and not during it, so half a plan cannot reach the screens. A stored `[]` gives a
// list with no floors, which is published, whereas no row at all leaves `floors` unset and the
// caller publishes nothing.
StoredFloors readStoredFloors(const DbRows& rows)
{
    StoredFloors out;
    if (rows.empty())
        return out;
    const QString text = rows.front().value(QString::fromLatin1(db::table_List::jsonTableData)).toString();
    auto parsed = readBoundedJson(text.toUtf8());
    if (!parsed) {
        out.error = parsed.error().message;
        return out;
    }
    if (!parsed->is_array()) {
        out.error = QStringLiteral("the stored floor plan is not a list");
        return out;
    }
    QList<FloorDetailBean> floors;
    for (const Json& element : *parsed) {
        QString error;
        if (!element.is_object()) {
            out.error = QStringLiteral("a stored floor is not an object");
            return out;
        }
        auto floor = FloorDetailBean::tryFromJson(element, &error);
        if (!floor) {
            out.error = error;
            return out;
        }
        floors.push_back(*floor);
    }
    out.floors = std::move(floors);
    return out;
}

}  // namespace

QCoro::Task<QList<FloorDetailBean>> TableDataService::getTableListData(bool keepFloorSelection)
{
    // The controller can be destroyed while the read is awaited, and `owner_` is a plain reference
    // that would then dangle. The QPointer turns null in that case, so it is tested before any
    // member is used again.
    QPointer<TableController> owner(&owner_);
    data::TableRepository repository(owner_.database());
    // The stored plan and the tables that hold open orders, read in one job.
    auto read = co_await repository.readFloorPlan(tables::tableFreeingStatuses());
    if (!owner)
        co_return {};
    // A failed read, an unreadable plan and an empty store all return an empty list; the first two
    // are also reported, which is the only way to tell them apart.
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("getTableListData"), ErrorSeverity::recoverable);
        co_return {};
    }
    const StoredFloors stored = readStoredFloors(read->plan);
    if (!stored.error.isEmpty()) {
        AppErrors::report(stored.error, {}, QStringLiteral("getTableListData"), ErrorSeverity::recoverable);
        co_return {};
    }
    if (!stored.floors)
        co_return {};
    // The order column called tableUuid is matched against a table's `tableId`, not its `uuid`. A
    // table without an id is not marked, even when an order row carries an empty value.
    QSet<QString> occupied;
    for (const DbRow& row : read->busyTables)
        occupied.insert(row.value(QString::fromLatin1(db::OrderTable::tableUuid)).toString());

    QList<FloorDetailBean> visible;
    bool anyOccupied = false;
    for (const FloorDetailBean& floor : *stored.floors) {
        // A default floor stays in `allFloorList`, but its orders do not count towards
        // `anyOccupied`.
        if (tables::isDefaultFloor(floor))
            continue;
        std::vector<FloorTableList> marked;
        bool floorBusy = false;
        for (const FloorTableList& table : floor.floorTableList) {
            const bool busy = table.tableId && !table.tableId->isEmpty() && occupied.contains(*table.tableId);
            floorBusy = floorBusy || busy;
            // The mark goes on a copy and replaces whatever `isCheck` was stored, so
            // `stored.floors` can still be published unchanged below.
            marked.push_back(table.copyWith([busy](FloorTableList& t) { t.isCheck = busy; }));
        }
        anyOccupied = anyOccupied || floorBusy;
        visible.push_back(floor.copyWith([&](FloorDetailBean& f) {
            f.floorTableList = records::List<FloorTableList>(std::move(marked));
            f.isCheck = floorBusy;
        }));
    }
    // Both floor lists are set before the selection, so a listener on `selectedFloorUuid` already
    // finds the new floors.
    owner_.floorList.set(visible);
    owner_.allFloorList.set(*stored.floors);
    if (anyOccupied)
        owner_.hasOccupiedTables.set(true);
    // A selection already made is kept. The first visible floor is taken only when nothing is
    // selected, and a plan with no visible floor clears the selection.
    if (!keepFloorSelection) {
        if (visible.isEmpty())
            owner_.selectedFloorUuid.set(QString());
        else if (owner_.selectedFloorUuid.get().isEmpty())
            owner_.selectedFloorUuid.set(visible.front().uuid.value_or(QString()));
        qDebug().noquote() << QStringLiteral("Updated floor selection UUID: ") + owner_.selectedFloorUuid.get();
    }
    co_return visible;
}

QCoro::Task<DbStatus> TableDataService::printAllOrders()
{
    QPointer<TableController> owner(&owner_);
    data::TableRepository repository(owner_.database());
    auto read = co_await repository.readOrderLists(tables::closedTabStatuses());
    // With the controller gone there is nobody left to publish to, which is no failure, hence
    // success.
    if (!owner)
        co_return DbStatus::success();
    if (!read)
        co_return read.error();
    OrderRows open = rowsToMaps(read->open);
    // The time is parsed from text, and text that is no whole number counts as 0. Tabs created at
    // "1700", "" and "1800" therefore come out as "1800", "1700", "".
    auto createdAt = [](const OrderRow& row) {
        bool ok = false;
        const qint64 v = row.value(QStringLiteral("createdAt")).toString().toLongLong(&ok);
        return ok ? v : 0;
    };
    // Tabs with equal times keep the order in which the database returned them.
    std::stable_sort(open.begin(), open.end(),
                     [&](const OrderRow& a, const OrderRow& b) { return createdAt(a) > createdAt(b); });
    // A set, because an order paid in several parts has several payment rows but is one paid
    // order.
    QSet<QString> paid;
    for (const DbRow& row : read->paid) {
        const QString id = row.value(QStringLiteral("orderId")).toString();
        if (!id.isEmpty())
            paid.insert(id);
    }
    // The payments first: the lists drawn on the open orders' change read them.
    owner_.paidOrderIds.set(paid);
    owner_.scheduledOrders.set(rowsToMaps(read->scheduled));
    owner_.openOrders.set(open);
    co_return DbStatus::success();
}

// Changes the selection only; nothing is read from the database, as the tables are already in
// `floorList`.
void TableDataService::loadTablesForFloor1(const QString& floorUuid) { owner_.selectedFloorUuid.set(floorUuid); }

QCoro::Task<DbResult<qint64>> TableDataService::updateTableUuidForOrder(QString currentTableUuid, QString orderId)
{
    // Taken before the first await, so selecting another table while the move is running does not
    // redirect it. Callers must set `selectedTableId` first, as `TableSwitch::moveOrder` does.
    const QString target = owner_.selectedTableId.get();
    const QString now = QString::number(Clock::instance().nowMs());
    data::TableRepository repository(owner_.database());
    co_return co_await repository.moveOrderToTable(orderId, currentTableUuid, target, now);
}

QCoro::Task<DbResult<QList<QVariantMap>>> TableDataService::ordersOfTable(QString tableId)
{
    // Nothing of `owner_` is used after the await, so this needs no QPointer, unlike the loaders
    // above.
    data::TableRepository repository(owner_.database());
    auto read = co_await repository.ordersOfTable(std::move(tableId));
    if (!read)
        co_return read.error();
    OrderRows orders = rowsToMaps(*read);
    // An undo mark that was never written, or written empty, reads as none.
    const QString undo = QString::fromLatin1(db::OrderTable::undoSettlement);
    for (OrderRow& order : orders)
        if (order.value(undo).toString().isEmpty())
            order.insert(undo, false);
    co_return orders;
}

// The rows are passed on unconverted, because `fetchCustomizations` takes a `DbRow`.
QCoro::Task<DbResult<DbRows>> TableDataService::orderItems(QString orderId)
{
    data::TableRepository repository(owner_.database());
    co_return co_await repository.orderItems(orderId);
}

// Works on one line at a time, so an option list that does not read costs that line its titles and
// leaves the others alone. `[{"title":"Large"},{"title":""},5]` yields just "Large".
QStringList TableDataService::fetchCustomizations(const DbRow& line)
{
    QStringList titles;
    const QString text = line.value(QString::fromLatin1(db::ItemCustomizationTable::optionItems)).toString();
    if (text.isEmpty())
        return titles;
    const JsonReadResult read = readBoundedJson(text.toUtf8());
    if (!read || !read->is_array()) {
        qDebug().noquote() << "Option titles of line " + line.value(QString::fromLatin1(db::OrderItemTable::itemId)).toString() +
                                  " not read: " + (read ? QStringLiteral("not a list") : read.error().message);
        return titles;
    }
    for (const Json& option : *read) {
        if (!option.is_object())
            continue;
        // The type is checked before `get`, which throws when the value is not a string.
        const auto title = option.find("title");
        if (title != option.end() && title->is_string() && !title->get<std::string>().empty())
            titles << QString::fromStdString(title->get<std::string>());
    }
    return titles;
}

// Writes the JSON array that `readStoredFloors` parses. The observables are not touched, so
// `getTableListData` has to run afterwards for the screens to show the new plan.
QCoro::Task<DbStatus> TableDataService::storeFloorPlan(QList<FloorDetailBean> floors)
{
    Json list = Json::array();
    for (const FloorDetailBean& floor : floors)
        list.push_back(floor.toJson());
    const QString text = QString::fromStdString(list.dump());
    data::TableRepository repository(owner_.database());
    co_return co_await repository.storeFloorPlan(text);
}

}  // namespace tabrune
