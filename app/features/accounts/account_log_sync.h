#pragma once
// The account log upload: pending entries of "AccountLogs" go to the back office in batches of
// 100 as {"logs": [...]} through the one log-upload mechanism, money in whole minor units; the
// back office names the LogIds it took in "acceptedLogIds". Entries leave the till without the
// customer's personal details: the account is named by its ids, and the profile members of a
// creation or edit detail that identify a person (name, e-mail, business name, telephone,
// billing address, tax number) are left out.

#include "data/accounts/account_log_service.h"
#include "features/log_upload/log_upload.h"

namespace tabrune::accounts {

class AccountLogSyncService : public logupload::LogUploadService {
public:
    static constexpr int kBatchesPerRun = 5;
    static const QString kSummaryLabel;  // "account log sync"
    static logupload::LogUploadMember member();
    // The upload object of one entry, without personal details.
    static nlohmann::ordered_json uploadJson(const records::logs::AccountLog& entry, qint64 multiplier);

    explicit AccountLogSyncService(data::AccountLogService log);
};

class AccountLogSyncWorker : public logupload::LogUploadWorker {
public:
    // Uploads `service`'s entries on the upload mechanism's timing (the sync screen's upload sends
    // every pending entry at once through `service.flushAll`).
    explicit AccountLogSyncWorker(AccountLogSyncService& service, logupload::SyncReach reach = {});
};

}  // namespace tabrune::accounts
