/*
 * Writes orders received from the server into the till's order tables and settles, line by line,
 * what the server's copy may replace. A whole copy is stored, only the lines not held here are
 * added, or an order open on this till is merged; these three paths check the amounts before a
 * transaction opens, then do their writes inside it. Lines are matched by their local id, and
 * times and delete flags decide which side wins, while punch times and kitchen marks held here are
 * carried over. Hooks, discount spreading and the settlements signal run after the commit, since
 * they work on stored rows.
 */
#include "data/repositories/order_merge_repository.h"

#include "data/repositories/column_text.h"
#include "data/repositories/order_table_text.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/discount_distribution_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/settlement_merge_repository.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/record/converters.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace tabrune::data {

using records::order::ItemRequestList;
using records::order::OrderDetails;
using records::order::Tax;

namespace {

namespace ot = db::OrderTable;
namespace li = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace opt = db::ItemCustomizationTable;
namespace otx = db::OrderTaxTable;
namespace sl = db::OrderStatusLogTable;
namespace addr = db::OrderDeliveryAddress;

using column_text::n;

using order_table_text::kOrderTable;
using order_table_text::kItemTable;
// Table names as QString, made once at start-up from the schema constants for the insert and
// remove calls below.
const QString kItemTaxTable = n(tx::table);
const QString kItemOptionTable = n(opt::table);
const QString kOrderTaxTable = n(otx::table);
const QString kStatusLogTable = n(sl::table);
// The order's rows in the order tables; each names the order's local id alike.
using order_table_text::kByOrder;
// One line, or the taxes or options of one line.
using order_table_text::kByLine;

// Only an absent text gives way to the fallback; one that is present but empty stays empty. With
// the fallback "false", an absent flag is stored as "false" and a received "" as "".
QString textOr(const records::Text& t, const QString& fallback = {})
{
    return t.value_or(fallback);
}

// A value the table holds to a fixed list: none when absent or empty (an empty text would break
// the list and refuse the whole order).
DbValue listedOrNull(const records::Text& t)
{
    return t && !t->isEmpty() ? DbValue(*t) : DbValue();
}

// Flags are stored as the words "true" and "false". An absent flag becomes "false", so a column
// written through here is not left null.
QString flagText(const records::Flag& f)
{
    return f.value_or(false) ? QStringLiteral("true") : QStringLiteral("false");
}

// A detail's non-empty parent title, or null.
DbValue extractParentTitle(const records::Ref<records::order::Detail>& detail)
{
    if (!detail || !detail->parentTitle || detail->parentTitle->isEmpty())
        return {};
    return *detail->parentTitle;
}

// The same answer for a detail that arrives as raw JSON rather than as a typed record: a value
// that is not an object, an absent or null title and a title with no text all give null, so the
// column is empty in the same cases for both kinds.
DbValue extractParentTitle(const Json& detail)
{
    if (!detail.is_object())
        return {};
    const auto it = detail.find("parentTitle");
    if (it == detail.end() || it->is_null())
        return {};
    const QString title = records::jsonText(*it);
    return title.isEmpty() ? DbValue() : DbValue(title);
}

// A number as received, or `fallback` when absent or unreadable.
DbValue numberAsReceived(const Json& v, DbValue fallback)
{
    // The order of the tests matters: a JSON number goes straight to dbValueOfJson, and only a
    // value of another kind is tried with realOrNone. The fallback is used when that finds no
    // number either.
    if (v.is_number())
        return dbValueOfJson(v);
    if (const auto n = records::convert::realOrNone(v))
        return *n;
    return fallback;
}

// The finite test has to come first: comparing NaN with the limit is false, so the size test alone
// would let it through. An absent or unreadable amount passes, because the writers have their own
// defaults for it. The size is judged without its sign, so a negative amount is held to the same
// limit, and an amount equal to the limit is accepted.
DbStatus checkAmount(const Json& v, const char* what)
{
    if (v.is_number_float() && !std::isfinite(v.get<double>()))
        return DbError{1, QStringLiteral("The server order has an amount that is not a number (%1)").arg(QLatin1String(what))};
    if (const auto n = records::convert::realOrNone(v); n && std::fabs(*n) > kMaxServerMinorUnits)
        return DbError{1, QStringLiteral("The server order has an impossible amount (%1)").arg(QLatin1String(what))};
    return {};
}

// For amounts that were already read as optional numbers. An absent one passes, and a present one
// is wrapped so that both tests above apply to it.
DbStatus checkAmount(const std::optional<double>& v, const char* what)
{
    return v ? checkAmount(Json(*v), what) : DbStatus();
}

// Adds one row for each tax of the line and removes nothing, so a caller that rewrites a line's
// taxes must delete the old rows first or they double. The amounts go through `rule`, the
// percentage does not. `localItemId` is used only when `withLocalItemId` is set. The first insert
// that fails ends the loop, and the caller's transaction has to undo the rows already added.
DbStatus taxRows(SqliteConnection& c, qint64 itemId, const QString& localItemId, const records::List<Tax>& taxes,
                 const MinorUnits& rule, bool withLocalItemId)
{
    for (const Tax& tax : taxes) {
        DbValues row({{n(tx::itemId), itemId}});
        if (withLocalItemId)
            row.set(n(tx::localItemId), localItemId);
        row.set(n(tx::taxUuid), textOr(tax.taxId));
        row.set(n(tx::taxTitle), textOr(tax.taxTitle));
        row.set(n(tx::taxDescription), textOr(tax.taxDescription));
        row.set(n(tx::taxPercentage), numberAsReceived(tax.taxPercentage, qint64(0)));
        row.set(n(tx::taxAmount), rule(tax.taxAmount));
        row.set(n(tx::taxDiscountAmount), rule(tax.taxDiscountAmount));
        TABRUNE_DB_TRY(c.insert(kItemTaxTable, row));
    }
    return {};
}

// The chosen options of a line as the JSON text of one option row, or none.
std::optional<QString> optionItemsText(const ItemRequestList& line)
{
    Json list = Json::array();
    // Gives the options ids that differ within the list. At time 5 the ids run 5000, 5001, 5002,
    // and a list made one millisecond later starts at 6000.
    qint64 id = Clock::instance().nowMs() * 1000;
    // Two levels are flattened into one array. The customization's id written on each option is
    // the only trace of the group it was chosen from.
    for (const auto& customization : line.itemCustomizations) {
        for (const auto& option : customization.customizationOptions) {
            Json o = Json::object();
            o["id"] = id++;
            o["customizationUuid"] = customization.itemCustomizationId
                                         ? Json(customization.itemCustomizationId->toStdString())
                                         : Json();
            o["sequenceNumber"] = option.sequenceNumber.is_null() ? Json(0) : option.sequenceNumber;
            o["title"] = textOr(option.title).toStdString();
            o["price"] = option.price.is_null() ? Json(0.0) : option.price;
            o["active"] = 1;
            o["iconUrl"] = option.iconUrl && !option.iconUrl->isEmpty() ? Json(option.iconUrl->toStdString()) : Json();
            list.push_back(std::move(o));
        }
    }
    // Returns none rather than the text "[]", which lets optionRow leave out the row for a line
    // without options.
    if (list.empty())
        return std::nullopt;
    return QString::fromStdString(list.dump());
}

// Writes at most one row per line, whatever the number of options, since they are all in its JSON
// text. A line without options is a success that writes nothing. Like taxRows it only adds, so a
// line that is stored again needs its old option row removed first.
DbStatus optionRow(SqliteConnection& c, qint64 itemId, const QString& localItemId, const ItemRequestList& line,
                   bool withLocalItemId)
{
    const auto options = optionItemsText(line);
    if (!options)
        return {};
    DbValues row({{n(opt::itemId), itemId}});
    if (withLocalItemId)
        row.set(n(opt::localItemId), localItemId);
    row.set(n(opt::optionItems), *options);
    return c.insert(kItemOptionTable, row);
}

// The line columns both server line writers share.
DbValues lineColumns(const QString& localOrderId, const ItemRequestList& line, const MinorUnits& rule)
{
    // Trimming serves only to see whether the title is blank: " Soup " is stored with its spaces,
    // while "  " counts as no title and falls back to the parent title of the item's detail.
    QString title = textOr(line.title).trimmed().isEmpty() ? QString() : *line.title;
    if (title.isEmpty())
        title = extractParentTitle(line.itemDetail).toString();
    const QString veg = textOr(line.vegNonVeg);
    const Json& removed = line.removeItemIngredientList;
    // The local line id, punch time, delete flag, kitchen marks and miscellaneous flag are not set
    // here. They depend on what the till already holds or differ between the two writers, so each
    // caller must add them before it inserts the row.
    DbValues row;
    row.set(n(li::orderId), localOrderId);
    row.set(n(li::itemUuid), textOr(line.itemId));
    row.set(n(li::orderCreatedByUserUuid), textOrNull(line.orderCreatedByUserUuid));
    row.set(n(li::orderItemStatus), listedOrNull(line.orderItemStatus));
    row.set(n(li::quantity), numberAsReceived(line.quantity, qint64(0)));
    row.set(n(li::itemSpecialInstruction), textOr(line.itemSpecialInstruction));
    row.set(n(li::itemPrice), rule(line.itemPrice));
    row.set(n(li::itemDiscount), rule(line.itemDiscount));
    row.set(n(li::itemTotalTax), rule(line.itemTotalTax));
    row.set(n(li::itemTaxDiscount), rule(line.itemTaxDiscount));
    row.set(n(li::itemTotalPrice), rule(line.itemTotalPrice));
    // Times are stored as the text of the number. An absent time becomes an empty text, which
    // keeps it apart from a received 0.
    row.set(n(li::createdAt), line.createdAtTimestamp ? QString::number(*line.createdAtTimestamp) : QString());
    row.set(n(li::modifiedAt), line.modifiedAtTimestamp ? QString::number(*line.modifiedAtTimestamp) : QString());
    row.set(n(li::itemTitle), title);
    row.set(n(li::pack), flagText(line.pack));
    row.set(n(li::parentCategoryId), textOrNull(line.parentCategoryId));
    row.set(n(li::parentTitle), extractParentTitle(line.parentCategoryDetail));
    row.set(n(li::subCategoryId), dbValueOfJson(line.subCategoryId));
    row.set(n(li::subTitle), extractParentTitle(line.subCategoryDetail));
    row.set(n(li::itemType), textOr(line.itemType));
    row.set(n(li::description), textOr(line.description));
    row.set(n(li::vegNonVeg), veg.isEmpty() ? DbValue() : DbValue(veg));
    row.set(n(li::imageSize), textOr(line.imageSize));
    row.set(n(li::itemImageUrl), textOr(line.itemImageUrl));
    Json urls = Json::array();
    for (const QString& url : line.itemImageUrls)
        urls.push_back(url.toStdString());
    // An empty list is stored as null, not as the text "[]". The removed ingredients below follow
    // the same rule.
    row.set(n(li::itemImageUrls), urls.empty() ? DbValue() : DbValue(QString::fromStdString(urls.dump())));
    row.set(n(li::offerApplicable),
            records::convert::isTrueText(line.offerApplicable) ? QStringLiteral("true") : QStringLiteral("false"));
    row.set(n(li::removeItemIngredientList),
            removed.is_array() && !removed.empty() ? DbValue(QString::fromStdString(removed.dump())) : DbValue());
    row.set(n(li::aggregateTaxPercentage), records::convert::realOrNone(line.aggregateTaxPercentage).value_or(0.0));
    row.set(n(li::itemServeType), textOr(line.itemServeType));
    row.set(n(li::printerId), textOr(line.printerId));
    // Lines built from a server copy get a number other than 0, and localOrderAheadOf depends on
    // it: a local line that the server's copy lacks counts as unsent work when its number is 0.
    // With 0 here, a line the server has since dropped would look like a change made on this till.
    row.set(n(li::itemSequenceNo), Clock::instance().nowMs());
    row.set(n(li::itemSurchargeAmount), rule(line.itemSurchargeAmount));
    return row;
}

// Removes the lines of an order with the given local id, with their taxes and options, so a
// server line stored again replaces its earlier copy instead of doubling it.
DbStatus removeLineCopies(SqliteConnection& c, const QString& localOrderId, const QString& localItemId)
{
    // The condition finds the line's row ids through the item table, so taxes and options must be
    // deleted before the line itself. In the other order the subquery would find nothing and those
    // rows would stay behind without a line. One condition serves both child tables, which relies
    // on both naming their item column alike.
    const QString sub = QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4 = ? AND %5 = ?)")
                            .arg(n(tx::itemId), n(li::itemId), n(li::table), n(li::orderId), n(li::localItemId));
    TABRUNE_DB_TRY(c.remove(kItemTaxTable, sub, {localOrderId, localItemId}));
    TABRUNE_DB_TRY(c.remove(kItemOptionTable, sub, {localOrderId, localItemId}));
    return c.remove(kItemTable, QStringLiteral("%1 = ? AND %2 = ?").arg(n(li::orderId), n(li::localItemId)),
                    {localOrderId, localItemId});
}

