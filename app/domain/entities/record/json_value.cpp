#include "domain/entities/record/json_value.h"
#include "domain/entities/record/json_field_text.h"

#include "core/json/bounded_json.h"
#include "domain/entities/record/record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tabrune::records {

namespace {

// The reader never builds deeper values; deeper ones built in code are cut off the same way.
constexpr int kMaxDepth = kJsonMaxDepth;

void appendJsonText(QString& out, const Json& v, int depth)
{
    if (depth > kMaxDepth) {
        out += QStringLiteral("...");
        return;
    }
    switch (v.type()) {
    case Json::value_t::null:
        out += QStringLiteral("null");
        break;
    case Json::value_t::string:
        out += QString::fromStdString(v.get_ref<const std::string&>());
        break;
    case Json::value_t::boolean:
        out += v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case Json::value_t::number_integer:
        out += QString::number(v.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += QString::number(v.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        out += realText(v.get<double>());
        break;
    case Json::value_t::array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const Json& e : v) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            appendJsonText(out, e, depth + 1);
        }
        out += QLatin1Char(']');
        break;
    }
    case Json::value_t::object: {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto& [key, value] : v.items()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += QString::fromStdString(key);
            out += QStringLiteral(": ");
            appendJsonText(out, value, depth + 1);
        }
        out += QLatin1Char('}');
        break;
    }
    case Json::value_t::binary:
        out += QStringLiteral("<binary>");
        break;
    case Json::value_t::discarded:
        out += QStringLiteral("null");
        break;
    }
}

double numberAsDouble(const Json& v) { return v.get<double>(); }

bool numberEqual(const Json& a, const Json& b)
{
    if (a.is_number_float() || b.is_number_float())
        return numberAsDouble(a) == numberAsDouble(b);
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    if (a.is_number_unsigned() || b.is_number_unsigned()) {
        const Json& u = a.is_number_unsigned() ? a : b;
        const Json& s = a.is_number_unsigned() ? b : a;
        const auto sv = s.get<std::int64_t>();
        return sv >= 0 && static_cast<std::uint64_t>(sv) == u.get<std::uint64_t>();
    }
    return a.get<std::int64_t>() == b.get<std::int64_t>();
}

bool jsonEqualAt(const Json& a, const Json& b, int depth)
{
    if (a.is_number() && b.is_number())
        return numberEqual(a, b);
    if (a.type() != b.type())
        return false;
    if (depth > kMaxDepth)
        return a == b;
    switch (a.type()) {
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonEqualAt(a[i], b[i], depth + 1))
                return false;
        return true;
    }
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            auto other = b.find(it.key());
            if (other == b.cend() || !jsonEqualAt(it.value(), *other, depth + 1))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

size_t jsonHashAt(const Json& v, int depth)
{
    if (depth > kMaxDepth)
        return 0x7a11;
    switch (v.type()) {
    case Json::value_t::null:
        return 0x9e37;
    case Json::value_t::boolean:
        return v.get<bool>() ? 1231 : 1237;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return detail::hashReal(v.get<double>());
    case Json::value_t::string:
        return std::hash<std::string>()(v.get_ref<const std::string&>());
    case Json::value_t::array: {
        size_t h = 0xa77a;
        for (const Json& e : v)
            h = detail::hashCombine(h, jsonHashAt(e, depth + 1));
        return h;
    }
    case Json::value_t::object: {
        // Independent of the key order: the pairs' hashes are summed.
        size_t sum = 0;
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            sum += detail::hashCombine(std::hash<std::string>()(it.key()), jsonHashAt(it.value(), depth + 1));
        return detail::hashCombine(0x0b1e, sum);
    }
    default:
        return 0;
    }
}

QString trimmed(QStringView text) { return text.trimmed().toString(); }

}  // namespace

QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Shortest digits that read back as the same double, then laid out with a point:
    // plain notation from 1e-6 up to 1e21, exponent notation outside.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string out;
    if (negative)
        out.push_back('-');
    const double magnitude = std::fabs(d);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        if (exponent >= 0) {
            const size_t intLen = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out.append(digits);
                out.append(intLen - digits.size(), '0');
                out.append(".0");
            } else {
                out.append(digits, 0, intLen);
                out.push_back('.');
                out.append(digits, intLen, std::string::npos);
            }
        } else {
            out.append("0.");
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits);
        }
    } else {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.append(exponent >= 0 ? "e+" : "e-");
        out.append(std::to_string(std::abs(exponent)));
    }
    return QString::fromLatin1(out.c_str());
}

