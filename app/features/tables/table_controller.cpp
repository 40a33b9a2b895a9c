#include "features/tables/table_controller.h"

#include "core/database/schema/columns.h"
#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "data/repositories/db_jobs.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace tabrune {

using records::Json;
using tables::FloorDetailBean;
using tables::FloorTableList;
namespace col = db;

namespace {

OrderRow toMap(const DbRow& row)
{
    OrderRow map;
    for (const auto& [name, value] : row.cells())
        map.insert(name, value.toVariant());
    return map;
}

OrderRows toMaps(const DbRows& rows)
{
    OrderRows maps;
    maps.reserve(static_cast<qsizetype>(rows.size()));
    for (const DbRow& row : rows)
        maps.push_back(toMap(row));
    return maps;
}

// The stored floors, every one as stored; none when the store is empty; an error text when
// the stored text cannot be read.
struct StoredFloors {
    std::optional<QList<FloorDetailBean>> floors;
    QString error;
};

StoredFloors readStoredFloors(const DbRows& rows)
{
    StoredFloors out;
    if (rows.empty())
        return out;
    const QString text = rows.front().value(QString::fromLatin1(col::table_List::jsonTableData)).toString();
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

// The three lists of one reload of the order tabs.
struct OrderLists {
    DbRows open;
    DbRows scheduled;
    DbRows paid;
};

qint64 wholeOf(const Json& v, qint64 fallback)
{
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::isfinite(d))
            return static_cast<qint64>(d);
    }
    return fallback;
}

}  // namespace

TableController::TableController(DatabaseHelper* helper) : helper_(helper) {}

DatabaseHelper& TableController::database() const { return helper_ ? *helper_ : DatabaseHelper::instance(); }

TableController& TableController::shared() { return *Container::instance().findOrCreate<TableController>(); }

void TableController::raiseOrderEvent()
{
    orderEventFlag.set(QStringLiteral("false"));
    orderEventFlag.set(QStringLiteral("true"));
}

QCoro::Task<QList<FloorDetailBean>> TableController::getTableListData(bool keepFloorSelection)
{
    QPointer<TableController> self(this);
    const QString openCondition = tables::openOrderCondition();
    // The stored plan and the tables that hold open orders, read in one job.
    auto job = [openCondition](SqliteConnection& c) -> DbResult<std::pair<DbRows, DbRows>> {
        auto stored = c.query(QStringLiteral("SELECT jsonTableData FROM table_List LIMIT 1"));
        if (!stored)
            return stored.error();
        auto busy = c.query(QStringLiteral("SELECT DISTINCT tableUuid FROM OrderTable WHERE tableUuid IS NOT NULL AND ")
                            + openCondition);
        if (!busy)
            return busy.error();
        return std::make_pair(std::move(*stored), std::move(*busy));
    };
    auto read = co_await data::runJob(database(), std::move(job));
    if (!self)
        co_return {};
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("getTableListData"), ErrorSeverity::recoverable);
        co_return {};
    }
    const StoredFloors stored = readStoredFloors(read->first);
    if (!stored.error.isEmpty()) {
        AppErrors::report(stored.error, {}, QStringLiteral("getTableListData"), ErrorSeverity::recoverable);
        co_return {};
    }
    if (!stored.floors)
        co_return {};
    QSet<QString> occupied;
    for (const DbRow& row : read->second)
        occupied.insert(row.value(QStringLiteral("tableUuid")).toString());

    QList<FloorDetailBean> visible;
    bool anyOccupied = false;
    for (const FloorDetailBean& floor : *stored.floors) {
        if (tables::isDefaultFloor(floor))
            continue;
        std::vector<FloorTableList> marked;
        bool floorBusy = false;
        for (const FloorTableList& table : floor.floorTableList) {
            const bool busy = table.tableId && !table.tableId->isEmpty() && occupied.contains(*table.tableId);
            floorBusy = floorBusy || busy;
            marked.push_back(table.copyWith([busy](FloorTableList& t) { t.isCheck = busy; }));
        }
        anyOccupied = anyOccupied || floorBusy;
        visible.push_back(floor.copyWith([&](FloorDetailBean& f) {
            f.floorTableList = records::List<FloorTableList>(std::move(marked));
            f.isCheck = floorBusy;
        }));
    }
    floorList.set(visible);
    allFloorList.set(*stored.floors);
    if (anyOccupied)
        hasOccupiedTables.set(true);
    if (!keepFloorSelection) {
        if (visible.isEmpty())
            selectedFloorUuid.set(QString());
        else if (selectedFloorUuid.get().isEmpty())
            selectedFloorUuid.set(visible.front().uuid.value_or(QString()));
    }
    co_return visible;
}

