/*
 * Builds and runs the SQL that recording a payment needs on three tables: the settlement rows, the
 * order's row and its status log. The functions keep no state and open no transaction; each works
 * on the connection it is handed, so a read that prepares a write, such as lastSeqId before
 * insert, belongs in the same transaction as that write. A failed statement comes back as the
 * result's error, while a missing order gives an empty optional, a zero or an empty list, so
 * callers have to test for the two separately.
 */
#include "data/repositories/settlement_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"

namespace tabrune::data {

namespace {

namespace settle_ot = db::OrderTable;
namespace settle_st = db::OrderBillSettlement;
namespace settle_sl = db::OrderStatusLogTable;

using column_text::n;

QString byOrder() { return QStringLiteral("%1 = ?").arg(n(settle_ot::orderId)); }

}  // namespace

DbResult<DbRows> SettlementRepository::rowsOf(SqliteConnection& c, const QString& orderId)
{
    return c.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3 ASC").arg(n(settle_st::table), n(settle_st::orderId), n(settle_st::seqId)),
        {orderId});
}

// MAX over no rows gives NULL, which becomes 0, so numbering that adds one starts at 1. Gaps are
// not filled: rows 1, 2 and 5 give 5.
DbResult<qint64> SettlementRepository::lastSeqId(SqliteConnection& c, const QString& orderId)
{
    auto v = c.scalar(QStringLiteral("SELECT MAX(%1) as maxSeq FROM %2 WHERE %3 = ?").arg(n(settle_st::seqId), n(settle_st::table), n(settle_st::orderId)),
                      {orderId});
    if (!v)
        return v.error();
    return v->toInt(0);
}

DbResult<qint64> SettlementRepository::insert(SqliteConnection& c, const DbValues& row)
{
    return c.insert(n(settle_st::table), row);
}

