#pragma once
// The SQL of the recovery of interrupted card payments: finding the card transactions that
// ended without a settlement, following each one's recovery state, and linking a recovered
// payment to its order's settlements.
//
// Times in "PaymentTransactionLogs" are the decimal text of epoch milliseconds and are bound
// and compared as such text (13 digits order like the numbers).

#include "core/database/database_helper.h"
#include "domain/entities/logs/payment_transaction_log.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace tabrune::data {

class PaymentRecoveryRepository {
public:
    explicit PaymentRecoveryRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Purchases of the last 24 hours without a linked settlement, not updated for 30 seconds,
    // approved, timed out, failed or still in progress (while a payment screen is open, only
    // those in progress without an update for 120 seconds), in a state that may be recovered;
    // oldest first. A row that cannot be read is left out. With `runStartedAt`, a row last updated
    // before that moment (left by an earlier run of the till, which no flow of this run holds)
    // needs no quiet time.
    QCoro::Task<DbResult<std::vector<records::logs::PaymentTransactionLog>>> findStrandedTransactions(
        bool paymentScreenOpen, QDateTime now, std::optional<QDateTime> runStartedAt = std::nullopt);
    // The card purchases of one order (by its local id, or its back-office id) whose outcome this
    // till does not know yet, whatever their quiet time: no settlement linked, not closed by a
    // recovery, approved, timed out, failed or in progress, of the last 24 hours; oldest first.
    QCoro::Task<DbResult<std::vector<records::logs::PaymentTransactionLog>>> unresolvedPurchasesOf(QString orderId,
                                                                                                  QDateTime now);
    QCoro::Task<DbResult<std::optional<records::logs::PaymentTransactionLog>>> findByTxnId(QString txnId);

    QCoro::Task<DbStatus> updateTransactionStatus(QString txnId, records::logs::PaymentTxnStatus status,
                                                  QDateTime now);
    // Sets the recovery state (and the failure reason when given); a final state also stamps
    // RecoveredAt and marks the row for upload again.
    QCoro::Task<DbStatus> updateRecoveryStatus(QString txnId, records::logs::PaymentRecoveryStatus status,
                                               QDateTime now, std::optional<QString> failureReason = {});
    // Adds one attempt and gives the new count; 0 when there is no such row.
    QCoro::Task<DbResult<qint64>> incrementRecoveryAttempts(QString txnId);
    QCoro::Task<DbStatus> markSettlementLinked(QString txnId);
    QCoro::Task<DbResult<bool>> hasSettlementForTxnId(QString txnId);

    // The next settlement sequence number of an order: one more than its greatest, 1 for an
    // order without settlements.
    QCoro::Task<DbResult<qint64>> nextSettlementSeqId(QString orderId);
    // The same, on the worker inside a transaction that goes on to insert the settlement.
    static DbResult<qint64> nextSettlementSeqId(SqliteConnection& connection, const QString& orderId);
    // Inserts a settlement row of `orderId` with the next sequence number, both in one
    // transaction so that two inserts never take the same number; the number used.
    QCoro::Task<DbResult<qint64>> insertSettlementWithNextSeqId(QString orderId, DbValues settlement);

    // Recoveries cut short by a stopped till (RecoveryStatus RECOVERING): those whose
    // settlement was already written become RECOVERED; the others go back to PENDING_RECOVERY,
    // so the next cycle asks the terminal again. One transaction; the number of rows changed.
    QCoro::Task<DbResult<qint64>> resetInterruptedRecoveries(QDateTime now);

    // On the worker, inside a transaction of the caller:
    static DbResult<bool> hasSettlementForTxnId(SqliteConnection& connection, const QString& txnId);
    static DbStatus markSettlementLinked(SqliteConnection& connection, const QString& txnId);
    // Status APPROVED with CompletedAt, and the given amount, surcharge, auth code and gateway
    // reference (each only when given).
    struct Approval {
        std::optional<double> amount;
        std::optional<double> surchargeAmount;
        std::optional<QString> authCode;
        std::optional<QString> gatewayTxnId;
    };
    static DbStatus recordApproval(SqliteConnection& connection, const QString& txnId, const Approval& approval,
                                   qint64 nowMs);
    QCoro::Task<DbStatus> recordApproval(QString txnId, Approval approval, QDateTime now);

    // The order row whose local or back-office id is `orderId`; none when there is none.
    QCoro::Task<DbResult<std::optional<DbRow>>> getOrderForRecovery(QString orderId);

private:
    // The payment log rows `sql` selects, read as transactions (a row that cannot be read is left out).
    QCoro::Task<DbResult<std::vector<records::logs::PaymentTransactionLog>>> purchasesWhere(QString sql, DbArgs args);

    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
