// The cart line repository: edits of a line, its options and surcharge, the tab information,
// voids and removals.
#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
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
using cart_rows::kOptionByLine;
using cart_rows::kLineOfOrderSql;
using cart_rows::cartLineFailure;
using cart_rows::lineOptionCellText;
using cart_rows::stampOrderTimes;
using cart_rows::isPlacedLineRow;
using cart_rows::writeLineOptionRow;

// Finds the order a line belongs to. It must run before the line is deleted, as the link is a
// column of the line itself.
const QString kOrderOfLineSql =
    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(Items::orderId), n(Items::table), n(Items::itemId));

}  // namespace

// All options of a line share one row, as text in the optionItems cell. This inserts a further row
// without looking for an existing one; replaceItemCustomization clears the old row first.
QCoro::Task<DbResult<qint64>> CartLineRepository::insertItemCustomization(qint64 itemId, QString localItemId,
                                                                     std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.insert(n(Options::table), DbValues({{n(Options::itemId), itemId},
                                                        {n(Options::localItemId), localItemId},
                                                        {n(Options::optionItems), lineOptionCellText(options)}}));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Delete and insert share a transaction, so a failed insert doesn't cost the line its old options.
// An empty list leaves the line without an option row.
QCoro::Task<DbStatus> CartLineRepository::replaceItemCustomization(qint64 itemId, QString localItemId, std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        if (!options.empty())
            return writeLineOptionRow(c, itemId, localItemId, options);
        return {};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Rewrites the cell of an option row that exists. An update adds no row, so for a line without one
// the result is a count of 0 and the options are not stored.
QCoro::Task<DbResult<qint64>> CartLineRepository::updateItemCustomization(qint64 itemId, std::vector<DbRow> options)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Options::table), DbValues({{n(Options::optionItems), lineOptionCellText(options)}}),
                        kLineById, {itemId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Sets the surcharge amount alone; the price, tax rows and order totals are not recalculated here.
QCoro::Task<DbStatus> CartLineRepository::updateItemSurchargeAmount(qint64 itemId, QString orderId, double surcharge)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        // Both ids must match, so a line that belongs to another order is left as it is. The
        // values are bound in the order of the condition, order id first.
        return c.update(n(Items::table), DbValues({{n(Items::itemSurchargeAmount), surcharge}}),
                        QStringLiteral("%1 = ? AND %2 = ?").arg(n(Items::orderId), n(Items::itemId)), {orderId, itemId});
    };
    auto changed = co_await runJob(helper_, std::move(job));
    if (!changed) {
        // The failure is reported here and still returned, so a caller that reports it as well
        // would do so twice.
        AppErrors::report(changed.error().message, {}, QStringLiteral("update_item_dialog.updateItemSurcharge"),
                          ErrorSeverity::recoverable);
        co_return changed.error();
    }
    // No matching row is logged but not treated as a failure: the caller gets a success status
    // either way. The value in both messages is the itemId.
    if (*changed == 0)
        qDebug().noquote() << QStringLiteral("No item found with itemUuid: %1 to update surcharge.").arg(itemId);
    else
        qDebug().noquote() << QStringLiteral("Surcharge updated successfully for itemUuid: %1").arg(itemId);
    co_return DbStatus{};
}

