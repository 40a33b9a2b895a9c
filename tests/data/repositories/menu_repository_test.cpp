#include "data/repositories/db_jobs.h"
#include "data/repositories/delivery_provider_repository.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/repository_fixtures.h"
#include "features/store_data_sync/menu_storage.h"

namespace tabrune::testing {
namespace {

using namespace records::menu;
using data::DeliveryProviderMenuRow;
using data::DeliveryProviderRepository;
using data::MenuRepository;
using records::Json;

Json parse(const QString& text) { return Json::parse(text.toStdString()); }

ItemDetail item(const QString& uuid, double price, const QString& category = QStringLiteral("cat-1"),
                const QString& sub = QString())
{
    Json j = {{"uuid", uuid.toStdString()},
              {"title", ("Item " + uuid).toStdString()},
              {"itemType", "Recipe"},
              {"parentCategoryUuid", category.toStdString()},
              {"availableAllTime", true},
              {"maximumRetailPrice", price},
              {"aggregateTaxPercentage", 10},
              {"taxUuids", {"tax-b", "tax-missing", "tax-a"}},
              {"itemCustomizationUuids", {"grp-2", "grp-none", "grp-1"}},
              {"availabilityPrices", {{"DineIn", price}, {"TakeAway", price + 1}}},
              {"printerIds", Json::array()},
              {"dietaryTags", {"vegan", "nuts"}},
              {"vegNonVeg", "NonVeg"},
              {"isKOTExclude", true}};
    if (!sub.isEmpty())
        j["subCategoryUuid"] = sub.toStdString();
    return ItemDetail::fromJson(j);
}

std::vector<TaxDetail> taxes()
{
    return {TaxDetail::fromJson({{"uuid", "tax-a"}, {"taxTitle", "GST"}, {"taxPercentage", 5}}),
            TaxDetail::fromJson({{"uuid", "tax-b"}, {"taxTitle", "Service"}, {"taxPercentage", 5}})};
}

std::vector<ItemCustomizationDetail> groups()
{
    return {ItemCustomizationDetail::fromJson(
                {{"uuid", "grp-1"}, {"title", "Size"}, {"customizationOptions", {{{"title", "Large"}, {"price", 2.5}}}}}),
            ItemCustomizationDetail::fromJson({{"uuid", "grp-2"}, {"title", "Sauce"}}),
            ItemCustomizationDetail::fromJson({{"uuid", "grp-1"}, {"title", "Shadowed"}})};
}

class MenuRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        store_ = std::make_unique<MenuRepository>(helper());
    }

    DbRow itemRow(const QString& uuid)
    {
        const DbRows found = rows("SELECT * FROM itemTable WHERE uuid = ?", {uuid});
        EXPECT_EQ(found.size(), 1u) << uuid.toStdString();
        return found.empty() ? DbRow() : found.front();
    }

    // A downloaded menu of these items, read into the menu tables' rows as the down-sync reads it.
    static DbResult<sync::MenuTables> read(std::vector<ItemDetail> items, std::vector<TaxDetail> taxList = {},
                                          std::vector<ItemCustomizationDetail> groupList = {})
    {
        MenuDetails menu;
        menu.itemDetails = records::List<ItemDetail>(std::move(items));
        menu.taxDetails = records::List<TaxDetail>(std::move(taxList));
        menu.itemCustomizationDetails = records::List<ItemCustomizationDetail>(std::move(groupList));
        return sync::readMenuTables(menu, Json());
    }

    // Stores a downloaded menu through the one writer of the menu tables, in one transaction, as
    // the down-sync does; a menu that cannot be read stores nothing.
    DbStatus download(std::vector<ItemDetail> items, std::vector<TaxDetail> taxList = {},
                      std::vector<ItemCustomizationDetail> groupList = {})
    {
        auto tables = read(std::move(items), std::move(taxList), std::move(groupList));
        if (!tables)
            return tables.error();
        auto job = [rows = std::move(tables).value()](SqliteConnection& c) -> DbStatus {
            return sync::writeMenuTables(c, rows);
        };
        return await(data::runTransaction(helper(), std::move(job)));
    }

