#pragma once
// Strict readers of local table cells for the row mappings of records: each names the
// record and column in its failure.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::rows {

// Text or null; any other storage class throws RecordTypeError.
Text optionalText(const DbRow& row, const char* record, const char* column);
// Text; null or another storage class throws.
QString requiredText(const DbRow& row, const char* record, const char* column);
// A whole number or null. A real is read as its number cut toward zero; text and blob throw.
Whole optionalWhole(const DbRow& row, const char* record, const char* column);
// A whole number (a real cut toward zero); null, text and blob throw.
qint64 requiredWhole(const DbRow& row, const char* record, const char* column);

// Lenient cells of the log rows, which keep times and numbers as text:
// The value's text (numbers in their shortest form), none for null.
Text lenientText(const DbValue& v);
// A whole number, or a text that parses as one; a real, or a text holding a real, as its
// number cut toward zero; anything else none.
Whole lenientWhole(const DbValue& v);
// None for null; a number as a real; a text that parses as a decimal real; any other text
// throws RecordTypeError naming the column.
Real strictLenientReal(const DbRow& row, const char* record, const char* column);
// "Id": a whole number or null; anything else throws.
Whole rowId(const DbRow& row, const char* record);

// Milliseconds as the decimal text the log rows store.
DbValue msText(qint64 ms);
DbValue msText(const Whole& ms);

}  // namespace tabrune::records::rows
