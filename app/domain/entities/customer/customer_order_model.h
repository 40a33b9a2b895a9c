#pragma once
// An earlier order of a customer, as the customer lookup returns it, for re-ordering.

#include "domain/entities/record/record.h"

namespace tabrune::records::customer {

// 0 for null, unreadable or non-finite values; numbers and numeric texts as reals.
double lenientReal(const Json& v);

struct CustomizationOption {
    Whole sequenceNumber;
    Text title;

    TABRUNE_RECORD_DECLARE(CustomizationOption)
};

struct Customization {
    Text itemCustomizationId;
    Text itemCustomizationTitle;
    List<CustomizationOption> customizationOptions;

    TABRUNE_RECORD_DECLARE(Customization)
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

    TABRUNE_RECORD_DECLARE(Item)
};

struct CustomerOrderModel {
    Text orderId;
    Text pointOfSell;
    Text orderType;
    double orderTotal = 0;
    Whole createdAtTimeStamp;
    List<Item> items;

    TABRUNE_RECORD_DECLARE(CustomerOrderModel)
};

}  // namespace tabrune::records::customer
