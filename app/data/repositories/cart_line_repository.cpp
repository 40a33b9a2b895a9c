// The cart line repository (cart_line_repository.h): pricing a line, its tax rows and the
// order's tax rows and totals. Its other jobs: cart_line_adding.cpp (adding and merging lines),
// cart_line_changes.cpp (edits, options, voids and removals), cart_line_moves.cpp (lines moved or
// merged between orders), cart_line_reading.cpp (reads), cart_line_stamps.cpp (punch times).
#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_rows.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"

#include <QDebug>

#include <algorithm>

namespace tabrune::data {

namespace {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace OrderTaxes = db::OrderTaxTable;
namespace TaxDetails = db::taxDetails;

using column_text::n;
using cart_rows::kOrderById;
using cart_rows::kTaxByLine;
using cart_rows::cartLineFailure;

// Sorting by taxId gives the uuids back in the order they were written. `splitLineTax` hands the
// remainder to the last tax, so a line repriced from this list puts its odd cent on the same tax
// again.
const QString kLineTaxUuidsSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                     .arg(n(ItemTaxes::taxUuid), n(ItemTaxes::table), n(ItemTaxes::itemId),
                                          n(ItemTaxes::taxId));
// One row per tax uuid over the order's live lines: 0.50 and 0.35 of the same tax on two lines
// become one row of 0.85. MAX merely picks one title, description and percentage for the group,
// and MIN(taxId) lists the taxes by first appearance. The first `arg` call fills %1 to %9 and the
// second %10 and %11; the WHERE part is formatted separately, so it counts from %1 again.
const QString kOrderTaxSumsSql =
    QStringLiteral("SELECT t.%1 AS %1, MIN(t.%2) AS firstId, MAX(t.%3) AS %3, MAX(t.%4) AS %4, MAX(t.%5) AS %5, "
                   "SUM(t.%6) AS %6, SUM(COALESCE(t.%7, 0)) AS %7 FROM %8 t JOIN %9 i ON i.%10 = t.%11 ")
        .arg(n(ItemTaxes::taxUuid), n(ItemTaxes::taxId), n(ItemTaxes::taxTitle), n(ItemTaxes::taxDescription),
             n(ItemTaxes::taxPercentage), n(ItemTaxes::taxAmount), n(ItemTaxes::taxDiscountAmount),
             n(ItemTaxes::table), n(Items::table))
        .arg(n(Items::itemId), n(ItemTaxes::itemId)) +
    QStringLiteral("WHERE i.%1 = ? AND COALESCE(i.%2, '') != 'true' GROUP BY t.%3 ORDER BY firstId")
        .arg(n(Items::orderId), n(Items::deleteFlag), n(ItemTaxes::taxUuid));
// The live lines of an order with what each adds to the totals.
const QString kLineAmountsSql =
    QStringLiteral("SELECT i.%1 AS amount, i.%2 AS surcharge, "
                   "(SELECT SUM(CAST(t.%3 AS REAL)) FROM %4 t WHERE t.%5 = i.%6) AS tax "
                   "FROM %7 i WHERE i.%8 = ? AND COALESCE(i.%9, '') != 'true'")
        .arg(n(Items::itemPrice), n(Items::itemSurchargeAmount), n(ItemTaxes::taxAmount), n(ItemTaxes::table),
             n(ItemTaxes::itemId), n(Items::itemId), n(Items::table), n(Items::orderId), n(Items::deleteFlag));
const QString kOrderTaxByOrder = QStringLiteral("%1 = ?").arg(n(OrderTaxes::orderId));

// Keeps the order of `uuids`, which decides who takes the remainder later. An unknown uuid is
// logged and left out, and the line is priced with the taxes that remain; a failed query ends the
// reading with its error.
DbResult<std::vector<LineTax>> readLineTaxes(SqliteConnection& c, const QStringList& uuids)
{
    std::vector<LineTax> taxes;
    for (const QString& uuid : uuids) {
        auto found = OrderEntryRepository::getTaxDetailByUuid(c, uuid);
        if (!found)
            return found.error();
        if (!found->has_value()) {
            qDebug().noquote() << "⚠ Tax detail not found for UUID:" << uuid;
            continue;
        }
        // The first dereference opens the DbResult, the second the optional inside it; both were
        // checked above.
        const DbRow& row = **found;
        taxes.push_back(LineTax{uuid, row.value(n(TaxDetails::taxTitle)).toString(),
                                row.value(n(TaxDetails::taxDescription)).toString(),
                                numberOf(row.value(n(TaxDetails::taxPercentage)), 0.0)});
    }
    return taxes;
}

}  // namespace

double centRound(double value)
{
    // The value passes through a count of whole cents. Rounding on the decimal makes 1.005 into
    // 1.01, where multiplying the double by 100 gives slightly less than 100.5 and would round
    // down to 1.00.
    return static_cast<double>(money::scaled(value, 100, money::Rounding::decimal)) / 100.0;
}

LineTaxSplit splitLineTax(double amount, double percentage, bool inclusive, const std::vector<LineTax>& taxes)
{
    LineTaxSplit split;
    if (inclusive && percentage > 0) {
        // For 10.00 at 8.25% the base is 9.24 (from 9.2379) and the tax 0.76. Taking the tax as
        // the difference, not as a second rounded product, makes the two add up to the price the
        // customer saw.
        split.base = centRound(amount / (1.0 + percentage / 100.0));
        split.tax = centRound(amount - split.base);
    } else {
        // Here the tax comes on top: 9.99 at 8.25% gives 0.82 and a total of 10.81. A percentage
        // of 0 or less gives no tax, also for inclusive prices, which reach this branch then.
        split.tax = percentage > 0 ? centRound(amount * percentage / 100.0) : 0.0;
        split.base = amount;
    }
    split.total = centRound(split.base + split.tax);
    if (taxes.empty())
        return split;
    // The taxes' own percentages weigh the shares, so a line percentage that differs from their
    // sum still shares out exactly the line's tax.
    double weight = 0.0;
    // A negative percentage weighs nothing, so it cannot shrink the shares of the others.
    for (const LineTax& tax : taxes)
        weight += std::max(0.0, tax.percentage);
    double given = 0.0;
    for (std::size_t i = 0; i < taxes.size(); ++i) {
        double share = 0.0;
        // What is still to be given out. It is rounded again because subtracting doubles can leave
        // a tiny residue.
        const double left = centRound(split.tax - given);
        // The last tax takes what is left instead of its own rounded share: 1.00 over three taxes
        // of 5% gives 0.33, 0.33 and 0.34. When no tax has a weight, the earlier ones get 0 and
        // the last takes it all.
        if (i + 1 == taxes.size()) {
            share = left;
        } else if (weight > 0 && split.tax > 0) {
            // The upper bound matters when several shares round up. With 0.02 over four equal
            // taxes each raw share is 0.005 and rounds to 0.01; the first two use up the tax, the
            // third is held to 0, and the last gets 0 instead of -0.01.
            share = std::clamp(centRound(std::max(0.0, taxes[i].percentage) * split.tax / weight), 0.0, left);
        }
        given = centRound(given + share);
        split.shares.push_back(TaxShare{taxes[i], share});
    }
    return split;
}

// Reads back what `lineTaxUuidsIn` joins. Order and duplicates are kept, so a uuid listed twice is
// also taxed as two entries.
QStringList taxUuidList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString uuid = part.trimmed();
        if (!uuid.isEmpty())
            out << uuid;
    }
    return out;
}

