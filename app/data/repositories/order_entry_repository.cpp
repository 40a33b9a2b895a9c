/*
 * Stores orders taken at the till in SQLite and reads back the few details that order entry,
 * payment and printing need. The static methods take an open connection, so a caller can combine
 * several of them in one transaction; the coroutine methods either wrap such steps in
 * runTransaction or send a single statement through helper_. Order numbers come from one counter
 * row that holds the next number to give, and both methods that write it keep it above the highest
 * number found in the till's own orders. An order row has to be inserted before it can be
 * numbered, because the number is written by an update on that row. Failures travel back as
 * DbResult or DbStatus values, and some methods also report them to AppErrors.
 */
#include "data/repositories/order_entry_repository.h"

#include "data/repositories/cart_line_repository.h"
#include "data/repositories/column_text.h"
#include "data/repositories/order_table_text.h"
#include "data/repositories/db_jobs.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDebug>

#include <algorithm>

namespace tabrune::data {

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace rec = db::recordTable;
namespace sl = db::OrderStatusLogTable;
namespace al = db::OrderAuditLogTable;

using column_text::n;

using order_table_text::kOrderTable;
using order_table_text::kItemTable;
using order_table_text::kByOrder;
using order_table_text::kByLine;

// Returns the same five columns whether or not there is a variation; without one each holds an
// empty DbValue. An update built from it therefore overwrites what an earlier variation left in
// the line.
DbValues variationColumns(const std::optional<OrderLineVariation>& v)
{
    return DbValues({
        {n(li::itemVariationUuid), v ? DbValue(v->itemVariationUuid) : DbValue()},
        {n(li::itemVariationTitle), v ? DbValue(v->itemVariationTitle) : DbValue()},
        {n(li::variationTitle), v ? DbValue(v->variationTitle) : DbValue()},
        {n(li::variationSequenceNumber), v ? DbValue(v->variationSequenceNumber) : DbValue()},
        {n(li::variationPrice), v ? DbValue(v->variationPrice) : DbValue()},
    });
}

// The highest number this till has given an order (0 when none).
DbResult<qint64> highestLocalNumber(SqliteConnection& c, const QString& tillUuid)
{
    // Numbers are counted per till, so orders of other tills in the same table don't push this
    // till's sequence up. With an empty uuid, the orders that carry no till uuid (NULL or '') form
    // the sequence instead.
    auto highest = tillUuid.isEmpty()
                       ? c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 IS NULL OR %3 = ''")
                                      .arg(n(ot::sno), n(ot::table), n(ot::tillUuid)))
                       : c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?").arg(n(ot::sno), n(ot::table), n(ot::tillUuid)),
                                  {tillUuid});
    if (!highest)
        return highest.error();
    // MAX over no rows is NULL in SQL, and the floor of 0 also absorbs a negative value, so
    // callers that add 1 start at 1 or higher.
    return std::max<qint64>(0, wholeOf(*highest));
}

// The till's order-number counter row.
const QString kCounterSql = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid LIMIT 1")
                                .arg(n(rec::uuid), n(rec::posOrderId), n(rec::table));
// Updates go to the uuid of the row that kCounterSql returned. That query takes the row with the
// lowest rowid, so further rows in the table would be neither read nor changed.
const QString kByCounter = QStringLiteral("%1 = ?").arg(n(rec::uuid));

}  // namespace

// The counter holds the number to give next, not the last one given. Reading it, raising it and
// stamping the order have to share one transaction; otherwise two orders could read the same value
// and get the same number.
DbResult<qint64> OrderEntryRepository::assignNextPosOrderId(SqliteConnection& c, const QString& orderId,
                                                            const QString& tillUuid)
{
    auto counter = c.query(kCounterSql);
    if (!counter)
        return counter.error();
    auto highest = highestLocalNumber(c, tillUuid);
    if (!highest)
        return highest.error();
    // The orders themselves give the lower bound, which covers a counter that is absent or lags
    // behind them.
    qint64 next = *highest + 1;
    // First number without a counter: if the till's highest order is 41, this order gets 42 and
    // the new row stores 43.
    if (counter->empty()) {
        TABRUNE_DB_TRY(c.insert(n(rec::table), DbValues({{n(rec::uuid), newUuid()}, {n(rec::posOrderId), next + 1}})));
    } else {
        const DbValue stored = counter->front().value(n(rec::posOrderId));
        // The larger of the two wins. With a highest order of 41 and a stored 45, the order gets
        // 45 and the counter becomes 46; with a stored 30 it gets 42 and the counter jumps to 43.
        // A NULL counter counts as 1.
        next = std::max(next, stored.isNull() ? qint64(1) : wholeOf(stored, 1));
        TABRUNE_DB_TRY(c.update(n(rec::table), DbValues({{n(rec::posOrderId), next + 1}}), kByCounter,
                                {counter->front().value(n(rec::uuid))}));
    }
    // Needs the order row to be there already, since an update doesn't create it; insertOrderIn
    // inserts first for this reason.
    TABRUNE_DB_TRY(c.update(kOrderTable, DbValues({{n(ot::sno), next}}), kByOrder, {orderId}));
    return next;
}

