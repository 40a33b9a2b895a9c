/*
 * Reads and writes the tables' floor plan and the orders tied to tables. Each method builds its
 * SQL text first, with column names from the schema and values left as marks, and then hands a job
 * holding copies of that text and its arguments to the helper. Reads go through runJob; the two
 * methods that change rows in several steps go through runTransaction. Within a job the first
 * failing statement ends it with that error, so a caller gets a complete result or none.
 */
#include "data/repositories/table_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"

namespace tabrune::data {

namespace {

namespace floorPlanCols = db::table_List;
namespace tabOrderCols = db::OrderTable;
namespace tabLineCols = db::OrderItemTable;
namespace tabPaidCols = db::OrderBillSettlement;

using column_text::n;

// "IFNULL(orderStatus, '') != '' AND orderStatus NOT IN (?, ...)" with the finished statuses as
// its arguments (appended to `args`).
QString openOrderWhere(const QStringList& finishedStatuses, DbArgs& args)
{
    QStringList marks;
    // Marks and arguments grow together, one of each per status, because they are matched by
    // position alone. Two statuses give "NOT IN (?, ?)" and two new entries at the end of `args`,
    // so anything bound earlier in the statement must already be in it.
    for (const QString& status : finishedStatuses) {
        marks << QStringLiteral("?");
        args.push_back(DbValue(status));
    }
    const QString status = n(tabOrderCols::orderStatus);
    // Without finished statuses nothing can end an order, so a set, non-empty status is enough to
    // be open.
    if (marks.isEmpty())
        return QStringLiteral("IFNULL(%1, '') != ''").arg(status);
    return QStringLiteral("IFNULL(%1, '') != '' AND %1 NOT IN (%2)").arg(status, marks.join(QStringLiteral(", ")));
}

}  // namespace

// Unlike openOrderWhere, this rule lets an order with an empty status count as open, so the two
// conditions can't be swapped for each other. Statement texts and arguments are prepared before
// the job, which then only runs them.
QCoro::Task<DbResult<StoredFloorPlan>> TableRepository::readFloorPlan(QStringList freeingStatuses)
{
    DbArgs busyArgs;
    QStringList marks;
    for (const QString& status : freeingStatuses) {
        marks << QStringLiteral("?");
        busyArgs.push_back(DbValue(status));
    }
    // NOT IN leaves out an unset status; an empty one holds the table.
    const QString open = marks.isEmpty() ? QStringLiteral("%1 IS NOT NULL").arg(n(tabOrderCols::orderStatus))
                                         : QStringLiteral("%1 NOT IN (%2)").arg(n(tabOrderCols::orderStatus), marks.join(QStringLiteral(", ")));
    const QString planSql = QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(floorPlanCols::jsonTableData), n(floorPlanCols::table));
    // DISTINCT reports a table once even when several open orders name it, and orders without a
    // table are left out. The status condition is appended last, so its marks are the statement's
    // only ones and `busyArgs` fits them in order.
    const QString busySql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND ")
                                .arg(n(tabOrderCols::tableUuid), n(tabOrderCols::table))
                            + open;
    auto job = [planSql, busySql, busyArgs](SqliteConnection& c) -> DbResult<StoredFloorPlan> {
        auto plan = c.query(planSql);
        if (!plan)
            return plan.error();
        auto busy = c.query(busySql, busyArgs);
        if (!busy)
            return busy.error();
        return StoredFloorPlan{std::move(*plan), std::move(*busy)};
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<TableOrderLists>> TableRepository::readOrderLists(QStringList closedStatuses)
{
    DbArgs openArgs;
    const QString openSql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(n(tabOrderCols::table)) + openOrderWhere(closedStatuses, openArgs);
    // In SQL a comparison with NULL is not true, so a scheduled order whose status is unset is not
    // listed. The schedule flag is compared as the text 'true', not as a number.
    const QString scheduledSql = QStringLiteral("SELECT * FROM %1 WHERE %2 != ? AND %3 = ?")
                                     .arg(n(tabOrderCols::table), n(tabOrderCols::orderStatus), n(tabOrderCols::isOrderSchedule));
    // A row counts when its payment status is 'Success' or its settlement type is 'Account', and
    // the sum per order must stay above zero. Rows of 20 and -20 add up to 0, so that order is not
    // listed; 20 and -5 leave 15, so it is. A missing amount adds nothing.
    const QString paidSql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3 = ? OR %4 = ?) GROUP BY %1 HAVING SUM(IFNULL(%5, 0)) > 0")
                                .arg(n(tabPaidCols::orderId), n(tabPaidCols::table), n(tabPaidCols::paymentStatus),
                                     n(tabPaidCols::settlementType), n(tabPaidCols::amount));
    auto job = [openSql, openArgs, scheduledSql, paidSql](SqliteConnection& c) -> DbResult<TableOrderLists> {
        TableOrderLists lists;
        auto open = c.query(openSql, openArgs);
        if (!open)
            return open.error();
        auto scheduled = c.query(scheduledSql, {QStringLiteral("Delivered"), QStringLiteral("true")});
        if (!scheduled)
            return scheduled.error();
        auto paid = c.query(paidSql, {QStringLiteral("Success"), QStringLiteral("Account")});
        if (!paid)
            return paid.error();
        lists.open = std::move(*open);
        lists.scheduled = std::move(*scheduled);
        lists.paid = std::move(*paid);
        return lists;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> TableRepository::storeFloorPlan(QString planJson)
{
    // The old plan is deleted before the new one is inserted, so the table keeps a single row,
    // which readFloorPlan relies on with its LIMIT 1. Both steps need the one transaction: on its
    // own, a failed insert would leave no plan at all.
    auto job = [planJson](SqliteConnection& c) -> DbStatus {
        if (auto cleared = c.remove(QString(n(floorPlanCols::table))); !cleared)
            return cleared.error();
        const DbValues row({{QString(n(floorPlanCols::jsonTableData)), planJson}});
        if (auto done = c.insert(QString(n(floorPlanCols::table)), row); !done)
            return done.error();
        return DbStatus::success();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> TableRepository::moveOrderToTable(QString orderId, QString currentTableUuid,
                                                                QString targetTableUuid, QString modifiedAt)
{
    // The current table is part of the condition, so an order that has meanwhile left that table
    // is not moved again; the update then changes 0 rows and the caller sees that in the returned
    // count.
    const QString moveSql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ? AND %3 = ?")
                                .arg(n(tabOrderCols::table), n(tabOrderCols::tableUuid), n(tabOrderCols::orderId));
    const QString stampSql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                 .arg(n(tabOrderCols::table), n(tabOrderCols::modifiedAt), n(tabOrderCols::orderId));
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        auto moved = c.execute(moveSql, {targetTableUuid, currentTableUuid, orderId});
        if (!moved)
            return moved.error();
        auto stamped = c.execute(stampSql, {modifiedAt, orderId});
        if (!stamped)
            return stamped.error();
        // Only a real move is held for upload. It runs in the same transaction as the move, and
        // its error is returned like any other, so a move is not reported as done without its
        // upload mark.
        if (*moved > 0) {
            auto unsent = OrderOutboxRepository::holdForUpload(c, orderId);
            if (!unsent)
                return unsent.error();
        }
        return *moved;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> TableRepository::ordersOfTable(QString tableId)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 != ?")
                            .arg(n(tabOrderCols::table), n(tabOrderCols::tableUuid), n(tabOrderCols::orderStatus));
    auto job = [sql, tableId](SqliteConnection& c) { return c.query(sql, {tableId, QStringLiteral("Delivered")}); };
    co_return co_await runJob(helper_, std::move(job));
}

// The options come from a subquery and not from a join, so a line with three customisation rows is
// still returned once. A line without any has NULL there. The delete flag is tested for NULL
// separately, because NULL != 'true' is not true in SQL and would drop the line.
QCoro::Task<DbResult<DbRows>> TableRepository::orderItems(QString orderId)
{
    namespace opt = db::ItemCustomizationTable;
    // Each line with the option list of its first customisation row.
    const QString sql = QStringLiteral("SELECT l.%1 AS %1, l.%2 AS %2, l.%3 AS %3, "
                                       "(SELECT o.%7 FROM %8 o WHERE o.%9 = l.%1 ORDER BY o.rowid LIMIT 1) AS %7 "
                                       "FROM %4 l WHERE l.%5 = ? AND (l.%6 IS NULL OR l.%6 != ?)")
                            .arg(n(tabLineCols::itemId), n(tabLineCols::itemTitle), n(tabLineCols::itemBumped),
                                 n(tabLineCols::table), n(tabLineCols::orderId), n(tabLineCols::deleteFlag),
                                 n(opt::optionItems), n(opt::table), n(opt::itemId));
    auto job = [sql, orderId](SqliteConnection& c) { return c.query(sql, {orderId, QStringLiteral("true")}); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> TableRepository::hasOrderOnTable(QString tableId)
{
    // The order's status plays no part here, so a delivered order that still names the table also
    // gives true. One row settles the answer, hence the limit.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? LIMIT 1").arg(n(tabOrderCols::tableUuid), n(tabOrderCols::table));
    auto job = [sql, tableId](SqliteConnection& c) -> DbResult<bool> {
        auto rows = c.query(sql, {tableId});
        if (!rows)
            return rows.error();
        return !rows->empty();
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
