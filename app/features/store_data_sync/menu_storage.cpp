/*
 * Turns a downloaded menu, and the menu builder when there is one, into rows for the local menu
 * tables. readMenuTables chooses the layout, lets readFlat or readBuilder fill the categories and
 * items, and then has readSharedTables add what both layouts have in common. One MenuTables is
 * handed through these steps by reference, and a failed status ends the run, so the caller
 * receives either the finished tables or an error. The builder path works in two passes: it
 * collects placements while walking the categories, then joins them to the menu's item records by
 * item id.
 */
#include "features/store_data_sync/menu_storage.h"

#include "core/database/schema/columns.h"
#include "data/repositories/master_data_store.h"
#include "data/repositories/menu_row_text.h"
#include "data/repositories/menu_repository.h"
#include "domain/entities/record/json_field_text.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace tabrune::sync {

using namespace records::menu;
namespace col = tabrune::db;
using namespace data::menu_rows;

namespace {

QString name(const char* n) { return QString::fromLatin1(n); }

QString textOf(const Json& v) { return records::jsonFieldText(v); }

// A value that is no object, a missing key and an explicit null all give nullopt, so callers need
// one test for absence. An empty string still counts as present, which is why uuidOf and
// builderItemRow check for emptiness themselves.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return textOf(*it);
}

// A loosely typed JSON value as a cell, keeping whole numbers whole and reals real.
DbValue cellOf(const Json& v)
{
    if (v.is_null())
        return {};
    // Flags are stored as 1 or 0, the same form the category rows use.
    if (v.is_boolean())
        return DbValue(v.get<bool>() ? 1 : 0);
    // This test has to come before is_number, which is also true for integers: 3 is kept as the
    // whole number 3, while 3.5 falls through to the real branch.
    if (v.is_number_integer())
        return DbValue(static_cast<qint64>(v.get<std::int64_t>()));
    if (v.is_number())
        return DbValue(v.get<double>());
    // Reading the string out gives the bare text; the dump below would put JSON quotes around it.
    if (v.is_string())
        return DbValue(QString::fromStdString(v.get<std::string>()));
    // Only lists and objects are left by now, and they are kept as compact JSON text.
    return DbValue(QString::fromStdString(v.dump()));
}

// An absent value gives the same default cell as a JSON null does above, so typed and loosely
// typed fields store absence alike.
DbValue cellOf(const records::Text& t) { return t ? DbValue(*t) : DbValue(); }
DbValue cellOf(const records::Whole& w) { return w ? DbValue(*w) : DbValue(); }


// "a,b": the joined form.
QString joined(const records::List<QString>& list)
{
    // An empty list gives an empty text, and a single entry is stored without a comma.
    QStringList parts;
    for (const QString& s : list)
        parts << s;
    return parts.join(QLatin1Char(','));
}

// A number, or 0.0 when absent or not a number.
DbValue numberOrZero(const Json& v)
{
    if (v.is_number_integer())
        return DbValue(static_cast<qint64>(v.get<std::int64_t>()));
    if (v.is_number())
        return DbValue(v.get<double>());
    // Null ends up here, and so does a number sent as text: "12" gives 0.0, not 12.
    return DbValue(0.0);
}

// The item's own prices by service type (only those it has).
Json itemPrices(const ItemDetail& item)
{
    // Starting from an object keeps the result an object even when the item has no price at all,
    // so builderItemRow can look up keys in it without a null check.
    Json prices = Json::object();
    if (!item.availabilityPrices)
        return prices;
    // Held in a variable so that begin and end come from the same object; calling toJson for each
    // of them could give iterators of two different ones.
    const Json all = item.availabilityPrices->toJson();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (!it.value().is_null())
            prices[it.key()] = it.value();
    return prices;
}

// Compares as a real, so 0 and 0.0 both count as zero. A null or the text "0" does not, and such a
// price is left as the builder gave it.
bool isZero(const Json& v) { return v.is_number() && v.get<double>() == 0.0; }