// Sets where numbering continues without giving a number to an order. The value stored is the next
// one to hand out, in the form assignNextPosOrderId expects.
QCoro::Task<DbStatus> OrderEntryRepository::storeRecordId(qint64 highestUsed, QString tillUuid)
{
    auto job = [highestUsed, tillUuid](SqliteConnection& c) -> DbStatus {
        auto highest = highestLocalNumber(c, tillUuid);
        if (!highest)
            return highest.error();
        // Each candidate is one past a number already used, with 1 as the minimum. With
        // highestUsed 120 and no local orders the seed is 121; with local orders up to 125 it is
        // 126.
        const qint64 seed = std::max({qint64(1), highestUsed + 1, *highest + 1});
        auto counter = c.query(kCounterSql);
        if (!counter)
            return counter.error();
        if (counter->empty())
            return c.insert(n(rec::table), DbValues({{n(rec::uuid), newUuid()}, {n(rec::posOrderId), seed}}),
                            ConflictAlgorithm::Replace);
        // A counter already present is only ever raised, so a rebound till never reuses a number.
        const qint64 stored = wholeOf(counter->front().value(n(rec::posOrderId)), 1);
        // With a seed of 121, a stored 130 stays 130 and a stored 90 becomes 121.
        return c.update(n(rec::table), DbValues({{n(rec::posOrderId), std::max(stored, seed)}}), kByCounter,
                        {counter->front().value(n(rec::uuid))});
    };
    // A failure is both reported as recoverable and returned, so the caller can still react to it.
    DbStatus status = co_await runTransaction(helper_, std::move(job));
    if (!status)
        AppErrors::report(status.error().message, QString(), QStringLiteral("DatabaseHelper.addPosOrderRecord"),
                          ErrorSeverity::recoverable);
    co_return status;
}

