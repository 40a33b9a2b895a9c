// Reading the downloaded menu into the rows of the menu tables: both layouts, the placement
// rules of the builder, and prices kept as they came.
#include "features/store_data_sync/menu_storage.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tabrune;
using namespace tabrune::sync;
using records::menu::MenuDetails;

namespace {

// Builds small menu documents, passes them through readMenuTables and checks the category, item
// and option rows that come back. item, menuOf and placement make the input; text and rowsOf read
// the output. The second argument picks the path: an empty builder array gives the flat layout, a
// filled one the builder layout, where placements decide which item rows exist. fixedUuid replaces
// the generator of new ids, so that a row whose id was made up can be recognised.
Json item(const std::string& uuid, double dineIn)
{
    return {{"uuid", uuid}, {"title", "Dish " + uuid}, {"itemType", "Recipe"}, {"availableAllTime", true},
            {"availabilityPrices", {{"DineIn", dineIn}, {"TakeAway", dineIn}}}};
}

// The keys of extra are copied in after itemDetails, so an extra with that same key would replace
// the items. The default empty object adds nothing.
MenuDetails menuOf(Json items, Json extra = Json::object())
{
    Json j = {{"itemDetails", std::move(items)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return MenuDetails::fromJson(j);
}

// Null prices leave the key out altogether instead of storing a JSON null. itemName is always
// empty here, so the title of a row has to come from the item itself.
Json placement(const std::string& id, int sequence, Json prices = nullptr)
{
    Json p = {{"itemId", id}, {"itemName", ""}, {"sequenceNumber", sequence}};
    if (!prices.is_null())
        p["availabilityPrices"] = std::move(prices);
    return p;
}

QString text(const DbValues& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

// The pointers point into t.items, so the tables must outlive the result and stay unchanged. One
// item can give several rows in the builder layout, which is why a list is returned.
std::vector<const DbValues*> rowsOf(const MenuTables& t, const QString& uuid)
{
    std::vector<const DbValues*> out;
    for (const DbValues& row : t.items)
        if (row.value(QStringLiteral("uuid")).toString() == uuid)
            out.push_back(&row);
    return out;
}

// The count runs on through the whole test process and is not reset, so the number depends on
// which tests ran before. Checks may rely on the "new-" prefix but not on the number.
int counter = 0;
QString fixedUuid() { return QStringLiteral("new-%1").arg(++counter); }

TEST(MenuStorage, ItemsAreMatchedToPlacementsByTheirExactId)
{
    // "item-1" is the beginning of both other ids. If placements were matched by prefix, "item-1"
    // would be placed more than once and the total would be above 2.
    const Json builder = Json::array({{{"uuid", "c1"}, {"title", "Mains"},
                                       {"items", Json::array({placement("item-1", 1), placement("item-10", 2),
                                                              placement("item-1x", 3)})}}});
    const auto tables = readMenuTables(menuOf(Json::array({item("item-1", 5), item("item-10", 6)})), builder, fixedUuid);
    ASSERT_TRUE(tables.ok());
    EXPECT_EQ(rowsOf(*tables, QStringLiteral("item-1")).size(), 1u);
    EXPECT_EQ(rowsOf(*tables, QStringLiteral("item-10")).size(), 1u);
    EXPECT_EQ(tables->items.size(), 2u);  // nothing matches "item-1x"
}

TEST(MenuStorage, SubCategoriesCarryThePlacementsAndTheCategoryOwnItemsAreIgnored)
{
    // The same item is placed four times, with sequence numbers 1, 7, 8 and 9. Only 7 and 8 sit in
    // sub-categories, so only those become rows. "Empty" shows that an empty subCategoryList
    // already counts as having one: its own placement 9 is dropped too.
    const Json builder = Json::array(
        {{{"title", "Drinks"}, {"sequenceNumber", 3}, {"items", Json::array({placement("a", 1)})},
          {"subCategoryList", Json::array({{{"uuid", "s1"}, {"title", "Hot"}, {"items", Json::array({placement("a", 7)})}},
                                           {{"uuid", "s2"}, {"title", "Cold"}, {"items", Json::array({placement("a", 8)})}}})}},
         {{"uuid", "c2"}, {"title", "Empty"}, {"subCategoryList", Json::array()}, {"items", Json::array({placement("a", 9)})}}});
    const auto tables = readMenuTables(menuOf(Json::array({item("a", 5)})), builder, fixedUuid);
    ASSERT_TRUE(tables.ok());
    // Drinks, Hot, Cold and Empty: a category keeps its row even when none of its placements gives
    // an item row.
    ASSERT_EQ(tables->categories.size(), 4u);
    EXPECT_TRUE(text(tables->categories[0], "uuid").startsWith(QStringLiteral("new-")));  // no uuid: a new one
    EXPECT_EQ(text(tables->categories[1], "categoryType"), QStringLiteral("childCategory"));
    // The made-up id has to be the same one in the parent's row and in the child's link; asking
    // the generator twice would break the tie.
    EXPECT_EQ(text(tables->categories[1], "parentCategoryUuid"), text(tables->categories[0], "uuid"));
    const auto rows = rowsOf(*tables, QStringLiteral("a"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text(*rows[0], "childCategory"), QStringLiteral("s1"));
    EXPECT_EQ(rows[0]->value(QStringLiteral("itemSequenceNo")), DbValue(qint64(7)));
    EXPECT_EQ(text(*rows[1], "childCategory"), QStringLiteral("s2"));
    EXPECT_EQ(rows[1]->value(QStringLiteral("itemSequenceNo")), DbValue(qint64(8)));
    EXPECT_EQ(text(*rows[0], "title"), QStringLiteral("Dish a"));  // an empty itemName keeps the item's title
}

TEST(MenuStorage, PlacementPricesOfZeroTakeTheItemsOwnPrice)
{
    struct Case {
        const char* name;
        Json prices;
        const char* stored;
    };
    // The item costs 5 for both service types. With {DineIn 0, TakeAway 3} the zero becomes 5.0
    // and the 3 stays as it is; without prices the item's whole set is taken; with only DineIn
    // 3.25 the missing TakeAway is not filled in.
    const std::vector<Case> cases = {
        {"zero filled", {{"DineIn", 0}, {"TakeAway", 3}}, R"({"DineIn":5.0,"TakeAway":3})"},
        {"no prices", nullptr, R"({"DineIn":5.0,"TakeAway":5.0})"},
        {"kept", {{"DineIn", 3.25}}, R"({"DineIn":3.25})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json builder = Json::array({{{"uuid", "c1"}, {"title", "Mains"}, {"items", Json::array({placement("a", 1, c.prices)})}}});
        const auto tables = readMenuTables(menuOf(Json::array({item("a", 5)})), builder, fixedUuid);
        ASSERT_TRUE(tables.ok());
        ASSERT_EQ(tables->items.size(), 1u);
        // The stored text is compared, so the order of the keys and the form of the numbers count:
        // 3 and 3.0 would differ here.
        EXPECT_EQ(text(tables->items[0], "availabilityPrices"), QString::fromLatin1(c.stored));
    }
}

TEST(MenuStorage, OptionPricesStayRealsInBothLayouts)
{
    // A price with a fraction shows any detour through an integer: 12.75 would come back as 12.
    const Json groups = Json::array({{{"uuid", "g1"}, {"title", "Extras"},
                                      {"customizationOptions", Json::array({{{"sequenceNumber", 1}, {"price", 12.75}}})}}});
    for (bool builderLayout : {false, true}) {
        const Json builder = builderLayout ? Json::array({{{"uuid", "c1"}, {"title", "Mains"}, {"items", Json::array({placement("a", 1)})}}})
                                           : Json::array();
        const auto tables = readMenuTables(menuOf(Json::array({item("a", 5)}), {{"itemCustomizationDetails", groups}}), builder);
        ASSERT_TRUE(tables.ok());
        ASSERT_EQ(tables->options.size(), 1u);
        EXPECT_EQ(tables->options[0].value(QStringLiteral("price")), DbValue(12.75));
        EXPECT_EQ(tables->builderLayout, builderLayout);
    }
}

// The builder's layout stores an item's absent fields in its own forms (empty texts, 0, "false")
// where the flat layout leaves them NULL, and keeps columns the flat one does not write; the
// columns both write alike stay alike.
TEST(MenuStorage, EachLayoutStoresAnItemsAbsentFieldsInItsOwnForm)
{
    struct Cell {
        const char* column;
        std::optional<DbValue> flat;  // none: the flat layout does not write the column
        DbValue builder;
    };
    // A default DbValue is NULL, which is not the same as an empty text. offerApplicable is the
    // odd one in the flat layout: it holds the text "null", not NULL. isKOTExclude is the text "0"
    // in both layouts, while availableAllTime is the number 1.
    const std::vector<Cell> cells = {
        {"title", DbValue(QStringLiteral("Dish a")), DbValue(QStringLiteral("Dish a"))},
        {"itemType", DbValue(QStringLiteral("Recipe")), DbValue(QStringLiteral("Recipe"))},
        {"availableAllTime", DbValue(1), DbValue(1)},
        {"courseUuid", DbValue(QString()), DbValue(QString())},
        {"isKOTExclude", DbValue(QStringLiteral("0")), DbValue(QStringLiteral("0"))},
        {"description", DbValue(), DbValue(QString())},
        {"parentCategoryUuid", DbValue(), DbValue(QString())},
        {"sticker", DbValue(), DbValue(QString())},
        {"imageSize", DbValue(), DbValue(QString())},
        {"offerApplicable", DbValue(QStringLiteral("null")), DbValue(QStringLiteral("false"))},
        {"maximumRetailPrice", DbValue(), DbValue(0.0)},
        {"aggregatorAvailabilityPrices", DbValue(), DbValue(QString())},
        {"dishPreparationTime", DbValue(), DbValue(0.0)},
        {"shortDescription", std::nullopt, DbValue(QString())},
        {"quantity", std::nullopt, DbValue(0)},
        {"itemSequenceNo", std::nullopt, DbValue(1)},
    };
    // The placement's sequence number 1 is what itemSequenceNo shows below; it is not a default
    // for an absent field.
    const Json builder = Json::array({{{"uuid", "c1"}, {"title", "Mains"}, {"items", Json::array({placement("a", 1)})}}});
    const auto flat = readMenuTables(menuOf(Json::array({item("a", 5)})), Json::array(), fixedUuid);
    const auto built = readMenuTables(menuOf(Json::array({item("a", 5)})), builder, fixedUuid);
    ASSERT_TRUE(flat.ok());
    ASSERT_TRUE(built.ok());
    ASSERT_EQ(flat->items.size(), 1u);
    ASSERT_EQ(built->items.size(), 1u);
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        // contains tells a column written as NULL from a column not written at all, which the
        // value alone would not make clear.
        EXPECT_EQ(flat->items[0].contains(column), c.flat.has_value());
        if (c.flat) {
            EXPECT_EQ(flat->items[0].value(column), *c.flat) << text(flat->items[0], c.column).toStdString();
        }
        ASSERT_TRUE(built->items[0].contains(column));
        EXPECT_EQ(built->items[0].value(column), c.builder) << text(built->items[0], c.column).toStdString();
    }
}

TEST(MenuStorage, TheFlatLayoutKeepsOneRowPerItemAndReadsTheCategoryKind)
{
    // The presence of parentCategoryUuid makes a child category, even when its text is empty. The
    // third entry has no uuid and gives no row, unlike the builder layout, which makes up an id
    // for such a category.
    const Json categories = Json::array({{{"uuid", "c1"}, {"title", "Top"}, {"itemType", "Recipe"}},
                                         {{"uuid", "c2"}, {"title", "Child"}, {"itemType", "Recipe"}, {"parentCategoryUuid", ""}},
                                         {{"title", "No uuid"}, {"itemType", "Recipe"}}});
    const auto tables = readMenuTables(menuOf(Json::array({item("a", 5), item("b", 6), item("a", 7)}),
                                              {{"categoryDetails", categories}}),
                                       Json::array());
    ASSERT_TRUE(tables.ok());
    ASSERT_EQ(tables->categories.size(), 2u);
    EXPECT_EQ(text(tables->categories[0], "categoryType"), QStringLiteral("parentCategory"));
    EXPECT_EQ(text(tables->categories[1], "categoryType"), QStringLiteral("childCategory"));
    // Three entries with the ids a, b, a give two rows. The first row still shows 5.0, not the 7
    // of the later copy, and lists the service types without a price as null.
    ASSERT_EQ(tables->items.size(), 2u);
    // A later copy of an item does not change the prices per service type the first one gave.
    EXPECT_EQ(text(tables->items[0], "availabilityPrices"), QStringLiteral(R"({"DineIn":5.0,"Club":null,"HomeDelivery":null,"TakeAway":5.0,"ECommerce":null})"));
}

TEST(MenuStorage, ABuilderOfTheWrongShapeIsAnErrorNotAHalfMenu)
{
    // Three wrong shapes at three depths: an object where the list belongs, a number where a
    // category belongs, and a text where the list of placements belongs.
    for (const Json& builder : {Json::object(), Json::array({1}), Json::array({{{"title", "x"}, {"items", "many"}}})}) {
        SCOPED_TRACE(builder.dump());
        EXPECT_FALSE(readMenuTables(menuOf(Json::array({item("a", 5)})), builder).ok());
    }
    // This item has neither availableAllTime nor a title or prices. One incomplete item fails the
    // whole read, also in the flat layout.
    const Json missingFlag = Json::array({{{"uuid", "a"}, {"itemType", "Recipe"}}});
    EXPECT_FALSE(readMenuTables(menuOf(missingFlag), Json::array()).ok());
}

}  // namespace
