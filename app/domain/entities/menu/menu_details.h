#pragma once
// The downloaded menu: categories, items with prices per service type, option groups,
// taxes and timing groups, with the menu family's enums and lenient converters.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/enum_values.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::menu {

// ---- enums ------------------------------------------------------------------------------

enum class ItemType { Combo, Ingredient, Recipe, Consumables, StealDealRecipe };
enum class VegNonVeg { Veg, NonVeg, Vegan, None };
enum class ImageSize { SMALL, BIG, NONE };

const char* enumTypeName(ItemType);
const char* enumValueName(ItemType v);
const char* enumTypeName(VegNonVeg);
const char* enumValueName(VegNonVeg v);
const char* enumTypeName(ImageSize);
const char* enumValueName(ImageSize v);

const EnumValues<ItemType>& itemTypeValues();
const EnumValues<VegNonVeg>& vegNonVegValues();
const EnumValues<ImageSize>& imageSizeValues();

// ---- converters -------------------------------------------------------------------------

// The item type of an exact wire text; anything else throws RecordArgumentError
// "Unknown or missing itemType: <text form>".
std::optional<ItemType> itemTypeFromJson(const Json& v);
Json itemTypeToJson(const std::optional<ItemType>& v);
// Veg for null or an empty text form; a known wire text gives its value; any other value
// gives none (an unknown mark is never taken for vegetarian).
std::optional<VegNonVeg> vegNonVegFromJson(const Json& v);
Json vegNonVegToJson(const std::optional<VegNonVeg>& v);
std::optional<ImageSize> imageSizeFromJson(const Json& v);
Json imageSizeToJson(const std::optional<ImageSize>& v);
// Flags as they are; numbers: not zero; texts "true"/"1" and "false"/"0" (trimmed, any
// case); anything else none.
Flag flexibleBool(const Json& v);
// A number kept as it came (whole stays whole); a text holding a whole or a real number
// as that number; anything else, and non-finite values, none.
Json flexibleNum(const Json& v);
// None for null; numbers and numeric texts as reals; anything else none.
Real lenientReal(const Json& v);
// A platform price: any number kept as received (99.9 stays 99.9, 99 stays whole); null
// gives none; any other kind throws RecordTypeError.
Json platformPriceFromJson(const Json& v);

// ---- records ----------------------------------------------------------------------------

using Detail = common::ParentDetail;

struct CurrencyDetail {
    Text uuid;
    Text currencyTitle;
    Text currencySubUnitTitle;
    Whole unitSubdivision;
    Text currencyCode;
    Text currencySymbol;
    Whole roundOffFactor;

    TABRUNE_RECORD(CurrencyDetail,
        field("uuid", &CurrencyDetail::uuid),
        field("currencyTitle", &CurrencyDetail::currencyTitle),
        field("currencySubUnitTitle", &CurrencyDetail::currencySubUnitTitle),
        field("unitSubdivision", &CurrencyDetail::unitSubdivision),
        field("currencyCode", &CurrencyDetail::currencyCode),
        field("currencySymbol", &CurrencyDetail::currencySymbol),
        field("roundOffFactor", &CurrencyDetail::roundOffFactor))
};

struct CategoryDetail {
    Text uuid;
    Text parentCategoryUuid;
    std::optional<ItemType> itemType;
    Text title;
    Text description;
    Whole sortOrder;
    Flag splitBill;
    List<QString> availabilities;
    Flag availableAllTime;
    Loose timingGroupUuid;
    List<QString> taxUuids;
    Text categoryIconUrl;
    List<QString> categoryImageUrls;

