#pragma once
// Holds a database's worker busy with one job until release() or the end of the scope: work
// queued on that database meanwhile is known to be still waiting when the test looks (on an idle
// worker it may have ended before the caller's next line).

#include "data/repositories/db_jobs.h"
#include "support/async_helpers.h"

#include <QSemaphore>

#include <memory>

namespace tabrune::test {

class HeldDatabase {
public:
    explicit HeldDatabase(DatabaseHelper& db)
    {
        auto gate = gate_;
        job_ = start(data::runJob(db, [gate](SqliteConnection&) -> DbResult<int> {
            gate->running.release();
            gate->release.acquire();
            return 0;
        }));
        gate_->running.acquire();
    }
    ~HeldDatabase() { release(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    void release()
    {
        if (!released_)
            gate_->release.release();
        released_ = true;
    }
    // True once the holding job has ended (after release(), as the worker reaches it).
    bool done() const { return job_.done(); }

private:
    struct Gate {
        QSemaphore running;
        QSemaphore release;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    Started<DbResult<int>> job_;
    bool released_ = false;
};

}  // namespace tabrune::test
