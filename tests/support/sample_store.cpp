#include "support/sample_store.h"

#include <string>

namespace tabrune::test {

using Json = SampleStore::Json;

namespace {
// Joins a prefix and an index, so "item-" and 3 give "item-3". The flat menu and the builder
// layout both make their item ids this way, which is why they match.
std::string n(const char* prefix, int i) { return prefix + std::to_string(i); }
}  // namespace

Json SampleStore::restaurantDetail() const
{
    // The deliveryProviders field changes this flag alone: providers() and providerMenus() return
    // their full lists whatever it is set to.
    return {{"uuid", "rest-1"},
            {"restaurantName", "Harbour Kitchen"},
            {"posAllowedThirdPartyDeliveryProvider", deliveryProviders}};
}

Json SampleStore::employees() const
{
    return Json::array({{{"uuid", "emp-1"}, {"firstName", "Ana"}, {"lastName", "Silva"}},
                        {{"uuid", "emp-2"}, {"firstName", "Ben"}, {"lastName", "Okafor"}}});
}

Json SampleStore::floors() const
{
    return Json::array({{{"floorId", "floor-1"},
                         {"floorName", "Ground"},
                         {"floorTableList", Json::array({{{"tableId", "t-1"}, {"tableNumber", "1"}},
                                                         {{"tableId", "t-2"}, {"tableNumber", "2"}}})}}});
}

Json SampleStore::menu() const
{
    Json cats = Json::array();
    for (int c = 0; c < categories; ++c)
        cats.push_back({{"uuid", n("cat-", c)}, {"title", n("Category ", c)}, {"itemType", "Recipe"}, {"sortOrder", c},
                        {"availableAllTime", true}});
    // One paid and one free option. The group that holds them, grp-1, accepts from zero to two
    // selections, so an item can be ordered with neither, one or both.
    Json options = Json::array({{{"sequenceNumber", 1}, {"title", "Extra cheese"}, {"price", 12.75}, {"active", true}},
                                {{"sequenceNumber", 2}, {"title", "No onion"}, {"price", 0}, {"active", true}}});
    Json itemList = Json::array();
    // Item i goes to category i % categories: with 6 items and 2 categories, cat-0 gets items 0, 2
    // and 4, and cat-1 gets 1, 3 and 5. Hence categories must not be zero while there are items.
    for (int i = 0; i < items; ++i) {
        // From item-1 on, prices cycle through 5 to 11 by index: item-1 costs 6, item-6 costs 11
        // and item-7 is back at 5. TakeAway is 0.5 below, so 5.5 for item-1.
        const double price = i == 0 ? firstItemPrice : 5.0 + i % 7;
        itemList.push_back({{"uuid", n("item-", i)},
                         {"title", n("Dish ", i)},
                         {"description", "A dish of the house"},
                         {"itemType", "Recipe"},
                         {"parentCategoryUuid", n("cat-", i % categories)},
                         {"availableAllTime", true},
                         {"maximumRetailPrice", price},
                         {"aggregateTaxPercentage", 5},
                         {"taxUuids", Json::array({"tax-1"})},
                         {"itemCustomizationUuids", Json::array({"grp-1"})},
                         {"availabilityPrices", {{"DineIn", price}, {"TakeAway", price - 0.5}}},
                         {"vegNonVeg", "Veg"}});
    }
    // Neither the items nor the categories name the timing group tg-1; they are all marked as
    // available all the time.
    return {{"modifiedAtTimeStamp", 1765870000000},
            {"currencyDetail",
             {{"uuid", "cur-1"}, {"currencyTitle", "Euro"}, {"currencySubUnitTitle", "Cent"}, {"unitSubdivision", 100},
              {"currencyCode", "EUR"}, {"currencySymbol", "€"}, {"roundOffFactor", 1}}},
            {"categoryDetails", cats},
            {"taxDetails", Json::array({{{"uuid", "tax-1"}, {"taxTitle", "VAT"}, {"taxDescription", "Value added"},
                                         {"taxPercentage", 5}}})},
            {"itemCustomizationDetails",
             Json::array({{{"uuid", "grp-1"}, {"title", "Toppings"}, {"sortOrder", 1}, {"customizationType", "MULTIPLE"},
                           {"customizationOptions", options}, {"minimumSelection", 0}, {"maximumSelection", 2}}})},
            {"timingGroupDetails",
             Json::array({{{"uuid", "tg-1"}, {"title", "Lunch"},
                           {"monday", Json::array({{{"startTimeStamp", 43200000}, {"endTimeStamp", 54000000}}})}}})},
            {"itemDetails", itemList}};
}

Json SampleStore::menuBuilder() const
{
    // The flat layout gives an empty list here, and serve still installs an answer for the builder
    // path.
    if (!builderLayout)
        return Json::array();
    Json top = Json::array();
    for (int c = 0; c < categories; ++c) {
        // Titles and section ids differ from those of menu() ("Builder dish 0" against "Dish 0",
        // "bcat-0" against "cat-0"), so a result shows which layout it came from. The prices here
        // are fixed and don't follow the item's own.
        Json placed = Json::array();
        // Starting at c and stepping by the number of categories picks the same items that menu()
        // puts in category c, so each item is placed once. The sequence number is the item's
        // overall index and so has gaps within a section: 1, 3, 5 for the second of two.
        for (int i = c; i < items; i += categories)
            placed.push_back({{"itemId", n("item-", i)}, {"itemName", n("Builder dish ", i)}, {"sequenceNumber", i},
                              {"availabilityPrices", {{"DineIn", 0}, {"TakeAway", 4.5}}}});
        top.push_back({{"uuid", n("bcat-", c)}, {"title", n("Section ", c)}, {"sequenceNumber", c}, {"items", placed}});
    }
    return top;
}

Json SampleStore::isdCodes() const { return Json::array({"+353", "+44"}); }

Json SampleStore::tokenPrefixes() const { return Json::array({"A", "B"}); }

Json SampleStore::providers() const
{
    // The second title has spaces around it and the provider menus spell the first in lower case,
    // so a title matches its menu only once it is trimmed and compared without regard to case. The
    // second entry also has no availabilityList.
    return Json::array({{{"uuid", "dp-1"}, {"title", "Wolt"}, {"availabilityList", Json::array({"HomeDelivery"})}},
                        {{"uuid", "dp-2"}, {"title", " Deliveroo "}}});
}

// Both menus have the id m-1 and the same title under different providers, so the menu id alone
// doesn't tell them apart. The second has no category list at all, rather than an empty one.
Json SampleStore::providerMenus() const
{
    // item-0 sits in two categories of one menu: both placements are kept.
    return Json::array(
        {{{"deliveryProvider", "wolt"},
          {"menuId", "m-1"},
          {"menuTitle", "Wolt menu"},
          {"menuCategoryList",
           Json::array({{{"sequenceNumber", 1}, {"title", "Mains"},
                         {"items", Json::array({{{"itemId", "item-0"}, {"sequenceNumber", 1}},
                                                {{"itemId", "item-1"}, {"sequenceNumber", 2}}})}},
                        {{"sequenceNumber", 2}, {"title", "Specials"},
                         {"items", Json::array({{{"itemId", "item-0"}, {"sequenceNumber", 1}}})}}})}},
         {{"deliveryProvider", "Deliveroo"}, {"menuId", "m-1"}, {"menuTitle", "Wolt menu"}}});
}

Json SampleStore::courses() const
{
    return Json::array({{{"uuid", "course-1"}, {"title", "Starters"}, {"sortOrder", 1}},
                        {{"uuid", "course-2"}, {"title", "Mains"}, {"sortOrder", 2}}});
}

Json SampleStore::printers() const
{
    return Json::array({{{"id", "pr-1"}, {"name", "Kitchen"}, {"defaultPrinter", true}, {"ipAddress", "192.168.1.40"}}});
}

Json SampleStore::paymentModes() const
{
    return Json::array({{{"key", "Cash"}, {"value", "Cash"}, {"label", "Cash"}},
                        {{"key", "Card"}, {"value", "Card"}, {"label", "Card"}}});
}

Json SampleStore::customers() const
{
    return Json::array({{{"id", "501"}, {"uuid", "cust-1"}, {"firstName", "Maeve"}, {"lastName", "Byrne"},
                         {"isdCode", "+353"}, {"mobile", "871234567"}, {"email", "maeve@example.com"}}});
}

Json SampleStore::addresses() const
{
    return Json::array({{{"id", "601"}, {"uuid", "addr-1"}, {"userCustomerUuid", "cust-1"}, {"addressLine1", "1 Quay St"},
                         {"pinCode", "H91"}, {"addressType", "Home"}}});
}

void SampleStore::serve(BackOfficeStandIn& backOffice) const
{
    backOffice.answer("GET", kCourses, BackOfficeStandIn::envelope(courses()));
    backOffice.answer("GET", kPrinters, BackOfficeStandIn::envelope(printers()));
    backOffice.answer("GET", kComplementaryHeads,
                      BackOfficeStandIn::envelope(Json::array({{{"key", "Staff"}, {"value", "Staff meal"}}})));
    backOffice.answer("GET", kDietary,
                      BackOfficeStandIn::envelope(Json::array({{{"key", "GF"}, {"value", "Gluten free"}, {"label", "GF"}}})));
    // Surcharges, like coupons below, are answered with an envelope around an empty list.
    backOffice.answer("GET", kSurcharges, BackOfficeStandIn::envelope(Json::array()));
    backOffice.answer("GET", kPaymentModes, BackOfficeStandIn::envelope(paymentModes()));
    backOffice.answer("GET", kCoupons, BackOfficeStandIn::envelope(Json::array()));
    backOffice.answer("POST", kCustomers, BackOfficeStandIn::envelope(customers()));
    backOffice.answer("POST", kAddresses, BackOfficeStandIn::envelope(addresses()));
    backOffice.answer("GET", kRestaurantDetail, BackOfficeStandIn::envelope(restaurantDetail()));
    backOffice.answer("GET", kEmployees, BackOfficeStandIn::envelope(employees()));
    backOffice.answer("GET", kFloors, BackOfficeStandIn::envelope(floors()));
    backOffice.answer("GET", kMenu, BackOfficeStandIn::envelope(menu()));
    backOffice.answer("GET", kMenuBuilder, BackOfficeStandIn::envelope(menuBuilder()));
    backOffice.answer("GET", kIsdCodes, BackOfficeStandIn::envelope(isdCodes()));
    backOffice.answer("GET", kTokenPrefixes, BackOfficeStandIn::envelope(tokenPrefixes()));
    backOffice.answer("GET", kProviders, BackOfficeStandIn::envelope(providers()));
    backOffice.answer("GET", kProviderMenus, BackOfficeStandIn::envelope(providerMenus()));
}

}  // namespace tabrune::test
