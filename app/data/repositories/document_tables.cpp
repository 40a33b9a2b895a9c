/*
 * Keeps each table at one row by deleting what it holds and inserting the new text, then reads
 * that row back for callers.
 */
#include "data/repositories/document_tables.h"

#include "data/repositories/db_jobs.h"

namespace tabrune::data {

DbStatus replaceDocument(SqliteConnection& c, const char* table, const char* column, const QString& text)
{
    const QString tableName = QString::fromLatin1(table);
    // The delete comes first, so a failed insert leaves the table empty unless the caller's
    // transaction undoes both.
    if (auto cleared = c.remove(tableName); !cleared)
        return cleared.error();
    DbValues row;
    row.set(QString::fromLatin1(column), text);
    if (auto inserted = c.insert(tableName, row); !inserted)
        return inserted.error();
    return DbStatus::success();
}

QCoro::Task<DbStatus> storeDocument(DatabaseHelper& helper, const char* table, const char* column, QString text)
{
    // Only the text is moved into the job; the two name pointers are copied as they are and must
    // outlive it, as string literals do.
    auto job = [table, column, text = std::move(text)](SqliteConnection& c) {
        return replaceDocument(c, table, column, text);
    };
    co_return co_await runTransaction(helper, std::move(job));
}

QCoro::Task<DbResult<std::optional<QString>>> readDocument(DatabaseHelper& helper, const char* table, const char* column)
{
    const QString columnName = QString::fromLatin1(column);
    auto job = [table, columnName](SqliteConnection& c) -> DbResult<std::optional<QString>> {
        // SQL cannot bind identifiers as parameters, so both names are spliced in and must be
        // constants.
        auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(columnName, QString::fromLatin1(table)));
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<QString>();
        return std::optional<QString>(rows->front().value(columnName).toString());
    };
    co_return co_await runJob(helper, std::move(job));
}

}  // namespace tabrune::data
