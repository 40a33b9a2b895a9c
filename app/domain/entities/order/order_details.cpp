#include "domain/entities/order/order_details.h"

#include "domain/entities/record/converters.h"
#include "domain/entities/record/record_report.h"

namespace tabrune::records::order {

qint64 timestampFromJson(const Json& v) { return convert::wholeOrZero(v); }

QString discountTypeFromJson(const Json& v)
{
    if (v.is_null())
        return QStringLiteral("None");
    QString text = jsonText(v);
    return text.isEmpty() ? QStringLiteral("None") : text;
}

Real flexibleDouble(const Json& v) { return convert::realOrNone(v); }

Json subCategoryIdFromJson(const Json& v)
{
    if (v.is_string() && v.get_ref<const std::string&>().empty())
        return Json();
    return v;
}

Json subCategoryDetailFromJson(const Json& v) { return convert::mapWithValueAt(v, "parentTitle"); }

Json offerApplicableFromJson(const Json& v) { return convert::isTrueText(v); }

Json emptyToZero(const Json& v) { return convert::emptyTextAsZero(v); }

QString kotFlagFromJson(const Json& v) { return convert::trueFalseText(v); }

Json removeItemIngredientListFromJson(const Json& v)
{
    if (v.is_array())
        return detail::write(convert::textFormsOfList(v));
    if (v.is_string()) {
        try {
            return detail::write(convert::splitBracketedText(toQString(v)));
        } catch (const std::exception& e) {
            reportRecoverable(QString::fromUtf8(e.what()), QStringLiteral("OrderDetails.parseRemoveItemIngredientList"));
        }
    }
    return Json::array();
}

}  // namespace tabrune::records::order
