/*
 * Derives an order's money from its line, tax and settlement rows with SQL sums, and writes the
 * results back to the order row. The functions run on the connection they are given and open no
 * transaction, so a caller that needs the sums and the update to agree must hold one around the
 * call. Both storing functions leave a "Delivered" order alone and report success for it. The
 * payment check reads the same live-line sums but ignores the order status and writes nothing.
 */
#include "data/repositories/order_totals_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <cmath>

namespace tabrune::data {

namespace {

namespace totals_ot = db::OrderTable;
namespace totals_li = db::OrderItemTable;
namespace totals_tx = db::ItemTaxTable;
namespace totals_st = db::OrderBillSettlement;

using column_text::n;

// A line counts unless voided: no flag, an empty one or "false" in any case.
QString liveLineCondition()
{
    // The outer parentheses matter because callers append this after an AND; without them the ORs
    // would let in lines of other orders. A flag with other text, such as "true" or "1", excludes
    // the line.
    return QStringLiteral("(%1 IS NULL OR %1 = '' OR LOWER(%1) = 'false')").arg(n(totals_li::deleteFlag));
}

DbResult<double> sumOf(SqliteConnection& c, const QString& sql, const QString& orderId)
{
    auto v = c.scalar(sql, {orderId});
    if (!v)
        return v.error();
    // SUM over no rows is NULL in SQL, so an order without matching rows falls to the default 0.0
    // rather than an error.
    return v->toDouble(0.0);
}

DbResult<double> liveLineSum(SqliteConnection& c, const char* column, const QString& orderId)
{
    return sumOf(c,
                 QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 = ? AND %4")
                     .arg(n(column), n(totals_li::table), n(totals_li::orderId), liveLineCondition()),
                 orderId);
}

DbResult<double> settlementSum(SqliteConnection& c, const char* column, const QString& orderId)
{
    return sumOf(c, QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 = ?").arg(n(column), n(totals_st::table), n(totals_st::orderId)),
                 orderId);
}

DbResult<double> lineTax(SqliteConnection& c, const QString& orderId)
{
    // Tax rows are reached through their line's id, so the taxes of a voided line drop out
    // together with the line.
    return sumOf(c,
                 QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 IN (SELECT %4 FROM %5 WHERE %6 = ? AND %7)")
                     .arg(n(totals_tx::taxAmount), n(totals_tx::table), n(totals_tx::itemId), n(totals_li::itemId),
                          n(totals_li::table), n(totals_li::orderId), liveLineCondition()),
                 orderId);
}

// The order's row with `columns`; none when there is no such order or it is delivered.
DbResult<std::optional<DbRow>> undeliveredOrder(SqliteConnection& c, const QString& orderId, const char* column)
{
    auto row = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                           .arg(n(totals_ot::orderStatus), n(column), n(totals_ot::table), n(totals_ot::orderId)),
                       {orderId});
    if (!row)
        return row.error();
    // A missing order and a delivered one give the same empty result, so the caller cannot tell
    // them apart. The status must match "Delivered" exactly, including case.
    if (row->empty() || row->front().value(n(totals_ot::orderStatus)).toString() == QLatin1String("Delivered"))
        return std::optional<DbRow>();
    return std::optional<DbRow>(row->front());
}

DbStatus storeTotals(SqliteConnection& c, const QString& orderId, const DbValues& values)
{
    return DbStatus(c.update(n(totals_ot::table), values, QStringLiteral("%1 = ?").arg(n(totals_ot::orderId)), {orderId}));
}

}  // namespace

DbResult<LiveLineSums> liveLineSums(SqliteConnection& c, const QString& orderId)
{
    // The first query that fails ends the call, so a caller gets all three sums or an error, not a
    // partly filled struct.
    auto items = liveLineSum(c, totals_li::itemPrice, orderId);
    if (!items)
        return items.error();
    auto surcharge = liveLineSum(c, totals_li::itemSurchargeAmount, orderId);
    if (!surcharge)
        return surcharge.error();
    auto tax = lineTax(c, orderId);
    if (!tax)
        return tax.error();
    LiveLineSums sums;
    sums.items = *items;
    sums.surcharge = *surcharge;
    sums.tax = *tax;
    return sums;
}

DbStatus recalcOrderTotals(SqliteConnection& c, const QString& orderId)
{
    auto row = undeliveredOrder(c, orderId, totals_ot::couponDiscountAmount);
    if (!row)
        return row.error();
    // Nothing to recalculate is a success, not an error.
    if (!row->has_value())
        return DbStatus();
    auto sub = liveLineSum(c, totals_li::itemPrice, orderId);
    auto surcharge = liveLineSum(c, totals_li::itemSurchargeAmount, orderId);
    auto tax = lineTax(c, orderId);
    auto account = settlementSum(c, totals_st::accountDiscountAmount, orderId);
    // Card surcharges live on their card tenders, so every recalculation keeps them.
    auto cardSurcharge = settlementSum(c, totals_st::cardSurchargeAmount, orderId);
    if (!sub)
        return sub.error();
    if (!surcharge)
        return surcharge.error();
    if (!tax)
        return tax.error();
    if (!account)
        return account.error();
    if (!cardSurcharge)
        return cardSurcharge.error();
    const double coupon = (*row)->value(n(totals_ot::couponDiscountAmount)).toDouble(0.0);
    DbValues values;
    values.set(n(totals_ot::orderSubTotal), DbValue(*sub));
    // The stored tax is rounded to two places, while the total below adds the unrounded sum.
    values.set(n(totals_ot::orderTaxTotal), DbValue(money::fixed(*tax, 2, money::Rounding::decimal)));
    values.set(n(totals_ot::orderSurchargeAmount), DbValue(*surcharge + *cardSurcharge));
    // With lines of 30, tax 3, line surcharge 1.50, card surcharge 0.50, coupon 5 and account
    // discount 2, the stored surcharge is 2.00 and the total is 30 + 3 + 1.50 + 0.50 - 5 - 2 = 28.
    values.set(n(totals_ot::orderTotal), DbValue(*sub + *tax + *surcharge + *cardSurcharge - coupon - *account));
    return storeTotals(c, orderId, values);
}

