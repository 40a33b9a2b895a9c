/*
 * Owns one SQLite handle together with the prepared statements made on it, and runs SQL through
 * them. query, execute and scalar share one path: prepared finds or compiles the statement, the
 * values are bound, the statement is stepped, and a guard resets it on the way out. insert, update
 * and remove check names, build the SQL text and pass it to execute. transaction puts BEGIN and
 * COMMIT around a callback that works on this same connection. Statements belong to the handle, so
 * they are finalized before it is closed.
 */
#include "core/database/sqlite_connection.h"

#include <sqlite3.h>


namespace tabrune {

namespace {

DbError badName(const QString& what, const QString& name)
{
    return DbError{SQLITE_MISUSE, QStringLiteral("Invalid %1 name \"%2\"").arg(what, name)};
}

// Adds no escaping, so the name must have passed isIdentifier first. The quotes let a keyword such
// as order serve as a name.
QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

}  // namespace

SqliteConnection::~SqliteConnection()
{
    close();
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statements_(std::move(other.statements_))
{
    other.statements_.clear();
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        statements_ = std::move(other.statements_);
        other.statements_.clear();
    }
    return *this;
}

DbResult<SqliteConnection> SqliteConnection::open(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray utf8 = path.toUtf8();
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
    // once. READWRITE can still give a read-only connection when the file is write-protected;
    // isReadOnly tells.
    const int rc = sqlite3_open_v2(utf8.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a handle, and the message lives in it, so the
        // error is built before the handle is closed.
        DbError error = sqliteError(db, db ? sqlite3_extended_errcode(db) : rc,
                                    QStringLiteral("Cannot open the database file %1").arg(path));
        if (db)
            sqlite3_close_v2(db);
        return error;
    }
    sqlite3_extended_result_codes(db, 1);
    return SqliteConnection(db);
}

void SqliteConnection::close()
{
    // Statements go first: sqlite3_close_v2 keeps the connection alive until its last statement is
    // finalized. Closing twice does nothing more.
    statements_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SqliteConnection::isReadOnly() const
{
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

bool SqliteConnection::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

// The pointer holds until statements_ is cleared, which a later call with new SQL may do, so
// finish with one statement before preparing another. Rehashing the map does not move its entries.
// The key is the exact text: one extra space makes a second entry.
DbResult<SqliteStatement*> SqliteConnection::prepared(const QString& sql)
{
    // Statements are kept for reuse; the set is emptied when it grows large.
    constexpr size_t kKept = 128;
    std::string key = sql.toStdString();
    if (auto found = statements_.find(key); found != statements_.end()) {
        found->second.reset();
        return &found->second;
    }
    auto stmt = SqliteStatement::prepare(db_, sql);
    if (!stmt)
        return stmt.error();
    // Reached after a successful prepare, so SQL that does not compile evicts nothing. With 128
    // kept, the next new text drops them all and leaves a set of one.
    if (statements_.size() >= kKept)
        statements_.clear();
    auto [it, inserted] = statements_.emplace(std::move(key), std::move(stmt).value());
    return &it->second;
}

namespace {

// Leaves a reused statement reset, so it holds no lock and no values between calls.
struct ResetAfterUse {
    SqliteStatement* stmt;
    ~ResetAfterUse() { stmt->reset(); }
};

}  // namespace

DbResult<DbRows> SqliteConnection::query(const QString& sql, const DbArgs& args)
{
    auto stmt = prepared(sql);
    if (!stmt)
        return stmt.error();
    // Runs after the return value is built, so rows or an error are taken before the reset, on
    // early returns too.
    ResetAfterUse guard{*stmt};
    if (auto bound = (*stmt)->bind(args); !bound)
        return bound.error();
    return (*stmt)->collect();
}

DbResult<qint64> SqliteConnection::execute(const QString& sql, const DbArgs& args)
{
    auto stmt = prepared(sql);
    if (!stmt)
        return stmt.error();
    ResetAfterUse guard{*stmt};
    if (auto bound = (*stmt)->bind(args); !bound)
        return bound.error();
    for (;;) {
        auto stepped = (*stmt)->step();
        if (!stepped)
            return stepped.error();
        if (*stepped == SqliteStatement::Step::Done)
            break;
    }
    return static_cast<qint64>(sqlite3_changes64(db_));
}

DbResult<DbValue> SqliteConnection::scalar(const QString& sql, const DbArgs& args)
{
    auto stmt = prepared(sql);
    if (!stmt)
        return stmt.error();
    ResetAfterUse guard{*stmt};
    if (auto bound = (*stmt)->bind(args); !bound)
        return bound.error();
    // One step is enough; the guard's reset abandons the remaining rows. No row and a NULL in the
    // first column both come back as a null value.
    auto stepped = (*stmt)->step();
    if (!stepped)
        return stepped.error();
    if (*stepped == SqliteStatement::Step::Done || (*stmt)->columnCount() == 0)
        return DbValue();
    return (*stmt)->column(0);
}

DbResult<qint64> SqliteConnection::insert(const QString& table, const DbValues& values, ConflictAlgorithm conflict)
{
    if (!isIdentifier(table))
        return badName(QStringLiteral("table"), table);
    QStringList columns;
    QStringList marks;
    DbArgs args;
    // The three lists grow together, so each mark meets its own value. Cells a and b with Replace
    // give INSERT OR REPLACE INTO "t" ("a", "b") VALUES (?, ?).
    for (const auto& [name, value] : values.cells()) {
        if (!isIdentifier(name))
            return badName(QStringLiteral("column"), name);
        columns << quoted(name);
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    QString verb = QStringLiteral("INSERT");
    if (conflict == ConflictAlgorithm::Replace)
        verb = QStringLiteral("INSERT OR REPLACE");
    else if (conflict == ConflictAlgorithm::Ignore)
        verb = QStringLiteral("INSERT OR IGNORE");
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(verb, quoted(table))
                            : QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                                  .arg(verb, quoted(table), columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    auto changed = execute(sql, args);
    if (!changed)
        return changed.error();
    // An ignored insert leaves SQLite's last rowid at an older row, so returning that would name
    // the wrong one.
    if (*changed == 0)
        return qint64(0);  // ignored on conflict: no new row
    return lastInsertRowId();
}

DbResult<qint64> SqliteConnection::update(const QString& table, const DbValues& values, const QString& where,
                                          const DbArgs& whereArgs)
{
    if (!isIdentifier(table))
        return badName(QStringLiteral("table"), table);
    if (values.isEmpty())
        return DbError{SQLITE_MISUSE, QStringLiteral("An update of %1 needs at least one column").arg(table)};
    QStringList sets;
    DbArgs args;
    for (const auto& [name, value] : values.cells()) {
        if (!isIdentifier(name))
            return badName(QStringLiteral("column"), name);
        sets << quoted(name) + QStringLiteral(" = ?");
        args.push_back(value);
    }
    // Marks are numbered from left to right, so the SET values come first: a=1, b=2 and "id = ?"
    // with 7 bind as 1, 2, 7. Use plain ? marks in where, since ?1 would name the first SET value.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, args);
}

DbResult<qint64> SqliteConnection::remove(const QString& table, const QString& where, const DbArgs& whereArgs)
{
    if (!isIdentifier(table))
        return badName(QStringLiteral("table"), table);
    QString sql = QStringLiteral("DELETE FROM %1").arg(quoted(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, whereArgs);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return db_ ? static_cast<qint64>(sqlite3_last_insert_rowid(db_)) : 0;
}

DbStatus SqliteConnection::transaction(const std::function<DbStatus()>& body, bool exclusive)
{
    if (inTransaction())
        return DbError{SQLITE_MISUSE, QStringLiteral("A transaction is already running on this connection")};
    // IMMEDIATE takes the write lock up front, so a busy database fails here and not halfway
    // through body. A closed connection fails here too, as inTransaction is false for it.
    if (auto begun = execute(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
        !begun)
        return begun.error();
    DbStatus result;
    try {
        result = body();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (result) {
        // A COMMIT refused as busy leaves the transaction open, while some errors make SQLite roll
        // back by itself; hence the inTransaction test before ROLLBACK. The outcome of that
        // ROLLBACK is ignored, so result keeps the first failure.
        if (auto committed = execute(QStringLiteral("COMMIT")); !committed)
            result = committed.error();
    }
    // A failed body or a failed commit leaves nothing behind.
    if (!result && inTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

DbStatus SqliteConnection::checkpoint()
{
    if (!db_)
        return DbError{SQLITE_MISUSE, QStringLiteral("The database is not open")};
    if (inTransaction())
        return DbError{SQLITE_MISUSE, QStringLiteral("A checkpoint cannot run inside a transaction")};
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
    if (rc != SQLITE_OK)
        return DbError{sqlite3_extended_errcode(db_),
                       QStringLiteral("Checkpoint: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)))};
    return {};
}

DbResult<int> SqliteConnection::userVersion()
{
    auto value = scalar(QStringLiteral("PRAGMA user_version"));
    if (!value)
        return value.error();
    return static_cast<int>(value->toInt());
}

DbStatus SqliteConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the number is ours, never outside input.
    return execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

DbResult<bool> SqliteConnection::columnExists(const QString& table, const QString& column)
{
    auto rows = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    if (!rows)
        return rows.error();
    for (const auto& row : *rows)
        if (row.value(QStringLiteral("name")).toString() == column)
            return true;
    return false;
}

DbResult<bool> SqliteConnection::tableExists(const QString& table)
{
    auto rows = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table});
    if (!rows)
        return rows.error();
    return !rows->empty();
}

DbResult<QStringList> SqliteConnection::columnNames(const QString& table)
{
    auto rows = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    if (!rows)
        return rows.error();
    QStringList names;
    for (const auto& row : *rows)
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// ASCII letters, digits and _ pass, with no digit in front: t_1 is accepted, 1t is not. A double
// quote cannot pass, which quoted relies on.
bool SqliteConnection::isIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t ch = name.at(i).unicode();
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_';
        const bool digit = ch >= u'0' && ch <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

}  // namespace tabrune
