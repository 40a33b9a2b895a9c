#pragma once
// The one thread that owns the till's SQLite connection. Every statement runs here, one job at a
// time in the order submitted; a job that runs a transaction holds the connection for its whole
// length, so no other caller's statement can land inside it. Callers get a QFuture (which a
// coroutine can co_await on its own thread) and never wait on the disk themselves.
//
// Committed writes first land in the write-ahead log; SQLite copies them into the database file
// only once the log holds a thousand pages, so on a quiet till a whole day would sit in the log
// alone, where one damaged frame takes every write after it. So once jobs that changed rows have
// run and no job has come for `idleCheckpoint`, the worker copies the log into the file and
// empties it (a checkpoint), off the callers' path. The connection closes when the worker ends,
// which checkpoints the log and removes it.

#include "core/database/sqlite_connection.h"

#include <QFuture>
#include <QPromise>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace tabrune {

class DbWorker {
public:
    static constexpr std::chrono::milliseconds kIdleCheckpoint{2000};

    explicit DbWorker(std::chrono::milliseconds idleCheckpoint = kIdleCheckpoint);
    // Runs the jobs already queued, then closes the connection and ends the thread.
    ~DbWorker();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    // Queues `job`, which runs on the worker with the connection; its result fills the future.
    template <class F>
    auto submit(F job) -> QFuture<std::invoke_result_t<F&, SqliteConnection&>>
    {
        using R = std::invoke_result_t<F&, SqliteConnection&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)](SqliteConnection& connection) mutable {
            // Nothing thrown by a job leaves the worker: it becomes the job's error result.
            try {
                if constexpr (std::is_void_v<R>)
                    job(connection);
                else
                    promise->addResult(job(connection));
            } catch (...) {
                if constexpr (std::is_constructible_v<R, DbError>)
                    promise->addResult(R(DbError{1, describe(std::current_exception())}));
                else
                    promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // True on the worker's own thread.
    bool isWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // How many checkpoints the worker ran while idle (that succeeded).
    int idleCheckpoints() const;

private:
    static QString describe(std::exception_ptr failure);
    using Job = std::function<void(SqliteConnection&)>;
    void post(Job job);
    void run();
    // The connection's count of changed rows, which tells that a job wrote.
    static qint64 changesOf(const SqliteConnection& connection);

    const std::chrono::milliseconds idleCheckpoint_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    int idleCheckpoints_ = 0;
    SqliteConnection connection_;
    std::thread thread_;
};

}  // namespace tabrune