// The optional tells the two outcomes apart: a number means a new row was created, while an empty
// optional means an existing order was topped up and kept the number it had.
DbResult<std::optional<qint64>> OrderEntryRepository::insertOrderIn(SqliteConnection& c, const NewOrder& order,
                                                                    const OrderEntryContext& context)
{
    // A "DineIn" order never stores an address, even when the context still carries one from the
    // customer form.
    const QString addressUuid =
        order.orderType == QLatin1String("DineIn") || !context.address ? QString() : context.address->uuid;
    // The lookup decides between insert and top-up, so it belongs in the same transaction as the
    // write that follows.
    auto existing = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? LIMIT 1")
                                .arg(n(ot::orderSubTotal), n(ot::orderSurchargeAmount), n(ot::table), n(ot::orderId)),
                            {order.orderId});
    if (!existing)
        return existing.error();
    if (!existing->empty()) {
        const DbRow& row = existing->front();
        // Only the two running totals change: a subtotal of 20.0 with an amount of 5.5 becomes
        // 25.5. The other fields of the order, including modifiedAt and everything in the context,
        // are ignored on this path.
        TABRUNE_DB_TRY(c.update(
            kOrderTable,
            DbValues({{n(ot::orderSubTotal), numberOf(row.value(n(ot::orderSubTotal))) + order.amount},
                      {n(ot::orderSurchargeAmount), numberOf(row.value(n(ot::orderSurchargeAmount))) + order.surcharge}}),
            kByOrder, {order.orderId}));
        return std::optional<qint64>();
    }
    const QString empty;
    // Settlement fields start out blank or zero, and handlePaymentType later fills the total, the
    // tax total and the payment type. The sno column is left out because the number is assigned
    // after the insert. Flags are stored as the texts "true" and "false", not as integers.
    DbValues row({
        {n(ot::orderId), order.orderId},
        {n(ot::tillName), context.tillName},
        {n(ot::tillUuid), context.tillUuid},
        {n(ot::pointOfSale), QStringLiteral("PosApp")},
        {n(ot::orderType), order.orderType},
        {n(ot::deliveryProvider), context.deliveryProvider},
        {n(ot::orderStatus), QStringLiteral("Accepted")},
        {n(ot::tableUuid), order.tableUuid},
        {n(ot::cookingInstruction), order.cookingInstruction},
        {n(ot::orderSubTotal), order.amount},
        {n(ot::orderTaxTotal), empty},
        {n(ot::orderTaxDiscountAmount), qint64(0)},
        {n(ot::orderRoundOffAmount), qint64(0)},
        {n(ot::orderSettledDateTime), qint64(0)},
        {n(ot::orderBillPrintCount), qint64(0)},
        {n(ot::orderPunchSeqNumber), qint64(0)},
        {n(ot::discountValue), 0.0},
        {n(ot::couponDiscountAmount), 0.0},
        {n(ot::orderTotal), 0.0},
        {n(ot::tipAmount), 0.0},
        {n(ot::tipPercentage), 0.0},
        {n(ot::couponCodeUuid), empty},
        {n(ot::couponCode), empty},
        {n(ot::discountType), empty},
        {n(ot::complementaryHeadNote), empty},
        {n(ot::orderRejectionCancellationNote), empty},
        {n(ot::paymentType), empty},
        {n(ot::paymentRecord), empty},
        {n(ot::accountId), empty},
        {n(ot::orderId1), empty},
        {n(ot::fyInvoiceNumber), empty},
        {n(ot::orderSyncedAtTimestamp), empty},
        {n(ot::orderStatusViaKDS), empty},
        {n(ot::undoSettlement), empty},
        {n(ot::tipFlag), empty},
        {n(ot::tipTitle), empty},
        {n(ot::complementary), QStringLiteral("false")},
        {n(ot::isDeletedKotItem), QStringLiteral("false")},
        {n(ot::paymentStatus), QStringLiteral("Pending")},
        {n(ot::covers), order.covers},
        {n(ot::customerName), order.customerName},
        {n(ot::mobileNumber), order.mobileNumber},
        {n(ot::userUuid), order.userUuid},
        {n(ot::empUuid), order.empUuid},
        {n(ot::tableInstruction), order.tableInstruction},
        {n(ot::tokenNumber), order.tokenNumber},
        {n(ot::createdAt), order.createdAt},
        {n(ot::modifiedAt), order.modifiedAt},
        {n(ot::isOrderSchedule), context.scheduled ? QStringLiteral("true") : QStringLiteral("false")},
        {n(ot::scheduleDateTimestamp),
         context.scheduledAtMs ? QString::number(*context.scheduledAtMs) : QString()},
        {n(ot::orderSurchargeAmount), order.surcharge},
        {n(ot::customerUuid), context.customerUuid},
        {n(ot::customerAddressUuid), addressUuid},
    });
    TABRUNE_DB_TRY(c.insert(kOrderTable, row));
    // An error here is returned to the caller, whose transaction has to roll back, or an order
    // without a number would remain.
    auto number = assignNextPosOrderId(c, order.orderId, context.tillUuid);
    if (!number)
        return number.error();
    return std::optional<qint64>(*number);
}

// Wraps insertOrderIn in a transaction and adds the one step that lies outside it, saving the
// delivery address.
QCoro::Task<DbResult<std::optional<qint64>>> OrderEntryRepository::insertOrder(NewOrder order, OrderEntryContext context)
{
    const bool delivery = order.orderType == QLatin1String("HomeDelivery");
    // The references point at the coroutine's own by-value parameters, which stay alive in its
    // frame while the transaction is awaited. Taking those parameters by reference would tie the
    // job to the caller's objects instead.
    auto job2 = [&order, &context](SqliteConnection& c) { return insertOrderIn(c, order, context); };
    auto result = co_await runTransaction(helper_, std::move(job2));
    // Runs after the transaction has ended, so a failed order leaves no saved address. *result
    // tests whether a number is present, not its value, which limits the callback to newly created
    // orders; an order that was only topped up skips it.
    if (result && *result && delivery && context.address && context.saveDeliveryAddress)
        context.saveDeliveryAddress(order.orderId, *context.address);
    co_return result;
}

