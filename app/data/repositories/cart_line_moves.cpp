// The cart line repository: lines moved to another open order, and merges of open orders.
#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/cart_line_rows.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_store_support.h"

#include <QDebug>

namespace tabrune::data {

namespace {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace Options = db::ItemCustomizationTable;

using column_text::n;
using cart_rows::kLineById;
using cart_rows::kOrderById;
using cart_rows::kLiveLine;
using cart_rows::kOptionByLine;
using cart_rows::kOptionCellsSql;
using cart_rows::kLineOfOrderSql;
using cart_rows::cartLineFailure;
using cart_rows::stampOrderTimes;
using cart_rows::isPlacedLineRow;

// The first arg call fills %1 to %9 and the second %10 and %11. %1 stands twice, as the first
// column and in the condition that leaves out the source order.
const QString kMoveTargetsSql =
    QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 WHERE %1 != ? ORDER BY %11 DESC")
        .arg(n(Orders::orderId), n(Orders::sno), n(Orders::customerName), n(Orders::orderType), n(Orders::tableUuid),
             n(Orders::orderId1), n(Orders::tokenNumber), n(Orders::tillName), n(Orders::orderStatus))
        .arg(n(Orders::table), n(Orders::createdAt));

// The code kMergeRefused lets a caller tell a refusal meant for the user from a database error.
DbError mergeRefusal(const QString& message) { return DbError{kMergeRefused, message}; }

// An order counts as paid if its valid settlements add up to more than 0. Settlements of 20 and
// -20 give 0, so that order is not listed. A null amount counts as 0, and an 'Account' settlement
// counts whatever its payment status.
const QString kPaidOrdersSql =
    QStringLiteral("SELECT %1 FROM %2 WHERE (%3 = 'Success' OR %4 = 'Account') GROUP BY %1 HAVING SUM(IFNULL(%5, 0)) > 0")
        .arg(n(db::OrderBillSettlement::orderId), n(db::OrderBillSettlement::table), n(db::OrderBillSettlement::paymentStatus),
             n(db::OrderBillSettlement::settlementType), n(db::OrderBillSettlement::amount));

// Applies the rule of kPaidOrdersSql to one order. HAVING drops the single sum row unless it is
// above 0, so an empty result means that nothing was paid; keep both conditions alike.
const QString kOrderPaidSql =
    QStringLiteral("SELECT SUM(IFNULL(%1, 0)) AS paid FROM %2 WHERE %3 = ? AND (%4 = 'Success' OR %5 = 'Account') "
                   "HAVING SUM(IFNULL(%1, 0)) > 0")
        .arg(n(db::OrderBillSettlement::amount), n(db::OrderBillSettlement::table), n(db::OrderBillSettlement::orderId),
             n(db::OrderBillSettlement::paymentStatus), n(db::OrderBillSettlement::settlementType));

// Why `orderId` cannot take part in a merge now, or empty when it can.
DbResult<QString> mergeRefusalOf(SqliteConnection& c, const QString& orderId, bool isTarget)
{
    auto row = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Orders::orderStatus), n(Orders::table), n(Orders::orderId)),
                       {orderId});
    if (!row)
        return row.error();
    // An order that doesn't exist is treated like a closed one. isTarget changes the wording
    // alone, not the test.
    if (row->empty() || isClosedOrderStatus(row->front().value(n(Orders::orderStatus)).toString()))
        return isTarget ? QStringLiteral("The chosen order is no longer open") : QStringLiteral("This order is no longer open");
    auto paid = c.query(kOrderPaidSql, {orderId});
    if (!paid)
        return paid.error();
    if (!paid->empty())
        return QStringLiteral("An order that has taken payment can't be merged");
    return QString();
}

}  // namespace

