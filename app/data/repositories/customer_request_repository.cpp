/*
 * Stores and reads the service requests and their types by handing small jobs to the shared
 * database helper. Table and column names come from the schema constants, and the lambdas capture
 * their data by value, so a job still owns its strings and rows while the coroutine is suspended.
 * Plain reads and single writes go through runJob; only the replacement of the types uses
 * runTransaction, because it clears before it inserts. Database errors travel back in the returned
 * result.
 */
#include "data/repositories/customer_request_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace requestCols = db::CustomerRequests;
namespace requestTypeCols = db::CustomerRequestTypes;

using column_text::n;

}  // namespace

QCoro::Task<DbResult<StoredCustomerRequests>> CustomerRequestRepository::load()
{
    const QString requestsSql = QStringLiteral("SELECT * FROM %1 ORDER BY %2 ASC").arg(n(requestCols::table), n(requestCols::receivedAt));
    const QString typesSql =
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 ASC").arg(n(requestTypeCols::table), n(requestTypeCols::sortIndex));
    // Both queries run in one job, and the first failure ends it, so the caller gets both lists or
    // an error and never the requests alone.
    auto job = [requestsSql, typesSql](SqliteConnection& c) -> DbResult<StoredCustomerRequests> {
        auto requests = c.query(requestsSql);
        if (!requests)
            return requests.error();
        auto kinds = c.query(typesSql);
        if (!kinds)
            return kinds.error();
        return StoredCustomerRequests{std::move(*requests), std::move(*kinds)};
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CustomerRequestRepository::storePending(StoredCustomerRequest request)
{
    const DbValues row({{QString(n(requestCols::requestId)), request.requestId},
                        {QString(n(requestCols::tableId)), request.tableId},
                        {QString(n(requestCols::tableNumber)), request.tableNumber},
                        {QString(n(requestCols::requestType)), request.requestType},
                        {QString(n(requestCols::requestTypeLabel)), request.requestTypeLabel},
                        {QString(n(requestCols::receivedAt)), request.receivedAt}});
    auto job = [row](SqliteConnection& c) -> DbStatus {
        return c.insert(QString(n(requestCols::table)), row, ConflictAlgorithm::Replace);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CustomerRequestRepository::remove(QString requestId)
{
    auto job = [requestId](SqliteConnection& c) -> DbStatus {
        return c.remove(QString(n(requestCols::table)), QStringLiteral("%1 = ?").arg(n(requestCols::requestId)), {requestId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> CustomerRequestRepository::replaceTypes(QList<StoredCustomerRequestType> types)
{
    auto job = [types](SqliteConnection& c) -> DbStatus {
        // Called without a condition, the remove empties the table, so an empty list leaves no
        // types stored. A failure is returned from the job so that the transaction wrapper learns
        // of it.
        if (auto cleared = c.remove(QString(n(requestTypeCols::table))); !cleared)
            return cleared.error();
        // The sort index is the position in the list: three types are stored with 0, 1 and 2, and
        // load() reads them back in that order.
        qint64 index = 0;
        for (const StoredCustomerRequestType& t : types) {
            const DbValues row({{QString(n(requestTypeCols::key)), t.key},
                                {QString(n(requestTypeCols::label)), t.label},
                                {QString(n(requestTypeCols::icon)), t.icon},
                                {QString(n(requestTypeCols::sortIndex)), index++}});
            if (auto done = c.insert(QString(n(requestTypeCols::table)), row, ConflictAlgorithm::Replace); !done)
                return done.error();
        }
        return DbStatus::success();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
