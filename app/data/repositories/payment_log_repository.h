#pragma once
// The SQL of the payment log ("PaymentTransactionLogs"): the read-and-write of one
// transaction's row in one database transaction, the rows due for upload, marking uploaded
// rows, the purge and the listing of the log screens.
//
// Times are the decimal text of epoch milliseconds, compared as integers where the rules say
// "read as an integer".

#include "core/database/database_helper.h"
#include "domain/entities/logs/payment_transaction_log.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tabrune::data {

class PaymentLogRepository {
public:
    explicit PaymentLogRepository(DatabaseHelper& helper) : helper_(helper) {}

    // What a writer decides for one transaction's row after reading it.
    struct RowWrite {
        enum class Kind { none, insert, update } kind = Kind::none;
        DbValues values;  // all columns of an insert, or the changed columns of an update
    };
    // Reads the row of `txnId` (none when there is none), hands it to `decide` and writes what
    // it decides, all in one database transaction. `decide` runs on the database worker and
    // must only use what it was given. A row that exists but cannot be read fails the write.
    using Decide = std::function<RowWrite(const std::optional<records::logs::PaymentTransactionLog>& stored)>;
    QCoro::Task<DbStatus> writeByTxnId(QString txnId, Decide decide);

    // Rows due for upload: SyncStatus "PENDING" and either final or not updated since
    // `idleCutoffMs`; oldest first, at most `limit`. A row that cannot be read is left out.
    QCoro::Task<DbResult<std::vector<records::logs::PaymentTransactionLog>>> pending(qint64 idleCutoffMs, int limit);
    QCoro::Task<DbResult<qint64>> pendingCount(qint64 idleCutoffMs);

    // One row as it was sent: its LogId and the upload text built from it.
    struct SentRow {
        QString logId;
        QString uploadText;
    };
    // Marks the acknowledged rows synced at `nowMs`, in one transaction; a row is marked only
    // when it still reads as it was sent (a step, a status or a recovery change written since
    // it was read keeps it pending, so that change is uploaded too). The number marked.
    QCoro::Task<DbResult<qint64>> markSynced(std::vector<SentRow> sent, qint64 nowMs);

    // In one transaction: deletes the uploaded rows that started before `olderThanMs`, then keeps
    // the table within `ceiling` rows by deleting the oldest rows beyond it. Only rows that are
    // uploaded, final and not waiting for recovery are ever deleted. The number deleted.
    QCoro::Task<DbResult<qint64>> purgeOldSynced(qint64 olderThanMs, int ceiling);

    // One page of the log screen, newest first.
    QCoro::Task<DbResult<std::vector<records::logs::PaymentTransactionLog>>> recent(
        std::optional<records::logs::PaymentGateway> gateway, QString search,
        std::optional<records::logs::PaymentLogStatusFilter> filter, int offset, int pageSize);

    // The where-clause text and its arguments of one status filter.
    static std::pair<QString, DbArgs> statusPredicate(records::logs::PaymentLogStatusFilter filter);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