// One placement of an item in the builder.
struct Placement {
    // Empty when the builder entry has no item id. Such a placement never yields a row, because
    // readBuilder skips items with an empty uuid.
    QString itemId;
    // Titles are kept here instead of uuids; readBuilder resolves them through its title map once
    // the whole builder has been walked.
    std::optional<QString> categoryTitle;
    std::optional<QString> subCategoryTitle;
    std::optional<QString> itemName;
    Json availabilityPrices;  // null when the placement has none
    // Null when the builder gives none; builderItemRow then stores an empty text.
    Json sequenceNumber;
};

// Builds a category or sub-category row of the builder layout. The builder supplies just the uuid,
// title and sequence, so the other columns get NULL or a fixed default: no split bill, available
// all the time. The parent and the child flag must agree: a top category passes a null parent with
// false, a sub-category passes its category's uuid with true.
DbValues categoryRow(const QString& uuid, const DbValue& parent, const std::optional<QString>& title,
                     const Json& sequence, bool child)
{
    return DbValues({
        {name(col::categoryTable::uuid), uuid},
        {name(col::categoryTable::parentCategoryUuid), parent},
        {name(col::categoryTable::itemType), DbValue()},
        {name(col::categoryTable::title), title ? DbValue(*title) : DbValue()},
        {name(col::categoryTable::description), DbValue()},
        {name(col::categoryTable::sortOrder), cellOf(sequence)},
        {name(col::categoryTable::splitBill), 0},
        {name(col::categoryTable::availabilities), DbValue()},
        {name(col::categoryTable::availableAllTime), 1},
        {name(col::categoryTable::timingGroupUuid), DbValue()},
        {name(col::categoryTable::taxUuids), DbValue()},
        {name(col::categoryTable::categoryIconUrl), DbValue()},
        {name(col::categoryTable::categoryImageUrls), DbValue()},
        {name(col::categoryTable::categoryType), child ? QStringLiteral("childCategory") : QStringLiteral("parentCategory")},
    });
}

// Builds a category row of the flat layout. The uuid is dereferenced unchecked, so the caller must
// have ruled out a missing one, as readFlat does. Absent texts become empty here, where
// categoryRow stores NULL, and the presence of a parent uuid decides between childCategory and
// parentCategory.
DbValues flatCategoryRow(const CategoryDetail& c, const QString& iconPath)
{
    // Stays NULL when the category has no item type, unlike the text columns below, which fall
    // back to an empty text.
    DbValue itemType;
    if (c.itemType)
        itemType = QString::fromLatin1(enumValueName(*c.itemType));
    return DbValues({
        {name(col::categoryTable::uuid), *c.uuid},
        {name(col::categoryTable::parentCategoryUuid), c.parentCategoryUuid.value_or(QString())},
        {name(col::categoryTable::itemType), itemType},
        {name(col::categoryTable::title), c.title.value_or(QString())},
        {name(col::categoryTable::description), c.description.value_or(QString())},
        {name(col::categoryTable::sortOrder), c.sortOrder.value_or(0)},
        {name(col::categoryTable::splitBill), c.splitBill.value_or(false) ? 1 : 0},
        {name(col::categoryTable::availabilities), joined(c.availabilities)},
        {name(col::categoryTable::availableAllTime), c.availableAllTime.value_or(false) ? 1 : 0},
        {name(col::categoryTable::timingGroupUuid), c.timingGroupUuid.is_null() ? QString() : textOf(c.timingGroupUuid)},
        {name(col::categoryTable::taxUuids), joined(c.taxUuids)},
        {name(col::categoryTable::categoryIconUrl), iconPath},
        {name(col::categoryTable::categoryImageUrls), joined(c.categoryImageUrls)},
        {name(col::categoryTable::categoryType),
         c.parentCategoryUuid ? QStringLiteral("childCategory") : QStringLiteral("parentCategory")},
    });
}

