/*
 * Wraps one compiled SQLite statement, from its SQL text to typed rows, and turns SQLite failures
 * into DbError values. The order of use is prepare, bind, step until Done, then reset before new
 * values are bound; collect does the stepping and builds the rows. Failures in preparing, binding
 * and stepping go through sqliteError, which also passes them to the storage notifier. The
 * statement keeps a plain pointer to its connection for error texts and does not own it.
 */
#include "core/database/sqlite_statement.h"

#include "core/database/storage_failure.h"

#include <sqlite3.h>

#include <climits>

namespace tabrune {

// Call it straight after the failure: the next SQLite call on the connection can replace the
// message. Without a handle the text comes from the code alone.
DbError sqliteError(sqlite3* db, int code, const QString& what)
{
    QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (detail.isEmpty())
        detail = QString::fromUtf8(sqlite3_errstr(code));
    DbError error{code, what.isEmpty() ? detail : what + QStringLiteral(": ") + detail};
    storage::notify(error);  // a full or failing disk is said to staff, wherever the write was
    return error;
}

SqliteStatement::~SqliteStatement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

DbResult<SqliteStatement> SqliteStatement::prepare(sqlite3* db, const QString& sql)
{
    if (!db)
        return DbError{SQLITE_MISUSE, QStringLiteral("The database is not open")};
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        if (stmt)
            sqlite3_finalize(stmt);
        return sqliteError(db, sqlite3_extended_errcode(db), QStringLiteral("Cannot prepare \"%1\"").arg(sql));
    }
    // Empty text or a lone comment compiles without error but yields no statement.
    if (!stmt)
        return DbError{SQLITE_MISUSE, QStringLiteral("No statement in \"%1\"").arg(sql)};
    // Owns stmt from here on, so the refusal below finalizes it as well.
    SqliteStatement result(db, stmt);
    if (tail && *tail) {
        // Whatever follows must hold no second statement (spaces and comments may stay).
        sqlite3_stmt* next = nullptr;
        // tail points into utf8, which has to outlive this call. "SELECT 1; -- x" leaves nothing
        // to compile and passes; "SELECT 1; SELECT 2" is refused, and so is a tail that does not
        // compile.
        const int nextRc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
        const bool another = nextRc != SQLITE_OK || next != nullptr;
        if (next)
            sqlite3_finalize(next);
        if (another)
            return DbError{SQLITE_MISUSE, QStringLiteral("Only one statement may run at a time: \"%1\"").arg(sql)};
    }
    return result;
}

DbStatus SqliteStatement::bind(const DbArgs& args)
{
    // SQLite would run an unbound parameter as NULL without complaint, so the count is checked
    // first. The SQL goes into the message last, so a %1 inside it is not taken for a placeholder.
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (static_cast<int>(args.size()) != expected)
        return DbError{SQLITE_RANGE,
                       QStringLiteral("The statement takes %1 values but %2 were given: \"%3\"")
                           .arg(expected)
                           .arg(args.size())
                           .arg(QString::fromUtf8(sqlite3_sql(stmt_)))};
    for (int i = 0; i < expected; ++i) {
        if (auto status = bindOne(i + 1, args[static_cast<size_t>(i)]); !status)
            return status;
    }
    return {};
}

DbStatus SqliteStatement::bindOne(int index, const DbValue& value)
{
    int rc = SQLITE_OK;
    switch (value.type()) {
    case DbValue::Type::Null:
        rc = sqlite3_bind_null(stmt_, index);
        break;
    case DbValue::Type::Integer:
        rc = sqlite3_bind_int64(stmt_, index, *value.integer());
        break;
    case DbValue::Type::Real:
        rc = sqlite3_bind_double(stmt_, index, *value.real());
        break;
    case DbValue::Type::Text: {
        const QByteArray utf8 = value.text()->toUtf8();
        // SQLITE_TRANSIENT has SQLite copy the bytes during the call; utf8 is gone when this case
        // ends.
        rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case DbValue::Type::Blob: {
        const QByteArray bytes = *value.blob();
        rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        return lastError(QStringLiteral("Cannot bind value %1").arg(index));
    return {};
}

DbResult<SqliteStatement::Step> SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::Done;
    return lastError(QString::fromUtf8(sqlite3_sql(stmt_)));
}

// sqlite3_reset keeps the bound values, so they are cleared separately. Its return code repeats a
// failure that step has already reported, and is ignored.
void SqliteStatement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString SqliteStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

// The type is that of the value in the current row, as SQLite lets one column hold different
// types. Call it after step gave Row.
DbValue SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return DbValue(static_cast<qint64>(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return DbValue(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT: {
        // Fetched before the size, so that the size counts UTF-8 bytes. SQLite's pointer lasts
        // until the next step or reset, so the text is copied out.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return DbValue(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        return DbValue(QByteArray(data, sqlite3_column_bytes(stmt_, index)));
    }
    default:
        return DbValue();
    }
}

DbRow SqliteStatement::row() const
{
    const int count = columnCount();
    std::vector<std::pair<QString, DbValue>> cells;
    cells.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        cells.emplace_back(columnName(i), column(i));
    return DbRow(std::move(cells));
}

DbResult<DbRows> SqliteStatement::collect()
{
    DbRows rows;
    // The names are read once; every row shares their text.
    std::vector<QString> names;
    for (;;) {
        auto stepped = step();
        if (!stepped)
            return stepped.error();
        if (*stepped == Step::Done)
            return rows;
        // Asked after the step, because SQLite may recompile a kept statement there when the
        // schema has changed, and a SELECT * can then differ in width. The first row finds names
        // empty and fills it.
        const int count = columnCount();
        if (static_cast<int>(names.size()) != count) {
            names.clear();
            for (int i = 0; i < count; ++i)
                names.push_back(columnName(i));
        }
        std::vector<std::pair<QString, DbValue>> cells;
        cells.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            cells.emplace_back(names[static_cast<size_t>(i)], column(i));
        rows.push_back(DbRow(std::move(cells)));
    }
}

DbError SqliteStatement::lastError(const QString& what) const
{
    return sqliteError(db_, db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR, what);
}

}  // namespace tabrune
