#include "domain/entities/kds/kds_item_detail_model.h"

#include "domain/entities/record/converters.h"
#include "domain/entities/record/record_report.h"

#include <cmath>

namespace tabrune::records::kds {

qint64 lenientWhole(const Json& v)
{
    if (v.is_null())
        return 0;
    if (v.is_number_float()) {
        if (!std::isfinite(v.get<double>()))
            return 0;
        return detail::wholeFromNumber(v);
    }
    if (v.is_number())
        return detail::wholeFromNumber(v);
    return parseWholeText(jsonText(v)).value_or(0);
}

Text emptyToNull(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    QString text = jsonText(v);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

Json subCategoryDetailFromJson(const Json& v) { return convert::mapWithValueAt(v, "parentTitle"); }

bool offerFlagFromJson(const Json& v) { return convert::isTrueText(v); }

Json maxRetailPriceFromJson(const Json& v) { return convert::emptyTextAsZero(v); }

QString kotFlagFromJson(const Json& v) { return convert::trueFalseText(v); }

List<QString> removeItemIngredientListFromJson(const Json& v)
{
    if (v.is_array())
        return convert::textFormsOfList(v);
    if (v.is_string()) {
        try {
            return convert::splitBracketedText(toQString(v));
        } catch (const std::exception& e) {
            reportRecoverable(QString::fromUtf8(e.what()), QStringLiteral("KdsItemDetailModel.parseRemoveItemIngredientList"));
        }
    }
    return {};
}

ItemRequestList kdsItemBumpModelFromJson(const QString& text)
{
    return readRecordFromText<ItemRequestList>(text.toUtf8());
}

}  // namespace tabrune::records::kds
