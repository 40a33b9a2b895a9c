#pragma once
// The cash-up log: one audit row in "CashUpLogs" for every opening and closing of a trading day
// (by the day cycle or by staff) and every later change to a day's float or closing figures,
// and its upload to the back office through the one log-upload mechanism (batches of 100 as
// {"logs": [...]}, at most five a pass; the back office names the LogIds it took in
// "acceptedLogIds" of an answer whose errorCode is 0; acknowledged rows go after a day).
//
// A write never fails to its caller: a failed insert is reported ("CashUpLogService._insert(
// <type>)") and the day's work goes on.

#include "data/repositories/cash_up_log_repository.h"
#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/logs/cash_up_log.h"
#include "features/log_upload/log_upload.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace tabrune::cashup {

using records::logs::CashUpLog;
using records::logs::CashUpLogType;

class CashUpLogService {
public:
    // Holds nothing but its repository: a plain value, made where it is used.
    explicit CashUpLogService(DatabaseHelper& helper) : repository_(helper) {}

    QCoro::Task<> logAutoOpenDay(qint64 openedAt, QString employeeName, QString employeeUuid);
    QCoro::Task<> logAutoCloseDay(QString dayUuid, qint64 closedAt, std::optional<qint64> openedAt, QString employeeName,
                                  QString employeeUuid);
    QCoro::Task<> logManualOpenDay(qint64 openedAt, QString employeeName, QString employeeUuid, double openingBalance);
    // `closedAt` none: now. An empty remark stores none.
    QCoro::Task<> logManualCloseDay(std::optional<double> closingBalance, std::optional<qint64> openedAt, QString employeeName,
                                    QString employeeUuid, QString remark, QString cashUpUuid,
                                    std::optional<qint64> closedAt = std::nullopt);
    // Nothing when the balance did not change.
    QCoro::Task<> logOpeningEdit(std::optional<qint64> openedAt, QString employeeName, QString employeeUuid, double newBalance,
                                 double oldBalance);
    // A closed day corrected: the changed figures as {"key": {"from": old, "to": new}} in its detail.
    QCoro::Task<> logClosingEdit(records::cashup::CashUpListModel day, QString employeeName, QString employeeUuid,
                                 nlohmann::ordered_json values);
    // The change map of a correction (empty object: nothing changed).
    static nlohmann::ordered_json closingChanges(const records::cashup::CashUpListModel& day,
                                                 const nlohmann::ordered_json& values);

    QCoro::Task<DbResult<std::vector<CashUpLog>>> pending() { return repository_.pending(); }
    QCoro::Task<DbResult<qint64>> pendingCount() { return repository_.pendingCount(); }
    QCoro::Task<DbResult<qint64>> markSynced(QStringList logIds);
    // The number deleted; 0 after a reported failure.
    QCoro::Task<int> purgeOldSynced();
    // One page of 100, newest first; empty after a reported failure.
    QCoro::Task<std::vector<CashUpLog>> recent(std::optional<CashUpLogType> type, int offset = 0);

private:
    QCoro::Task<> insert(CashUpLog log);
    static CashUpLog newRow(CashUpLogType type, bool bySystem, QString employeeName, QString employeeUuid);

    data::CashUpLogRepository repository_;
};

// One pass (`runOnce`) or the whole queue (`flushAll`); a pass gives the cash-up log's
// CashUpLogSyncResult (a LogUploadResult, its CashUpLogSyncOutcome the result's outcome, its
// `summary` the line the sync screen shows) and each batch's answer is its CashUpLogSyncResponse
// (a LogUploadResponse).
class CashUpLogSyncService : public logupload::LogUploadService {
public:
    static constexpr int kBatchesPerRun = 5;
    static const QString kSummaryLabel;  // "cash-up log sync"
    // HttpCashUpLogSyncApi: the batch's endpoint, its acknowledgement and the batches of a pass.
    static logupload::LogUploadMember member();

    explicit CashUpLogSyncService(CashUpLogService log);
};

// A pass's outcome and a batch's answer, as the upload of every log gives them; a batch's answer
// reads "CashUpLogSyncResponse(accepted: 2, retryable: true)".
using CashUpLogSyncOutcome = logupload::LogUploadOutcome;
using CashUpLogSyncResponse = logupload::LogUploadResponse;
// A pass's result, whose text is its summary ("cash-up log sync: 3 row(s) uploaded").
struct CashUpLogSyncResult : logupload::LogUploadResult {
    explicit CashUpLogSyncResult(logupload::LogUploadResult result) : LogUploadResult(std::move(result)) {}
    QString summary() const { return LogUploadResult::summary(CashUpLogSyncService::kSummaryLabel); }
    QString toString() const { return summary(); }
};

// Runs the upload every 60 s, when the back office becomes reachable, and backs off after failures.
// The worker owns the log's one upload.
class CashUpLogSyncWorker : public logupload::LogUploadWorker {
public:
    explicit CashUpLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach = {});
    // Every pending row at once (the sync screen's upload, before a logout), through the upload of
    // `running` (the start's worker) so that one pass runs at a time; none: an upload of its own.
    static QCoro::Task<logupload::LogUploadResult> flushBeforeLogout(CashUpLogSyncWorker* running);
};

}  // namespace tabrune::cashup
