#pragma once
// How a restaurant restyles the parts of its kitchen tickets: per element a font, size,
// weight, alignment, underline and reverse printing, read from the restaurant's kitchen-ticket
// settings, with a built-in default for each element.

#include "shared/print/print_text.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace tabrune::kitchen {

using Json = nlohmann::ordered_json;

enum class KotStyleElement {
    orderType,
    banner,
    providerName,
    stationName,
    headerRows,
    courseDivider,
    itemName,
    itemExtras,
    modifierHeading,
    removedIngredients,
    packLabel,
};
inline constexpr int kKotStyleElementCount = 11;

struct KotElementStyle {
    int width = 1;
    int height = 1;
    bool bold = false;
    bool fontB = false;
    std::optional<PosAlign> align;
    bool underline = false;
    bool reverse = false;

    static KotElementStyle fromJson(const Json& value, const KotElementStyle& fallback);
    Json toJson() const;
    PosStyles toPosStyles(PosAlign defaultAlign) const;
    // Characters of this style on a 576-dot line.
    int cols() const { return EscPosGenerator::kPaperDots / dots(); }
    // Dots of one character: 9 (font B) or 12 (font A) times the width.
    int dots() const { return (fontB ? 9 : 12) * width; }

    static std::optional<int> fontSizeToMultiplier(const Json& v);
    static bool fontSizeIsSmall(const Json& v);
    static std::optional<bool> fontWeightToBold(const Json& v);

    friend bool operator==(const KotElementStyle&, const KotElementStyle&) = default;
};

const char* kotStyleKey(KotStyleElement e);
KotElementStyle defaultKotStyle(KotStyleElement e);
PosAlign defaultKotAlign(KotStyleElement e);

class KotStyle {
public:
    // Either value may be missing (null) or of any kind.
    static KotStyle fromJson(const Json& styles, const Json& showPaymentStamp);

    KotElementStyle of(KotStyleElement e) const;
    PosStyles posStyles(KotStyleElement e) const { return of(e).toPosStyles(defaultKotAlign(e)); }
    bool showPaymentStamp() const { return showPaymentStamp_; }
    Json toJson() const;

private:
    std::map<KotStyleElement, KotElementStyle> configured_;
    bool showPaymentStamp_ = true;
};

}  // namespace tabrune::kitchen
