#include "domain/entities/floor/floor_detail_bean.h"

#include <cmath>

namespace tabrune::records::floor {

double flexibleDouble(const Json& v)
{
    if (v.is_null())
        return 1.0;
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? d : 1.0;
    }
    // parseRealText refuses NaN and Infinity, which would poison every size they scale.
    return parseRealText(jsonText(v)).value_or(1.0);
}

}  // namespace tabrune::records::floor
