#include "data/repositories/document_tables.h"

#include "data/repositories/db_jobs.h"

namespace tabrune::data {

DbStatus replaceDocument(SqliteConnection& c, const char* table, const char* column, const QString& text)
{
    const QString tableName = QString::fromLatin1(table);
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
    auto job = [table, column, text = std::move(text)](SqliteConnection& c) {
        return replaceDocument(c, table, column, text);
    };
    co_return co_await runTransaction(helper, std::move(job));
}

}  // namespace tabrune::data
