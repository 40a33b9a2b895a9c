#include "domain/entities/account/account_model.h"

#include <cmath>

namespace tabrune::records::account {

qint64 flexibleInt(const Json& v)
{
    if (v.is_null())
        return 0;
    if (v.is_number())
        return detail::wholeFromNumber(v);
    return parseWholeText(jsonText(v)).value_or(0);
}

double flexibleDouble(const Json& v)
{
    if (v.is_null())
        return 0.0;
    if (v.is_number())
        return v.get<double>();
    return parseRealText(jsonText(v)).value_or(0.0);
}

}  // namespace tabrune::records::account