// Removes the given lines with their taxes and options, a few hundred ids per statement.
DbStatus removeLines(SqliteConnection& c, const std::vector<qint64>& itemIds)
{
    // SQLite limits how many values one statement can bind, so long lists are split: 1200 ids go
    // as 500, 500 and 200. Within each part, taxes and options go before the lines they belong to.
    // An empty list runs no statement.
    constexpr size_t kChunk = 500;
    for (size_t from = 0; from < itemIds.size(); from += kChunk) {
        const size_t to = std::min(itemIds.size(), from + kChunk);
        DbArgs ids(itemIds.begin() + static_cast<std::ptrdiff_t>(from), itemIds.begin() + static_cast<std::ptrdiff_t>(to));
        QStringList marks;
        for (size_t i = from; i < to; ++i)
            marks << QStringLiteral("?");
        const QString in = QStringLiteral("%1 IN (%2)").arg(n(li::itemId), marks.join(QLatin1Char(',')));
        TABRUNE_DB_TRY(c.remove(kItemTaxTable, in, ids));
        TABRUNE_DB_TRY(c.remove(kItemOptionTable, in, ids));
        TABRUNE_DB_TRY(c.remove(kItemTable, in, ids));
    }
    return {};
}

// The order-level counterpart of taxRows, and it too only adds: both callers first delete the
// order's tax rows. The percentage is written as text here, "0" when null, whereas a line's tax
// keeps a number.
DbStatus orderTaxRows(SqliteConnection& c, const QString& localOrderId, const records::List<Tax>& taxes,
                      const MinorUnits& rule)
{
    for (const Tax& tax : taxes) {
        DbValues row({{n(otx::orderId), localOrderId}});
        row.set(n(otx::taxUuid), textOr(tax.taxId));
        row.set(n(otx::taxTitle), textOr(tax.taxTitle));
        row.set(n(otx::taxDescription), textOr(tax.taxDescription));
        row.set(n(otx::taxPercentage),
                tax.taxPercentage.is_null() ? QStringLiteral("0") : records::jsonText(tax.taxPercentage));
        row.set(n(otx::taxAmount), rule(tax.taxAmount));
        row.set(n(otx::taxDiscountAmount), rule(tax.taxDiscountAmount));
        TABRUNE_DB_TRY(c.insert(kOrderTaxTable, row));
    }
    return {};
}

// What the stored order row contributes when the server's copy is silent. The defaults describe an
// order that is new to this till. `exists` has two uses: it makes storeSocketCopy update instead
// of insert, and it lets orderRowValues leave out columns for which the copy has no usable value.
struct CarriedValues {
    bool exists = false;
    // The till that took the order, as this till stored it.
    QString tillUuid;
    QString tillName;
    QString deliveryProvider;
    DbValue roundOff = qint64(0);
    qint64 splitCount = 0;
    DbValue sno;
};

