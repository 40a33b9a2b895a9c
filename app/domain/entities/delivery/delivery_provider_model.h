#pragma once
// Outside delivery platforms assigned to the restaurant and the menus they sell.

#include "domain/entities/record/record.h"

namespace tabrune::records::delivery {

struct DeliveryProviderModel {
    Text uuid;
    Text title;
    List<QString> availabilityList;

    TABRUNE_RECORD_DECLARE(DeliveryProviderModel)
};

struct DeliveryProviderMenuItem {
    Whole sequenceNumber;
    Text itemId;
    Text itemName;
    Loose availabilityPrices;  // carried as sent; a fractional price stays as it is

    TABRUNE_RECORD_DECLARE(DeliveryProviderMenuItem)
};

// A category nested to any depth.
struct DeliveryProviderMenuCategory {
    Whole sequenceNumber;
    Text title;
    List<DeliveryProviderMenuItem> items;
    List<DeliveryProviderMenuCategory> subCategoryList;

    TABRUNE_RECORD_DECLARE(DeliveryProviderMenuCategory)
};

struct DeliveryProviderMenuModel {
    Text deliveryProvider;
    Text menuId;
    Text menuTitle;
    List<DeliveryProviderMenuCategory> menuCategoryList;

    TABRUNE_RECORD_DECLARE(DeliveryProviderMenuModel)
};

}  // namespace tabrune::records::delivery
