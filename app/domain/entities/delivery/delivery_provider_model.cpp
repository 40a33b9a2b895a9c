#include "domain/entities/delivery/delivery_provider_model.h"

namespace tabrune::records::delivery {

TABRUNE_RECORD_DEFINE(DeliveryProviderModel,
    field("uuid", &DeliveryProviderModel::uuid),
    field("title", &DeliveryProviderModel::title),
    field("availabilityList", &DeliveryProviderModel::availabilityList))

TABRUNE_RECORD_DEFINE(DeliveryProviderMenuItem,
    field("sequenceNumber", &DeliveryProviderMenuItem::sequenceNumber),
    field("itemId", &DeliveryProviderMenuItem::itemId),
    field("itemName", &DeliveryProviderMenuItem::itemName),
    field("availabilityPrices", &DeliveryProviderMenuItem::availabilityPrices))

TABRUNE_RECORD_DEFINE(DeliveryProviderMenuCategory,
    field("sequenceNumber", &DeliveryProviderMenuCategory::sequenceNumber),
    field("title", &DeliveryProviderMenuCategory::title),
    field("items", &DeliveryProviderMenuCategory::items),
    field("subCategoryList", &DeliveryProviderMenuCategory::subCategoryList))

TABRUNE_RECORD_DEFINE(DeliveryProviderMenuModel,
    field("deliveryProvider", &DeliveryProviderMenuModel::deliveryProvider),
    field("menuId", &DeliveryProviderMenuModel::menuId),
    field("menuTitle", &DeliveryProviderMenuModel::menuTitle),
    field("menuCategoryList", &DeliveryProviderMenuModel::menuCategoryList))

}  // namespace tabrune::records::delivery
