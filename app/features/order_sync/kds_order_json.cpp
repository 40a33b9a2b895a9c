/*
 * Builds the kitchen display's JSON document for one order from its stored rows, and marks lines
 * as sent. The build reads the order and its lines, puts the lines in course order, leaves out
 * those already sent and collects the local ids of the new ones in linesToMark. Once markKdsSent()
 * has set isKotSend for such ids, the next build skips those lines. A failing query ends the build
 * with its error, so a caller does not get half a document. Both entry points run their work as a
 * database job on the connection the job is given.
 */
#include "features/order_sync/kds_order_json.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "data/repositories/db_jobs.h"
#include "features/order_sync/stored_order_json.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace tabrune::order_sync {

namespace {

namespace oi = db::OrderItemTable;

QString col(const char* name) { return QString::fromLatin1(name); }
std::string s(const QString& t) { return t.toStdString(); }

Json asStored(const DbValue& v) { return asStoredJson(v); }

// Three values give "?, ?, ?". Callers return early on an empty list, so the SQL does not end up
// with an empty IN ().
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Reads a number that may be stored as an integer or as text: " 42 " gives 42, while "4.5" or
// "abc" is an error that names the field.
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

Json parentDetail(const Json& title)
{
    Json d = Json::object();
    d["parentUuid"] = "";
    d["parentTitle"] = title;
    return d;
}

}  // namespace

// Sorts the lines by the sortOrder of their item's course. Lines of equal rank keep the order they
// came in, and lines without a rank follow the ranked ones: ranks 2, none and 1 for lines A, B and
// C give C, A, B.
DbResult<DbRows> courseSorted(SqliteConnection& c, DbRows lines)
{
    if (lines.size() <= 1)
        return lines;
    QStringList uuids;
    for (const DbRow& l : lines) {
        // Several lines may hold the same item; each uuid is asked for once, so the placeholders
        // match the distinct ids.
        const QString u = l.value(col(oi::itemUuid)).toString();
        if (!u.isEmpty() && !uuids.contains(u))
            uuids << u;
    }
    if (uuids.isEmpty())
        return lines;
    DbArgs args(uuids.begin(), uuids.end());
    auto ranks = c.query(QStringLiteral("SELECT i.uuid AS uuid, m.sortOrder AS sortOrder FROM itemTable i JOIN MenuStructure m "
                                        "ON m.uuid = i.courseUuid WHERE i.uuid IN (%1)")
                             .arg(placeholders(uuids.size())),
                         args);
    if (!ranks)
        return ranks.error();
    QHash<QString, qint64> rankOf;
    for (const DbRow& r : *ranks) {
        const QString u = r.value(QStringLiteral("uuid")).toString();
        const DbValue order = r.value(QStringLiteral("sortOrder"));
        if (u.isEmpty() || order.isNull())
            continue;
        // The order is cut to a whole number, so 2.7 ranks as 2. A course without a sortOrder was
        // skipped above and leaves its items unranked.
        rankOf.insert(u, static_cast<qint64>(order.toDouble()));
    }
    if (rankOf.isEmpty())
        return lines;
    std::vector<size_t> positions(lines.size());
    std::iota(positions.begin(), positions.end(), 0);
    // The default rank puts an unranked line after each line whose sortOrder is smaller than it.
    auto rank = [&](size_t i) { return rankOf.value(lines[i].value(col(oi::itemUuid)).toString(), 1073741824); };
    // Positions are sorted instead of rows, so the rank lookup can go on reading the unchanged
    // lines. The sort has to be stable, or lines of one course would lose their itemId order.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
    DbRows sorted;
    sorted.reserve(lines.size());
    for (size_t i : positions)
        sorted.push_back(lines[i]);
    return sorted;
}

