#pragma once
// One prepared SQLite statement, finalized when the object goes. Values are always bound,
// never spliced into the SQL text.

#include "core/database/db_result.h"
#include "core/database/db_value.h"

#include <QString>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tabrune {

using DbArgs = std::vector<DbValue>;

class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Prepares the first statement of `sql`; text after it is refused.
    static DbResult<SqliteStatement> prepare(sqlite3* db, const QString& sql);

    // Binds the values to ?1..?n in order. The count must match the statement's parameters.
    DbStatus bind(const DbArgs& args);
    DbStatus bindOne(int index, const DbValue& value);  // 1-based

    enum class Step { Row, Done };
    DbResult<Step> step();
    // Resets the statement so it can run again with new values.
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    DbValue column(int index) const;
    DbRow row() const;

    // Steps to the end, collecting every row.
    DbResult<DbRows> collect();

    sqlite3_stmt* handle() const { return stmt_; }

private:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    DbError lastError(const QString& what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// An error built from the connection's last failure.
DbError sqliteError(sqlite3* db, int code, const QString& what);

}  // namespace tabrune
