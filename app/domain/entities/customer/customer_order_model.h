#pragma once
// An earlier order of a customer, as the customer lookup returns it, for re-ordering.

#include "domain/entities/record/record.h"

namespace tabrune::records::customer {

// 0 for null, unreadable or non-finite values; numbers and numeric texts as reals.
double lenientReal(const Json& v);

struct CustomizationOption {
    Whole sequenceNumber;
    Text title;

    TABRUNE_RECORD(CustomizationOption,
        field("sequenceNumber", &CustomizationOption::sequenceNumber),
        field("title", &CustomizationOption::title))
};

struct Customization {
    Text itemCustomizationId;
    Text itemCustomizationTitle;
    List<CustomizationOption> customizationOptions;

    TABRUNE_RECORD(Customization,
        field("itemCustomizationId", &Customization::itemCustomizationId),
        field("itemCustomizationTitle", &Customization::itemCustomizationTitle),
        field("customizationOptions", &Customization::customizationOptions))
};

struct Item {
    Whole sequenceNumber;
    Text itemId;
    Text itemTitle;
    double quantity = 0;
    double itemTotalPrice = 0;
    Flag miscellaneousItem;
    List<Customization> customizations;
    Text itemVariationUuid;
    Text itemVariationTitle;
    Map itemVariationRef;

    TABRUNE_RECORD(Item,
        field("sequenceNumber", &Item::sequenceNumber),
        field("itemId", &Item::itemId),
        field("itemTitle", &Item::itemTitle),
        field("quantity", &Item::quantity).via(lenientReal),
        field("itemTotalPrice", &Item::itemTotalPrice).via(lenientReal),
        field("miscellaneousItem", &Item::miscellaneousItem),
        field("customizations", &Item::customizations),
        field("itemVariationUuid", &Item::itemVariationUuid),
        field("itemVariationTitle", &Item::itemVariationTitle),
        field("itemVariationRef", &Item::itemVariationRef))
};

struct CustomerOrderModel {
    Text orderId;
    Text pointOfSell;
    Text orderType;
    double orderTotal = 0;
    Whole createdAtTimeStamp;
    List<Item> items;

    TABRUNE_RECORD(CustomerOrderModel,
        field("orderId", &CustomerOrderModel::orderId),
        field("pointOfSell", &CustomerOrderModel::pointOfSell),
        field("orderType", &CustomerOrderModel::orderType),
        field("orderTotal", &CustomerOrderModel::orderTotal).via(lenientReal),
        field("createdAtTimeStamp", &CustomerOrderModel::createdAtTimeStamp),
        field("items", &CustomerOrderModel::items))
};

}  // namespace tabrune::records::customer