    TABRUNE_RECORD(CategoryDetail,
        field("uuid", &CategoryDetail::uuid),
        field("parentCategoryUuid", &CategoryDetail::parentCategoryUuid),
        field("itemType", &CategoryDetail::itemType).via(itemTypeFromJson).out(itemTypeToJson),
        field("title", &CategoryDetail::title),
        field("description", &CategoryDetail::description),
        field("sortOrder", &CategoryDetail::sortOrder),
        field("splitBill", &CategoryDetail::splitBill),
        field("availabilities", &CategoryDetail::availabilities),
        field("availableAllTime", &CategoryDetail::availableAllTime),
        field("timingGroupUuid", &CategoryDetail::timingGroupUuid),
        field("taxUuids", &CategoryDetail::taxUuids),
        field("categoryIconUrl", &CategoryDetail::categoryIconUrl),
        field("categoryImageUrls", &CategoryDetail::categoryImageUrls))
};

struct CustomizationOption {
    Whole sequenceNumber;
    Text title;
    Real price;
    Flag active;
    Text iconUrl;
    Loose itemIngredientDtoList;

    TABRUNE_RECORD(CustomizationOption,
        field("sequenceNumber", &CustomizationOption::sequenceNumber),
        field("title", &CustomizationOption::title),
        field("price", &CustomizationOption::price),
        field("active", &CustomizationOption::active),
        field("iconUrl", &CustomizationOption::iconUrl),
        field("itemIngredientDtoList", &CustomizationOption::itemIngredientDtoList))
};

struct ItemCustomizationDetail {
    Text uuid;
    Text title;
    Text description;
    Loose sortOrder;
    Text iconUrl;
    Text customizationType;
    List<CustomizationOption> customizationOptions;
    Loose minimumSelection;
    Loose maximumSelection;

    TABRUNE_RECORD(ItemCustomizationDetail,
        field("uuid", &ItemCustomizationDetail::uuid),
        field("title", &ItemCustomizationDetail::title),
        field("description", &ItemCustomizationDetail::description),
        field("sortOrder", &ItemCustomizationDetail::sortOrder),
        field("iconUrl", &ItemCustomizationDetail::iconUrl),
        field("customizationType", &ItemCustomizationDetail::customizationType),
        field("customizationOptions", &ItemCustomizationDetail::customizationOptions),
        field("minimumSelection", &ItemCustomizationDetail::minimumSelection),
        field("maximumSelection", &ItemCustomizationDetail::maximumSelection))
};

struct TaxDetail {
    Text uuid;
    Text taxTitle;
    Text taxDescription;
    Loose taxPercentage;

    TABRUNE_RECORD(TaxDetail,
        field("uuid", &TaxDetail::uuid),
        field("taxTitle", &TaxDetail::taxTitle),
        field("taxDescription", &TaxDetail::taxDescription),
        field("taxPercentage", &TaxDetail::taxPercentage))
};

struct Day {
    Whole startTimeStamp;
    Whole endTimeStamp;

    TABRUNE_RECORD(Day,
        field("startTimeStamp", &Day::startTimeStamp),
        field("endTimeStamp", &Day::endTimeStamp))
};

struct TimingGroupDetail {
    Text uuid;
    Text title;
    List<Day> sunday;
    List<Day> monday;
    List<Day> tuesday;
    List<Day> wednesday;
    List<Day> thursday;
    List<Day> friday;
    List<Day> saturday;

    TABRUNE_RECORD(TimingGroupDetail,
        field("uuid", &TimingGroupDetail::uuid),
        field("title", &TimingGroupDetail::title),
        field("sunday", &TimingGroupDetail::sunday),
        field("monday", &TimingGroupDetail::monday),
        field("tuesday", &TimingGroupDetail::tuesday),
        field("wednesday", &TimingGroupDetail::wednesday),
        field("thursday", &TimingGroupDetail::thursday),
        field("friday", &TimingGroupDetail::friday),
        field("saturday", &TimingGroupDetail::saturday))
};

// Price per service type; the keys are the service-type words.
struct AvailabilityPrices {
    Loose dineIn;
    Loose club;
    Loose homeDelivery;
    Loose takeAway;
    Loose eCommerce;