// Lists the open orders other than the source, newest first, with the texts needed to show them.
// The list is a snapshot, so moveLine and mergeLines check the target's status again.
QCoro::Task<DbResult<std::vector<MoveTarget>>> CartLineRepository::moveTargets(QString sourceOrderId)
{
    auto job = [sourceOrderId](SqliteConnection& c) -> DbResult<std::vector<MoveTarget>> {
        auto rows = c.query(kMoveTargetsSql,
                            {sourceOrderId});
        if (!rows)
            return rows.error();
        std::vector<MoveTarget> out;
        for (const DbRow& row : *rows) {
            if (isClosedOrderStatus(row.value(n(Orders::orderStatus)).toString()))
                continue;
            MoveTarget t;
            t.orderId = row.value(n(Orders::orderId)).toString();
            const QString sno = row.value(n(Orders::sno)).toString();
            const QString orderId1 = row.value(n(Orders::orderId1)).toString();
            // orderId1 is preferred as the number, and sno stands in while orderId1 is empty.
            t.orderNum = orderId1.isEmpty() ? sno : orderId1;
            // Till name and sno together form this number: till "T2" with sno 15 gives "T2-15". An
            // empty or zero sno leaves it unset.
            if (!sno.isEmpty() && sno != QLatin1String("0"))
                t.deviceOrderNum = row.value(n(Orders::tillName)).toString() + QLatin1Char('-') + sno;
            t.orderType = row.value(n(Orders::orderType)).toString();
            // An order type not named here is shown by its stored text instead of being left
            // blank.
            if (t.orderType == QLatin1String("DineIn"))
                t.orderTypeLabel = QStringLiteral("Dine-In");
            else if (t.orderType == QLatin1String("TakeAway"))
                t.orderTypeLabel = QStringLiteral("Take Away");
            else if (t.orderType == QLatin1String("HomeDelivery"))
                t.orderTypeLabel = QStringLiteral("Delivery");
            else
                t.orderTypeLabel = t.orderType;
            t.displayCustomer = row.value(n(Orders::customerName)).toString();
            t.displayToken = row.value(n(Orders::tokenNumber)).toString();
            out.push_back(std::move(t));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Copies the line with its options and taxes into the target, then voids or removes the original.
// It opens no transaction, doesn't check the target and updates no totals; moveLine and mergeLines
// do all that around it.
DbResult<MoveLineOutcome> CartLineRepository::moveLineIn(SqliteConnection& c, const QString& sourceOrderId, qint64 itemId,
                                                         const QString& targetOrderId, const QString& newLocalItemId,
                                                         const QString& now)
{
    // The line must still be live and in the source order, so one that was moved or removed
    // meanwhile ends in this refusal before anything is written.
    auto rows = c.query(kLineOfOrderSql + QStringLiteral(" AND ") + kLiveLine,
                        {itemId, sourceOrderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return cartLineFailure(QStringLiteral("The line is no longer in the order"));
    const DbRow& line = rows->front();
    // The copy keeps every column of the line but its identity, its kitchen state and its
    // times; it counts as placed in the target at once.
    DbValues copy;
    // The old itemId is left out so that the insert gives the copy its own. The other cells are
    // copied by name, whichever they are, so a new column goes along without a change here.
    for (const auto& [column, value] : line.cells()) {
        if (column == QLatin1String(Items::itemId))
            continue;
        copy.set(column, value);
    }
    copy.set(n(Items::orderId), targetOrderId);
    copy.set(n(Items::localItemId), newLocalItemId);
    copy.set(n(Items::createdAt), now);
    copy.set(n(Items::modifiedAt), now);
    copy.set(n(Items::itemSequenceNo), qint64(0));
    copy.set(n(Items::punchAt), now);
    copy.set(n(Items::orderItemStatus), QStringLiteral("Accepted"));
    copy.set(n(Items::deleteFlag), QStringLiteral("false"));
    // These marks are cleared with a null string, so the copy starts without the kitchen state of
    // the original.
    for (const char* cleared : {Items::isKotPrint, Items::isKotSend, Items::itemBumped})
        copy.set(n(cleared), QString());
    if (line.value(n(Items::miscellaneousItem)).isNull())
        copy.set(n(Items::miscellaneousItem), QStringLiteral("false"));
    auto newItemId = c.insert(n(Items::table), copy);
    if (!newItemId)
        return newItemId.error();
    qDebug().noquote() << "[MOVE_ITEM] Inserted item into target order " + targetOrderId + ", newItemId=" +
                              QString::number(*newItemId);
    // The rows are read under the old itemId and written under the new one, which is why this has
    // to happen before the original's options are removed below.
    auto options = c.query(kOptionCellsSql, {itemId});
    if (!options)
        return options.error();
    for (const DbRow& row : *options)
        TABRUNE_DB_TRY(c.insert(n(Options::table),
                                DbValues({{n(Options::itemId), *newItemId},
                                          {n(Options::localItemId), newLocalItemId},
                                          {n(Options::optionItems), row.value(n(Options::optionItems))}})));
    // Amounts and discounts are copied as stored, not worked out again. Reading by taxId keeps the
    // order of the tax rows in the copy.
    auto taxes = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(n(ItemTaxes::table), n(ItemTaxes::itemId), n(ItemTaxes::taxId)), {itemId});
    if (!taxes)
        return taxes.error();
    for (const DbRow& row : *taxes) {
        TABRUNE_DB_TRY(c.insert(n(ItemTaxes::table),
                                DbValues({{n(ItemTaxes::itemId), *newItemId},
                                          {n(ItemTaxes::localItemId), newLocalItemId},
                                          {n(ItemTaxes::taxUuid), row.value(n(ItemTaxes::taxUuid))},
                                          {n(ItemTaxes::taxTitle), row.value(n(ItemTaxes::taxTitle))},
                                          {n(ItemTaxes::taxDescription), row.value(n(ItemTaxes::taxDescription))},
                                          {n(ItemTaxes::taxPercentage), row.value(n(ItemTaxes::taxPercentage))},
                                          {n(ItemTaxes::taxAmount), row.value(n(ItemTaxes::taxAmount))},
                                          {n(ItemTaxes::taxDiscountAmount),
                                           row.value(n(ItemTaxes::taxDiscountAmount))}})));
    }
    qDebug().noquote() << "[MOVE_ITEM] Copied " + QString::number(options->size()) + " customizations";
    qDebug().noquote() << "[MOVE_ITEM] Copied " + QString::number(taxes->size()) + " tax records";
    TABRUNE_DB_TRY(stampOrderTimes(c, targetOrderId, now));

    MoveLineOutcome outcome;
    outcome.newItemId = *newItemId;
    // The test uses the row as read at the start, so it speaks of the original and not of the
    // copy, which already counts as placed.
    if (isPlacedLineRow(line)) {
        // The sent mark is turned round: an original with isKotSend true is voided with "false",
        // one without it with "true". The print mark becomes "false" in both cases.
        const bool wasSent = isTrueFlag(line.value(n(Items::isKotSend)));
        TABRUNE_DB_TRY(c.update(n(Items::table),
                                DbValues({{n(Items::deleteFlag), QStringLiteral("true")},
                                          {n(Items::isKotPrint), QStringLiteral("false")},
                                          {n(Items::isKotSend), wasSent ? QStringLiteral("false") : QStringLiteral("true")},
                                          {n(Items::modifiedAt), now}}),
                                kLineById, {itemId}));
        TABRUNE_DB_TRY(deleteItemTaxRecordsByItemId(c, itemId));
        // The flag goes on the source order, as the voided line stays there; the target has only
        // the live copy.
        TABRUNE_DB_TRY(c.update(n(Orders::table), DbValues({{n(Orders::isDeletedKotItem), QStringLiteral("true")}}),
                                kOrderById, {sourceOrderId}));
        outcome.voidedInSource = true;
    } else {
        // An unplaced original leaves no trace: its options, its tax rows and the line itself are
        // deleted, and voidedInSource is not set.
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        TABRUNE_DB_TRY(deleteItemTaxRecordsByItemId(c, itemId));
        TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, itemId));
    }
    return outcome;
}

// Moves one line and brings both orders up to date in a single transaction, so the line can't end
// up in both orders or in neither.
QCoro::Task<DbResult<MoveLineOutcome>> CartLineRepository::moveLine(QString sourceOrderId, qint64 itemId, QString targetOrderId,
                                                               QString newLocalItemId, QString now)
{
    // The references point to the coroutine's own by-value parameters, which live until the
    // awaited transaction has ended.
    auto job = [&](SqliteConnection& c) -> DbResult<MoveLineOutcome> {
        // Without this check the line would be copied within its order and the original voided or
        // deleted, giving it a new identity for nothing.
        if (targetOrderId == sourceOrderId)
            return cartLineFailure(QStringLiteral("A line cannot move into its own order"));
        auto target = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Orders::orderStatus), n(Orders::table), n(Orders::orderId)), {targetOrderId});
        if (!target)
            return target.error();
        // The target may have been closed or removed since it was chosen, so its status is read
        // inside the transaction.
        if (target->empty() || isClosedOrderStatus(target->front().value(n(Orders::orderStatus)).toString()))
            return cartLineFailure(QStringLiteral("The chosen order is no longer open"));
        auto outcome = moveLineIn(c, sourceOrderId, itemId, targetOrderId, newLocalItemId, now);
        if (!outcome)
            return outcome.error();
        // Both orders' totals and tax rows follow their lines.
        TABRUNE_DB_TRY(updateOrderTotal(c, sourceOrderId));
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, targetOrderId));
        TABRUNE_DB_TRY(stampOrderTimes(c, sourceOrderId, now));
        // Comes after moveLineIn, because the copy and the removal must both be in place before
        // the tax rows of either order are built anew.
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, sourceOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, targetOrderId));
        // The back office must hear of both orders, whatever happens to the till next.
        TABRUNE_DB_TRY(OrderOutboxRepository::holdForUpload(c, sourceOrderId));
        TABRUNE_DB_TRY(OrderOutboxRepository::holdForUpload(c, targetOrderId));
        qDebug().noquote() << "[MOVE_ITEM] Voided/deleted item from source order" << sourceOrderId;
        return *outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Moves the chosen lines one by one through moveLineIn, all in one transaction. The cheap checks
