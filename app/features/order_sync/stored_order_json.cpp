/*
 * Turns one order's local rows into the JSON object that goes up to the back office, either from
 * the stored rows alone or with the open order's screen values laid over them. Both ways meet in
 * buildOrderJson, which reads the rows, and jsonOfRows, which settles the currency first because
 * the money conversions depend on it. Customer, lines, settlements, figures and table title
 * follow, and orderJson writes them out; the figures come after the lines and settlements since
 * they are summed from both. A null `live` pointer means a background order, which is built
 * strictly: an unreadable line or currency ends the build. An empty optional is no error but says
 * there is nothing to send yet, because the order row or, for a background order, the currency row
 * is not there.
 */
#include "features/order_sync/stored_order_json.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/session/session.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"
#include "features/cart/cart_line.h"
#include "features/cart/item_variation.h"
#include "shared/pricing/net_gst.h"
#include "shared/format/format_utils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace tabrune::order_sync {

namespace {

namespace ot = db::OrderTable;
namespace oi = db::OrderItemTable;
namespace tx = db::ItemTaxTable;
namespace st = db::OrderBillSettlement;

// Rows give UTF-16 QStrings while the JSON library holds UTF-8 std::strings, so texts pass through
// here before they are put into an object.
std::string s(const QString& t) { return t.toStdString(); }

using order_json::at;
using order_json::listOfTexts;
using order_json::OptionGroupCache;
using order_json::optionGroupsOf;

// The value's text; null gives an empty text.
QString txt(const DbRow& row, const char* name) { return at(row, name).toString(); }

// The value's text form; null gives "null".
QString textForm(const DbValue& v) { return v.isNull() ? QStringLiteral("null") : v.toString(); }

// Used where a column goes up without conversion. An amount written this way, such as
// orderRoundOffAmount, does not pass through Currency::minor and so is not turned into minor units
// here.
Json asStored(const DbValue& v) { return asStoredJson(v); }

// Null and empty text both become JSON null. The text is not trimmed, so one made of spaces still
// goes up as it is.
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
    // What is not held as an integer is parsed from its text: " 42 " gives 42, while "4.5", an
    // empty text or a null gives the fallback. Callers that must tell an unreadable value from a
    // real 0 pass their own fallback.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

// A number from the value (a text parsed); none when it does not read.
std::optional<double> numberOf(const DbValue& v)
{
    if (auto i = v.integer())
        return static_cast<double>(*i);
    // JSON has no form for infinity or NaN, so a real that is not finite counts as unreadable.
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

// Both texts go in through one arg call, so a "%2" inside the order id is not taken for a
// placeholder.
DbError unreadable(const QString& what, const QString& orderId)
{
    return DbError{1, QStringLiteral("Order %1: %2 is not a number").arg(orderId, what)};
}

// A number that must read; a missing one counts `missing`.
DbResult<double> required(const DbValue& v, const QString& what, const QString& orderId, double missing = 0.0)
{
    // Null and blank text count as missing and give `missing`; a value that is there but does not
    // parse is an error. A null taxAmount thus gives 0, "1.50" gives 1.5 and "abc" is refused, so
    // a damaged amount is not sent as zero.
    if (v.isNull() || (v.isText() && v.toString().trimmed().isEmpty()))
        return missing;
    auto n = numberOf(v);
    if (!n)
        return unreadable(what, orderId);
    return *n;
}

// Takes Json rather than text so that a caller can pass null for either half. The table and
// category details use it with an empty uuid and a title.
Json parentDetail(const Json& uuid, const Json& title)
{
    Json d = Json::object();
    d["parentUuid"] = uuid;
    d["parentTitle"] = title;
    return d;
}

// Reads the stored JSON text of quantity shares. A text that does not parse or is not an array
// gives an empty list, and a bad element is dropped alone:
// [{"localOrderItemId":"a","quantity":2},{"localOrderItemId":"b"}] keeps just "a". The two known
// keys are copied, so anything else in an element does not go up.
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
        // A share without a quantity reads as 0 and falls to the next check together with zero and
        // negative ones. The type is tested before get<double>, which throws on a text.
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

// The order's customer and delivery address as their records write them (the records read the
// local rows through their row readers): a creation time goes up as a number or null, a
// coordinate as a number. A row that does not read as its record is left out and reported, so
// the order itself still goes up.
template <class Record>
Json recordOfRow(const std::optional<DbRow>& row, const char* what)
{
    // No row is an ordinary case, such as an order without a customer: it gives null and is not
    // reported, unlike a row that fails to read.
    if (!row)
        return nullptr;
    try {
        return Record::fromJson1(*row).toJson();
    } catch (const records::RecordReadError& e) {
        AppErrors::report(e.message(), QString(), QStringLiteral("OrderJsonBuilder.") + QLatin1String(what),
                          ErrorSeverity::recoverable);
        return nullptr;
    }
}

Json customerDetailOf(const std::optional<DbRow>& row)
{
    return recordOfRow<records::customer::CustomerModel>(row, "customerDetail");
}

// The address is read for every order type, so a bad row is reported even when orderJson then
// writes null because the order is not a home delivery.
Json addressDetailOf(const std::optional<DbRow>& row)
{
    return recordOfRow<records::customer::AddressModel>(row, "deliveryAddressDetail");
}

// Appends a key the object does not hold yet, without the search `operator[]` makes (an order of
// a hundred lines writes some five thousand keys).
void put(Json& object, const char* key, Json value)
{
    // Calls emplace_back of the vector beneath the ordered object, since the object's own
    // insertion looks for the key first. The caller has to know that the key is new: a repeated
    // one would leave two entries of the same name in the sent object.
    object.get_ref<Json::object_t&>().Json::object_t::Container::emplace_back(key, std::move(value));
}

// ---- currency ----

// The order's currency: its row when stored, and how an amount goes to its whole minor units.
struct Currency {
    // False just for an open order built without a currency row; detail then gives an empty
    // object, while amounts are still converted.
    bool known = false;
    DbRow row;
    DbValue subdivision;
    qint64 multiplier = 0;  // below 1 converts with 100 (never with 1)

    // With a multiplier of 100, an amount of 12.5 becomes 1250. Figures that must agree with each
    // other have to be converted at the same step, since converting a sum can round differently
    // from summing converted parts.
    qint64 minor(double amount) const { return Utils::convertToPaisa(multiplier, amount); }

    Json detail(const StoredOrderContext& ctx) const
    {
        // The symbol comes from the context and not from the row, and unitSubdivision goes up as
        // stored, not as the clamped multiplier used for the conversion.
        Json d = Json::object();
        if (!known)
            return d;
        d["uuid"] = asStored(at(row, db::currencyTable::uuid));
        d["currencyTitle"] = asStored(at(row, db::currencyTable::currencyTitle));
        d["currencySubUnitTitle"] = asStored(at(row, db::currencyTable::currencySubUnitTitle));
        d["unitSubdivision"] = asStored(subdivision);
        d["currencyCode"] = asStored(at(row, db::currencyTable::currencyCode));
        d["currencySymbol"] = s(ctx.currencySymbol);
        d["roundOffFactor"] = asStored(at(row, db::currencyTable::roundOffFactor));
        return d;
    }
};

// The stored currency, or none when an order in the background must wait until it is known (the
// open order is built without a currency row too, with an empty currency object).
DbResult<std::optional<Currency>> currencyOf(SqliteConnection& c, const LiveOrderValues* live)
{
    auto stored = data::currencyRow(c);
    if (!stored)
        return stored.error();
    // The empty optional travels up through jsonOfRows to the caller as "no JSON yet", which it
    // can tell apart from a failed read.
    if (!stored->has_value() && !live)
        return std::optional<Currency>();
    Currency currency;
    currency.known = stored->has_value();
    if (currency.known) {
        currency.row = **stored;
        currency.subdivision = at(currency.row, db::currencyTable::unitSubdivision);
    }
    // The fallback of -1 marks a subdivision that is null or not a whole number. A null one is
    // accepted and clamped to 0, which converts with 100. A text such as "abc" stops a background
    // order, because its amounts could go up in the wrong unit, but is clamped to 0 as well for
    // the open order.
    const qint64 multiplier = integerOf(currency.subdivision, -1);
    if (multiplier < 0 && !currency.subdivision.isNull() && !live)
        return DbError{1, QStringLiteral("The currency's unit subdivision is not a whole number")};
    currency.multiplier = std::max<qint64>(multiplier, 0);
    return std::optional<Currency>(std::move(currency));
}

// ---- lines ----

// Every tax row and option row of the order's lines, grouped once and handed to each line: the
// tax rows by the line's local id, the option rows by its row id.
class LineRows {
public:
    // The ids of the order's lines are collected first, so a tax or option row that belongs to
    // none of them is left out. Rows keep their read order within a group, and that becomes the
    // order of the entries in the line's JSON.
    explicit LineRows(const data::OrderRows& rows)
    {
        QSet<QString> localIds;
        QSet<qint64> rowIds;
        for (const DbRow& line : rows.lines) {
            const DbValue& local = at(line, oi::localItemId);
            if (!local.isNull())
                localIds.insert(local.toString());
            const DbValue& rowId = at(line, oi::itemId);
            // The grouping and the lookup in optionsOf use the same toInt(-1), so both sides
            // arrive at the same key for the same stored value. Changing one alone would detach
            // options from their lines.
            if (!rowId.isNull())
                rowIds.insert(rowId.toInt(-1));
        }
        for (const DbRow& r : rows.lineTaxes) {
            const DbValue& local = at(r, tx::localItemId);
            if (!local.isNull() && localIds.contains(local.toString()))
                taxes_[local.toString()].push_back(r);
        }
        for (const DbRow& r : rows.lineOptions) {
            const DbValue rowId = r.value(QStringLiteral("itemId"));
            if (!rowId.isNull() && rowIds.contains(rowId.toInt(-1)))
                options_[rowId.toInt(-1)].push_back(r);
        }
    }

    // Returns a reference into this object, valid as long as the LineRows lives, since the groups
    // do not change after the constructor. A line without a local id or without tax rows gets the
    // shared empty list.
    const std::vector<DbRow>& taxesOf(const DbRow& line) const
    {
        const DbValue local = at(line, oi::localItemId);
        auto found = local.isNull() ? taxes_.constEnd() : taxes_.constFind(local.toString());
        return found == taxes_.constEnd() ? none_ : *found;
    }

    const std::vector<DbRow>& optionsOf(const DbRow& line) const
    {
        const DbValue rowId = at(line, oi::itemId);
        auto found = rowId.isNull() ? options_.constEnd() : options_.constFind(rowId.toInt(-1));
        return found == options_.constEnd() ? none_ : *found;
    }

private:
    QHash<QString, std::vector<DbRow>> taxes_;
    QHash<qint64, std::vector<DbRow>> options_;
    // Returned by reference for a line with no rows, so it has to be a member; a temporary would
    // be gone before the caller reads it.
    const std::vector<DbRow> none_;
};

// One tax row of a line as the order's tax list takes it, keyed by its title.
struct TaxShare {
    QString key;
    Json first;  // the entry with its line's row id, for a title the list does not hold yet
    // In minor units, converted row by row before anything is summed. The line's itemTotalTax and
    // the order's tax list both add up these figures.
    qint64 amount = 0;
    qint64 discount = 0;
};

// A line as the upload carries it, with what it adds to the order.
struct BuiltLine {
    Json json;
    std::vector<TaxShare> taxes;
    money::LineAmounts amounts;  // price, surcharge and tax rows as stored; voided adds nothing
    // The stored itemTotalPrice in major units, 0 when it does not read. It is converted for the
    // line's own JSON, while the order's net tax works on the plain value.
    double totalWithTax = 0.0;
};

// Builds the order's lines one at a time, each from its row, its tax rows and its option rows.
class LineBuilder {
public:
    // Keeps references to the order id and the currency, and the lookup holds the connection by
    // reference, so all three must outlive the builder. One builder serves all lines of an order,
    // which lets them share its caches.
    LineBuilder(SqliteConnection& c, const QString& orderId, const Currency& currency, const LiveOrderValues* live)
        : orderId_(orderId), currency_(currency), live_(live),
          groupDefinition_([&c](const QString& uuid) { return data::optionGroupRow(c, uuid); })
    {
    }

    // Price, taxes and option groups are read before any JSON is written, so a failure in one of
    // them leaves no half-built line. taxesOf has to run before lineJson, because it fills the tax
    // shares that lineJson sums. Surcharge and total are more lenient than the price: an
    // unreadable one counts 0.
    DbResult<BuiltLine> build(const DbRow& line, const LineRows& lineRows)
    {
        BuiltLine built;
        auto price = required(at(line, oi::itemPrice), QStringLiteral("itemPrice"), orderId_);
        if (!price)
            return price.error();
        auto taxes = taxesOf(lineRows.taxesOf(line), built);
        if (!taxes)
            return taxes.error();
        auto groups = optionGroupsOf(lineRows.optionsOf(line), groupCache_,
                                     live_ ? QStringLiteral("OrderJsonBuilder.constructOrderJson1.decodeOptionItems")
                                           : QStringLiteral("OrderJsonBuilder.syncConstructOrderJson1.decodeOptionItems"),
                                     groupDefinition_);
        if (!groups)
            return groups.error();
        built.amounts.amount = *price;
        built.amounts.surcharge = numberOf(at(line, oi::itemSurchargeAmount)).value_or(0.0);
        built.amounts.voided = txt(line, oi::deleteFlag) != QLatin1String("false");
        built.totalWithTax = numberOf(at(line, oi::itemTotalPrice)).value_or(0.0);
        built.json = lineJson(line, built, std::move(*taxes), std::move(*groups));
        return built;
    }

private:
    // The line's tax entries; each row's amount joins `built`'s tax and its tax shares.
    DbResult<Json> taxesOf(const std::vector<DbRow>& rows, BuiltLine& built) const
    {
        Json taxes = Json::array();
        for (const DbRow& t : rows) {
            auto amount = required(at(t, tx::taxAmount), QStringLiteral("taxAmount"), orderId_);
            auto discount = required(at(t, tx::taxDiscountAmount), QStringLiteral("taxDiscountAmount"), orderId_);
            if (!amount)
                return amount.error();
            if (!discount)
                return discount.error();
            const qint64 amountMinor = currency_.minor(*amount);
            const qint64 discountMinor = currency_.minor(*discount);
            Json entry = Json::object();
            // Room for all keys of an entry up front, so that appending with put does not have to
            // move the ones already written.
            entry.get_ref<Json::object_t&>().reserve(8);
            put(entry, "taxId", s(textForm(at(t, tx::taxUuid)).trimmed()));
            const DbValue title = at(t, tx::taxTitle);
            // The title written is also the key of the order's tax list. Taxes without a title
            // therefore fall together into one entry, named "UnknownTax" for the open order and
            // "null" for a stored one.
            const QString taxKey = live_ && title.isNull() ? QStringLiteral("UnknownTax") : textForm(title);
            put(entry, "taxTitle", s(taxKey));
            put(entry, "taxDescription", asStored(at(t, tx::taxDescription)));
            put(entry, "taxPercentage", asStored(at(t, tx::taxPercentage)));
            put(entry, "taxAmount", amountMinor);
            put(entry, "taxDiscountAmount", discountMinor);
            // The plain amount is summed here, not the minor one, because figuresOf converts the
            // order's tax once after summing. Through rounding, orderTaxTotal can therefore differ
            // slightly from the sum of the lines' itemTotalTax.
            built.amounts.tax += *amount;
            // The copy is taken before localItemId is added: the row id goes to the order's tax
            // list alone, and the local id to the line's own entry alone.
            Json first = entry;
            first["itemId"] = asStored(at(t, tx::itemId));
            if (live_)
                put(entry, "localItemId", asStored(at(t, tx::localItemId)));
            built.taxes.push_back({taxKey, std::move(first), amountMinor, discountMinor});
            taxes.push_back(std::move(entry));
        }
        return taxes;
    }

    // Writes the line with put, which does not look for repeats. A key added here must therefore
    // be neither one already written nor one that the variation brings along.
    Json lineJson(const DbRow& line, const BuiltLine& built, Json taxes, order_json::OptionGroups groups)
    {
        // Adds the converted rows, so the figure equals the sum of the taxAmount values in this
        // line's "taxes": rows of 105 and 45 give 150.
        qint64 itemTotalTax = 0;
        for (const TaxShare& share : built.taxes)
            itemTotalTax += share.amount;
        const QString itemUuid = txt(line, oi::itemUuid);
        const DbValue itemUuidValue = at(line, oi::itemUuid);
        Json l = Json::object();
        // Room for the forty-odd fixed keys, so the appends do not keep moving the entries; the
        // keys of a variation may still make it grow.
        l.get_ref<Json::object_t&>().reserve(48);
        put(l, "createdAtTimestamp", integerOf(at(line, oi::createdAt)));
        put(l, "modifiedAtTimestamp", integerOf(at(line, oi::modifiedAt)));
        put(l, "orderPunchTimeStamp", integerOf(at(line, oi::punchAt)));
        put(l, "orderCreatedByUserUuid", s(txt(line, oi::orderCreatedByUserUuid)));
        put(l, "itemId", itemUuid.isEmpty() ? Json(nullptr) : Json(s(itemUuid)));
        put(l, "localItemId", textOrNull(line, oi::localItemId));
        // Only a null item uuid gives "item-000" as the parent uuid. A stored one, even an empty
        // text, gives null there.
        put(l, "itemDetail", parentDetail(itemUuidValue.isNull() ? Json("item-000") : Json(nullptr), s(txt(line, oi::itemTitle))));
        put(l, "parentCategoryId", textOrNull(line, oi::parentCategoryId));
        const QString parentTitle = txt(line, oi::parentTitle);
        // The stored category title is used only when the line also names an item; a line without
        // an item uuid goes under "Miscellaneous" even if it has a title.
        put(l, "parentCategoryDetail",
            parentDetail("", !parentTitle.isEmpty() && !itemUuid.isEmpty() ? s(parentTitle) : std::string("Miscellaneous")));
        put(l, "subCategoryId", textOrNull(line, oi::subCategoryId));
        put(l, "subCategoryDetail", parentDetail("", asStored(at(line, oi::subTitle))));
        const bool voided = txt(line, oi::deleteFlag) == QLatin1String("true");
        const DbValue status = at(line, oi::orderItemStatus);
        // A voided line is sent as "Deleted" whatever status its row holds. After that, a null
        // status becomes "Pending" for the open order and stays null for a stored one.
        put(l, "orderItemStatus", voided ? Json("Deleted") : live_ && status.isNull() ? Json("Pending") : asStored(status));
        // The open order's builder writes the quantity as a real number (2 as 2.0).
        const DbValue quantity = at(line, oi::quantity);
        // A quantity that does not read counts 1.0 for the open order, whereas a stored order
        // sends the column's value unchanged.
        put(l, "quantity", live_ ? Json(numberOf(quantity).value_or(1.0)) : asStored(quantity));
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
        // Taken from built.amounts rather than read again, so the order's subtotal and surcharge
        // are summed from the same figures this line shows.
        put(l, "itemPrice", currency_.minor(built.amounts.amount));
        put(l, "maximumRetailPrice", "");
        put(l, "itemSurchargeAmount", currency_.minor(built.amounts.surcharge));
        put(l, "itemDiscount", currency_.minor(numberOf(at(line, oi::itemDiscount)).value_or(0.0)));
        put(l, "taxes", std::move(taxes));
        put(l, "itemTotalTax", itemTotalTax);
        put(l, "itemTaxDiscount", currency_.minor(numberOf(at(line, oi::itemTaxDiscount)).value_or(0.0)));
        put(l, "itemTotalPrice", currency_.minor(built.totalWithTax));
        put(l, "removeItemIngredientList", ingredientsOf(at(line, oi::removeItemIngredientList)));
        put(l, "itemCustomizationIds", std::move(groups.ids));
        put(l, "itemCustomizations", std::move(groups.entries));
        // A line carries a variation when it names the one chosen, with or without the
        // variation's uuid (a copy from the back office may have none).
        if (!txt(line, oi::variationTitle).isEmpty()) {
            // The object needs a name of its own, because items() only refers to it and the loop
            // moves the values out. It gets the order's multiplier so that its prices are
            // converted in the same unit as the line's.
            Json variation = LineVariation::syncKeysForRow(cartline::rowMapOf(line), currency_.multiplier);
            for (auto& [key, value] : variation.items())
                put(l, key.c_str(), std::move(value));
        }
        const DbValue aggregate = at(line, oi::aggregateTaxPercentage);
        put(l, "aggregateTaxPercentage", numberOf(aggregate).value_or(0.0));
        put(l, "itemServeType", s(txt(line, oi::itemServeType)));
        put(l, "printerId", s(txt(line, oi::printerId)));
        const QString kotSend = txt(line, oi::isKotSend);
        const QString kotPrint = txt(line, oi::isKotPrint);
        const QString bumped = txt(line, oi::itemBumped);
        // These flags go up as the texts "true" and "false", with an empty column counting as
        // "false", while "pack" and "miscellaneousItem" are real JSON booleans.
        put(l, "isKotSend", kotSend.isEmpty() ? std::string("false") : s(kotSend));
        put(l, "isKotPrint", kotPrint.isEmpty() ? std::string("false") : s(kotPrint));
        put(l, "itemBumped", bumped.isEmpty() ? std::string("false") : s(bumped));
        const DbValue deleteFlag = at(line, oi::deleteFlag);
        put(l, "deleteFlag", deleteFlag.isNull() ? std::string("false") : s(deleteFlag.toString()));
        put(l, "miscellaneousItem", txt(line, oi::miscellaneousItem) == QLatin1String("true"));
        return l;
    }

    // Lines often share the same removed-ingredient text: each text is read once.
    Json ingredientsOf(const DbValue& v)
    {
        // The cache is keyed by text, so a value of another kind is read directly.
        if (!v.isText())
            return removedIngredientsFromRow(v);
        const QString text = v.toString();
        auto known = ingredientLists_.constFind(text);
        if (known == ingredientLists_.constEnd())
            known = ingredientLists_.insert(text, removedIngredientsFromRow(v));
        // Returns a copy, so each line owns its list and the cached one stays intact for the next
        // line with the same text.
        return *known;
    }

    const QString& orderId_;
    const Currency& currency_;
    const LiveOrderValues* live_;
    const order_json::OptionGroupLookup groupDefinition_;
    // Handed to optionGroupsOf with each line, so what it keeps from one line is there for the
    // next; it ends with the builder, after one order.
    OptionGroupCache groupCache_;
    QHash<QString, Json> ingredientLists_;
};

// ---- the order's tax list ----

// One entry per tax title over every line built (voided ones too), amounts summed as reals.
class OrderTaxList {
public:
    // Titles decide what is merged. Two lines with a "GST" share of 150 and 50 give one entry with
    // 200.0, and its id, description, percentage and itemId are those of the share that came
    // first.
    void add(const std::vector<TaxShare>& shares)
    {
        for (const TaxShare& add : shares) {
            auto found = index_.find(add.key);
            if (found == index_.end()) {
                Json entry = Json::object();
                for (const char* key : {"taxId", "taxTitle", "taxDescription", "taxPercentage"})
                    entry[key] = add.first[key];
                // Starting from a real 0.0 keeps the sums real, so 150 is written as 150.0 here
                // but as a whole number in the line's own tax entry.
                entry["taxAmount"] = 0.0;
                entry["taxDiscountAmount"] = 0.0;
                entry["itemId"] = add.first["itemId"];
                // The size before the append is the position the new entry will get, so the index
                // has to be stored before push_back.
                found = index_.insert(add.key, static_cast<int>(list_.size()));
                list_.push_back(std::move(entry));
            }
            Json& entry = list_[static_cast<size_t>(*found)];
            entry["taxAmount"] = entry["taxAmount"].get<double>() + static_cast<double>(add.amount);
            entry["taxDiscountAmount"] = entry["taxDiscountAmount"].get<double>() + static_cast<double>(add.discount);
        }
    }

    // Empties the list while the index keeps its old positions, so it may be called once, after
    // the last add.
    Json take() { return std::move(list_); }

private:
    Json list_ = Json::array();
    // Holds positions and not references, because appending to the list can move its entries in
    // memory.
    QHash<QString, int> index_;
};

// The order's lines built, with what the live ones add up to.
struct BuiltLines {
    Json list = Json::array();
    Json taxes = Json::array();
    // Voided lines are in here too, marked as such, so whoever sums the amounts has to skip them.
    std::vector<money::LineAmounts> amounts;
    // "Live" means not voided here and has nothing to do with LiveOrderValues. The sum is in major
    // units.
    double liveTotalWithTax = 0.0;
};

// A line joins the order whole or not at all. An order in the background is never sent with a
// line missing; the open order is, without the line that could not be read.
DbResult<BuiltLines> linesOf(SqliteConnection& c, const QString& id, const data::OrderRows& rows, const Currency& currency,
                             const LiveOrderValues* live)
{
    const LineRows lineRows(rows);
    LineBuilder builder(c, id, currency, live);
    OrderTaxList taxes;
    BuiltLines out;
    for (const DbRow& row : rows.lines) {
        auto line = builder.build(row, lineRows);
        // A background order gives up at the first bad line, so the rest of its lines are not
        // built. The open order reports the line as critical and goes on without it.
        if (!line) {
            if (!live)
                return line.error();
            AppErrors::report(line.error().message, QString(), QStringLiteral("OrderJsonBuilder.processItem"),
                              ErrorSeverity::critical);
            continue;
        }
        // Nothing is added before build has succeeded, so a skipped line leaves no tax share or
        // amount behind. A voided line still goes into the list and the tax list; just its total
        // stays out.
        taxes.add(line->taxes);
        if (!line->amounts.voided)
            out.liveTotalWithTax += line->totalWithTax;
        out.amounts.push_back(line->amounts);
        out.list.push_back(std::move(line->json));
    }
    out.taxes = taxes.take();
    return out;
}

// ---- settlements and status history ----

struct Settlements {
    Json list = Json::array();
    qint64 accountDiscountTotal = 0;  // the entries' own figures, in minor units
};

// `discount` is a second result: it must come in empty, stays empty when the row has no account
// discount, and otherwise holds the plain amount for the caller's total.
DbResult<Json> settlementJson(const DbRow& r, const QString& id, const data::OrderRows& rows,
                              const StoredOrderContext& ctx, const Currency& currency, std::optional<double>& discount)
{
    // The smallest qint64 marks a time that does not read, since 0 or -1 could be stored values. A
    // null time ends up here as well and fails the build.
    const qint64 createdAt = integerOf(at(r, st::createdAt), std::numeric_limits<qint64>::min());
    if (createdAt == std::numeric_limits<qint64>::min())
        return DbError{1, QStringLiteral("Order %1: a settlement time is not a whole number").arg(id)};
    // The amount must be there and read, so a null one is an error, while a null cashIn or cashOut
    // counts as 0.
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
    // A null discount is kept apart from 0: the entry then carries null for accountDiscountAmount.
    // One that is stored but does not read stops the order, as its total would come out too high.
    if (!accountDiscount.isNull()) {
        discount = numberOf(accountDiscount);
        if (!discount)
            return unreadable(QStringLiteral("an account discount"), id);
    }
    auto orEmpty = [&](const char* name) { return s(txt(r, name)); };
    // Treats null, blank and the literal text "null" alike as absent and gives an empty text for
    // them; other values come back trimmed.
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
    e["amount"] = currency.minor(*amount);
    e["paymentTransactionId"] = orEmpty(st::paymentTransactionId);
    // The back office knows an account by its own id once it has numbered it.
    const QString localAccount = txt(r, st::accountId);
    // Until the account has such an id, and for every other settlement type, the stored id goes up
    // as it is.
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
    e["cashIn"] = currency.minor(*cashIn);
    e["cashOut"] = currency.minor(*cashOut);
    const QString device = nonEmpty(st::deviceId);
    // A settlement that names no device of its own is put down to the device id in the context.
    e["deviceId"] = s(device.isEmpty() ? ctx.serverDeviceId : device);
    e["employeeUuid"] = s(nonEmpty(st::employeeUuid));
    e["accountDiscountAmount"] = discount ? Json(currency.minor(*discount)) : Json(nullptr);
    return e;
}

// One bad settlement fails the whole order, for the open order too. Unlike a line it is not
// skipped, because leaving it out would change what counts as paid.
DbResult<Settlements> settlementsOf(const QString& id, const data::OrderRows& rows, const StoredOrderContext& ctx,
                                    const Currency& currency)
{
    Settlements out;
    for (const DbRow& r : rows.settlements) {
        // Declared inside the loop so that it starts empty for each row. settlementJson does not
        // touch it for a null column, and a value left from the row before would be counted twice.
        std::optional<double> discount;
        auto e = settlementJson(r, id, rows, ctx, currency, discount);
        if (!e)
            return e.error();
        // Each discount is converted before it is added, so the total equals the sum of the
        // accountDiscountAmount values in the entries.
        out.accountDiscountTotal += currency.minor(discount.value_or(0.0));
        out.list.push_back(std::move(*e));
    }
    return out;
}

// The log entries go up as stored and in the order they were read; nothing is sorted or renumbered
// here.
Json statusLogsOf(const data::OrderRows& rows)
{
    Json statusLogs = Json::array();
    for (const DbRow& r : rows.statusLogs) {
        Json e = Json::object();
        e["sequenceNumber"] = asStored(r.value(QStringLiteral("sequenceNumber")));
        e["orderStatus"] = asStored(r.value(QStringLiteral("orderStatus")));
        e["modifiedAtTimestamp"] = asStored(r.value(QStringLiteral("modifiedAtTimestamp")));
        statusLogs.push_back(std::move(e));
    }
    return statusLogs;
}

// ---- totals ----

// The order's figures in the currency's minor units. The lines add up through the one totals
// rule (money::orderTotalsIn), each amount converted as its line's own figure is, so the
// subtotal and surcharge are the sums of the live lines' "itemPrice" and "itemSurchargeAmount";
// the tax is the live lines' tax rows summed, then converted.
struct OrderFigures {
    qint64 subTotal = 0;
    qint64 surcharge = 0;
    qint64 taxTotal = 0;  // net of the discounts, with the tip's tax
    qint64 coupon = 0;
    qint64 tip = 0;
    // A percentage, not an amount, so it is not converted to minor units; it is 0 when none is
    // stored or it does not read.
    double tipRate = 0.0;
    qint64 total = 0;
};

DbResult<OrderFigures> figuresOf(const DbRow& o, const QString& id, const BuiltLines& lines, const Settlements& settlements,
                                 const data::OrderRows& rows, const Currency& currency, const LiveOrderValues* live)
{
    // The stored values are read first, but their errors are looked at only after the screen's
    // values could replace them. An unreadable stored coupon therefore does not stop an open order
    // whose payment screen holds one.
    DbResult<double> coupon = required(at(o, ot::couponDiscountAmount), QStringLiteral("couponDiscountAmount"), id);
    DbResult<double> tip = required(at(o, ot::tipAmount), QStringLiteral("tipAmount"), id);  // a missing tip is 0
    std::optional<double> tipRate = numberOf(at(o, ot::tipPercentage));
    // The open order's payment screen holds its coupon and tip before they are stored.
    if (live && live->couponDiscountAmount)
        coupon = *live->couponDiscountAmount;
    // A tip that shows as 0.00 with two decimals counts as none: 0.001 becomes exactly 0, so no
    // trace of it reaches the total or the tip's tax.
    if (live && live->tipAmount)
        tip = money::fixed(*live->tipAmount, 2, money::Rounding::decimal) == QLatin1String("0.00") ? 0.0 : *live->tipAmount;
    if (live && live->tipPercentage)
        tipRate = live->tipPercentage;
    if (!coupon)
        return coupon.error();
    if (!tip)
        return tip.error();

    // The net tax works on the live lines' plain sums.
    double subTotal = 0.0;
    double surcharge = 0.0;
    double liveTax = 0.0;
    for (const money::LineAmounts& line : lines.amounts) {
        if (line.voided)
            continue;
        subTotal += line.amount;
        surcharge += line.surcharge;
        liveTax += line.tax;
    }
    // Passed on to orderTotalsIn so that the totals are converted by the same rule as the line
    // figures. It holds the currency by reference and is used within this call only.
    const auto minor = [&currency](double amount) { return currency.minor(amount); };
    const money::OrderTotals totals = money::orderTotalsIn(lines.amounts, liveTax, minor);
    OrderFigures f;
    f.subTotal = totals.itemCents;
    f.surcharge = totals.surchargeCents;
    f.coupon = minor(*coupon);
    f.tip = minor(*tip);
    f.tipRate = tipRate.value_or(0.0);
    // All terms are already whole minor units, so no rounding is left to do. With a bill of 2310,
    // a tip of 200, a coupon of 300 and account discounts of 100, the total is 2110.
    f.total = totals.billCents() + f.tip - f.coupon - settlements.accountDiscountTotal;
    // Unlike the total, the net tax is worked out in major units and converted once at the end.
    // That is why it takes the plain sums and reads the account discount from the settlement rows.
    // The arguments are mostly plain doubles, so the compiler would not notice two swapped ones.
    f.taxTotal = minor(NetGst::compute(NetGst::accountDiscountOf(rows.settlements), lines.liveTotalWithTax, *coupon,
                                       subTotal, surcharge, liveTax, *tip, f.tipRate));
    return f;
}

// ---- the order ----

// The order object, keys in the order the back office reads them.
struct OrderParts {
    // The order row and the context are references and `live` is a plain pointer, so the object
    // must not outlive the call that fills it; the built parts are owned.
    const DbRow& o;
    const StoredOrderContext& ctx;
    const LiveOrderValues* live;
    Json currency;
    Json customer;
    Json address;
    Json statusLogs;
    BuiltLines lines;
    Settlements settlements;
    OrderFigures figures;
    QString tableTitle;
};

// Takes the parts by value and moves the large ones into the result. A part must not be read again
// below the line that moves it.
Json orderJson(OrderParts p)
{
    const DbRow& o = p.o;
    const StoredOrderContext& ctx = p.ctx;
    const LiveOrderValues* live = p.live;
    const QString tableUuid = txt(o, ot::tableUuid).trimmed();
    const QString currentTable = ctx.currentTableUuid.trimmed();
    QString tabName = txt(o, ot::customerName);
    // Falls back to the customer's first name when the order has no name of its own. This has to
    // happen before the customer is moved into "customerDetail" further down.
    if (tabName.isEmpty() && p.customer.is_object() && p.customer["firstName"].is_string())
        tabName = QString::fromStdString(p.customer["firstName"].get<std::string>());

    Json j = Json::object();
    j["mobileNumber"] = s(txt(o, ot::mobileNumber));
    j["tokenNumber"] = s(txt(o, ot::tokenNumber));
    // The names cross here: the orderId column goes up as "localOrderId", and the orderId1 column
    // as "orderId".
    j["localOrderId"] = asStored(at(o, ot::orderId));
    j["posOrderId"] = s(textForm(at(o, ot::sno)));
    j["orderId"] = textOrNull(o, ot::orderId1);
    const QString invoice = txt(o, ot::fyInvoiceNumber).trimmed();
    // Trimming only decides whether there is an invoice number at all; the number itself goes up
    // as stored.
    j["fyInvoiceNumber"] = invoice.isEmpty() ? Json(nullptr) : Json(s(txt(o, ot::fyInvoiceNumber)));
    j["orderSyncedDateTimestamp"] = integerOf(at(o, ot::orderSyncedAtTimestamp));
    j["createdAtTimestamp"] = integerOf(at(o, ot::createdAt));
    j["modifiedAtTimestamp"] = integerOf(at(o, ot::modifiedAt));
    j["currencyDetail"] = std::move(p.currency);
    // The order's own table wins, then the table open on the screen, and null is sent when neither
    // is known.
    j["tableId"] = !tableUuid.isEmpty() ? Json(s(tableUuid)) : !currentTable.isEmpty() ? Json(s(currentTable)) : Json(nullptr);
    j["tableDetail"] = parentDetail("", s(p.tableTitle));
    const QString orderType = txt(o, ot::orderType);
    j["orderType"] = orderType.isEmpty() ? std::string("DineIn") : s(orderType);
    j["deliveryProvider"] = s(txt(o, ot::deliveryProvider));
    j["orderStatus"] = asStored(at(o, ot::orderStatus));
    j["pointOfSell"] = asStored(at(o, ot::pointOfSale));
    j["orderStatusLogs"] = std::move(p.statusLogs);
    j["tabName"] = s(tabName);
    const DbValue covers = at(o, ot::covers);
    j["covers"] = covers.isNull() ? Json(0) : asStored(covers);
    j["specialInstruction"] = live && !live->specialInstruction.isEmpty() ? s(live->specialInstruction)
                                                                           : s(txt(o, ot::cookingInstruction));
    j["tableInstruction"] = s(txt(o, ot::tableInstruction));
    j["orderSubTotal"] = p.figures.subTotal;
    j["orderTaxes"] = std::move(p.lines.taxes);
    j["orderTaxTotal"] = p.figures.taxTotal;
    j["orderTaxDiscountAmount"] = asStored(at(o, ot::orderTaxDiscountAmount));
    j["couponCodeId"] = textOrNull(o, ot::couponCodeUuid);
    // The order being paid names no coupon with null; the stored-rows copy with an empty text.
    const QString couponCode = txt(o, ot::couponCode);
    j["couponCode"] = live && couponCode.isEmpty() ? Json(nullptr) : Json(s(couponCode));
    j["discountType"] = asStored(at(o, ot::discountType));
    j["discountValue"] = asStored(at(o, ot::discountValue));
    j["couponDiscountAmount"] = p.figures.coupon;
    j["orderRoundOffAmount"] = asStored(at(o, ot::orderRoundOffAmount));
    j["orderTotal"] = p.figures.total;
    j["complementary"] = txt(o, ot::complementary) == QLatin1String("true");
    j["complementaryHeadNote"] = asStored(at(o, ot::complementaryHeadNote));
    j["orderSettledDateTimestamp"] = integerOf(at(o, ot::orderSettledDateTime));
    j["orderBillSettlementList"] = std::move(p.settlements.list);
    j["splitCount"] = integerOf(at(o, ot::splitCount));
    j["orderBillPrintCount"] = asStored(at(o, ot::orderBillPrintCount));
    // The open order's note comes from the screen alone and an empty one is sent as null; the note
    // in the row is used just for a stored order.
    if (live)
        j["orderRejectionCancellationNote"] =
            live->cancellationNote.isEmpty() ? Json(nullptr) : Json(s(live->cancellationNote));
    else
        j["orderRejectionCancellationNote"] = asStored(at(o, ot::orderRejectionCancellationNote));
    j["paymentStatus"] = asStored(at(o, ot::paymentStatus));
    j["itemRequestList"] = std::move(p.lines.list);
    j["schedule"] = txt(o, ot::isOrderSchedule) == QLatin1String("true");
    j["tipAmount"] = p.figures.tip;
    j["tip"] = ctx.tipEnabled;
    j["tipTaxTitle"] = s(ctx.tipTaxTitle);
    j["tipPercentage"] = p.figures.tipRate;
    j["scheduleDateTimestamp"] = integerOf(at(o, ot::scheduleDateTimestamp));
    j["orderSettleByEmployeeUuid"] = live ? Json(s(live->employeeUuid)) : asStored(at(o, ot::empUuid));
    // A stored order leaves these two keys out altogether instead of writing them with null.
    if (live) {
        j["orderSyncedAtTimestamp"] = j["orderSyncedDateTimestamp"];
        j["holidaySurchargeId"] = live->holidaySurchargeId.isEmpty() ? Json(nullptr) : Json(s(live->holidaySurchargeId));
    }
    j["orderSurchargeAmount"] = p.figures.surcharge;
    j["customerDetail"] = std::move(p.customer);
    // An address that was read for another order type is dropped here, so it does not go up with a
    // dine-in order, for example.
    j["deliveryAddressDetail"] = orderType == QLatin1String("HomeDelivery") ? std::move(p.address) : Json(nullptr);
    return j;
}

// The title of the order's table: the open screen's while the screen shows this order's table,
// else the table's number in the stored floor plan (an order sent after its screen closed, or
// while another table is open, still names its own table); empty for an order without a table
// of a floor.
DbResult<QString> tableTitleOf(SqliteConnection& c, const DbRow& o, const StoredOrderContext& ctx)
{
    const QString tableUuid = txt(o, ot::tableUuid).trimmed();
    const QString screenTable = ctx.currentTableUuid.trimmed();
    // An order without a table of its own takes the screen's title too, which matches the fallback
    // to the screen's table for "tableId" in orderJson.
    if (!ctx.currentTableTitle.isEmpty() && (tableUuid.isEmpty() || tableUuid == screenTable))
        return ctx.currentTableTitle;
    // Only a dine-in order with a table is looked up in the floor plan; for the rest an empty
    // title is a normal result and not an error.
    if (txt(o, ot::orderType) != QLatin1String("DineIn") || tableUuid.isEmpty())
        return QString();
    return data::CustomerStore::tableNumberIn(c, tableUuid);
}

// The one builder behind both entry points, over the order's rows as data::readOrderRows reads
// them (the connection only looks up the currency, the customer and option group definitions).
// `live` (the open order's screen values) is null for an order built from its rows alone.
DbResult<std::optional<Json>> jsonOfRows(SqliteConnection& c, const QString& id, const data::OrderRows& rows,
                                         const StoredOrderContext& ctx, const LiveOrderValues* live)
{
    const DbRow& o = rows.order;
    auto currency = currencyOf(c, live);
    if (!currency)
        return currency.error();
    if (!currency->has_value())
        return std::optional<Json>();
    auto customerAndAddress =
        data::CustomerStore::loadCustomerAndAddress(c, txt(o, ot::customerUuid), txt(o, ot::customerAddressUuid));
    if (!customerAndAddress)
        return DbError{1, QStringLiteral("The order's customer could not be read")};
    auto lines = linesOf(c, id, rows, **currency, live);
    if (!lines)
        return lines.error();
    auto settlements = settlementsOf(id, rows, ctx, **currency);
    if (!settlements)
        return settlements.error();
    // Needs the finished lines and settlements, and has to run before both are moved into the
    // parts below.
    auto figures = figuresOf(o, id, *lines, *settlements, rows, **currency, live);
    if (!figures)
        return figures.error();
    auto table = tableTitleOf(c, o, ctx);
    if (!table)
        return table.error();
    // The values follow the order in which OrderParts declares its members. The loaded pair holds
    // the address first and the customer second, so the two are taken from it in reverse.
    OrderParts parts{o,
                     ctx,
                     live,
                     (*currency)->detail(ctx),
                     customerDetailOf(customerAndAddress->second),
                     addressDetailOf(customerAndAddress->first),
                     statusLogsOf(rows),
                     std::move(*lines),
                     std::move(*settlements),
                     *figures,
                     *table};
    return std::optional<Json>(orderJson(std::move(parts)));
}

// An order id without a row gives an empty optional, so a caller has to check for a value as well
// as for an error.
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

// Passing no live values selects the strict build from the rows alone: it waits for a currency row
// and fails on an unreadable line.
DbResult<std::optional<Json>> buildStoredOrderJson(SqliteConnection& c, const QString& id, const StoredOrderContext& ctx)
{
    return buildOrderJson(c, id, ctx, nullptr);
}

// The screen values are passed on by address and used only during this call, so they need to live
// no longer than that.
DbResult<std::optional<Json>> buildLiveOrderJson(SqliteConnection& c, const QString& id, const StoredOrderContext& ctx,
                                                 const LiveOrderValues& live)
{
    return buildOrderJson(c, id, ctx, &live);
}

// The id and the context are taken by value because a coroutine can be suspended after the
// caller's own variables are gone. The helper is a plain pointer and must stay alive until the
// task ends; without one the shared instance is used.
QCoro::Task<DbResult<std::optional<Json>>> storedOrderJson(QString localOrderId, StoredOrderContext context,
                                                           DatabaseHelper* helper)
{
    DatabaseHelper& h = helper ? *helper : DatabaseHelper::instance();
    auto job = [localOrderId, context](SqliteConnection& c) { return buildStoredOrderJson(c, localOrderId, context); };
    co_return co_await data::runJob(h, job);
}

// Gathers the settings for an order built outside its screen. The current table is left unset, so
// tableTitleOf looks the title up in the floor plan instead of borrowing that of an open table.
QCoro::Task<StoredOrderContext> currentStoredOrderContext()
{
    StoredOrderContext ctx;
    ctx.serverDeviceId = Session::instance().serverDeviceId;
    data::OrderRowsRepository repository(DatabaseHelper::instance());
    const data::OrderBuildSettings settings = co_await repository.buildSettings();
    if (!settings.restaurantJson.isEmpty()) {
        const QByteArray utf8 = settings.restaurantJson.toUtf8();
        // A restaurant text that does not parse or is not an object leaves the tip settings at
        // their defaults instead of failing the order.
        const JsonReadResult read = readBoundedJson(utf8);
        if (read.ok() && read->is_object()) {
            const Json& r = *read;
            // The type is checked before get, which throws on a value of another kind; a "tip"
            // stored as a text is therefore ignored and the default stays.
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