// Builds the OrderTable columns that a server copy may write. Gaps in the copy are filled in two
// ways: some columns are left out of the set when the row exists, so the update does not touch
// them (serial, creation time, sync time), and others are written again from `carried` (delivery
// provider, round-off, split count, till). An insert needs all of them, so a new order gets 0 or
// an empty value instead.
DbValues orderRowValues(const OrderDetails& order, const QString& localId, const OrderStoreContext& context,
                        const CarriedValues& carried, const QString& modifiedAtOverride, const MinorUnits& rule)
{
    DbValues row;
    // The serial comes from the order number the copy gives: " 42 " is trimmed and stored as 42.
    // When it is not a whole number, an order already here keeps its serial and a new one gets 0.
    const auto sno = records::parseWholeText(textOr(order.posOrderId).trimmed());
    if (sno)
        row.set(n(ot::sno), *sno);
    else if (!carried.exists)
        row.set(n(ot::sno), qint64(0));
    row.set(n(ot::fyInvoiceNumber), textOr(order.fyInvoiceNumber));
    const auto& device = order.posDeviceDetail;
    // A copy that does not name its till leaves the till the stored order names: the order's
    // number stays "<till>-<serial>" whatever till name this till holds in memory.
    const QString tillUuid = device ? textOr(device->parentUuid) : QString();
    const QString tillName = device ? textOr(device->parentTitle) : QString();
    // Three sources in turn: the till the copy names, the till in the stored row, then this till.
    // An order stored under till "B" stays with "B" when a copy without device details arrives on
    // till "A"; only an order with no stored till becomes "A". The id and the name are chosen
    // separately, so one may come from the copy and the other from the row.
    const QString storedTillUuid = carried.tillUuid.isEmpty() ? context.tillUuid : carried.tillUuid;
    const QString storedTillName = carried.tillName.isEmpty() ? context.tillName : carried.tillName;
    row.set(n(ot::tillUuid), tillUuid.isEmpty() ? storedTillUuid : tillUuid);
    row.set(n(ot::tillName), tillName.isEmpty() ? storedTillName : tillName);
    row.set(n(ot::orderId), localId);
    row.set(n(ot::orderId1), textOr(order.orderId));
    row.set(n(ot::orderType), listedOrNull(order.orderType));
    const QString provider = textOr(order.deliveryProvider);
    row.set(n(ot::deliveryProvider), provider.isEmpty() ? carried.deliveryProvider : provider);
    row.set(n(ot::orderStatus), listedOrNull(order.orderStatus));
    row.set(n(ot::tableUuid), textOrNull(order.tableId));
    row.set(n(ot::userUuid), textOrNull(order.orderSettleByEmployeeUuid));
    row.set(n(ot::cookingInstruction), textOr(order.specialInstruction));
    row.set(n(ot::orderSubTotal), rule(order.orderSubTotal));
    row.set(n(ot::orderTaxTotal), rule(order.orderTaxTotal));
    row.set(n(ot::orderTaxDiscountAmount), rule(order.orderTaxDiscountAmount));
    row.set(n(ot::couponCodeUuid), textOrNull(order.couponCodeId));
    row.set(n(ot::couponCode), textOrNull(order.couponCode));
    row.set(n(ot::discountType), order.discountType);
    row.set(n(ot::discountValue), dbValueOfJson(order.discountValue));
    row.set(n(ot::couponDiscountAmount), rule(order.couponDiscountAmount));
    // A round-off of 0 is treated as not given. With 20 stored, a received 0 or an absent value
    // leaves 20, and a received -30 replaces it. The number is written as received, without
    // passing through `rule`.
    const auto roundOff = records::convert::realOrNone(order.orderRoundOffAmount);
    row.set(n(ot::orderRoundOffAmount),
            roundOff && *roundOff != 0 ? numberAsReceived(order.orderRoundOffAmount, qint64(0)) : carried.roundOff);
    row.set(n(ot::orderTotal), rule(order.orderTotal));
    row.set(n(ot::complementary), flagText(order.complementary));
    row.set(n(ot::complementaryHeadNote), textOr(order.complementaryHeadNote));
    row.set(n(ot::orderSettledDateTime), numberAsReceived(order.orderSettledDateTimestamp, qint64(0)));
    row.set(n(ot::orderRejectionCancellationNote), textOr(order.orderRejectionCancellationNote));
    row.set(n(ot::orderBillPrintCount), numberAsReceived(order.orderBillPrintCount, qint64(0)));
    row.set(n(ot::paymentStatus), listedOrNull(order.paymentStatus));
    // A creation time of 0 or less would wipe a good one, so it is written only for a new row. The
    // sync time below follows the same rule.
    if (order.createdAtTimestamp > 0 || !carried.exists)
        row.set(n(ot::createdAt), QString::number(order.createdAtTimestamp));
    // The caller can impose the modification time. With an empty override the copy's own time is
    // written, even when it is older than the stored one; mergeActiveOrderFromSocket is the path
    // that refuses to go back.
    row.set(n(ot::modifiedAt),
            modifiedAtOverride.isEmpty() ? QString::number(order.modifiedAtTimestamp) : modifiedAtOverride);
    row.set(n(ot::orderSurchargeAmount), rule(order.orderSurchargeAmount));
    row.set(n(ot::customerName), textOrNull(order.tabName));
    row.set(n(ot::customerUuid), order.customerDetail ? textOrNull(order.customerDetail->uuid) : DbValue());
    row.set(n(ot::customerAddressUuid),
            order.deliveryAddressDetail ? textOrNull(order.deliveryAddressDetail->uuid) : DbValue());
    if (order.orderSyncedDateTimestamp > 0 || !carried.exists)
        row.set(n(ot::orderSyncedAtTimestamp), QString::number(order.orderSyncedDateTimestamp));
    // Not read from the copy: storing a whole copy resets this flag.
    row.set(n(ot::isDeletedKotItem), QStringLiteral("false"));
    row.set(n(ot::undoSettlement), flagText(order.undoSettlement));
    row.set(n(ot::covers), order.covers ? DbValue(*order.covers) : DbValue());
    row.set(n(ot::mobileNumber), textOr(order.mobileNumber));
    row.set(n(ot::tableInstruction), textOr(order.tableInstruction));
    row.set(n(ot::tokenNumber), textOr(order.tokenNumber));
    row.set(n(ot::tipAmount), rule.whole(order.tipAmount));
    row.set(n(ot::tipFlag), flagText(order.tip));
    row.set(n(ot::tipTitle), textOr(order.tipTaxTitle));
    row.set(n(ot::tipPercentage), order.tipPercentage.value_or(0.0));
    row.set(n(ot::isOrderSchedule), flagText(order.schedule));
    row.set(n(ot::scheduleDateTimestamp),
            order.scheduleDateTimestamp ? QString::number(*order.scheduleDateTimestamp) : QString());
    row.set(n(ot::splitCount),
            order.splitCount.value_or(0) >= 1 ? *order.splitCount : carried.splitCount);
    return row;
}

// A line voided here that a server copy still has live: the void has not reached the server yet.
// A rebuild keeps the line as this till holds it (its void still to print and to upload); a merge
// keeps it too unless the server's copy of the line is newer than the void.
bool voidedOnlyHere(const DbValue& localDeleteFlag, const ItemRequestList& copy)
{
    // An absent delete flag in the copy counts as live. Local "true" against "" or "false" gives
    // true; when both sides are voided the answer is false, and the server's line may then replace
    // the local one.
    return isTrueFlag(localDeleteFlag) && !isTrueFlag(textOr(copy.deleteFlag).trimmed());
}

}  // namespace

// Looks at the whole order before anything is written, so one impossible amount refuses the order
// and leaves the till's rows as they were. The first bad value ends the check, and its name goes
// into the error. Absent amounts are accepted. storeSocketCopy does not call this itself, so a
// caller that uses it directly has to run this check first.
DbStatus OrderMergeRepository::validateServerOrder(const OrderDetails& order)
{
    // Pairs each amount with the name to show in the error. The pointers refer into `order`, which
    // avoids copying JSON values and holds good only during this call.
    const std::pair<const Json*, const char*> header[] = {
        {&order.orderSubTotal, "orderSubTotal"},
        {&order.orderTaxTotal, "orderTaxTotal"},
        {&order.orderTaxDiscountAmount, "orderTaxDiscountAmount"},
        {&order.orderSurchargeAmount, "orderSurchargeAmount"},
        {&order.couponDiscountAmount, "couponDiscountAmount"},
        {&order.orderRoundOffAmount, "orderRoundOffAmount"},
        {&order.orderTotal, "orderTotal"},
    };
    for (const auto& [value, name] : header)
        TABRUNE_DB_TRY(checkAmount(*value, name));
    if (order.tipAmount)
        TABRUNE_DB_TRY(checkAmount(Json(*order.tipAmount), "tipAmount"));
    for (const Tax& tax : order.orderTaxes)
        TABRUNE_DB_TRY(checkAmount(tax.taxAmount, "orderTaxes.taxAmount"));
    for (const ItemRequestList& line : order.itemRequestList) {
        const std::pair<const Json*, const char*> amounts[] = {
            {&line.itemPrice, "itemPrice"},         {&line.itemDiscount, "itemDiscount"},
            {&line.itemTotalTax, "itemTotalTax"},   {&line.itemTaxDiscount, "itemTaxDiscount"},
            {&line.itemTotalPrice, "itemTotalPrice"}, {&line.itemSurchargeAmount, "itemSurchargeAmount"},
        };
        for (const auto& [value, name] : amounts)
            TABRUNE_DB_TRY(checkAmount(*value, name));
        for (const Tax& tax : line.taxes)
            TABRUNE_DB_TRY(checkAmount(tax.taxAmount, "taxes.taxAmount"));
        // The limit is inclusive and ignores the sign: 1000000 and -1000000 pass, 1000001 is
        // refused. A quantity that is absent or unreadable passes and is later stored as 0.
        if (const auto q = records::convert::realOrNone(line.quantity); q && std::fabs(*q) > 1e6)
            return DbError{1, QStringLiteral("The server order has an impossible quantity on line %1")
                                  .arg(textOr(line.localItemId))};
    }
    for (const auto& s : order.settlementList) {
        TABRUNE_DB_TRY(checkAmount(s.amount, "settlement amount"));
        TABRUNE_DB_TRY(checkAmount(s.accountDiscountAmount, "settlement accountDiscountAmount"));
    }
    return {};
}

