/*
 * Keeps one outcome per print request id so that a repeated delivery can be told from a new one. A
 * claim looks the id up and, when it finds nothing, inserts a row marked PRINTING; finish later
 * overwrites that row's outcome, and find only reads it. finish updates and never inserts, so a
 * claim has to come first. claim runs as a transaction because it reads and then writes, while the
 * other two run as plain jobs of one statement.
 */
#include "data/repositories/remote_print_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace R = db::RemotePrintRequests;

namespace {

// A request without a row is a success that holds an empty optional, so a caller has two things to
// test: whether the read failed, then whether a record was found.
DbResult<std::optional<RemotePrintRecord>> readRecord(SqliteConnection& c, const QString& requestId)
{
    const auto rows = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %1 = ?")
                                  .arg(QLatin1String(R::requestId), QLatin1String(R::messageType),
                                       QLatin1String(R::orderId), QLatin1String(R::outcome), QLatin1String(R::reason),
                                       QLatin1String(R::table)),
                              {requestId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<RemotePrintRecord>();
    const DbRow& r = rows->front();
    auto text = [&r](const char* column) { return r.value(QLatin1String(column)).toString(); };
    return std::optional<RemotePrintRecord>(
        RemotePrintRecord{text(R::requestId), text(R::messageType), text(R::orderId), text(R::outcome), text(R::reason)});
}

}  // namespace

QCoro::Task<DbResult<std::optional<RemotePrintRecord>>> RemotePrintRepository::claim(QString requestId,
                                                                                     QString messageType,
                                                                                     QString orderId, qint64 nowMs)
{
    auto job = [=](SqliteConnection& c) -> DbResult<std::optional<RemotePrintRecord>> {
        auto earlier = readRecord(c, requestId);
        // Two cases leave here with nothing written: a failed read, whose error is passed on, and
        // a row already present, whose record is returned whatever its outcome, PRINTING included.
        if (!earlier || *earlier)
            return earlier;
        // The reason and the handling time are left out here; finish sets them.
        const auto inserted =
            c.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
                          .arg(QLatin1String(R::table), QLatin1String(R::requestId), QLatin1String(R::messageType),
                               QLatin1String(R::orderId), QLatin1String(R::outcome), QLatin1String(R::receivedAt)),
                      {requestId, messageType, orderId, QString::fromLatin1(kPrinting), nowMs});
        if (!inserted)
            return inserted.error();
        return std::optional<RemotePrintRecord>();
    };
    // The lookup and the insert must share a transaction. As separate jobs, two deliveries of one
    // id could both find nothing before either had inserted.
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbStatus> RemotePrintRepository::finish(QString requestId, QString outcome, QString reason, qint64 nowMs)
{
    auto job = [=](SqliteConnection& c) -> DbStatus {
        // The row is matched by id alone, whatever outcome it holds, so a second finish replaces
        // the first one's outcome, reason and time.
        const auto done = c.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                                        .arg(QLatin1String(R::table), QLatin1String(R::outcome), QLatin1String(R::reason),
                                             QLatin1String(R::handledAt), QLatin1String(R::requestId)),
                                    {outcome, reason, nowMs, requestId});
        if (!done)
            return done.error();
        return {};
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<RemotePrintRecord>>> RemotePrintRepository::find(QString requestId)
{
    auto job = [requestId](SqliteConnection& c) { return readRecord(c, requestId); };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
