#include "data/repositories/payment_recovery_repository.h"

#include "data/repositories/db_jobs.h"
#include "domain/entities/record/record.h"

namespace tabrune::data {

using namespace records::logs;

namespace {

QString msText(const QDateTime& t) { return QString::number(t.toMSecsSinceEpoch()); }
QString msText(const QDateTime& t, qint64 minusMs) { return QString::number(t.toMSecsSinceEpoch() - minusMs); }

constexpr qint64 kLookBackMs = 24 * 3'600'000LL;
constexpr qint64 kQuietMs = 30'000;
constexpr qint64 kScreenQuietMs = 120'000;

}  // namespace

PaymentRecoveryRepository& PaymentRecoveryRepository::instance()
{
    static PaymentRecoveryRepository repository(DatabaseHelper::instance());
    return repository;
}

QCoro::Task<DbResult<std::vector<PaymentTransactionLog>>> PaymentRecoveryRepository::findStrandedTransactions(
    bool paymentScreenOpen, QDateTime now)
{
    QString inProgress = QStringLiteral("Status = 'IN_PROGRESS'");
    DbArgs args{msText(now, kLookBackMs)};
    if (paymentScreenOpen) {
        inProgress = QStringLiteral("(Status = 'IN_PROGRESS' AND UpdatedAt < ?)");
        args.emplace_back(msText(now, kScreenQuietMs));
    }
    args.emplace_back(msText(now, kQuietMs));
    const QString sql = QStringLiteral(
        "SELECT * FROM PaymentTransactionLogs WHERE SettlementLinked = 0 "
        "AND (RecoveryStatus IN ('NOT_APPLICABLE', 'PENDING_RECOVERY') "
        "OR (RecoveryStatus = 'RECOVERY_FAILED' AND RecoveryFailureReason = 'ORDER_NOT_FOUND')) "
        "AND Operation = 'PURCHASE' AND StartedAt > ? "
        "AND (Status IN ('APPROVED', 'TIMEOUT', 'ERROR') OR %1) "
        "AND UpdatedAt < ? ORDER BY StartedAt ASC")
                            .arg(inProgress);
    auto job = [sql, args = std::move(args)](SqliteConnection& c)
                                           -> DbResult<std::vector<PaymentTransactionLog>> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        std::vector<PaymentTransactionLog> out;
        for (const DbRow& row : *rows) {
            try {
                out.push_back(PaymentTransactionLog::fromMap(row));
            } catch (const records::RecordReadError&) {
                // Left in place for the payment log screens; it cannot be recovered automatically.
            }
        }
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<PaymentTransactionLog>>> PaymentRecoveryRepository::findByTxnId(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) -> DbResult<std::optional<PaymentTransactionLog>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM PaymentTransactionLogs WHERE TxnId = ? LIMIT 1"), {txnId});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<PaymentTransactionLog>();
        try {
            return std::optional<PaymentTransactionLog>(PaymentTransactionLog::fromMap(rows->front()));
        } catch (const records::RecordReadError& error) {
            return DbError{1, QStringLiteral("The payment log of %1 could not be read: %2")
                                  .arg(txnId, QString::fromUtf8(error.what()))};
        }
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::updateTransactionStatus(QString txnId, PaymentTxnStatus status,
                                                                         QDateTime now)
{
    DbArgs args{records::wireText(status), msText(now), txnId};
    auto job = [args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(QStringLiteral("UPDATE PaymentTransactionLogs SET Status = ?, CompletedAt = ? WHERE TxnId = ?"),
                         args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::updateRecoveryStatus(QString txnId, PaymentRecoveryStatus status,
                                                                      QDateTime now,
                                                                      std::optional<QString> failureReason)
{
    QString sets = QStringLiteral("RecoveryStatus = ?");
    DbArgs args{records::wireText(status)};
    if (failureReason) {
        sets += QStringLiteral(", RecoveryFailureReason = ?");
        args.emplace_back(*failureReason);
    }
    if (status == PaymentRecoveryStatus::recovered || status == PaymentRecoveryStatus::recoveryFailed) {
        sets += QStringLiteral(", RecoveredAt = ?, SyncStatus = 'PENDING'");
        args.emplace_back(msText(now));
    }
    args.emplace_back(txnId);
    const QString sql = QStringLiteral("UPDATE PaymentTransactionLogs SET %1 WHERE TxnId = ?").arg(sets);
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus {
        return c.execute(sql, args);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> PaymentRecoveryRepository::incrementRecoveryAttempts(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) -> DbResult<qint64> {
        auto done = c.execute(QStringLiteral("UPDATE PaymentTransactionLogs SET RecoveryAttempts = RecoveryAttempts + 1 "
                                             "WHERE TxnId = ?"),
                              {txnId});
        if (!done)
            return done.error();
        auto value = c.scalar(QStringLiteral("SELECT RecoveryAttempts FROM PaymentTransactionLogs WHERE TxnId = ?"),
                              {txnId});
        if (!value)
            return value.error();
        return value->integer().value_or(0);
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> PaymentRecoveryRepository::markSettlementLinked(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) -> DbStatus {
        return c.execute(QStringLiteral("UPDATE PaymentTransactionLogs SET SettlementLinked = 1 WHERE TxnId = ?"),
                         {txnId});
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<bool>> PaymentRecoveryRepository::hasSettlementForTxnId(QString txnId)
{
    auto job = [txnId](SqliteConnection& c) -> DbResult<bool> {
        auto rows = c.query(QStringLiteral("SELECT orderBillSettlementId FROM OrderBillSettlement "
                                           "WHERE paymentTransactionId = ? LIMIT 1"),
                            {txnId});
        if (!rows)
            return rows.error();
        return !rows->empty();
    };
    co_return co_await runJob(helper_, std::move(job));
}

DbResult<qint64> PaymentRecoveryRepository::nextSettlementSeqId(SqliteConnection& c, const QString& orderId)
{
    auto value = c.scalar(QStringLiteral("SELECT MAX(seqId) FROM OrderBillSettlement WHERE orderId = ?"), {orderId});
    if (!value)
        return value.error();
    // No settlement yet: the first one is number 1, as the payment flow numbers them.
    return value->isNull() ? 1 : value->toInt(0) + 1;
}

QCoro::Task<DbResult<qint64>> PaymentRecoveryRepository::nextSettlementSeqId(QString orderId)
{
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
        settlement.set(QStringLiteral("orderId"), orderId);
        settlement.set(QStringLiteral("seqId"), *seq);
        if (auto inserted = c.insert(QStringLiteral("OrderBillSettlement"), settlement); !inserted)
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
        auto rows = c.query(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = ? OR orderId1 = ? LIMIT 1"),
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
