#pragma once
// The one mechanism every local log that the back office collects is uploaded by. A log joins as
// a member: its source (which rows are due, how they are marked, how old rows go) and its
// parameters (debug tag, endpoint, how the back office names the rows it took, batches per pass).
//
// - A pass purges, checks that the back office may be reached and posts at most a few batches;
//   a flush (before a logout or a cash-up) posts everything due. A member runs one pass or flush
//   at a time: a flush that arrives while a pass is posting waits for it, so no batch is posted
//   twice at once.
// - A row counts as uploaded only when the answer's errorCode is 0 and the answer names the row
//   in a list of acknowledged ids (`LogAcknowledgement`); an id mentioned anywhere else in the
//   answer (a refusal, an echo in a message) counts for nothing.
// - The worker turns each outcome into the delay before its next pass: 60 s after idle, uploaded
//   or partial; 60 s after offline; 30 s doubling to 30 min, half of it random, after retryable
//   failures; an hour after a rejection.

#include "core/network/api_response.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace tabrune::logupload {

using Json = nlohmann::ordered_json;

// In declaration order; `deferred`: the member asked to wait (its own work is busy).
enum class LogUploadOutcome { idle, uploaded, partial, offline, retryable, permanent, deferred };
QString outcomeName(LogUploadOutcome outcome);

// The back office's answer to one batch.
struct LogUploadResponse {
    QStringList acceptedIds;
    bool retryable = true;
    std::optional<QString> message;

    static LogUploadResponse permanent(QString message);
    static LogUploadResponse unavailable(QString message);
    // The answer to an empty batch: no ids, not retryable.
    static LogUploadResponse none();
    // "LogUploadResponse(accepted: 2, retryable: true, HTTP 500)"; a member's own type names
    // its answers with its stem ("OrderSyncFailureLogSyncResponse(...").
    QString toString(const QString& stem = QStringLiteral("LogUpload")) const;
};

// The result of one pass or flush.
struct LogUploadResult {
    LogUploadOutcome outcome = LogUploadOutcome::idle;
    int uploaded = 0;
    int attempted = 0;
    int batches = 0;
    int purged = 0;
    std::optional<QString> message;

    // "LogUploadResult(uploaded, uploaded 120/120 in 3 batch(es), purged 0)"; with a member's stem
    // as its type's name.
    QString toString(const QString& stem = QStringLiteral("LogUpload")) const;
    // "<label>: 45 row(s) uploaded", "<label>: 12/20 row(s) accepted — rest left PENDING", ...
    QString summary(const QString& label) const;
};

// Where an answer names the rows it took. The first of these that names a sent id is the list:
// the packet itself when it is a list; the packet's list under `acceptedKey`, "acceptedLogIds",
// "acceptedIds", "accepted" or "logIds"; then the answer's own value under those keys or "data", a list, or an
// object holding one under the first three keys. An element is the id (text, or a number as
// written), or an object carrying it under `idKey`, "logId" or "id", the first present. Ids that
// were not sent are ignored; a row the answer names anywhere else (a refusal) stays pending and
// goes again with the next pass.
struct LogAcknowledgement {
    const char* acceptedKey = "acceptedLogIds";
    const char* idKey = "logId";
};

// What an answer means for a batch whose ids are `sent` (`idName`: what the log's ids are called).
LogUploadResponse readLogUploadAnswer(const ApiResponse& answer, const QStringList& sent, const LogAcknowledgement& ack,
                                      const QString& idName = QStringLiteral("log"));

// The next rows of a log: their upload JSON, their ids, and the member's own copy of them.
struct LogBatch {
    Json logs = Json::array();
    QStringList ids;
    std::any rows;
    bool empty() const { return ids.isEmpty(); }
};

// The batch of a log's `rows`, each sent as `toJson(row)` under its `logId`; with `keepRows` the
// rows go with it, for the mark after the upload.
template <class Rows, class ToJson>
LogBatch batchOf(Rows rows, ToJson toJson, bool keepRows = true)
{
    LogBatch batch;
    for (const auto& row : rows) {
        batch.logs.push_back(toJson(row));
        batch.ids << row.logId;
    }
    if (keepRows)
        batch.rows = std::move(rows);
    return batch;
}

// One log table. Errors are thrown (std::exception) and end the pass as retryable.
class LogUploadSource {
public:
    virtual ~LogUploadSource() = default;
    // Deletes rows past the log's retention; the number deleted.
    virtual QCoro::Task<int> purge() = 0;
    // The next batch of due rows, oldest first (empty when nothing is due).
    virtual QCoro::Task<LogBatch> nextBatch() = 0;
    // Marks the acknowledged rows; the number marked (fewer when rows changed meanwhile).
    virtual QCoro::Task<qint64> markUploaded(const LogBatch& batch, QStringList ids) = 0;
    // How many rows are due (a flush without an endpoint tells it); -1 when the log does not say.
    virtual QCoro::Task<qint64> pendingCount();
    // Whether the member's own work asks the upload to wait (checked before a pass and between
    // its batches; a flush does not ask).
    virtual bool busy() const { return false; }
};