DbStatus storeOrderTotal(SqliteConnection& c, const QString& orderId, double orderTotal)
{
    // The tax total comes from the live lines' taxes, not from the total less the subtotal.
    auto row = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                           .arg(n(totals_ot::orderStatus), n(totals_ot::orderSubTotal), n(totals_ot::table), n(totals_ot::orderId)),
                       {orderId});
    if (!row)
        return row.error();
    if (row->empty()) {
        qDebug().noquote() << QStringLiteral("Order not found for orderId: ") + orderId;
        return DbStatus();
    }
    if (row->front().value(n(totals_ot::orderStatus)).toString() == QLatin1String("Delivered")) {
        qDebug().noquote() << QStringLiteral("Order is already delivered, no changes made for orderId: ") + orderId;
        return DbStatus();
    }
    auto tax = lineTax(c, orderId);
    if (!tax)
        return tax.error();
    DbValues values;
    values.set(n(totals_ot::orderTotal), DbValue(orderTotal));
    values.set(n(totals_ot::orderTaxTotal), DbValue(money::fixed(*tax, 2, money::Rounding::decimal)));
    // Writes back the subtotal just read; one that does not read as a number becomes 0.0.
    values.set(n(totals_ot::orderSubTotal), DbValue(row->front().value(n(totals_ot::orderSubTotal)).toDouble(0.0)));
    const DbStatus stored = storeTotals(c, orderId, values);
    if (stored)
        qDebug().noquote() << QStringLiteral("Order totals updated successfully for orderId: ") + orderId;
    return stored;
}

DbResult<std::optional<bool>> orderFullyPaid(SqliteConnection& c, const QString& orderId, int unitSubdivision)
{
    auto row = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                           .arg(n(totals_ot::couponDiscountAmount), n(totals_ot::orderRoundOffAmount), n(totals_ot::table),
                                n(totals_ot::orderId)),
                       {orderId});
    if (!row)
        return row.error();
    if (row->empty())
        return std::optional<bool>();
    auto sums = liveLineSums(c, orderId);
    if (!sums)
        return sums.error();
    // A tender counts when it succeeded, an account charge whatever its state; an account
    // charge also covers its positive account discount.
    const QString account = QStringLiteral("LOWER(IFNULL(%1, '')) = 'account'").arg(n(totals_st::settlementType));
    // The account test appears twice: in the CASE it adds the discount, in the WHERE it admits the
    // row without a "success" status. An account charge of 18 with a discount of 2 therefore
    // covers 20, while a failed card tender of 18 covers nothing.
    auto paid = c.scalar(QStringLiteral("SELECT SUM(IFNULL(%1, 0) + CASE WHEN %2 AND CAST(IFNULL(%3, 0) AS REAL) > 0 "
                                        "THEN CAST(%3 AS REAL) ELSE 0 END) FROM %4 WHERE %5 = ? AND "
                                        "(LOWER(IFNULL(%6, '')) = 'success' OR %2)")
                             .arg(n(totals_st::amount), account, n(totals_st::accountDiscountAmount), n(totals_st::table),
                                  n(totals_st::orderId), n(totals_st::paymentStatus)),
                         {orderId});
    if (!paid)
        return paid.error();
    const DbRow& order = row->front();
    const double coupon = order.value(n(totals_ot::couponDiscountAmount)).toDouble(0.0);
    const double divisor = unitSubdivision > 0 ? unitSubdivision : 100;
    const double roundOff = order.value(n(totals_ot::orderRoundOffAmount)).toDouble(0.0) / divisor;
    // The account discount is not subtracted here because the query above already counts it on the
    // paid side; taking it off both sides would count it twice.
    const double due = sums->items + sums->tax + sums->surcharge - coupon + roundOff;
    if (std::isnan(due))
        return std::optional<bool>(false);
    if (due <= 0)
        return std::optional<bool>(true);
    // With items 20, tax 2, coupon 2 and a round-off of 5 at 100 units, due is 20.05: 20.00 paid
    // leaves 0.05 and counts as paid, 19.90 leaves 0.15 and does not. Overpayment gives a negative
    // remainder and counts as paid.
    return std::optional<bool>(due - paid->toDouble(0.0) < 0.1);
}

}  // namespace tabrune::data
