// The cart line repository: adding a line, a miscellaneous line, and merging an add into an
// equal unplaced line.
#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/cart_line_rows.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>

namespace tabrune::data {

namespace {

namespace Items = db::OrderItemTable;
namespace ItemTaxes = db::ItemTaxTable;
namespace Options = db::ItemCustomizationTable;

using column_text::n;
using OJson = nlohmann::ordered_json;
using cart_rows::kLineById;
using cart_rows::kLiveLine;
using cart_rows::kTaxByLine;
using cart_rows::kOptionByLine;
using cart_rows::kOptionCellsSql;
using cart_rows::optionRowJson;
using cart_rows::decodeOptionCells;
using cart_rows::stampOrderTimes;
using cart_rows::isPlacedLineRow;
using cart_rows::writeLineOptionRow;

// Rows come in rising itemId order, so when several lines equal an add, findLine takes the one
// with the lowest itemId.
const QString kLiveLinesOfItemSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? AND %4 ORDER BY %5 ASC")
                                        .arg(n(Items::table), n(Items::orderId), n(Items::itemUuid), kLiveLine,
                                             n(Items::itemId));

// The key an option is compared by: its id, else its uuid, else its title.
QString optionKeyOfOption(const OJson& v)
{
    // A value that is no object has an empty key, as has an option without id, uuid and title;
    // such options compare as equal to each other.
    if (!v.is_object())
        return {};
    // The field name is part of the key, so an id can't be taken for a uuid with the same text. An
    // option whose id reads as 7 gets "id:7"; if the id is empty, the uuid is tried next.
    for (const char* key : {"id", "uuid"}) {
        if (v.contains(key)) {
            const QString text = records::jsonFieldText(v.at(key));
            if (!text.isEmpty())
                return QString::fromLatin1(key) + QLatin1Char(':') + text;
        }
    }
    // The title is taken as it stands, without trimming or case folding, so "Large" and "large"
    // are two different options.
    return v.contains("title") ? QStringLiteral("title:") + records::jsonFieldText(v.at("title")) : QString();
}

// Brings an option row of the request into the JSON form of the stored options first, so both
// sides of the comparison get their key from the same function.
QString optionKeyOfStoredRow(const DbRow& row)
{
    return optionKeyOfOption(optionRowJson(row));
}

}  // namespace

// Takes over just the fields that decide whether two lines are equal. Quantity and prices stay
// out, because an add of 3 may merge into a line of 1; mergeInto gets them separately.
CartLineAdd CartLineAdd::of(const AddLineRequest& add)
{
    CartLineAdd out;
    out.itemUuid = add.line.itemUuid;
    out.instruction = add.line.itemSpecialInstruction;
    out.packed = add.line.pack;
    out.lineServeType = add.line.itemServeType;
    out.removedIngredientList = add.removedIngredients;
    out.variation = add.line.variation;
    out.optionList = add.chosenOptions;
    return out;
}

// Compares field by field and leaves at the first difference. Whether the line was already placed
// is not looked at here; findLine sorts those lines out before it calls.
bool cartLineMatches(const DbRow& line, const CartLineAdd& add, const std::vector<OJson>& storedOptions)
{
    if (line.value(n(Items::itemUuid)).toString() != add.itemUuid)
        return false;
    // A deleted or miscellaneous line is no target for a merge, even if all its other fields
    // agree.
    if (isTrueFlag(line.value(n(Items::deleteFlag))) || isTrueFlag(line.value(n(Items::miscellaneousItem))))
        return false;
    // Blanks around the note don't count but case does: " no salt " equals "no salt", while "No
    // salt" keeps a line of its own.
    if (line.value(n(Items::itemSpecialInstruction)).toString().trimmed() != add.instruction.trimmed())
        return false;
    if (isTrueFlag(line.value(n(Items::pack))) != add.packed)
        return false;
    if (line.value(n(Items::itemServeType)).toString() != add.lineServeType)
        return false;
    // Both lists are sorted before they are compared, so the order in which ingredients were
    // removed doesn't matter. Blank names in the request are dropped, or they would make the lists
    // differ in length.
    QStringList storedIngredients = ingredientNames(line.value(n(Items::removeItemIngredientList)).toString());
    QStringList wantedIngredients;
    for (const QString& name : add.removedIngredientList)
        if (!name.trimmed().isEmpty())
            wantedIngredients << name.trimmed();
    storedIngredients.sort();
    wantedIngredients.sort();
    if (storedIngredients != wantedIngredients)
        return false;
    const QString storedVariationTitle = line.value(n(Items::variationTitle)).toString();
    // The stored uuid counts only together with a title. A row with a uuid but an empty title is
    // read as having no variation, and so equals an add without one.
    const QString storedVariationUuid =
        storedVariationTitle.isEmpty() ? QString() : line.value(n(Items::itemVariationUuid)).toString();
    if (storedVariationUuid != (add.variation ? add.variation->itemVariationUuid : QString()))
        return false;
    if (storedVariationTitle != (add.variation ? add.variation->variationTitle : QString()))
        return false;
    // Sorted lists rather than sets are compared, so repeats count: "id:1, id:2" equals "id:2,
    // id:1", but an option chosen twice differs from the same option stored once.
    QStringList storedKeys;
    for (const OJson& option : storedOptions)
        storedKeys << optionKeyOfOption(option);
    QStringList wantedKeys;
    for (const DbRow& option : add.optionList)
        wantedKeys << optionKeyOfStoredRow(option);
    storedKeys.sort();
    wantedKeys.sort();
    return storedKeys == wantedKeys;
}

// Has three results: an error if a query failed, an empty optional if no line is equal, else the
// row. Callers must test the result first and the optional after it.
DbResult<std::optional<DbRow>> CartLineMerge::findLine(SqliteConnection& c, const QString& orderId, const CartLineAdd& add)
{
    if (orderId.isEmpty() || add.itemUuid.isEmpty())
        return std::optional<DbRow>();
    auto candidates = c.query(kLiveLinesOfItemSql, {orderId, add.itemUuid});
    if (!candidates)
        return candidates.error();
    for (const DbRow& row : *candidates) {
        // A placed line is passed over, so a further add of the same item gets a new line instead
        // of raising the quantity of one already placed.
        if (isPlacedLineRow(row))
            continue;
        // The options sit in a table of their own and are read per candidate, after the placed
        // check has spared the query for placed lines.
        auto optionRows = c.query(kOptionCellsSql, {row.value(n(Items::itemId))});
        if (!optionRows)
            return optionRows.error();
        if (cartLineMatches(row, add, decodeOptionCells(*optionRows)))
            return std::optional<DbRow>(row);
    }
    return std::optional<DbRow>();
}

// Raises the quantity of the found line, prices the whole line anew and returns the new quantity.
// It opens no transaction itself; addLine calls it within its own, so quantity and price change
// together.
DbResult<qint64> CartLineMerge::mergeInto(SqliteConnection& c, qint64 addedQuantity, const DbRow& line,
                                         const QString& taxUuids, double addedGross, double percentage,
                                         bool inclusive, double surchargePerUnit, const QString& modifiedAt)
{
    const qint64 itemId = wholeOf(line.value(n(Items::itemId)), 0);
    const QString localItemId = line.value(n(Items::localItemId)).toString();
    const qint64 had = wholeOf(line.value(n(Items::quantity)), 0);
    const qint64 now = had + addedQuantity;
    // The unit price comes from the add, not from the stored line. With 2 on the line and 3 added
    // for 13.50, the unit is 4.50 and the line of 5 is priced at 22.50. An added quantity below 1
    // gives a unit price of 0 instead of a division by zero.
    const double perUnit = addedQuantity < 1 ? 0.0 : addedGross / static_cast<double>(addedQuantity);
    const double gross = centRound(perUnit * static_cast<double>(now));
    // The surcharge is worked out for the new quantity and replaces the stored one, so nothing is
    // added up: 0.30 per unit on 5 units stores 1.50.
    TABRUNE_DB_TRY(c.update(n(Items::table),
                            DbValues({{n(Items::quantity), now},
                                      {n(Items::itemSurchargeAmount), centRound(surchargePerUnit * static_cast<double>(now))},
                                      {n(Items::modifiedAt), modifiedAt}}),
                            kLineById, {itemId}));
    // The order id and localItemId come from the stored row. The localItemId that the request
    // brought for a new line is not used in a merge.
    auto priced = CartLineRepository::priceLineIn(c, line.value(n(Items::orderId)).toString(), localItemId, taxUuids,
                                                  itemId, gross, percentage, inclusive);
    if (!priced)
        return priced.error();
    qDebug().noquote() << QStringLiteral("[CART-MERGE] itemId=%1 qty %2 \u2192 %3 (line taxable %4)")
                              .arg(itemId)
                              .arg(had)
                              .arg(now)
                              .arg(QString::number(gross, 'f', 2));
    return now;
}

// Stores the order, then either merges the add into an equal line or inserts a new one, all in one
// transaction. The address callback follows once that transaction has succeeded.
QCoro::Task<DbResult<AddLineOutcome>> CartLineRepository::addLine(AddLineRequest request)
{
    const bool delivery = request.order.orderType == QLatin1String("HomeDelivery");
    // The job may hold the request by reference because the request is a by-value parameter: it
    // lives in the coroutine frame until the awaited transaction is done.
    auto job = [&request](SqliteConnection& c) -> DbResult<AddLineOutcome> {
        AddLineOutcome outcome;
        auto created = OrderEntryRepository::insertOrderIn(c, request.order, request.context);
        if (!created)
            return created.error();
        outcome.orderNumber = *created;
        const NewOrderLine& line = request.line;
        if (request.mergeIntoEqualLine) {
            auto equal = CartLineMerge::findLine(c, line.orderId, CartLineAdd::of(request));
            if (!equal)
                return equal.error();
            // The equal line already has the same options, so the merge writes no option row and
            // returns before the insert below.
            if (*equal) {
                auto now = CartLineMerge::mergeInto(c, line.quantity, **equal, request.taxUuids, request.lineAmount,
                                                    line.aggregateTaxPercentage, request.inclusive,
                                                    request.surchargePerUnit, line.modifiedAt);
                if (!now)
                    return now.error();
                TABRUNE_DB_TRY(stampOrderTimes(c, line.orderId, line.modifiedAt));
                outcome.itemId = wholeOf((*equal)->value(n(Items::itemId)), 0);
                outcome.merged = true;
                outcome.quantity = *now;
                return outcome;
            }
        }
        // The insert has to come before pricing and options, since both are stored under the
        // itemId it returns.
        auto itemId = OrderEntryRepository::insertOrderItemIn(c, line);
        if (!itemId)
            return itemId.error();
        auto priced = priceLineIn(c, line.orderId, line.localItemId, request.taxUuids, *itemId, request.lineAmount,
                                  line.aggregateTaxPercentage, request.inclusive);
        if (!priced)
            return priced.error();
        // With option groups the row is written even if nothing was chosen; without them the
        // chosen options are not stored.
        if (request.hasOptionGroups)
            TABRUNE_DB_TRY(writeLineOptionRow(c, *itemId, line.localItemId, request.chosenOptions));
        TABRUNE_DB_TRY(stampOrderTimes(c, line.orderId, line.modifiedAt));
        outcome.itemId = *itemId;
        outcome.quantity = line.quantity;
        return outcome;
    };
    auto result = co_await runTransaction(helper_, std::move(job));
    // Runs outside the transaction, so a failed add saves no address. It needs a delivery order,
    // an order number from insertOrderIn, an address and a callback that is set.
    if (result && result->orderNumber && delivery && request.context.address && request.context.saveDeliveryAddress)
        request.context.saveDeliveryAddress(request.order.orderId, *request.context.address);
    co_return result;
}

// Stores a new miscellaneous line, or replaces one if replaceLocalItemId is given. A replacement
// deletes the old row and inserts a new one, so the line gets a new itemId.
QCoro::Task<DbResult<MiscLineOutcome>> CartLineRepository::storeMiscLine(MiscLineRequest request)
{
    auto job = [&request](SqliteConnection& c) -> DbResult<MiscLineOutcome> {
        MiscLineOutcome outcome;
        NewOrderLine line = request.line;
        // The misc uuid is the time of the confirm; a second line stored in the same
        // millisecond takes the next free value, so every misc line keeps its own.
        qint64 stamp = line.miscUuid.toLongLong();
        // Counts up until no line in the table has the value, whatever its order: with 1000 and
        // 1001 taken, 1000 becomes 1002. Text that is not a number starts the search at 0.
        for (;;) {
            auto taken = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(n(Items::table), n(Items::miscUuid)),
                                  {QString::number(stamp)});
            if (!taken)
                return taken.error();
            if (taken->toInt(0) == 0)
                break;
            ++stamp;
        }
        line.miscUuid = QString::number(stamp);
        if (!request.replaceLocalItemId.isEmpty()) {
            auto old = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = 'true' LIMIT 1")
                                   .arg(n(Items::itemId), n(Items::orderId), n(Items::table), n(Items::localItemId),
                                        n(Items::miscellaneousItem)),
                               {request.replaceLocalItemId});
            if (!old)
                return old.error();
            // The line to replace is gone. The job ends without an error and without setting
            // stored, so a caller has to look at stored and not just at the result.
            if (old->empty())
                return outcome;
            const DbValue oldItemId = old->front().value(n(Items::itemId));
            // The replacement goes into the order of the old line, whatever order id the request
            // carries; this has to be read before the old row is deleted.
            line.orderId = old->front().value(n(Items::orderId)).toString();
            TABRUNE_DB_TRY(deleteItemTaxByItemId(c, oldItemId.toInt(-1)));
            TABRUNE_DB_TRY(c.remove(n(Options::table), kOptionByLine, {oldItemId}));
            TABRUNE_DB_TRY(OrderEntryRepository::deleteRecordRegistration(c, oldItemId.toInt(-1)));
        } else {
            // Only a line that replaces nothing may be the first of its order, so the order is
            // inserted in this branch alone.
            auto created = OrderEntryRepository::insertOrderIn(c, request.order, request.context);
            if (!created)
                return created.error();
        }
        auto itemId = OrderEntryRepository::insertOrderItemIn(c, line);
        if (!itemId)
            return itemId.error();
        auto priced = priceLineIn(c, line.orderId, line.localItemId, request.taxUuids, *itemId, request.gross,
                                  line.aggregateTaxPercentage, request.inclusive);
        if (!priced)
            return priced.error();
        TABRUNE_DB_TRY(stampOrderTimes(c, line.orderId, line.modifiedAt));
        outcome.stored = true;
        outcome.itemId = *itemId;
        // Hands back the value really stored, which differs from the requested one if that was
        // taken.
        outcome.miscUuid = line.miscUuid;
        return outcome;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
