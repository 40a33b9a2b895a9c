#include "core/database/db_worker.h"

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

DbWorker::DbWorker() : thread_([this] { run(); }) {}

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

void DbWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                break;  // stopping, and everything queued has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(connection_);
    }
    connection_.close();
}

}  // namespace tabrune