    TABRUNE_RECORD(AvailabilityPrices,
        field("dineIn", &AvailabilityPrices::dineIn).key("DineIn").via(flexibleNum),
        field("club", &AvailabilityPrices::club).key("Club").via(flexibleNum),
        field("homeDelivery", &AvailabilityPrices::homeDelivery).key("HomeDelivery").via(flexibleNum),
        field("takeAway", &AvailabilityPrices::takeAway).key("TakeAway").via(flexibleNum),
        field("eCommerce", &AvailabilityPrices::eCommerce).key("ECommerce").via(flexibleNum))
};

// Prices on the two outside delivery platforms, kept exactly as sent (a fractional price
// is never cut).
struct AggregatorAvailabilityPrices {
    Loose swiggy;
    Loose zomato;

    TABRUNE_RECORD(AggregatorAvailabilityPrices,
        field("swiggy", &AggregatorAvailabilityPrices::swiggy).key("Swiggy").via(platformPriceFromJson),
        field("zomato", &AggregatorAvailabilityPrices::zomato).key("Zomato").via(platformPriceFromJson))
};

struct ItemVariationRef {
    Whole sequenceNumber;
    Text title;
    Loose price;
    List<QString> itemCustomizationUuids;
    Text recipeUuid;
    Loose recipeCost;
    Real dishPreparationTime;

    TABRUNE_RECORD(ItemVariationRef,
        field("sequenceNumber", &ItemVariationRef::sequenceNumber),
        field("title", &ItemVariationRef::title),
        field("price", &ItemVariationRef::price).via(flexibleNum),
        field("itemCustomizationUuids", &ItemVariationRef::itemCustomizationUuids),
        field("recipeUuid", &ItemVariationRef::recipeUuid),
        field("recipeCost", &ItemVariationRef::recipeCost).via(flexibleNum),
        field("dishPreparationTime", &ItemVariationRef::dishPreparationTime).via(lenientReal))
};

struct ItemDetail {
    Text uuid;
    std::optional<ItemType> itemType;
    Text parentCategoryUuid;
    Text subCategoryUuid;
    Text title;
    Text description;
    std::optional<VegNonVeg> vegNonVeg = VegNonVeg::Veg;
    std::optional<ImageSize> imageSize;
    Text itemImageUrl;
    List<QString> itemImageUrls;
    Text sticker;
    List<QString> dietaryTags;
    List<QString> condimentList;
    Flag availableAllTime;
    Text timingGroupUuid;
    Flag offerApplicable;
    Loose maximumRetailPrice;
    Loose aggregateTaxPercentage;
    List<QString> taxUuids;
    Ref<AvailabilityPrices> availabilityPrices;
    Text recipeUuid;
    Text unitOfMeasurementUuid;
    List<QString> itemCustomizationUuids;
    Ref<AggregatorAvailabilityPrices> aggregatorAvailabilityPrices;
    Loose stealDealItemType;
    Loose buyingUnit;
    Loose quantity;
    Text consumableUnit;
    Loose consumableUnitPostfix;
    Text shortDescription;
    List<QString> comboItemUuids;
    List<QString> printerIds;
    List<QString> removeItemIngredientList;
    Real dishPreparationTime;
    Text itemVariationUuid;
    Text itemVariationTitle;
    List<ItemVariationRef> itemVariationRefList;
    Text courseUuid;
    Flag isKOTExclude;
    Flag isKDSExclude;

