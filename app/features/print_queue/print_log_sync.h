#pragma once
// The print log upload: every finished print job is also the till's printer audit log. Pending
// rows go to the back office in batches of 50, oldest first; the back office names in its answer
// the jobs it took and the jobs it refused. Taken rows are marked synced and deleted 48 hours
// after they were created; refused rows are set aside (never sent again, never deleted here), so
// one bad row never holds back the rows after it.

#include "core/database/database_helper.h"
#include "core/network/api_response.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune::kitchen {

using Json = nlohmann::ordered_json;

enum class SyncOutcome { idle, uploaded, partial, deferred, offline, retryable, permanent };

struct SyncCycleResult {
    SyncOutcome outcome = SyncOutcome::idle;
    int uploaded = 0;
    int attempted = 0;
    int batches = 0;
    int purged = 0;
    int rejected = 0;
    std::optional<QString> message;
    QString toString() const;
};

// The back office's answer to one batch.
struct PrintLogSyncResponse {
    QStringList acceptedIds;
    QStringList rejectedIds;
    bool retryable = true;
    std::optional<QString> message;
};

// The upload JSON of one PrintJobs row.
Json printLogEntryJson(const DbRow& row);
// Reads the answer: only an answer whose errorCode is 0 counts, and only the ids its
// "acceptedJobIds" and "rejectedJobIds" lists name among `sent`.
PrintLogSyncResponse readPrintLogAnswer(const ApiResponse& answer, const QStringList& sent);

class PrintLogSyncService {
public:
    static constexpr int kMaxBatchesPerCycle = 5;
    static constexpr qint64 kRetentionMs = 48LL * 3600 * 1000;

    explicit PrintLogSyncService(DatabaseHelper& helper = DatabaseHelper::instance());

    // One timed cycle: defers while the print queue sends, purges, uploads up to 5 batches.
    QCoro::Task<SyncCycleResult> runOnce();
    // Everything pending, up to 200 batches (before a logout).
    QCoro::Task<SyncCycleResult> flushAll();

    std::function<QCoro::Task<ApiResponse>(Json body)> upload;
    std::function<bool()> online;
    std::function<bool()> printWorkerBusy;

private:
    QCoro::Task<SyncCycleResult> uploadBatches(int maxBatches, bool deferToPrinter);
    QCoro::Task<int> purge();
    QCoro::Task<SyncCycleResult> runOnceImpl();
    DatabaseHelper& helper_;
};

// Runs the service every 60 s, backing off after failures.
class PrintLogSyncWorker {
public:
    explicit PrintLogSyncWorker(DatabaseHelper& helper = DatabaseHelper::instance());
    ~PrintLogSyncWorker();
    void start();
    void stop();
    QCoro::Task<> cycle();
    PrintLogSyncService& service() { return service_; }
    int attempt() const { return attempt_; }
    // The delay after `attempt` failures: 30 s doubling to 30 min, half of it random.
    static qint64 backoffMs(int attempt);

private:
    void arm(qint64 ms);
    PrintLogSyncService service_;
    std::unique_ptr<ClockTimer> timer_;
    bool started_ = false;
    bool running_ = false;
    int attempt_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::kitchen
