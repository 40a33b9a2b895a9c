/*
 * Carries a payment log row from its first write through upload to deletion. A writer reads and
 * changes a row in one transaction; rows marked PENDING are then handed out for upload, and
 * markSynced sets them to SYNCED if their content still matches what was sent. SYNCED is in turn
 * the condition for the purge, so a row that is not acknowledged stays in the table. The log
 * screens read the same table page by page, with optional filters whose arguments are collected in
 * the order of their placeholders.
 */
#include "data/repositories/payment_log_repository.h"

#include "data/repositories/column_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/log_rows.h"
#include "data/repositories/like_pattern.h"
#include "domain/entities/record/record.h"

namespace tabrune::data {

using namespace records::logs;

namespace {

namespace logs = db::PaymentTransactionLogs;

using column_text::n;

using LogRows = std::vector<PaymentTransactionLog>;

// Rows that can be read; the others stay in the table for the log screens to show raw.
LogRows readable(const DbRows& rows)
{
    return readableLogRows<PaymentTransactionLog>(rows, &PaymentTransactionLog::fromMap, logs::LogId,
                                                  QStringLiteral("PaymentLogRepository.rows"));
}

QString dueWhere()
{
    // The placeholders take "PENDING", "IN_PROGRESS" and the idle cutoff, in that order; pending
    // and pendingCount must both bind them so. With a cutoff of 1000000, an IN_PROGRESS row
    // updated at 999999 is due and one updated at 1000000 is not, while a PENDING row in another
    // status is due at once.
    return QStringLiteral("%1 = ? AND (%2 != ? OR CAST(%3 AS INTEGER) < ?)")
        .arg(n(logs::SyncStatus), n(logs::Status), n(logs::UpdatedAt));
}

// A row nobody needs any more: uploaded as it stands, final, and of no further interest to the
// recovery of interrupted payments (settled, closed by recovery, or never a charge).
QString purgeableWhere()
{
    // An uploaded APPROVED purchase with no linked settlement and recovery status NOT_APPLICABLE
    // fails the last group and stays, however old; once linked it may go. A DECLINED one may go
    // without a link. A NULL sync, payment or recovery status makes the condition NULL, which also
    // keeps the row.
    return QStringLiteral(
               "%1 = 'SYNCED' AND %2 != 'IN_PROGRESS' AND %3 NOT IN ('PENDING_RECOVERY', 'RECOVERING') "
               "AND (%4 = 1 OR %2 IN ('DECLINED', 'CANCELLED') OR %5 != 'PURCHASE' "
               "OR %3 IN ('RECOVERED', 'RECOVERY_FAILED'))")
        .arg(n(logs::SyncStatus), n(logs::Status), n(logs::RecoveryStatus), n(logs::SettlementLinked),
             n(logs::Operation));
}

}  // namespace

QCoro::Task<DbStatus> PaymentLogRepository::writeByTxnId(QString txnId, Decide decide)
{
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(logs::table), n(logs::TxnId));
    auto job = [txnId, select, decide = std::move(decide)](SqliteConnection& c) -> DbStatus {
        auto rows = c.query(select, {txnId});
        if (!rows)
            return rows.error();
        std::optional<PaymentTransactionLog> stored;
        if (!rows->empty()) {
            try {
                stored = PaymentTransactionLog::fromMap(rows->front());
            } catch (const records::RecordReadError& error) {
                // Failing here keeps an unreadable row from being passed to decide as absent,
                // which could lead it to insert a second row for the same transaction.
                return DbError{1, QStringLiteral("The payment log of %1 could not be read: %2")
                                      .arg(txnId, QString::fromUtf8(error.what()))};
            }
        }
        // Runs inside the transaction, between the read and the write, so the decision rests on
        // the row as it is when written.
        const RowWrite write = decide(stored);
        switch (write.kind) {
        case RowWrite::Kind::none:
            return DbStatus::success();
        case RowWrite::Kind::insert:
            return c.insert(n(logs::table), write.values);
        case RowWrite::Kind::update:
            // An update with no changed columns has nothing to set and is a success.
            if (write.values.isEmpty())
                return DbStatus::success();
            return c.update(n(logs::table), write.values, QStringLiteral("%1 = ?").arg(n(logs::TxnId)), {txnId});
        }
        return DbStatus::success();
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<LogRows>> PaymentLogRepository::pending(qint64 idleCutoffMs, int limit)
{
    // The args below leave out LIMIT and OFFSET, the last two placeholders; the limit goes to
    // firstReadableLogRows separately.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 ASC LIMIT ? OFFSET ?")
                            .arg(n(logs::table), dueWhere(), n(logs::Id));
    DbArgs args{QStringLiteral("PENDING"), QStringLiteral("IN_PROGRESS"), idleCutoffMs};
    // Rows that cannot be read are passed over (page after page), so they never hold the rest up.
    auto job = [sql, args, limit](SqliteConnection& c) {
        return firstReadableLogRows<PaymentTransactionLog>(c, sql, args, limit, &PaymentTransactionLog::fromMap,
                                                           logs::LogId, QStringLiteral("PaymentLogRepository.pending"));
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentLogRepository::pendingCount(qint64 idleCutoffMs)
{
    // Counts in SQL without parsing the rows, so unreadable ones are included and the count can
    // exceed what pending returns.
    const QString sql = QStringLiteral("SELECT COUNT(*) c FROM %1 WHERE %2").arg(n(logs::table), dueWhere());
    DbArgs args{QStringLiteral("PENDING"), QStringLiteral("IN_PROGRESS"), idleCutoffMs};
    auto job = [sql, args](SqliteConnection& c) -> DbResult<qint64> {
        auto value = c.scalar(sql, args);
        if (!value)
            return value.error();
        return value->toInt(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentLogRepository::markSynced(std::vector<SentRow> sent, qint64 nowMs)
{
    if (sent.empty())
        co_return qint64(0);
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(logs::table), n(logs::LogId));
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                               .arg(n(logs::table), n(logs::SyncStatus), n(logs::SyncedAt), n(logs::LogId));
    auto job = [sent = std::move(sent), select, update, nowMs](SqliteConnection& c) -> DbResult<qint64> {
        qint64 marked = 0;
        for (const SentRow& row : sent) {
            auto found = c.query(select, {row.logId});
            if (!found)
                return found.error();
            // The row is gone since it was sent, so there is nothing to mark.
            if (found->empty())
                continue;
            QString now;
            try {
                // The comparison is on exact text, so the sender must build uploadText with the
                // same toJson().dump(); a different key order or spacing would leave the row
                // pending for good.
                now = QString::fromStdString(PaymentTransactionLog::fromMap(found->front()).toJson().dump());
            } catch (const records::RecordReadError&) {
                continue;
            }
            if (now != row.uploadText)
                continue;  // changed since it was sent: stays pending
            auto done = c.execute(update, {QStringLiteral("SYNCED"), QString::number(nowMs), row.logId});
            if (!done)
                return done.error();
            marked += *done;
        }
        return marked;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentLogRepository::purgeOldSynced(qint64 olderThanMs, int ceiling)
{
    const QString old = QStringLiteral("DELETE FROM %1 WHERE %2 AND CAST(%3 AS INTEGER) < ?")
                            .arg(n(logs::table), purgeableWhere(), n(logs::StartedAt));
    // The oldest deletable rows, as many as the table holds beyond the ceiling.
    const QString beyond = QStringLiteral(
                               "DELETE FROM %1 WHERE %3 IN (SELECT %3 FROM %1 WHERE %2 ORDER BY %3 ASC "
                               "LIMIT MAX(0, (SELECT COUNT(*) FROM %1) - ?))")
                               .arg(n(logs::table), purgeableWhere(), n(logs::Id));
    auto job = [old, beyond, olderThanMs, ceiling](SqliteConnection& c) -> DbResult<qint64> {
        // The age purge runs first, so the ceiling is measured against what it leaves.
        auto aged = c.execute(old, {olderThanMs});
        if (!aged)
            return aged.error();
        auto over = c.execute(beyond, {static_cast<qint64>(ceiling)});
        if (!over)
            return over.error();
        return *aged + *over;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

std::pair<QString, DbArgs> PaymentLogRepository::statusPredicate(PaymentLogStatusFilter filter)
{
    switch (filter) {
    case PaymentLogStatusFilter::failure:
        // An approved payment whose backend update failed counts as a failure here and also
        // matches the success filter, so it shows under both.
        return {QStringLiteral("(%1 IN (?,?,?) OR (%1 = 'APPROVED' AND %2 = 'FAILED'))")
                    .arg(n(logs::Status), n(logs::BackendUpdate)),
                {QStringLiteral("DECLINED"), QStringLiteral("TIMEOUT"), QStringLiteral("ERROR")}};
    case PaymentLogStatusFilter::success:
        return {QStringLiteral("(%1 = ?)").arg(n(logs::Status)), {QStringLiteral("APPROVED")}};
    case PaymentLogStatusFilter::cancelled:
        return {QStringLiteral("(%1 = ?)").arg(n(logs::Status)), {QStringLiteral("CANCELLED")}};
    }
    return {};
}

QCoro::Task<DbResult<LogRows>> PaymentLogRepository::recent(std::optional<PaymentGateway> gateway, QString search,
                                                            std::optional<PaymentLogStatusFilter> filter, int offset,
                                                            int pageSize)
{
    QStringList where;
    DbArgs args;
    if (gateway) {
        where << QStringLiteral("%1 = ?").arg(n(logs::Gateway));
        // Arguments are positional: each is added along with its clause, and the page size and
        // offset come last.
        args.emplace_back(records::wireText(*gateway));
    }
    if (filter) {
        auto [clause, clauseArgs] = statusPredicate(*filter);
        where << clause;
        args.insert(args.end(), clauseArgs.begin(), clauseArgs.end());
    }
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        QStringList likes;
        for (const char* column : {logs::TxnId, logs::GatewayTxnId, logs::AuthCode, logs::Stan, logs::OrderId,
                                   logs::ServerOrderId}) {
            // The ESCAPE clause goes with containsPattern, so both must agree on the backslash as
            // escape character.
            likes << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(n(column));
            args.emplace_back(containsPattern(text));
        }
        where << QLatin1Char('(') + likes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(n(logs::table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY %1 DESC LIMIT ? OFFSET ?").arg(n(logs::Id));
    args.emplace_back(static_cast<qint64>(pageSize));
    args.emplace_back(static_cast<qint64>(std::max(offset, 0)));
    auto job = [sql, args](SqliteConnection& c) -> DbResult<LogRows> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        // Unreadable rows are dropped after LIMIT has been applied, so a page can be shorter than
        // pageSize although more rows follow. The offset counts table rows, not the rows returned.
        return readable(*rows);
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
