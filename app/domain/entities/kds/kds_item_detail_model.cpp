/*
 * Reads and writes the order line of a kitchen display, with converters that bring loosely typed
 * values into a fixed form. Reading starts from JSON text in kdsItemBumpModelFromJson and runs
 * each field through its converter, if it names one. Most converters fall back to a default on a
 * bad value, so one odd time or flag does not lose the whole line; fields of a strict kind still
 * throw.
 */
#include "domain/entities/kds/kds_item_detail_model.h"

#include "domain/entities/record/converters.h"
#include "domain/entities/record/record_report.h"

#include <cmath>

namespace tabrune::records::kds {

TABRUNE_RECORD_DEFINE(ItemRequestList,
    field("createdAtTimestamp", &ItemRequestList::createdAtTimestamp).via(lenientWhole),
    field("itemSurchargeAmount", &ItemRequestList::itemSurchargeAmount),
    field("modifiedAtTimestamp", &ItemRequestList::modifiedAtTimestamp).via(lenientWhole),
    field("orderPunchTimeStamp", &ItemRequestList::orderPunchTimeStamp).via(lenientWhole),
    field("orderCreatedByUserUuid", &ItemRequestList::orderCreatedByUserUuid),
    field("itemId", &ItemRequestList::itemId),
    field("localItemId", &ItemRequestList::localItemId),
    field("itemDetail", &ItemRequestList::itemDetail),
    field("parentCategoryId", &ItemRequestList::parentCategoryId),
    field("parentCategoryDetail", &ItemRequestList::parentCategoryDetail),
    field("subCategoryId", &ItemRequestList::subCategoryId).via(emptyToNull),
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
    field("offerApplicable", &ItemRequestList::offerApplicable).via(offerFlagFromJson),
    field("maximumRetailPrice", &ItemRequestList::maximumRetailPrice).via(maxRetailPriceFromJson),
    field("itemSpecialInstruction", &ItemRequestList::itemSpecialInstruction),
    field("itemCustomizationIds", &ItemRequestList::itemCustomizationIds),
    field("itemCustomizations", &ItemRequestList::itemCustomizations),
    field("itemPrice", &ItemRequestList::itemPrice),
    field("itemDiscount", &ItemRequestList::itemDiscount),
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
    field("bumped", &ItemRequestList::bumped))

qint64 lenientWhole(const Json& v)
{
    if (v.is_null())
        return 0;
    // Must come before the general number test, which is true for reals as well. NaN and infinity
    // have no whole value, so they give 0; 12.9 gives 12.
    if (v.is_number_float()) {
        if (!std::isfinite(v.get<double>()))
            return 0;
        return detail::wholeFromNumber(v);
    }
    if (v.is_number())
        return detail::wholeFromNumber(v);
    // The text "0x1F" gives 31 and "abc" gives 0, so a caller cannot tell an unreadable time from
    // a real 0.
    return parseWholeText(jsonText(v)).value_or(0);
}

Text emptyToNull(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    // A number is accepted through its text form: 7 gives "7". Blanks are not trimmed, so a text
    // of one space is kept.
    QString text = jsonText(v);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

Json subCategoryDetailFromJson(const Json& v) { return convert::mapWithValueAt(v, "parentTitle"); }

bool offerFlagFromJson(const Json& v) { return convert::isTrueText(v); }

Json maxRetailPriceFromJson(const Json& v) { return convert::emptyTextAsZero(v); }

// The flag stays a text, not a bool, and case does not matter: "TRUE" gives "true".
// offerFlagFromJson differs here, since it takes the lower-case form alone.
QString kotFlagFromJson(const Json& v) { return convert::trueFalseText(v); }

List<QString> removeItemIngredientListFromJson(const Json& v)
{
    if (v.is_array())
        return convert::textFormsOfList(v);
    if (v.is_string()) {
        // "[onion, garlic]" becomes two texts. A text that cannot be split is reported and then
        // falls through to the empty list, so the rest of the line is still read.
        try {
            return convert::splitBracketedText(toQString(v));
        } catch (const std::exception& e) {
            reportRecoverable(QString::fromUtf8(e.what()), QStringLiteral("KdsItemDetailModel.parseRemoveItemIngredientList"));
        }
    }
    return {};
}

ItemRequestList kdsItemBumpModelFromJson(const QString& text)
{
    // Errors are left to the caller; OrderItemBumpModel::fromJson catches them and keeps its
    // message.
    return readRecordFromText<ItemRequestList>(text.toUtf8());
}

}  // namespace tabrune::records::kds
