/*
 * Seeds the till's local tables by hand, runs a load on a MenuListController and checks the
 * observable values it leaves behind. The loads are coroutines, so a test waits on them with
 * QCoro::waitFor before it reads the controller; the category tap returns at once and is polled
 * for instead. Rows stay in the tables until clearTable, and values stay on the controller between
 * loads, so the later steps of a test build on the earlier ones. The checks for values that are
 * kept or cleared depend on that carry-over.
 */
#include "features/cart/local_cache_loader.h"

#include "features/cart/menu_fixture.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::test {
namespace {

// Adds row builders for the tables these tests fill, and a controller of its own for each test.
// The controller is a member, so it is constructed before SetUp has signed in and emptied the
// database; its constructor must not count on either.
class LocalCacheLoaderTest : public MenuFixture {
protected:
    // Leaves exactly one profile row, so a load cannot pick up the JSON of an earlier case. The
    // text is stored as given, which lets a test store a document that is not an object.
    void profile(const char* json)
    {
        clearTable(QStringLiteral("restaurent_Detail"));
        insert(QStringLiteral("restaurent_Detail"), DbValues({{"jsonRestaurentData", QString::fromUtf8(json)}}));
    }
    // The id doubles as the name, and the default flag is stored as 1 or 0. Rows add up until the
    // table is cleared, and the order of the calls decides which default printer comes first.
    void printer(const char* id, bool isDefault, DbValue ip)
    {
        insert(QStringLiteral("PrinterTable"),
               DbValues({{"id", id}, {"name", id}, {"defaultPrinter", isDefault ? 1 : 0}, {"ipAddress", ip}}));
    }
    // The parent is a DbValue and not a string because null and empty text are different stored
    // values, and both occur. The title is built from the uuid: "top-1" gives "Title top-1", the
    // title the tap test passes back in.
    void category(const char* uuid, DbValue parent, int sortOrder)
    {
        insert(QStringLiteral("categoryTable"), DbValues({{"uuid", uuid}, {"parentCategoryUuid", parent},
                                                          {"title", QStringLiteral("Title ") + QLatin1String(uuid)},
                                                          {"sortOrder", sortOrder}}));
    }

