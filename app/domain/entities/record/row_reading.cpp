/*
 * Turns single database cells into typed record fields at two levels of strictness. The readers
 * that take a row throw RecordTypeError, naming the record, the column and the type found, when a
 * value does not fit. The lenient ones take a bare value and convert what they can without raising
 * that error. NULL becomes nullopt except in the required readers, which reject it.
 */
#include "domain/entities/record/row_reading.h"

#include <cmath>

namespace tabrune::records::rows {
namespace {

const char* kindName(const DbValue& v)
{
    switch (v.type()) {
    case DbValue::Type::Null:
        return "null";
    case DbValue::Type::Integer:
        return "whole number";
    case DbValue::Type::Real:
        return "real number";
    case DbValue::Type::Text:
        return "text";
    case DbValue::Type::Blob:
        return "bytes";
    }
    return "value";
}

[[noreturn]] void fail(const char* record, const char* column, const char* expected, const DbValue& got)
{
    throw RecordTypeError(QStringLiteral("%1.%2: expected %3, got %4")
                              .arg(QLatin1String(record), QLatin1String(column), QLatin1String(expected),
                                   QLatin1String(kindName(got))));
}

std::optional<qint64> truncated(double d)
{
    // The upper bound is 2^63, one past the largest qint64, so it is excluded while -2^63 is
    // allowed; casting a double outside this range is undefined. The cast drops the fraction
    // toward zero: 2.9 gives 2, -2.9 gives -2.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

}  // namespace

Text optionalText(const DbRow& row, const char* record, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    if (!v.isText())
        fail(record, column, "text", v);
    return v.text();
}

QString requiredText(const DbRow& row, const char* record, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (!v.isText())
        fail(record, column, "text", v);
    return *v.text();
}

Whole optionalWhole(const DbRow& row, const char* record, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger())
        return v.integer();
    if (v.isReal()) {
        // NaN, infinities and out-of-range reals drop through to the failure below.
        if (auto whole = truncated(*v.real()))
            return whole;
    }
    fail(record, column, "whole number", v);
}

qint64 requiredWhole(const DbRow& row, const char* record, const char* column)
{
    const Whole w = optionalWhole(row, record, column);
    // A wrong type has already thrown inside optionalWhole, so an empty result here means the
    // column was NULL.
    if (!w)
        fail(record, column, "whole number", DbValue());
    return *w;
}

Text lenientText(const DbValue& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

Whole lenientWhole(const DbValue& v)
{
    if (v.isInteger())
        return v.integer();
    if (v.isReal())
        return truncated(*v.real());
    if (v.isText()) {
        const QString text = *v.text();
        // Tried before the real parse because a double cannot hold every whole number above 2^53
        // exactly.
        if (auto whole = parseWholeText(text))
            return whole;
        if (auto real = parseRealText(text))
            return truncated(*real);
    }
    return std::nullopt;
}

Real strictLenientReal(const DbRow& row, const char* record, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger())
        return static_cast<double>(*v.integer());
    if (v.isReal())
        return v.real();
    // Not only text gets here: a blob is also tried through its toString() form.
    if (auto real = parseRealText(v.toString()))
        return real;
    fail(record, column, "number", v);
}

Whole rowId(const DbRow& row, const char* record)
{
    const DbValue v = row.value(QStringLiteral("Id"));
    if (v.isNull())
        return std::nullopt;
    // Stricter than optionalWhole: a real such as 3.0 is refused, not truncated.
    if (!v.isInteger())
        fail(record, "Id", "whole number", v);
    return v.integer();
}

DbValue msText(qint64 ms) { return DbValue(QString::number(ms)); }

// nullopt becomes a default DbValue, not the text "0".
DbValue msText(const Whole& ms) { return ms ? msText(*ms) : DbValue(); }

}  // namespace tabrune::records::rows