QCoro::Task<DbStatus> TableController::printAllOrders()
{
    QPointer<TableController> self(this);
    const QString openCondition = tables::openOrderCondition();
    auto job = [openCondition](SqliteConnection& c) -> DbResult<OrderLists> {
        OrderLists lists;
        auto open = c.query(QStringLiteral("SELECT * FROM OrderTable WHERE ") + openCondition);
        if (!open)
            return open.error();
        auto scheduled = c.query(QStringLiteral("SELECT * FROM OrderTable WHERE orderStatus != 'Delivered' "
                                                "AND isOrderSchedule = 'true'"));
        if (!scheduled)
            return scheduled.error();
        auto paid = c.query(QStringLiteral("SELECT orderId FROM OrderBillSettlement "
                                           "WHERE (paymentStatus = 'Success' OR settlementType = 'Account') "
                                           "GROUP BY orderId HAVING SUM(IFNULL(amount, 0)) > 0"));
        if (!paid)
            return paid.error();
        lists.open = std::move(*open);
        lists.scheduled = std::move(*scheduled);
        lists.paid = std::move(*paid);
        return lists;
    };
    auto read = co_await data::runJob(database(), std::move(job));
    if (!self)
        co_return DbStatus::success();
    if (!read)
        co_return read.error();
    OrderRows open = toMaps(read->open);
    auto createdAt = [](const OrderRow& row) {
        bool ok = false;
        const qint64 v = row.value(QStringLiteral("createdAt")).toString().toLongLong(&ok);
        return ok ? v : 0;
    };
    std::stable_sort(open.begin(), open.end(),
                     [&](const OrderRow& a, const OrderRow& b) { return createdAt(a) > createdAt(b); });
    QSet<QString> paid;
    for (const DbRow& row : read->paid) {
        const QString id = row.value(QStringLiteral("orderId")).toString();
        if (!id.isEmpty())
            paid.insert(id);
    }
    scheduledOrders.set(toMaps(read->scheduled));
    openOrders.set(open);
    paidOrderIds.set(paid);
    co_return DbStatus::success();
}

void TableController::loadTablesForFloor1(const QString& floorUuid) { selectedFloorUuid.set(floorUuid); }

QCoro::Task<DbResult<qint64>> TableController::updateTableUuidForOrder(QString currentTableUuid, QString orderId)
{
    const QString target = selectedTableId.get();
    const QString now = QString::number(Clock::instance().nowMs());
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        auto moved = c.execute(QStringLiteral("UPDATE OrderTable SET tableUuid = ? WHERE tableUuid = ? AND orderId = ?"),
                               {target, currentTableUuid, orderId});
        if (!moved)
            return moved.error();
        auto stamped = c.execute(QStringLiteral("UPDATE OrderTable SET modifiedAt = ? WHERE orderId = ?"), {now, orderId});
        if (!stamped)
            return stamped.error();
        return *moved;
    };
    co_return co_await data::runTransaction(database(), std::move(job));
}

QCoro::Task<DbResult<DbRows>> TableController::orderItems(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) {
        return c.query(QStringLiteral("SELECT itemId, itemTitle, itemBumped FROM OrderItemTable "
                                      "WHERE orderId = ? AND (deleteFlag IS NULL OR deleteFlag != ?)"),
                       {orderId, QStringLiteral("true")});
    };
    co_return co_await data::runJob(database(), std::move(job));
}

