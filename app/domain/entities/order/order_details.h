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
// Header timestamps: 0 for null/unparsable; whole numbers and digit texts as they are; a
// real or text without a fraction (1.7e12, "1234.0") as that number; with a fraction 0.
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

using Detail = common::ParentDetail;

struct Tax {
    Text taxId;
    Text taxTitle;
    Text taxDescription;
    Loose taxPercentage;
    Loose taxAmount;
    Loose taxDiscountAmount;
    Loose localItemId;

    TABRUNE_RECORD(Tax,
        field("taxId", &Tax::taxId),
        field("taxTitle", &Tax::taxTitle),
        field("taxDescription", &Tax::taxDescription),
        field("taxPercentage", &Tax::taxPercentage),
        field("taxAmount", &Tax::taxAmount),
        field("taxDiscountAmount", &Tax::taxDiscountAmount),
        field("localItemId", &Tax::localItemId))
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

    TABRUNE_RECORD(ItemRequestList,
        field("createdAtTimestamp", &ItemRequestList::createdAtTimestamp),
        field("itemSurchargeAmount", &ItemRequestList::itemSurchargeAmount),
        field("modifiedAtTimestamp", &ItemRequestList::modifiedAtTimestamp),
        field("orderPunchTimeStamp", &ItemRequestList::orderPunchTimeStamp),
        field("orderCreatedByUserUuid", &ItemRequestList::orderCreatedByUserUuid),
        field("itemId", &ItemRequestList::itemId),
        field("localItemId", &ItemRequestList::localItemId),
        field("itemDetail", &ItemRequestList::itemDetail),
        field("parentCategoryId", &ItemRequestList::parentCategoryId),
        field("parentCategoryDetail", &ItemRequestList::parentCategoryDetail),
        field("subCategoryId", &ItemRequestList::subCategoryId).via(subCategoryIdFromJson),
        field("subCategoryDetail", &ItemRequestList::subCategoryDetail).via(subCategoryDetailFromJson),
        field("orderItemStatus", &ItemRequestList::orderItemStatus),
        field("quantity", &ItemRequestList::quantity),
        field("pack", &ItemRequestList::pack),
        field("miscellaneousItem", &ItemRequestList::miscellaneousItem),
        field("itemType", &ItemRequestList::itemType),
        field("title", &ItemRequestList::title),
        field("description", &ItemRequestList::description),
        field("vegNonVeg", &ItemRequestList::vegNonVeg),
        field("imageSize", &ItemRequestList::imageSize),
        field("itemImageUrl", &ItemRequestList::itemImageUrl),
        field("itemImageUrls", &ItemRequestList::itemImageUrls).local(),
        field("sticker", &ItemRequestList::sticker),
        field("offerApplicable", &ItemRequestList::offerApplicable).via(offerApplicableFromJson),
        field("maximumRetailPrice", &ItemRequestList::maximumRetailPrice).via(emptyToZero),
        field("itemSpecialInstruction", &ItemRequestList::itemSpecialInstruction),
        field("itemCustomizationIds", &ItemRequestList::itemCustomizationIds),
        field("itemCustomizations", &ItemRequestList::itemCustomizations),
        field("itemPrice", &ItemRequestList::itemPrice),
        field("itemDiscount", &ItemRequestList::itemDiscount),
        field("taxes", &ItemRequestList::taxes),
        field("itemTotalTax", &ItemRequestList::itemTotalTax),
        field("itemTaxDiscount", &ItemRequestList::itemTaxDiscount),
        field("itemTotalPrice", &ItemRequestList::itemTotalPrice),
        field("removeItemIngredientList", &ItemRequestList::removeItemIngredientList).via(removeItemIngredientListFromJson),
        field("aggregateTaxPercentage", &ItemRequestList::aggregateTaxPercentage),
        field("itemServeType", &ItemRequestList::itemServeType),
        field("printerId", &ItemRequestList::printerId),
        field("deleteFlag", &ItemRequestList::deleteFlag),
        field("isKotPrint", &ItemRequestList::isKotPrint).via(kotFlagFromJson),
        field("isKotSend", &ItemRequestList::isKotSend).via(kotFlagFromJson),
        field("itemBumped", &ItemRequestList::itemBumped).via(kotFlagFromJson),
        field("itemVariationUuid", &ItemRequestList::itemVariationUuid),
        field("itemVariationTitle", &ItemRequestList::itemVariationTitle),
        field("itemVariationRef", &ItemRequestList::itemVariationRef))
};

struct CurrencyDetail {
    Text uuid;
    Text currencyTitle;
    Text currencySubUnitTitle;
    Loose unitSubdivision;
    Text currencyCode;
    Text currencySymbol;
    Loose roundOffFactor;

    TABRUNE_RECORD(CurrencyDetail,
        field("uuid", &CurrencyDetail::uuid),
        field("currencyTitle", &CurrencyDetail::currencyTitle),
        field("currencySubUnitTitle", &CurrencyDetail::currencySubUnitTitle),
        field("unitSubdivision", &CurrencyDetail::unitSubdivision),
        field("currencyCode", &CurrencyDetail::currencyCode),
        field("currencySymbol", &CurrencyDetail::currencySymbol),
        field("roundOffFactor", &CurrencyDetail::roundOffFactor))
};

struct CustomerDetail {
    Text customerId;
    Text uuid;
    Text isdCode;
    Text mobile;
    Text email;
    Text firstName;
    Text lastName;

