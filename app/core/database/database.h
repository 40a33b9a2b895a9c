#pragma once
// The open database as its callers see it. Every operation is sent to the database worker and
// answered through a task that resumes on the caller's thread; the caller never waits on the
// disk. Failures come back as error results, never as exceptions.
//
//   auto db = co_await DatabaseHelper::instance().database();
//   if (!db) return;  // db.error().message says why
//   auto rows = co_await db->rawQuery("SELECT * FROM OrderTable WHERE orderId = ?", {orderId});
//
// A transaction is one job on the worker: its body runs there with the connection, and no other
// caller's statement can run until it has committed or rolled back.
//
//   co_await db->transaction([=](SqliteConnection& c) -> DbStatus {
//       if (auto r = c.insert("OrderTable", order); !r) return r.error();
//       return c.update("recordTable", next, "uuid = ?", {recordUuid});
//   });

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "core/database/db_worker.h"
#include "core/database/sqlite_connection.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace tabrune {

// Operations collected to run together in one transaction: all of them or none.
class DbBatch {
public:
    // What one operation gave: the rowid of an insert, the number of rows an update, delete or
    // plain statement changed, or the rows of a query.
    struct Outcome {
        qint64 value = 0;
        DbRows rows;
    };

    void rawQuery(QString sql, DbArgs args = {});
    void execute(QString sql, DbArgs args = {});
    void insert(QString table, DbValues values, ConflictAlgorithm conflict = ConflictAlgorithm::Abort);
    void update(QString table, DbValues values, QString where = {}, DbArgs whereArgs = {});
    void remove(QString table, QString where = {}, DbArgs whereArgs = {});

    int size() const { return static_cast<int>(operations_.size()); }
    bool isEmpty() const { return operations_.empty(); }

    // Runs every operation in order on the worker, stopping at the first failure. The caller
    // provides the transaction.
    DbResult<std::vector<Outcome>> run(SqliteConnection& connection, bool collectResults = true) const;

private:
    std::vector<std::function<DbResult<Outcome>(SqliteConnection&)>> operations_;
};

class Database {
public:
    Database() = default;
    explicit Database(std::shared_ptr<DbWorker> worker) : worker_(std::move(worker)) {}

    QCoro::Task<DbResult<DbRows>> rawQuery(QString sql, DbArgs args = {}) const;
    // Runs one statement; the number of rows it changed.
    QCoro::Task<DbResult<qint64>> execute(QString sql, DbArgs args = {}) const;
    // The new row's rowid (0 when the row was ignored on a conflict).
    QCoro::Task<DbResult<qint64>> insert(QString table, DbValues values,
                                         ConflictAlgorithm conflict = ConflictAlgorithm::Abort) const;
    QCoro::Task<DbResult<qint64>> update(QString table, DbValues values, QString where = {},
                                         DbArgs whereArgs = {}) const;
    QCoro::Task<DbResult<qint64>> remove(QString table, QString where = {}, DbArgs whereArgs = {}) const;
    QCoro::Task<DbResult<bool>> columnExists(QString table, QString column) const;

    // Commits the batch in one transaction. With `collectResults` false the outcomes are not
    // gathered (the list comes back empty).
    QCoro::Task<DbResult<std::vector<DbBatch::Outcome>>> commit(DbBatch batch, bool collectResults = true) const;

    // Runs `body(SqliteConnection&)` in one transaction on the worker. The body returns a
    // DbStatus or a DbResult<T>; a failure rolls everything back and comes back as the result.
    template <class F>
    auto transaction(F body) const -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>
    {
        using R = std::invoke_result_t<F&, SqliteConnection&>;
        return submit([body = std::move(body)](SqliteConnection& connection) mutable -> R {
            std::optional<R> out;
            DbStatus status = connection.transaction([&]() -> DbStatus {
                out.emplace(body(connection));
                return DbStatus(*out);
            });
            if (!status)
                return R(status.error());
            return std::move(*out);
        });
    }

    // Runs `job(SqliteConnection&)` on the worker as it stands (no transaction of its own).
    template <class F>
    auto run(F job) const -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>
    {
        return submit(std::move(job));
    }

    // False for a handle that was never given an open database.
    bool isValid() const { return worker_ != nullptr; }

private:
    template <class F>
    auto submit(F job) const -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>>
    {
        using R = std::invoke_result_t<F&, SqliteConnection&>;
        if constexpr (std::is_constructible_v<R, DbError>) {
            if (!worker_)
                return awaitFuture(QtFuture::makeReadyFuture(R(DbError{1, QStringLiteral("The database is not open")})));
        }
        Q_ASSERT(worker_);
        return awaitFuture(worker_->submit(std::move(job)));
    }

    template <class T>
    static QCoro::Task<T> awaitFuture(QFuture<T> future)
    {
        co_return co_await future;
    }

    std::shared_ptr<DbWorker> worker_;
};

}  // namespace tabrune
