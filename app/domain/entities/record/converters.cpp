#include "domain/entities/record/converters.h"

#include <cmath>

namespace tabrune::records::convert {

Real realOrNone(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? Real(d) : std::nullopt;
    }
    return parseRealText(jsonText(v));
}

qint64 wholeOrZero(const Json& v)
{
    if (v.is_null())
        return 0;
    if (v.is_number_integer())
        return detail::wholeFromNumber(v);
    if (v.is_number_float())
        return wholeValueOfReal(v).value_or(0);
    const QString text = jsonText(v);
    if (auto whole = parseWholeText(text))
        return *whole;
    // A whole number written with a point ("1234.0", "1.7e12").
    if (auto real = parseRealText(text)) {
        if (auto whole = wholeValueOfReal(Json(*real)))
            return *whole;
    }
    return 0;
}

Whole wholeTextOrNone(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    if (v.is_number_integer())
        return detail::wholeFromNumber(v);
    return parseWholeText(jsonText(v));
}

qint64 wholeTextOrZero(const Json& v) { return wholeTextOrNone(v).value_or(0); }

Text textOrNone(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    return jsonText(v);
}

List<QString> textFormsOfList(const Json& v)
{
    if (!v.is_array())
        return {};
    std::vector<QString> out;
    out.reserve(v.size());
    for (const Json& e : v)
        out.push_back(jsonText(e));
    return List<QString>(std::move(out));
}

List<QString> splitBracketedText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    std::vector<QString> out;
    for (const QString& piece : t.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.push_back(trimmed);
    }
    return List<QString>(std::move(out));
}

Json mapWithValueAt(const Json& v, const char* key)
{
    if (!v.is_object())
        return Json();
    auto it = v.find(key);
    if (it == v.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return Json();
    return v;
}

bool isTrueText(const Json& v) { return !v.is_null() && jsonText(v) == QLatin1String("true"); }

Json emptyTextAsZero(const Json& v)
{
    if (v.is_string() && v.get_ref<const std::string&>().empty())
        return 0.0;
    return v;
}

QString trueFalseText(const Json& v)
{
    return jsonText(v).toLower() == QLatin1String("true") ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace tabrune::records::convert
