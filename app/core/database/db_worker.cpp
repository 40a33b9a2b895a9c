#include "core/database/db_worker.h"

#include <sqlite3.h>

#include <QDebug>

namespace tabrune {

QString DbWorker::describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QStringLiteral("The database job failed: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("The database job failed");
    }
}

DbWorker::DbWorker(std::chrono::milliseconds idleCheckpoint) : idleCheckpoint_(idleCheckpoint), thread_([this] { run(); }) {}

DbWorker::~DbWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void DbWorker::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

int DbWorker::idleCheckpoints() const
{
    std::lock_guard lock(mutex_);
    return idleCheckpoints_;
}

qint64 DbWorker::changesOf(const SqliteConnection& connection)
{
    return connection.isOpen() ? sqlite3_total_changes64(connection.handle()) : 0;
}

void DbWorker::run()
{
    qint64 checkpointedAt = 0;  // the connection's changed rows at the last checkpoint
    for (;;) {
        Job job;
        bool checkpoint = false;
        {
            std::unique_lock lock(mutex_);
            const auto due = [this] { return stopping_ || !jobs_.empty(); };
            // Rows changed since the last checkpoint: the log is copied into the file once the
            // till has been quiet for a moment.
            const bool wrote = connection_.isOpen() && changesOf(connection_) != checkpointedAt;
            if (wrote && !connection_.inTransaction())
                checkpoint = !wake_.wait_for(lock, idleCheckpoint_, due);
            if (!checkpoint) {
                wake_.wait(lock, due);
                if (jobs_.empty())
                    break;  // stopping, and everything queued has run
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (checkpoint) {
            checkpointedAt = changesOf(connection_);
            const DbStatus done = connection_.checkpoint();
            if (done) {
                std::lock_guard lock(mutex_);
                ++idleCheckpoints_;
            } else {
                // The log keeps what the file could not take; the next quiet moment after a write
                // tries again.
                qWarning().noquote() << QStringLiteral("The database's log could not be copied into its file: %1")
                                            .arg(done.error().message);
            }
            continue;
        }
        job(connection_);
    }
    connection_.close();
}

}  // namespace tabrune
