#pragma once
// A stored order as the back office's order-detail call returns it (`OrderDetailModel`)
// with its lines (`FoodOrderItem`). Most numbers and nested objects are loose: kept exactly
// as sent, converted where they are used. Money is in minor units.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::orderdetail {

using Detail = common::ParentDetail;

struct Tax {
    Text taxUuid;
    Text taxTitle;
    Text taxDescription;
    Loose taxPercentage;
    Loose taxAmount;
    Loose taxDiscountAmount;

    TABRUNE_RECORD(Tax,
        field("taxUuid", &Tax::taxUuid),
        field("taxTitle", &Tax::taxTitle),
        field("taxDescription", &Tax::taxDescription),
        field("taxPercentage", &Tax::taxPercentage),
        field("taxAmount", &Tax::taxAmount),
        field("taxDiscountAmount", &Tax::taxDiscountAmount))
};

struct CustomizationOption {
    Loose sequenceNumber;
    Text title;
    Loose price;
    Loose active;
    Text iconUrl;

    TABRUNE_RECORD(CustomizationOption,
        field("sequenceNumber", &CustomizationOption::sequenceNumber),
        field("title", &CustomizationOption::title),
        field("price", &CustomizationOption::price),
        field("active", &CustomizationOption::active),
        field("iconUrl", &CustomizationOption::iconUrl))
};

struct ItemCustomization {
    Loose uuid;
    Text title;
    Text description;
    Loose sortOrder;
    Text iconUrl;
    Loose customizationType;
    List<CustomizationOption> customizationOptions;
    Loose minimumSelection;
    Loose maximumSelection;

    TABRUNE_RECORD(ItemCustomization,
        field("uuid", &ItemCustomization::uuid),
        field("title", &ItemCustomization::title),
        field("description", &ItemCustomization::description),
        field("sortOrder", &ItemCustomization::sortOrder),
        field("iconUrl", &ItemCustomization::iconUrl),
        field("customizationType", &ItemCustomization::customizationType),
        field("customizationOptions", &ItemCustomization::customizationOptions),
        field("minimumSelection", &ItemCustomization::minimumSelection),
        field("maximumSelection", &ItemCustomization::maximumSelection))
};

struct FoodOrderItem {
    Loose createdAtTimestamp;
    Loose modifiedAtTimestamp;
    Loose orderPunchAtTimestamp;
    Loose itemDetail;
    Loose categoryDetail;
    Loose subCategoryDetail;
    Ref<Detail> orderCreatedByUserDetail;
    Text orderItemStatus;
    Text itemType;
    Text title;
    Text description;
    Text vegNonVeg;
    Text imageSize;
    Text itemImageUrl;
    List<Json> itemImageUrls;
    Flag offerApplicable;
    Loose comboItems;
    Loose quantity;
    List<ItemCustomization> itemCustomizations;
    Text itemSpecialInstruction;
    Loose itemPrice;
    Loose itemDiscount;
    List<Tax> taxes;
    Loose itemTotalTax;
    Loose itemSurchargeAmount;
    Loose itemTaxDiscount;
    Loose itemTotalPrice;
    Flag pack;
    List<QString> removeItemIngredientList;
    Text itemVariationUuid;
    Text itemVariationTitle;
    Map itemVariationRef;