// The item row of one builder placement: the item's own row, with what the builder's layout
// stores otherwise (texts empty rather than NULL, absent numbers 0, the placement's title, prices,
// categories and sequence) and the columns only this layout keeps.
DbValues builderItemRow(const ItemDetail& item, const Placement& placement, const DbValue& categoryUuid,
                        const DbValue& subCategoryUuid, const std::vector<TaxDetail>& taxes, const GroupIndex& groups)
{
    // Prices: the placement's, a 0 filled from the item's own price of the same service type;
    // the item's own when the placement has none.
    const Json own = itemPrices(item);
    // Stays empty when neither the placement nor the item has prices.
    QString prices;
    // Anything but an object counts as no placement prices. An empty object does count as prices,
    // so it is stored as it is and the item's own are not used.
    if (placement.availabilityPrices.is_object()) {
        Json merged = placement.availabilityPrices;
        // Only keys the placement already has are looked at, so a service type known to the item
        // alone is not added. With a placement of a: 0, b: 90, c: 0 and own prices a: 120, b: 100,
        // d: 70, the result is a: 120, b: 90, c: 0.
        for (auto it = merged.begin(); it != merged.end(); ++it)
            if (isZero(it.value()) && own.contains(it.key()))
                it.value() = own[it.key()];
        prices = dump(merged);
    } else if (item.availabilityPrices) {
        // Uses the filtered prices, so service types whose price is null are left out of the
        // stored text.
        prices = dump(own);
    }
    QString imageSize;
    if (item.imageSize)
        imageSize = QString::fromLatin1(enumValueName(*item.imageSize));
    // An empty name in the builder is treated like a missing one, so the item's own title is used
    // rather than a blank.
    const QString title = placement.itemName && !placement.itemName->isEmpty() ? *placement.itemName
                                                                               : item.title.value_or(QString());
    auto orEmpty = [](const records::Text& t) { return t.value_or(QString()); };
    auto looseText = [](const Json& v) { return v.is_null() ? QString() : textOf(v); };
    // An absent sequence becomes an empty text in item rows, whereas categoryRow stores NULL for
    // the same case.
    const DbValue sequence = placement.sequenceNumber.is_null() ? DbValue(QString()) : cellOf(placement.sequenceNumber);

    // The common row has to be built first: the builder cells are set on top of it, and assigning
    // it later would discard them.
    DbValues row = data::MenuRepository::itemRow(item, taxes, groups);
    // A column not listed here keeps the value itemRow gave it. Two pairs are easy to confuse:
    // parentCategoryUuid and subCategoryUuid come from the item's own record, while parentCategory
    // and childCategory hold the uuids of the builder categories the item is placed in.
    // offerApplicable is stored as the text "true" or "false", not as 1 or 0.
    const std::pair<const char*, DbValue> builderCells[] = {
        {col::itemTable::title, title},
        {col::itemTable::description, orEmpty(item.description)},
        {col::itemTable::parentCategoryUuid, orEmpty(item.parentCategoryUuid)},
        {col::itemTable::subCategoryUuid, orEmpty(item.subCategoryUuid)},
        {col::itemTable::imageSize, imageSize},
        {col::itemTable::itemImageUrl, orEmpty(item.itemImageUrl)},
        {col::itemTable::itemImageUrls, joined(item.itemImageUrls)},
        {col::itemTable::sticker, orEmpty(item.sticker)},
        {col::itemTable::timingGroupUuid, orEmpty(item.timingGroupUuid)},
        {col::itemTable::offerApplicable,
         item.offerApplicable.value_or(false) ? QStringLiteral("true") : QStringLiteral("false")},
        {col::itemTable::maximumRetailPrice, numberOrZero(item.maximumRetailPrice)},
        {col::itemTable::aggregateTaxPercentage, numberOrZero(item.aggregateTaxPercentage)},
        {col::itemTable::availabilityPrices, prices},
        {col::itemTable::recipeUuid, orEmpty(item.recipeUuid)},
        {col::itemTable::unitOfMeasurementUuid, orEmpty(item.unitOfMeasurementUuid)},
        {col::itemTable::aggregatorAvailabilityPrices,
         item.aggregatorAvailabilityPrices ? dump(item.aggregatorAvailabilityPrices->toJson()) : QString()},
        {col::itemTable::stealDealItemType, looseText(item.stealDealItemType)},
        {col::itemTable::buyingUnit, looseText(item.buyingUnit)},
        {col::itemTable::quantity, item.quantity.is_number() ? cellOf(item.quantity) : DbValue(0)},
        {col::itemTable::consumableUnit, orEmpty(item.consumableUnit)},
        {col::itemTable::consumableUnitPostfix, looseText(item.consumableUnitPostfix)},
        {col::itemTable::shortDescription, orEmpty(item.shortDescription)},
        {col::itemTable::comboItemUuids, joined(item.comboItemUuids)},
        {col::itemTable::parentCategory, categoryUuid.isNull() ? DbValue(QString()) : categoryUuid},
        {col::itemTable::childCategory, subCategoryUuid.isNull() ? DbValue(QString()) : subCategoryUuid},
        {col::itemTable::itemSequenceNo, sequence},
        {col::itemTable::removeItemIngredientList, listText(item.removeItemIngredientList)},
        {col::itemTable::dishPreparationTime, item.dishPreparationTime ? DbValue(*item.dishPreparationTime) : DbValue(0.0)},
    };
    for (const auto& [column, value] : builderCells)
        row.set(name(column), value);
    return row;
}