// The title decides whether there is a variation at all. Without one the result is an empty set,
// and the callers that copy its cells then write no variation column: a new line keeps the table's
// defaults and an updated line keeps the variation it had. Returning nulls instead would erase
// that variation on update.
DbValues OrderMergeRepository::serverVariationColumns(const ItemRequestList& line, const MinorUnits& rule)
{
    if (!line.itemVariationRef)
        return {};
    const Json& title = line.itemVariationRef.value(std::string("title"));
    if (title.is_null() || records::jsonText(title).isEmpty())
        return {};
    DbValues row;
    row.set(n(li::itemVariationUuid), textOrNull(line.itemVariationUuid));
    row.set(n(li::itemVariationTitle), textOrNull(line.itemVariationTitle));
    row.set(n(li::variationTitle), records::jsonText(title));
    row.set(n(li::variationSequenceNumber),
            records::convert::wholeOrZero(line.itemVariationRef.value(std::string("sequenceNumber"))));
    row.set(n(li::variationPrice), rule(line.itemVariationRef.value(std::string("price"))));
    const auto preparation = records::convert::realOrNone(line.itemVariationRef.value(std::string("dishPreparationTime")));
    row.set(n(li::dishPreparationTime), preparation ? DbValue(*preparation) : DbValue());
    return row;
}

// Writes one complete line: the row first, because its new row id is the key its taxes and options
// need. Kitchen marks and punch time are written exactly as passed, so the caller has already
// settled whose state counts. It does not look for an earlier line with the same local id; the
// caller removes that first or knows there is none. Run it inside a transaction, since a failure
// after the first insert would otherwise leave a line without its taxes.
DbResult<qint64> OrderMergeRepository::insertSocketItem(SqliteConnection& c, const QString& localOrderId,
                                                        const ItemRequestList& line, const DbValue& isKotPrint,
                                                        const DbValue& isKotSend, const QString& localItemId,
                                                        const DbValue& punchAt, const MinorUnits& rule)
{
    DbValues row = lineColumns(localOrderId, line, rule);
    row.set(n(li::localItemId), localItemId);
    row.set(n(li::punchAt), punchAt);
    row.set(n(li::deleteFlag), textOr(line.deleteFlag, QStringLiteral("false")));
    row.set(n(li::isKotPrint), isKotPrint);
    row.set(n(li::isKotSend), isKotSend);
    row.set(n(li::itemBumped), line.itemBumped);
    row.set(n(li::miscellaneousItem), flagText(line.miscellaneousItem));
    // Given a name so that the cells live until the loop has ended.
    const DbValues variationCells = serverVariationColumns(line, rule);
    for (const auto& [column, value] : variationCells.cells())
        row.set(column, value);
    auto itemId = c.insert(kItemTable, row);
    if (!itemId)
        return itemId;
    TABRUNE_DB_TRY(taxRows(c, *itemId, localItemId, line.taxes, rule, true));
    TABRUNE_DB_TRY(optionRow(c, *itemId, localItemId, line, true));
    return itemId;
}

