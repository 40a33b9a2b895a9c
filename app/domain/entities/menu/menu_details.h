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
// A number kept as received (99.9 stays 99.9, 99 stays whole): the platform prices and the
// currency's round-off factor (0.05 rounds cash to five cents); null gives none; any other
// kind throws RecordTypeError.
Json numberAsSentFromJson(const Json& v);

// ---- records ----------------------------------------------------------------------------

using Detail = common::Detail;

struct CurrencyDetail {
    Text uuid;
    Text currencyTitle;
    Text currencySubUnitTitle;
    Whole unitSubdivision;
    Text currencyCode;
    Text currencySymbol;
    // Kept as sent: a fractional factor is never cut to 0 on its way to the orders.
    Loose roundOffFactor;

    TABRUNE_RECORD_DECLARE(CurrencyDetail)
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

    TABRUNE_RECORD_DECLARE(CategoryDetail)
};

struct CustomizationOption {
    Whole sequenceNumber;
    Text title;
    Real price;
    Flag active;
    Text iconUrl;
    Loose itemIngredientDtoList;

    TABRUNE_RECORD_DECLARE(CustomizationOption)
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

    TABRUNE_RECORD_DECLARE(ItemCustomizationDetail)
};

struct TaxDetail {
    Text uuid;
    Text taxTitle;
    Text taxDescription;
    Loose taxPercentage;

    TABRUNE_RECORD_DECLARE(TaxDetail)
};

struct Day {
    Whole startTimeStamp;
    Whole endTimeStamp;

    TABRUNE_RECORD_DECLARE(Day)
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

    TABRUNE_RECORD_DECLARE(TimingGroupDetail)
};

// Price per service type; the keys are the service-type words.
struct AvailabilityPrices {
    Loose dineIn;
    Loose club;
    Loose homeDelivery;
    Loose takeAway;
    Loose eCommerce;

    TABRUNE_RECORD_DECLARE(AvailabilityPrices)
};

// Prices on the two outside delivery platforms, kept exactly as sent (a fractional price
// is never cut).
struct AggregatorAvailabilityPrices {
    Loose swiggy;
    Loose zomato;

    TABRUNE_RECORD_DECLARE(AggregatorAvailabilityPrices)
};

struct ItemVariationRef {
    Whole sequenceNumber;
    Text title;
    Loose price;
    List<QString> itemCustomizationUuids;
    Text recipeUuid;
    Loose recipeCost;
    Real dishPreparationTime;

    TABRUNE_RECORD_DECLARE(ItemVariationRef)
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

    TABRUNE_RECORD_DECLARE(ItemDetail)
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

    TABRUNE_RECORD_DECLARE(MenuDetails)
};

// The menu download's answer: a menu only for HTTP status 200 with a JSON object that
// reads; any other status, a missing body or a body that fails to read is an error for
// the caller, so a failed download is never mistaken for an empty menu.
struct MenuDownload {
    std::optional<MenuDetails> menu;
    QString error;

    bool ok() const { return menu.has_value(); }
};
// A menu answer that is an object but carries no item list ({} or {"itemDetails": "x"}) is
// refused as well, and so is a menu with a value that cannot be right (see below).
MenuDownload menuFromDownload(int httpStatus, const Json& data);

// The largest price a menu may carry, in currency units (either sign): a line of the largest
// quantity (9,999) still counts exactly in whole cents of a double.
inline constexpr double kMaxMenuPrice = 1e9;
// The largest tax percentage a menu may carry; a percentage below 0 is refused too.
inline constexpr double kMaxTaxPercentage = 1000;
// Why a read menu cannot be right: the first price (item prices per service type, the item's
// maximum retail price, variation prices, option prices, outside-platform prices) beyond
// `kMaxMenuPrice`, or tax percentage (the menu's taxes, an item's aggregate) outside 0 to
// `kMaxTaxPercentage`, named with its record; empty when every value is within bounds. Values
// that are not numbers are left to the readers that use them.
QString implausibleMenuValue(const MenuDetails& menu);

// "<what> of <owner> is out of bounds (<value>)": how a value beyond its bound is named.
QString outOfBoundsText(const QString& what, const QString& owner, double value);

}  // namespace tabrune::records::menu
