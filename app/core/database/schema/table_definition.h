#pragma once
// The till's tables as data: every column with its declaration, in the order of the creating
// statement, and the schema version from which the creating statement holds it. The creating
// text is rendered from these, for the current version or for an older one (the latter only
// to build files as earlier versions of the till left them).

#include <QString>
#include <QStringList>

#include <vector>

namespace tabrune::schema {

inline constexpr int kCurrentVersion = 86;

struct ColumnDef {
    QString name;
    QString decl;        // type and constraints as written in the creating statement
    int since = 0;       // first version whose creating statement holds the column
    QString olderDecl;   // the declaration before `declSince`, when it changed
    int declSince = 0;
};

struct ConstraintDef {
    QString text;  // a table constraint as written
    int since = 0;
    int until = 0;  // the last version whose creating statement holds it; 0: every later one too
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<ConstraintDef> constraints;

    // The creating statement as of `version`, optionally under another name.
    QString createSql(int version = kCurrentVersion, bool ifNotExists = false, const QString& as = {}) const;
    // The column names the creating statement of `version` holds.
    QStringList columnNames(int version = kCurrentVersion) const;
};

}  // namespace tabrune::schema