// Stores a whole server copy on the caller's connection. It opens no transaction of its own and
// deletes rows before it inserts their replacements, so the caller must provide one. The order of
// the steps counts: the local id is settled first because every later statement is keyed by it,
// local state is read before the writes that replace it, and payments and the upload hold come
// last, when the order row and its lines are in place.
DbResult<SocketStoreOutcome> OrderMergeRepository::storeSocketCopy(SqliteConnection& connection, const OrderDetails& order,
                                                                  const OrderStoreContext& context,
                                                                  const SocketInsertOptions& options)
{
    const MinorUnits rule(context.divisor());
    auto job = [&order, &context, &options, rule](SqliteConnection& c) -> DbResult<SocketStoreOutcome> {
        SocketStoreOutcome out;
        QString localId = textOr(order.localOrderId);
        if (localId.trimmed().isEmpty()) {
            // A copy without a local id is stored under the order that carries its server id,
            // or under a new local id; never under the empty id.
            localId.clear();
            const QString serverId = textOr(order.orderId).trimmed();
            if (!serverId.isEmpty()) {
                auto found = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %1 IS NOT NULL AND %1 != '' LIMIT 1")
                                          .arg(n(ot::orderId), n(ot::table), n(ot::orderId1)),
                                      {serverId});
                if (!found)
                    return found.error();
                localId = found->toString();
            }
            if (localId.isEmpty())
                localId = newUuid();
        }
        out.result.localOrderId = localId;
        // What this till still owes the back office of the order stays owed, whatever the copy.
        auto owed = OrderOutboxRepository::owesLines(c, localId);
        // Asked before any row is removed or replaced, because the writes below change the lines
        // the answer is about. It is used again only at the very end.
        if (!owed)
            return owed.error();
        if (options.replaceLocalCopy) {
            // A forced replacement: the local lines, order taxes and history go in this same
            // transaction, so a failure leaves the local copy whole. Settlements are merged below,
            // never deleted, so a payment held only here survives.
            auto lines = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(li::itemId), n(li::table), n(li::orderId)),
                                 {localId});
            if (!lines)
                return lines.error();
            std::vector<qint64> ids;
            for (const DbRow& row : *lines)
                ids.push_back(row.value(n(li::itemId)).toInt());
            // Taxes and options go along with the lines. The OrderTable row itself stays, so it is
            // still found below, is updated rather than inserted, and goes on supplying carried
            // values.
            TABRUNE_DB_TRY(removeLines(c, ids));
            TABRUNE_DB_TRY(c.remove(kOrderTaxTable, kByOrder, {localId}));
            TABRUNE_DB_TRY(c.remove(kStatusLogTable, kByOrder, {localId}));
        }

        // A discount saved by the caller takes precedence. Without one, the stored row's discount
        // is used if its amount is above 0, but not in a forced replacement, where the server's
        // terms are meant to stand.
        out.discount = options.savedLocalDiscount;
        const QString carriedColumns =
            QStringList{n(ot::couponCodeUuid), n(ot::couponCode), n(ot::discountType), n(ot::discountValue),
                        n(ot::couponDiscountAmount), n(ot::deliveryProvider), n(ot::orderRoundOffAmount),
                        n(ot::splitCount), n(ot::tillUuid), n(ot::tillName)}
                .join(QStringLiteral(", "));
        // Read before the header is written: that update overwrites these same columns, and their
        // local values would be gone.
        auto current = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                                   .arg(carriedColumns, n(ot::table), n(ot::orderId)),
                               {localId});
        if (!current)
            return current.error();
        CarriedValues carried;
        if (!current->empty()) {
            const DbRow& row = current->front();
            carried.exists = true;
            carried.tillUuid = row.value(n(ot::tillUuid)).toString();
            carried.tillName = row.value(n(ot::tillName)).toString();
            carried.deliveryProvider = row.value(n(ot::deliveryProvider)).toString();
            carried.roundOff = wholeOf(row.value(n(ot::orderRoundOffAmount)));
            carried.splitCount = wholeOf(row.value(n(ot::splitCount)));
            const double amount = numberOf(row.value(n(ot::couponDiscountAmount)));
            if (!out.discount && amount > 0 && !options.replaceLocalCopy)
                out.discount = LocalDiscount{row.value(n(ot::couponCodeUuid)),
                                             row.value(n(ot::couponCode)),
                                             row.value(n(ot::discountType)),
                                             row.value(n(ot::discountValue)), amount};
        }

        // An order row still present keeps its local-only columns (row number, kitchen-display
        // state, payment record, ...): only the server's columns are written.
        DbValues header = orderRowValues(order, localId, context, carried, options.modifiedAtOverride, rule);
        if (carried.exists)
            TABRUNE_DB_TRY(c.update(kOrderTable, header, kByOrder, {localId}));
        else
            TABRUNE_DB_TRY(c.insert(kOrderTable, header));

        // Must follow the header write, which has just put the server's coupon columns in the row.
        // With a local discount of 500, a copy that says 0 or 300 is written first and then set
        // back to 500. The five columns are restored together, so code, type and value still
        // describe the amount.
        if (out.discount) {
            qDebug().noquote() << "[DISC_TRACE] insertOrderFromSocket: restoring local discount"
                               << out.discount->couponDiscountAmount;
            TABRUNE_DB_TRY(c.update(kOrderTable,
                                    DbValues({{n(ot::couponCodeUuid), out.discount->couponCodeUuid},
                                              {n(ot::couponCode), out.discount->couponCode},
                                              {n(ot::discountType), out.discount->discountType},
                                              {n(ot::discountValue), out.discount->discountValue},
                                              {n(ot::couponDiscountAmount),
                                               out.discount->couponDiscountAmount}}),
                                    kByOrder, {localId}));
        }

        // The server's history and order taxes replace what the till holds of them, so storing
        // a copy twice never doubles them; a copy without them keeps the local ones.
        if (!order.orderStatusLogs.isEmpty()) {
            TABRUNE_DB_TRY(c.remove(kStatusLogTable, kByOrder, {localId}));
            // With Replace, an entry that clashes with an earlier one on a unique key takes its
            // place instead of failing the whole store.
            for (const auto& entry : order.orderStatusLogs)
                TABRUNE_DB_TRY(c.insert(kStatusLogTable,
                                        DbValues({{n(sl::orderId), localId},
                                                  {n(sl::sequenceNumber), dbValueOfJson(entry.sequenceNumber)},
                                                  {n(sl::orderStatus), listedOrNull(entry.orderStatus)},
                                                  {n(sl::modifiedAtTimestamp),
                                                   dbValueOfJson(entry.modifiedAtTimestamp)}}),
                                        ConflictAlgorithm::Replace));
        }
        if (!order.orderTaxes.isEmpty()) {
            TABRUNE_DB_TRY(c.remove(kOrderTaxTable, kByOrder, {localId}));
            TABRUNE_DB_TRY(orderTaxRows(c, localId, order.orderTaxes, rule));
        }

        // The lines the till still holds under the same local ids (an order not deleted first):
        // their punched state counts as saved state, and they are replaced, not doubled.
        auto existing = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 WHERE %9 = ?")
                                    .arg(n(li::itemId), n(li::localItemId), n(li::punchAt), n(li::isKotPrint),
                                         n(li::isKotSend), n(li::modifiedAt), n(li::deleteFlag), n(li::table), n(li::orderId)),
                                {localId});
        if (!existing)
            return existing.error();
        // The copy's lines by local id, held as pointers into `order`, which stays unchanged while
        // they are in use. When an id occurs twice, the later line is the one compared with the
        // local row. Lines without a valid id are left out, since they cannot match anything here.
        QHash<QString, const ItemRequestList*> incoming;
        for (const ItemRequestList& line : order.itemRequestList)
            if (isValidLineId(line.localItemId))
                incoming.insert(*line.localItemId, &line);
        // Sorts the local lines into kept and replaced. Say the till holds A modified at 200, B at
        // 100 and C, and the copy has A at 150 and B at 180: A goes to `keptHere`, B to `present`
        // and `replaced`, and C, which the copy does not name, is left alone. With equal times the
        // line is replaced, because only a strictly later local time keeps it.
        QHash<QString, KitchenPrintState> present;
        QSet<QString> keptHere;
        std::vector<qint64> replaced;
        for (const DbRow& row : *existing) {
            const QString id = row.value(n(li::localItemId)).toString();
            const auto theirs = incoming.constFind(id);
            if (theirs == incoming.constEnd())
                continue;
            // A line changed here after the copy's (a void, a move, a new quantity) stays as it
            // is here, and a line voided here never comes back to life from an older copy.
            if (wholeOf(row.value(n(li::modifiedAt))) > (*theirs)->modifiedAtTimestamp.value_or(0) ||
                voidedOnlyHere(row.value(n(li::deleteFlag)), **theirs)) {
                keptHere.insert(id);
                continue;
            }
            // Noted before the row is deleted: the line written in its place is a new row, and
            // this is the only record of the punch time and kitchen marks as they stand inside
            // this transaction.
            present.insert(id, KitchenPrintState{row.value(n(li::punchAt)), row.value(n(li::isKotPrint)),
                                                 row.value(n(li::isKotSend))});
            replaced.push_back(row.value(n(li::itemId)).toInt());
        }
        TABRUNE_DB_TRY(removeLines(c, replaced));

        PrintStatePick pick;
        QSet<QString> written;
        const PrintStateSnapshot* snapshot = options.savedItemPrintState ? &*options.savedItemPrintState : nullptr;
        for (const ItemRequestList& line : order.itemRequestList) {
            // A line without a valid id gets a new one, so it cannot be confused with a kept line
            // or counted as a repeat within the copy.
            const QString lineId = isValidLineId(line.localItemId) ? *line.localItemId : newUuid();
            if (keptHere.contains(lineId))
                continue;
            const KitchenPrintState* saved = takeLocalPrintState(snapshot, lineId, textOr(line.itemId), pick);
            if (written.contains(lineId))  // the same id twice in one copy: the last one counts
                TABRUNE_DB_TRY(removeLineCopies(c, localId, lineId));
            written.insert(lineId);
            // A placed row still here is read in this transaction, after the snapshot: a kitchen
            // ticket or display send stored meanwhile has marked it, and the snapshot would make
            // the line owed to the kitchen again.
            if (auto it = present.constFind(lineId); it != present.constEnd() && wholeOf(it->punchAt) > 0)
                saved = &*it;
            // The server's punch time wins when it is above 0; otherwise a saved time above 0 is
            // kept. Received 0 with 1700 saved gives 1700, and received 1800 with 1700 saved gives
            // 1800. With no saved time the received value is written as it is, or an empty text
            // when there was none.
            const qint64 incoming = line.orderPunchTimeStamp.value_or(0);
            const bool keptPunch = incoming <= 0 && saved && wholeOf(saved->punchAt) > 0;
            const DbValue punchAt = keptPunch ? saved->punchAt
                                              : (line.orderPunchTimeStamp ? DbValue(*line.orderPunchTimeStamp)
                                                                          : DbValue(QString()));
            // The kitchen marks follow the saved state even when the punch time came from the
            // server. Taking the copy's marks instead could present a line already sent from this
            // till as still owed to the kitchen.
            const DbValue isKotPrint = saved ? saved->isKotPrint : DbValue(line.isKotPrint);
            const DbValue isKotSend = saved ? saved->isKotSend : DbValue(line.isKotSend);
            qDebug().noquote() << QStringLiteral("[KOT-STATE] restore localItemId=%1 hit=%2 incomingPunch=%3 keptPunch=%4 "
                                                 "-> punchAt=%5 isKotPrint=%6")
                                      .arg(lineId, saved ? QStringLiteral("true") : QStringLiteral("false"))
                                      .arg(incoming)
                                      .arg(keptPunch ? QStringLiteral("true") : QStringLiteral("false"),
                                           punchAt.toString(), isKotPrint.toString());
            auto itemId = insertSocketItem(c, localId, line, isKotPrint, isKotSend, lineId, punchAt, rule);
            if (!itemId)
                return itemId.error();
        }

        auto settlements = SettlementMergeRepository::mergeServerSettlements(
            c, order, localId, rule,
            options.fromAnotherTill ? SettlementMergeRepository::CopySource::anotherTill
                                    : SettlementMergeRepository::CopySource::backOffice);
        if (!settlements)
            return settlements.error();
        // Handed out with the result so that insertOrderFromSocket can announce new payments after
        // the commit, not while they could still be rolled back.
        out.result.settlementsInserted = settlements->inserted;
        // Done last, once the lines and payments have their final rows. The hold is renewed only
        // when something was owed at the start, so storing a plain server copy does not by itself
        // cause an upload.
        if (*owed) {
            auto held = OrderOutboxRepository::holdForUpload(c, localId);
            if (!held)
                return held.error();
        }
        return out;
    };
    // The job holds references to this function's parameters. They are valid because it is run
    // here, before the function returns.
    return job(connection);
}

// Checks the copy, stores it in one transaction, then does the follow-up work that needs committed
// rows. A refused amount or a failed store returns before any hook is called. An error from the
// last step, spreading the discount, is also returned, but by then the order itself is committed.
QCoro::Task<DbResult<SocketInsertResult>> OrderMergeRepository::insertOrderFromSocket(OrderDetails order,
                                                                                      OrderStoreContext context,
                                                                                      SocketInsertOptions options,
                                                                                      OrderMergeCallbacks hooks)
{
    if (DbStatus valid = validateServerOrder(order); !valid)
        co_return valid.error();
    // Capturing by reference works because the parameters were taken by value: they live in the
    // coroutine's frame, which outlasts the awaited transaction.
    auto job = [&order, &context, &options](SqliteConnection& c) { return storeSocketCopy(c, order, context, options); };
    auto stored = co_await runTransaction(helper_, std::move(job));
    if (!stored) {
        qDebug().noquote() << QStringLiteral("❌ Failed to insert order: ") + stored.error().message;
        co_return stored.error();
    }

    const SocketStoreOutcome& out = *stored;
    const QString localId = out.result.localOrderId;
    // Raised after the commit, so whoever reloads in response finds the new payments, and skipped
    // when none was added.
    if (out.result.settlementsInserted > 0)
        SettlementMergeRepository::raiseSettlementsRevision();
    // The address is handed to the caller's hook, outside the transaction, with the local id
    // settled during the store; the copy itself may have come without one. An order of another
    // type, without an address or without a hook skips this.
    if (order.orderType.value_or(QString()) == QLatin1String("HomeDelivery") && order.deliveryAddressDetail &&
        hooks.saveDeliveryAddress)
        hooks.saveDeliveryAddress(localId, textOr(order.orderId), *order.deliveryAddressDetail);
    if (out.discount && out.discount->couponDiscountAmount > 0) {
        qDebug().noquote() << "[DISC_TRACE] insertOrderFromSocket: re-distributing discount"
                           << out.discount->couponDiscountAmount << "to items after down-sync";
        // The lines were just written with the server's item discounts, while the order row
        // carries the restored local discount. Spreading that amount again brings the two back in
        // line. It runs as separate work after the commit because it opens the database through
        // the helper.
        DiscountDistributionRepository discounts(helper_);
        DbStatus spread = co_await discounts.distributeDiscountToItems(localId, out.discount->couponDiscountAmount);
        if (!spread)
            co_return spread.error();
    }
    co_return out.result;
}