// Builds the row without touching the database, so writers with their own transaction get the same
// columns as insertOrderItemIn. The row holds no itemId; that becomes known only once the insert
// has run.
DbValues OrderEntryRepository::orderItemRow(const NewOrderLine& line)
{
    DbValues row({
        {n(li::orderId), line.orderId},
        {n(li::localItemId), line.localItemId},
        {n(li::itemUuid), line.itemUuid},
        {n(li::miscUuid), line.miscUuid},
        {n(li::orderCreatedByUserUuid), line.orderCreatedByUserUuid},
        {n(li::orderItemStatus), QStringLiteral("Accepted")},
        {n(li::quantity), line.quantity},
        {n(li::itemSpecialInstruction), line.itemSpecialInstruction},
        {n(li::itemPrice), line.itemPrice},
        {n(li::itemDiscount), line.itemDiscount},
        {n(li::itemTotalTax), line.itemTotalTax},
        {n(li::itemTaxDiscount), line.itemTaxDiscount},
        {n(li::itemTotalPrice), line.itemTotalPrice},
        {n(li::createdAt), line.createdAt},
        {n(li::modifiedAt), line.modifiedAt},
        {n(li::punchAt), QString()},
        {n(li::itemSequenceNo), line.itemSequenceNo},
        {n(li::itemTitle), line.itemTitle},
        {n(li::pack), line.pack ? QStringLiteral("true") : QStringLiteral("false")},
        {n(li::deleteFlag), QStringLiteral("false")},
        {n(li::parentCategoryId), line.parentCategoryId},
        {n(li::parentTitle), line.parentTitle},
        {n(li::subCategoryId), line.subCategoryId},
        {n(li::subTitle), line.subTitle},
        {n(li::itemType), line.itemType},
        {n(li::description), line.description},
        {n(li::vegNonVeg), line.vegNonVeg},
        {n(li::imageSize), line.imageSize},
        {n(li::itemImageUrl), line.itemImageUrl},
        {n(li::itemImageUrls), line.itemImageUrls},
        {n(li::sticker), line.sticker},
        {n(li::offerApplicable), line.offerApplicable},
        {n(li::maximumRetailPrice), line.maximumRetailPrice},
        {n(li::printerId), line.printerId},
        {n(li::isKotPrint), QString()},
        {n(li::isKotSend), QString()},
        {n(li::itemServeType), line.itemServeType},
        {n(li::itemSurchargeAmount), line.itemSurchargeAmount},
        {n(li::aggregateTaxPercentage), line.aggregateTaxPercentage},
        {n(li::itemBumped), QString()},
        {n(li::removeItemIngredientList), line.removeItemIngredientList},
        {n(li::miscellaneousItem), line.miscellaneousItem},
    });
    // Without a variation the five columns are left out of the row altogether, so the insert falls
    // back on the table's column defaults. The same goes for the preparation time below.
    if (line.variation) {
        const DbValues variationCells = variationColumns(line.variation);
        for (const auto& [column, value] : variationCells.cells())
            row.set(column, value);
    }
    if (line.dishPreparationTime)
        row.set(n(li::dishPreparationTime), *line.dishPreparationTime);
    return row;
}

namespace {

DbValues lineRow(const NewOrderLine& line) { return OrderEntryRepository::orderItemRow(line); }

}  // namespace

DbResult<qint64> OrderEntryRepository::insertOrderItemIn(SqliteConnection& c, const NewOrderLine& line)
{
    return c.insert(kItemTable, lineRow(line));
}