// Customisation groups, options, timing groups and slots, taxes and the currency: the same in
// both layouts, apart from an absent option price (flat: left absent, builder: 0.0) and the
// currency's posOrderId (builder only).
void readSharedTables(const MenuDetails& menu, bool builderLayout, MenuTables& out)
{
    for (const ItemCustomizationDetail& g : menu.itemCustomizationDetails) {
        // Options refer to their group by uuid, so a group without one is dropped together with
        // its options.
        if (!g.uuid || g.uuid->isEmpty())
            continue;
        out.customizations.push_back(DbValues({
            {name(col::customizationTable::uuid), *g.uuid},
            {name(col::customizationTable::title), cellOf(g.title)},
            {name(col::customizationTable::description), cellOf(g.description)},
            {name(col::customizationTable::sortOrder), cellOf(g.sortOrder)},
            {name(col::customizationTable::iconUrl), cellOf(g.iconUrl)},
            {name(col::customizationTable::customizationType), cellOf(g.customizationType)},
            {name(col::customizationTable::minimumSelection), cellOf(g.minimumSelection)},
            {name(col::customizationTable::maximumSelection), cellOf(g.maximumSelection)},
        }));
        // Each option row takes the uuid of the enclosing group, and the row order follows the
        // order in the menu.
        for (const CustomizationOption& o : g.customizationOptions) {
            // Prices are kept as reals in both layouts: 12.75 stays 12.75.
            DbValue price = o.price ? DbValue(*o.price) : (builderLayout ? DbValue(0.0) : DbValue());
            out.options.push_back(DbValues({
                {name(col::customizationOptionsTable::customizationUuid), *g.uuid},
                {name(col::customizationOptionsTable::sequenceNumber), cellOf(o.sequenceNumber)},
                {name(col::customizationOptionsTable::title), cellOf(o.title)},
                {name(col::customizationOptionsTable::price), price},
                {name(col::customizationOptionsTable::active), o.active.value_or(false) ? 1 : 0},
                {name(col::customizationOptionsTable::iconUrl), cellOf(o.iconUrl)},
            }));
        }
    }
    for (const TimingGroupDetail& t : menu.timingGroupDetails) {
        // The slots below are tied to the group by this uuid, so skipping the group skips its
        // slots as well.
        if (!t.uuid || t.uuid->isEmpty())
            continue;
        out.timingGroups.push_back(DbValues({{name(col::timingGroup::uuid), *t.uuid},
                                             {name(col::timingGroup::title), cellOf(t.title)}}));
        // Pairs the text written to the day column with the matching list. The pointers refer into
        // t, which lives for the whole loop pass, so no list is copied.
        const std::pair<const char*, const records::List<Day>*> days[] = {
            {"sunday", &t.sunday},       {"monday", &t.monday}, {"tuesday", &t.tuesday},
            {"wednesday", &t.wednesday}, {"thursday", &t.thursday}, {"friday", &t.friday},
            {"saturday", &t.saturday}};
        // One row is written for each slot: a day with two opening periods gives two rows, and a
        // day with an empty list gives none.
        for (const auto& [day, list] : days)
            for (const Day& slot : *list)
                out.timingSlots.push_back(DbValues({{name(col::timingDetails::groupUuid), *t.uuid},
                                                    {name(col::timingDetails::day), QString::fromLatin1(day)},
                                                    {name(col::timingDetails::startTimeStamp), cellOf(slot.startTimeStamp)},
                                                    {name(col::timingDetails::endTimeStamp), cellOf(slot.endTimeStamp)}}));
    }
    for (const TaxDetail& tax : menu.taxDetails) {
        if (!tax.uuid || tax.uuid->isEmpty())
            continue;
        out.taxes.push_back(DbValues({{name(col::taxDetails::uuid), *tax.uuid},
                                      {name(col::taxDetails::taxTitle), cellOf(tax.taxTitle)},
                                      {name(col::taxDetails::taxDescription), cellOf(tax.taxDescription)},
                                      {name(col::taxDetails::taxPercentage), cellOf(tax.taxPercentage)}}));
    }
    // Without a currency in the menu, out.currency keeps its initial state.
    if (menu.currencyDetail) {
        const CurrencyDetail& c = *menu.currencyDetail;
        // Unlike groups and taxes, the currency row is stored even when its uuid is absent; the
        // cell is then NULL.
        DbValues row({{name(col::currencyTable::uuid), cellOf(c.uuid)}});
        if (builderLayout)
            row.set(name(col::currencyTable::posOrderId), 1);
        row.set(name(col::currencyTable::currencyTitle), cellOf(c.currencyTitle));
        row.set(name(col::currencyTable::currencySubUnitTitle), cellOf(c.currencySubUnitTitle));
        row.set(name(col::currencyTable::unitSubdivision), cellOf(c.unitSubdivision));
        row.set(name(col::currencyTable::currencyCode), cellOf(c.currencyCode));
        row.set(name(col::currencyTable::currencySymbol), cellOf(c.currencySymbol));
        row.set(name(col::currencyTable::roundOffFactor), cellOf(c.roundOffFactor));
        out.currency = std::move(row);
    }
    out.modifiedAtTimeStamp = menu.modifiedAtTimeStamp;
}

