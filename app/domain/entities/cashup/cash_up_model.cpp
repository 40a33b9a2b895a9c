#include "domain/entities/cashup/cash_up_model.h"

#include <cmath>

namespace tabrune::records::cashup {

Real zeroDefaultReal(const Json& v)
{
    if (v.is_null())
        return 0.0;
    return convert::realOrNone(v).value_or(0.0);
}

Real noneKeepingReal(const Json& v) { return convert::realOrNone(v); }

Map wholeNumberMap(const Json& v)
{
    Json out = Json::object();
    if (!v.is_object())
        return Map(out);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const Json& value = it.value();
        qint64 whole = 0;
        if (value.is_number()) {
            whole = detail::wholeFromNumber(value);
        } else if (value.is_string()) {
            if (auto parsed = parseWholeText(jsonText(value)))
                whole = *parsed;
            else if (auto real = parseRealText(jsonText(value)))
                whole = detail::wholeFromNumber(Json(*real));
        }
        out[it.key()] = static_cast<std::int64_t>(whole);
    }
    return Map(out);
}

}  // namespace tabrune::records::cashup
