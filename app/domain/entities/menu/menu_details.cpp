#include "domain/entities/menu/menu_details.h"

#include "domain/entities/record/converters.h"

#include <cmath>

namespace tabrune::records::menu {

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

Json platformPriceFromJson(const Json& v)
{
    if (v.is_null())
        return Json();
    if (!v.is_number())
        throwTypeError("", "", "number", v);
    if (v.is_number_float() && !std::isfinite(v.get<double>()))
        return Json();
    return v;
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
    try {
        result.menu = MenuDetails::fromJson(data);
    } catch (const RecordReadError& e) {
        result.error = e.message();
    }
    return result;
}

}  // namespace tabrune::records::menu