// Settles the totals in one transaction. An unknown order, an order already "Delivered" and a
// payment type outside the accepted set all return success without writing, so a good status alone
// doesn't prove that the payment was stored.
QCoro::Task<DbStatus> OrderEntryRepository::handlePaymentType(QString orderId, QString paymentType, double discount,
                                                              double grossTotal)
{
    // The comparison is exact, including case and spaces: "Pay Later" passes, "pay later" doesn't.
    static const QSet<QString> accepted{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Other"),
                                        QStringLiteral("Pay Later"), QStringLiteral("Account"),
                                        QStringLiteral("Complementary")};
    // Read once before the job, so all lines stamped by this call share the same value.
    const qint64 now = Clock::instance().nowMs();
    auto job4 = [orderId, paymentType, discount, grossTotal, now](SqliteConnection& c) -> DbStatus {
        auto rows = c.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? LIMIT 1")
                                .arg(n(ot::orderStatus), n(ot::orderSubTotal), n(ot::orderTotal), n(ot::table),
                                     n(ot::orderId)),
                            {orderId});
        if (!rows)
            return rows.error();
        if (rows->empty()) {
            qDebug().noquote() << "Order not found for orderId:" << orderId;
            return {};
        }
        const DbRow& row = rows->front();
        const double subTotal = numberOf(row.value(n(ot::orderSubTotal)));
        // Tax is whatever the gross total has above the stored subtotal, taken before the discount
        // and kept as text with two decimals. With a gross total of 110, a subtotal of 100 and a
        // discount of 5, the tax is "10.00" and the total 105.
        const QString taxTotal = money::fixed(grossTotal - subTotal, 2, money::Rounding::decimal);
        // A zero or negative discount is ignored, so it can't raise the total.
        const double total = discount > 0 ? grossTotal - discount : grossTotal;
        // Keeps the totals of a delivered order from being overwritten by a later call.
        if (row.value(n(ot::orderStatus)).toString() == QLatin1String("Delivered"))
            return {};
        if (!accepted.contains(paymentType)) {
            qDebug().noquote() << "Invalid payment type:" << paymentType;
            return {};
        }
        TABRUNE_DB_TRY(c.update(kOrderTable,
                                DbValues({{n(ot::orderTotal), total},
                                          {n(ot::orderTaxTotal), taxTotal},
                                          {n(ot::paymentType), paymentType},
                                          {n(ot::orderSubTotal), subTotal}}),
                                kByOrder, {orderId}));
        // Only lines whose sequence number is still 0 get the time stamp. Lines that already have
        // one keep it, so a repeated call doesn't renumber earlier lines.
        if (paymentType == QLatin1String("Pay Later"))
            TABRUNE_DB_TRY(c.update(kItemTable, DbValues({{n(li::itemSequenceNo), now}}),
                                    QStringLiteral("%1 = ? AND %2 = 0").arg(n(li::orderId), n(li::itemSequenceNo)), {orderId}));
        return {};
    };
    DbStatus status = co_await runTransaction(helper_, std::move(job4));
    if (!status)
        AppErrors::report(status.error().message, QString(),
                          QStringLiteral("DatabaseHelper.handlePaymentType(%1)").arg(orderId), ErrorSeverity::critical);
    co_return status;
}

// Works in three steps: find the last sequence number, choose the statuses the action calls for,
// then append them. Reading and appending must stay in one transaction, or two writers could
// continue from the same number.
DbStatus OrderEntryRepository::appendStatusLog(SqliteConnection& c, const QString& orderId, const QString& action,
                                               const std::optional<QString>& cancelNote,
                                               const std::optional<QString>& employeeUuid, qint64 now)
{
    auto last = c.scalar(QStringLiteral("SELECT MAX(%1) as lastSeq FROM %2 WHERE %3 = ?")
                             .arg(n(sl::sequenceNumber), n(sl::table), n(sl::orderId)),
                         {orderId});
    if (!last)
        return last.error();
    const qint64 lastSeq = wholeOf(*last);
    // Checks whether the order's history already holds a status. The branches below use it to
    // avoid adding steps that were logged before.
    auto has = [&](const char* status) -> DbResult<bool> {
        auto found = c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ? LIMIT 1")
                                 .arg(n(sl::table), n(sl::orderId), n(sl::orderStatus)),
                             {orderId, QString::fromLatin1(status)});
        if (!found)
            return found.error();
        return !found->empty();
    };
    QStringList entries;
    // The three opening statuses are written as a block and only once: as soon as "Ordered"
    // exists, sending more lines for the order adds nothing.
    if (action == QLatin1String("orderProcess")) {
        auto ordered = has("Ordered");
        if (!ordered)
            return ordered.error();
        if (*ordered)
            return {};
        entries = {QStringLiteral("Ordered"), QStringLiteral("Accepted"), QStringLiteral("Preparing")};
    } else if (action == QLatin1String("paymentProcess")) {
        // Payment may come before the order was marked ready. The missing "Ready" is then filled
        // in first, so the history doesn't jump straight to "Delivered".
        auto ready = has("Ready");
        if (!ready)
            return ready.error();
        entries = *ready ? QStringList{QStringLiteral("Delivered")}
                         : QStringList{QStringLiteral("Ready"), QStringLiteral("Delivered")};
    } else if (action == QLatin1String("orderDelete")) {
        entries = {QStringLiteral("CancelByPos")};
    } else if (action == QLatin1String("undoSettlement")) {
        entries = {QStringLiteral("Delivered")};
    } else {
        // An unknown action succeeds without writing anything.
        return {};
    }
    // Numbers continue from the last entry while the time is shared, so the sequence number alone
    // gives the order. With a last number of 3, "Ready" gets 4 and "Delivered" gets 5.
    for (qsizetype i = 0; i < entries.size(); ++i)
        TABRUNE_DB_TRY(c.insert(n(sl::table), DbValues({{n(sl::orderId), orderId},
                                                       {n(sl::sequenceNumber), lastSeq + 1 + i},
                                                       {n(sl::orderStatus), entries[i]},
                                                       {n(sl::modifiedAtTimestamp), now}})));
    // These two actions also leave an audit row with the employee and the note. Both branches
    // above fill entries with exactly one status, so back() has an element to return. For the
    // other actions the note and employee are not stored.
    if (action == QLatin1String("orderDelete") || action == QLatin1String("undoSettlement"))
        TABRUNE_DB_TRY(c.insert(n(al::table), DbValues({{n(al::orderId), orderId},
                                                       {n(al::localOrderId), orderId},
                                                       {n(al::action), action},
                                                       {n(al::orderStatus), entries.back()},
                                                       {n(al::employeeUuid), employeeUuid},
                                                       {n(al::note), cancelNote},
                                                       {n(al::timestamp), now}})));
    return {};
}

