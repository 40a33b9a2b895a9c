#include "domain/entities/customer/customer_order_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::customer {

TABRUNE_RECORD_DEFINE(CustomizationOption,
    field("sequenceNumber", &CustomizationOption::sequenceNumber),
    field("title", &CustomizationOption::title))

TABRUNE_RECORD_DEFINE(Customization,
    field("itemCustomizationId", &Customization::itemCustomizationId),
    field("itemCustomizationTitle", &Customization::itemCustomizationTitle),
    field("customizationOptions", &Customization::customizationOptions))

TABRUNE_RECORD_DEFINE(Item,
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

TABRUNE_RECORD_DEFINE(CustomerOrderModel,
    field("orderId", &CustomerOrderModel::orderId),
    field("pointOfSell", &CustomerOrderModel::pointOfSell),
    field("orderType", &CustomerOrderModel::orderType),
    field("orderTotal", &CustomerOrderModel::orderTotal).via(lenientReal),
    field("createdAtTimeStamp", &CustomerOrderModel::createdAtTimeStamp),
    field("items", &CustomerOrderModel::items))

double lenientReal(const Json& v) { return convert::realOrNone(v).value_or(0.0); }

}  // namespace tabrune::records::customer
