/*
 * Reads the styles of ticket elements from JSON, fills gaps with defaults, and turns them into
 * printer styles or back into JSON. The table in info holds the key, default style and default
 * alignment of an element. KotStyle::fromJson stores an entry only for elements given as objects,
 * and KotStyle::of takes the rest from the table. Within an element, properties fall back one by
 * one, so a single unusable value does not discard the others.
 */
#include "features/kitchen_ticket/kot_style.h"

#include "domain/entities/record/converters.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace tabrune::kitchen {

namespace {

int roundAway(double d) { return static_cast<int>(std::lround(d)); }

// A size multiplier held between 1 and 4: 2.5 rounds to 3, 0 becomes 1 and 9 becomes 4. Empty when
// the value cannot be read as a number, so that the caller can fall back.
std::optional<int> wholeOf(const Json& v)
{
    const auto d = records::convert::realOrNone(v);
    if (!d)
        return std::nullopt;
    return std::clamp(roundAway(*d), 1, 4);
}

// Returns a reference into `map`, or to a shared null that outlives the call, so callers can test
// the kind of value without first checking for the key. `map` must outlive the reference.
const Json& member(const Json& map, const char* key)
{
    static const Json kNull;
    if (!map.is_object())
        return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

struct ElementInfo {
    const char* key;
    KotElementStyle style;
    PosAlign align;
};

const ElementInfo& info(KotStyleElement e)
{
    // Indexed by the enum's value: rows must stay in the order of KotStyleElement, and a new
    // element needs a row here and a higher kKotStyleElementCount.
    static const ElementInfo table[kKotStyleElementCount] = {
        {"orderType", {2, 2, true}, PosAlign::center},
        {"banner", {1, 1, true}, PosAlign::center},
        {"providerName", {1, 1, true}, PosAlign::center},
        {"stationName", {1, 1, true}, PosAlign::center},
        {"headerRows", {}, PosAlign::left},
        {"courseDivider", {1, 1, true}, PosAlign::left},
        {"itemName", {2, 2, true}, PosAlign::left},
        {"itemExtras", {}, PosAlign::left},
        {"modifierHeading", {1, 1, true, false, std::nullopt, false, true}, PosAlign::left},
        {"removedIngredients", {1, 1, true}, PosAlign::left},
        {"packLabel", {1, 1, true}, PosAlign::left},
    };
    return table[static_cast<int>(e)];
}

}  // namespace

const char* kotStyleKey(KotStyleElement e) { return info(e).key; }
KotElementStyle defaultKotStyle(KotStyleElement e) { return info(e).style; }
PosAlign defaultKotAlign(KotStyleElement e) { return info(e).align; }

std::optional<int> KotElementStyle::fontSizeToMultiplier(const Json& v)
{
    const auto d = records::convert::realOrNone(v);
    if (!d || *d <= 0)
        return std::nullopt;
    // A multiplier step is 16: 24 gives 1.5 and so 2, 40 gives 3, 8 gives 1, and 100 stops at 4.
    return std::clamp(roundAway(*d / 16.0), 1, 4);
}

bool KotElementStyle::fontSizeIsSmall(const Json& v)
{
    const auto d = records::convert::realOrNone(v);
    return d && *d > 0 && *d <= 12;
}

std::optional<bool> KotElementStyle::fontWeightToBold(const Json& v)
{
    // A numeric reading is tried first, with 600 the lowest bold weight. An unknown word gives no
    // answer, so fromJson keeps its fallback.
    if (const auto weight = records::convert::realOrNone(v))
        return *weight >= 600;
    if (!v.is_string())
        return std::nullopt;
    const QString t = QString::fromStdString(v.get<std::string>()).trimmed().toLower();
    static const QStringList bold{"bold", "bolder", "semibold", "semi-bold", "extrabold", "black"};
    static const QStringList plain{"normal", "regular", "light", "lighter", "thin", "medium"};
    if (bold.contains(t))
        return true;
    if (plain.contains(t))
        return false;
    return std::nullopt;
}

KotElementStyle KotElementStyle::fromJson(const Json& value, const KotElementStyle& fallback)
{
    if (!value.is_object())
        return fallback;
    KotElementStyle s = fallback;
    const Json& fontSize = member(value, "fontSize");
    const auto size = fontSizeToMultiplier(fontSize);
    // An explicit width or height beats fontSize, which beats the fallback: fontSize 32 with width
    // 1 gives width 1 and height 2.
    s.width = wholeOf(member(value, "width")).value_or(size.value_or(fallback.width));
    s.height = wholeOf(member(value, "height")).value_or(size.value_or(fallback.height));
    const Json& bold = member(value, "bold");
    if (bold.is_boolean())
        s.bold = bold.get<bool>();
    else
        s.bold = fontWeightToBold(member(value, "fontWeight")).value_or(fallback.bold);
    // A named font wins. Otherwise a usable fontSize decides: 12 or less gives font B, and a
    // larger size gives font A even over a font B fallback. Without either, the fallback stays.
    const Json& font = member(value, "font");
    if (font.is_string() && (font.get<std::string>() == "A" || font.get<std::string>() == "B"))
        s.fontB = font.get<std::string>() == "B";
    else if (!size)
        s.fontB = fallback.fontB;
    else
        s.fontB = fontSizeIsSmall(fontSize);
    const Json& align = member(value, "align");
    if (align.is_string()) {
        const std::string a = align.get<std::string>();
        if (a == "left")
            s.align = PosAlign::left;
        else if (a == "center")
            s.align = PosAlign::center;
        else if (a == "right")
            s.align = PosAlign::right;
    }
    if (const Json& u = member(value, "underline"); u.is_boolean())
        s.underline = u.get<bool>();
    if (const Json& r = member(value, "reverse"); r.is_boolean())
        s.reverse = r.get<bool>();
    return s;
}

Json KotElementStyle::toJson() const
{
    Json j = Json::object();
    j["width"] = width;
    j["height"] = height;
    j["bold"] = bold;
    j["font"] = fontB ? "B" : "A";
    if (align)
        j["align"] = *align == PosAlign::left ? "left" : *align == PosAlign::center ? "center" : "right";
    j["underline"] = underline;
    j["reverse"] = reverse;
    return j;
}

PosStyles KotElementStyle::toPosStyles(PosAlign defaultAlign) const
{
    PosStyles p;
    p.bold = bold;
    p.reverse = reverse;
    p.underline = underline;
    // The alignment stays unset when neither the settings nor the fallback name one, and the
    // element's own default applies here.
    p.align = align.value_or(defaultAlign);
    p.height = height >= 2 && height <= 4 ? height : 1;
    p.width = width >= 2 && width <= 4 ? width : 1;
    p.fontB = fontB;
    return p;
}

KotStyle KotStyle::fromJson(const Json& styles, const Json& showPaymentStamp)
{
    KotStyle style;
    for (int i = 0; i < kKotStyleElementCount; ++i) {
        const auto e = static_cast<KotStyleElement>(i);
        const Json& v = member(styles, kotStyleKey(e));
        // An empty object still counts as configured: it stores the defaults, which toJson then
        // writes out.
        if (v.is_object())
            style.configured_[e] = KotElementStyle::fromJson(v, defaultKotStyle(e));
    }
    style.showPaymentStamp_ = showPaymentStamp.is_boolean() ? showPaymentStamp.get<bool>() : true;
    return style;
}

KotElementStyle KotStyle::of(KotStyleElement e) const
{
    const auto it = configured_.find(e);
    return it == configured_.end() ? defaultKotStyle(e) : it->second;
}

Json KotStyle::toJson() const
{
    Json j = Json::object();
    j["showPaymentStamp"] = showPaymentStamp_;
    Json styles = Json::object();
    // Only configured elements are written, with their resolved values; the fontSize or fontWeight
    // they came from is not kept.
    for (const auto& [e, s] : configured_)
        styles[kotStyleKey(e)] = s.toJson();
    j["kotStyle"] = styles;
    return j;
}

}  // namespace tabrune::kitchen
