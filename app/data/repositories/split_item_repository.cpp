/*
 * Serves the splitting of a bill: how many shares an order is divided into and how many are paid,
 * which lines item payments already cover, and each line's price, surcharge and tax. Apart from
 * storeSplitCount it only reads, on the caller's connection. paidSplitShares and paidItemRows use
 * one shared condition for what counts as paid, so they agree on it.
 */
#include "data/repositories/split_item_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"

namespace tabrune::data {

namespace {

namespace split_ot = db::OrderTable;
namespace split_st = db::OrderBillSettlement;
namespace split_li = db::OrderItemTable;
namespace split_tx = db::ItemTaxTable;

using column_text::n;

// The SQL form of the rule in SettlementMergeRepository::countsAsPaid; a change to one has to be
// made in the other. The outer brackets matter because the text is joined on with AND: without
// them the OR would also let in account rows of other orders.
QString splitPaidCondition()
{
    return QStringLiteral("(LOWER(IFNULL(%1, '')) = 'success' OR LOWER(IFNULL(%2, '')) = 'account')")
        .arg(n(split_st::paymentStatus), n(split_st::settlementType));
}

}  // namespace

DbResult<qint64> SplitItemRepository::paidSplitShares(SqliteConnection& c, const QString& orderId)
{
    auto v = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = 'Split' AND %4")
                          .arg(n(split_st::table), n(split_st::orderId), n(split_st::settlementSection), splitPaidCondition()),
                      {orderId});
    if (!v)
        return v.error();
    return static_cast<qint64>(v->toInt(0));
}

DbResult<std::optional<qint64>> SplitItemRepository::splitCount(SqliteConnection& c, const QString& orderId)
{
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(split_ot::splitCount), n(split_ot::table), n(split_ot::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    // None means there is no such order; an order without a stored split count gives 0.
    if (rows->empty())
        return std::optional<qint64>();
    return std::optional<qint64>(static_cast<qint64>(rows->front().value(n(split_ot::splitCount)).toInt(0)));
}

DbResult<qint64> SplitItemRepository::storeSplitCount(SqliteConnection& c, const QString& orderId, qint64 count)
{
    DbValues values;
    values.set(n(split_ot::splitCount), DbValue(count));
    return c.update(n(split_ot::table), values, QStringLiteral("%1 = ?").arg(n(split_ot::orderId)), {orderId});
}

DbResult<DbRows> SplitItemRepository::paidItemRows(SqliteConnection& c, const QString& orderId)
{
    return c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = 'Item' AND %6 ORDER BY %7 ASC")
                       .arg(n(split_st::localOrderItemIds), n(split_st::localOrderItemQuantities), n(split_st::table),
                            n(split_st::orderId), n(split_st::settlementSection), splitPaidCondition(), n(split_st::seqId)),
                   {orderId});
}

DbResult<DbRows> SplitItemRepository::receiptLines(SqliteConnection& c, const QString& orderId)
{
    // IFNULL keeps lines whose delete flag is NULL, as comparing NULL with 'true' would drop them.
    return c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? AND IFNULL(%8, '') <> 'true' ORDER BY %9, %10")
                       .arg(n(split_li::localItemId), n(split_li::itemTitle), n(split_li::quantity), n(split_li::itemTotalPrice),
                            n(split_li::itemDiscount), n(split_li::table), n(split_li::orderId), n(split_li::deleteFlag),
                            n(split_li::itemSequenceNo), n(split_li::itemId)),
                   {orderId});
}

DbResult<DbRows> SplitItemRepository::lineCharges(SqliteConnection& c, const QString& orderId)
{
    // Tax is summed in a subquery per line, because a join would repeat the line for each tax row.
    // Taxes of 1.20 and 0.80 give one row with tax 2.00, and a line without taxes gives 0. Lines
    // flagged as deleted are included, unlike in receiptLines.
    return c.query(QStringLiteral("SELECT l.%1 AS localItemId, IFNULL(l.%2, 0) AS surcharge, "
                                  "(SELECT IFNULL(SUM(t.%3), 0) FROM %4 t WHERE t.%5 = l.%6) AS tax "
                                  "FROM %7 l WHERE l.%8 = ?")
                       .arg(n(split_li::localItemId), n(split_li::itemSurchargeAmount), n(split_tx::taxAmount),
                            n(split_tx::table), n(split_tx::itemId), n(split_li::itemId), n(split_li::table),
                            n(split_li::orderId)),
                   {orderId});
}

}  // namespace tabrune::data
