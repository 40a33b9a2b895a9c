#pragma once
// The one reader of a JSON field as text, for what is stored in a row or compared as an id:
// missing, null (or not inside an object) gives ""; a string is itself; flags are
// "true"/"false"; whole numbers are in decimal; reals take `jsonText`'s form with a point (1.5,
// 2.0); lists and maps are their JSON text, so a stored cell reads back as the same value.
// `jsonText` (json_value.h) is the same for strings, flags and numbers; it is the text form of
// records and writes null as "null" and lists as "[a, b]".

#include "domain/entities/record/json_value.h"

namespace tabrune::records {

QString jsonFieldText(const Json& value);
QString jsonFieldText(const Json& object, const char* key);

}  // namespace tabrune::records