    TABRUNE_RECORD(CustomerDetail,
        field("customerId", &CustomerDetail::customerId).key("id"),
        field("uuid", &CustomerDetail::uuid),
        field("isdCode", &CustomerDetail::isdCode),
        field("mobile", &CustomerDetail::mobile),
        field("email", &CustomerDetail::email),
        field("firstName", &CustomerDetail::firstName),
        field("lastName", &CustomerDetail::lastName))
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

    TABRUNE_RECORD(AddressDetail,
        field("addressId", &AddressDetail::addressId).key("id"),
        field("uuid", &AddressDetail::uuid),
        field("countryTitle", &AddressDetail::countryTitle),
        field("stateTitle", &AddressDetail::stateTitle),
        field("cityTitle", &AddressDetail::cityTitle),
        field("latitude", &AddressDetail::latitude).via(flexibleDouble),
        field("longitude", &AddressDetail::longitude).via(flexibleDouble),
        field("addressLine1", &AddressDetail::addressLine1),
        field("addressLine2", &AddressDetail::addressLine2),
        field("addressLine3", &AddressDetail::addressLine3),
        field("pinCode", &AddressDetail::pinCode),
        field("addressType", &AddressDetail::addressType))
};

struct OrderStatusLog {
    Loose sequenceNumber;
    Text orderStatus;
    Loose modifiedAtTimestamp;

    TABRUNE_RECORD(OrderStatusLog,
        field("sequenceNumber", &OrderStatusLog::sequenceNumber),
        field("orderStatus", &OrderStatusLog::orderStatus),
        field("modifiedAtTimestamp", &OrderStatusLog::modifiedAtTimestamp))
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

    TABRUNE_RECORD(OrderDetails,
        field("localOrderId", &OrderDetails::localOrderId),
        field("posDeviceDetail", &OrderDetails::posDeviceDetail),
        field("posOrderId", &OrderDetails::posOrderId),
        field("orderId", &OrderDetails::orderId),
        field("fyInvoiceNumber", &OrderDetails::fyInvoiceNumber),
        field("tip", &OrderDetails::tip),
        field("tipTaxTitle", &OrderDetails::tipTaxTitle),
        field("tipPercentage", &OrderDetails::tipPercentage),
        field("orderSyncedDateTimestamp", &OrderDetails::orderSyncedDateTimestamp).via(timestampFromJson),
        field("createdAtTimestamp", &OrderDetails::createdAtTimestamp).via(timestampFromJson),
        field("modifiedAtTimestamp", &OrderDetails::modifiedAtTimestamp).via(timestampFromJson),
        field("orderPunchTimeStamp", &OrderDetails::orderPunchTimeStamp).via(timestampFromJson),
        field("currencyDetail", &OrderDetails::currencyDetail),
        field("customerDetail", &OrderDetails::customerDetail),
        field("deliveryAddressDetail", &OrderDetails::deliveryAddressDetail),
        field("tableId", &OrderDetails::tableId),
        field("couponCodeId", &OrderDetails::couponCodeId),
        field("couponCode", &OrderDetails::couponCode),
        field("holidaySurchargeId", &OrderDetails::holidaySurchargeId),
        field("tableDetail", &OrderDetails::tableDetail),
        field("orderType", &OrderDetails::orderType),
        field("deliveryProvider", &OrderDetails::deliveryProvider),
        field("orderStatus", &OrderDetails::orderStatus),
        field("pointOfSell", &OrderDetails::pointOfSell),
        field("tabName", &OrderDetails::tabName),
        field("covers", &OrderDetails::covers),
        field("mobileNumber", &OrderDetails::mobileNumber),
        field("specialInstruction", &OrderDetails::specialInstruction),
        field("tableInstruction", &OrderDetails::tableInstruction),
        field("orderStatusLogs", &OrderDetails::orderStatusLogs),
        field("cookingInstruction", &OrderDetails::cookingInstruction),
        field("orderSubTotal", &OrderDetails::orderSubTotal),
        field("orderTaxes", &OrderDetails::orderTaxes),
        field("orderTaxTotal", &OrderDetails::orderTaxTotal),
        field("orderTaxDiscountAmount", &OrderDetails::orderTaxDiscountAmount),
        field("orderSurchargeAmount", &OrderDetails::orderSurchargeAmount),
        field("discountType", &OrderDetails::discountType).via(discountTypeFromJson),
        field("discountValue", &OrderDetails::discountValue),
        field("couponDiscountAmount", &OrderDetails::couponDiscountAmount),
        field("orderRoundOffAmount", &OrderDetails::orderRoundOffAmount),
        field("orderTotal", &OrderDetails::orderTotal),
        field("complementary", &OrderDetails::complementary),
        field("complementaryHeadNote", &OrderDetails::complementaryHeadNote),
        field("orderSettledDateTimestamp", &OrderDetails::orderSettledDateTimestamp),
        field("settlementList", &OrderDetails::settlementList).key("orderBillSettlementList"),
        field("orderBillPrintCount", &OrderDetails::orderBillPrintCount),
        field("orderRejectionCancellationNote", &OrderDetails::orderRejectionCancellationNote),
        field("paymentStatus", &OrderDetails::paymentStatus),
        field("itemRequestList", &OrderDetails::itemRequestList),
        field("schedule", &OrderDetails::schedule),
        field("undoSettlement", &OrderDetails::undoSettlement),
        field("scheduleDateTimestamp", &OrderDetails::scheduleDateTimestamp),
        field("tipAmount", &OrderDetails::tipAmount),
        field("splitCount", &OrderDetails::splitCount),
        field("orderSettleByEmployeeUuid", &OrderDetails::orderSettleByEmployeeUuid),
        field("tokenNumber", &OrderDetails::tokenNumber))
};

}  // namespace tabrune::records::order