// Takes all the order's rows whatever their status or type, unlike paidOrders: rows of 10.00 and
// 5.50 give 2 and 15.50 even if one of them was not successful.
DbResult<SettlementRepository::Paid> SettlementRepository::paidOf(SqliteConnection& c, const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT COUNT(*) AS n, SUM(%1) AS paid FROM %2 WHERE %3 = ?")
                            .arg(n(settle_st::amount), n(settle_st::table), n(settle_st::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    Paid paid;
    if (!rows->empty()) {
        paid.rows = rows->front().value(QStringLiteral("n")).toInt(0);
        paid.amount = rows->front().value(QStringLiteral("paid")).toDouble(0);
    }
    return paid;
}

DbResult<DbRows> SettlementRepository::paidOrders(SqliteConnection& c)
{
    // The filter drops unsuccessful rows before the sums are made, so they cannot raise or lower
    // an order's total. HAVING then leaves out orders whose remaining amounts cancel out, as 20.00
    // and -20.00 do.
    return c.query(QStringLiteral("SELECT %1 FROM %2 WHERE (%3 = ? OR %4 = ?) GROUP BY %1 HAVING SUM(IFNULL(%5, 0)) > 0")
                       .arg(n(settle_st::orderId), n(settle_st::table), n(settle_st::paymentStatus), n(settle_st::settlementType),
                            n(settle_st::amount)),
                   {QStringLiteral("Success"), QStringLiteral("Account")});
}

// Gives one entry per settlement without removing duplicates: an employee with three of the
// order's payments is listed three times.
DbResult<QStringList> SettlementRepository::employeesOf(SqliteConnection& c, const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(settle_st::employeeUuid), n(settle_st::table), n(settle_st::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    QStringList employees;
    for (const DbRow& row : *rows)
        employees << row.value(n(settle_st::employeeUuid)).toString();
    return employees;
}

DbResult<std::optional<DbRow>> SettlementRepository::payRow(SqliteConnection& c, const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 WHERE %9 = ? LIMIT 1")
                            .arg(n(settle_ot::orderType), n(settle_ot::orderStatus), n(settle_ot::paymentStatus),
                                 n(settle_ot::undoSettlement), n(settle_ot::couponDiscountAmount),
                                 n(settle_ot::orderRoundOffAmount), n(settle_ot::tipAmount), n(settle_ot::table),
                                 n(settle_ot::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DbRow>();
    return std::optional<DbRow>(rows->front());
}

// One column of the order's row; none when there is no such order.
static DbResult<std::optional<DbValue>> orderCell(SqliteConnection& c, const QString& orderId, const char* column)
{
    // A column name cannot be bound as a parameter, so it goes into the SQL text; pass only schema
    // constants, as both callers here do.
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(column), n(settle_ot::table), n(settle_ot::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<DbValue>();
    // A NULL cell of an existing order comes back as a filled optional holding a null value,
    // distinct from the empty optional of a missing order, so each caller can decide what NULL
    // means.
    return std::optional<DbValue>(rows->front().value(n(column)));
}

DbResult<std::optional<QString>> SettlementRepository::orderStatus(SqliteConnection& c, const QString& orderId)
{
    auto cell = orderCell(c, orderId, settle_ot::orderStatus);
    if (!cell)
        return cell.error();
    // Only a missing order gives none here; an order whose status is NULL still gives a string.
    if (!*cell)
        return std::optional<QString>();
    return std::optional<QString>((*cell)->toString());
}

DbResult<std::optional<QString>> SettlementRepository::serverOrderId(SqliteConnection& c, const QString& orderId)
{
    auto cell = orderCell(c, orderId, settle_ot::orderId1);
    if (!cell)
        return cell.error();
    // Here a NULL cell gives none as well, so the result does not tell an order without a
    // back-office id from a missing order.
    if (!*cell || (*cell)->isNull())
        return std::optional<QString>();
    return std::optional<QString>((*cell)->toString());
}

DbResult<std::optional<std::pair<double, QString>>> SettlementRepository::totalAndPaymentStatus(SqliteConnection& c,
                                                                                                const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                            .arg(n(settle_ot::orderTotal), n(settle_ot::paymentStatus), n(settle_ot::table), n(settle_ot::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<std::pair<double, QString>>();
    const DbRow& row = rows->front();
    return std::optional<std::pair<double, QString>>(
        std::make_pair(row.value(n(settle_ot::orderTotal)).toDouble(0), row.value(n(settle_ot::paymentStatus)).toString()));
}

DbResult<qint64> SettlementRepository::roundOffCents(SqliteConnection& c, const QString& orderId)
{
    auto v = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(settle_ot::orderRoundOffAmount), n(settle_ot::table), n(settle_ot::orderId)),
                      {orderId});
    if (!v)
        return v.error();
    return v->toInt(0);
}

DbResult<qint64> SettlementRepository::updateOrder(SqliteConnection& c, const QString& orderId, const DbValues& values)
{
    return c.update(n(settle_ot::table), values, byOrder(), {orderId});
}

// The status test is part of the UPDATE itself, so the status need not be read separately before
// writing. Two finished statuses produce two placeholders in the list; the order id is bound first
// and the statuses follow in the same order as their marks.
DbResult<qint64> SettlementRepository::updateOpenOrder(SqliteConnection& c, const QString& orderId, const DbValues& values,
                                                       const QStringList& finishedStatuses)
{
    QStringList marks;
    DbArgs args{orderId};
    for (const QString& status : finishedStatuses) {
        marks << QStringLiteral("?");
        args.emplace_back(status);
    }
    // NOT IN on a NULL status yields NULL and would pass over the row, so NULL is admitted
    // explicitly as open. An empty list gives the plain condition, which updates the order in any
    // status.
    const QString where = marks.isEmpty() ? byOrder()
                                          : QStringLiteral("%1 = ? AND (%2 IS NULL OR %2 NOT IN (%3))")
                                                .arg(n(settle_ot::orderId), n(settle_ot::orderStatus), marks.join(QStringLiteral(", ")));
    return c.update(n(settle_ot::table), values, where, args);
}

// Looks at the entire history, so a status the order has since left still counts.
DbResult<bool> SettlementRepository::hasStatus(SqliteConnection& c, const QString& orderId, const QString& status)
{
    auto found = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                              .arg(n(settle_sl::table), n(settle_sl::orderId), n(settle_sl::orderStatus)),
                          {orderId, status});
    if (!found)
        return found.error();
    return found->toInt(0) > 0;
}

// The number is read and used in two statements, so both must run in one transaction, or two
// writers could take the same one. An empty history gives 1; a last entry of 4 gives 5.
DbStatus SettlementRepository::appendStatus(SqliteConnection& c, const QString& orderId, const QString& status, qint64 atMs)
{
    auto seq = c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?").arg(n(settle_sl::sequenceNumber), n(settle_sl::table), n(settle_sl::orderId)),
                        {orderId});
    if (!seq)
        return seq.error();
    DbValues log;
    log.set(n(settle_sl::orderId), DbValue(orderId));
    log.set(n(settle_sl::sequenceNumber), DbValue(seq->toInt(0) + 1));
    log.set(n(settle_sl::orderStatus), DbValue(status));
    log.set(n(settle_sl::modifiedAtTimestamp), DbValue(atMs));
    auto logged = c.insert(n(settle_sl::table), log);
    if (!logged)
        return logged.error();
    return DbStatus();
}

}  // namespace tabrune::data