// Fills categories and items straight from the menu record. Items are handed over as whole lists,
// and the status of insertMenuItems becomes the result, so a refused item fails the whole read.
DbStatus readFlat(const MenuDetails& menu, const QHash<QString, QString>& icons, MenuTables& out)
{
    for (const CategoryDetail& c : menu.categoryDetails) {
        if (!c.uuid || c.uuid->isEmpty())
            continue;  // nothing could find such a category again
        // A uuid without an entry in the map gives an empty path, which is how a category without
        // an icon is stored.
        out.categories.push_back(flatCategoryRow(c, icons.value(*c.uuid)));
    }
    // The index points into this list: it must outlive every use of the index.
    const std::vector<ItemCustomizationDetail> groupList = menu.itemCustomizationDetails.toVector();
    const GroupIndex groups = data::MenuRepository::indexGroups(groupList);
    return data::MenuRepository::insertMenuItems(menu.itemDetails.toVector(), menu.taxDetails.toVector(), groups, out.items);
}

// Walks the builder first and the menu's items afterwards, because an item row needs the category
// uuids and the full set of placements. An error may leave out partly filled; readMenuTables then
// returns the error and drops those rows. newUuid has to be callable, which readMenuTables
// ensures.
DbStatus readBuilder(const MenuDetails& menu, const Json& builder, const std::function<QString()>& newUuid,
                     MenuTables& out)
{
    // Categories and sub-categories, and the first uuid written for each title.
    QHash<QString, QString> uuidByTitle;
    // The vector keeps the order in which placements were met and the hash below finds one by key.
    // The hash stores positions, not pointers, because push_back may move the elements.
    std::vector<Placement> placements;
    QHash<QString, size_t> placementAt;
    // Records the entries of one items list under the given category and sub-category. A null
    // list, which is also what the callers pass for a missing one, means there is nothing to
    // place; any other value that is not a list, or an entry that is not an object, ends the whole
    // read with an error.
    auto place = [&](const Json& items, const std::optional<QString>& category,
                     const std::optional<QString>& sub, bool hasSub) -> DbStatus {
        if (items.is_null())
            return DbStatus::success();
        if (!items.is_array())
            return DbError{1, QStringLiteral("The menu builder's \"items\" is not a list")};
        for (const Json& entry : items) {
            if (!entry.is_object())
                return DbError{1, QStringLiteral("A menu builder item is not an object")};
            Placement p;
            p.itemId = optionalText(entry, "itemId").value_or(QString());
            p.categoryTitle = category;
            p.subCategoryTitle = hasSub ? sub : std::nullopt;
            p.itemName = optionalText(entry, "itemName");
            p.availabilityPrices = entry.value("availabilityPrices", Json());
            p.sequenceNumber = entry.value("sequenceNumber", Json());
            // A missing title takes part in the key as the word null. Item i1 placed directly in
            // Drinks gets the key "i1|Drinks|null", and in its sub-category Cold "i1|Drinks|Cold".
            const QString key = placementKey(p.itemId, category.value_or(QStringLiteral("null")),
                                             hasSub ? std::optional<QString>(sub.value_or(QStringLiteral("null")))
                                                    : std::nullopt);
            // A repeated key replaces the earlier placement but keeps its position. For the keys
            // A, B, A the list ends up as A with the data of the third entry, then B.
            auto found = placementAt.constFind(key);
            if (found != placementAt.constEnd()) {
                placements[*found] = std::move(p);
            } else {
                // The size is read before the push, when it equals the position the new element
                // will take; after the push it would be one too high.
                placementAt.insert(key, placements.size());
                placements.push_back(std::move(p));
            }
        }
        return DbStatus::success();
    };
    // May create a new uuid on every call for a node without one, so the result is stored once and
    // reused for the row, the title map and the children.
    auto uuidOf = [&](const Json& node) {
        const auto given = optionalText(node, "uuid");
        return given && !given->isEmpty() ? *given : newUuid();
    };
    for (const Json& category : builder) {
        if (!category.is_object())
            return DbError{1, QStringLiteral("A menu builder category is not an object")};
        const QString uuid = uuidOf(category);
        const auto title = optionalText(category, "title");
        out.categories.push_back(categoryRow(uuid, DbValue(), title, category.value("sequenceNumber", Json()), false));
        // The first uuid for a title stays. Categories and sub-categories share this map, so the
        // order of the walk decides which uuid a repeated title stands for.
        if (title && !uuidByTitle.contains(*title))
            uuidByTitle.insert(*title, uuid);
        auto subs = category.find("subCategoryList");
        // A missing or null list means the items sit directly in the category. An empty list takes
        // the other path: the loop below has no passes and nothing is placed for this category.
        if (subs == category.end() || subs->is_null()) {
            if (DbStatus s = place(category.value("items", Json()), title, std::nullopt, false); !s)
                return s;
            continue;
        }
        if (!subs->is_array())
            return DbError{1, QStringLiteral("The menu builder's \"subCategoryList\" is not a list")};
        // A category with sub-categories places its items only through them.
        for (const Json& sub : *subs) {
            if (!sub.is_object())
                return DbError{1, QStringLiteral("A menu builder sub-category is not an object")};
            const QString subUuid = uuidOf(sub);
            const auto subTitle = optionalText(sub, "title");
            // Written after the category's own row, so a parent comes before its children in
            // out.categories.
            out.categories.push_back(categoryRow(subUuid, uuid, subTitle, sub.value("sequenceNumber", Json()), true));
            if (subTitle && !uuidByTitle.contains(*subTitle))
                uuidByTitle.insert(*subTitle, subUuid);
            if (DbStatus s = place(sub.value("items", Json()), title, subTitle, true); !s)
                return s;
        }
    }

    // Items: one row per placement of the item's exact id, in the order placements were met.
    QHash<QString, std::vector<size_t>> byItem;
    // Positions are added in rising order, so the placements of one item keep the order of the
    // builder.
    for (size_t i = 0; i < placements.size(); ++i)
        byItem[placements[i].itemId].push_back(i);
    const std::vector<TaxDetail> taxes = menu.taxDetails.toVector();
    // The index points into this list: it must outlive every use of the index.
    const std::vector<ItemCustomizationDetail> groupList = menu.itemCustomizationDetails.toVector();
    const GroupIndex groups = data::MenuRepository::indexGroups(groupList);
    // Titles are entered in the map before their items are placed, so a null result means that the
    // placement has no title. builderItemRow turns that null into an empty text.
    auto lookUp = [&](const std::optional<QString>& title) -> DbValue {
        if (!title)
            return {};
        auto found = uuidByTitle.constFind(*title);
        return found == uuidByTitle.constEnd() ? DbValue() : DbValue(*found);
    };
    // Rows are grouped by item in the order of the menu record; the placement order applies only
    // within one item.
    for (const ItemDetail& item : menu.itemDetails) {
        if (!item.uuid || item.uuid->isEmpty())
            continue;
        auto found = byItem.constFind(*item.uuid);
        // An item the builder does not place gets no row in this layout, even though the menu
        // record contains it.
        if (found == byItem.constEnd())
            continue;
        // An item placed in two categories gives two rows, each with its own placement's title,
        // prices, categories and sequence.
        for (size_t i : *found) {
            const Placement& p = placements[i];
            out.items.push_back(builderItemRow(item, p, lookUp(p.categoryTitle), lookUp(p.subCategoryTitle), taxes, groups));
        }
    }
    return DbStatus::success();
}

}  // namespace

