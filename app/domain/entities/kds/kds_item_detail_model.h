#pragma once
// An order line as a kitchen display device holds it and sends it back inside a bump
// message. Its own family: same class names as the order line, different rules (lenient
// times, text sub-category id, text "miscellaneousItem", a strict "bumped" flag).

#include "domain/entities/common/item_customization.h"
#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::kds {

// ---- converters -------------------------------------------------------------------------
// 0 for null or unreadable; whole numbers as they are; reals cut toward zero (non-finite
// gives 0); a text of an integer (decimal or 0x) as that number.
qint64 lenientWhole(const Json& v);
// None for null; any other value's text form, the empty text giving none.
Text emptyToNull(const Json& v);
// Kept only as a map whose "parentTitle" is present and not empty; otherwise none.
Json subCategoryDetailFromJson(const Json& v);
// False for null; true exactly when the text form is "true".
bool offerFlagFromJson(const Json& v);
// The empty text gives 0.0; anything else passes unchanged.
Json maxRetailPriceFromJson(const Json& v);
// "true" when the lower-cased text form is "true", otherwise "false".
QString kotFlagFromJson(const Json& v);
// Texts of an array's elements, or a "[a, b]" text split; anything else the empty list.
List<QString> removeItemIngredientListFromJson(const Json& v);

// ---- records ----------------------------------------------------------------------------

using Detail = common::Detail;
using CustomizationOption = common::CustomizationOption;
using ItemCustomization = common::ItemCustomization;

struct ItemRequestList {
    qint64 createdAtTimestamp = 0;
    Loose itemSurchargeAmount;
    qint64 modifiedAtTimestamp = 0;
    qint64 orderPunchTimeStamp = 0;
    Text orderCreatedByUserUuid;
    Text itemId;
    Text localItemId;
    Ref<Detail> itemDetail;
    Text parentCategoryId;
    Ref<Detail> parentCategoryDetail;
    Text subCategoryId;
    Loose subCategoryDetail;
    Text orderItemStatus;
    Loose quantity;
    Flag pack;
    Text miscellaneousItem;
    Text itemType;
    Text title;
    Text description;
    Text vegNonVeg;
    Text imageSize;
    Text itemImageUrl;
    List<QString> itemImageUrls;  // kept out of JSON
    Text sticker;
    bool offerApplicable = false;
    Loose maximumRetailPrice;
    Text itemSpecialInstruction;
    List<QString> itemCustomizationIds;
    List<ItemCustomization> itemCustomizations;
    Loose itemPrice;
    Loose itemDiscount;
    Loose itemTotalTax;
    Loose itemTaxDiscount;
    Loose itemTotalPrice;
    List<QString> removeItemIngredientList;
    Loose aggregateTaxPercentage;
    Text itemServeType;
    Text printerId;
    Text deleteFlag;
    QString isKotPrint = QStringLiteral("false");
    QString isKotSend = QStringLiteral("false");
    Flag bumped;

    TABRUNE_RECORD_DECLARE(ItemRequestList)
};

// Reads a kitchen display line from its JSON text. Malformed text throws RecordFormatError,
// a document that is not an object or a strict field of the wrong kind RecordTypeError.
ItemRequestList kdsItemBumpModelFromJson(const QString& text);

}  // namespace tabrune::records::kds