    MenuListController menu;
};

TEST_F(LocalCacheLoaderTest, TheStoredProfileKeepsTwoToFourTilesAndShowsFourOtherwise)
{
    QCoro::waitFor(menu.getRestaurantDetail());  // no row: unchanged
    EXPECT_EQ(menu.restaurantDetail.get(), records::venue::RestaurentDetailModel());

    struct Case {
        const char* tiles;
        qint64 shown;
    };
    // The range that is kept runs from 2 to 4. The cases sit on both ends and one step outside
    // them: 2 and 4 stay, 1 and 5 become 4, and so does a JSON null.
    for (const Case& c : std::vector<Case>{{"3", 3}, {"2", 2}, {"4", 4}, {"1", 4}, {"5", 4}, {"null", 4}}) {
        // The count goes in as bare JSON text, so "null" becomes a real null and not a string. The
        // bytes from toUtf8 live until the end of the whole statement, which keeps the constData
        // pointer valid during the call.
        profile(QStringLiteral(R"({"dineIn": true, "restaurantTitle": "The Crown", "posItemTileNumberCount": %1})")
                    .arg(QLatin1String(c.tiles))
                    .toUtf8()
                    .constData());
        QCoro::waitFor(menu.getRestaurantDetail());
        const auto& loaded = menu.restaurantDetail.get();
        EXPECT_EQ(loaded.posItemTileNumberCount, records::Whole(c.shown)) << c.tiles;
        // The other fields are checked in every round too: correcting the tile count must not cost
        // the rest of the profile.
        EXPECT_EQ(loaded.dineIn, records::Flag(true)) << c.tiles;
        EXPECT_EQ(loaded.restaurantTitle, records::Text(QStringLiteral("The Crown"))) << c.tiles;
    }

    // The profile of the last round is still held here. Valid JSON that is a list and not an
    // object must leave it in place and be reported under the load's tag.
    const auto before = menu.restaurantDetail.get();
    profile("[1, 2]");
    QCoro::waitFor(menu.getRestaurantDetail());
    EXPECT_EQ(menu.restaurantDetail.get(), before);
    EXPECT_TRUE(waitUntil([&] { return reportedTags().contains("LocalCacheLoader.getRestaurantDetail"); }));
}

TEST_F(LocalCacheLoaderTest, CurrencyComesFromTheFirstRowAndAnEmptyTableChangesNothing)
{
    // A symbol set beforehand makes "unchanged" visible: with no row the pound sign must survive,
    // and the loading flag must be down on this path as well.
    menu.currencySymbol.set(QStringLiteral("£"));
    QCoro::waitFor(menu.loadCurrencySymbol());
    EXPECT_EQ(menu.currencySymbol.get(), "£");
    EXPECT_FALSE(menu.isLoading.get());

    // The two rows differ, so a mix of them would show: a dollar sign or a subdivision of 100
    // could only come from c2.
    insert(QStringLiteral("currencyTable"), DbValues({{"uuid", "c1"}, {"currencySymbol", "€"}, {"currencyCode", "EUR"}}));
    insert(QStringLiteral("currencyTable"), DbValues({{"uuid", "c2"}, {"currencySymbol", "$"}, {"unitSubdivision", 100}}));
    QCoro::waitFor(menu.loadCurrencySymbol());
    EXPECT_EQ(menu.currencySymbol.get(), "€");
    EXPECT_EQ(menu.currencyCode.get(), "EUR");
    EXPECT_EQ(menu.unitSubdivision.get(), 0);  // NULL; readers count anything below 1 as 100
    EXPECT_FALSE(menu.isLoading.get());
}

TEST_F(LocalCacheLoaderTest, AnEmptyPrinterTableClearsTheDefaultPrinterAddress)
{
    printer("p1", false, "10.0.0.1");
    printer("p2", true, "10.0.0.2");
    printer("p3", true, "10.0.0.3");
    QCoro::waitFor(menu.getPrinterDetail());
    EXPECT_EQ(menu.printerList.get().size(), 3);
    EXPECT_EQ(menu.defaultPrinterIp.get(), "10.0.0.2");  // the first default in table order

    clearTable(QStringLiteral("PrinterTable"));
    printer("p4", false, "10.0.0.4");
    QCoro::waitFor(menu.getPrinterDetail());
    EXPECT_EQ(menu.defaultPrinterIp.get(), "");  // no default printer

    // The load above already cleared the address, so an old one is put back by hand. Otherwise the
    // check after the empty table would pass even if the load did nothing.
    menu.defaultPrinterIp.set(QStringLiteral("10.0.0.2"));
    clearTable(QStringLiteral("PrinterTable"));
    QCoro::waitFor(menu.getPrinterDetail());
    EXPECT_TRUE(menu.printerList.get().isEmpty());
    EXPECT_EQ(menu.defaultPrinterIp.get(), "");  // no stale address of a printer that is gone
}

TEST_F(LocalCacheLoaderTest, SurchargesAndTheMenuBuilderFlag)
{
    // With no surcharge stored, a remembered id points at nothing, so the load has to clear it.
    // Further down the id names a stored row and has to be kept.
    menu.holidaySurchargeId.set(QStringLiteral("s-old"));
    QCoro::waitFor(menu.getSurchargeDetail());
    EXPECT_EQ(menu.holidaySurchargeId.get(), "");
    EXPECT_TRUE(menu.surchargeList.get().isEmpty());

    // The all-day flag is stored as the text "true" and must come out of the load as a real flag.
    insert(QStringLiteral("SurchargeTable"),
           DbValues({{"surId", "s1"}, {"surTitle", "Boxing Day"}, {"surAvailableAllDay", "true"}, {"surPercentage", 10.0}}));
    menu.holidaySurchargeId.set(QStringLiteral("s1"));
    QCoro::waitFor(menu.getSurchargeDetail());
    ASSERT_EQ(menu.surchargeList.get().size(), 1);
    EXPECT_EQ(menu.surchargeList.get().front().availableAllDay, records::Flag(true));
    EXPECT_EQ(menu.holidaySurchargeId.get(), "s1");

    // A table without a row counts as a success with the value "false". The flag is text in both
    // cases, so readers compare strings.
    ASSERT_TRUE(QCoro::waitFor(menu.getMenuBuilderValue()).ok());
    EXPECT_EQ(menu.menuBuilderCheck.get(), "false");
    insert(QStringLiteral("menuBuilderTable"), DbValues({{"id", "1"}, {"menuBuilderCheck", "true"}}));
    ASSERT_TRUE(QCoro::waitFor(menu.getMenuBuilderValue()).ok());
    EXPECT_EQ(menu.menuBuilderCheck.get(), "true");
}

TEST_F(LocalCacheLoaderTest, ItemsCategoriesAndTaxesLoadAsStored)
{
    // top-1 has a null parent and top-2 an empty one; both count as top level. sub-1 has a real
    // parent, so it is among the three raw rows but not among the two categories listed for the
    // till.
    category("top-1", DbValue(), 1);
    category("top-2", "", 2);
    category("sub-1", "top-1", 3);
    insert(QStringLiteral("itemTable"), DbValues({{"uuid", "i1"}, {"title", "Soup"}, {"parentCategoryUuid", "top-1"}}));
    insert(QStringLiteral("taxDetails"), DbValues({{"uuid", "t1"}, {"taxTitle", "VAT"}, {"taxPercentage", 20}}));

    ASSERT_TRUE(QCoro::waitFor(menu.preloadItemData()).ok());
    ASSERT_EQ(menu.menuItems.get().size(), 1);
    EXPECT_EQ(menu.menuItems.get().front().value("title"), "Soup");
    EXPECT_EQ(menu.menuCategoryRows.get().size(), 3);
    ASSERT_TRUE(QCoro::waitFor(menu.loadTaxes()).ok());
    ASSERT_EQ(menu.taxList.get().size(), 1);
    EXPECT_EQ(menu.taxList.get().front().taxPercentage, 20);

    QCoro::waitFor(menu.loadMenuCategoriesFromDb());
    QStringList uuids;
    for (const auto& c : menu.categoryList.get())
        uuids << c.uuid.value_or(QString());
    EXPECT_EQ(uuids, QStringList({"top-1", "top-2"}));
    EXPECT_EQ(menu.selectedCategoryUuid.get(), "top-1");
    EXPECT_FALSE(menu.isLoading.get());

    // A chosen delivery provider with its menu shows the provider's categories instead.
    menu.thirdPartyProviderUuid.set(QStringLiteral("dp-1"));
    // Titles are trimmed before they are compared, so " Pizzas " and "Pizzas" become one category,
    // which keeps the first row's sequence, 2.0, as the whole number 2 and not the 5 of the
    // second. The row with the empty title is dropped, and Sides is listed although it has no
    // sequence.
    menu.thirdPartyMenuRows.set({RowMap{{"categoryTitle", " Pizzas "}, {"categorySequence", 2.0}},
                                 RowMap{{"categoryTitle", "Pizzas"}, {"categorySequence", 5}},
                                 RowMap{{"categoryTitle", ""}},
                                 RowMap{{"categoryTitle", "Sides"}}});
    QCoro::waitFor(menu.loadMenuCategoriesFromDb());
    uuids.clear();
    for (const auto& c : menu.categoryList.get())
        uuids << c.uuid.value_or(QString());
    EXPECT_EQ(uuids, QStringList({"dp::Pizzas", "dp::Sides"}));
    EXPECT_EQ(menu.categoryList.get().front().sortOrder, records::Whole(2));
    // The earlier selection, top-1, is not among the provider's categories, so the selection moves
    // to the first one listed.
    EXPECT_EQ(menu.selectedCategoryUuid.get(), "dp::Pizzas");

    // No categories at all: the list empties and the selection stays.
    menu.thirdPartyProviderUuid.set(QString());
    clearTable(QStringLiteral("categoryTable"));
    QCoro::waitFor(menu.loadMenuCategoriesFromDb());
    EXPECT_TRUE(menu.categoryList.get().isEmpty());
    EXPECT_EQ(menu.selectedCategoryUuid.get(), "dp::Pizzas");
}

TEST_F(LocalCacheLoaderTest, ACategoryTapReadsTheMenuOnlyWhenNoItemIsHeld)
{
    category("top-1", DbValue(), 1);
    insert(QStringLiteral("itemTable"), DbValues({{"uuid", "i1"}, {"title", "Soup"}, {"parentCategoryUuid", "top-1"}}));
    QCoro::waitFor(menu.loadMenuCategoriesFromDb());
    ASSERT_EQ(menu.categoryList.get().size(), 1);
    // Loading the categories must not bring the items along, or the tap below would have nothing
    // left to fetch.
    ASSERT_TRUE(menu.menuItems.get().isEmpty());

    // The tap starts the read without waiting for it; the items arrive afterwards.
    menu.handleTap(0, QStringLiteral("Title top-1"));
    // The selection has changed by the time the call returns; only the items come later.
    EXPECT_EQ(menu.selectedCategoryUuid.get(), "top-1");
    ASSERT_TRUE(waitUntil([&] { return menu.menuItems.get().size() == 1; }));
    EXPECT_EQ(menu.menuCategoryRows.get().size(), 1);

    // With items held, neither form reads the menu again.
    insert(QStringLiteral("itemTable"), DbValues({{"uuid", "i2"}, {"title", "Salad"}, {"parentCategoryUuid", "top-1"}}));
    // This loader has fetched nothing itself, so skipping the read has to rest on the items the
    // controller holds.
    LocalCacheLoader loader(menu);
    QCoro::waitFor(loader.fetchDataBasedOnCategoryUuid(QStringLiteral("top-1")));
    QCoro::waitFor(loader.fetchDataBasedOnSubCategoryUuid(QStringLiteral("top-1")));
    // i2 is in the table by now, so another read would have made this two.
    EXPECT_EQ(menu.menuItems.get().size(), 1);
}

}  // namespace
}  // namespace tabrune::test
