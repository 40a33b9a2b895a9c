// The downloaded menu: golden JSON in and out, the family's enums and converters.
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/menu/menu_structure.h"

#include <gtest/gtest.h>

namespace menu_details_test {

using namespace tabrune::records;
using namespace tabrune::records::menu;

namespace {
Json j(const char* text) { return Json::parse(text); }

// The values are mixed deliberately: numbers as text, fractions where whole numbers are kept,
// flags as " TRUE " and 0, null and missing keys, and an object as the timing group id. The tests
// below depend on these exact forms.
const char* kMenu = R"({
  "clientDetail":{"parentUuid":"C1","parentTitle":"Client"},"brandDetail":null,
  "restaurantDetail":{"parentUuid":"R1","parentTitle":"Bistro"},
  "currencyDetail":{"uuid":"NZD","currencyTitle":"Dollar","currencySubUnitTitle":"Cent","unitSubdivision":100,
    "currencyCode":"NZD","currencySymbol":"$","roundOffFactor":10.0},
  "modifiedAtTimeStamp":1700000000000,
  "categoryDetails":[{"uuid":"CAT1","parentCategoryUuid":null,"itemType":"Recipe","title":"Mains","description":null,
    "sortOrder":3.7,"splitBill":false,"availabilities":["DineIn"],"availableAllTime":true,"timingGroupUuid":{"x":1},
    "taxUuids":["GST"],"categoryIconUrl":null,"categoryImageUrls":[]}],
  "taxDetails":[{"uuid":"GST","taxTitle":"GST","taxDescription":"Goods","taxPercentage":"12.5"}],
  "itemCustomizationDetails":[{"uuid":"G1","title":"Sides","description":null,"sortOrder":1,"iconUrl":null,
    "customizationType":"MultiSelection","customizationOptions":[{"sequenceNumber":1,"title":"Chips","price":5,
    "active":true,"iconUrl":null,"itemIngredientDtoList":[{"a":1}]}],"minimumSelection":"1","maximumSelection":2}],
  "timingGroupDetails":[{"uuid":"T1","title":"Lunch","monday":[{"startTimeStamp":600.9,"endTimeStamp":900}]}],
  "itemDetails":[{"uuid":"I1","itemType":"Recipe","parentCategoryUuid":"CAT1","subCategoryUuid":null,"title":"Steak",
    "description":"Rump","vegNonVeg":"NonVeg","imageSize":"BIG","itemImageUrl":null,"itemImageUrls":["a.png"],
    "sticker":null,"dietaryTags":[],"condimentList":[],"availableAllTime":true,"timingGroupUuid":null,
    "offerApplicable":false,"maximumRetailPrice":"9.99","aggregateTaxPercentage":15,"taxUuids":["GST"],
    "availabilityPrices":{"DineIn":"12.50","TakeAway":10},"recipeUuid":null,"unitOfMeasurementUuid":null,
    "itemCustomizationUuids":["G1"],"aggregatorAvailabilityPrices":{"Swiggy":99.9,"Zomato":120},
    "stealDealItemType":null,"buyingUnit":null,"quantity":null,"consumableUnit":null,"consumableUnitPostfix":null,
    "shortDescription":null,"comboItemUuids":[],"printerIds":["P1"],"removeItemIngredientList":["Onion"],
    "dishPreparationTime":"15","itemVariationUuid":null,"itemVariationTitle":null,
    "itemVariationRefList":[{"sequenceNumber":1,"title":"Large","price":"4","recipeUuid":null,"recipeCost":"2.5",
      "dishPreparationTime":null}],
    "courseUuid":"MAIN","isKOTExclude":" TRUE ","isKDSExclude":0}]
})";
}  // namespace