    TABRUNE_RECORD(FoodOrderItem,
        field("createdAtTimestamp", &FoodOrderItem::createdAtTimestamp),
        field("modifiedAtTimestamp", &FoodOrderItem::modifiedAtTimestamp),
        field("orderPunchAtTimestamp", &FoodOrderItem::orderPunchAtTimestamp),
        field("itemDetail", &FoodOrderItem::itemDetail),
        field("categoryDetail", &FoodOrderItem::categoryDetail),
        field("subCategoryDetail", &FoodOrderItem::subCategoryDetail),
        field("orderCreatedByUserDetail", &FoodOrderItem::orderCreatedByUserDetail),
        field("orderItemStatus", &FoodOrderItem::orderItemStatus),
        field("itemType", &FoodOrderItem::itemType),
        field("title", &FoodOrderItem::title),
        field("description", &FoodOrderItem::description),
        field("vegNonVeg", &FoodOrderItem::vegNonVeg),
        field("imageSize", &FoodOrderItem::imageSize),
        field("itemImageUrl", &FoodOrderItem::itemImageUrl),
        field("itemImageUrls", &FoodOrderItem::itemImageUrls),
        field("offerApplicable", &FoodOrderItem::offerApplicable),
        field("comboItems", &FoodOrderItem::comboItems),
        field("quantity", &FoodOrderItem::quantity),
        field("itemCustomizations", &FoodOrderItem::itemCustomizations),
        field("itemSpecialInstruction", &FoodOrderItem::itemSpecialInstruction),
        field("itemPrice", &FoodOrderItem::itemPrice),
        field("itemDiscount", &FoodOrderItem::itemDiscount),
        field("taxes", &FoodOrderItem::taxes),
        field("itemTotalTax", &FoodOrderItem::itemTotalTax),
        field("itemSurchargeAmount", &FoodOrderItem::itemSurchargeAmount),
        field("itemTaxDiscount", &FoodOrderItem::itemTaxDiscount),
        field("itemTotalPrice", &FoodOrderItem::itemTotalPrice),
        field("pack", &FoodOrderItem::pack),
        field("removeItemIngredientList", &FoodOrderItem::removeItemIngredientList),
        field("itemVariationUuid", &FoodOrderItem::itemVariationUuid),
        field("itemVariationTitle", &FoodOrderItem::itemVariationTitle),
        field("itemVariationRef", &FoodOrderItem::itemVariationRef))
};

// One entry of the status history. "modifiedAt" is ISO-8601 text; a time read with a zone
// is held in UTC and written with "Z", one without a zone stays local wall-clock time.
struct OrderStatusLog {
    Loose sequenceNumber;
    Text orderStatus;
    OptionalDateTime modifiedAt;

    TABRUNE_RECORD(OrderStatusLog,
        field("sequenceNumber", &OrderStatusLog::sequenceNumber),
        field("orderStatus", &OrderStatusLog::orderStatus),
        field("modifiedAt", &OrderStatusLog::modifiedAt))
};

struct OrderDetailModel {
    Loose createdAtTimestamp;
    Loose modifiedAtTimestamp;
    Text uuid;
    Text tillName;
    Text tableUuid;
    Text orderId;
    Text localOrderId;
    Text posOrderId;
    Loose invoiceNumber;
    Text invoiceReference;
    Text orderType;
    Text deliveryProvider;
    Ref<Detail> tableDetail;
    Ref<Detail> posDeviceDetail;
    Loose customerDetail;
    Loose deliveryAddressDetail;
    Text orderStatus;
    List<OrderStatusLog> orderStatusLogs;
    Text cookingInstruction;
    Loose orderSubTotal;
    List<Tax> orderTaxes;
    Loose orderTaxTotal;
    Loose orderTaxDiscountAmount;
    Loose couponCodeUuid;
    Loose couponDiscountAmount;
    Loose tipAmount;
    Loose tip;
    Loose tipTaxTitle;
    Loose tipPercentage;
    Loose orderRoundOffAmount;
    Loose orderChargeTotal;
    Loose orderTotal;
    Loose discountValue;
    Text discountType;
    Flag complementary;
    Loose complementaryHeadNote;
    Loose orderSettledDateTimestamp;
    Loose orderSettleByEmployeeUuid;
    Loose orderSettleByEmployeeId;
    Loose orderSettleByEmployeeDetail;
    Loose orderBillSettlementList;
    Loose undoBillSettlementLogList;
    Loose orderBillPrintCount;
    Loose orderRejectionCancellationNote;
    Text paymentStatus;
    List<FoodOrderItem> foodOrderItems;
    Flag schedule;
    Flag showYearInvoiceNumber;
    Text fyInvoiceNumber;
    Text holidayTitle;
    Loose holidaySurchargePercentage;
    Loose orderSurchargeAmount;
    Text tokenNumber;
    Text tabName;
    Text mobileNumber;
    Text customerName;
    Text customerMobile;
    Whole covers;
    Text tableInstruction;
    Text specialInstruction;

