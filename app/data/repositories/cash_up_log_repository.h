#pragma once
// The SQL of the cash-up log ("CashUpLogs"): the audit rows of every opening, closing and edit
// of a trading day. A row is PENDING until the back office acknowledges it, then SYNCED;
// acknowledged rows go 24 hours after they were written, pending rows never go. Times are the
// decimal text of epoch milliseconds, compared as integers.

#include "core/database/database_helper.h"
#include "domain/entities/logs/cash_up_log.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

class CashUpLogRepository {
public:
    static constexpr int kBatch = 100;
    static constexpr int kPageSize = 100;
    static constexpr qint64 kRetentionMs = 86'400'000;

    explicit CashUpLogRepository(DatabaseHelper& helper) : helper_(helper) {}

    QCoro::Task<DbStatus> insert(records::logs::CashUpLog log);
    // At most 100 PENDING rows, oldest first.
    QCoro::Task<DbResult<std::vector<records::logs::CashUpLog>>> pending();
    QCoro::Task<DbResult<qint64>> pendingCount();
    // Marks the named pending rows SYNCED at `nowMs`, in one transaction; the number marked.
    QCoro::Task<DbResult<qint64>> markSynced(QStringList logIds, qint64 nowMs);
    // Deletes SYNCED rows written more than 24 hours before `nowMs`; the number deleted.
    QCoro::Task<DbResult<qint64>> purgeOldSynced(qint64 nowMs);
    // One page of 100 rows, newest first, of one type or of all.
    QCoro::Task<DbResult<std::vector<records::logs::CashUpLog>>> recent(std::optional<records::logs::CashUpLogType> type,
                                                                       int offset);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
