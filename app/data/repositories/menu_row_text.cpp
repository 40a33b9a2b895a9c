/*
 * Builds the embedded JSON and bracketed list text that item rows carry in their text columns.
 * Taxes, option groups and variations are each turned into a JSON array from the menu's records,
 * with the groups looked up by uuid through an index the caller supplies. A variation embeds its
 * own groups through the same path as an item does, so both have one shape. Nothing here touches
 * the database or keeps state.
 */
#include "data/repositories/menu_row_text.h"

#include <QSet>
#include <QStringList>

namespace tabrune::data::menu_rows {

using namespace records::menu;

// An absent value becomes JSON null and not an empty string or zero, so a reader can tell "not
// given" from "given as blank"; the overloads below do the same.
Json jsonOf(const records::Text& t) { return t ? Json(t->toStdString()) : Json(); }
Json jsonOf(const records::Whole& w) { return w ? Json(static_cast<std::int64_t>(*w)) : Json(); }
Json jsonOf(const records::Real& r) { return r ? Json(*r) : Json(); }
Json jsonOf(const records::Flag& f) { return f ? Json(*f) : Json(); }

QString dump(const Json& j) { return QString::fromStdString(j.dump()); }

QString listText(const records::List<QString>& list)
{
    QStringList parts;
    for (const QString& s : list)
        parts << s;
    // The strings go in unquoted, so this is plain text and not JSON: two entries a and b give
    // "[a, b]", and an empty list gives "[]".
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

namespace {

Json groupJson(const ItemCustomizationDetail& g)
{
    Json options = Json::array();
    for (const CustomizationOption& o : g.customizationOptions) {
        // Each key is written even when its value is absent, so a reader finds the same keys in
        // every option.
        Json option = Json::object();
        option["sequenceNumber"] = jsonOf(o.sequenceNumber);
        option["title"] = jsonOf(o.title);
        option["price"] = jsonOf(o.price);
        option["active"] = jsonOf(o.active);
        option["iconUrl"] = jsonOf(o.iconUrl);
        options.push_back(std::move(option));
    }
    Json j = Json::object();
    j["uuid"] = jsonOf(g.uuid);
    j["title"] = jsonOf(g.title);
    j["description"] = jsonOf(g.description);
    j["sortOrder"] = g.sortOrder;
    j["iconUrl"] = jsonOf(g.iconUrl);
    j["customizationType"] = jsonOf(g.customizationType);
    j["customizationOptions"] = std::move(options);
    j["minimumSelection"] = g.minimumSelection;
    j["maximumSelection"] = g.maximumSelection;
    return j;
}

}  // namespace

Json groupsJson(const records::List<QString>& uuids, const GroupIndex& groups)
{
    Json list = Json::array();
    // The index holds pointers to groups owned elsewhere, so those must outlive this call. A uuid
    // listed twice yields its group twice.
    for (const QString& uuid : uuids)
        if (const auto* group = groups.value(uuid, nullptr))
            list.push_back(groupJson(*group));
    return list;
}

Json taxesJson(const records::List<QString>& itemTaxes, const std::vector<TaxDetail>& taxes)
{
    Json list = Json::array();
    if (itemTaxes.isEmpty())
        return list;
    // The set makes a tax named twice by the item appear once per menu tax, and leaves the order
    // to the loop over the menu: an item naming B, A under a menu of A, B, C gives A, B.
    QSet<QString> wanted(itemTaxes.begin(), itemTaxes.end());
    for (const TaxDetail& tax : taxes) {
        if (!tax.uuid || !wanted.contains(*tax.uuid))
            continue;
        Json t = Json::object();
        t["uuid"] = jsonOf(tax.uuid);
        t["taxTitle"] = jsonOf(tax.taxTitle);
        t["taxDescription"] = jsonOf(tax.taxDescription);
        t["taxPercentage"] = tax.taxPercentage;
        list.push_back(std::move(t));
    }
    return list;
}

Json encodeForItem(const ItemVariationRef& ref, const GroupIndex& groups)
{
    Json v = Json::object();
    v["sequenceNumber"] = jsonOf(ref.sequenceNumber);
    v["title"] = jsonOf(ref.title);
    // A given price is passed on in the JSON form it arrived in; only null is replaced by 0.
    v["price"] = ref.price.is_null() ? Json(0) : ref.price;
    v["dishPreparationTime"] = jsonOf(ref.dishPreparationTime);
    v["itemCustomizationUuids"] = groupsJson(ref.itemCustomizationUuids, groups);
    return v;
}

QString variationsText(const ItemDetail& item, const GroupIndex& groups)
{
    // No variations gives an empty string and not "[]", unlike the group and tax arrays, which
    // stay arrays when empty.
    if (item.itemVariationRefList.isEmpty())
        return QString();
    Json list = Json::array();
    for (const ItemVariationRef& ref : item.itemVariationRefList)
        list.push_back(encodeForItem(ref, groups));
    return dump(list);
}

}  // namespace tabrune::data::menu_rows
