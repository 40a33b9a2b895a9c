#pragma once
// Shared cell readers and upload helpers of the local log records.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::logs::cells {

// The cell's text (numbers in their shortest form); empty text when missing or null.
QString textOrEmpty(const DbRow& row, const char* column);
// The cell's text; none when missing or null (an empty text stays empty).
Text textOrNone(const DbRow& row, const char* column);
// The cell's text; none when missing, null or empty.
Text nonEmptyTextOrNone(const DbRow& row, const char* column);
// A whole number, a numeric text, or a real cut toward zero; none otherwise.
Whole whole(const DbRow& row, const char* column);

bool present(const Text& t);
// Adds `key` with the text when it is present and not empty.
void putNonEmpty(Json& obj, const char* key, const Text& t);
// A detail or snapshot text for an upload: the decoded JSON, or the text itself when it is
// not valid JSON.
Json decodedOrText(const QString& text);

}  // namespace tabrune::records::logs::cells