// Writes quantity, note, pack flag and time as given. Price, tax rows and order totals stay as
// they were; editLine is the method that changes them together with the quantity.
QCoro::Task<DbStatus> CartLineRepository::updateOrderItem(qint64 itemId, QString note, QString modifiedAt, bool pack,
                                                     qint64 quantity)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Items::table),
                        DbValues({{n(Items::quantity), quantity},
                                  {n(Items::itemSpecialInstruction), note},
                                  {n(Items::pack), pack ? QStringLiteral("true") : QStringLiteral("false")},
                                  {n(Items::modifiedAt), modifiedAt}}),
                        kLineById, {itemId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

// Deletes a line with its options and tax rows, then rebuilds the taxes of its order. It makes no
// check whether the line was placed, unlike deleteUnplacedLine.
QCoro::Task<DbStatus> CartLineRepository::deleteItemByItemId(qint64 itemId)
{
    auto job = [itemId](SqliteConnection& c) -> DbStatus {
        // Read first, since the order can no longer be found from the itemId once the line is
        // deleted.
        auto order = c.scalar(kOrderOfLineSql, {itemId});
        if (!order)
            return order.error();
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        TABRUNE_DB_TRY(deleteItemTaxByItemId(c, itemId));
        auto deleted = OrderEntryRepository::deleteRecordRegistration(c, itemId);
        if (!deleted)
            return deleted.error();
        qDebug().noquote() << "Deleted" << *deleted << "line(s) with itemId" << itemId;
        // A null order id leaves no order to rebuild, and the job ends as a success.
        if (!order->isNull())
            return rebuildOrderTaxesIn(c, order->toString());
        return {};
    };
    DbStatus status = co_await runTransaction(helper_, std::move(job));
    // Reported after the transaction has ended; the same status then goes back to the caller.
    if (!status)
        AppErrors::report(status.error().message, {}, QStringLiteral("update_item_dialog.deleteItem(itemId=%1)").arg(itemId),
                          ErrorSeverity::recoverable);
    co_return status;
}

// Applies every change of an edit in one transaction: surcharge, variation, options, price,
// quantity, removed ingredients, and last the order's totals and times. The caller brings the
// finished amounts; nothing is multiplied by the quantity here.
QCoro::Task<DbStatus> CartLineRepository::editLine(EditLineRequest request)
{
    auto job = [&request](SqliteConnection& c) -> DbStatus {
        // The line is read again inside the transaction, because it may have changed while the
        // edit was being made. Both refusals below come before the first write.
        auto rows = c.query(kLineOfOrderSql,
                            {request.itemId, request.orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return cartLineFailure(QStringLiteral("The line is no longer in the order"));
        const DbRow& line = rows->front();
        // A line marked as deleted gets the same message as a placed one.
        if (isPlacedLineRow(line) || isTrueFlag(line.value(n(Items::deleteFlag))))
            return cartLineFailure(QStringLiteral("The line was sent to the kitchen meanwhile"));
        const QString localItemId = line.value(n(Items::localItemId)).toString();
        TABRUNE_DB_TRY(c.update(n(Items::table), DbValues({{n(Items::itemSurchargeAmount), request.surcharge}}),
                                kLineById, {request.itemId}));
        if (request.hasVariations)
            TABRUNE_DB_TRY(OrderEntryRepository::updateOrderItemVariation(c, request.dishPreparationTime, request.itemId,
                                                                           request.variation));
        // If neither flag is set, the stored options stay untouched. With variations only and no
        // options chosen, the row is removed and none is written; with option groups and none
        // chosen, a row for the empty choice is written.
        if (request.hasVariations || request.hasOptionGroups) {
            TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {request.itemId}));
            if (request.hasOptionGroups || !request.chosenOptions.empty())
                TABRUNE_DB_TRY(writeLineOptionRow(c, request.itemId, localItemId, request.chosenOptions));
        }
        // The edit request names no taxes. They are looked up from the line, and this must happen
        // before priceLineIn stores the new price under them.
        auto taxUuids = lineTaxUuidsIn(c, request.itemId);
        if (!taxUuids)
            return taxUuids.error();
        // The percentage comes from the row as it was read at the start; the updates above don't
        // change that copy in memory.
        auto priced = priceLineIn(c, request.orderId, localItemId, *taxUuids, request.itemId,
                                  request.newAmount, numberOf(line.value(n(Items::aggregateTaxPercentage)), 0.0),
                                  request.inclusive);
        if (!priced)
            return priced.error();
        TABRUNE_DB_TRY(c.update(
            n(Items::table),
            DbValues({{n(Items::quantity), request.quantity},
                      {n(Items::itemSpecialInstruction), request.note},
                      {n(Items::pack), request.pack ? QStringLiteral("true") : QStringLiteral("false")},
                      {n(Items::modifiedAt), request.modifiedAt}}),
            kLineById, {request.itemId}));
        TABRUNE_DB_TRY(OrderEntryRepository::updateRemoveItemIngredientList(c, request.itemId, request.removedIngredients));
        // The order's totals depend on its lines, so they are stored after the last change to this
        // line.
        TABRUNE_DB_TRY(storeOrderTotalsIn(c, request.orderId));
        return stampOrderTimes(c, request.orderId, request.modifiedAt);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Overwrites all five texts and numbers of the tab at once. An empty value replaces the stored
// one, so the caller must pass on the current value of whatever should stay.
QCoro::Task<DbStatus> CartLineRepository::updateTabInfo(QString orderId, TabInfoValues values, QString modifiedAt)
{
    auto job = [=](SqliteConnection& c) -> DbResult<qint64> {
        return c.update(n(Orders::table),
                        DbValues({{n(Orders::modifiedAt), modifiedAt},
                                  {n(Orders::cookingInstruction), values.cookingInstruction},
                                  {n(Orders::covers), values.covers},
                                  {n(Orders::tableInstruction), values.tableInstruction},
                                  {n(Orders::customerName), values.customerName},
                                  {n(Orders::mobileNumber), values.mobileNumber}}),
                        kOrderById, {orderId});
    };
    co_return DbStatus(co_await runJob(helper_, std::move(job)));
}

// The caller supplies both the test for a placed line and the text of the refusal. The function
// must be set: calling an empty std::function throws.
QCoro::Task<DbStatus> CartLineRepository::deleteUnplacedLine(QString orderId, qint64 itemId,
                                                             std::function<bool(const DbRow&)> isPlaced,
                                                             QString placedRefusal)
{
    auto job = [orderId, itemId, isPlaced, placedRefusal](SqliteConnection& c) -> DbStatus {
        // The line may have been placed meanwhile by another writer: then it stays.
        auto placed = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                  .arg(n(Items::itemSequenceNo), n(Items::punchAt), n(Items::table), n(Items::itemId)),
                              {itemId});
        if (!placed)
            return placed.error();
        // A line that is already gone counts as a success; the order's total is not touched then.
        if (placed->empty())
            return {};
        // The row holds just itemSequenceNo and punchAt, so the test can rely on no other column.
        // To let it look at more, widen the SELECT above too.
        if (isPlaced(placed->front()))
            return DbError{0, placedRefusal};
        // Tax and option rows go before the line, and the total comes last so that it is worked
        // out without the line.
        TABRUNE_DB_TRY(deleteItemTaxRecordsByItemId(c, itemId));
        TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
        TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, itemId));
        return updateOrderTotal(c, orderId);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Unlike an unplaced line, a placed one keeps its row and is marked as deleted. Its option row
// stays as well, while its tax rows are removed.
QCoro::Task<DbStatus> CartLineRepository::voidPlacedLine(QString orderId, QString localItemId, qint64 itemId, QString now)
{
    auto job = [orderId, localItemId, itemId, now](SqliteConnection& c) -> DbStatus {
        TABRUNE_DB_TRY(OrderEntryRepository::markItemAsDeleted(c, localItemId, orderId, now));
        TABRUNE_DB_TRY(deleteItemTaxRecordsByItemId(c, itemId));
        TABRUNE_DB_TRY(OrderEntryRepository::markOrderKOTAsDeleted(c, orderId));
        // The back office must hear of the void, whatever happens to the till next.
        TABRUNE_DB_TRY(OrderOutboxRepository::holdForUpload(c, orderId));
        return storeOrderTotalsIn(c, orderId);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Deletes the lines without asking whether they were placed and without updating any order total.
// What must follow in the same transaction belongs in the callback.
QCoro::Task<DbStatus> CartLineRepository::removeLines(QList<qint64> itemIds, std::function<DbStatus(SqliteConnection&)> after)
{
    auto job = [itemIds, after](SqliteConnection& c) -> DbStatus {
        for (qint64 itemId : itemIds) {
            TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {itemId}));
            TABRUNE_DB_TRY(deleteItemTaxRecordsByItemId(c, itemId));
            TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, itemId));
        }
        // The callback runs once, after the last line, and also for an empty list. If it fails,
        // its status becomes the result of the whole job. It may be left unset.
        return after ? after(c) : DbStatus{};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