// Adds the lines of the copy that this till does not hold and changes no line already here; of the
// order row only the sync time is written. Unlike storeSocketCopy it does not look up or create a
// local order id, so a copy without one is refused. Validation errors, an empty id and database
// errors all end in the same failure branch, which logs and shows the message.
QCoro::Task<DbStatus> OrderMergeRepository::insertOnlyOrderItems(OrderDetails order, OrderStoreContext context,
                                                                  PrintStateSnapshot savedItemPrintState,
                                                                  OrderMergeCallbacks hooks)
{
    const QString localId = textOr(order.localOrderId);
    DbStatus status = validateServerOrder(order);
    if (status && localId.trimmed().isEmpty())
        status = DbError{1, QStringLiteral("The order has no local id")};
    // Skipped when the checks above failed. The error then drops through to the shared failure
    // branch below, so bad input is shown to the user in the same way as a failed write.
    if (status) {
        const MinorUnits rule(context.divisor());
        auto job2 = [&order, &savedItemPrintState, localId, rule](SqliteConnection& c) -> DbStatus {
            TABRUNE_DB_TRY(c.update(kOrderTable,
                                    DbValues({{n(ot::orderSyncedAtTimestamp),
                                               QString::number(order.orderSyncedDateTimestamp)}}),
                                    kByOrder, {localId}));
            auto held = c.query(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(li::localItemId), n(li::table), n(li::orderId)),
                {localId});
            if (!held)
                return held.error();
            // Ids held by the order, extended with each line added below. If the copy names an id
            // twice, the first is stored and the second skipped, the reverse of storeSocketCopy,
            // where the last one counts.
            QSet<QString> present;
            for (const DbRow& row : *held)
                present.insert(row.value(n(li::localItemId)).toString());
            PrintStatePick pick;
            for (const ItemRequestList& line : order.itemRequestList) {
                const bool hasId = isValidLineId(line.localItemId);
                if (hasId && present.contains(*line.localItemId))
                    continue;  // already here: not a missing line
                const QString lineId = hasId ? *line.localItemId : newUuid();
                // The line id is passed as an empty text, which leaves the item's id as the means
                // to find a saved state. The punch time and marks are then chosen by the same
                // rules as in storeSocketCopy.
                const KitchenPrintState* saved =
                    takeLocalPrintState(&savedItemPrintState, QString(), textOr(line.itemId), pick);
                const qint64 incoming = line.orderPunchTimeStamp.value_or(0);
                const bool keptPunch = incoming <= 0 && saved && wholeOf(saved->punchAt) > 0;
                if (keptPunch)
                    qDebug().noquote() << "[KOT-STATE] insertOnlyOrderItems kept local punchAt="
                                       << saved->punchAt.toString() << "for itemUuid=" << textOr(line.itemId);
                DbValues row = lineColumns(localId, line, rule);
                row.set(n(li::localItemId), lineId);
                row.set(n(li::miscUuid), QString());
                row.set(n(li::punchAt),
                        keptPunch ? saved->punchAt
                                  : (line.orderPunchTimeStamp ? DbValue(*line.orderPunchTimeStamp) : DbValue(QString())));
                row.set(n(li::isKotPrint), saved ? saved->isKotPrint : DbValue(line.isKotPrint));
                row.set(n(li::isKotSend), saved ? saved->isKotSend : DbValue(line.isKotSend));
                row.set(n(li::deleteFlag), textOr(line.deleteFlag));
                row.set(n(li::miscellaneousItem),
                        line.miscellaneousItem ? flagText(line.miscellaneousItem) : QString());
                const DbValues variationCells = serverVariationColumns(line, rule);
                for (const auto& [column, value] : variationCells.cells())
                    row.set(column, value);
                auto itemId = c.insert(kItemTable, row);
                if (!itemId)
                    return itemId.error();
                TABRUNE_DB_TRY(taxRows(c, *itemId, lineId, line.taxes, rule, true));
                TABRUNE_DB_TRY(optionRow(c, *itemId, lineId, line, true));
                present.insert(lineId);
            }
            return {};
        };
        status = co_await runTransaction(helper_, std::move(job2));
    }
    if (!status) {
        const QString message = QStringLiteral("❌ Failed to insert missing items: ") + status.error().message;
        qDebug().noquote() << message;
        if (hooks.showMessage)
            hooks.showMessage(message);
        co_return status;
    }
    qDebug().noquote() << QStringLiteral("✅ Only missing items inserted for order ") + localId;
    // Started after the commit, so the upload sees the order with its added lines. The coroutine
    // waits for it before it reports success.
    if (hooks.reupload) {
        auto upload = hooks.reupload(localId);
        co_await upload;
    }
    co_return DbStatus();
}

