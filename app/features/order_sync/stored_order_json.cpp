#include "features/order_sync/stored_order_json.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/session/session.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/pricing/net_gst.h"
#include "shared/format/format_utils.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace tabrune::order_sync {

namespace {

namespace ot = db::OrderTable;
namespace oi = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace st = db::OrderBillSettlement;

std::string s(const QString& t) { return t.toStdString(); }

using order_json::at;
using order_json::listOfTexts;
using order_json::OptionGroupCache;
using order_json::optionGroupsOf;

// The value's text; null gives an empty text.
QString txt(const DbRow& row, const char* name) { return at(row, name).toString(); }

// The value's text form; null gives "null".
QString textForm(const DbValue& v) { return v.isNull() ? QStringLiteral("null") : v.toString(); }

Json asStored(const DbValue& v) { return asStoredJson(v); }

Json textOrNull(const DbRow& row, const char* name)
{
    const QString t = txt(row, name);
    return t.isEmpty() ? Json(nullptr) : Json(s(t));
}

// A whole number read from the value's text; `fallback` when it does not read.
qint64 integerOf(const DbValue& v, qint64 fallback = 0)
{
    if (auto i = v.integer())
        return *i;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

// A number from the value (a text parsed); none when it does not read.
std::optional<double> numberOf(const DbValue& v)
{
    if (auto i = v.integer())
        return static_cast<double>(*i);
    if (auto r = v.real())
        return std::isfinite(*r) ? std::optional<double>(*r) : std::nullopt;
    if (auto t = v.text()) {
        bool ok = false;
        const double d = t->trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

DbError unreadable(const QString& what, const QString& orderId)
{
    return DbError{1, QStringLiteral("Order %1: %2 is not a number").arg(orderId, what)};
}

// A number that must read; a missing one counts `missing`.
DbResult<double> required(const DbValue& v, const QString& what, const QString& orderId, double missing = 0.0)
{
    if (v.isNull() || (v.isText() && v.toString().trimmed().isEmpty()))
        return missing;
    auto n = numberOf(v);
    if (!n)
        return unreadable(what, orderId);
    return *n;
}

Json parentDetail(const Json& uuid, const Json& title)
{
    Json d = Json::object();
    d["parentUuid"] = uuid;
    d["parentTitle"] = title;
    return d;
}

Json quantitySharesOf(const DbValue& v)
{
    Json out = Json::array();
    const QByteArray utf8 = v.toString().trimmed().toUtf8();
    if (utf8.isEmpty())
        return out;
    const JsonReadResult read = readBoundedJson(utf8);
    if (!read.ok() || !read->is_array())
        return out;
    for (const Json& e : *read) {
        if (!e.is_object() || !e.contains("localOrderItemId"))
            continue;
        const Json q = e.value("quantity", Json(0));
        if (!q.is_number() || q.get<double>() <= 0)
            continue;
        Json share = Json::object();
        share["localOrderItemId"] = e["localOrderItemId"];
        share["quantity"] = q;
        out.push_back(std::move(share));
    }
    return out;
}

Json customerDetailOf(const std::optional<DbRow>& row)
{
    if (!row)
        return nullptr;
    const DbRow& r = *row;
    Json d = Json::object();
    d["id"] = asStored(r.value(QStringLiteral("customerId")));
    d["uuid"] = asStored(r.value(QStringLiteral("customerUUId")));
    d["createdAtTimeStamp"] = asStored(r.value(QStringLiteral("createdAtTimeStamp")));
    d["firstName"] = asStored(r.value(QStringLiteral("firstName")));
    d["lastName"] = asStored(r.value(QStringLiteral("lastName")));
    d["isdCode"] = asStored(r.value(QStringLiteral("isdCode")));
    d["mobile"] = asStored(r.value(QStringLiteral("mobile")));
    d["email"] = asStored(r.value(QStringLiteral("email")));
    return d;
}

Json addressDetailOf(const std::optional<DbRow>& row)
{
    if (!row)
        return nullptr;
    const DbRow& r = *row;
    Json d = Json::object();
    d["id"] = asStored(r.value(QStringLiteral("addressId")));
    d["uuid"] = asStored(r.value(QStringLiteral("addressUUId")));
    d["createdAtTimeStamp"] = asStored(r.value(QStringLiteral("createdAtTimeStamp")));
    d["userCustomerUuid"] = asStored(r.value(QStringLiteral("customerUUId")));
    for (const char* key : {"latitude", "longitude", "addressLine1", "addressLine2", "addressLine3", "pinCode",
                            "addressType"})
        d[key] = asStored(r.value(QString::fromLatin1(key)));
    return d;
}

// Appends a key the object does not hold yet, without the search `operator[]` makes (an order of
// a hundred lines writes some five thousand keys).
void put(Json& object, const char* key, Json value)
{
    object.get_ref<Json::object_t&>().Json::object_t::Container::emplace_back(key, std::move(value));
}

// The one builder behind both entry points, over the order's rows as data::readOrderRows reads
// them (the connection only looks up the currency, the customer and option group definitions).
// `live` (the open order's screen values) is null for an order built from its rows alone.
DbResult<std::optional<Json>> jsonOfRows(SqliteConnection& c, const QString& id, const data::OrderRows& rows,
                                         const StoredOrderContext& ctx, const LiveOrderValues* live)
{
    const DbRow& o = rows.order;

    auto currencyRow = data::currencyRow(c);
    if (!currencyRow)
        return currencyRow.error();
    // The open order is built without a currency row too (an empty currency object); an order in
    // the background waits until the currency is known.
    if (!currencyRow->has_value() && !live)
        return std::optional<Json>();
    const bool hasCurrency = currencyRow->has_value();
    const DbRow cur = hasCurrency ? **currencyRow : DbRow();
    const DbValue subdivision = hasCurrency ? at(cur, db::currencyTable::unitSubdivision) : DbValue();
    qint64 multiplier = integerOf(subdivision, -1);
    if (multiplier < 0 && !subdivision.isNull() && !live)
        return DbError{1, QStringLiteral("The currency's unit subdivision is not a whole number")};
    if (multiplier < 0)
        multiplier = 0;  // converts with 100
    // A subdivision below 1 converts with 100 (never with 1).
    auto minor = [multiplier](double amount) { return Utils::convertToPaisa(multiplier, amount); };

    auto customerAndAddress =
        data::CustomerStore::loadCustomerAndAddress(c, txt(o, ot::customerUuid), txt(o, ot::customerAddressUuid));
    if (!customerAndAddress)
        return DbError{1, QStringLiteral("The order's customer could not be read")};
    const Json customer = customerDetailOf(customerAndAddress->second);
    const Json address = addressDetailOf(customerAndAddress->first);

    // ---- lines ----
    const DbRows* lines = &rows.lines;

    // Every tax row and option row of the order's lines, grouped once and handed to each line: the
    // tax rows by the line's local id, the option rows by its row id.
    QHash<QString, std::vector<DbRow>> taxesByLine;
    QHash<qint64, std::vector<DbRow>> optionsByLine;
    {
        QSet<QString> localIds;
        QSet<qint64> rowIds;
        for (const DbRow& line : rows.lines) {
            const DbValue& local = at(line, oi::localItemId);
            if (!local.isNull())
                localIds.insert(local.toString());
            const DbValue& rowId = at(line, oi::itemId);
            if (!rowId.isNull())
                rowIds.insert(rowId.toInt(-1));
        }
        for (const DbRow& r : rows.lineTaxes) {
            const DbValue& local = at(r, tx::localItemId);
            if (!local.isNull() && localIds.contains(local.toString()))
                taxesByLine[local.toString()].push_back(r);
        }
        for (const DbRow& r : rows.lineOptions) {
            const DbValue rowId = r.value(QStringLiteral("itemId"));
            if (!rowId.isNull() && rowIds.contains(rowId.toInt(-1)))
                optionsByLine[rowId.toInt(-1)].push_back(r);
        }
    }
    const order_json::OptionGroupLookup groupDefinition = [&c](const QString& uuid) { return data::optionGroupRow(c, uuid); };
    OptionGroupCache groupCache;
    const std::vector<DbRow> none;
    // Lines often share the same removed-ingredient text: each text is read once.
    QHash<QString, Json> ingredientLists;
    auto ingredientsOf = [&ingredientLists](const DbValue& v) -> Json {
        if (!v.isText())
            return removedIngredientsFromRow(v);
        const QString text = v.toString();
        auto known = ingredientLists.constFind(text);
        if (known == ingredientLists.constEnd())
            known = ingredientLists.insert(text, removedIngredientsFromRow(v));
        return *known;
    };

    Json itemRequestList = Json::array();
    Json orderTaxes = Json::array();
    QHash<QString, int> taxIndex;
    double subTotal = 0.0;
    double surcharge = 0.0;
    double liveTax = 0.0;
    double liveTotalWithTax = 0.0;

    for (const DbRow& line : *lines) {
        // A line joins the order whole or not at all: its sums are added only once it is built.
        const DbStatus built = [&]() -> DbStatus {
        const DbValue rowId = at(line, oi::itemId);
        const bool liveLine = txt(line, oi::deleteFlag) == QLatin1String("false");
        auto price = required(at(line, oi::itemPrice), QStringLiteral("itemPrice"), id);
        if (!price)
            return price.error();
        const double lineSurcharge = numberOf(at(line, oi::itemSurchargeAmount)).value_or(0.0);
        const double lineTotal = numberOf(at(line, oi::itemTotalPrice)).value_or(0.0);

        const DbValue localItemId = at(line, oi::localItemId);
        auto taxFound = localItemId.isNull() ? taxesByLine.constEnd() : taxesByLine.constFind(localItemId.toString());
        const std::vector<DbRow>& lineTaxes = taxFound == taxesByLine.constEnd() ? none : *taxFound;
        Json taxes = Json::array();
        qint64 itemTotalTax = 0;
        double lineTax = 0.0;
        struct TaxAdd { QString key; Json first; qint64 amount; qint64 discount; };
        std::vector<TaxAdd> adds;
        for (const DbRow& t : lineTaxes) {
            auto amount = required(at(t, tx::taxAmount), QStringLiteral("taxAmount"), id);
            auto discount = required(at(t, tx::taxDiscountAmount), QStringLiteral("taxDiscountAmount"), id);
            if (!amount)
                return amount.error();
            if (!discount)
                return discount.error();
            const qint64 amountMinor = minor(*amount);
            const qint64 discountMinor = minor(*discount);
            Json entry = Json::object();
            entry.get_ref<Json::object_t&>().reserve(8);
            put(entry, "taxId", s(textForm(at(t, tx::taxUuid)).trimmed()));
            const DbValue title = at(t, tx::taxTitle);
            const QString taxKey = live && title.isNull() ? QStringLiteral("UnknownTax") : textForm(title);
            put(entry, "taxTitle", s(taxKey));
            put(entry, "taxDescription", asStored(at(t, tx::taxDescription)));
            put(entry, "taxPercentage", asStored(at(t, tx::taxPercentage)));
            put(entry, "taxAmount", amountMinor);
            put(entry, "taxDiscountAmount", discountMinor);
            itemTotalTax += amountMinor;
            lineTax += *amount;
            Json first = entry;
            first["itemId"] = asStored(at(t, tx::itemId));
            if (live)
                put(entry, "localItemId", asStored(at(t, tx::localItemId)));
            adds.push_back({taxKey, std::move(first), amountMinor, discountMinor});
            taxes.push_back(std::move(entry));
        }

        auto found = rowId.isNull() ? optionsByLine.constEnd() : optionsByLine.constFind(rowId.toInt(-1));
        auto groups = optionGroupsOf(found == optionsByLine.constEnd() ? none : *found, groupCache,
                                     live ? QStringLiteral("OrderJsonBuilder.constructOrderJson1.decodeOptionItems")
                                          : QStringLiteral("OrderJsonBuilder.syncConstructOrderJson1.decodeOptionItems"),
                                     groupDefinition);
        if (!groups)
            return groups.error();

        const QString itemUuid = txt(line, oi::itemUuid);
        const DbValue itemUuidValue = at(line, oi::itemUuid);
        Json l = Json::object();
        l.get_ref<Json::object_t&>().reserve(48);
        put(l, "createdAtTimestamp", integerOf(at(line, oi::createdAt)));
        put(l, "modifiedAtTimestamp", integerOf(at(line, oi::modifiedAt)));
        put(l, "orderPunchTimeStamp", integerOf(at(line, oi::punchAt)));
        put(l, "orderCreatedByUserUuid", s(txt(line, oi::orderCreatedByUserUuid)));
        put(l, "itemId", itemUuid.isEmpty() ? Json(nullptr) : Json(s(itemUuid)));
        put(l, "localItemId", textOrNull(line, oi::localItemId));
        put(l, "itemDetail", parentDetail(itemUuidValue.isNull() ? Json("item-000") : Json(nullptr), s(txt(line, oi::itemTitle))));
        put(l, "parentCategoryId", textOrNull(line, oi::parentCategoryId));
        const QString parentTitle = txt(line, oi::parentTitle);
        put(l, "parentCategoryDetail",
            parentDetail("", !parentTitle.isEmpty() && !itemUuid.isEmpty() ? s(parentTitle) : std::string("Miscellaneous")));
        put(l, "subCategoryId", textOrNull(line, oi::subCategoryId));
        put(l, "subCategoryDetail", parentDetail("", asStored(at(line, oi::subTitle))));
        const bool voided = txt(line, oi::deleteFlag) == QLatin1String("true");
        const DbValue status = at(line, oi::orderItemStatus);
        put(l, "orderItemStatus", voided ? Json("Deleted") : live && status.isNull() ? Json("Pending") : asStored(status));
        // The open order's builder writes the quantity as a real number (2 as 2.0).
        const DbValue quantity = at(line, oi::quantity);
        put(l, "quantity", live ? Json(numberOf(quantity).value_or(1.0)) : asStored(quantity));
        put(l, "pack", txt(line, oi::pack) == QLatin1String("true"));
        const QString itemType = txt(line, oi::itemType);
        put(l, "itemType", itemType.isEmpty() ? std::string("Recipe") : s(itemType));
        put(l, "title", s(txt(line, oi::itemTitle)));
        put(l, "description", s(txt(line, oi::description)));
        put(l, "vegNonVeg", textOrNull(line, oi::vegNonVeg));
        put(l, "imageSize", "NONE");
        put(l, "itemImageUrl", s(txt(line, oi::itemImageUrl)));
        const DbValue urls = at(line, oi::itemImageUrls);
        put(l, "itemImageUrls", urls.isNull() ? Json::array() : asStored(urls));
        put(l, "sticker", s(txt(line, oi::sticker)));
        const DbValue offer = at(line, oi::offerApplicable);
        put(l, "offerApplicable", offer.isNull() ? Json(false) : asStored(offer));
        put(l, "itemSpecialInstruction", s(txt(line, oi::itemSpecialInstruction)));
        put(l, "itemPrice", minor(*price));
        put(l, "maximumRetailPrice", "");
        put(l, "itemSurchargeAmount", minor(lineSurcharge));
        put(l, "itemDiscount", minor(numberOf(at(line, oi::itemDiscount)).value_or(0.0)));
        put(l, "taxes", std::move(taxes));
        put(l, "itemTotalTax", itemTotalTax);
        put(l, "itemTaxDiscount", minor(numberOf(at(line, oi::itemTaxDiscount)).value_or(0.0)));
        put(l, "itemTotalPrice", minor(lineTotal));
        put(l, "removeItemIngredientList", ingredientsOf(at(line, oi::removeItemIngredientList)));
        put(l, "itemCustomizationIds", std::move(groups->ids));
        put(l, "itemCustomizations", std::move(groups->entries));
        const QString variation = txt(line, oi::itemVariationUuid);
        if (!variation.isEmpty()) {
            put(l, "itemVariationUuid", s(variation));
            put(l, "itemVariationTitle", s(txt(line, oi::itemVariationTitle)));
            Json ref = Json::object();
            put(ref, "sequenceNumber", integerOf(at(line, oi::variationSequenceNumber)));
            put(ref, "title", s(txt(line, oi::variationTitle)));
            put(ref, "price", minor(numberOf(at(line, oi::variationPrice)).value_or(0.0)));
            const auto prep = numberOf(at(line, oi::dishPreparationTime));
            put(ref, "dishPreparationTime", prep ? Json(*prep) : Json(nullptr));
            put(l, "itemVariationRef", std::move(ref));
        }
        const DbValue aggregate = at(line, oi::aggregateTaxPercentage);
        put(l, "aggregateTaxPercentage", numberOf(aggregate).value_or(0.0));
        put(l, "itemServeType", s(txt(line, oi::itemServeType)));
        put(l, "printerId", s(txt(line, oi::printerId)));
        const QString kotSend = txt(line, oi::isKotSend);
        const QString kotPrint = txt(line, oi::isKotPrint);
        const QString bumped = txt(line, oi::itemBumped);
        put(l, "isKotSend", kotSend.isEmpty() ? std::string("false") : s(kotSend));
        put(l, "isKotPrint", kotPrint.isEmpty() ? std::string("false") : s(kotPrint));
        put(l, "itemBumped", bumped.isEmpty() ? std::string("false") : s(bumped));
        const DbValue deleteFlag = at(line, oi::deleteFlag);
        put(l, "deleteFlag", deleteFlag.isNull() ? std::string("false") : s(deleteFlag.toString()));
        put(l, "miscellaneousItem", txt(line, oi::miscellaneousItem) == QLatin1String("true"));

        // The line is complete: only now do its amounts join the order's sums.
        for (TaxAdd& add : adds) {
            auto found = taxIndex.find(add.key);
            if (found == taxIndex.end()) {
                Json entry = Json::object();
                for (const char* key : {"taxId", "taxTitle", "taxDescription", "taxPercentage"})
                    entry[key] = add.first[key];
                entry["taxAmount"] = 0.0;
                entry["taxDiscountAmount"] = 0.0;
                entry["itemId"] = add.first["itemId"];
                found = taxIndex.insert(add.key, static_cast<int>(orderTaxes.size()));
                orderTaxes.push_back(std::move(entry));
            }
            Json& entry = orderTaxes[static_cast<size_t>(*found)];
            entry["taxAmount"] = entry["taxAmount"].get<double>() + static_cast<double>(add.amount);
            entry["taxDiscountAmount"] = entry["taxDiscountAmount"].get<double>() + static_cast<double>(add.discount);
        }
        if (liveLine) {
            subTotal += *price;
            surcharge += lineSurcharge;
            liveTax += lineTax;
            liveTotalWithTax += lineTotal;
        }
        itemRequestList.push_back(std::move(l));
        return DbStatus();
        }();
        if (!built) {
            // An order in the background is never sent with a line missing; the open order is,
            // without the line that could not be read.
            if (!live)
                return built.error();
            AppErrors::report(built.error().message, QString(), QStringLiteral("OrderJsonBuilder.processItem"),
                              ErrorSeverity::critical);
        }
    }

    // ---- settlements and status history ----
    const DbRows* settlements = &rows.settlements;
    Json settlementList = Json::array();
    double accountDiscountTotal = 0.0;
    for (const DbRow& r : *settlements) {
        const DbValue created = at(r, st::createdAt);
        const qint64 createdAt = integerOf(created, std::numeric_limits<qint64>::min());
        if (createdAt == std::numeric_limits<qint64>::min())
            return DbError{1, QStringLiteral("Order %1: a settlement time is not a whole number").arg(id)};
        auto amount = numberOf(at(r, st::amount));
        auto cashIn = required(at(r, st::cashIn), QStringLiteral("cashIn"), id);
        auto cashOut = required(at(r, st::cashOut), QStringLiteral("cashOut"), id);
        if (!amount)
            return unreadable(QStringLiteral("a settlement amount"), id);
        if (!cashIn)
            return cashIn.error();
        if (!cashOut)
            return cashOut.error();
        const DbValue accountDiscount = at(r, st::accountDiscountAmount);
        std::optional<double> discount;
        if (!accountDiscount.isNull()) {
            discount = numberOf(accountDiscount);
            if (!discount)
                return unreadable(QStringLiteral("an account discount"), id);
            accountDiscountTotal += *discount;
        }
        auto orEmpty = [&](const char* name) { return s(txt(r, name)); };
        auto nonEmpty = [&](const char* name) {
            const QString t = txt(r, name).trimmed();
            return t.isEmpty() || t == QLatin1String("null") ? QString() : t;
        };
        Json e = Json::object();
        const DbValue seq = at(r, st::seqId);
        e["seqId"] = seq.isNull() ? Json(0) : asStored(seq);
        e["createdAtTimestamp"] = createdAt;
        e["settlementSection"] = orEmpty(st::settlementSection);
        e["settlementType"] = orEmpty(st::settlementType);
        if (txt(r, st::settlementType) == QLatin1String("Other"))
            e["otherSettlementType"] = orEmpty(st::otherSettlementType);
        e["amount"] = minor(*amount);
        e["paymentTransactionId"] = orEmpty(st::paymentTransactionId);
        // The back office knows an account by its own id once it has numbered it.
        const QString localAccount = txt(r, st::accountId);
        e["accountId"] = txt(r, st::settlementType) == QLatin1String("Account") && rows.serverAccountIds.contains(localAccount)
                             ? s(rows.serverAccountIds.value(localAccount))
                             : orEmpty(st::accountId);
        e["accountTransactionId"] = orEmpty(st::accountTransactionId);
        e["complementaryHead"] = orEmpty(st::complementaryHead);
        e["complementaryNote"] = orEmpty(st::complementaryNote);
        e["orderId"] = s(id);
        e["paymentStatus"] = orEmpty(st::paymentStatus);
        e["localOrderItemIds"] = listOfTexts(at(r, st::localOrderItemIds));
        e["localOrderItemQuantities"] = quantitySharesOf(at(r, st::localOrderItemQuantities));
        e["cashIn"] = minor(*cashIn);
        e["cashOut"] = minor(*cashOut);
        const QString device = nonEmpty(st::deviceId);
        e["deviceId"] = s(device.isEmpty() ? ctx.serverDeviceId : device);
        e["employeeUuid"] = s(nonEmpty(st::employeeUuid));
        e["accountDiscountAmount"] = discount ? Json(minor(*discount)) : Json(nullptr);
        settlementList.push_back(std::move(e));
    }
    Json statusLogs = Json::array();
    for (const DbRow& r : rows.statusLogs) {
        Json e = Json::object();
        e["sequenceNumber"] = asStored(r.value(QStringLiteral("sequenceNumber")));
        e["orderStatus"] = asStored(r.value(QStringLiteral("orderStatus")));
        e["modifiedAtTimestamp"] = asStored(r.value(QStringLiteral("modifiedAtTimestamp")));
        statusLogs.push_back(std::move(e));
    }

    // ---- totals ----
    DbResult<double> coupon = required(at(o, ot::couponDiscountAmount), QStringLiteral("couponDiscountAmount"), id);
    DbResult<double> tip = required(at(o, ot::tipAmount), QStringLiteral("tipAmount"), id);  // a missing tip is 0
    std::optional<double> tipRate = numberOf(at(o, ot::tipPercentage));
    // The open order's payment screen holds its coupon and tip before they are stored.
    if (live && live->couponDiscountAmount)
        coupon = *live->couponDiscountAmount;
    if (live && live->tipAmount)
        tip = money::fixed(*live->tipAmount, 2, money::Rounding::decimal) == QLatin1String("0.00") ? 0.0 : *live->tipAmount;
    if (live && live->tipPercentage)
        tipRate = live->tipPercentage;
    if (!coupon)
        return coupon.error();
    if (!tip)
        return tip.error();
    const qint64 subTotalMinor = minor(subTotal);
    const qint64 surchargeMinor = minor(surcharge);
    const qint64 orderTotal = subTotalMinor + minor(*tip) + surchargeMinor + minor(liveTax) - minor(*coupon)
                              - minor(accountDiscountTotal);
    const double netTax = NetGst::compute(NetGst::accountDiscountOf(*settlements), liveTotalWithTax, *coupon, subTotal,
                                          surcharge, liveTax, *tip, tipRate.value_or(0.0));

    const QString tableUuid = txt(o, ot::tableUuid).trimmed();
    const QString currentTable = ctx.currentTableUuid.trimmed();
    const QString customerName = txt(o, ot::customerName);
    QString tabName = customerName;
    if (tabName.isEmpty() && customer.is_object() && customer["firstName"].is_string())
        tabName = QString::fromStdString(customer["firstName"].get<std::string>());

    Json currency = Json::object();
    if (hasCurrency) {
    currency["uuid"] = asStored(at(cur, db::currencyTable::uuid));
    currency["currencyTitle"] = asStored(at(cur, db::currencyTable::currencyTitle));
    currency["currencySubUnitTitle"] = asStored(at(cur, db::currencyTable::currencySubUnitTitle));
    currency["unitSubdivision"] = asStored(subdivision);
    currency["currencyCode"] = asStored(at(cur, db::currencyTable::currencyCode));
    currency["currencySymbol"] = s(ctx.currencySymbol);
    currency["roundOffFactor"] = asStored(at(cur, db::currencyTable::roundOffFactor));
    }

    Json j = Json::object();
    j["mobileNumber"] = s(txt(o, ot::mobileNumber));
    j["tokenNumber"] = s(txt(o, ot::tokenNumber));
    j["localOrderId"] = asStored(at(o, ot::orderId));
    j["posOrderId"] = s(textForm(at(o, ot::sno)));
    j["orderId"] = textOrNull(o, ot::orderId1);
    const QString invoice = txt(o, ot::fyInvoiceNumber).trimmed();
    j["fyInvoiceNumber"] = invoice.isEmpty() ? Json(nullptr) : Json(s(txt(o, ot::fyInvoiceNumber)));
    j["orderSyncedDateTimestamp"] = integerOf(at(o, ot::orderSyncedAtTimestamp));
    j["createdAtTimestamp"] = integerOf(at(o, ot::createdAt));
    j["modifiedAtTimestamp"] = integerOf(at(o, ot::modifiedAt));
    j["currencyDetail"] = std::move(currency);
    j["tableId"] = !tableUuid.isEmpty() ? Json(s(tableUuid)) : !currentTable.isEmpty() ? Json(s(currentTable)) : Json(nullptr);
    j["tableDetail"] = parentDetail("", s(ctx.currentTableTitle));
    const QString orderType = txt(o, ot::orderType);
    j["orderType"] = orderType.isEmpty() ? std::string("DineIn") : s(orderType);
    j["deliveryProvider"] = s(txt(o, ot::deliveryProvider));
    j["orderStatus"] = asStored(at(o, ot::orderStatus));
    j["pointOfSell"] = asStored(at(o, ot::pointOfSale));
    j["orderStatusLogs"] = std::move(statusLogs);
    j["tabName"] = s(tabName);
    const DbValue covers = at(o, ot::covers);
    j["covers"] = covers.isNull() ? Json(0) : asStored(covers);
    j["specialInstruction"] = live && !live->specialInstruction.isEmpty() ? s(live->specialInstruction)
                                                                           : s(txt(o, ot::cookingInstruction));
    j["tableInstruction"] = s(txt(o, ot::tableInstruction));
    j["orderSubTotal"] = subTotalMinor;
    j["orderTaxes"] = std::move(orderTaxes);
    j["orderTaxTotal"] = minor(netTax);
    j["orderTaxDiscountAmount"] = asStored(at(o, ot::orderTaxDiscountAmount));
    j["couponCodeId"] = textOrNull(o, ot::couponCodeUuid);
    // The order being paid names no coupon with null; the stored-rows copy with an empty text.
    const QString couponCode = txt(o, ot::couponCode);
    j["couponCode"] = live && couponCode.isEmpty() ? Json(nullptr) : Json(s(couponCode));
    j["discountType"] = asStored(at(o, ot::discountType));
    j["discountValue"] = asStored(at(o, ot::discountValue));
    j["couponDiscountAmount"] = minor(*coupon);
    j["orderRoundOffAmount"] = asStored(at(o, ot::orderRoundOffAmount));
    j["orderTotal"] = orderTotal;
    j["complementary"] = txt(o, ot::complementary) == QLatin1String("true");
    j["complementaryHeadNote"] = asStored(at(o, ot::complementaryHeadNote));
    j["orderSettledDateTimestamp"] = integerOf(at(o, ot::orderSettledDateTime));
    j["orderBillSettlementList"] = std::move(settlementList);
    j["splitCount"] = integerOf(at(o, ot::splitCount));
    j["orderBillPrintCount"] = asStored(at(o, ot::orderBillPrintCount));
    if (live)
        j["orderRejectionCancellationNote"] =
            live->cancellationNote.isEmpty() ? Json(nullptr) : Json(s(live->cancellationNote));
    else
        j["orderRejectionCancellationNote"] = asStored(at(o, ot::orderRejectionCancellationNote));
    j["paymentStatus"] = asStored(at(o, ot::paymentStatus));
    j["itemRequestList"] = std::move(itemRequestList);
    j["schedule"] = txt(o, ot::isOrderSchedule) == QLatin1String("true");
    j["tipAmount"] = minor(*tip);
    j["tip"] = ctx.tipEnabled;
    j["tipTaxTitle"] = s(ctx.tipTaxTitle);
    j["tipPercentage"] = tipRate.value_or(0.0);
    j["scheduleDateTimestamp"] = integerOf(at(o, ot::scheduleDateTimestamp));
    j["orderSettleByEmployeeUuid"] = live ? Json(s(live->employeeUuid)) : asStored(at(o, ot::empUuid));
    if (live) {
        j["orderSyncedAtTimestamp"] = j["orderSyncedDateTimestamp"];
        j["holidaySurchargeId"] = live->holidaySurchargeId.isEmpty() ? Json(nullptr) : Json(s(live->holidaySurchargeId));
    }
    j["orderSurchargeAmount"] = surchargeMinor;
    j["customerDetail"] = customer;
    j["deliveryAddressDetail"] = orderType == QLatin1String("HomeDelivery") ? address : Json(nullptr);
    return std::optional<Json>(std::move(j));
}

DbResult<std::optional<Json>> buildOrderJson(SqliteConnection& c, const QString& id, const StoredOrderContext& ctx,
                                             const LiveOrderValues* live)
{
    auto rows = data::readOrderRows(c, id);
    if (!rows)
        return rows.error();
    if (!rows->has_value())
        return std::optional<Json>();
    return jsonOfRows(c, id, **rows, ctx, live);
}

}  // namespace

DbResult<std::optional<Json>> buildStoredOrderJson(SqliteConnection& c, const QString& id, const StoredOrderContext& ctx)
{
    return buildOrderJson(c, id, ctx, nullptr);
}

DbResult<std::optional<Json>> buildLiveOrderJson(SqliteConnection& c, const QString& id, const StoredOrderContext& ctx,
                                                 const LiveOrderValues& live)
{
    return buildOrderJson(c, id, ctx, &live);
}

QCoro::Task<DbResult<std::optional<Json>>> storedOrderJson(QString localOrderId, StoredOrderContext context,
                                                           DatabaseHelper* helper)
{
    DatabaseHelper& h = helper ? *helper : DatabaseHelper::instance();
    auto job = [localOrderId, context](SqliteConnection& c) { return buildStoredOrderJson(c, localOrderId, context); };
    co_return co_await data::runJob(h, job);
}

QCoro::Task<StoredOrderContext> currentStoredOrderContext()
{
    StoredOrderContext ctx;
    ctx.serverDeviceId = Session::instance().serverDeviceId;
    data::OrderRowsRepository repository(DatabaseHelper::instance());
    const data::OrderBuildSettings settings = co_await repository.buildSettings();
    if (!settings.restaurantJson.isEmpty()) {
        const QByteArray utf8 = settings.restaurantJson.toUtf8();
        const JsonReadResult read = readBoundedJson(utf8);
        if (read.ok() && read->is_object()) {
            const Json& r = *read;
            if (r.contains("tip") && r["tip"].is_boolean())
                ctx.tipEnabled = r["tip"].get<bool>();
            if (r.contains("tipTaxTitle") && r["tipTaxTitle"].is_string())
                ctx.tipTaxTitle = QString::fromStdString(r["tipTaxTitle"].get<std::string>());
        }
    }
    ctx.currencySymbol = settings.currencySymbol;
    co_return ctx;
}

}  // namespace tabrune::order_sync
