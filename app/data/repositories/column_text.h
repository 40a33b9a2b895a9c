#pragma once
// A table or column name of core/database/schema/columns.h as the Latin-1 text the queries take.
// Each repository of this folder names it `n` with `using column_text::n;`.

#include <QLatin1String>

namespace tabrune::data::column_text {

inline QLatin1String n(const char* name) { return QLatin1String(name); }

} // namespace tabrune::data::column_text
