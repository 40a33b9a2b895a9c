#pragma once
// The payment log upload: rows of the payment log that are due go to the back office in
// batches of 20 as {"logs": [...]} through the one log-upload mechanism; the back office names
// the LogIds it took in its answer's "acceptedLogIds". A taken row becomes SYNCED unless it
// changed while the batch was out (then it is sent again). A 4xx answer rejects the batch for
// good: the rows stay pending and the worker waits an hour before it tries again.

#include "features/log_upload/log_upload.h"
#include "features/card_payment_log/payment_log_service.h"

namespace tabrune::paymentlog {

class PaymentLogSyncService : public logupload::LogUploadService {
public:
    static constexpr int kBatchesPerRun = 5;
    static constexpr int kBatchesPerFlush = 1 << 20;
    static const QString kSummaryLabel;  // "payment log sync"
    static logupload::LogUploadMember member();

    explicit PaymentLogSyncService(PaymentLogService& log);
};

// Runs the upload every 60 s, when the back office becomes reachable, and backs off after failures.
// The worker owns the log's one upload.
class PaymentLogSyncWorker : public logupload::LogUploadWorker {
public:
    static constexpr qint64 kIntervalMs = 60'000;
    static constexpr qint64 kRejectedWaitMs = 3'600'000;

    explicit PaymentLogSyncWorker(PaymentLogService& log, logupload::SyncReach reach = {});
    // Every due payment log row at once, whatever the reachability (before a logout), through the
    // upload of `running` (the start's worker) so that one pass runs at a time; none: an upload of
    // its own.
    static QCoro::Task<logupload::LogUploadResult> flushBeforeLogout(PaymentLogSyncWorker* running);
};

}  // namespace tabrune::paymentlog