// of the request come first, then the state of both orders, and only then the first write.
QCoro::Task<DbResult<MergeOutcome>> CartLineRepository::mergeLines(MergeRequest request)
{
    auto job = [request](SqliteConnection& c) -> DbResult<MergeOutcome> {
        if (request.sourceOrderId.isEmpty() || request.targetOrderId.isEmpty())
            return mergeRefusal(QStringLiteral("Select an order to merge into"));
        if (request.sourceOrderId == request.targetOrderId)
            return mergeRefusal(QStringLiteral("An order cannot be merged into itself"));
        if (request.itemIds.isEmpty())
            return mergeRefusal(QStringLiteral("Move at least one item"));
        // The two lists belong together by position: itemIds[i] gets newLocalItemIds[i]. Equal
        // length is also what keeps the index valid in the loop below.
        if (request.newLocalItemIds.size() != request.itemIds.size())
            return mergeRefusal(QStringLiteral("Every moved line needs a new id"));
        // The source is checked before the target, so if both are closed the message speaks of the
        // source.
        for (const bool target : {false, true}) {
            auto refusal = mergeRefusalOf(c, target ? request.targetOrderId : request.sourceOrderId, target);
            if (!refusal)
                return refusal.error();
            // Three cases are kept apart: a failed query was returned above as it was, a text here
            // is a refusal, and an empty text lets the merge go on.
            if (!refusal->isEmpty())
                return mergeRefusal(*refusal);
        }
        // One time serves all the lines, so the copies of a merge share the same createdAt and
        // punchAt.
        const QString now = QString::number(request.mergeTime);
        MergeOutcome outcome;
        for (qsizetype i = 0; i < request.itemIds.size(); ++i) {
            auto moved = moveLineIn(c, request.sourceOrderId, request.itemIds[i], request.targetOrderId,
                                    request.newLocalItemIds[i], now);
            // The case is recognised by the text of the message. If the wording in moveLineIn
            // changes, it must change here too, or the caller gets the plain error instead of a
            // refusal.
            if (!moved) {
                // A line another till took meanwhile: nothing of this merge is kept.
                if (moved.error().message == QLatin1String("The line is no longer in the order"))
                    return mergeRefusal(QStringLiteral("An item of this order changed meanwhile. Nothing was merged."));
                return moved.error();
            }
            ++outcome.moved;
            // Stays true once a single line was voided, even if the lines after it were simply
            // removed.
            outcome.voidedInSource = outcome.voidedInSource || moved->voidedInSource;
        }
        // Totals and taxes are worked out once, after the loop, from the final lines of both
        // orders.
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, request.targetOrderId));
        TABRUNE_DB_TRY(updateOrderTotal(c, request.sourceOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, request.targetOrderId));
        TABRUNE_DB_TRY(rebuildOrderTaxesIn(c, request.sourceOrderId));
        TABRUNE_DB_TRY(stampOrderTimes(c, request.sourceOrderId, now));
        // Counts live lines only, so originals that were voided and still have a row don't keep
        // the source from counting as emptied.
        auto left = c.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ? AND ").arg(n(Items::table), n(Items::orderId)) + kLiveLine,
                            {request.sourceOrderId});
        if (!left)
            return left.error();
        // Moving 2 of 3 live lines leaves 1 and gives false; moving all 3 gives true. The emptied
        // order itself is not closed or deleted here, the caller is just told.
        outcome.sourceEmptied = left->empty() || left->front().value(QStringLiteral("n")).toString().toInt() == 0;
        qDebug().noquote() << "[MERGE] moved" << outcome.moved << "line(s) from" << request.sourceOrderId << "into"
                           << request.targetOrderId << (outcome.sourceEmptied ? "(source emptied)" : "");
        return outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Answers for all orders at once by the same payment rule that mergeRefusalOf applies to one, so a
