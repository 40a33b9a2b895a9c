#pragma once
// The kitchen-display send log upload: pending rows go to the back office oldest first in
// batches of 50 as {"logs": [...]} through the one log-upload mechanism; a row is marked synced
// only when the back office names its LogId in the acknowledgement of an answer with errorCode 0
// ("acceptedLogIds"). Five batches a pass, every 60 s and when background sync can reach the
// back office again; a flush before a logout sends everything pending.

#include "features/kds_log/kds_send_log.h"
#include "features/log_upload/log_upload.h"

namespace tabrune::kdslog {

class KdsLogSyncService : public logupload::LogUploadService {
public:
    static constexpr int kBatchesPerRun = 5;
    static constexpr int kBatchesPerFlush = 1 << 20;
    static const QString kSummaryLabel;  // "KDS log sync"
    static logupload::LogUploadMember member();

    explicit KdsLogSyncService(KdsSendLog log);
};

// The worker owns the log's one upload.
class KdsLogSyncWorker : public logupload::LogUploadWorker {
public:
    // `cart` gives the running start's cart (the rows' invoice number form).
    KdsLogSyncWorker(DatabaseHelper& helper, std::function<const MenuListController*()> cart, logupload::SyncReach reach = {});
    // Every pending row at once, through the upload of `running` (the start's worker) so that one
    // pass runs at a time; none: an upload of its own.
    static QCoro::Task<logupload::LogUploadResult> flushBeforeLogout(KdsLogSyncWorker* running);
};

}  // namespace tabrune::kdslog