// Merges a copy into an order that is still in use on this till. Nothing is removed from the
// order's lines: unknown lines are added, known ones are updated when the server's is newer, and
// local lines that the copy lacks stay. Discounts, coupon and tip are filled in only where the
// till has none. The order's own columns come from `headerPatch`. A copy without a local id is not
// an error; it gives an empty result and touches nothing.
QCoro::Task<DbResult<ActiveMergeResult>> OrderMergeRepository::mergeActiveOrderFromSocket(OrderDetails order,
                                                                                          DbValues headerPatch,
                                                                                          OrderStoreContext context)
{
    const QString localId = textOr(order.localOrderId);
    if (localId.isEmpty())
        co_return ActiveMergeResult{};
    if (DbStatus valid = validateServerOrder(order); !valid)
        co_return valid.error();
    const MinorUnits rule(context.divisor());
    auto job3 = [&order, &headerPatch, localId,
                                        rule](SqliteConnection& c) -> DbResult<ActiveMergeResult> {
        // What this till still owes the back office of the order stays owed after the merge.
        auto owed = OrderOutboxRepository::owesLines(c, localId);
        if (!owed)
            return owed.error();
        // A line as it was before the merge. An update does not refresh the entry, so the
        // decisions below compare the copy with the till's starting state.
        struct LocalLine {
            qint64 itemId;
            DbValue modifiedAt, punchAt, isKotPrint, isKotSend, itemDiscount, deleteFlag;
        };
        // The first arg call fills %1 to %9 and leaves %10, which Qt reads as ten and not as %1
        // followed by a 0, for the second call. The sort by row id settles repeats: if two rows
        // share a local id, the later row overwrites the earlier one in the map and is the one
        // merged.
        auto read = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8 FROM %9 WHERE %10 = ? ORDER BY %1")
                                .arg(n(li::itemId), n(li::localItemId), n(li::modifiedAt), n(li::punchAt),
                                     n(li::isKotPrint), n(li::isKotSend), n(li::itemDiscount), n(li::deleteFlag),
                                     n(li::table))
                                .arg(n(li::orderId)),
                            {localId});
        if (!read)
            return read.error();
        QHash<QString, LocalLine> local;
        for (const DbRow& row : *read) {
            const QString id = row.value(n(li::localItemId)).toString();
            // A row without a valid id cannot be matched with a server line, so it is left out of
            // the map and stays as it is.
            if (!isValidLineId(id))
                continue;
            local.insert(id, LocalLine{row.value(n(li::itemId)).toInt(), row.value(n(li::modifiedAt)),
                                       row.value(n(li::punchAt)), row.value(n(li::isKotPrint)),
                                       row.value(n(li::isKotSend)), row.value(n(li::itemDiscount)),
                                       row.value(n(li::deleteFlag))});
        }

        // taxRows only adds, hence the delete first. A line's options are not rewritten when it is
        // merged; they are written once, when the line is inserted.
        auto rewriteTaxes = [&](qint64 itemId, const QString& lineId, const ItemRequestList& line) -> DbStatus {
            TABRUNE_DB_TRY(c.remove(kItemTaxTable, kByLine, {itemId}));
            return taxRows(c, itemId, lineId, line.taxes, rule, true);
        };

        ActiveMergeResult result;
        int discountsTaken = 0;
        for (const ItemRequestList& line : order.itemRequestList) {
            // Without an id there is no telling whether this till already has the line. Giving it
            // a new id, as the other two paths do, would add it again each time a copy of this
            // open order is merged.
            if (!isValidLineId(line.localItemId)) {
                qDebug().noquote() << QStringLiteral("[ACTIVE-MERGE] skipped an item with no localItemId (") +
                                          textOr(line.title) + QStringLiteral(") on ") + localId;
                continue;
            }
            const QString lineId = *line.localItemId;
            const auto found = local.constFind(lineId);
            if (found == local.constEnd()) {
                auto itemId = insertSocketItem(c, localId, line, DbValue(line.isKotPrint), DbValue(line.isKotSend), lineId,
                                               line.orderPunchTimeStamp ? DbValue(*line.orderPunchTimeStamp)
                                                                        : DbValue(QString()),
                                               rule);
                if (!itemId)
                    return itemId.error();
                // Remembered so that a second line with this id in the same copy finds the new row
                // and does not insert another one. The other fields are left empty because the row
                // was written from the copy and holds no earlier local state.
                local.insert(lineId, LocalLine{*itemId, {}, {}, {}, {}, {}, {}});
                ++result.inserted;
                continue;
            }
            const LocalLine& row = *found;

            // Taken whatever the modification times say: a discount given elsewhere would
            // otherwise be lost when the local line is newer. Local 0 and server 250 gives 250,
            // together with its tax discount and taxes. With a local 100 the 100 stays, and the
            // update further down leaves the item discount out for the same reason.
            const double localDiscount = numberOf(row.itemDiscount);
            const double takenDiscount = rule(line.itemDiscount);
            if (localDiscount <= 0 && takenDiscount > 0) {
                TABRUNE_DB_TRY(c.update(kItemTable,
                                        DbValues({{n(li::itemDiscount), takenDiscount},
                                                  {n(li::itemTaxDiscount), rule(line.itemTaxDiscount)}}),
                                        kByLine, {row.itemId}));
                TABRUNE_DB_TRY(rewriteTaxes(row.itemId, lineId, line));
                ++discountsTaken;
            }

            // A kitchen mark is not taken back: "true" on either side gives "true", so a line
            // printed on one till is not printed again because another copy has yet to hear of it.
            // When neither is true the local text stays, with "false" in place of an empty one.
            auto merged = [](const DbValue& mine, const QString& theirs) {
                if (isTrueFlag(mine) || isTrueFlag(theirs))
                    return QStringLiteral("true");
                return mine.toString().isEmpty() ? QStringLiteral("false") : mine.toString();
            };
            const QString print = merged(row.isKotPrint, line.isKotPrint);
            const QString send = merged(row.isKotSend, line.isKotSend);
            const qint64 localTime = wholeOf(row.modifiedAt);
            const qint64 serverTime = line.modifiedAtTimestamp.value_or(0);
            // Only a strictly newer server line overwrites the local one. At equal times the local
            // values stay and at most the kitchen marks are brought together below.
            if (localTime < serverTime) {
                // A punch time set on this till wins here, the opposite of storeSocketCopy: own
                // 1700 and server 1800 gives 1700, and the server's time is used only when there
                // is no local one.
                const qint64 ownPunch = wholeOf(row.punchAt);
                // The row takes the server's modification time along with its values, so merging
                // the same copy again finds equal times and does not count the line as updated
                // twice. Title, category and item discount are not in this set and stay as stored.
                DbValues update({
                    {n(li::quantity), numberAsReceived(line.quantity, qint64(0))},
                    {n(li::orderItemStatus), listedOrNull(line.orderItemStatus)},
                    {n(li::itemSpecialInstruction), textOr(line.itemSpecialInstruction)},
                    {n(li::itemPrice), rule(line.itemPrice)},
                    {n(li::itemTotalTax), rule(line.itemTotalTax)},
                    {n(li::itemTaxDiscount), rule(line.itemTaxDiscount)},
                    {n(li::itemTotalPrice), rule(line.itemTotalPrice)},
                    {n(li::itemSurchargeAmount), rule(line.itemSurchargeAmount)},
                    {n(li::deleteFlag), textOr(line.deleteFlag, QStringLiteral("false"))},
                    {n(li::itemBumped), line.itemBumped},
                    {n(li::modifiedAt), QString::number(serverTime)},
                    {n(li::punchAt), ownPunch >= 1 ? row.punchAt
                                                              : (line.orderPunchTimeStamp ? DbValue(*line.orderPunchTimeStamp)
                                                                                          : DbValue(QString()))},
                    {n(li::isKotPrint), print},
                    {n(li::isKotSend), send},
                });
                const DbValues variationCells = serverVariationColumns(line, rule);
                for (const auto& [column, value] : variationCells.cells())
                    update.set(column, value);
                TABRUNE_DB_TRY(c.update(kItemTable, update, kByLine, {row.itemId}));
                TABRUNE_DB_TRY(rewriteTaxes(row.itemId, lineId, line));
                ++result.updated;
            } else if (voidedOnlyHere(row.deleteFlag, line)) {
                // Voided here after the server's copy: its kitchen marks stay as the void left
                // them, so the void ticket still goes to the kitchen.
            } else if (print != row.isKotPrint.toString() || send != row.isKotSend.toString() || row.isKotPrint.isNull() ||
                       row.isKotSend.isNull()) {
                // Reached when the local line is as new or newer. It writes only if a mark changes
                // or is still null, and leaves the modification time alone, so sharing marks does
                // not pass for an edit made on this till.
                TABRUNE_DB_TRY(c.update(kItemTable,
                                        DbValues({{n(li::isKotPrint), print}, {n(li::isKotSend), send}}),
                                        kByLine, {row.itemId}));
            }
        }

        // Order taxes are replaced only if a line came in or changed. The old rows are deleted
        // first, and unlike in storeSocketCopy this happens even if the copy lists no order taxes.
        if (result.inserted > 0 || result.updated > 0) {
            TABRUNE_DB_TRY(c.remove(kOrderTaxTable, kByOrder, {localId}));
            TABRUNE_DB_TRY(orderTaxRows(c, localId, order.orderTaxes, rule));
        }
        // Run whether or not any line changed, since a payment can arrive alone. The number
        // inserted also decides about the round-off and `paymentsChanged` below.
        auto settlements = SettlementMergeRepository::mergeServerSettlements(c, order, localId, rule);
        if (!settlements)
            return settlements.error();

        // Balance terms the local order lacks: coupon, tip, and the round-off when payments came in.
        bool balanceTaken = false;
        auto terms = c.query(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? LIMIT 1")
                                 .arg(n(ot::couponDiscountAmount), n(ot::tipAmount), n(ot::orderRoundOffAmount),
                                      n(ot::table), n(ot::orderId)),
                             {localId});
        if (!terms)
            return terms.error();
        if (!terms->empty()) {
            const DbRow& stored = terms->front();
            DbValues taken;
            // A coupon comes over only when the till has none: stored 0 and server 500 takes 500,
            // stored 200 stays 200. All five coupon columns are taken together so that they
            // describe one discount. The tip is filled in by the same rule.
            const double coupon = rule(order.couponDiscountAmount);
            if (numberOf(stored.value(n(ot::couponDiscountAmount))) <= 0 && coupon > 0) {
                taken.set(n(ot::couponCodeUuid), textOrNull(order.couponCodeId));
                taken.set(n(ot::couponCode), textOrNull(order.couponCode));
                taken.set(n(ot::discountType), order.discountType);
                taken.set(n(ot::discountValue), dbValueOfJson(order.discountValue));
                taken.set(n(ot::couponDiscountAmount), coupon);
            }
            const double tip = rule.whole(order.tipAmount);
            if (numberOf(stored.value(n(ot::tipAmount))) <= 0 && tip > 0)
                taken.set(n(ot::tipAmount), tip);
            // The round-off is compared and stored as a whole number; a fraction is cut off and an
            // absent value counts as 0. Stored 20 and server -30 becomes -30 if the merge added a
            // payment, and stays 20 if it added none.
            const qint64 serverRoundOff = static_cast<qint64>(records::convert::realOrNone(order.orderRoundOffAmount).value_or(0));
            if (settlements->inserted > 0 && wholeOf(stored.value(n(ot::orderRoundOffAmount))) != serverRoundOff)
                taken.set(n(ot::orderRoundOffAmount), serverRoundOff);
            if (!taken.isEmpty()) {
                TABRUNE_DB_TRY(c.update(kOrderTable, taken, kByOrder, {localId}));
                qDebug().noquote() << QStringLiteral("[ACTIVE-MERGE] ") + localId + QStringLiteral(": took from the server ") +
                                          taken.columns().join(QStringLiteral(", "));
                balanceTaken = true;
            }
        }
        // The order's modification time never goes back: an older copy merged in does not make
        // the changes made here since look older than that copy.
        DbValues header;
        auto localModified = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(ot::modifiedAt), n(ot::table), n(ot::orderId)),
                                      {localId});
        if (!localModified)
            return localModified.error();
        // Only the modification time is tested: stored 2000 and patched 1500 leaves 2000, while an
        // equal or later time is written. The patch's other columns are applied whatever its age.
        // They are written after the balance terms above, so a column found in both ends with the
        // patch's value.
        for (const auto& [column, value] : headerPatch.cells())
            if (column != n(ot::modifiedAt) || wholeOf(value) >= wholeOf(*localModified))
                header.set(column, value);
        if (!header.isEmpty())
            TABRUNE_DB_TRY(c.update(kOrderTable, header, kByOrder, {localId}));

        if (*owed) {
            auto held = OrderOutboxRepository::holdForUpload(c, localId);
            if (!held)
                return held.error();
        }
        // Reports what can change the amount still to pay: new settlements, balance terms or item
        // discounts. Lines that were merely inserted or updated show in the counts and do not set
        // it.
        result.paymentsChanged = settlements->inserted > 0 || balanceTaken || discountsTaken > 0;
        qDebug().noquote() << QStringLiteral("[ACTIVE-MERGE] %1: inserted=%2 updated=%3 settlementsIn=%4 itemDiscountsTaken=%5 "
                                             "balanceTermsTaken=%6")
                                  .arg(localId)
                                  .arg(result.inserted)
                                  .arg(result.updated)
                                  .arg(settlements->inserted)
                                  .arg(discountsTaken)
                                  .arg(balanceTaken ? QStringLiteral("true") : QStringLiteral("false"));
        return result;
    };
    co_return co_await runTransaction(helper_, std::move(job3));
}

