#pragma once
// A table or column name of core/database/schema/columns.h as the Latin-1 text the queries take.
// Each repository of this folder names it `n` with `using column_text::n;`. `placeholders`: the
// "?,?,…" of an IN list of `count` values.

#include <QLatin1String>
#include <QString>

namespace tabrune::data::column_text {

inline QLatin1String n(const char* name) { return QLatin1String(name); }

inline QString placeholders(qsizetype count)
{
    QString marks;
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}

} // namespace tabrune::data::column_text