QString ingredientListText(const QStringList& names)
{
    // Names are written without quotes or escapes, so they survive the way back through
    // `ingredientNames` only if they hold no comma or double quote.
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QStringList ingredientNames(const QString& stored)
{
    QString text = stored.trimmed();
    if (text.isEmpty() || text == QLatin1String("[]") || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    // Each bracket is removed on its own, and quotes are dropped per name below, so both [Onion,
    // Garlic] and the JSON form ["Onion", "Garlic"] give the same two names.
    if (text.startsWith(QLatin1Char('[')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    QStringList out;
    for (QString part : text.split(QLatin1Char(','))) {
        part = part.trimmed().remove(QLatin1Char('"'));
        if (!part.isEmpty())
            out << part;
    }
    return out;
}

// Surrounding spaces and letter case are ignored. Any status not listed, an empty one included,
// counts as open.
bool isClosedOrderStatus(const QString& status)
{
    static const QStringList closed = {
        QStringLiteral("Delivered"),      QStringLiteral("CancelByAdmin"), QStringLiteral("CancelByRestaurant"),
        QStringLiteral("CancelByCustomer"), QStringLiteral("CancelByPos"), QStringLiteral("Refunded"),
        QStringLiteral("Completed"),      QStringLiteral("Rejected"),
    };
    return closed.contains(status.trimmed(), Qt::CaseInsensitive);
}

// "Delivered" is in the closed list too, so a settled order is also closed; "Completed" is closed
// but not settled.
bool isSettledOrderStatus(const QString& status)
{
    return status.trimmed().compare(QLatin1String("Delivered"), Qt::CaseInsensitive) == 0;
}

// ---- inside a transaction ----

DbResult<LineTaxSplit> CartLineRepository::priceLineIn(SqliteConnection& c, const QString& orderId, const QString& localItemId,
                                                  const QString& taxUuids, qint64 itemId, double amount,
                                                  double percentage, bool inclusive)
{
    // The taxes are read before the first write, so an error here leaves the line untouched. Later
    // failures come after writes, which is why this has to run inside a transaction.
    auto taxes = readLineTaxes(c, taxUuidList(taxUuids));
    if (!taxes)
        return taxes.error();
    LineTaxSplit split = splitLineTax(amount, percentage, inclusive, *taxes);
    auto priced = c.update(n(Items::table),
                           DbValues({{n(Items::itemPrice), split.base}, {n(Items::itemTotalPrice), split.total}}),
                           QStringLiteral("%1 = ? AND %2 = ?").arg(n(Items::orderId), n(Items::localItemId)), {orderId, localItemId});
    if (!priced)
        return priced.error();
    // No row matched both the order and the local id. Stopping here keeps tax rows from being
    // written for a line that was not priced.
    if (*priced == 0)
        return cartLineFailure(QStringLiteral("The line to price is not in order ") + orderId);
    // The old tax rows go first; otherwise every repricing would add another set and the order's
    // tax sums would grow.
    TABRUNE_DB_TRY(deleteItemTaxByItemId(c, itemId));
    for (const TaxShare& share : split.shares) {
        TABRUNE_DB_TRY(c.insert(n(ItemTaxes::table),
                                DbValues({{n(ItemTaxes::itemId), itemId},
                                          {n(ItemTaxes::localItemId), localItemId},
                                          {n(ItemTaxes::taxUuid), share.tax.uuid},
                                          {n(ItemTaxes::taxTitle), share.tax.title},
                                          {n(ItemTaxes::taxDescription), share.tax.description},
                                          {n(ItemTaxes::taxPercentage), share.tax.percentage},
                                          {n(ItemTaxes::taxAmount), share.amount},
                                          {n(ItemTaxes::taxDiscountAmount), 0.0}})));
    }
    // Has to follow the inserts, since it sums the rows just written. The order's totals are not
    // stored here; that is left to the caller, through `storeOrderTotalsIn`.
    TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, orderId));
    return split;
}

DbStatus CartLineRepository::rebuildOrderTaxesIn(SqliteConnection& c, const QString& orderId)
{
    // The sums come from the lines' tax rows and are read before the delete, so a failed read
    // leaves the order's tax rows in place.
    auto sums = c.query(kOrderTaxSumsSql,
                        {orderId});
    if (!sums)
        return sums.error();
    // Deleting the whole set also clears taxes that no live line carries any more, which updating
    // row by row would leave behind.
    TABRUNE_DB_TRY(c.remove(n(OrderTaxes::table), kOrderTaxByOrder, {orderId}));
    for (const DbRow& row : *sums) {
        // Title, description and percentage are looked up under the `TaxDetails` names while the
        // query aliases them by the `ItemTaxes` names, so the columns must be named alike in both
        // tables. The percentage is stored as text with one decimal, 5 as "5.0".
        TABRUNE_DB_TRY(c.insert(
            n(OrderTaxes::table),
            DbValues({{n(OrderTaxes::orderId), orderId},
                      {n(OrderTaxes::taxUuid), row.value(n(ItemTaxes::taxUuid))},
                      {n(OrderTaxes::taxTitle), row.value(n(TaxDetails::taxTitle)).toString()},
                      {n(OrderTaxes::taxDescription), row.value(n(TaxDetails::taxDescription)).toString()},
                      {n(OrderTaxes::taxPercentage),
                       QString::number(numberOf(row.value(n(TaxDetails::taxPercentage)), 0.0), 'f', 1)},
                      {n(OrderTaxes::taxAmount), centRound(numberOf(row.value(n(ItemTaxes::taxAmount)), 0.0))},
                      {n(OrderTaxes::taxDiscountAmount),
                       centRound(numberOf(row.value(n(ItemTaxes::taxDiscountAmount)), 0.0))}})));
    }
    return {};
}

QCoro::Task<DbResult<LineTaxSplit>> CartLineRepository::insertItemTax(QString orderId, QString localItemId, QString taxUuids,
                                                                 qint64 itemId, double amount, double percentage,
                                                                 bool inclusive)
{
    auto job = [=](SqliteConnection& c) {
        // Pricing touches the line, its tax rows and the order's tax rows, hence `runTransaction`
        // rather than the `runJob` used for reads.
        return priceLineIn(c, orderId, localItemId, taxUuids, itemId, amount, percentage, inclusive);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<QString>> CartLineRepository::getTaxUuidsByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) { return lineTaxUuidsIn(c, itemId); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CartLineRepository::storeOrderTotals(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return storeOrderTotalsIn(c, orderId); };
    co_return co_await runTransaction(helper_, std::move(job));
}

DbStatus CartLineRepository::deleteItemTaxByItemId(SqliteConnection& c, qint64 itemId)
{
    // Both delete methods run the same statement, so a change to `deleteItemTaxRecordsByItemId`
    // affects repriced lines as well as lines leaving the order.
    return deleteItemTaxRecordsByItemId(c, itemId);
}

DbStatus CartLineRepository::deleteItemTaxRecordsByItemId(SqliteConnection& c, qint64 itemId)
{
    // The conversion to DbStatus drops the row count, so a line without tax rows is a success.
    return DbStatus(c.remove(n(ItemTaxes::table), kTaxByLine, {itemId}));
}

DbStatus CartLineRepository::storeOrderTotalsIn(SqliteConnection& c, const QString& orderId)
{
    // The query sums the taxes in a subselect, not a join: joined, a 10.00 line with two tax rows
    // would be counted as 20.00.
    auto lines = c.query(kLineAmountsSql, {orderId});
    if (!lines)
        return lines.error();
    std::vector<money::LineAmounts> amounts;
    amounts.reserve(lines->size());
    // A line without tax rows has a NULL tax sum, which the fallback of 0.0 covers.
    for (const DbRow& row : *lines)
        amounts.push_back(money::LineAmounts{numberOf(row.value(QStringLiteral("amount")), 0.0),
                                             numberOf(row.value(QStringLiteral("surcharge")), 0.0),
                                             numberOf(row.value(QStringLiteral("tax")), 0.0), false});
    const money::OrderTotals totals = money::orderTotalsOf(amounts);
    // The update also runs when no live line is left, so the totals of removed lines do not linger
    // on the order.
    return c.update(n(Orders::table),
                    DbValues({{n(Orders::orderSubTotal), totals.itemTotal()},
                              {n(Orders::orderTaxTotal), totals.taxTotal()},
                              {n(Orders::orderSurchargeAmount), totals.surchargeTotal()},
                              {n(Orders::orderTotal), totals.billTotal()},
                              {n(Orders::modifiedAt), QString::number(Clock::instance().nowMs())}}),
                    kOrderById, {orderId});
}

// A line without tax rows gives an empty text, which `taxUuidList` turns back into an empty list.
DbResult<QString> CartLineRepository::lineTaxUuidsIn(SqliteConnection& c, qint64 itemId)
{
    auto rows = c.query(kLineTaxUuidsSql, {itemId});
    if (!rows)
        return rows.error();
    QStringList uuids;
    for (const DbRow& row : *rows)
        uuids << row.value(n(ItemTaxes::taxUuid)).toString();
    return uuids.join(QStringLiteral(", "));
}

}  // namespace tabrune::data
