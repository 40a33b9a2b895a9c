/*
 * Turns downloaded menu items into table rows and reads the stored menu, tax, surcharge, currency
 * and restaurant tables back. Building rows happens in memory: `indexGroups` makes the lookup that
 * `insertMenuItems` passes to `itemRow`, and the finished rows land in the caller's list, not in
 * the database. The readers are coroutines that put their SQL into a job taking the connection,
 * await it through `runJob`, and return either the result or the database error.
 * `replaceMenuStructure` writes, so it goes through `runTransaction` instead.
 * `getMenuItemsByCategoryUuid` runs no SQL of its own and filters rows its caller has already
 * loaded.
 */
#include "data/repositories/menu_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/delivery_provider_repository.h"
#include "data/repositories/master_data_store.h"
#include "data/repositories/menu_row_text.h"

#include <QHash>
#include <QSet>

namespace tabrune::data {

using namespace records::menu;
using records::Json;
using namespace menu_rows;

namespace {

namespace item = tabrune::db::itemTable;

const QString kMenuItemTable = QLatin1String(item::table);

// A number cell from a loosely typed value: whole numbers stay whole, texts and others none.
DbValue numberCell(const Json& v)
{
    // The integer test has to come first, because `is_number()` is true for integers as well. So
    // 12 is stored as a whole number, 12.5 as a double, and the text "12" falls through to the
    // empty value.
    if (v.is_number_integer())
        return DbValue(static_cast<qint64>(v.get<std::int64_t>()));
    if (v.is_number())
        return DbValue(v.get<double>());
    return {};
}

// Keeps a missing text apart from an empty one: none becomes a default `DbValue`, while "" is
// stored as a text.
DbValue textCell(const records::Text& t) { return t ? DbValue(*t) : DbValue(); }

// The object has the same five keys for every item. Without prices they are filled from a
// default-constructed `AvailabilityPrices`, so a reader finds each key even then.
Json pricesJson(const records::Ref<AvailabilityPrices>& prices)
{
    Json j = Json::object();
    const AvailabilityPrices none;
    const AvailabilityPrices& p = prices ? *prices : none;
    j["DineIn"] = p.dineIn;
    j["Club"] = p.club;
    j["HomeDelivery"] = p.homeDelivery;
    j["TakeAway"] = p.takeAway;
    j["ECommerce"] = p.eCommerce;
    return j;
}

// A missing flag counts as not set and gives "0". `itemRow` stores the digit as text, unlike
// `availableAllTime`, which it stores as the integer 1 or 0.
const char* flagDigit(const records::Flag& f) { return f.value_or(false) ? "1" : "0"; }

// Compares the stored text with the enum names exactly, including upper and lower case. A value
// that is not text, or a name outside the five listed types, gives none; a new item type must be
// added to the list to be read back.
std::optional<ItemType> itemTypeNamed(const DbValue& v)
{
    if (!v.isText())
        return std::nullopt;
    for (ItemType t : {ItemType::Combo, ItemType::Ingredient, ItemType::Recipe, ItemType::Consumables,
                       ItemType::StealDealRecipe})
        if (*v.text() == QLatin1String(enumValueName(t)))
            return t;
    return std::nullopt;
}

records::List<QString> splitList(const DbValue& v)
{
    const QString text = v.toString();
    // Needed because splitting an empty text would give a list with one empty entry. Empty entries
    // inside a text do stay: "a,,b" gives "a", "" and "b", and nothing is trimmed.
    if (text.isEmpty())
        return {};
    const QStringList parts = text.split(QLatin1Char(','));
    return records::List<QString>(std::vector<QString>(parts.begin(), parts.end()));
}

}  // namespace

// The index holds pointers into `groups`, so that vector must outlive it and must not be changed
// meanwhile. Groups without a uuid are left out. The `contains` test matters because
// `QHash::insert` would overwrite an earlier entry.
QHash<QString, const ItemCustomizationDetail*> MenuRepository::indexGroups(const std::vector<ItemCustomizationDetail>& groups)
{
    QHash<QString, const ItemCustomizationDetail*> index;
    index.reserve(static_cast<qsizetype>(groups.size()));
    for (const ItemCustomizationDetail& g : groups)
        if (g.uuid && !index.contains(*g.uuid))  // the first group with a uuid wins
            index.insert(*g.uuid, &g);
    return index;
}

// Builds the full row of one item without touching the database; the tax, group and variation
// columns get text made from the item together with the lists passed in. In the body `item.uuid`
// is the parameter's field and `item::uuid` the column name: a name before `::` is looked up among
// namespaces and types only, so the two do not clash.
DbValues MenuRepository::itemRow(const ItemDetail& item, const std::vector<TaxDetail>& taxes,
                            const QHash<QString, const ItemCustomizationDetail*>& groups)
{
    // Three states are stored as text: "true", "false", and the word "null" when the download says
    // nothing. A missing value is therefore not an SQL NULL in this column.
    const QString offer = item.offerApplicable ? (*item.offerApplicable ? QStringLiteral("true") : QStringLiteral("false"))
                                               : QStringLiteral("null");
    DbValue vegNonVeg;
    if (item.vegNonVeg)
        vegNonVeg = QString::fromLatin1(enumValueName(*item.vegNonVeg));
    DbValue imageSize;
    if (item.imageSize)
        imageSize = QString::fromLatin1(enumValueName(*item.imageSize));
    DbValue itemType;
    if (item.itemType)
        itemType = QString::fromLatin1(enumValueName(*item.itemType));
    DbValue aggregator;
    if (item.aggregatorAvailabilityPrices)
        aggregator = dump(item.aggregatorAvailabilityPrices->toJson());
    DbValue prepTime;
    if (item.dishPreparationTime)
        prepTime = *item.dishPreparationTime;

    // Cells are keyed by column name, and `insertMenuItems` merges a later copy by reading its
    // cells by the same names, so each column in `kUpdated` needs an entry here.
    return DbValues({
        {QLatin1String(item::uuid), textCell(item.uuid)},
        {QLatin1String(item::title), textCell(item.title)},
        {QLatin1String(item::description), textCell(item.description)},
        {QLatin1String(item::itemType), itemType},
        {QLatin1String(item::parentCategoryUuid), textCell(item.parentCategoryUuid)},
        {QLatin1String(item::subCategoryUuid), textCell(item.subCategoryUuid)},
        {QLatin1String(item::itemImageUrl), textCell(item.itemImageUrl)},
        {QLatin1String(item::availableAllTime), item.availableAllTime.value_or(false) ? 1 : 0},
        {QLatin1String(item::maximumRetailPrice), numberCell(item.maximumRetailPrice)},
        {QLatin1String(item::aggregateTaxPercentage), numberCell(item.aggregateTaxPercentage)},
        {QLatin1String(item::taxUuids), dump(taxesJson(item.taxUuids, taxes))},
        {QLatin1String(item::itemCustomizationUuids), dump(groupsJson(item.itemCustomizationUuids, groups))},
        {QLatin1String(item::availabilityPrices), dump(pricesJson(item.availabilityPrices))},
        {QLatin1String(item::aggregatorAvailabilityPrices), aggregator},
        {QLatin1String(item::itemImageUrls), listText(item.itemImageUrls)},
        {QLatin1String(item::dietary), listText(item.dietaryTags)},
        {QLatin1String(item::condimentList), listText(item.condimentList)},
        {QLatin1String(item::printerId), listText(item.printerIds)},
        {QLatin1String(item::vegNonVeg), vegNonVeg},
        {QLatin1String(item::imageSize), imageSize},
        {QLatin1String(item::sticker), textCell(item.sticker)},
        {QLatin1String(item::offerApplicable), offer},
        {QLatin1String(item::parentCategory), QString()},
        {QLatin1String(item::childCategory), QString()},
        {QLatin1String(item::dishPreparationTime), prepTime},
        {QLatin1String(item::itemVariationUuid), textCell(item.itemVariationUuid)},
        {QLatin1String(item::itemVariationTitle), textCell(item.itemVariationTitle)},
        {QLatin1String(item::itemVariationRefList), variationsText(item, groups)},
        {QLatin1String(item::courseUuid), item.courseUuid.value_or(QString())},
        {QLatin1String(item::isKOTExclude), QString::fromLatin1(flagDigit(item.isKOTExclude))},
        {QLatin1String(item::isKDSExclude), QString::fromLatin1(flagDigit(item.isKDSExclude))},
    });
}

// Appends one row per distinct uuid to `rows`; running the SQL is left to the caller. On an error
// the rows appended before it remain in `rows`, so the list is then incomplete. Duplicates are
// recognised within one call only, not against rows that were in the list beforehand.
DbStatus MenuRepository::insertMenuItems(const std::vector<ItemDetail>& items, const std::vector<TaxDetail>& taxes,
                                         const QHash<QString, const ItemCustomizationDetail*>& groups,
                                         std::vector<DbValues>& rows)
{
    // The columns a stored item takes from a later copy of it.
    static const char* const kUpdated[] = {
        item::title, item::description, item::itemType, item::parentCategoryUuid, item::subCategoryUuid,
        item::itemImageUrl, item::availableAllTime, item::maximumRetailPrice, item::taxUuids,
        item::itemCustomizationUuids, item::dishPreparationTime, item::itemVariationUuid, item::itemVariationTitle,
        item::itemVariationRefList, item::courseUuid, item::isKOTExclude, item::isKDSExclude,
    };
    // Maps a uuid to its index in `rows`. An index stays valid when `push_back` reallocates the
    // vector, where a pointer or reference would not.
    QHash<QString, size_t> position;
    for (const ItemDetail& detail : items) {
        if (!detail.uuid || detail.uuid->trimmed().isEmpty())
            continue;  // nothing could find such an item again
        // A missing flag fails the whole call instead of becoming false. The check must precede
        // `itemRow`, which would turn the missing flag into 0 unnoticed.
        if (!detail.availableAllTime)
            return DbError{1, QStringLiteral("Menu item %1 has no availableAllTime flag").arg(*detail.uuid)};
        DbValues row = itemRow(detail, taxes, groups);
        const auto found = position.constFind(*detail.uuid);
        if (found == position.constEnd()) {
            // `rows.size()` is the index the row is about to get, so it has to be read before the
            // `push_back`. With 3 rows in the list, the new one is recorded at 3.
            position.insert(*detail.uuid, rows.size());
            rows.push_back(std::move(row));
            continue;
        }
        // A repeated uuid keeps the place of its first copy and takes over only the columns in
        // `kUpdated`. If the second copy changes both title and sticker, the row ends up with the
        // new title and the first sticker.
        DbValues& stored = rows[*found];
        for (const char* column : kUpdated)
            stored.set(QLatin1String(column), row.value(QLatin1String(column)));
    }
    return DbStatus::success();
}

// The courses are taken by value and moved into the job, so the job owns them however long it
// waits to run. The store's writer opens no transaction itself, which is why this goes through
// `runTransaction`.
QCoro::Task<DbStatus> MenuRepository::replaceMenuStructure(std::vector<MenuStructure> courses)
{
    auto job = [courses = std::move(courses)](SqliteConnection& c) -> DbStatus {
        return MenuLocalStore::replaceMenuStructure(c, courses);
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<CategoryDetail>>> MenuRepository::getCategoryDetails(bool withDefaults)
{
    auto job = [withDefaults](SqliteConnection& c) -> DbResult<std::vector<CategoryDetail>> {
        namespace col = db::categoryTable;
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL OR %2 = ''")
                                .arg(QLatin1String(col::table), QLatin1String(col::parentCategoryUuid)));
        if (!rows)
            return rows.error();
        std::vector<CategoryDetail> out;
        for (const DbRow& row : *rows) {
            // Only NULL triggers the fallback. A stored empty title stays empty, even with
            // `withDefaults`.
            auto text = [&](const char* column, const QString& fallback) -> records::Text {
                const DbValue v = row.value(QString::fromLatin1(column));
                if (v.isNull())
                    return withDefaults ? records::Text(fallback) : records::Text();
                return v.toString();
            };
            CategoryDetail d;
            d.uuid = text(col::uuid, QString());
            d.parentCategoryUuid = text(col::parentCategoryUuid, QString());
            d.description = text(col::description, QString());
            d.categoryIconUrl = text(col::categoryIconUrl, QString());
            d.title = text(col::title, QStringLiteral("Untitled"));
            const DbValue type = row.value(QLatin1String(col::itemType));
            // The default covers a NULL type only; a stored name that `itemTypeNamed` does not
            // know gives none in both modes.
            d.itemType = type.isNull() && withDefaults ? std::optional<ItemType>(ItemType::Ingredient) : itemTypeNamed(type);
            const DbValue sort = row.value(QLatin1String(col::sortOrder));
            d.sortOrder = sort.isNull() ? (withDefaults ? records::Whole(0) : records::Whole()) : records::Whole(sort.toInt());
            // The two flags ignore `withDefaults`: only a stored 1 is true, and NULL reads as 0,
            // hence false.
            d.splitBill = row.value(QLatin1String(col::splitBill)).toInt(0) == 1;
            d.availableAllTime = row.value(QLatin1String(col::availableAllTime)).toInt(0) == 1;
            const auto timing = text(col::timingGroupUuid, QString());
            // A NULL timing group becomes an empty JSON string with defaults and a JSON null
            // without them.
            d.timingGroupUuid = timing ? Json(timing->toStdString()) : Json();
            d.availabilities = splitList(row.value(QLatin1String(col::availabilities)));
            d.taxUuids = splitList(row.value(QLatin1String(col::taxUuids)));
            d.categoryImageUrls = splitList(row.value(QLatin1String(col::categoryImageUrls)));
            out.push_back(std::move(d));
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

namespace {

// `sql` is taken by value because a coroutine can suspend and outlive a caller's temporary; the
// job then holds its own copy.
QCoro::Task<DbResult<DbRows>> allRows(DatabaseHelper& helper, QString sql)
{
    auto job = [sql](SqliteConnection& c) { return c.query(sql); };
    co_return co_await runJob(helper, std::move(job));
}

}  // namespace

QCoro::Task<DbResult<DbRows>> MenuRepository::getAllItems()
{
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                            .arg(QLatin1String(db::itemTable::table), QLatin1String(db::itemTable::id));
    co_return co_await allRows(helper_, sql);
}

QCoro::Task<DbResult<DbRows>> MenuRepository::getAllCategories()
{
    // Sorting by SQLite's `rowid` gives a repeatable order without relying on a column of the
    // table.
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(db::categoryTable::table));
    co_return co_await allRows(helper_, sql);
}

QCoro::Task<DbResult<DbRows>> MenuRepository::getAllCurrencyDetails()
{
    co_return co_await allRows(helper_, QStringLiteral("SELECT * FROM ") + QLatin1String(db::currencyTable::table));
}

QCoro::Task<DbResult<DbRows>> MenuRepository::getRestaurantDetails()
{
    co_return co_await allRows(helper_, QStringLiteral("SELECT * FROM ") + QLatin1String(db::restaurent_Detail::table));
}

// The rows are converted to records inside the job, so the caller receives finished records, or
// the query's error and no partial list.
QCoro::Task<DbResult<std::vector<records::catalog::TaxModel>>> MenuRepository::getTaxList()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<records::catalog::TaxModel>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM ") + QLatin1String(db::taxDetails::table));
        if (!rows)
            return rows.error();
        std::vector<records::catalog::TaxModel> out;
        for (const DbRow& row : *rows)
            out.push_back(records::catalog::TaxModel::fromMap(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<records::catalog::SurchargeModel>>> MenuRepository::getSurcharges()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<records::catalog::SurchargeModel>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM ") + QLatin1String(db::SurchargeTable::table));
        if (!rows)
            return rows.error();
        std::vector<records::catalog::SurchargeModel> out;
        for (const DbRow& row : *rows)
            out.push_back(records::catalog::SurchargeModel::fromMap(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

// The flag is handed on as the stored text, not as a bool, so callers have to compare strings. A
// table without a row reads as "false".
QCoro::Task<DbResult<QString>> MenuRepository::getMenuBuilderFlag()
{
    auto job = [](SqliteConnection& c) -> DbResult<QString> {
        namespace col = db::menuBuilderTable;
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                .arg(QLatin1String(col::menuBuilderCheck), QLatin1String(col::table)));
        if (!rows)
            return rows.error();
        if (rows->empty())
            return QStringLiteral("false");
        return rows->front().value(QLatin1String(col::menuBuilderCheck)).toString();
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Works on an open connection, so code already running in a job can call it directly;
// `categoryTitlesOfItem` wraps it in a job of its own. A title that cannot be found is an empty
// string, not an error.
DbResult<ItemCategoryTitles> MenuRepository::categoryTitlesOfItemIn(SqliteConnection& c, const DbRow& itemRow)
{
    namespace cat = db::categoryTable;
    const auto text = [&itemRow](const char* column) { return itemRow.value(QLatin1String(column)).toString().trimmed(); };
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                            .arg(QLatin1String(cat::title), QLatin1String(cat::table), QLatin1String(cat::uuid));
    // The first of the uuids that names a category with a title.
    auto titleOf = [&](std::initializer_list<QString> uuids) -> DbResult<QString> {
        // Blank uuids cost no query, and a NULL or empty title does not end the search. If the
        // first uuid leads to no title, the second is tried; a database error stops at once.
        for (const QString& uuid : uuids) {
            if (uuid.isEmpty())
                continue;
            auto title = c.scalar(sql, {uuid});
            if (!title)
                return title.error();
            if (!title->isNull() && !title->toString().isEmpty())
                return title->toString();
        }
        return QString();
    };
    // The uuid column is asked before `parentCategory`, which `itemRow` fills with an empty text.
    // The subcategory below follows the same order.
    auto parent = titleOf({text(item::parentCategoryUuid), text(item::parentCategory)});
    if (!parent)
        return parent.error();
    auto sub = titleOf({text(item::subCategoryUuid), text(item::childCategory)});
    if (!sub)
        return sub.error();
    return ItemCategoryTitles{*parent, *sub};
}

QCoro::Task<DbResult<ItemCategoryTitles>> MenuRepository::categoryTitlesOfItem(DbRow itemRow)
{
    auto job = [itemRow = std::move(itemRow)](SqliteConnection& c) { return categoryTitlesOfItemIn(c, itemRow); };
    co_return co_await runJob(helper_, std::move(job));
}

// Lists the items whose parent or child category is `categoryKey`, each as a copy with title and
// sorting columns added. The result keeps the order of `sellableItems`; sorting by the added
// numbers is left to the caller.
DbRows MenuRepository::getMenuItemsByCategoryUuid(const QString& categoryKey, const DbRows& sellableItems,
                                                  const DbRows& categories, bool menuBuilder, const DbRows& allItems,
                                                  const DbRows& providerMenuRows)
{
    // Provider categories are told apart by the prefix of their key. They are answered from
    // `allItems` and the provider's rows, so `sellableItems`, `categories` and `menuBuilder` play
    // no part for them.
    if (categoryKey.startsWith(kProviderCategoryPrefix))
        return DeliveryProviderRepository::providerMenuItems(categoryKey, allItems, providerMenuRows);

    // The menu builder mode links items to categories through a different pair of columns, so both
    // names must switch together.
    const QString parentColumn = menuBuilder ? QStringLiteral("parentCategory") : QStringLiteral("parentCategoryUuid");
    const QString childColumn = menuBuilder ? QStringLiteral("childCategory") : QStringLiteral("subCategoryUuid");
    // Points into `categories`, which is not changed while the map is used. If a uuid occurs
    // twice, the later category replaces the earlier one.
    QHash<QString, const DbRow*> byUuid;
    for (const DbRow& category : categories)
        byUuid.insert(category.value(QStringLiteral("uuid")).toString(), &category);

    DbRows out;
    for (const DbRow& item : sellableItems) {
        const DbValue parent = item.value(parentColumn);
        const DbValue child = item.value(childColumn);
        if (!(parent.isText() && *parent.text() == categoryKey) && !(child.isText() && *child.text() == categoryKey))
            continue;
        DbRow row = item;
        // The child category decides title and sort order whenever it is filled, even if the item
        // matched through its parent. With parent "A" and child "B", a request for "A" returns the
        // item with the title of "B" in `childCategoryTitle`, and `parentCategoryTitle` is not
        // set.
        const bool underChild = child.isText() && !child.text()->isEmpty();
        const DbRow* category = byUuid.value(underChild ? *child.text() : parent.toString(), nullptr);
        const DbValue title = category ? category->value(QStringLiteral("title")) : DbValue();
        const DbValue sort = category ? category->value(QStringLiteral("sortOrder")) : DbValue();
        if (underChild)
            row.set(QStringLiteral("childCategoryTitle"),
                    title.isNull() ? DbValue(QStringLiteral("Unknown Subcategory")) : title);
        else
            row.set(QStringLiteral("parentCategoryTitle"),
                    title.isNull() ? DbValue(QStringLiteral("Unknown Category")) : title);
        // An unknown category or a NULL `sortOrder` gives 9999, so an ascending sort puts the item
        // behind those with smaller numbers. `itemSequenceNo` gets the same fallback below.
        row.set(QStringLiteral("sortOrder"), sort.isNull() ? DbValue(9999) : sort);
        row.set(QStringLiteral("headerTitle"), title.isNull() ? DbValue(QStringLiteral("Unknown Header")) : title);
        const DbValue sequence = item.value(QStringLiteral("itemSequenceNo"));
        row.set(QStringLiteral("itemSequenceNo"), sequence.isNull() ? DbValue(9999) : sequence);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace tabrune::data