// Tells whether the till holds changes that the given server copy does not have yet. It only reads
// and stops at the first such line. An empty id, or an order without lines here, gives false.
QCoro::Task<DbResult<bool>> OrderMergeRepository::localOrderAheadOf(QString localOrderId, OrderDetails order)
{
    if (localOrderId.isEmpty())
        co_return false;
    DbArgs args1{localOrderId};
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                            .arg(n(li::localItemId), n(li::modifiedAt), n(li::itemSequenceNo), n(li::lanPending),
                                 n(li::table), n(li::orderId));
    auto rows = co_await helper_.rawQuery(sql, args1);
    if (!rows)
        co_return rows.error();
    // The server's modification time for each line id. An absent time becomes 0, so a local line
    // with a time above 0 counts as newer. Lines without an id are ignored, as they are on the
    // local side.
    QHash<QString, qint64> server;
    for (const ItemRequestList& line : order.itemRequestList)
        if (!textOr(line.localItemId).isEmpty())
            server.insert(*line.localItemId, line.modifiedAtTimestamp.value_or(0));
    for (const DbRow& row : *rows) {
        const QString id = row.value(n(li::localItemId)).toString();
        if (id.isEmpty())
            continue;
        const auto found = server.constFind(id);
        if (found == server.constEnd()) {
            // A local line the server lacks is either new here or dropped there. Sequence number 0
            // or a LAN-pending mark of 1 means it is new, so the till is ahead; a line with
            // another number and no mark is taken as dropped there and does not count.
            if (wholeOf(row.value(n(li::itemSequenceNo))) == 0 ||
                wholeOf(row.value(n(li::lanPending))) == 1)
                co_return true;
        } else if (wholeOf(row.value(n(li::modifiedAt))) > *found) {
            co_return true;
        }
    }
    co_return false;
}

// Asks for no more than the id, and one row is enough. An empty id is answered with false without
// a query.
QCoro::Task<DbResult<bool>> OrderMergeRepository::orderRowExists(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return false;
    DbArgs args2{localOrderId};
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? LIMIT 1").arg(n(ot::orderId), n(ot::table));
    auto rows = co_await helper_.rawQuery(sql, args2);
    if (!rows)
        co_return rows.error();
    co_return !rows->empty();
}

namespace {

// One update for any number of lines: set (or clear) the LAN-pending mark of the given lines of
// the order, one placeholder per id; empty ids are dropped, and nothing is run when none is left.
DbStatus setLanPending(SqliteConnection& c, const QString& localOrderId, QStringList ids, bool pending)
{
    // The list is taken by value because it is trimmed here. An empty id would match lines that
    // have no local id, so those entries go first, and an empty list would leave the IN condition
    // without a value.
    ids.removeAll(QString());
    if (localOrderId.isEmpty() || ids.isEmpty())
        return {};
    DbArgs args{localOrderId};
    for (const QString& id : ids)
        args.push_back(id);
    // Clearing touches only rows marked 1, so a line with 0 or null in the column is not written.
    // The bound values follow the text: the order id first, then the line ids.
    const QString sql = pending ? QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = ? AND %4 IN (%5)")
                                : QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 = ? AND %2 = 1 AND %4 IN (%5)");
    return DbStatus(c.execute(sql.arg(n(li::table), n(li::lanPending), n(li::orderId), n(li::localItemId),
                                      column_text::placeholders(ids.size())),
                              args));
}

}  // namespace

// For callers that already have a connection, and perhaps a transaction with other writes. Once
// the mark is cleared, localOrderAheadOf no longer reports these lines as news on account of it.
// Ids the order does not hold change nothing and are no error.
DbStatus OrderMergeRepository::confirmItemsOnServer(SqliteConnection& connection, const QString& localOrderId,
                                                    const QStringList& localItemIds)
{
    return setLanPending(connection, localOrderId, localItemIds, false);
}

// Sets the mark that localOrderAheadOf looks for, so an order with such a line counts as ahead of
// a server copy that lacks it, even when the line's sequence number is not 0.
DbStatus OrderMergeRepository::markItemsLanPending(SqliteConnection& connection, const QString& localOrderId,
                                                   const QStringList& localItemIds)
{
    return setLanPending(connection, localOrderId, localItemIds, true);
}

QCoro::Task<DbStatus> OrderMergeRepository::confirmItemsOnServer(QString localOrderId, QStringList localItemIds)
{
    // The connection as first argument selects the overload above, so this does not call itself.
    // The ids are captured by value, which keeps the job independent of the coroutine's
    // parameters.
    auto job = [localOrderId, localItemIds](SqliteConnection& c) { return confirmItemsOnServer(c, localOrderId, localItemIds); };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> OrderMergeRepository::markItemsLanPending(QString localOrderId, QStringList localItemIds)
{
    auto job = [localOrderId, localItemIds](SqliteConnection& c) { return markItemsLanPending(c, localOrderId, localItemIds); };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Marks the order as modified now. It has no result to return, so a database failure goes to
// AppErrors as a recoverable error and the caller carries on. An order that does not exist is
// logged and treated as done.
QCoro::Task<> OrderMergeRepository::updateOrderTimestamps(QString localOrderId)
{
    // The time is taken once, outside the job, so the modification time and a filled-in creation
    // time are exactly the same.
    const QString now = QString::number(Clock::instance().nowMs());
    auto job4 = [localOrderId, now](SqliteConnection& c) -> DbStatus {
        auto created = c.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(ot::createdAt), n(ot::table), n(ot::orderId)),
            {localOrderId});
        if (!created)
            return created.error();
        if (created->empty()) {
            qDebug().noquote() << "No record found with orderId:" << localOrderId;
            return {};
        }
        DbValues values({{n(ot::modifiedAt), now}});
        // The creation time is filled in only when it is empty. One that is already stored, even
        // "0", stays as it is.
        if (created->front().value(n(ot::createdAt)).toString().isEmpty())
            values.set(n(ot::createdAt), now);
        TABRUNE_DB_TRY(c.update(kOrderTable, values, kByOrder, {localOrderId}));
        qDebug().noquote() << QStringLiteral("Timestamps updated successfully for orderId: ") + localOrderId;
        return {};
    };
    const DbStatus status = co_await runTransaction(helper_, std::move(job4));
    if (!status)
        AppErrors::report(status.error().message, QString(), QStringLiteral("DatabaseHelper.updateTimestamps"),
                          ErrorSeverity::recoverable);
}

// Writes the server's order id on the delivery address stored under the local id. With either id
// empty nothing is done, so an id stored earlier is not blanked. An order without an address row
// is simply not matched, and a failure is reported rather than returned.
QCoro::Task<> OrderMergeRepository::linkOrderDeliveryAddressServerId(QString localOrderId, QString serverOrderId)
{
    if (localOrderId.isEmpty() || serverOrderId.trimmed().isEmpty())
        co_return;
    DbValues values3({{n(addr::serverOrderId), serverOrderId.trimmed()}});
    DbArgs args4{localOrderId};
    auto done = co_await helper_.update(n(addr::table), values3, QStringLiteral("%1 = ?").arg(n(addr::orderId)), args4);
    if (!done)
        AppErrors::report(done.error().message, QString(), QStringLiteral("DatabaseHelper.linkOrderDeliveryAddressServerId"),
                          ErrorSeverity::recoverable);
}

}  // namespace tabrune::data