    TABRUNE_RECORD(ItemDetail,
        field("uuid", &ItemDetail::uuid),
        field("itemType", &ItemDetail::itemType).via(itemTypeFromJson).out(itemTypeToJson),
        field("parentCategoryUuid", &ItemDetail::parentCategoryUuid),
        field("subCategoryUuid", &ItemDetail::subCategoryUuid),
        field("title", &ItemDetail::title),
        field("description", &ItemDetail::description),
        field("vegNonVeg", &ItemDetail::vegNonVeg).via(vegNonVegFromJson).out(vegNonVegToJson),
        field("imageSize", &ItemDetail::imageSize).via(imageSizeFromJson).out(imageSizeToJson),
        field("itemImageUrl", &ItemDetail::itemImageUrl),
        field("itemImageUrls", &ItemDetail::itemImageUrls),
        field("sticker", &ItemDetail::sticker),
        field("dietaryTags", &ItemDetail::dietaryTags),
        field("condimentList", &ItemDetail::condimentList),
        field("availableAllTime", &ItemDetail::availableAllTime),
        field("timingGroupUuid", &ItemDetail::timingGroupUuid),
        field("offerApplicable", &ItemDetail::offerApplicable),
        field("maximumRetailPrice", &ItemDetail::maximumRetailPrice),
        field("aggregateTaxPercentage", &ItemDetail::aggregateTaxPercentage),
        field("taxUuids", &ItemDetail::taxUuids),
        field("availabilityPrices", &ItemDetail::availabilityPrices),
        field("recipeUuid", &ItemDetail::recipeUuid),
        field("unitOfMeasurementUuid", &ItemDetail::unitOfMeasurementUuid),
        field("itemCustomizationUuids", &ItemDetail::itemCustomizationUuids),
        field("aggregatorAvailabilityPrices", &ItemDetail::aggregatorAvailabilityPrices),
        field("stealDealItemType", &ItemDetail::stealDealItemType),
        field("buyingUnit", &ItemDetail::buyingUnit),
        field("quantity", &ItemDetail::quantity),
        field("consumableUnit", &ItemDetail::consumableUnit),
        field("consumableUnitPostfix", &ItemDetail::consumableUnitPostfix),
        field("shortDescription", &ItemDetail::shortDescription),
        field("comboItemUuids", &ItemDetail::comboItemUuids),
        field("printerIds", &ItemDetail::printerIds),
        field("removeItemIngredientList", &ItemDetail::removeItemIngredientList),
        field("dishPreparationTime", &ItemDetail::dishPreparationTime).via(lenientReal),
        field("itemVariationUuid", &ItemDetail::itemVariationUuid),
        field("itemVariationTitle", &ItemDetail::itemVariationTitle),
        field("itemVariationRefList", &ItemDetail::itemVariationRefList),
        field("courseUuid", &ItemDetail::courseUuid),
        field("isKOTExclude", &ItemDetail::isKOTExclude).via(flexibleBool),
        field("isKDSExclude", &ItemDetail::isKDSExclude).via(flexibleBool))
};

// The whole downloaded menu.
struct MenuDetails {
    Ref<Detail> clientDetail;
    Ref<Detail> brandDetail;
    Ref<Detail> restaurantDetail;
    Ref<CurrencyDetail> currencyDetail;
    Whole modifiedAtTimeStamp;
    List<CategoryDetail> categoryDetails;
    List<TaxDetail> taxDetails;
    List<ItemCustomizationDetail> itemCustomizationDetails;
    List<TimingGroupDetail> timingGroupDetails;
    List<ItemDetail> itemDetails;

    TABRUNE_RECORD(MenuDetails,
        field("clientDetail", &MenuDetails::clientDetail),
        field("brandDetail", &MenuDetails::brandDetail),
        field("restaurantDetail", &MenuDetails::restaurantDetail),
        field("currencyDetail", &MenuDetails::currencyDetail),
        field("modifiedAtTimeStamp", &MenuDetails::modifiedAtTimeStamp),
        field("categoryDetails", &MenuDetails::categoryDetails),
        field("taxDetails", &MenuDetails::taxDetails),
        field("itemCustomizationDetails", &MenuDetails::itemCustomizationDetails),
        field("timingGroupDetails", &MenuDetails::timingGroupDetails),
        field("itemDetails", &MenuDetails::itemDetails))
};

// The menu download's answer: a menu only for HTTP status 200 with a JSON object that
// reads; any other status, a missing body or a body that fails to read is an error for
// the caller, so a failed download is never mistaken for an empty menu.
struct MenuDownload {
    std::optional<MenuDetails> menu;
    QString error;

    bool ok() const { return menu.has_value(); }
};
MenuDownload menuFromDownload(int httpStatus, const Json& data);

}  // namespace tabrune::records::menu
