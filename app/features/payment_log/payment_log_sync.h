#pragma once
// The payment log upload: rows of the payment log that are due go to the back office in
// batches of 20 as {"logs": [...]}; the back office names the LogIds it took anywhere in its
// answer. A taken row becomes SYNCED unless it changed while the batch was out (then it is
// sent again). A 4xx answer rejects the batch for good: the rows stay pending and the worker
// waits an hour before it tries again.

#include "core/network/api_response.h"
#include "core/time/clock.h"
#include "features/payment_log/payment_log_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tabrune::paymentlog {

// The back office's answer to one batch.
struct PaymentLogSyncResponse {
    QStringList acceptedIds;
    bool retryable = true;
    std::optional<QString> message;

    static PaymentLogSyncResponse permanent(QString message);
    static PaymentLogSyncResponse unavailable(QString message);
    // "PaymentLogSyncResponse(accepted: 2, retryable: true, HTTP 500)"
    QString toString() const;
};

enum class PaymentLogSyncOutcome { idle, uploaded, partial, offline, retryable, permanent };

struct PaymentLogSyncResult {
    PaymentLogSyncOutcome outcome = PaymentLogSyncOutcome::idle;
    int uploaded = 0;
    int attempted = 0;
    int purged = 0;
    std::optional<QString> message;
    // "payment log sync: 45 row(s) uploaded" and the like.
    QString summary() const;
};

// Posts one batch; never throws.
class PaymentLogSyncApi {
public:
    virtual ~PaymentLogSyncApi() = default;
    virtual QCoro::Task<PaymentLogSyncResponse> upload(std::vector<PaymentTransactionLog> batch) = 0;
};

// Through the back-office client (its headers, relay through the master till and time-outs).
class HttpPaymentLogSyncApi final : public PaymentLogSyncApi {
public:
    QCoro::Task<PaymentLogSyncResponse> upload(std::vector<PaymentTransactionLog> batch) override;

    // The LogIds of `sent` found as text values anywhere in `answer` (map keys are not looked
    // at), each once, in the order of first appearance.
    static QStringList acceptedIds(const nlohmann::ordered_json& answer, const std::vector<PaymentTransactionLog>& sent);
    // What an answer means for a batch.
    static PaymentLogSyncResponse read(const ApiResponse& answer, const std::vector<PaymentTransactionLog>& sent);
};

class PaymentLogSyncService {
public:
    static constexpr int kBatchesPerRun = 5;
    static constexpr int kBatchesPerFlush = 1 << 20;

    static PaymentLogSyncService& instance();
    PaymentLogSyncService(PaymentLogService& log, std::unique_ptr<PaymentLogSyncApi> api);

    // Purges, then (when the back office can be reached) uploads at most 5 batches.
    QCoro::Task<PaymentLogSyncResult> runOnce();
    // Purges, then uploads everything due, whatever the reachability (before a logout).
    QCoro::Task<PaymentLogSyncResult> flushAll();

    // Whether the back office can be reached: a registered network gate and the master-till rule.
    std::function<bool()> online;

private:
    QCoro::Task<PaymentLogSyncResult> drain(int maxBatches, int purged);
    QCoro::Task<PaymentLogSyncResult> guarded(bool viaGate, QString tag);

    PaymentLogService& log_;
    std::unique_ptr<PaymentLogSyncApi> api_;
};

// Runs the upload every 60 s, when the back office becomes reachable, and backs off after
// failures (30 s doubling to 30 min, half of it random; an hour after a rejection).
class PaymentLogSyncWorker {
public:
    static constexpr qint64 kIntervalMs = 60'000;
    static constexpr qint64 kRejectedWaitMs = 3'600'000;

    explicit PaymentLogSyncWorker(PaymentLogSyncService* service = nullptr);
    ~PaymentLogSyncWorker();

    void start();
    void stop();
    void onClose() { stop(); }
    static QCoro::Task<PaymentLogSyncResult> flushBeforeLogout();

    QCoro::Task<> cycle();
    int attempt() const { return attempt_; }
    bool isStarted() const { return started_; }
    bool isRunning() const { return running_; }

private:
    void armTimer(qint64 ms);
    void armConnectivity();

    PaymentLogSyncService* service_;
    std::unique_ptr<ClockTimer> timer_;
    std::unique_ptr<QObject> canSyncWatch_;
    bool started_ = false;
    bool running_ = false;
    int attempt_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::paymentlog