// readBuilder uses this key to recognise a repeated placement, so a change to its form changes
// which entries replace each other.
QString placementKey(const QString& itemId, const QString& categoryTitle, const std::optional<QString>& subTitle)
{
    return itemId + QLatin1Char('|') + categoryTitle + QLatin1Char('|') + subTitle.value_or(QStringLiteral("null"));
}

DbResult<MenuTables> readMenuTables(const MenuDetails& menu, const Json& builder,
                                    const std::function<QString()>& newUuid, const QHash<QString, QString>& categoryIcons)
{
    MenuTables out;
    // Null is let through and treated like an empty list, which gives the flat layout. An object
    // or a text is refused here, before anything is read.
    if (!builder.is_null() && !builder.is_array())
        return DbError{1, QStringLiteral("The menu builder is not a list")};
    // Set before the reading starts, since both the choice of reader and the later call of
    // readSharedTables depend on it.
    out.builderLayout = builder.is_array() && !builder.empty();
    // An empty std::function tests false, so a caller that passes none gets random uuids; one that
    // passes its own can make the result repeatable.
    const std::function<QString()> makeUuid =
        newUuid ? newUuid : [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    // The icons go to the flat reader alone; builder categories are stored without an icon.
    DbStatus read = out.builderLayout ? readBuilder(menu, builder, makeUuid, out) : readFlat(menu, categoryIcons, out);
    if (!read)
        return read.error();
    // Runs only after the categories and items were read without an error. It has no failure of
    // its own to report, so the tables are complete once it returns.
    readSharedTables(menu, out.builderLayout, out);
    return out;
}

}  // namespace tabrune::sync
