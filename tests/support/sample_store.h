#pragma once
// A sample restaurant as the back office serves it to the till's down-sync: restaurant detail,
// employees, floors, menu (flat or menu-builder layout), country codes, token prefixes and the
// outside delivery providers with their menus. `serve` installs every answer on a back-office
// stand-in; the builders give the payloads to tests that change one of them.

#include "support/back_office_stand_in.h"

#include <nlohmann/json.hpp>

namespace tabrune::test {

struct SampleStore {
    using Json = nlohmann::ordered_json;

    int items = 6;               // menu items "item-0" ... ; every item has a price per service type
    int categories = 2;          // "cat-0" ...
    bool builderLayout = false;  // serve a menu builder placing every item
    bool deliveryProviders = true;
    double firstItemPrice = 10.0;  // the DineIn price of "item-0"

    static constexpr const char* kRestaurantDetail = "/pos/v1/restaurant-employee/get-restaurant-detail";
    static constexpr const char* kEmployees = "/pos/v1/restaurant-employee/restaurant-employee-list";
    static constexpr const char* kFloors = "/pos/v1/restaurant-employee/get-floor-list";
    static constexpr const char* kMenu = "/pos/v1/restaurant-employee/menu-item-list";
    static constexpr const char* kMenuBuilder = "/pos/v1/restaurant-employee/get-menu-builder/PosApp/All";
    static constexpr const char* kIsdCodes = "/pos/v1/restaurant-employee/get-isd-code-list";
    static constexpr const char* kTokenPrefixes = "/pos/v1/restaurant-employee/get-token-prefix-list";
    static constexpr const char* kProviders = "/pos/v1/restaurant-employee/get-assigned-delivery-provider-list";
    static constexpr const char* kProviderMenus = "/pos/v1/restaurant-employee/get-delivery-provider-menu-list";

    Json restaurantDetail() const;
    Json employees() const;
    Json floors() const;
    Json menu() const;
    Json menuBuilder() const;  // an empty list unless builderLayout
    Json isdCodes() const;
    Json tokenPrefixes() const;
    Json providers() const;
    Json providerMenus() const;

    // Standing GET answers for every path above.
    void serve(BackOfficeStandIn& backOffice) const;
};

}  // namespace tabrune::test
