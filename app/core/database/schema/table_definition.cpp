/*
 * Renders a table's creating statement and its column list for a schema version, both by the same
 * `since` test, so names and columns agree in order.
 */
#include "core/database/schema/table_definition.h"

namespace tabrune::schema {

QString TableDef::createSql(int version, bool ifNotExists, const QString& as) const
{
    QStringList parts;
    for (const auto& column : columns) {
        if (column.since > version)
            continue;
        // With `declSince` 62, version 61 gets `olderDecl` and 62 gets `decl`; an empty
        // `olderDecl` means `decl` at every version.
        const QString& decl = (!column.olderDecl.isEmpty() && version < column.declSince) ? column.olderDecl
                                                                                           : column.decl;
        parts << (decl.isEmpty() ? column.name : column.name + QLatin1Char(' ') + decl);
    }
    // SQLite accepts table constraints only after the last column. `until` is inclusive: 30 still
    // holds at version 30, not at 31.
    for (const auto& constraint : constraints)
        if (constraint.since <= version && (constraint.until == 0 || version <= constraint.until))
            parts << constraint.text;
    // One three-argument arg() call substitutes in a single pass, so a percent sign and digit
    // inside a declaration stay untouched.
    return QStringLiteral("CREATE TABLE %1%2 (\n  %3\n)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), as.isEmpty() ? name : as,
             parts.join(QStringLiteral(",\n  ")));
}

QStringList TableDef::columnNames(int version) const
{
    QStringList names;
    for (const auto& column : columns)
        if (column.since <= version)
            names << column.name;
    return names;
}

}  // namespace tabrune::schema