Json TableController::completeFloorPlan(Json floors, QSize screen, const std::function<int()>& random)
{
    const qint64 sw = screen.width();
    const qint64 sh = screen.height();
    for (Json& floor : floors) {
        if (!floor.is_object())
            continue;
        if (!floor.contains("floorDimension") || !floor["floorDimension"].is_object())
            floor["floorDimension"] = Json{{"width", sw}, {"height", sh}};
        Json& dim = floor["floorDimension"];
        if (wholeOf(dim.value("width", Json()), 0) == 0)
            dim["width"] = sw;
        if (wholeOf(dim.value("height", Json()), 0) == 0)
            dim["height"] = sh;
        if (!floor.contains("floorTableList") || !floor["floorTableList"].is_array()) {
            floor["floorTableList"] = Json::array();
            continue;
        }
        const qint64 fw = wholeOf(dim["width"], sw);
        const qint64 fh = wholeOf(dim["height"], sh);
        for (Json& table : floor["floorTableList"]) {
            if (!table.is_object())
                continue;
            if (!table.contains("tableType") || table["tableType"].is_null())
                table["tableType"] = "SquareTable";
            if (!table.contains("tablePosition") || table["tablePosition"].is_null()) {
                qint64 tw = 102;
                qint64 th = 80;
                if (table.contains("tableDimension") && table["tableDimension"].is_object()) {
                    tw = wholeOf(table["tableDimension"].value("width", Json()), 102);
                    th = wholeOf(table["tableDimension"].value("height", Json()), 80);
                }
                // A table larger than its floor has no valid range: it goes to the corner.
                const qint64 maxX = std::max<qint64>(0, fw - tw);
                const qint64 maxY = std::max<qint64>(0, fh - th);
                const qint64 dx = random() - 40;
                const qint64 dy = random() - 40;
                table["tablePosition"] = Json{{"positionX", std::clamp<qint64>((fw - tw) / 2 + dx, 0, maxX)},
                                              {"positionY", std::clamp<qint64>((fh - th) / 2 + dy, 0, maxY)}};
            }
            if (!table.contains("tableDimension") || table["tableDimension"].is_null())
                table["tableDimension"] = Json{{"width", 102}, {"height", 80}};
        }
    }
    return floors;
}

QCoro::Task<DbStatus> TableController::storeFloorPlan(QList<FloorDetailBean> floors)
{
    Json list = Json::array();
    for (const FloorDetailBean& floor : floors)
        list.push_back(floor.toJson());
    const QString text = QString::fromStdString(list.dump());
    auto job = [text](SqliteConnection& c) -> DbStatus {
        if (auto cleared = c.remove(QString::fromLatin1(col::table_List::table)); !cleared)
            return cleared.error();
        const DbValues row({{QString::fromLatin1(col::table_List::jsonTableData), text}});
        if (auto done = c.insert(QString::fromLatin1(col::table_List::table), row); !done)
            return done.error();
        return DbStatus::success();
    };
    co_return co_await data::runTransaction(database(), std::move(job));
}

QCoro::Task<bool> TableController::tableListApi(QWidget* context, QSize screen)
{
    QPointer<TableController> self(this);
    auto call = TableApi::instance().getTableList(context);
    const ApiResponse answer = co_await std::move(call);
    if (!self || !answer.status)
        co_return false;
    if (!answer.data.is_array()) {
        AppErrors::report(QStringLiteral("the floor list is not a list"), {}, QStringLiteral("tableListApi"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    auto* generator = QRandomGenerator::global();
    const Json completed = completeFloorPlan(answer.data, screen, [generator] { return int(generator->bounded(81)); });
    QList<FloorDetailBean> floors;
    for (const Json& element : completed) {
        QString error;
        auto floor = element.is_object() ? FloorDetailBean::tryFromJson(element, &error) : std::nullopt;
        if (!floor) {
            AppErrors::report(error.isEmpty() ? QStringLiteral("a floor is not an object") : error, {},
                              QStringLiteral("tableListApi"), ErrorSeverity::recoverable);
            co_return false;
        }
        floors.push_back(*floor);
    }
    const DbStatus stored = co_await storeFloorPlan(floors);
    if (!self)
        co_return false;
    if (!stored) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("tableListApi"), ErrorSeverity::recoverable);
        co_return false;
    }
    floorList.set(floors);
    co_return true;
}

namespace {

bool toastAnswer(const ApiResponse& answer)
{
    Utils::showToast(answer.message);
    return answer.status;
}

}  // namespace

QCoro::Task<bool> TableController::addTableApi(QWidget* context, Json layout)
{
    auto call = TableApi::instance().upsertTables(context, std::move(layout));
    co_return toastAnswer(co_await std::move(call));
}

QCoro::Task<bool> TableController::deleteFloor(QWidget* context, QString floorUuid)
{
    auto call = TableApi::instance().deleteFloor(context, std::move(floorUuid));
    co_return toastAnswer(co_await std::move(call));
}

QCoro::Task<bool> TableController::addFloorApi(QWidget* context, Json floor)
{
    auto call = TableApi::instance().addFloor(context, std::move(floor));
    co_return toastAnswer(co_await std::move(call));
}

}  // namespace tabrune
