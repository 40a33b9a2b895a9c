#pragma once
// The print log upload: every finished print job is also the till's printer audit log. Pending
// rows go to the back office in batches of 50, oldest first, through the one log-upload
// mechanism; the back office names in its answer the jobs it took ("acceptedJobIds"). Taken rows
// are marked synced and deleted 48 hours after they were created; a row it did not take stays
// pending and goes again with a later pass (after a rejection of the whole batch, an hour later),
// while the rows beside it go on. A pass waits while the print queue is sending.

#include "core/database/database_helper.h"
#include "features/log_upload/log_upload.h"

#include <functional>
#include <memory>

namespace tabrune::kitchen {

using Json = nlohmann::ordered_json;

// The upload JSON of one PrintJobs row.
Json printLogEntryJson(const DbRow& row);

class PrintLogSyncService : public logupload::LogUploadService {
public:
    static constexpr int kMaxBatchesPerCycle = 5;
    static constexpr int kMaxBatchesPerFlush = 200;
    static constexpr qint64 kRetentionMs = 48LL * 3600 * 1000;
    static logupload::LogUploadMember member();

    explicit PrintLogSyncService(DatabaseHelper& helper = DatabaseHelper::instance());

    // Whether the print queue is sending (a pass waits for it): the start hands in its print
    // queue worker's; unset, never.
    std::function<bool()>& printWorkerBusy();
};

// Runs the print log's passes: one at start, then every 60 s, backing off after failures.
class PrintLogSyncWorker : public logupload::LogUploadWorker {
public:
    explicit PrintLogSyncWorker(DatabaseHelper& helper = DatabaseHelper::instance(), logupload::SyncReach reach = {});
    PrintLogSyncService& printService() { return static_cast<PrintLogSyncService&>(service()); }
    // Every pending print log row at once, through the upload of `running` (the start's worker)
    // so that one pass runs at a time; none: an upload of its own.
    static QCoro::Task<logupload::LogUploadResult> flushBeforeLogout(PrintLogSyncWorker* running);
};

}  // namespace tabrune::kitchen
