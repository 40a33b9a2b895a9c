#include "domain/entities/order/order_details.h"

#include "domain/entities/record/converters.h"
#include "domain/entities/record/record_report.h"

namespace tabrune::records::order {

TABRUNE_RECORD_DEFINE(Tax,
    field("taxId", &Tax::taxId),
    field("taxTitle", &Tax::taxTitle),
    field("taxDescription", &Tax::taxDescription),
    field("taxPercentage", &Tax::taxPercentage),
    field("taxAmount", &Tax::taxAmount),
    field("taxDiscountAmount", &Tax::taxDiscountAmount),
    field("localItemId", &Tax::localItemId))

TABRUNE_RECORD_DEFINE(ItemRequestList,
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

TABRUNE_RECORD_DEFINE(CurrencyDetail,
    field("uuid", &CurrencyDetail::uuid),
    field("currencyTitle", &CurrencyDetail::currencyTitle),
    field("currencySubUnitTitle", &CurrencyDetail::currencySubUnitTitle),
    field("unitSubdivision", &CurrencyDetail::unitSubdivision),
    field("currencyCode", &CurrencyDetail::currencyCode),
    field("currencySymbol", &CurrencyDetail::currencySymbol),
    field("roundOffFactor", &CurrencyDetail::roundOffFactor))

TABRUNE_RECORD_DEFINE(CustomerDetail,
    field("customerId", &CustomerDetail::customerId).key("id"),
    field("uuid", &CustomerDetail::uuid),
    field("isdCode", &CustomerDetail::isdCode),
    field("mobile", &CustomerDetail::mobile),
    field("email", &CustomerDetail::email),
    field("firstName", &CustomerDetail::firstName),
    field("lastName", &CustomerDetail::lastName))

TABRUNE_RECORD_DEFINE(AddressDetail,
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

TABRUNE_RECORD_DEFINE(OrderStatusLog,
    field("sequenceNumber", &OrderStatusLog::sequenceNumber),
    field("orderStatus", &OrderStatusLog::orderStatus),
    field("modifiedAtTimestamp", &OrderStatusLog::modifiedAtTimestamp))

TABRUNE_RECORD_DEFINE(OrderDetails,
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

qint64 timestampFromJson(const Json& v) { return convert::wholeTextOrZero(v); }

QString discountTypeFromJson(const Json& v)
{
    if (v.is_null())
        return QStringLiteral("None");
    QString text = jsonText(v);
    return text.isEmpty() ? QStringLiteral("None") : text;
}

Real flexibleDouble(const Json& v) { return convert::realOrNone(v); }

Json subCategoryIdFromJson(const Json& v)
{
    if (v.is_string() && v.get_ref<const std::string&>().empty())
        return Json();
    return v;
}

Json subCategoryDetailFromJson(const Json& v) { return convert::mapWithValueAt(v, "parentTitle"); }

Json offerApplicableFromJson(const Json& v) { return convert::isTrueText(v); }

Json emptyToZero(const Json& v) { return convert::emptyTextAsZero(v); }

QString kotFlagFromJson(const Json& v) { return convert::trueFalseText(v); }

Json removeItemIngredientListFromJson(const Json& v)
{
    if (v.is_array())
        return detail::write(convert::textFormsOfList(v));
    if (v.is_string()) {
        try {
            return detail::write(convert::splitBracketedText(toQString(v)));
        } catch (const std::exception& e) {
            reportRecoverable(QString::fromUtf8(e.what()), QStringLiteral("OrderDetails.parseRemoveItemIngredientList"));
        }
    }
    return Json::array();
}

}  // namespace tabrune::records::order
