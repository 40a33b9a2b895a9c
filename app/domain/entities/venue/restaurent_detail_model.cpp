#include "domain/entities/venue/restaurent_detail_model.h"

namespace tabrune::records::venue {

qint64 kotPrintCountFromJson(const Json& v)
{
    if (v.is_null())
        return 1;
    if (!v.is_number())
        throwTypeError("KotSetup", "printCount", "whole number", v);
    const qint64 count = detail::wholeFromNumber(v);
    return count < 1 ? 1 : count;
}

RestaurentDetailModel restaurentDetailModelFromJson(const QByteArray& text)
{
    return readRecordFromText<RestaurentDetailModel>(text);
}

}  // namespace tabrune::records::venue
