#pragma once
// Lenient conversions that several record families share. Each family's converters are
// built from these where its rules match; where a family's rule differs it has its own.

#include "domain/entities/record/record.h"

namespace tabrune::records::convert {

// None for null; any finite number as a real; a text (or any other value's text form)
// parsed as a decimal real; none when it does not parse or is not finite.
Real realOrNone(const Json& v);

// A whole number that never fails: 0 for null and anything that is not a number; a whole
// number as it is; a real or a text without a fraction (1.7e12, "1234", "1234.0", "0x1F")
// as that number; a real or text with a fraction gives 0.
qint64 wholeOrZero(const Json& v);

// A whole number that never fails, as the order and settlement times are read: 0 for null; a
// whole number as it is; any other value's text form read as a whole number (a sign, decimal
// digits or "0x" and hexadecimal digits, blanks around), 0 when it is none. A real therefore
// gives 0 even without a fraction (its text form holds a point: 1234.0), and so does a flag.
qint64 wholeTextOrZero(const Json& v);

// The same reading with none in place of 0 (the customer and address creation times).
Whole wholeTextOrNone(const Json& v);

// The value's text form, or none for null.
Text textOrNone(const Json& v);

// A list of the elements' text forms ("5", "null"); a value that is not a list gives the
// empty list.
List<QString> textFormsOfList(const Json& v);

// "[a, b]", "a,b" or " a , b " as the texts a and b: brackets removed, split at commas,
// pieces trimmed, empty pieces dropped.
List<QString> splitBracketedText(const QString& text);

// The map itself when `key` holds a value that is neither null nor the empty text; none
// for anything else (a value that is not a map included).
Json mapWithValueAt(const Json& v, const char* key);

// False for null; true exactly when the value's text form is "true".
bool isTrueText(const Json& v);

// The empty text as 0.0; any other value passes unchanged.
Json emptyTextAsZero(const Json& v);

// "true" when the lower-cased text form is "true", "false" otherwise (null included).
QString trueFalseText(const Json& v);

}  // namespace tabrune::records::convert