// Adds the on-screen check and a transaction around appendStatusLog.
QCoro::Task<DbStatus> OrderEntryRepository::insertOrderStatusLog(QString orderId, QString action, bool linesAddedOnScreen,
                                                                 std::optional<QString> cancelNote,
                                                                 std::optional<QString> employeeUuid)
{
    const bool process = action == QLatin1String("orderProcess") || action == QLatin1String("paymentProcess");
    // Returns success before a transaction is opened. Deleting an order and undoing a settlement
    // are logged regardless of the flag.
    if (process && !linesAddedOnScreen)
        co_return DbStatus();
    const qint64 now = Clock::instance().nowMs();
    auto job5 = [orderId, action, cancelNote, employeeUuid, now](SqliteConnection& c) -> DbStatus {
        return appendStatusLog(c, orderId, action, cancelNote, employeeUuid, now);
    };
    co_return co_await runTransaction(helper_, std::move(job5));
}

// Keeps the line's row and only flags it, unlike deleteRecordRegistration, which removes the row.
// The caller must pass the order the line belongs to, as the two ids are not checked against each
// other.
DbStatus OrderEntryRepository::markItemAsDeleted(SqliteConnection& c, const QString& localItemId, const QString& orderId,
                                                 const QString& now)
{
    // The old flag has to be read before the update below overwrites it, because the new value
    // depends on it.
    auto sent = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                             .arg(n(li::isKotSend), n(li::table), n(li::localItemId)),
                         {localItemId});
    if (!sent)
        return sent.error();
    // A line the kitchen displays received is due again as a void; one they never received
    // is marked as received and never announced.
    const QString send = sent->toString() == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
    TABRUNE_DB_TRY(c.update(kItemTable,
                            DbValues({{n(li::deleteFlag), QStringLiteral("true")},
                                      {n(li::isKotPrint), QStringLiteral("false")},
                                      {n(li::isKotSend), send},
                                      {n(li::modifiedAt), now}}),
                            QStringLiteral("%1 = ?").arg(n(li::localItemId)), {localItemId}));
    // The order gets the same stamp as the line, so a change to a line also shows in the order's
    // own modifiedAt.
    return c.update(kOrderTable, DbValues({{n(ot::modifiedAt), now}}), kByOrder, {orderId});
}

QCoro::Task<DbStatus> OrderEntryRepository::markItemAsDeleted(QString localItemId, QString orderId)
{
    const QString now = QString::number(Clock::instance().nowMs());
    auto job6 = [localItemId, orderId, now](SqliteConnection& c) -> DbStatus {
        return markItemAsDeleted(c, localItemId, orderId, now);
    };
    co_return co_await runTransaction(helper_, std::move(job6));
}