    std::unique_ptr<MenuRepository> store_;
};

TEST_F(MenuRepositoryTest, StoresItemsWithTheirTaxesAndOptionGroupsExpanded)
{
    const DbStatus stored = download({item("i1", 9.5)}, taxes(), groups());
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    EXPECT_EQ(count(path(), "itemTable"), 1);

    const DbRow row = itemRow("i1");
    // Taxes in the menu's order; a tax the menu does not define is dropped.
    const Json taxList = parse(row.value("taxUuids").toString());
    ASSERT_EQ(taxList.size(), 2u);
    EXPECT_EQ(taxList[0]["uuid"], "tax-a");
    EXPECT_EQ(taxList[1]["uuid"], "tax-b");
    EXPECT_EQ(taxList[0].size(), 4u);
    // Groups in the item's order, the first group of a uuid, unknown uuids dropped.
    const Json groupList = parse(row.value("itemCustomizationUuids").toString());
    ASSERT_EQ(groupList.size(), 2u);
    EXPECT_EQ(groupList[0]["title"], "Sauce");
    EXPECT_EQ(groupList[1]["title"], "Size");
    EXPECT_EQ(groupList[1]["customizationOptions"][0]["price"], 2.5);
    EXPECT_EQ(groupList[1].size(), 9u);

    EXPECT_EQ(parse(row.value("availabilityPrices").toString())["TakeAway"], 10.5);
    EXPECT_TRUE(parse(row.value("availabilityPrices").toString())["Club"].is_null());
    EXPECT_EQ(row.value("printerId").toString(), "[]");
    EXPECT_EQ(row.value("dietary").toString(), "[vegan, nuts]");
    EXPECT_EQ(row.value("vegNonVeg").toString(), "NonVeg");
    EXPECT_EQ(row.value("offerApplicable").toString(), "null");
    EXPECT_EQ(row.value("isKOTExclude").toString(), "1");
    EXPECT_EQ(row.value("isKDSExclude").toString(), "0");
    EXPECT_EQ(row.value("itemVariationRefList").toString(), "");
    EXPECT_EQ(row.value("courseUuid").toString(), "");
    EXPECT_EQ(row.value("availableAllTime").toInt(), 1);
    EXPECT_EQ(row.value("maximumRetailPrice").toDouble(), 9.5);
}

TEST_F(MenuRepositoryTest, ADownloadAgainReplacesTheMenuWithItsPricesAndEveryOtherColumn)
{
    ASSERT_TRUE(download({item("i1", 9.5), item("i2", 3)}, taxes(), groups()).ok());

    ItemDetail changed = item("i1", 12.0, "cat-2");
    ASSERT_TRUE(download({changed}).ok());
    // The download is the whole menu: an item it no longer carries is gone.
    EXPECT_EQ(count(path(), "itemTable"), 1);
    const DbRow row = itemRow("i1");
    EXPECT_EQ(row.value("maximumRetailPrice").toDouble(), 12.0);
    EXPECT_EQ(parse(row.value("availabilityPrices").toString())["DineIn"], 12.0);
    EXPECT_EQ(row.value("parentCategoryUuid").toString(), "cat-2");
    EXPECT_EQ(row.value("taxUuids").toString(), "[]");
}

