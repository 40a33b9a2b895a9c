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
    static constexpr const char* kCourses = "/pos/v1/restaurant-employee/menu-structure";
    static constexpr const char* kPrinters = "/pos/v1/restaurant-employee/printer-list";
    static constexpr const char* kComplementaryHeads = "/pos/v1/restaurant-employee/get-complementary-head-list";
    static constexpr const char* kDietary = "/pos/v1/restaurant-employee/get-dietary-tag-list";
    static constexpr const char* kSurcharges = "/pos/v1/restaurant-employee/get-holiday-surcharge-list";
    static constexpr const char* kPaymentModes = "/pos/v1/restaurant-employee/get-payment-mode-list";
    static constexpr const char* kCoupons = "/pos/v1/restaurant-employee/staff-coupon-code-list";
    static constexpr const char* kCustomers = "/pos/v1/restaurant-employee/get-customer-list";            // POST
    static constexpr const char* kAddresses = "/pos/v1/restaurant-employee/get-customer-address-list";    // POST

    Json restaurantDetail() const;
    Json employees() const;
    Json floors() const;
    Json menu() const;
    Json menuBuilder() const;  // an empty list unless builderLayout
    Json isdCodes() const;
    Json tokenPrefixes() const;
    Json providers() const;
    Json providerMenus() const;
    Json courses() const;
    Json printers() const;
    Json paymentModes() const;
    Json customers() const;
    Json addresses() const;

    // Standing answers for every path above (GET, POST for customers and addresses).
    void serve(BackOfficeStandIn& backOffice) const;
};

}  // namespace tabrune::test