DbStatus OrderEntryRepository::markOrderKOTAsDeleted(SqliteConnection& c, const QString& orderId)
{
    return c.update(kOrderTable, DbValues({{n(ot::isDeletedKotItem), QStringLiteral("true")}}), kByOrder, {orderId});
}

// A single statement needs no grouping with others, so it goes straight to helper_ rather than
// through runTransaction.
QCoro::Task<DbStatus> OrderEntryRepository::markOrderKOTAsDeleted(QString orderId)
{
    DbValues values1({{n(ot::isDeletedKotItem), QStringLiteral("true")}});
    DbArgs args2{orderId};
    co_return DbStatus(co_await helper_.update(kOrderTable, values1, kByOrder, args2));
}

DbResult<qint64> OrderEntryRepository::deleteRecordRegistration(SqliteConnection& c, qint64 itemId)
{
    return c.remove(kItemTable, kByLine, {itemId});
}

// Replaces the stored list as a whole, so callers pass the full set of removed ingredients and not
// just the newest one.
DbStatus OrderEntryRepository::updateRemoveItemIngredientList(SqliteConnection& c, qint64 itemId,
                                                              const QStringList& ingredients)
{
    return c.update(kItemTable, DbValues({{n(li::removeItemIngredientList), ingredientListText(ingredients)}}), kByLine,
                    {itemId});
}

// Overwrites the variation and the preparation time together. A caller that changes only one of
// them has to pass the current value of the other, or it is lost.
DbStatus OrderEntryRepository::updateOrderItemVariation(SqliteConnection& c, std::optional<double> preparationTime,
                                                        qint64 itemId, const std::optional<OrderLineVariation>& variation)
{
    DbValues values = variationColumns(variation);
    values.set(n(li::dishPreparationTime), preparationTime);
    return c.update(kItemTable, values, kByLine, {itemId});
}

// Finding no row is a success with an empty optional; an error means the query itself failed. Only
// the argument is trimmed, so a stored uuid with spaces around it wouldn't match.
DbResult<std::optional<DbRow>> OrderEntryRepository::getTaxDetailByUuid(SqliteConnection& c, const QString& taxUuid)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(db::taxDetails::table), n(db::taxDetails::uuid));
    auto rows = c.query(sql, {taxUuid.trimmed()});
    if (!rows)
        return rows.error();
    return rows->empty() ? std::optional<DbRow>() : std::optional<DbRow>(rows->front());
}

// A failed query is reported and then answered with an empty row, just like an unknown uuid.
// Callers have to check for an empty row, since they get no error to look at.
QCoro::Task<DbResult<DbRow>> OrderEntryRepository::getCustomizationDetailsByUUID(QString customizationUuid)
{
    DbArgs args8{customizationUuid};
    namespace cz = db::customizationTable;
    // Placeholder %5 appears twice on purpose: the uuid column is both selected and used as the
    // filter.
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8 FROM %9 WHERE %5 = ? LIMIT 1")
                            .arg(n(cz::title), n(cz::customizationType), n(cz::minimumSelection),
                                 n(cz::maximumSelection), n(cz::uuid), n(cz::sortOrder), n(cz::description),
                                 n(cz::iconUrl), n(cz::table));
    auto rows = co_await helper_.rawQuery(sql, args8);
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("DatabaseHelper.fetchCustomizationDetails"),
                          ErrorSeverity::recoverable);
        co_return DbRow();
    }
    co_return rows->empty() ? DbRow() : rows->front();
}

// As with the customization details, a failed query is reported and comes back as an empty list.
QCoro::Task<DbResult<DbRows>> OrderEntryRepository::getCustomizationOptionsByUUIDs(QStringList customizationUuids)
{
    // Nothing to look up, so the database isn't asked.
    if (customizationUuids.isEmpty())
        co_return DbRows{};
    QStringList marks;
    DbArgs args;
    // Builds one placeholder per uuid and binds the values in the same order; three uuids give
    // "?,?,?". A duplicate uuid is harmless, as IN doesn't return a row twice.
    for (const QString& uuid : customizationUuids) {
        marks << QStringLiteral("?");
        args.push_back(uuid);
    }
    namespace co = db::customizationOptionsTable;
    // Rows are sorted by sequence number across all requested customizations, so options of
    // different ones can be interleaved. Callers that need groups split them by customizationUuid.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY %4 ASC")
                            .arg(n(co::table), n(co::customizationUuid), marks.join(QLatin1Char(',')),
                                 n(co::sequenceNumber));
    auto rows = co_await helper_.rawQuery(sql, std::move(args));
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("DatabaseHelper.fetchBatchCustomizationOptions"),
                          ErrorSeverity::recoverable);
        co_return DbRows{};
    }
    co_return rows;
}