// The same uuid twice in one download: one row; the later copy sets what an update of a stored
// item writes, and the columns written once (prices per service type, tags, printers) stay the first's.
TEST_F(MenuRepositoryTest, DuplicateIdsInOneDownloadKeepOneRowUpdatedByTheLaterCopy)
{
    Json later = item("i1", 2, "cat-2").toJson();
    later["dietaryTags"] = {"halal"};
    later["printerIds"] = {"p-1"};
    later["isKOTExclude"] = false;
    ASSERT_TRUE(download({item("i1", 1), item("other", 5), ItemDetail::fromJson(later)}).ok());
    EXPECT_EQ(count(path(), "itemTable"), 2);
    const DbRow row = itemRow("i1");
    EXPECT_EQ(parse(row.value("availabilityPrices").toString())["DineIn"], 1);
    EXPECT_EQ(row.value("dietary").toString(), "[vegan, nuts]");
    EXPECT_EQ(row.value("printerId").toString(), "[]");
    EXPECT_EQ(row.value("maximumRetailPrice").toDouble(), 2.0);
    EXPECT_EQ(row.value("parentCategoryUuid").toString(), "cat-2");
    EXPECT_EQ(row.value("isKOTExclude").toString(), "0");
    // The row keeps the place of the first copy.
    EXPECT_EQ(rows("SELECT uuid FROM itemTable ORDER BY rowid").front().value("uuid").toString(), "i1");
}

TEST_F(MenuRepositoryTest, ABadItemStoresNothingOfTheDownload)
{
    ASSERT_TRUE(download({item("old", 1)}).ok());
    Json j = item("bad", 1).toJson();
    j.erase("availableAllTime");
    const DbStatus refused = download({item("old", 5), item("new", 1), ItemDetail::fromJson(j)});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().message.contains("bad"));
    EXPECT_EQ(count(path(), "itemTable"), 1);
    EXPECT_EQ(itemRow("old").value("maximumRetailPrice").toDouble(), 1.0);

    // Items without a uuid are left out.
    Json nameless = item("x", 1).toJson();
    nameless.erase("uuid");
    auto tables = read({ItemDetail::fromJson(nameless), item("y", 1)});
    ASSERT_TRUE(tables.ok());
    ASSERT_EQ(tables->items.size(), 1u);
    EXPECT_EQ(tables->items.front().value("uuid").toString(), "y");
}

TEST_F(MenuRepositoryTest, VariationsCarryTheirOwnOptionGroups)
{
    Json j = item("v1", 4).toJson();
    j["itemVariationRefList"] = {{{"sequenceNumber", 1}, {"title", "Small"}, {"itemCustomizationUuids", {"grp-1"}}},
                                 {{"sequenceNumber", 2}, {"title", "Large"}, {"price", 6}}};
    ASSERT_TRUE(download({ItemDetail::fromJson(j)}, {}, groups()).ok());
    const Json variations = parse(itemRow("v1").value("itemVariationRefList").toString());
    ASSERT_EQ(variations.size(), 2u);
    EXPECT_EQ(variations[0]["price"], 0);
    EXPECT_EQ(variations[0]["itemCustomizationUuids"][0]["title"], "Size");
    EXPECT_EQ(variations[1]["price"], 6);
    EXPECT_TRUE(variations[1]["itemCustomizationUuids"].empty());
}

TEST_F(MenuRepositoryTest, CourseListIsReplacedWhole)
{
    ASSERT_TRUE(await(store_->replaceMenuStructure({MenuStructure::fromJson({{"uuid", " c1 "}, {"title", "Starters"}}),
                                                    MenuStructure::fromJson({{"uuid", "  "}, {"title", "Blank"}}),
                                                    MenuStructure::fromJson({{"uuid", "c1"}, {"sortOrder", 3}})}))
                    .ok());
    const DbRows courses = rows("SELECT * FROM MenuStructure");
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses.front().value("uuid").toString(), "c1");
    EXPECT_EQ(courses.front().value("title").toString(), "");
    EXPECT_EQ(courses.front().value("sortOrder").toInt(), 3);
    ASSERT_TRUE(await(store_->replaceMenuStructure({})).ok());
    EXPECT_EQ(count(path(), "MenuStructure"), 0);
}

