#pragma once
// The order-sync failure log upload: rows whose latest state the back office lacks go up in
// batches of 100 (at most 5 a pass, earliest first failure first) through the one log-upload
// mechanism; the back office names the LogIds it took in "acceptedLogIds". A row repeated or
// resolved while its batch was out stays pending and is sent again. Each pass first purges the
// rows that are resolved, acknowledged and past 24 hours.

#include "core/database/database_helper.h"
#include "features/log_upload/log_upload.h"

namespace tabrune::order_sync {

// The log's answer to one batch, the result of one pass and its outcome (their text forms say
// "OrderSyncFailureLogSyncResponse(...", "OrderSyncFailureLogSyncResult(...").
using OrderSyncFailureLogSyncOutcome = logupload::LogUploadOutcome;
using OrderSyncFailureLogSyncResponse = logupload::LogUploadResponse;
using OrderSyncFailureLogSyncResult = logupload::LogUploadResult;

class OrderSyncFailureLogSyncService : public logupload::LogUploadService {
public:
    static logupload::LogUploadMember member();
    explicit OrderSyncFailureLogSyncService(DatabaseHelper& helper = DatabaseHelper::instance());
};

// The worker owns the log's one upload.
class OrderSyncFailureLogSyncWorker : public logupload::LogUploadWorker {
public:
    explicit OrderSyncFailureLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach = {});
};

}  // namespace tabrune::order_sync
