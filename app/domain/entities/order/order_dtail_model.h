#pragma once
// A stored order as the back office's order-detail call returns it (`OrderDetailModel`)
// with its lines (`FoodOrderItem`). Most numbers and nested objects are loose: kept exactly
// as sent, converted where they are used. Money is in minor units.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::orderdetail {

using Detail = common::Detail;

struct Tax {
    Text taxUuid;
    Text taxTitle;
    Text taxDescription;
    Loose taxPercentage;
    Loose taxAmount;
    Loose taxDiscountAmount;

    TABRUNE_RECORD_DECLARE(Tax)
};

struct CustomizationOption {
    Loose sequenceNumber;
    Text title;
    Loose price;
    Loose active;
    Text iconUrl;

    TABRUNE_RECORD_DECLARE(CustomizationOption)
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

    TABRUNE_RECORD_DECLARE(ItemCustomization)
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

    TABRUNE_RECORD_DECLARE(FoodOrderItem)
};

// One entry of the status history. "modifiedAt" is ISO-8601 text; a time read with a zone
// is held in UTC and written with "Z", one without a zone stays local wall-clock time.
struct OrderStatusLog {
    Loose sequenceNumber;
    Text orderStatus;
    OptionalDateTime modifiedAt;

    TABRUNE_RECORD_DECLARE(OrderStatusLog)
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

    TABRUNE_RECORD_DECLARE(OrderDetailModel)
};

}  // namespace tabrune::records::orderdetail
