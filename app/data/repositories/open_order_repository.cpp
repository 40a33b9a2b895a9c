/*
 * Reads and edits one open order through jobs that go to the shared database helper. Single-row
 * reads go through firstOrderRow, so a missing order comes back as an empty optional and a failed
 * query as an error, and callers can tell the two apart. Plain reads and single updates use
 * runJob; the one write that touches both the order and its lines uses runTransaction.
 * orderWithLines gathers the order, its lines and, on request, their options in one job, so the
 * parts belong to the same read.
 */
#include "data/repositories/open_order_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/course_sort.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace openOrder = db::OrderTable;
namespace openLine = db::OrderItemTable;
namespace openOption = db::ItemCustomizationTable;
namespace openPayment = db::OrderBillSettlement;

using column_text::n;

// Matches on the local order id with one placeholder, so each update using it must pass exactly
// one argument, the order id.
const QString kOpenOrderById = QStringLiteral("%1 = ?").arg(n(openOrder::orderId));

// The first row of the order's row read with `columns`, or none.
DbResult<std::optional<DbRow>> firstOrderRow(SqliteConnection& c, const QString& columns, const QString& orderId)
{
    // The column list goes into the SQL as text and only the order id is bound, so `columns` must
    // come from constants in the code, never from input.
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                            .arg(columns, n(openOrder::table), n(openOrder::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    // No row is a successful result holding an empty optional; callers test the result first and
    // the optional second.
    if (rows->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(rows->front());
}

// Joins column names into a select list: {"a", "b"} gives "a, b". The names double as the keys
// under which callers read the cells from the returned row.
QString orderColumnList(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names)
        out << QLatin1String(name);
    return out.join(QStringLiteral(", "));
}

}  // namespace

QCoro::Task<DbResult<qint64>> OpenOrderRepository::setOrderColumns(QString orderId, DbValues values)
{
    auto job = [orderId, values](SqliteConnection& c) -> DbResult<qint64> {
        // Only the columns in `values` change. An unknown order id is no error: the update matches
        // nothing and the count is 0, so a caller that needs the row must check the count.
        return c.update(n(openOrder::table), values, kOpenOrderById, {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Changes the order's type columns and its lines' serve type together. In one transaction no
// reader on another connection sees an order of the new type whose lines still carry the old one.
QCoro::Task<DbResult<std::pair<qint64, qint64>>> OpenOrderRepository::setOrderTypeWithLines(QString orderId, DbValues values,
                                                                                          QString serveType)
{
    auto job = [orderId, values, serveType](SqliteConnection& c) -> DbResult<std::pair<qint64, qint64>> {
        auto rows = c.update(n(openOrder::table), values, kOpenOrderById, {orderId});
        if (!rows)
            return rows.error();
        // The condition is the order id alone, so voided lines get the serve type too. The lines
        // are updated even when the first update matched no order row. An order with three lines
        // gives (1, 3).
        auto items = c.update(n(openLine::table), DbValues({{n(openLine::itemServeType), serveType}}),
                              QStringLiteral("%1 = ?").arg(n(openLine::orderId)), {orderId});
        if (!items)
            return items.error();
        return std::pair<qint64, qint64>(*rows, *items);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Reads a narrow set of columns rather than the whole row; a column missing from this list is not
// in the returned row, so add it here before reading it from the result.
QCoro::Task<DbResult<std::optional<DbRow>>> OpenOrderRepository::orderInfoRow(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) {
        return firstOrderRow(c,
                             orderColumnList({openOrder::covers, openOrder::customerName, openOrder::mobileNumber,
                                         openOrder::cookingInstruction, openOrder::tableInstruction}),
                             orderId);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> OpenOrderRepository::headerRow(QString orderId)
{
    // Same read as orderInfoRow with a different column set: this one has the type, table and
    // token but not the covers.
    auto job = [orderId](SqliteConnection& c) {
        return firstOrderRow(c,
                             orderColumnList({openOrder::orderType, openOrder::tableUuid, openOrder::customerName,
                                         openOrder::mobileNumber, openOrder::tokenNumber, openOrder::tableInstruction,
                                         openOrder::cookingInstruction}),
                             orderId);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> OpenOrderRepository::scheduleRow(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) {
        return firstOrderRow(c, orderColumnList({openOrder::isOrderSchedule, openOrder::scheduleDateTimestamp}), orderId);
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Writes the flag and the timestamp in one update, so scheduleRow cannot read a new flag with an
// old time. The texts are stored as given, without a check that they fit together.
QCoro::Task<DbStatus> OpenOrderRepository::storeSchedule(QString orderId, QString flag, QString timestamp)
{
    auto job = [orderId, flag, timestamp](SqliteConnection& c) -> DbStatus {
        // The count of changed rows is dropped in the conversion to a status, so success does not
        // tell that the order exists.
        return c.update(n(openOrder::table),
                        DbValues({{n(openOrder::isOrderSchedule), flag}, {n(openOrder::scheduleDateTimestamp), timestamp}}),
                        kOpenOrderById, {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> OpenOrderRepository::orderStatus(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        auto row = firstOrderRow(c, orderColumnList({openOrder::orderStatus}), orderId);
        if (!row)
            return row.error();
        // Keeps a missing order (empty optional) apart from an order whose status is an empty
        // text.
        if (!*row)
            return std::optional<QString>();
        return std::optional<QString>((*row)->value(n(openOrder::orderStatus)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> OpenOrderRepository::orderExists(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<bool> {
        // Selects a constant, since only the presence of a row matters and no column has to be
        // read.
        auto row = firstOrderRow(c, QStringLiteral("1 AS one"), orderId);
        if (!row)
            return row.error();
        // The arrow reaches through the result to the optional inside it, so this is true exactly
        // when a row was found.
        return row->has_value();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> OpenOrderRepository::tableUuidOf(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        auto row = firstOrderRow(c, orderColumnList({openOrder::tableUuid}), orderId);
        if (!row)
            return row.error();
        // An empty optional means no such order; an order without a table still yields a text, so
        // callers must test both.
        if (!*row)
            return std::optional<QString>();
        return std::optional<QString>((*row)->value(n(openOrder::tableUuid)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Returns an empty list both for an order without payments and for an unknown order id; use
// orderExists to tell them apart.
QCoro::Task<DbResult<DbRows>> OpenOrderRepository::paymentsOf(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        return c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                           .arg(n(openPayment::amount), n(openPayment::createdAt), n(openPayment::table),
                                n(openPayment::orderId)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<OrderWithLines>> OpenOrderRepository::orderWithLines(QString orderId, bool withOptions, bool courseOrder)
{
    auto job = [orderId, withOptions, courseOrder](SqliteConnection& c) -> DbResult<OrderWithLines> {
        OrderWithLines out;
        auto order = firstOrderRow(c, QStringLiteral("*"), orderId);
        if (!order)
            return order.error();
        out.order = std::move(*order);
        // Without an order row the read ends here, so lines left behind by a removed order are not
        // returned.
        if (!out.order)
            return out;
        auto lines = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                                 .arg(n(openLine::table), n(openLine::orderId), n(openLine::itemId)),
                             {orderId});
        if (!lines)
            return lines.error();
        // Sorting must come before the options are read, because optionRows is matched to the
        // lines by position.
        if (courseOrder) {
            // The kitchen reads the lines in course order.
            auto sorted = CourseSort::sort(c, std::move(*lines));
            if (!sorted)
                return sorted.error();
            out.lines = std::move(*sorted);
        } else {
            out.lines = std::move(*lines);
        }
        // optionRows stays empty in this case, so check its size before indexing it with a line's
        // position.
        if (!withOptions)
            return out;
        // Options are found by the line's row id, not by its local id, and come in customizationId
        // order. The text is the same for each line, so it is built once.
        const QString optionsSql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %5")
                                       .arg(n(openOption::localItemId), n(openOption::optionItems), n(openOption::table),
                                            n(openOption::itemId), n(openOption::customizationId));
        for (const DbRow& line : out.lines) {
            auto cells = c.query(optionsSql, {line.value(n(openLine::itemId))});
            if (!cells)
                return cells.error();
            // A line without options still adds an empty entry. With lines A, B, C and options
            // only on C, the sizes might be 0, 0, 2, and optionRows[2] still belongs to lines[2].
            out.optionRows.push_back(std::move(*cells));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