DbResult<KdsDocument> buildKdsOrderJson(SqliteConnection& c, const QString& id, const KdsContext& ctx)
{
    KdsDocument doc;
    auto orderRows = c.query(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = ? LIMIT 1"), {id});
    if (!orderRows)
        return orderRows.error();
    // An unknown order is not an error: the caller gets an empty document and has to check for it.
    if (orderRows->empty())
        return doc;
    const DbRow& o = orderRows->front();
    auto rows = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE orderId = ? ORDER BY itemId"), {id});
    if (!rows)
        return rows.error();
    auto sorted = courseSorted(c, std::move(*rows));
    if (!sorted)
        return sorted.error();

    Json items = Json::array();
    double subTotal = 0.0;
    // One cache serves all lines of this build and is passed to each option group lookup.
    OptionGroupCache groupCache;
    for (const DbRow& line : *sorted) {
        // Flags are stored as the text "true". A line already sent is skipped unless it is voided,
        // so a deletion still reaches the display after the line itself was sent.
        const bool voided = line.value(col(oi::deleteFlag)).toString() == QLatin1String("true");
        if (line.value(col(oi::isKotSend)).toString() == QLatin1String("true") && !voided)
            continue;
        // These three values must be whole numbers: one unreadable value fails the whole document,
        // not just its line. A missing sequence number counts as 0.
        auto created = wholeText(line.value(col(oi::createdAt)), "createdAt");
        auto modified = wholeText(line.value(col(oi::modifiedAt)), "modifiedAt");
        auto sequence = wholeText(line.value(col(oi::itemSequenceNo)).isNull() ? DbValue(0) : line.value(col(oi::itemSequenceNo)),
                                  "itemSequenceNo");
        if (!created)
            return created.error();
        if (!modified)
            return modified.error();
        if (!sequence)
            return sequence.error();

        // Option groups, as in the order JSON.
        auto custom = c.query(QStringLiteral("SELECT optionItems FROM ItemCustomizationTable WHERE itemId = ?"),
                              {line.value(col(oi::itemId))});
        if (!custom)
            return custom.error();
        auto groups = optionGroupsOf(c, *custom, groupCache, QStringLiteral("KdsOrderJsonBuilder.decodeOptionItems"));
        if (!groups)
            return groups.error();

        // Condiments and preparation time from the item.
        Json condiments = Json::array();
        // The line's own preparation time wins; the item's value is used below when the line has
        // none.
        Json prep = asStored(line.value(col(oi::dishPreparationTime)));
        const QString itemUuid = line.value(col(oi::itemUuid)).toString();
        if (!itemUuid.isEmpty()) {
            auto item = c.query(QStringLiteral("SELECT condimentList, dishPreparationTime FROM itemTable WHERE uuid = ? LIMIT 1"),
                                {itemUuid});
            if (!item)
                return item.error();
            if (!item->empty()) {
                QString list = item->front().value(QStringLiteral("condimentList")).toString();
                // The list is text such as "[Mint, Lemon]": without its brackets, split at the
                // commas and trimmed, it gives Mint and Lemon, and "[]" gives no condiment. A
                // comma inside a name would split that name too.
                for (QString name : list.remove(QLatin1Char('[')).remove(QLatin1Char(']')).split(QLatin1Char(',')))
                    if (!(name = name.trimmed()).isEmpty())
                        condiments.push_back(s(name));
                if (prep.is_null())
                    prep = asStored(item->front().value(QStringLiteral("dishPreparationTime")));
            }
        }

        // The line's share of the subtotal: its stored price (whole quantity, options included).
        subTotal += line.value(col(oi::itemPrice)).toDouble(0.0);

        Json l = Json::object();
        l["createdAtTimestamp"] = *created;
        l["modifiedAtTimestamp"] = *modified;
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
        l["removeItemIngredientList"] = removedIngredientsFromRow(line.value(col(oi::removeItemIngredientList)));
        l["maximumRetailPrice"] = "";
        // The groups belong to this line alone, so their arrays can be moved out instead of
        // copied.
        l["itemCustomizationIds"] = std::move(groups->ids);
        l["itemCustomizations"] = std::move(groups->entries);
        l["deleteFlag"] = asStored(line.value(col(oi::deleteFlag)));
        l["miscellaneousItem"] = asStored(line.value(col(oi::miscellaneousItem)));
        l["itemCondiments"] = std::move(condiments);
        l["dishPreparationTime"] = prep;
        const QString variation = line.value(col(oi::itemVariationUuid)).toString();
        // Both variation keys are left out of the JSON, not set to null, when the line has no
        // variation.
        if (!variation.isEmpty()) {
            l["itemVariationTitle"] = asStored(line.value(col(oi::itemVariationTitle)));
            l["variationOptionTitle"] = asStored(line.value(col(oi::variationTitle)));
        }
        items.push_back(std::move(l));
        const QString localId = line.value(col(oi::localItemId)).toString();
        // A voided line is not marked, and the check at the top of the loop lets it through each
        // time, so it is in every document as long as its row exists. A line without a local id
        // cannot be marked, because markKdsSent() finds rows by that id.
        if (!voided && !localId.isEmpty())
            doc.linesToMark << localId;
    }
    // With no line to send, the result is the same empty document as for an unknown order, even
    // though the order exists.
    if (items.empty())
        return KdsDocument{};

    auto logs = c.query(QStringLiteral("SELECT * FROM OrderStatusLogTable WHERE orderId = ? ORDER BY id"), {id});
    if (!logs)
        return logs.error();
    Json statusLogs = Json::array();
    for (const DbRow& r : *logs) {
        Json e = Json::object();
        e["sequenceNumber"] = asStored(r.value(QStringLiteral("sequenceNumber")));
        e["orderStatus"] = asStored(r.value(QStringLiteral("orderStatus")));
        e["modifiedAtTimestamp"] = asStored(r.value(QStringLiteral("modifiedAtTimestamp")));
        statusLogs.push_back(std::move(e));
    }
    auto text = [&](const char* name) { return o.value(col(name)).toString(); };
    // Unlike text(), this writes a NULL column as the word "null": till name "Till1" with a NULL
    // sno becomes "Till1-null" in tillName below.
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
    // The sum covers the lines in this document. Sent lines skipped above are not in it, so it can
    // be lower than the order's full subtotal.
    j["orderSubTotal"] = subTotal;
    j["orderTaxDiscountAmount"] = stored(ot::orderTaxDiscountAmount);
    j["couponCodeId"] = s(text(ot::couponCodeUuid));
    j["couponCode"] = s(text(ot::couponCode));
    j["orderRoundOffAmount"] = stored(ot::orderRoundOffAmount);
    j["complementary"] = text(ot::complementary) == QLatin1String("true");
    j["complementaryHeadNote"] = stored(ot::complementaryHeadNote);
    const DbValue settled = o.value(col(ot::orderSettledDateTime));
    // An order not settled yet sends 0 here, not null.
    j["orderSettledDateTimestamp"] = settled.isNull() ? Json(0) : asStored(settled);
    j["orderBillPrintCount"] = stored(ot::orderBillPrintCount);
    j["orderRejectionCancellationNote"] = stored(ot::orderRejectionCancellationNote);
    j["paymentStatus"] = stored(ot::paymentStatus);
    j["isPrepaid"] = ctx.isPrepaid;
    j["itemRequestList"] = std::move(items);
    // Other order types send an empty title, whatever table the context names.
    j["tableTitle"] = text(ot::orderType) == QLatin1String("DineIn") ? s(ctx.currentTableTitle) : std::string();
    j["itemChangesRequest"] = s(text(ot::isDeletedKotItem));
    doc.order = std::move(j);
    return doc;
}

// The id and the context are taken by value and copied into the job, so the job does not depend on
// the caller's variables while it waits or runs.
QCoro::Task<DbResult<KdsDocument>> kdsOrderJson(QString localOrderId, KdsContext context)
{
    auto job = [localOrderId, context](SqliteConnection& c) { return buildKdsOrderJson(c, localOrderId, context); };
    co_return co_await data::runJob(DatabaseHelper::instance(), job);
}

// Meant for the ids in linesToMark. Empty and repeated ids are dropped, and with none left it
// reports success without touching the database.
QCoro::Task<DbStatus> markKdsSent(QStringList localItemIds)
{
    QStringList ids;
    for (const QString& id : localItemIds)
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    if (ids.isEmpty())
        co_return DbStatus();
    auto job = [ids](SqliteConnection& c) -> DbStatus {
        DbValues values;
        values.set(QString::fromLatin1(oi::isKotSend), DbValue(QStringLiteral("true")));
        DbArgs args(ids.begin(), ids.end());
        // A single UPDATE covers all ids, so either all matching lines are marked or, on an error,
        // none is.
        return DbStatus(c.update(QString::fromLatin1(oi::table), values,
                                 QStringLiteral("localItemId IN (%1)").arg(placeholders(ids.size())), args));
    };
    co_return co_await data::runJob(DatabaseHelper::instance(), job);
}

}  // namespace tabrune::order_sync
