#pragma once
// How the local repositories reach the database: open it through its owner, then run one job
// on the database worker, either as it stands or as one transaction. Kept apart so that every
// repository of this folder can use it without sharing a base class.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>

#include <type_traits>

namespace tabrune::data {

template <class F>
using JobResult = std::invoke_result_t<F&, SqliteConnection&>;

// Runs `job(SqliteConnection&)` on the worker; an open that fails comes back as the error.
template <class F>
QCoro::Task<JobResult<F>> runJob(DatabaseHelper& helper, F job)
{
    using R = JobResult<F>;
    auto db = co_await helper.database();
    if (!db)
        co_return R(db.error());
    const Database open = *db;
    co_return co_await open.run(std::move(job));
}

// Runs `job(SqliteConnection&)` as one transaction on the worker: all its statements or none.
template <class F>
QCoro::Task<JobResult<F>> runTransaction(DatabaseHelper& helper, F job)
{
    using R = JobResult<F>;
    auto db = co_await helper.database();
    if (!db)
        co_return R(db.error());
    const Database open = *db;
    co_return co_await open.transaction(std::move(job));
}

}  // namespace tabrune::data
