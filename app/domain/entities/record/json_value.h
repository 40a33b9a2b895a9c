#pragma once
// JSON values as the records hold them: nlohmann's ordered JSON, which keeps the key order
// and keeps a whole 5 apart from a real 5.0. Helpers here give the loose conversions the
// record converters share (text form of any value, lenient number parsing) and the deep
// equality and hash in which 5 equals 5.0 and maps compare by key set.

#include "core/database/db_value.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace tabrune::records {

using Json = nlohmann::ordered_json;

// The value's text form: a string as it is (no quotes), null as "null", flags as
// "true"/"false", whole numbers in decimal, reals in their shortest form with a point
// (12.0), lists as "[a, b]" and maps as "{k: v}".
QString jsonText(const Json& v);

// A real number's shortest text form: "12.0", "0.1", "1.7e+21", "NaN", "Infinity".
QString realText(double d);

// Deep equality: numbers numerically (5 == 5.0), lists in order, maps by key set whatever
// the key order; a number never equals a string.
bool jsonEqual(const Json& a, const Json& b);
// A hash consistent with jsonEqual.
size_t jsonHash(const Json& v);

// A whole number written as text: optional sign, decimal digits or "0x" and hexadecimal
// digits, surrounding blanks allowed, within 64 bits. Anything else gives none.
std::optional<qint64> parseWholeText(QStringView text);
// A decimal real number written as text (surrounding blanks allowed): "12", "12.5", ".5",
// "1e3", "-0.25". Non-finite texts ("NaN", "Infinity") are refused. Anything else gives none.
std::optional<double> parseRealText(QStringView text);

// Whether `v` is a real number (not a whole one) with no fraction, such as 1234.0 or 1.7e12,
// inside the 64-bit range; gives that whole number.
std::optional<qint64> wholeValueOfReal(const Json& v);

// Whether `v` holds NaN or an infinity anywhere inside it (JSON text cannot; code can).
bool hasNonFiniteNumber(const Json& v);

// The JSON kind of a value, for messages: "text", "whole number", "real number", "flag",
// "list", "map", "null".
const char* jsonKindName(const Json& v);

// Decodes `text` as a JSON object through the one bounded reader (core/json/bounded_json.h).
// Malformed, too large or too deeply nested text throws RecordFormatError, a document that
// is not an object throws RecordTypeError naming `what`.
Json parseJsonObjectText(const QByteArray& text, const char* what);
// Decodes any JSON document within the same limits; throws RecordFormatError.
Json parseJsonText(const QByteArray& text);

// A local database value as JSON: integer and real keep their storage class, text stays
// text, a blob becomes text (UTF-8) and null stays null.
Json jsonFromDbValue(const DbValue& v);
// A row as a JSON object with the column names as keys, in the row's column order.
Json jsonFromDbRow(const DbRow& row);

QString toQString(const Json& stringValue);

}  // namespace tabrune::records
