#pragma once
// The account log upload: pending entries of "AccountLogs" go to the back office in batches of
// 100 as {"logs": [...]} through the one log-upload mechanism, money in whole minor units; the
// back office names the LogIds it took in "acceptedLogIds". Each entry goes whole, as the back
// office's audit of the account reads it: the account's name and a creation's or an edit's
// profile fields with them (the back office holds the account itself already).

#include "data/accounts/account_log_service.h"
#include "features/log_upload/log_upload.h"

namespace tabrune::accounts {

// One pass (`runOnce`) or the whole queue (`flushAll`); a pass gives the account log's
// AccountLogSyncResult (a LogUploadResult, its AccountLogSyncOutcome the result's outcome) and each
// batch's answer is its AccountLogSyncResponse (a LogUploadResponse).
class AccountLogSyncService : public logupload::LogUploadService {
public:
    static constexpr int kBatchesPerRun = 5;
    static const QString kSummaryLabel;  // "account log sync"
    // HttpAccountLogSyncApi: the batch's endpoint, its acknowledgement and the batches of a pass.
    static logupload::LogUploadMember member();
    // The upload object of one entry.
    static nlohmann::ordered_json uploadJson(const records::logs::AccountLog& entry, qint64 multiplier);

    explicit AccountLogSyncService(data::AccountLogService log);
};

// A pass's outcome and a batch's answer, as the upload of every log gives them; a batch's answer
// reads "AccountLogSyncResponse(accepted: 2, retryable: true)".
using AccountLogSyncOutcome = logupload::LogUploadOutcome;
using AccountLogSyncResponse = logupload::LogUploadResponse;
// A pass's result, whose text is its summary ("account log sync: 3 row(s) uploaded").
struct AccountLogSyncResult : logupload::LogUploadResult {
    explicit AccountLogSyncResult(logupload::LogUploadResult result) : LogUploadResult(std::move(result)) {}
    QString summary() const { return LogUploadResult::summary(AccountLogSyncService::kSummaryLabel); }
    QString toString() const { return summary(); }
};

class AccountLogSyncWorker : public logupload::LogUploadWorker {
public:
    // Uploads `service`'s entries on the upload mechanism's timing.
    explicit AccountLogSyncWorker(AccountLogSyncService& service, logupload::SyncReach reach = {});
    // Every pending entry at once (the sync screen's upload, before a logout), through `service`
    // (the start's, so that one pass runs at a time); none: an upload of its own.
    static QCoro::Task<logupload::LogUploadResult> flushBeforeLogout(AccountLogSyncService* service);
};

}  // namespace tabrune::accounts
