#pragma once
// The order as the till and the back office exchange it (`OrderDetails`) with its lines
// (`ItemRequestList`) and the family's small records. The writer's output is the order
// upload body. Money fields are loose: they keep the number exactly as it came.

#include "domain/entities/common/item_customization.h"
#include "domain/entities/common/parent_detail.h"
#include "domain/entities/order/bill_settlement.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::order {

// ---- converters of the family ---------------------------------------------------------
// Header timestamps: 0 for null/unparsable; whole numbers and texts of whole numbers as they
// are; a real gives 0, even 1.7e12 (its text form holds a point).
qint64 timestampFromJson(const Json& v);
// "None" for null or an empty text form, otherwise the value's text form.
QString discountTypeFromJson(const Json& v);
// None for null/empty/unparsable, numbers and numeric texts as reals.
Real flexibleDouble(const Json& v);
// The empty text gives none; anything else passes unchanged.
Json subCategoryIdFromJson(const Json& v);
// Kept only as a map whose "parentTitle" is present and not empty; otherwise none.
Json subCategoryDetailFromJson(const Json& v);
// False for null; true exactly when the text form is "true".
Json offerApplicableFromJson(const Json& v);
// The empty text gives 0.0; anything else passes unchanged.
Json emptyToZero(const Json& v);
// "true" when the lower-cased text form is "true", "false" otherwise (null included).
QString kotFlagFromJson(const Json& v);
// A list of texts from an array (text forms), a "[a, b]" text, or nothing.
Json removeItemIngredientListFromJson(const Json& v);

// ---- records ----------------------------------------------------------------------------

using Detail = common::Detail;

struct Tax {
    Text taxId;
    Text taxTitle;
    Text taxDescription;
    Loose taxPercentage;
    Loose taxAmount;
    Loose taxDiscountAmount;
    Loose localItemId;

    TABRUNE_RECORD_DECLARE(Tax)
};

using CustomizationOption = common::CustomizationOption;

using ItemCustomization = common::ItemCustomization;

// One line of an order.
struct ItemRequestList {
    Whole createdAtTimestamp;
    Loose itemSurchargeAmount;
    Whole modifiedAtTimestamp;
    Whole orderPunchTimeStamp;
    Text orderCreatedByUserUuid;
    Text itemId;
    Text localItemId;
    Ref<Detail> itemDetail;
    Text parentCategoryId;
    Ref<Detail> parentCategoryDetail;
    Loose subCategoryId;
    Loose subCategoryDetail;
    Text orderItemStatus;
    Loose quantity;
    Flag pack;
    Flag miscellaneousItem;
    Text itemType;
    Text title;
    Text description;
    Text vegNonVeg;
    Text imageSize;
    Text itemImageUrl;
    List<QString> itemImageUrls;  // kept out of JSON
    Text sticker;
    Loose offerApplicable = false;
    Loose maximumRetailPrice;
    Text itemSpecialInstruction;
    List<QString> itemCustomizationIds;
    List<ItemCustomization> itemCustomizations;
    Loose itemPrice;
    Loose itemDiscount;
    List<Tax> taxes;
    Loose itemTotalTax;
    Loose itemTaxDiscount;
    Loose itemTotalPrice;
    Loose removeItemIngredientList = Json::array();
    Loose aggregateTaxPercentage;
    Text itemServeType;
    Text printerId;
    Text deleteFlag;
    QString isKotPrint = QStringLiteral("false");
    QString isKotSend = QStringLiteral("false");
    QString itemBumped = QStringLiteral("false");
    Text itemVariationUuid;
    Text itemVariationTitle;
    Map itemVariationRef;

    TABRUNE_RECORD_DECLARE(ItemRequestList)
};

struct CurrencyDetail {
    Text uuid;
    Text currencyTitle;
    Text currencySubUnitTitle;
    Loose unitSubdivision;
    Text currencyCode;
    Text currencySymbol;
    Loose roundOffFactor;

    TABRUNE_RECORD_DECLARE(CurrencyDetail)
};

struct CustomerDetail {
    Text customerId;
    Text uuid;
    Text isdCode;
    Text mobile;
    Text email;
    Text firstName;
    Text lastName;

    TABRUNE_RECORD_DECLARE(CustomerDetail)
};

struct AddressDetail {
    Text addressId;
    Text uuid;
    Text countryTitle;
    Text stateTitle;
    Text cityTitle;
    Real latitude;
    Real longitude;
    Text addressLine1;
    Text addressLine2;
    Text addressLine3;
    Text pinCode;
    Text addressType;

    TABRUNE_RECORD_DECLARE(AddressDetail)
};

struct OrderStatusLog {
    Loose sequenceNumber;
    Text orderStatus;
    Loose modifiedAtTimestamp;

    TABRUNE_RECORD_DECLARE(OrderStatusLog)
};

// One order: header, taxes, status history, settlements and lines. An empty JSON object
// reads as the empty order (timestamps 0, discount type "None", lists empty).
struct OrderDetails {
    Text localOrderId;
    Ref<Detail> posDeviceDetail;
    Text posOrderId;
    Text orderId;
    Text fyInvoiceNumber;
    Flag tip;
    Text tipTaxTitle;
    Real tipPercentage;
    qint64 orderSyncedDateTimestamp = 0;
    qint64 createdAtTimestamp = 0;
    qint64 modifiedAtTimestamp = 0;
    qint64 orderPunchTimeStamp = 0;
    Ref<CurrencyDetail> currencyDetail;
    Ref<CustomerDetail> customerDetail;
    Ref<AddressDetail> deliveryAddressDetail;
    Text tableId;
    Text couponCodeId;
    Text couponCode;
    Text holidaySurchargeId;
    Ref<Detail> tableDetail;
    Text orderType;
    Text deliveryProvider;
    Text orderStatus;
    Text pointOfSell;
    Text tabName;
    Whole covers;
    Text mobileNumber;
    Text specialInstruction;
    Text tableInstruction;
    List<OrderStatusLog> orderStatusLogs;
    Text cookingInstruction;
    Loose orderSubTotal;
    List<Tax> orderTaxes;
    Loose orderTaxTotal;
    Loose orderTaxDiscountAmount;
    Loose orderSurchargeAmount;
    QString discountType = QStringLiteral("None");
    Loose discountValue;
    Loose couponDiscountAmount;
    Loose orderRoundOffAmount;
    Loose orderTotal;
    Flag complementary;
    Text complementaryHeadNote;
    Loose orderSettledDateTimestamp;
    List<BillSettlementModel> settlementList;
    Loose orderBillPrintCount;
    Text orderRejectionCancellationNote;
    Text paymentStatus;
    List<ItemRequestList> itemRequestList;
    Flag schedule;
    Flag undoSettlement;
    Whole scheduleDateTimestamp;
    Whole tipAmount;
    Whole splitCount;
    Text orderSettleByEmployeeUuid;
    Text tokenNumber;

    TABRUNE_COPY_WITH(OrderDetails)

    TABRUNE_RECORD_DECLARE(OrderDetails)
};

}  // namespace tabrune::records::order