QString jsonText(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get_ref<const std::string&>());
    QString out;
    appendJsonText(out, v, 0);
    return out;
}

bool jsonEqual(const Json& a, const Json& b) { return jsonEqualAt(a, b, 0); }

size_t jsonHash(const Json& v) { return jsonHashAt(v, 0); }

std::optional<qint64> parseWholeText(QStringView text)
{
    const QString t = trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    QStringView body(t);
    bool negative = false;
    if (body.front() == QLatin1Char('+') || body.front() == QLatin1Char('-')) {
        negative = body.front() == QLatin1Char('-');
        body = body.mid(1);
    }
    int base = 10;
    if (body.size() > 2 && body[0] == QLatin1Char('0') && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'))) {
        base = 16;
        body = body.mid(2);
    }
    if (body.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so that the smallest 64-bit value fits.
    qint64 acc = 0;
    const qint64 limit = std::numeric_limits<qint64>::min();
    for (QChar c : body) {
        int digit;
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        if (acc < (limit + digit) / base)
            return std::nullopt;
        acc = acc * base - digit;
    }
    if (negative)
        return acc;
    if (acc == limit)
        return std::nullopt;
    return -acc;
}

std::optional<double> parseRealText(QStringView text)
{
    const QString t = trimmed(text);
    if (t.isEmpty() || t.size() > 400)
        return std::nullopt;
    std::string s = t.toStdString();
    size_t start = 0;
    if (s[0] == '+') {
        start = 1;
        if (s.size() > 1 && (s[1] == '-' || s[1] == '+'))
            return std::nullopt;
    }
    // Only digits, one point, an exponent and signs belong in a decimal number.
    for (size_t i = start; i < s.size(); ++i) {
        const char c = s[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    }
    double value = 0;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> wholeValueOfReal(const Json& v)
{
    if (!v.is_number_float())
        return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

namespace {
bool hasNonFiniteNumberAt(const Json& v, int depth)
{
    switch (v.type()) {
    case Json::value_t::number_float:
        return !std::isfinite(v.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
        if (depth > kMaxDepth)
            return true;  // deeper than any value the reader builds: not kept either
        for (const Json& element : v)
            if (hasNonFiniteNumberAt(element, depth + 1))
                return true;
        return false;
    default:
        return false;
    }
}
}  // namespace

bool hasNonFiniteNumber(const Json& v)
{
    return hasNonFiniteNumberAt(v, 0);
}

const char* jsonKindName(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::string:
        return "text";
    case Json::value_t::boolean:
        return "flag";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "whole number";
    case Json::value_t::number_float:
        return "real number";
    case Json::value_t::array:
        return "list";
    case Json::value_t::object:
        return "map";
    default:
        return "binary";
    }
}

Json parseJsonText(const QByteArray& text)
{
    JsonReadResult read = readBoundedJson(text);
    if (!read)
        throw RecordFormatError(read.error().message);
    return std::move(read).value();
}

Json parseJsonObjectText(const QByteArray& text, const char* what)
{
    Json json = parseJsonText(text);
    if (!json.is_object())
        throwTypeError(what, "", "map", json);
    return json;
}

Json jsonFromDbValue(const DbValue& v)
{
    switch (v.type()) {
    case DbValue::Type::Integer:
        return Json(static_cast<std::int64_t>(*v.integer()));
    case DbValue::Type::Real:
        return Json(*v.real());
    case DbValue::Type::Text:
        return Json(v.text()->toStdString());
    case DbValue::Type::Blob:
        return Json(v.blob()->toStdString());
    case DbValue::Type::Null:
        break;
    }
    return Json();
}

Json jsonFromDbRow(const DbRow& row)
{
    Json json = Json::object();
    for (const auto& [column, value] : row.cells())
        json[column.toStdString()] = jsonFromDbValue(value);
    return json;
}

QString toQString(const Json& stringValue)
{
    return QString::fromStdString(stringValue.get_ref<const std::string&>());
}

QString jsonFieldText(const Json& value)
{
    if (value.is_null() || value.is_discarded())
        return {};
    if (value.is_structured())
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    return jsonText(value);
}

QString jsonFieldText(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found == object.end() ? QString() : jsonFieldText(*found);
}

}  // namespace tabrune::records
