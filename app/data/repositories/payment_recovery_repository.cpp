/*
 * Finds card purchases in the payment log that have no linked settlement, and records what becomes
 * of them. The searches return rows oldest first; a recovery then moves a row through its recovery
 * status, counts attempts, notes an approval, looks up the order and inserts a settlement. Setting
 * SettlementLinked takes a row out of both searches. Several steps exist twice, as a task that
 * runs its own job and as a function on a given connection, so a caller can combine the latter
 * with other writes in one transaction.
 */
#include "data/repositories/payment_recovery_repository.h"

#include "data/repositories/column_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/record/record.h"

#include <algorithm>

namespace tabrune::data {

using namespace records::logs;

namespace {

namespace logs = db::PaymentTransactionLogs;
namespace settlements = db::OrderBillSettlement;
namespace orders = db::OrderTable;

using column_text::n;

QString msText(const QDateTime& t) { return QString::number(t.toMSecsSinceEpoch()); }
QString msText(const QDateTime& t, qint64 minusMs) { return QString::number(t.toMSecsSinceEpoch() - minusMs); }

// How far back the searches look, by StartedAt: an older purchase is no longer returned, whatever
// its state.
constexpr qint64 kLookBackMs = 24 * 3'600'000LL;
// How long a row must have gone without an update before it counts as stranded.
constexpr qint64 kQuietMs = 30'000;
// The longer quiet time for an IN_PROGRESS row while the payment screen is open, when a customer
// may still be at the terminal.
constexpr qint64 kScreenQuietMs = 120'000;

}  // namespace

// Runs a search and parses its rows, keeping the order of the SQL. The arguments must follow the
// placeholders of the statement. One unreadable row is skipped rather than failing the search, so
// it cannot block recovery of the others.
QCoro::Task<DbResult<std::vector<PaymentTransactionLog>>> PaymentRecoveryRepository::purchasesWhere(QString sql, DbArgs args)
{
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbResult<std::vector<PaymentTransactionLog>> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        std::vector<PaymentTransactionLog> out;
        for (const DbRow& row : *rows) {
            try {
                PaymentTransactionLog log = PaymentTransactionLog::fromMap(row);
                // A card start refused before any terminal was asked leaves nothing to recover.
                if (!log.neverReachedTerminal())
                    out.push_back(std::move(log));
            } catch (const records::RecordReadError&) {
                // Left in place for the payment log screens; it cannot be recovered automatically.
            }
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<PaymentTransactionLog>>> PaymentRecoveryRepository::findStrandedTransactions(
    bool paymentScreenOpen, QDateTime now, std::optional<QDateTime> runStartedAt)
{
    // A row last touched before this run of the till started belongs to no flow of this run: it
    // is stranded at once, whatever the quiet time.
    const auto quietCutoff = [&](qint64 quietMs) {
        qint64 cutoff = now.toMSecsSinceEpoch() - quietMs;
        // The later of the two moments wins. At 12:00:00 with 30 seconds of quiet the cutoff is
        // 11:59:30; if the run started at 11:59:50 it moves to 11:59:50, so a row updated at
        // 11:59:45 is stranded after 15 seconds. A run that started earlier than the quiet time
        // changes nothing.
        if (runStartedAt)
            cutoff = std::max(cutoff, runStartedAt->toMSecsSinceEpoch());
        return QString::number(cutoff);
    };
    QString inProgress = QStringLiteral("%1 = 'IN_PROGRESS'").arg(n(logs::Status));
    // The arguments are added in the order their placeholders appear in the final text: look-back,
    // then the optional screen cutoff inside the status group, then the general cutoff. Moving a
    // condition in the SQL means moving its argument.
    DbArgs args{msText(now, kLookBackMs)};
    if (paymentScreenOpen) {
        // With the screen open and a run that started long ago, an IN_PROGRESS row updated 60
        // seconds ago is left alone, while an APPROVED one of the same age is returned.
        inProgress = QStringLiteral("(%1 = 'IN_PROGRESS' AND %2 < ?)").arg(n(logs::Status), n(logs::UpdatedAt));
        args.emplace_back(quietCutoff(kScreenQuietMs));
    }
    args.emplace_back(quietCutoff(kQuietMs));
    // RECOVERING is not in the list, so a purchase already being recovered is not picked up a
    // second time. A failed recovery is tried again if its reason was ORDER_NOT_FOUND, since the
    // order may turn up later; other failures are final here.
    const QString sql = QStringLiteral(
        "SELECT * FROM %1 WHERE %2 = 0 "
        "AND (%3 IN ('NOT_APPLICABLE', 'PENDING_RECOVERY') "
        "OR (%3 = 'RECOVERY_FAILED' AND %4 = 'ORDER_NOT_FOUND')) "
        "AND %5 = 'PURCHASE' AND %6 > ? "
        "AND (%7 IN ('APPROVED', 'TIMEOUT', 'ERROR') OR %8) "
        "AND %9 < ? ORDER BY %6 ASC")
                            .arg(n(logs::table), n(logs::SettlementLinked), n(logs::RecoveryStatus),
                                 n(logs::RecoveryFailureReason), n(logs::Operation), n(logs::StartedAt), n(logs::Status),
                                 inProgress, n(logs::UpdatedAt));
    co_return co_await purchasesWhere(sql, std::move(args));
}

QCoro::Task<DbResult<std::vector<PaymentTransactionLog>>> PaymentRecoveryRepository::unresolvedPurchasesOf(
    QString orderId, QDateTime now)
{
    if (orderId.trimmed().isEmpty())
        co_return std::vector<PaymentTransactionLog>();
    // The payment log names an order by the id the card flow had for it: its local id, or its
    // back-office id once it had one.
    const QString sql = QStringLiteral(
        "SELECT * FROM %1 WHERE %2 = 0 "
        "AND %3 IN ('NOT_APPLICABLE', 'PENDING_RECOVERY', 'RECOVERING') "
        "AND %4 = 'PURCHASE' AND %5 > ? "
        "AND %6 IN ('APPROVED', 'TIMEOUT', 'ERROR', 'IN_PROGRESS') "
        "AND (%7 = ? OR %7 IN (SELECT %8 FROM %9 WHERE %10 = ? AND IFNULL(%8, '') <> '')) ORDER BY %5 ASC")
                            .arg(n(logs::table), n(logs::SettlementLinked), n(logs::RecoveryStatus), n(logs::Operation),
                                 n(logs::StartedAt), n(logs::Status), n(logs::OrderId), n(orders::orderId1),
                                 n(orders::table), n(orders::orderId));
    // The order id is bound twice: once against the log itself and once to look up the order's
    // back-office id.
    DbArgs args{msText(now, kLookBackMs), orderId, orderId};
    co_return co_await purchasesWhere(sql, std::move(args));
}

QCoro::Task<DbResult<std::optional<PaymentTransactionLog>>> PaymentRecoveryRepository::findByTxnId(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) -> DbResult<std::optional<PaymentTransactionLog>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(n(logs::table), n(logs::TxnId)), {txnId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<PaymentTransactionLog>();
        try {
            return std::optional<PaymentTransactionLog>(PaymentTransactionLog::fromMap(rows->front()));
        } catch (const records::RecordReadError& error) {
            // An unreadable row is an error here, not an empty result, so the caller does not take
            // a logged transaction for an unknown one.
            return DbError{1, QStringLiteral("The payment log of %1 could not be read: %2")
                                  .arg(txnId, QString::fromUtf8(error.what()))};
        }
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::updateTransactionStatus(QString txnId, PaymentTxnStatus status,
                                                                         QDateTime now)
{
    // CompletedAt is set to `now` whatever the status is. An id that matches no row changes
    // nothing.
    DbArgs args{records::wireText(status), msText(now), txnId};
    auto job = [args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                             .arg(n(logs::table), n(logs::Status), n(logs::CompletedAt), n(logs::TxnId)),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::updateRecoveryStatus(QString txnId, PaymentRecoveryStatus status,
                                                                      QDateTime now,
                                                                      std::optional<QString> failureReason)
{
    // The SET list and its arguments grow together, with the transaction id last for the WHERE. A
    // failed recovery with a reason binds status, reason, time and id. Without a reason, the one
    // already stored stays.
    QString sets = QStringLiteral("%1 = ?").arg(n(logs::RecoveryStatus));
    DbArgs args{records::wireText(status)};
    if (failureReason) {
        sets += QStringLiteral(", %1 = ?").arg(n(logs::RecoveryFailureReason));
        args.emplace_back(*failureReason);
    }
    // Both outcomes end the recovery, so the row is put back to PENDING and its result is uploaded
    // even if an earlier state was already synced. RecoveredAt is thus set for a failure as well.
    if (status == PaymentRecoveryStatus::recovered || status == PaymentRecoveryStatus::recoveryFailed) {
        sets += QStringLiteral(", %1 = ?, %2 = 'PENDING'").arg(n(logs::RecoveredAt), n(logs::SyncStatus));
        args.emplace_back(msText(now));
    }
    args.emplace_back(txnId);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(n(logs::table), sets, n(logs::TxnId));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentRecoveryRepository::incrementRecoveryAttempts(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) -> DbResult<qint64> {
        // The addition is done in SQL, so the stored count is raised without relying on a value
        // read earlier. The read that follows uses the same connection and sees the new count.
        auto done = c.execute(QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = ?")
                                  .arg(n(logs::table), n(logs::RecoveryAttempts), n(logs::TxnId)),
                              {txnId});
        if (!done)
            return done.error();
        auto value = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(n(logs::RecoveryAttempts), n(logs::table), n(logs::TxnId)),
                              {txnId});
        if (!value)
            return value.error();
        // A count that is not an integer is answered as 0.
        return value->integer().value_or(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::markSettlementLinked(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) { return markSettlementLinked(c, txnId); };
    co_return co_await runJob(helper_, std::move(job));
}

DbResult<bool> PaymentRecoveryRepository::hasSettlementForTxnId(SqliteConnection& c, const QString& txnId)
{
    // A row of any payment status counts, since the question is whether the transaction id is
    // already on a settlement, not whether that settlement succeeded.
    auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                            .arg(n(settlements::orderBillSettlementId), n(settlements::table),
                                 n(settlements::paymentTransactionId)),
                        {txnId});
    if (!rows)
        return rows.error();
    return !rows->empty();
}

QCoro::Task<DbResult<bool>> PaymentRecoveryRepository::hasSettlementForTxnId(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) { return hasSettlementForTxnId(c, txnId); };
    co_return co_await runJob(helper_, std::move(job));
}

DbStatus PaymentRecoveryRepository::markSettlementLinked(SqliteConnection& c, const QString& txnId)
{
    // Run this on the connection that inserts the settlement, within its transaction, if both must
    // stand or fall together.
    return c.execute(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = ?")
                         .arg(n(logs::table), n(logs::SettlementLinked), n(logs::TxnId)),
                     {txnId});
}

DbStatus PaymentRecoveryRepository::recordApproval(SqliteConnection& c, const QString& txnId, const Approval& a,
                                                   qint64 nowMs)
{
    DbValues v;
    v.set(n(logs::Status), QStringLiteral("APPROVED"));
    v.set(n(logs::CompletedAt), QString::number(nowMs));
    // Fields the approval lacks are left out of the update, so they do not erase what the log
    // already holds. An amount of 0 is present and gets written, whereas an empty code or gateway
    // id is treated as absent.
    if (a.amount)
        v.set(n(logs::Amount), *a.amount);
    if (a.surchargeAmount)
        v.set(n(logs::SurchargeAmount), *a.surchargeAmount);
    if (a.authCode && !a.authCode->isEmpty())
        v.set(n(logs::AuthCode), *a.authCode);
    if (a.gatewayTxnId && !a.gatewayTxnId->isEmpty())
        v.set(n(logs::GatewayTxnId), *a.gatewayTxnId);
    return c.update(n(logs::table), v, QStringLiteral("%1 = ?").arg(n(logs::TxnId)), {txnId});
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::recordApproval(QString txnId, Approval approval, QDateTime now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    auto job = [txnId, approval, nowMs](SqliteConnection& c) { return recordApproval(c, txnId, approval, nowMs); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentRecoveryRepository::resetInterruptedRecoveries(QDateTime now)
{
    const QString nowText = msText(now);
    auto job = [nowText](SqliteConnection& c) -> DbResult<qint64> {
        // Linked rows must be closed before the second update, which takes whatever is still
        // RECOVERING. In the other order a settled purchase would go back to PENDING_RECOVERY,
        // where the searches skip it because it is linked. With three RECOVERING rows, one of them
        // linked, the updates change 1 and 2 rows and the result is 3.
        auto settled = c.execute(QStringLiteral("UPDATE %1 SET %2 = 'RECOVERED', %3 = ?, %4 = 'PENDING' "
                                                "WHERE %2 = 'RECOVERING' AND %5 = 1")
                                     .arg(n(logs::table), n(logs::RecoveryStatus), n(logs::RecoveredAt),
                                          n(logs::SyncStatus), n(logs::SettlementLinked)),
                                 {nowText});
        if (!settled)
            return settled.error();
        // This does not tell an interrupted recovery from one still running, so call it when no
        // recovery is active.
        auto reopened = c.execute(QStringLiteral("UPDATE %1 SET %2 = 'PENDING_RECOVERY' WHERE %2 = 'RECOVERING'")
                                      .arg(n(logs::table), n(logs::RecoveryStatus)));
        if (!reopened)
            return reopened.error();
        return *settled + *reopened;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

DbResult<qint64> PaymentRecoveryRepository::nextSettlementSeqId(SqliteConnection& c, const QString& orderId)
{
    auto value = c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?")
                              .arg(n(settlements::seqId), n(settlements::table), n(settlements::orderId)),
                          {orderId});
    if (!value)
        return value.error();
    // No settlement yet: the first one is number 1, as the payment flow numbers them.
    return value->isNull() ? 1 : value->toInt(0) + 1;
}

QCoro::Task<DbResult<qint64>> PaymentRecoveryRepository::nextSettlementSeqId(QString orderId)
{
    // The number is not reserved: another settlement may take it before the caller writes.
    // insertSettlementWithNextSeqId reads and inserts in one transaction instead.
    auto job = [orderId](SqliteConnection& c) { return nextSettlementSeqId(c, orderId); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentRecoveryRepository::insertSettlementWithNextSeqId(QString orderId,
                                                                                       DbValues settlement)
{
    auto job = [orderId, settlement](SqliteConnection& c) mutable -> DbResult<qint64> {
        auto seq = nextSettlementSeqId(c, orderId);
        if (!seq)
            return seq.error();
        // Replaces any order id or sequence number the caller put in the values, so the row
        // matches the number just read and returned.
        settlement.set(n(settlements::orderId), orderId);
        settlement.set(n(settlements::seqId), *seq);
        if (auto inserted = c.insert(n(settlements::table), settlement); !inserted)
            return inserted.error();
        return *seq;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<DbRow>>> PaymentRecoveryRepository::getOrderForRecovery(QString orderId)
{
    // An empty id would match every order not yet known to the back office.
    if (orderId.trimmed().isEmpty())
        co_return std::optional<DbRow>();
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::optional<DbRow>> {
        // The id may be the local or the back-office one, as the payment log can hold either.
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? OR %3 = ? LIMIT 1")
                                .arg(n(orders::table), n(orders::orderId), n(orders::orderId1)),
                            {orderId, orderId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<DbRow>();
        return std::optional<DbRow>(rows->front());
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