// The addition happens inside the UPDATE, so no count read earlier can be written back over a
// newer one. COALESCE matters because NULL + 1 stays NULL in SQL: a NULL count becomes 1, and 3
// becomes 4.
DbResult<qint64> OrderEntryRepository::incrementOrderBillPrintCount(SqliteConnection& c, const QString& orderId)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 = ?")
                            .arg(n(ot::table), n(ot::orderBillPrintCount), n(ot::orderId));
    return c.execute(sql, {orderId});
}

// Looks at the line first and queries the menu item only when the line has no value of its own.
DbResult<std::optional<double>> OrderEntryRepository::lineDishPreparationTime(SqliteConnection& c, const DbRow& line)
{
    const DbValue own = line.value(n(li::dishPreparationTime));
    // Only NULL counts as absent: a stored 0 is the line's own time and stops the fallback.
    if (!own.isNull())
        return std::optional<double>(numberOf(own));
    const QString uuid = line.value(n(li::itemUuid)).toString();
    // A line without an item uuid has no menu item to fall back on, so the query is skipped.
    if (uuid.isEmpty())
        return std::optional<double>();
    namespace mi = db::itemTable;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                            .arg(n(mi::dishPreparationTime), n(mi::table), n(mi::uuid));
    auto rows = c.query(sql, {uuid});
    if (!rows)
        return rows.error();
    if (rows->empty() || rows->front().value(n(mi::dishPreparationTime)).isNull())
        return std::optional<double>();
    return std::optional<double>(numberOf(rows->front().value(n(mi::dishPreparationTime))));
}

// Table data is kept as one JSON text, so the search happens here and not in SQL. Only a failed
// query gives an error; absent or malformed data, an unknown id and a table without a number all
// give none.
QCoro::Task<DbResult<std::optional<QString>>> OrderEntryRepository::getTableNumberByTableId(QString tableId)
{
    namespace tl = db::table_List;
    auto rows = co_await helper_.rawQuery(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(n(tl::jsonTableData), n(tl::table)));
    if (!rows)
        co_return rows.error();
    if (rows->empty())
        co_return std::optional<QString>();
    Json floors;
    try {
        floors = records::parseJsonText(rows->front().value(n(tl::jsonTableData)).toString().toUtf8());
    } catch (const std::exception&) {
        co_return std::optional<QString>();
    }
    if (!floors.is_array())
        co_return std::optional<QString>();
    for (const Json& floor : floors) {
        // Each key is checked before it is read, because a lookup with [] on a const object needs
        // the key to exist. Floors of another shape are skipped, so one bad entry doesn't hide the
        // tables of the rest.
        if (!floor.is_object() || !floor.contains("floorTableList") || !floor["floorTableList"].is_array())
            continue;
        for (const Json& table : floor["floorTableList"]) {
            // The id is compared as text through jsonText, to match the QString argument.
            if (!table.is_object() || !table.contains("tableId") || records::jsonText(table["tableId"]) != tableId)
                continue;
            // The first table with the id settles the search, even when it has no number; later
            // floors are not tried.
            if (!table.contains("tableNumber") || table["tableNumber"].is_null())
                co_return std::optional<QString>();
            co_return std::optional<QString>(records::jsonText(table["tableNumber"]));
        }
    }
    co_return std::optional<QString>();
}

// An unknown order gives an empty string rather than an error, so callers can't tell it from an
// order whose token is blank.
QCoro::Task<DbResult<QString>> OrderEntryRepository::getTokenNumber(QString orderId)
{
    DbArgs args11{orderId};
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(ot::tokenNumber), n(ot::table), n(ot::orderId));
    auto rows = co_await helper_.rawQuery(sql, args11);
    if (!rows)
        co_return rows.error();
    co_return rows->empty() ? QString() : rows->front().value(n(ot::tokenNumber)).toString();
}

}  // namespace tabrune::data