    TABRUNE_RECORD(OrderDetailModel,
        field("createdAtTimestamp", &OrderDetailModel::createdAtTimestamp),
        field("modifiedAtTimestamp", &OrderDetailModel::modifiedAtTimestamp),
        field("uuid", &OrderDetailModel::uuid),
        field("tillName", &OrderDetailModel::tillName),
        field("tableUuid", &OrderDetailModel::tableUuid),
        field("orderId", &OrderDetailModel::orderId),
        field("localOrderId", &OrderDetailModel::localOrderId),
        field("posOrderId", &OrderDetailModel::posOrderId),
        field("invoiceNumber", &OrderDetailModel::invoiceNumber),
        field("invoiceReference", &OrderDetailModel::invoiceReference),
        field("orderType", &OrderDetailModel::orderType),
        field("deliveryProvider", &OrderDetailModel::deliveryProvider),
        field("tableDetail", &OrderDetailModel::tableDetail),
        field("posDeviceDetail", &OrderDetailModel::posDeviceDetail),
        field("customerDetail", &OrderDetailModel::customerDetail),
        field("deliveryAddressDetail", &OrderDetailModel::deliveryAddressDetail),
        field("orderStatus", &OrderDetailModel::orderStatus),
        field("orderStatusLogs", &OrderDetailModel::orderStatusLogs),
        field("cookingInstruction", &OrderDetailModel::cookingInstruction),
        field("orderSubTotal", &OrderDetailModel::orderSubTotal),
        field("orderTaxes", &OrderDetailModel::orderTaxes),
        field("orderTaxTotal", &OrderDetailModel::orderTaxTotal),
        field("orderTaxDiscountAmount", &OrderDetailModel::orderTaxDiscountAmount),
        field("couponCodeUuid", &OrderDetailModel::couponCodeUuid),
        field("couponDiscountAmount", &OrderDetailModel::couponDiscountAmount),
        field("tipAmount", &OrderDetailModel::tipAmount),
        field("tip", &OrderDetailModel::tip),
        field("tipTaxTitle", &OrderDetailModel::tipTaxTitle),
        field("tipPercentage", &OrderDetailModel::tipPercentage),
        field("orderRoundOffAmount", &OrderDetailModel::orderRoundOffAmount),
        field("orderChargeTotal", &OrderDetailModel::orderChargeTotal),
        field("orderTotal", &OrderDetailModel::orderTotal),
        field("discountValue", &OrderDetailModel::discountValue),
        field("discountType", &OrderDetailModel::discountType),
        field("complementary", &OrderDetailModel::complementary),
        field("complementaryHeadNote", &OrderDetailModel::complementaryHeadNote),
        field("orderSettledDateTimestamp", &OrderDetailModel::orderSettledDateTimestamp),
        field("orderSettleByEmployeeUuid", &OrderDetailModel::orderSettleByEmployeeUuid),
        field("orderSettleByEmployeeId", &OrderDetailModel::orderSettleByEmployeeId),
        field("orderSettleByEmployeeDetail", &OrderDetailModel::orderSettleByEmployeeDetail),
        field("orderBillSettlementList", &OrderDetailModel::orderBillSettlementList),
        field("undoBillSettlementLogList", &OrderDetailModel::undoBillSettlementLogList),
        field("orderBillPrintCount", &OrderDetailModel::orderBillPrintCount),
        field("orderRejectionCancellationNote", &OrderDetailModel::orderRejectionCancellationNote),
        field("paymentStatus", &OrderDetailModel::paymentStatus),
        field("foodOrderItems", &OrderDetailModel::foodOrderItems),
        field("schedule", &OrderDetailModel::schedule),
        field("showYearInvoiceNumber", &OrderDetailModel::showYearInvoiceNumber),
        field("fyInvoiceNumber", &OrderDetailModel::fyInvoiceNumber),
        field("holidayTitle", &OrderDetailModel::holidayTitle),
        field("holidaySurchargePercentage", &OrderDetailModel::holidaySurchargePercentage),
        field("orderSurchargeAmount", &OrderDetailModel::orderSurchargeAmount),
        field("tokenNumber", &OrderDetailModel::tokenNumber),
        field("tabName", &OrderDetailModel::tabName),
        field("mobileNumber", &OrderDetailModel::mobileNumber),
        field("customerName", &OrderDetailModel::customerName),
        field("customerMobile", &OrderDetailModel::customerMobile),
        field("covers", &OrderDetailModel::covers),
        field("tableInstruction", &OrderDetailModel::tableInstruction),
        field("specialInstruction", &OrderDetailModel::specialInstruction))
};

}  // namespace tabrune::records::orderdetail