TEST_F(MenuRepositoryTest, CategoryDetailsWithAndWithoutDefaults)
{
    insertRow("categoryTable", values({{"uuid", "top"}, {"taxUuids", "t1,t2"}, {"splitBill", 1}}));
    insertRow("categoryTable", values({{"uuid", "child"}, {"parentCategoryUuid", "top"}}));
    auto filled = await(store_->getCategoryDetails(true));
    auto plain = await(store_->getCategoryDetails(false));
    ASSERT_TRUE(filled.ok() && plain.ok());
    ASSERT_EQ(filled->size(), 1u);
    EXPECT_EQ(filled->front().title, QStringLiteral("Untitled"));
    EXPECT_EQ(filled->front().itemType, ItemType::Ingredient);
    EXPECT_EQ(filled->front().sortOrder, 0);
    EXPECT_EQ(filled->front().taxUuids.size(), 2);
    EXPECT_EQ(filled->front().splitBill, true);
    EXPECT_FALSE(plain->front().title.has_value());
    EXPECT_FALSE(plain->front().itemType.has_value());
    EXPECT_EQ(await(store_->getMenuBuilderFlag()).valueOr(""), "false");
}

TEST_F(MenuRepositoryTest, ItemsOfACategoryGroupUnderTheirSubCategories)
{
    ASSERT_TRUE(download({item("a", 1, "top"), item("b", 1, "top", "sub"), item("c", 1, "top", "lost-sub"),
                          item("d", 1, "other")})
                    .ok());
    insertRow("categoryTable", values({{"uuid", "top"}, {"title", "Mains"}, {"sortOrder", 2}}));
    insertRow("categoryTable", values({{"uuid", "sub"}, {"title", "Burgers"}, {"sortOrder", 1}}));
    const DbRows items = *await(store_->getAllItems());
    const DbRows categories = *await(store_->getAllCategories());

    const DbRows shown = MenuRepository::getMenuItemsByCategoryUuid("top", items, categories, false);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].value("headerTitle").toString(), "Mains");
    EXPECT_EQ(shown[0].value("parentCategoryTitle").toString(), "Mains");
    EXPECT_EQ(shown[0].value("sortOrder").toInt(), 2);
    EXPECT_EQ(shown[0].value("itemSequenceNo").toInt(), 9999);
    EXPECT_EQ(shown[1].value("headerTitle").toString(), "Burgers");
    EXPECT_EQ(shown[1].value("childCategoryTitle").toString(), "Burgers");
    EXPECT_EQ(shown[2].value("headerTitle").toString(), "Unknown Header");
    EXPECT_EQ(shown[2].value("childCategoryTitle").toString(), "Unknown Subcategory");
    EXPECT_EQ(shown[2].value("sortOrder").toInt(), 9999);
    EXPECT_EQ(MenuRepository::getMenuItemsByCategoryUuid("sub", items, categories, false).size(), 1u);
    // In menu-builder mode the builder's columns decide, and they are empty here.
    EXPECT_TRUE(MenuRepository::getMenuItemsByCategoryUuid("top", items, categories, true).empty());
}

TEST_F(MenuRepositoryTest, AProviderTitleWithLettersBeyondAsciiFindsItsMenuAndItsUuid)
{
    using records::delivery::DeliveryProviderMenuModel;
    using records::delivery::DeliveryProviderModel;
    DeliveryProviderRepository providers(helper());
    ASSERT_TRUE(await(providers.replaceProviders({DeliveryProviderModel::fromJson({{"uuid", "p1"}, {"title", "Ölfood"}}),
                                                  DeliveryProviderModel::fromJson({{"uuid", "p2"}, {"title", "Émile Eats\t"}})}))
                    .ok());
    ASSERT_EQ(await(providers.attachMenuToProviders(
                        {DeliveryProviderMenuModel::fromJson({{"deliveryProvider", "Ölfood"}, {"menuId", "m1"}, {"menuTitle", "A"}}),
                         DeliveryProviderMenuModel::fromJson({{"deliveryProvider", " ÉMILE EATS"}, {"menuId", "m2"}, {"menuTitle", "B"}})}))
                  .valueOr(-1),
              2);
    EXPECT_EQ(await(providers.providerUuidForTitle(QStringLiteral("ÖLFOOD "))).valueOr({}), QStringLiteral("p1"));
    EXPECT_EQ(await(providers.providerUuidForTitle(QStringLiteral("émile eats"))).valueOr({}), QStringLiteral("p2"));
}

