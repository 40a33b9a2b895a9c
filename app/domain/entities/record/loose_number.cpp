/*
 * Tries a JSON number first, then numeric text, so the single finiteness check at the end covers
 * both paths.
 */
#include "domain/entities/record/loose_number.h"

#include <cmath>

namespace tabrune::records {

std::optional<double> looseNumber(const Json& v)
{
    std::optional<double> n;
    if (v.is_number())
        n = v.get<double>();
    else if (v.is_string())
        n = parseRealText(toQString(v));
    if (n && !std::isfinite(*n))
        return std::nullopt;
    return n;
}

}  // namespace tabrune::records