TEST(MenuDetails, GoldenMenuInAndOut)
{
    const MenuDetails menu = MenuDetails::fromJson(j(kMenu));
    // Has to stop the test on failure, because the next line takes the first item.
    ASSERT_EQ(menu.itemDetails.size(), 1);
    const ItemDetail& item = menu.itemDetails[0];
    EXPECT_EQ(item.itemType, ItemType::Recipe);
    EXPECT_EQ(item.vegNonVeg, VegNonVeg::NonVeg);
    EXPECT_EQ(item.imageSize, ImageSize::BIG);
    // The text " TRUE " is trimmed and compared without regard to case, and the number 0 is read
    // as false.
    EXPECT_EQ(item.isKOTExclude, true);
    EXPECT_EQ(item.isKDSExclude, false);
    EXPECT_EQ(item.dishPreparationTime, 15.0);
    // The fraction is cut off, so 3.7 gives 3.
    EXPECT_EQ(menu.categoryDetails[0].sortOrder, 3);
    EXPECT_EQ(menu.currencyDetail->roundOffFactor, 10);

    const Json out = menu.toJson();
    const Json outItem = out["itemDetails"][0];
    // Missing and null fields are written too, so the count is that of the item's written fields,
    // not of the input keys.
    EXPECT_EQ(outItem.size(), 40u);
    // All five channels are written, with null where the menu has no price. "12.50" becomes the
    // number 12.5, while 10 stays whole and is not turned into 10.0.
    EXPECT_EQ(outItem["availabilityPrices"].dump(),
              R"({"DineIn":12.5,"Club":null,"HomeDelivery":null,"TakeAway":10,"ECommerce":null})");
    EXPECT_EQ(outItem["aggregatorAvailabilityPrices"].dump(), R"({"Swiggy":99.9,"Zomato":120})");
    // This price is kept in the form it came in, here a text, unlike the channel prices above.
    EXPECT_EQ(outItem["maximumRetailPrice"], "9.99");
    EXPECT_EQ(outItem["vegNonVeg"], "NonVeg");
    // A variation's price may come as text and is written as a number, so "4" becomes 4.
    EXPECT_EQ(outItem["itemVariationRefList"][0]["price"].dump(), "4");
    EXPECT_EQ(outItem["itemVariationRefList"][0]["recipeCost"].dump(), "2.5");
    // An option's price is a real number, so the whole 5 is written as 5.0.
    EXPECT_EQ(out["itemCustomizationDetails"][0]["customizationOptions"][0]["price"].dump(), "5.0");
    EXPECT_EQ(out["itemCustomizationDetails"][0]["minimumSelection"], "1");
    EXPECT_EQ(out["taxDetails"][0]["taxPercentage"], "12.5");
    // The object is carried through unchanged although the field's name suggests an id.
    EXPECT_EQ(out["categoryDetails"][0]["timingGroupUuid"], j(R"({"x":1})"));
    EXPECT_EQ(out["categoryDetails"][0]["itemType"], "Recipe");
    const Json timing = out["timingGroupDetails"][0];
    EXPECT_EQ(timing["monday"][0]["startTimeStamp"], 600);
    // The input has just monday; the other days are written as empty lists, not left out.
    for (const char* day : {"sunday", "tuesday", "wednesday", "thursday", "friday", "saturday"})
        EXPECT_EQ(timing[day], Json::array()) << day;
    EXPECT_TRUE(out["brandDetail"].is_null());

    // Written, read back: the same menu, and the same JSON again.
    EXPECT_EQ(MenuDetails::fromJson(out), menu);
    // Comparing the JSON as well would reveal a written value that the equality of the records
    // passes over.
    EXPECT_EQ(MenuDetails::fromJson(out).toJson(), out);
    // Equal menus must have equal hashes, or hashed lookups would miss them.
    EXPECT_EQ(MenuDetails::fromJson(out).hash(), menu.hash());
}

