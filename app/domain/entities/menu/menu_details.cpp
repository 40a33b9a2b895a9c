#include "domain/entities/menu/menu_details.h"

#include "domain/entities/record/converters.h"

#include <cmath>
#include <vector>

namespace tabrune::records::menu {

TABRUNE_RECORD_DEFINE(CurrencyDetail,
    field("uuid", &CurrencyDetail::uuid),
    field("currencyTitle", &CurrencyDetail::currencyTitle),
    field("currencySubUnitTitle", &CurrencyDetail::currencySubUnitTitle),
    field("unitSubdivision", &CurrencyDetail::unitSubdivision),
    field("currencyCode", &CurrencyDetail::currencyCode),
    field("currencySymbol", &CurrencyDetail::currencySymbol),
    field("roundOffFactor", &CurrencyDetail::roundOffFactor).via(numberAsSentFromJson))

TABRUNE_RECORD_DEFINE(CategoryDetail,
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

TABRUNE_RECORD_DEFINE(CustomizationOption,
    field("sequenceNumber", &CustomizationOption::sequenceNumber),
    field("title", &CustomizationOption::title),
    field("price", &CustomizationOption::price),
    field("active", &CustomizationOption::active),
    field("iconUrl", &CustomizationOption::iconUrl),
    field("itemIngredientDtoList", &CustomizationOption::itemIngredientDtoList))

TABRUNE_RECORD_DEFINE(ItemCustomizationDetail,
    field("uuid", &ItemCustomizationDetail::uuid),
    field("title", &ItemCustomizationDetail::title),
    field("description", &ItemCustomizationDetail::description),
    field("sortOrder", &ItemCustomizationDetail::sortOrder),
    field("iconUrl", &ItemCustomizationDetail::iconUrl),
    field("customizationType", &ItemCustomizationDetail::customizationType),
    field("customizationOptions", &ItemCustomizationDetail::customizationOptions),
    field("minimumSelection", &ItemCustomizationDetail::minimumSelection),
    field("maximumSelection", &ItemCustomizationDetail::maximumSelection))

TABRUNE_RECORD_DEFINE(TaxDetail,
    field("uuid", &TaxDetail::uuid),
    field("taxTitle", &TaxDetail::taxTitle),
    field("taxDescription", &TaxDetail::taxDescription),
    field("taxPercentage", &TaxDetail::taxPercentage))

TABRUNE_RECORD_DEFINE(Day,
    field("startTimeStamp", &Day::startTimeStamp),
    field("endTimeStamp", &Day::endTimeStamp))

TABRUNE_RECORD_DEFINE(TimingGroupDetail,
    field("uuid", &TimingGroupDetail::uuid),
    field("title", &TimingGroupDetail::title),
    field("sunday", &TimingGroupDetail::sunday),
    field("monday", &TimingGroupDetail::monday),
    field("tuesday", &TimingGroupDetail::tuesday),
    field("wednesday", &TimingGroupDetail::wednesday),
    field("thursday", &TimingGroupDetail::thursday),
    field("friday", &TimingGroupDetail::friday),
    field("saturday", &TimingGroupDetail::saturday))

TABRUNE_RECORD_DEFINE(AvailabilityPrices,
    field("dineIn", &AvailabilityPrices::dineIn).key("DineIn").via(flexibleNum),
    field("club", &AvailabilityPrices::club).key("Club").via(flexibleNum),
    field("homeDelivery", &AvailabilityPrices::homeDelivery).key("HomeDelivery").via(flexibleNum),
    field("takeAway", &AvailabilityPrices::takeAway).key("TakeAway").via(flexibleNum),
    field("eCommerce", &AvailabilityPrices::eCommerce).key("ECommerce").via(flexibleNum))

TABRUNE_RECORD_DEFINE(AggregatorAvailabilityPrices,
    field("swiggy", &AggregatorAvailabilityPrices::swiggy).key("Swiggy").via(numberAsSentFromJson),
    field("zomato", &AggregatorAvailabilityPrices::zomato).key("Zomato").via(numberAsSentFromJson))

TABRUNE_RECORD_DEFINE(ItemVariationRef,
    field("sequenceNumber", &ItemVariationRef::sequenceNumber),
    field("title", &ItemVariationRef::title),
    field("price", &ItemVariationRef::price).via(flexibleNum),
    field("itemCustomizationUuids", &ItemVariationRef::itemCustomizationUuids),
    field("recipeUuid", &ItemVariationRef::recipeUuid),
    field("recipeCost", &ItemVariationRef::recipeCost).via(flexibleNum),
    field("dishPreparationTime", &ItemVariationRef::dishPreparationTime).via(lenientReal))

TABRUNE_RECORD_DEFINE(ItemDetail,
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

TABRUNE_RECORD_DEFINE(MenuDetails,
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

const char* enumTypeName(ItemType) { return "ItemType"; }
const char* enumValueName(ItemType v)
{
    switch (v) {
    case ItemType::Combo:
        return "Combo";
    case ItemType::Ingredient:
        return "Ingredient";
    case ItemType::Recipe:
        return "Recipe";
    case ItemType::Consumables:
        return "Consumables";
    case ItemType::StealDealRecipe:
        return "StealDealRecipe";
    }
    return "";
}

const char* enumTypeName(VegNonVeg) { return "VegNonVeg"; }
const char* enumValueName(VegNonVeg v)
{
    switch (v) {
    case VegNonVeg::Veg:
        return "Veg";
    case VegNonVeg::NonVeg:
        return "NonVeg";
    case VegNonVeg::Vegan:
        return "Vegan";
    case VegNonVeg::None:
        return "None";
    }
    return "";
}

const char* enumTypeName(ImageSize) { return "ImageSize"; }
const char* enumValueName(ImageSize v)
{
    switch (v) {
    case ImageSize::SMALL:
        return "SMALL";
    case ImageSize::BIG:
        return "BIG";
    case ImageSize::NONE:
        return "NONE";
    }
    return "";
}

const EnumValues<ItemType>& itemTypeValues()
{
    static const EnumValues<ItemType> values{{"Combo", ItemType::Combo},
                                             {"Ingredient", ItemType::Ingredient},
                                             {"Recipe", ItemType::Recipe},
                                             {"Consumables", ItemType::Consumables},
                                             {"StealDealRecipe", ItemType::StealDealRecipe}};
    return values;
}

const EnumValues<VegNonVeg>& vegNonVegValues()
{
    static const EnumValues<VegNonVeg> values{
        {"Veg", VegNonVeg::Veg}, {"NonVeg", VegNonVeg::NonVeg}, {"Vegan", VegNonVeg::Vegan}, {"None", VegNonVeg::None}};
    return values;
}

const EnumValues<ImageSize>& imageSizeValues()
{
    static const EnumValues<ImageSize> values{
        {"SMALL", ImageSize::SMALL}, {"BIG", ImageSize::BIG}, {"NONE", ImageSize::NONE}};
    return values;
}

std::optional<ItemType> itemTypeFromJson(const Json& v)
{
    if (auto type = itemTypeValues().lookup(v))
        return type;
    throw RecordArgumentError(QStringLiteral("Unknown or missing itemType: ") + jsonText(v).left(200));
}

Json itemTypeToJson(const std::optional<ItemType>& v)
{
    return v ? Json(itemTypeValues().reverse(*v)) : Json();
}

std::optional<VegNonVeg> vegNonVegFromJson(const Json& v)
{
    if (v.is_null() || jsonText(v).isEmpty())
        return VegNonVeg::Veg;
    return vegNonVegValues().lookup(v);
}

Json vegNonVegToJson(const std::optional<VegNonVeg>& v)
{
    return v ? Json(vegNonVegValues().reverse(*v)) : Json();
}

std::optional<ImageSize> imageSizeFromJson(const Json& v) { return imageSizeValues().lookup(v); }

Json imageSizeToJson(const std::optional<ImageSize>& v)
{
    return v ? Json(imageSizeValues().reverse(*v)) : Json();
}

Flag flexibleBool(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::isnan(d))
            return std::nullopt;
        return d != 0;
    }
    if (v.is_string()) {
        const QString t = toQString(v).trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

// Not the lenient real reader: a price keeps its kind (a whole price stays whole in the stored
// copy), so the number comes back as JSON.
Json flexibleNum(const Json& v)
{
    if (v.is_null())
        return Json();
    if (v.is_number()) {
        if (v.is_number_float() && !std::isfinite(v.get<double>()))
            return Json();
        return v;
    }
    const QString text = jsonText(v).trimmed();
    if (auto whole = parseWholeText(text))
        return Json(static_cast<std::int64_t>(*whole));
    if (auto real = parseRealText(text))
        return Json(*real);
    return Json();
}

Real lenientReal(const Json& v) { return convert::realOrNone(v); }

Json numberAsSentFromJson(const Json& v)
{
    if (v.is_null())
        return Json();
    if (!v.is_number())
        throwTypeError("", "", "number", v);
    if (v.is_number_float() && !std::isfinite(v.get<double>()))
        return Json();
    return v;
}

namespace {

// A number, or a text that holds one; none for anything else.
std::optional<double> numberIn(const Json& v) { return convert::realOrNone(v); }

std::optional<double> numberIn(const Real& v) { return v; }

template <class V>
QString checkPrice(const V& raw, const QString& what, const QString& owner)
{
    const auto value = numberIn(raw);
    if (value && !(std::fabs(*value) <= kMaxMenuPrice))
        return outOfBoundsText(what, owner, *value);
    return {};
}

template <class V>
QString checkPercentage(const V& raw, const QString& what, const QString& owner)
{
    const auto value = numberIn(raw);
    if (value && !(*value >= 0 && *value <= kMaxTaxPercentage))
        return outOfBoundsText(what, owner, *value);
    return {};
}

QString named(const Text& uuid, const Text& title)
{
    if (title && !title->isEmpty())
        return QLatin1Char('"') + title->left(80) + QLatin1Char('"');
    return uuid ? uuid->left(80) : QStringLiteral("(no uuid)");
}

}  // namespace

QString outOfBoundsText(const QString& what, const QString& owner, double value)
{
    return QStringLiteral("%1 of %2 is out of bounds (%3)").arg(what, owner, QString::number(value, 'g', 6));
}

QString implausibleMenuValue(const MenuDetails& menu)
{
    for (const TaxDetail& tax : menu.taxDetails)
        if (QString why = checkPercentage(tax.taxPercentage, QStringLiteral("The tax percentage"),
                                          QStringLiteral("tax ") + named(tax.uuid, tax.taxTitle));
            !why.isEmpty())
            return why;
    for (const ItemCustomizationDetail& group : menu.itemCustomizationDetails)
        for (const CustomizationOption& option : group.customizationOptions)
            if (QString why = checkPrice(option.price, QStringLiteral("The price"),
                                         QStringLiteral("option ") + named(std::nullopt, option.title) +
                                             QStringLiteral(" of ") + named(group.uuid, group.title));
                !why.isEmpty())
                return why;
    for (const ItemDetail& item : menu.itemDetails) {
        const QString owner = QStringLiteral("item ") + named(item.uuid, item.title);
        std::vector<QString> found;
        found.push_back(checkPrice(item.maximumRetailPrice, QStringLiteral("The maximum retail price"), owner));
        found.push_back(checkPercentage(item.aggregateTaxPercentage, QStringLiteral("The tax percentage"), owner));
        if (const auto& prices = item.availabilityPrices) {
            const std::pair<const char*, const Loose*> perType[] = {
                {"DineIn", &prices->dineIn},           {"Club", &prices->club},
                {"HomeDelivery", &prices->homeDelivery}, {"TakeAway", &prices->takeAway},
                {"ECommerce", &prices->eCommerce}};
            for (const auto& [type, price] : perType)
                found.push_back(checkPrice(*price, QStringLiteral("The %1 price").arg(QLatin1String(type)), owner));
        }
        if (const auto& platforms = item.aggregatorAvailabilityPrices) {
            found.push_back(checkPrice(platforms->swiggy, QStringLiteral("The Swiggy price"), owner));
            found.push_back(checkPrice(platforms->zomato, QStringLiteral("The Zomato price"), owner));
        }
        for (const ItemVariationRef& variation : item.itemVariationRefList)
            found.push_back(checkPrice(variation.price, QStringLiteral("The price of variation ") +
                                                            named(std::nullopt, variation.title), owner));
        for (const QString& why : found)
            if (!why.isEmpty())
                return why;
    }
    return {};
}

MenuDownload menuFromDownload(int httpStatus, const Json& data)
{
    MenuDownload result;
    if (httpStatus != 200) {
        result.error = QStringLiteral("Menu download failed with HTTP status %1").arg(httpStatus);
        return result;
    }
    if (!data.is_object()) {
        result.error = QStringLiteral("Menu download answered without a menu object (got %1)")
                           .arg(QLatin1String(jsonKindName(data)));
        return result;
    }
    const auto items = data.find("itemDetails");
    if (items == data.end() || !items->is_array()) {
        result.error = QStringLiteral("Menu download answered without an item list");
        return result;
    }
    try {
        MenuDetails menu = MenuDetails::fromJson(data);
        if (QString why = implausibleMenuValue(menu); !why.isEmpty()) {
            result.error = why;
            return result;
        }
        result.menu = std::move(menu);
    } catch (const RecordReadError& e) {
        result.error = e.message();
    }
    return result;
}

}  // namespace tabrune::records::menu