TEST_F(MenuRepositoryTest, ProviderCategoryListsThatProvidersPlacements)
{
    ASSERT_TRUE(download({item("a", 1), item("b", 1), item("c", 1)}).ok());
    DeliveryProviderRepository providers(helper());
    ASSERT_TRUE(await(providers.replaceProviders({records::delivery::DeliveryProviderModel::fromJson(
                          {{"uuid", "p1"}, {"title", " Uber Eats "}, {"availabilityList", {"HomeDelivery"}}})}))
                    .ok());
    EXPECT_EQ(await(providers.providerItemCount("p1")).valueOr(-1), 0);
    ASSERT_EQ(await(providers.attachMenuToProviders({records::delivery::DeliveryProviderMenuModel::fromJson(
                        {{"deliveryProvider", "uber eats"}, {"menuId", "m1"}, {"menuTitle", "Uber menu"}})}))
                  .valueOr(-1),
              1);
    ASSERT_TRUE(await(providers.replaceMenuRows({
                          {"m1", "b", "Burgers", "", 1, std::nullopt, 2},
                          {"m1", "a", "Burgers", "Beef", 1, 1, 1},
                          {"m1", "c", "Sides", "", std::nullopt, std::nullopt, std::nullopt},
                          {"m1", "unknown", "Burgers", "", 1, std::nullopt, 1},
                          {"m2", "c", "Burgers", "", 1, std::nullopt, 1},
                      }))
                    .ok());
    EXPECT_EQ(await(providers.providerItemCount("p1")).valueOr(-1), 3);
    EXPECT_EQ(await(providers.providerUuidForTitle("  UBER EATS")).valueOr({}), QStringLiteral("p1"));
    EXPECT_FALSE(await(providers.providerUuidForTitle("  ")).valueOr(QStringLiteral("x")).has_value());

    const DbRows placements = *await(providers.providerMenuRows("p1"));
    ASSERT_EQ(placements.size(), 3u);  // the unknown item is left out
    EXPECT_EQ(placements[0].value("itemUuid").toString(), "a");
    EXPECT_EQ(placements[2].value("itemUuid").toString(), "c");  // no sequence: last

    const DbRows items = *await(store_->getAllItems());
    const DbRows shown = MenuRepository::getMenuItemsByCategoryUuid("dp::Burgers", {}, {}, false, items, placements);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].value("headerTitle").toString(), "Beef");
    EXPECT_EQ(shown[0].value("sortOrder").toInt(), 1);
    EXPECT_EQ(shown[1].value("headerTitle").toString(), "Burgers");
    EXPECT_TRUE(shown[1].value("childCategoryTitle").isNull());
    EXPECT_EQ(shown[1].value("sortOrder").toInt(), 9999);
    EXPECT_EQ(shown[1].value("itemSequenceNo").toInt(), 2);

    // A new provider list leaves every provider without a menu until menus are attached.
    ASSERT_TRUE(await(providers.replaceProviders({records::delivery::DeliveryProviderModel::fromJson(
                          {{"uuid", "p1"}, {"title", "Uber Eats"}}),
                      records::delivery::DeliveryProviderModel::fromJson({{"title", "no uuid"}})}))
                    .ok());
    EXPECT_EQ(count(path(), "DeliveryProviderTable"), 1);
    EXPECT_TRUE(await(providers.providerMenuRows("p1"))->empty());
}

}  // namespace
}  // namespace tabrune::testing