struct LogUploadMember {
    QString tag;        // debug tag, "[LOGSYNC]"
    QString errorTag;   // stem of reported failures' source tags: "PrintLogSync" gives "PrintLogSyncService.runOnce"
    std::function<QString()> endpoint;
    LogAcknowledgement acknowledgement;
    int batchesPerPass = 5;
    int batchesPerFlush = 1 << 20;
    bool flushNeedsOnline = false;  // a flush first asks the online test (else the post fails)
    bool sendsTimeStamp = false;    // the post carries "currentTimeStamp" after the upload headers
    // The start line's figures: "<tag> start (every 60s, batch 100, retention 24h, upload enabled)".
    int batchSize = 100;
    int retentionHours = 24;
    QString disabledText = QStringLiteral("DISABLED — no endpoint yet");  // in place of "enabled"
    // The pass's summary label ("account log sync"); an uploading pass prints its summary when set.
    QString summaryLabel;
    // The log's words in the reports: "print-log" gives "print-log upload permanently rejected: HTTP
    // 400"; the rows' ids are "job" ids ("HTTP 200 acknowledged no job ids").
    QString logName = QStringLiteral("log");
    QString idName = QStringLiteral("log");
    // How the member's own debug lines name it: its types' stem ("OrderSyncFailureLogSync" names
    // its results "OrderSyncFailureLogSyncResult(..."), the answer without an endpoint, and whether
    // its rows are marked "SYNCED" (its lines then say so).
    QString typeStem = QStringLiteral("LogUpload");
    QString endpointMissing = QStringLiteral("log upload endpoint not set");
    bool marksSynced = false;
    // The acknowledgement line goes on with the ids taken (": a, b").
    bool namesAcknowledgedIds = false;
    // The line of a pass that stops because the member's own work became busy (%1: batches sent).
    QString busyStopText = QStringLiteral("the log's own work became busy — stopping after %1 batch(es)");
};

// Whether background work may reach the back office now, and a value that turns true when it may
// again. The till's own is the master-till rule (through a reachable master till, else directly:
// features/till_sync, `masterSyncReach`), which the start hands to every log upload's worker.
struct SyncReach {
    std::function<bool()> canSyncNow;
    Observable<bool>* reopened = nullptr;  // null: only the timer starts passes
};

// The online test of a log upload that was handed no reach: a network gate is registered and
// lets the till call the back office directly.
bool directlyOnline();

class LogUploadService {
public:
    LogUploadService(LogUploadMember member, std::unique_ptr<LogUploadSource> source);
    ~LogUploadService();

    // Purge, then (when not deferred and the back office may be reached) a bounded number of batches.
    QCoro::Task<LogUploadResult> runOnce();
    // Purge, then every due row. Waits for a pass in progress first.
    QCoro::Task<LogUploadResult> flushAll();

    const LogUploadMember& member() const { return member_; }
    LogUploadSource& source() { return *source_; }
    bool isEnabled() const;
    // A pass or flush is posting.
    const Observable<bool>& busy() const { return busy_; }

    // The online test (the worker sets its reach's here).
    std::function<bool()> online = &directlyOnline;
    // Posts one body to the URL; defaults to the back-office client.
    std::function<QCoro::Task<ApiResponse>(QString url, Json body)> post;

private:
    QCoro::Task<LogUploadResult> guarded(bool pass);
    QCoro::Task<LogUploadResult> drain(int maxBatches, bool yieldToSource, int purged);
    QCoro::Task<LogUploadResponse> upload(const LogBatch& batch);

    LogUploadMember member_;
    std::unique_ptr<LogUploadSource> source_;
    Observable<bool> busy_{false};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The delay after `attempt` consecutive failures: clamp 0..30, 30 s × 2^attempt capped at
// 30 min, half of it fixed plus a uniform random whole number of ms up to that half.
qint64 logUploadBackoffMs(int attempt);

struct LogUploadTiming {
    qint64 intervalMs = 60'000;
    qint64 offlineRetryMs = 60'000;
    qint64 permanentPauseMs = 3'600'000;
    bool firstPassAtStart = true;  // else the first pass follows the first interval
};

// Runs a member's passes on a timer and whenever background sync may reach the back office again
// (`reach`, which also becomes the service's online test).
class LogUploadWorker {
public:
    LogUploadWorker(LogUploadService& shared, LogUploadTiming timing = {}, SyncReach reach = {});
    LogUploadWorker(std::unique_ptr<LogUploadService> owned, LogUploadTiming timing = {}, SyncReach reach = {});
    virtual ~LogUploadWorker();

    void start();
    void stop();
    void onClose() { stop(); }
    QCoro::Task<> cycle();

    LogUploadService& service() { return *service_; }
    const LogUploadTiming& timing() const { return timing_; }
    int attempt() const { return attempt_; }
    bool isStarted() const { return started_; }
    bool isRunning() const { return running_; }
    static qint64 backoffMs(int attempt) { return logUploadBackoffMs(attempt); }

private:
    void armTimer(qint64 ms);
    void armConnectivity();

    std::unique_ptr<LogUploadService> owned_;
    LogUploadService* service_;
    LogUploadTiming timing_;
    Observable<bool>* reopened_ = nullptr;
    std::unique_ptr<ClockTimer> timer_;
    std::unique_ptr<QObject> canSyncWatch_;
    bool started_ = false;
    bool running_ = false;
    int attempt_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::logupload
