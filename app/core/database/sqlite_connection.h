#pragma once
// One SQLite connection, closed when the object goes. Used only on the database worker's thread:
// every method here blocks on the disk.

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "core/database/sqlite_statement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <unordered_map>

struct sqlite3;

namespace tabrune {

// What an insert does when the row's primary or unique key is already present.
enum class ConflictAlgorithm { Abort, Replace, Ignore };

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (and creates when absent) the file for reading and writing.
    static DbResult<SqliteConnection> open(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    bool isReadOnly() const;
    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

    // Runs one statement, returning the rows it produced.
    DbResult<DbRows> query(const QString& sql, const DbArgs& args = {});
    // Runs one statement, returning the number of rows it changed.
    DbResult<qint64> execute(const QString& sql, const DbArgs& args = {});
    // The first column of the first row, or null when there is none.
    DbResult<DbValue> scalar(const QString& sql, const DbArgs& args = {});

    // Inserts one row; returns its rowid.
    DbResult<qint64> insert(const QString& table, const DbValues& values,
                            ConflictAlgorithm conflict = ConflictAlgorithm::Abort);
    // Updates the rows matching `where` (empty: every row); returns the number changed.
    DbResult<qint64> update(const QString& table, const DbValues& values, const QString& where = {},
                            const DbArgs& whereArgs = {});
    // Deletes the rows matching `where` (empty: every row); returns the number deleted.
    DbResult<qint64> remove(const QString& table, const QString& where = {}, const DbArgs& whereArgs = {});

    qint64 lastInsertRowId() const;

    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT; rolls back when it fails. Must not be nested.
    DbStatus transaction(const std::function<DbStatus()>& body, bool exclusive = false);

    // Copies the write-ahead log into the database file and empties the log (to zero bytes), so
    // the file alone holds every committed write. Not inside a transaction.
    DbStatus checkpoint();

    // SQLite's user_version of the file.
    DbResult<int> userVersion();
    DbStatus setUserVersion(int version);

    // True when `table` has a column named exactly `column` (case-sensitive); false for a
    // table that does not exist.
    DbResult<bool> columnExists(const QString& table, const QString& column);
    DbResult<bool> tableExists(const QString& table);
    // The column names of `table` in their stored order.
    DbResult<QStringList> columnNames(const QString& table);

    // A table or column name is used only when it is a plain identifier.
    static bool isIdentifier(const QString& name);

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    // A prepared statement for `sql`, reused from earlier calls when it can be; reset and ready
    // to bind.
    DbResult<SqliteStatement*> prepared(const QString& sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, SqliteStatement> statements_;
};

}  // namespace tabrune
