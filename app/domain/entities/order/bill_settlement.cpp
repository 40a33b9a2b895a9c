#include "domain/entities/order/bill_settlement.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::settlement {

qint64 flexibleInt(const Json& v) { return convert::wholeOrZero(v); }

List<QString> stringList(const Json& v) { return convert::textFormsOfList(v); }

List<Json> quantityList(const Json& v)
{
    if (!v.is_array())
        return {};
    std::vector<Json> maps;
    for (const Json& e : v)
        if (e.is_object())
            maps.push_back(e);
    return List<Json>(std::move(maps));
}

Real flexibleDouble(const Json& v) { return convert::realOrNone(v); }

}  // namespace tabrune::records::settlement