TEST(MenuDetails, EmptyAnswerAndStrictFailures)
{
    // A null list and a missing list both read as empty and are written as [].
    const MenuDetails empty = MenuDetails::fromJson(j(R"({"itemDetails":null})"));
    EXPECT_TRUE(empty.itemDetails.isEmpty());
    EXPECT_EQ(empty.toJson()["itemDetails"], Json::array());
    EXPECT_TRUE(empty.toJson()["currencyDetail"].is_null());

    // One bad entry deep inside fails the whole menu. Item types are matched by exact case, and
    // sort orders, option prices, aggregator prices and times refuse numbers in text form, unlike
    // the item's channel prices.
    const std::pair<const char*, const char*> failures[] = {
        {R"({"categoryDetails":[{"itemType":"recipe"}]})", "Unknown or missing itemType: recipe"},
        {R"({"categoryDetails":[{"title":"x"}]})", "Unknown or missing itemType: null"},
        {R"({"categoryDetails":[{"itemType":"Recipe","sortOrder":"3"}]})", "expected whole number, got text"},
        {R"({"itemCustomizationDetails":[{"customizationOptions":[{"price":"5"}]}]})", "expected real number, got text"},
        {R"({"itemDetails":[{"itemType":"Combo","aggregatorAvailabilityPrices":{"Swiggy":"99"}}]})",
         "AggregatorAvailabilityPrices.swiggy > expected number, got text"},
        {R"({"timingGroupDetails":[{"monday":[{"startTimeStamp":"600"}]}]})", "expected whole number, got text"},
    };
    for (const auto& [in, message] : failures) {
        QString error;
        EXPECT_FALSE(MenuDetails::tryFromJson(j(in), &error)) << in;
        // Just the end is compared, since the message may start with the path to the bad value.
        EXPECT_TRUE(error.endsWith(QString::fromLatin1(message))) << in << " -> " << error.toStdString();
    }
    // A category built with a few fields writes null for the item type.
    CategoryDetail built{.uuid = QStringLiteral("C"), .title = QStringLiteral("T"), .sortOrder = 1};
    // The item type can be absent in memory and is then written as null, although reading a
    // category without one fails.
    EXPECT_TRUE(built.toJson()["itemType"].is_null());
    EXPECT_EQ(built.toJson()["availabilities"], Json::array());
}

TEST(MenuDetails, TheCurrencyRoundOffFactorKeepsItsFraction)
{
    // 0.05 rounds cash to five cents: it reaches the stored currency, and so every order, unchanged.
    const std::pair<const char*, const char*> kept[] = {{"0.05", "0.05"}, {"10", "10"}, {"null", "null"}};
    for (const auto& [in, out] : kept) {
        // The number is pasted into the JSON text as written, so the parser decides whether it is
        // whole or real, and the dumps below show that this form is kept.
        const auto currency = CurrencyDetail::fromJson(Json::parse(std::string(R"({"roundOffFactor":)") + in + "}"));
        EXPECT_EQ(currency.roundOffFactor.dump(), out) << in;
        EXPECT_EQ(currency.toJson()["roundOffFactor"].dump(), out) << in;
    }
    // The factor has to be a JSON number; the same value as text is refused.
    EXPECT_THROW(CurrencyDetail::fromJson(j(R"({"roundOffFactor":"0.05"})")), RecordTypeError);
}

TEST(MenuDetails, DownloadFailureIsNotAnEmptyMenu)
{
    // A failed status, a null body and an unreadable menu each give a result that is not ok, so a
    // caller can keep them apart from a menu that has no items.
    EXPECT_FALSE(menuFromDownload(500, Json::object()).ok());
    EXPECT_FALSE(menuFromDownload(200, Json()).ok());
    EXPECT_FALSE(menuFromDownload(200, j(R"({"itemDetails":[{"itemType":"x"}]})")).ok());
    const auto ok = menuFromDownload(200, j(kMenu));
    // Has to stop the test on failure, because the next line dereferences the menu.
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.menu->itemDetails.size(), 1);
}

