#include "core/database/database.h"

namespace tabrune {

// ---- DbBatch -------------------------------------------------------------------------------

void DbBatch::rawQuery(QString sql, DbArgs args)
{
    operations_.push_back([sql = std::move(sql), args = std::move(args)](SqliteConnection& c) -> DbResult<Outcome> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        return Outcome{static_cast<qint64>(rows->size()), std::move(*rows)};
    });
}

void DbBatch::execute(QString sql, DbArgs args)
{
    operations_.push_back([sql = std::move(sql), args = std::move(args)](SqliteConnection& c) -> DbResult<Outcome> {
        auto changed = c.execute(sql, args);
        if (!changed)
            return changed.error();
        return Outcome{*changed, {}};
    });
}

void DbBatch::insert(QString table, DbValues values, ConflictAlgorithm conflict)
{
    operations_.push_back([table = std::move(table), values = std::move(values),
                           conflict](SqliteConnection& c) -> DbResult<Outcome> {
        auto id = c.insert(table, values, conflict);
        if (!id)
            return id.error();
        return Outcome{*id, {}};
    });
}

void DbBatch::update(QString table, DbValues values, QString where, DbArgs whereArgs)
{
    operations_.push_back([table = std::move(table), values = std::move(values), where = std::move(where),
                           whereArgs = std::move(whereArgs)](SqliteConnection& c) -> DbResult<Outcome> {
        auto changed = c.update(table, values, where, whereArgs);
        if (!changed)
            return changed.error();
        return Outcome{*changed, {}};
    });
}

void DbBatch::remove(QString table, QString where, DbArgs whereArgs)
{
    operations_.push_back([table = std::move(table), where = std::move(where),
                           whereArgs = std::move(whereArgs)](SqliteConnection& c) -> DbResult<Outcome> {
        auto changed = c.remove(table, where, whereArgs);
        if (!changed)
            return changed.error();
        return Outcome{*changed, {}};
    });
}

DbResult<std::vector<DbBatch::Outcome>> DbBatch::run(SqliteConnection& connection, bool collectResults) const
{
    std::vector<Outcome> outcomes;
    if (collectResults)
        outcomes.reserve(operations_.size());
    for (const auto& operation : operations_) {
        auto outcome = operation(connection);
        if (!outcome)
            return outcome.error();
        if (collectResults)
            outcomes.push_back(std::move(*outcome));
    }
    return outcomes;
}

// ---- Database ------------------------------------------------------------------------------

QCoro::Task<DbResult<DbRows>> Database::rawQuery(QString sql, DbArgs args) const
{
    return submit(
        [sql = std::move(sql), args = std::move(args)](SqliteConnection& c) { return c.query(sql, args); });
}

QCoro::Task<DbResult<qint64>> Database::execute(QString sql, DbArgs args) const
{
    return submit(
        [sql = std::move(sql), args = std::move(args)](SqliteConnection& c) { return c.execute(sql, args); });
}

QCoro::Task<DbResult<qint64>> Database::insert(QString table, DbValues values, ConflictAlgorithm conflict) const
{
    return submit([table = std::move(table), values = std::move(values), conflict](SqliteConnection& c) {
        return c.insert(table, values, conflict);
    });
}

QCoro::Task<DbResult<qint64>> Database::update(QString table, DbValues values, QString where, DbArgs whereArgs) const
{
    return submit(
        [table = std::move(table), values = std::move(values), where = std::move(where),
         whereArgs = std::move(whereArgs)](SqliteConnection& c) { return c.update(table, values, where, whereArgs); });
}

QCoro::Task<DbResult<qint64>> Database::remove(QString table, QString where, DbArgs whereArgs) const
{
    return submit([table = std::move(table), where = std::move(where), whereArgs = std::move(whereArgs)](
                      SqliteConnection& c) {
        return c.remove(table, where, whereArgs);
    });
}

QCoro::Task<DbResult<bool>> Database::columnExists(QString table, QString column) const
{
    return submit([table = std::move(table), column = std::move(column)](SqliteConnection& c) {
        return c.columnExists(table, column);
    });
}

QCoro::Task<DbResult<std::vector<DbBatch::Outcome>>> Database::commit(DbBatch batch, bool collectResults) const
{
    return transaction([batch = std::move(batch), collectResults](SqliteConnection& c) {
        return batch.run(c, collectResults);
    });
}

}  // namespace tabrune
