#pragma once
// The event log and its upload: every realtime event the till receives is recorded (its type and
// when, nothing else), and the rows go to the back office in batches of 100 through the one
// log-upload mechanism; the back office names the LogIds it took in "acceptedLogIds".

#include "core/database/database_helper.h"
#include "data/repositories/event_log_repository.h"
#include "features/log_upload/log_upload.h"

namespace tabrune::eventlog {

// The event log itself; nothing is held.
struct FirebaseEventLog {
    // Records one received event without waiting; a failure is reported and never touches the
    // handling of the event itself.
    static void record(const QString& eventType);
    // The events of the last 24 hours, newest first, at most 500; empty when reading fails.
    static QCoro::Task<std::vector<data::FirebaseEventEntry>> recent();
};

// A pass gives the event log's FirebaseEventLogSyncResult, whose text form is its summary
// ("Firebase log sync: 3 row(s) uploaded"); each batch's answer is its FirebaseEventLogSyncResponse.
using FirebaseEventLogSyncOutcome = logupload::LogUploadOutcome;
using FirebaseEventLogSyncResponse = logupload::LogUploadResponse;
using FirebaseEventLogSyncResult = logupload::LogUploadResult;

class FirebaseEventLogSyncService : public logupload::LogUploadService {
public:
    static const QString kSummaryLabel;  // "Firebase log sync"
    // FirebaseEventLogSyncApi (HttpFirebaseEventLogSyncApi): the batch's endpoint and its
    // acknowledgement.
    static logupload::LogUploadMember member();
    explicit FirebaseEventLogSyncService(DatabaseHelper& helper = DatabaseHelper::instance());
};

// The worker owns the log's one upload.
class FirebaseEventLogSyncWorker : public logupload::LogUploadWorker {
public:
    explicit FirebaseEventLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach = {});
    // Every pending event row at once (before a logout or a cash-up), through the upload of
    // `running` (the start's worker) so that one pass runs at a time; none: an upload of its own.
    static QCoro::Task<logupload::LogUploadResult> flushBeforeLogout(FirebaseEventLogSyncWorker* running);
};

}  // namespace tabrune::eventlog