// list can mark paid orders without a query for each.
QCoro::Task<DbResult<QSet<QString>>> CartLineRepository::paidOrderIds()
{
    auto job = [](SqliteConnection& c) -> DbResult<QSet<QString>> {
        auto rows = c.query(kPaidOrdersSql, {});
        if (!rows)
            return rows.error();
        QSet<QString> ids;
        for (const DbRow& row : *rows) {
            const QString id = row.value(n(db::OrderBillSettlement::orderId)).toString();
            // Settlements without an order id form a group of their own in the query; that group
            // is left out.
            if (!id.isEmpty())
                ids.insert(id);
        }
        return ids;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Returns whole rows, newest first, where moveTargets returns prepared texts. The closed statuses
// are spelled out in the SQL, so a change to isClosedOrderStatus does not reach this list.
QCoro::Task<DbResult<DbRows>> CartLineRepository::otherOpenOrders(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) -> DbResult<DbRows> {
        // In SQL a null status is neither in the list nor outside it, so an order without a status
        // is not returned.
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 != ? AND %3 NOT IN "
                                      "('Delivered','CancelByAdmin','CancelByRestaurant','CancelByCustomer','CancelByPos') "
                                      "ORDER BY %4 DESC")
                           .arg(n(Orders::table), n(Orders::orderId), n(Orders::orderStatus), n(Orders::createdAt)),
                       {orderId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