TEST(MenuConverters, EnumsAndTextForms)
{
    EXPECT_EQ(itemTypeToJson(ItemType::StealDealRecipe), "StealDealRecipe");
    EXPECT_TRUE(itemTypeToJson(std::nullopt).is_null());
    EXPECT_EQ(itemTypeValues().reverse(ItemType::Consumables), "Consumables");

    // Null and empty text mean Veg, but a value that is present and unknown gives nothing rather
    // than Veg. Case counts, so "veg" is unknown.
    const std::pair<const char*, std::optional<VegNonVeg>> vegCases[] = {
        {"null", VegNonVeg::Veg}, {"\"\"", VegNonVeg::Veg}, {"\"Vegan\"", VegNonVeg::Vegan},
        {"\"None\"", VegNonVeg::None}, {"\"veg\"", std::nullopt}, {"1", std::nullopt}, {"\"Meat\"", std::nullopt},
    };
    for (const auto& [in, expected] : vegCases)
        EXPECT_EQ(vegNonVegFromJson(j(in)), expected) << in;
    // A missing key is treated like null and gives Veg.
    EXPECT_EQ(ItemDetail::fromJson(j(R"({"itemType":"Recipe"})")).vegNonVeg, VegNonVeg::Veg);
    // The unknown text is not kept: it is written as null.
    EXPECT_TRUE(ItemDetail::fromJson(j(R"({"itemType":"Recipe","vegNonVeg":"veg"})")).toJson()["vegNonVeg"].is_null());

    // Image sizes are also matched by exact case.
    EXPECT_EQ(imageSizeFromJson(j("\"small\"")), std::nullopt);
    EXPECT_EQ(imageSizeFromJson(j("\"SMALL\"")), ImageSize::SMALL);

    const ItemDetail item = ItemDetail::fromJson(j(R"({"itemType":"Combo","vegNonVeg":"Vegan","imageSize":"BIG"})"));
    // Enums are printed with their type name, and absent values as null.
    EXPECT_TRUE(item.toString().startsWith(QStringLiteral("ItemDetail(uuid: null, itemType: ItemType.Combo, ")));
    EXPECT_TRUE(item.toString().contains(QStringLiteral("vegNonVeg: VegNonVeg.Vegan, imageSize: ImageSize.BIG")));
}

TEST(MenuConverters, FlexibleBool)
{
    // Text is trimmed and its case ignored, and 2 counts as true just as 1 would. What is neither
    // clearly true nor clearly false, such as "yes" or a list, gives no value instead of false.
    const std::pair<const char*, Flag> cases[] = {
        {"\"1\"", true},  {"\" TRUE \"", true}, {"2", true},       {"true", true},          {"\"0\"", false},
        {"\"false\"", false}, {"0", false},     {"0.0", false},    {"\"yes\"", std::nullopt}, {"[1]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(flexibleBool(j(in)), expected) << in;
}

TEST(MenuConverters, FlexibleNumAndLenientReal)
{
    // The dump shows whether a number is whole or real: "12" gives 12, "12.50" gives 12.5, and
    // 10.0 keeps its fraction. "NaN" is refused because JSON has no such number, and true is not
    // taken as 1.
    const std::pair<const char*, const char*> nums[] = {
        {"\"12.50\"", "12.5"}, {"10", "10"}, {"10.0", "10.0"}, {"\"12\"", "12"}, {"\" 0x10 \"", "16"},
        {"true", "null"},      {"\"\"", "null"}, {"null", "null"}, {"\"NaN\"", "null"}, {"\"abc\"", "null"},
    };
    for (const auto& [in, out] : nums)
        EXPECT_EQ(flexibleNum(j(in)).dump(), out) << in;

    // Unreadable input gives no value instead of throwing, and the result is a real even for the
    // whole number 15. "Infinity" is refused, so a preparation time read this way stays finite.
    const std::pair<const char*, Real> reals[] = {
        {"\"15\"", 15.0}, {"15", 15.0}, {"\"soon\"", std::nullopt}, {"true", std::nullopt},
        {"\"  \"", std::nullopt}, {"\"Infinity\"", std::nullopt},
    };
    for (const auto& [in, expected] : reals)
        EXPECT_EQ(lenientReal(j(in)), expected) << in;
}

TEST(MenuStructure, ReadsCourses)
{
    const auto course = MenuStructure::fromJson(j(R"({"uuid":"M","title":"Mains","sortOrder":2.9})"));
    // A fraction is cut off, 2.9 to 2, but a number in text form is refused below.
    EXPECT_EQ(course.sortOrder, 2);
    // An empty course still writes its three keys as null, in this order.
    EXPECT_EQ(MenuStructure::fromJson(Json::object()).toJson().dump(), R"({"uuid":null,"title":null,"sortOrder":null})");
    EXPECT_THROW(MenuStructure::fromJson(j(R"({"sortOrder":"2"})")), RecordTypeError);
}

}  // namespace menu_details_test
