/*
 * Builds the JSON order message a kitchen display receives, from the stored order and the lines
 * the kitchen still has to hear about. The builder reads the order's rows, sorts the lines by
 * course, turns each one that qualifies into an item, then wraps the items in the order's own
 * fields and the caller's context. Beside the message it collects the local ids of the new lines.
 * Building marks nothing: the caller passes those ids to the marking call as a separate step, and
 * until then another build picks the same lines up again.
 */
#include "features/kitchen_ticket/kds_order_json.h"

#include "core/database/schema/columns.h"
#include "data/repositories/course_sort.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_entry_repository.h"
#include "data/repositories/order_rows_repository.h"
#include "domain/entities/money/order_totals.h"
#include "features/cart/item_variation.h"
#include "features/cart/menu_queries.h"

namespace tabrune::kitchen {

// File-local names of this builder (the folder's sources are compiled together).
namespace kds_json {

namespace oi = db::OrderItemTable;

QString col(const char* name) { return QString::fromLatin1(name); }
std::string s(const QString& t) { return t.toStdString(); }

// Keeps the stored value's own JSON form, whereas fields that go through s() are always text.
Json asStored(const DbValue& v) { return order_json::asStoredJson(v); }

// Reads a number that may be stored as an integer or as text: " 42 " gives 42, while "4.5" or
// "abc" gives an error naming the column.
DbResult<qint64> wholeText(const DbValue& v, const char* what)
{
    if (auto i = v.integer())
        return *i;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return DbError{1, QStringLiteral("The line's %1 is not a whole number").arg(QString::fromLatin1(what))};
    return n;
}

// The uuid is always empty; only the title is filled in, and it may be a JSON null.
Json parentDetail(const Json& title)
{
    Json d = Json::object();
    d["parentUuid"] = "";
    d["parentTitle"] = title;
    return d;
}

}  // namespace kds_json

// Gives an error when a read fails or a number does not parse. An unknown order and an order with
// nothing to send both give an empty document, so the caller cannot tell these two apart.
DbResult<KdsDocument> buildKdsOrderJson(SqliteConnection& c, const QString& id, const KdsContext& ctx)
{
    using namespace kds_json;
    KdsDocument doc;
    auto read = data::readOrderRows(c, id);
    if (!read)
        return read.error();
    if (!read->has_value())
        return doc;
    const data::OrderRows& rows = **read;
    const DbRow& o = rows.order;
    auto sorted = data::CourseSort::sort(c, rows.lines);
    if (!sorted)
        return sorted.error();

    Json items = Json::array();
    std::vector<money::LineAmounts> amounts;
    // Shared by all lines of this build, so a group definition found for one line can serve the
    // next. The lookup below holds the connection by reference and must not outlive this call.
    order_json::OptionGroupCache groupCache;
    const order_json::OptionGroupLookup groupDefinition = [&c](const QString& uuid) { return data::optionGroupRow(c, uuid); };
    for (const DbRow& line : *sorted) {
        // A line already sent is skipped unless it was voided, because the display must learn of
        // the void. With one sent line, one new line and one sent and voided line, the message
        // carries the last two and only the new one is listed for marking.
        const bool voided = line.value(col(oi::deleteFlag)).toString() == QLatin1String("true");
        if (line.value(col(oi::isKotSend)).toString() == QLatin1String("true") && !voided)
            continue;
        // Checked only after the skip above, so a bad number in a skipped line does no harm; in a
        // carried line it stops the whole message.
        auto created = wholeText(line.value(col(oi::createdAt)), "createdAt");
        auto modified = wholeText(line.value(col(oi::modifiedAt)), "modifiedAt");
        // A missing sequence number counts as 0.
        auto sequence = wholeText(line.value(col(oi::itemSequenceNo)).isNull() ? DbValue(0) : line.value(col(oi::itemSequenceNo)),
                                  "itemSequenceNo");
        if (!created)
            return created.error();
        if (!modified)
            return modified.error();
        if (!sequence)
            return sequence.error();

        // Option groups, as in the order JSON.
        std::vector<DbRow> custom;
        // Options belong to the line with the same item id. A null id on either side matches
        // nothing, so such options are left out.
        const DbValue rowId = line.value(col(oi::itemId));
        for (const DbRow& option : rows.lineOptions) {
            const DbValue optionLine = option.value(col(db::ItemCustomizationTable::itemId));
            if (!rowId.isNull() && !optionLine.isNull() && optionLine.toInt(-1) == rowId.toInt(-1))
                custom.push_back(option);
        }
        auto groups = order_json::optionGroupsOf(custom, groupCache, QStringLiteral("KdsOrderJsonBuilder.decodeOptionItems"),
                                                 groupDefinition);
        if (!groups)
            return groups.error();

        // Condiments and preparation time from the item.
        Json condiments = Json::array();
        auto preparation = data::OrderEntryRepository::lineDishPreparationTime(c, line);
        if (!preparation)
            return preparation.error();
        // An unknown preparation time is sent as null, not as 0.
        const Json prep = *preparation ? Json(**preparation) : Json(nullptr);
        const QString itemUuid = line.value(col(oi::itemUuid)).toString();
        // A line without an item uuid has no item to look up and keeps an empty condiment list.
        if (!itemUuid.isEmpty()) {
            auto names = MenuQueryService::getCondimentListForItem(c, itemUuid);
            if (!names)
                return names.error();
            for (const QString& name : *names)
                condiments.push_back(s(name));
        }

        // The line's share of the subtotal: its stored price (whole quantity, options included);
        // a voided line the display is told of adds nothing.
        amounts.push_back(money::LineAmounts{line.value(col(oi::itemPrice)).toDouble(0.0), 0.0, 0.0, voided});

        Json l = Json::object();
        l["createdAtTimestamp"] = *created;
        l["modifiedAtTimestamp"] = *modified;
        // Carries the line's sequence number, not its creation time.
        l["orderPunchTimeStamp"] = *sequence;
        l["orderCreatedByUserUuid"] = asStored(line.value(col(oi::orderCreatedByUserUuid)));
        l["orderItemId"] = asStored(line.value(col(oi::itemId)));
        l["localItemId"] = asStored(line.value(col(oi::localItemId)));
        l["itemDetail"] = parentDetail(asStored(line.value(col(oi::itemTitle))));
        l["parentCategoryId"] = asStored(line.value(col(oi::parentCategoryId)));
        l["parentCategoryDetail"] = parentDetail(asStored(line.value(col(oi::parentTitle))));
        l["subCategoryId"] = asStored(line.value(col(oi::subCategoryId)));
        l["subCategoryDetail"] = parentDetail(asStored(line.value(col(oi::subTitle))));
        l["orderItemStatus"] = asStored(line.value(col(oi::orderItemStatus)));
        l["quantity"] = asStored(line.value(col(oi::quantity)));
        // True only for the exact text "true"; a null or any other text gives false.
        l["pack"] = line.value(col(oi::pack)).toString() == QLatin1String("true");
        l["itemType"] = asStored(line.value(col(oi::itemType)));
        l["title"] = asStored(line.value(col(oi::itemTitle)));
        l["description"] = asStored(line.value(col(oi::description)));
        l["vegNonVeg"] = asStored(line.value(col(oi::vegNonVeg)));
        l["imageSize"] = "NONE";
        l["itemImageUrl"] = asStored(line.value(col(oi::itemImageUrl)));
        l["itemImageUrls"] = asStored(line.value(col(oi::itemImageUrls)));
        l["sticker"] = asStored(line.value(col(oi::sticker)));
        l["offerApplicable"] = asStored(line.value(col(oi::offerApplicable)));
        l["itemSpecialInstruction"] = asStored(line.value(col(oi::itemSpecialInstruction)));
        l["removeItemIngredientList"] = order_json::removedIngredientsFromRow(line.value(col(oi::removeItemIngredientList)));
        l["maximumRetailPrice"] = "";
        l["itemCustomizationIds"] = std::move(groups->ids);
        l["itemCustomizations"] = std::move(groups->entries);
        l["deleteFlag"] = asStored(line.value(col(oi::deleteFlag)));
        l["miscellaneousItem"] = asStored(line.value(col(oi::miscellaneousItem)));
        l["itemCondiments"] = std::move(condiments);
        l["dishPreparationTime"] = prep;
        QVariantMap lineMap;
        for (const auto& [name, value] : line.cells())
            lineMap.insert(name, value.toVariant());
        // Merged after the fixed keys, so a variation key with the same name replaces the value
        // set above.
        const Json variation = LineVariation::kdsKeysForRow(lineMap);
        for (auto it = variation.begin(); it != variation.end(); ++it)
            l[it.key()] = *it;
        items.push_back(std::move(l));
        // Voided lines and lines without a local id travel in the message but are not listed for
        // marking.
        const QString localId = line.value(col(oi::localItemId)).toString();
        if (!voided && !localId.isEmpty())
            doc.linesToMark << localId;
    }
    if (items.empty())
        return KdsDocument{};

    Json statusLogs = Json::array();
    for (const DbRow& r : rows.statusLogs) {
        Json e = Json::object();
        e["sequenceNumber"] = asStored(r.value(QStringLiteral("sequenceNumber")));
        e["orderStatus"] = asStored(r.value(QStringLiteral("orderStatus")));
        e["modifiedAtTimestamp"] = asStored(r.value(QStringLiteral("modifiedAtTimestamp")));
        statusLogs.push_back(std::move(e));
    }
    auto text = [&](const char* name) { return o.value(col(name)).toString(); };
    // Writes a null column as the word "null": a null till name with serial 12 gives "null-12" in
    // tillName below.
    auto textForm = [&](const char* name) {
        const DbValue v = o.value(col(name));
        return v.isNull() ? QStringLiteral("null") : v.toString();
    };
    auto stored = [&](const char* name) { return asStored(o.value(col(name))); };
    namespace ot = db::OrderTable;
    Json j = Json::object();
    j["restaurantUuid"] = s(ctx.restaurantUuid);
    j["localOrderId"] = s(text(ot::orderId));
    j["tillName"] = s(textForm(ot::tillName) + QLatin1Char('-') + textForm(ot::sno));
    j["posId"] = stored(ot::orderId);
    j["serverOrderUuid"] = s(text(ot::orderId1));
    j["createdAtTimestamp"] = s(textForm(ot::createdAt));
    j["modifiedAtTimestamp"] = s(textForm(ot::modifiedAt));
    j["currencyDetail"] = "";
    j["customerDetail"] = nullptr;
    j["tableId"] = stored(ot::tableUuid);
    // A fixed text; the real table title goes into tableTitle below.
    j["tableDetail"] = parentDetail("Table Name");
    j["orderType"] = stored(ot::orderType);
    j["deliveryProvider"] = s(text(ot::deliveryProvider));
    j["orderStatus"] = stored(ot::orderStatus);
    j["pointOfSell"] = stored(ot::pointOfSale);
    j["orderStatusLogs"] = std::move(statusLogs);
    j["tabName"] = stored(ot::customerName);
    j["customerName"] = s(ctx.customerName);
    j["customerMobile"] = s(ctx.customerMobile);
    j["tokenNumber"] = s(text(ot::tokenNumber));
    j["covers"] = stored(ot::covers);
    j["specialInstruction"] = stored(ot::cookingInstruction);
    j["tableInstruction"] = stored(ot::tableInstruction);
    // Covers only the lines in this message: with 100 already sent and 40 new, the subtotal is 40.
    j["orderSubTotal"] = money::orderTotalsOf(amounts).itemTotal();
    j["orderTaxDiscountAmount"] = stored(ot::orderTaxDiscountAmount);
    j["couponCodeId"] = s(text(ot::couponCodeUuid));
    j["couponCode"] = s(text(ot::couponCode));
    j["orderRoundOffAmount"] = stored(ot::orderRoundOffAmount);
    j["complementary"] = text(ot::complementary) == QLatin1String("true");
    j["complementaryHeadNote"] = stored(ot::complementaryHeadNote);
    const DbValue settled = o.value(col(ot::orderSettledDateTime));
    // An order not yet settled sends the number 0 instead of null.
    j["orderSettledDateTimestamp"] = settled.isNull() ? Json(0) : asStored(settled);
    j["orderBillPrintCount"] = stored(ot::orderBillPrintCount);
    j["orderRejectionCancellationNote"] = stored(ot::orderRejectionCancellationNote);
    j["paymentStatus"] = stored(ot::paymentStatus);
    j["isPrepaid"] = ctx.isPrepaid;
    j["itemRequestList"] = std::move(items);
    // The table title comes from the caller's context and is sent only for dine-in orders; others
    // get an empty text.
    j["tableTitle"] = text(ot::orderType) == QLatin1String("DineIn") ? s(ctx.currentTableTitle) : std::string();
    j["itemChangesRequest"] = s(text(ot::isDeletedKotItem));
    doc.order = std::move(j);
    return doc;
}

QCoro::Task<DbResult<KdsDocument>> kdsOrderJson(QString localOrderId, KdsContext context)
{
    // The job holds its own copies of the id and the context, so it does not depend on the
    // caller's variables while it waits to run.
    auto job = [localOrderId, context](SqliteConnection& c) { return buildKdsOrderJson(c, localOrderId, context); };
    co_return co_await data::runJob(DatabaseHelper::instance(), job);
}

// Expects the ids gathered in linesToMark. Call it only for a message that was really delivered,
// since a line marked as sent is left out of later messages unless it is voided.
QCoro::Task<DbStatus> markKdsSent(QStringList localItemIds)
{
    // Lives in the coroutine's frame, so it stays valid until the awaited write has finished.
    data::OrderRowsRepository repository(DatabaseHelper::instance());
    co_return co_await repository.markSentToKitchenDisplays(std::move(localItemIds));
}

}  // namespace tabrune::kitchen
