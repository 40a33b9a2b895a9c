#pragma once
// Outside delivery platforms assigned to the restaurant and the menus they sell.

#include "domain/entities/record/record.h"

namespace tabrune::records::delivery {

struct DeliveryProviderModel {
    Text uuid;
    Text title;
    List<QString> availabilityList;

    TABRUNE_RECORD(DeliveryProviderModel,
        field("uuid", &DeliveryProviderModel::uuid),
        field("title", &DeliveryProviderModel::title),
        field("availabilityList", &DeliveryProviderModel::availabilityList))
};

struct DeliveryProviderMenuItem {
    Whole sequenceNumber;
    Text itemId;
    Text itemName;
    Loose availabilityPrices;  // carried as sent; a fractional price stays as it is

    TABRUNE_RECORD(DeliveryProviderMenuItem,
        field("sequenceNumber", &DeliveryProviderMenuItem::sequenceNumber),
        field("itemId", &DeliveryProviderMenuItem::itemId),
        field("itemName", &DeliveryProviderMenuItem::itemName),
        field("availabilityPrices", &DeliveryProviderMenuItem::availabilityPrices))
};

// A category nested to any depth.
struct DeliveryProviderMenuCategory {
    Whole sequenceNumber;
    Text title;
    List<DeliveryProviderMenuItem> items;
    List<DeliveryProviderMenuCategory> subCategoryList;

    TABRUNE_RECORD(DeliveryProviderMenuCategory,
        field("sequenceNumber", &DeliveryProviderMenuCategory::sequenceNumber),
        field("title", &DeliveryProviderMenuCategory::title),
        field("items", &DeliveryProviderMenuCategory::items),
        field("subCategoryList", &DeliveryProviderMenuCategory::subCategoryList))
};

struct DeliveryProviderMenuModel {
    Text deliveryProvider;
    Text menuId;
    Text menuTitle;
    List<DeliveryProviderMenuCategory> menuCategoryList;

    TABRUNE_RECORD(DeliveryProviderMenuModel,
        field("deliveryProvider", &DeliveryProviderMenuModel::deliveryProvider),
        field("menuId", &DeliveryProviderMenuModel::menuId),
        field("menuTitle", &DeliveryProviderMenuModel::menuTitle),
        field("menuCategoryList", &DeliveryProviderMenuModel::menuCategoryList))
};

}  // namespace tabrune::records::delivery
