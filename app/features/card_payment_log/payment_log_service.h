#pragma once
// The payment log: one durable, redacted row per card transaction id in
// "PaymentTransactionLogs", holding the transaction's status, ids and amounts and the ordered
// steps (requests, responses, polls, verdicts, the report to the back office) that led there.
//
// `PaymentLogService` is the only writer of steps. Terminal clients write through it directly
// or through a `PaymentLogContext`. Every payload passes `PaymentLogRedactor` before it is
// stored. The writes of one transaction id run strictly one after another in the order they
// were logged (a write chain per id); writes of different ids may interleave. A write that
// fails is reported ("PaymentLogService write [<id>]") and never reaches the caller.
//
//   paymentlog::PaymentLogService& log = ...;  // the start's
//   co_await log.log(PaymentLogEvent::request, PaymentGateway::windcave, PaymentLogOperation::purchase,
//                    {.amount = 12.5, .correlationId = txnId, .orderId = orderId, .requestPayload = xml});
//
// Status polls go through `logStatusChange`: a poll whose status key repeats the previous
// poll of the same transaction is only counted, and the count is folded into the last stored
// step (its "n" and "la") at most every 5 seconds and before the next step is written.

#include "core/database/database_helper.h"
#include "data/repositories/payment_log_repository.h"
#include "domain/entities/logs/payment_transaction_log.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tabrune::paymentlog {

using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;
using records::logs::PaymentLogStatusFilter;
using records::logs::PaymentTransactionLog;

// The optional details of one step (fields in alphabetical order, so designated initialisers
// read `{.amount = ..., .correlationId = ...}`). Empty texts count as not given.
struct PaymentLogEntry {
    std::optional<double> amount;  // currency units
    QString authCode;
    QString correlationId;  // the transaction id; empty: the step gets a "LOCAL-" id and a row of its own
    std::optional<qint64> durationMs;
    QString failureReason;
    QString gatewayTxnId;
    std::optional<int> httpStatus;
    QString orderId;
    QString requestPayload;  // not stored for STATUS and TEARDOWN steps
    QString responsePayload;
    QString resultCode;
    QString resultText;
    QString stan;
    std::optional<double> surchargeAmount;  // currency units
    QString terminalId;
};

// One status poll of a terminal. `statusKey` is the text by which the client tells one
// terminal state from another; a poll repeating the previous key of the transaction is counted,
// not written.
struct PaymentStatusPoll {
    QString correlationId;
    qint64 durationMs = 0;
    PaymentLogEvent event = PaymentLogEvent::response;
    QString failureReason;
    PaymentGateway gateway = PaymentGateway::pos;
    QString gatewayTxnId;
    std::optional<int> httpStatus;
    PaymentLogOperation operation = PaymentLogOperation::status;
    QString orderId;
    QString responsePayload;
    QString resultCode;
    QString resultText;
    QString statusKey;
};

class PaymentLogService {
public:
    static constexpr int kPendingBatch = 20;
    static constexpr qint64 kIdleBeforeUploadMs = 600'000;
    static constexpr qint64 kPurgeAfterMs = 86'400'000;
    static constexpr int kRowCeiling = 5000;
    static constexpr int kPageSize = 60;
    static constexpr qint64 kRepeatFlushMs = 5000;
    static constexpr int kMaxTrackedPolls = 200;
    static constexpr qint64 kMaxStepsWeight = 131072;
    static constexpr int kMaxSteps = 60;

    // The till has one, on its database, built once for the process by the start: it goes to the
    // card terminal clients (`TerminalClients::paymentLog`), the payment log screen and the log's
    // upload, so that one transaction's steps are written in order whoever writes them.
    explicit PaymentLogService(DatabaseHelper& helper);

    // Writes one step. Completes when the step is stored, or when its write has failed and
    // been reported; never fails to its caller.
    QCoro::Task<> log(PaymentLogEvent event, PaymentGateway gateway, PaymentLogOperation operation,
                      PaymentLogEntry entry = {});

    // Writes one status-poll step unless it repeats the previous poll of the same transaction.
    // True when a step was written, false when the poll was only counted.
    QCoro::Task<bool> logStatusChange(PaymentStatusPoll poll);

    // The rows due for upload (pending, and final or idle for 10 minutes), oldest first, at
    // most 20. Errors reach the caller.
    QCoro::Task<DbResult<std::vector<PaymentTransactionLog>>> pending();
    QCoro::Task<DbResult<qint64>> pendingCount();
    // Marks the acknowledged rows of `sent` synced now; a row changed since it was read for the
    // upload stays pending. The number marked. Errors reach the caller.
    QCoro::Task<DbResult<qint64>> markSynced(std::vector<PaymentTransactionLog> sent, QStringList acknowledgedLogIds);
    // Deletes uploaded final rows that started over a day ago and keeps the table within
    // 5000 rows (deleting only uploaded final rows). The number deleted; 0 after a reported error.
    QCoro::Task<qint64> purgeOldSynced();

    // One page (60 rows) of the log screen, newest first; an empty list after a reported error.
    QCoro::Task<std::vector<PaymentTransactionLog>> recent(std::optional<PaymentGateway> gateway, QString search,
                                                          std::optional<PaymentLogStatusFilter> filter, int offset = 0);
    static std::pair<QString, DbArgs> statusPredicate(PaymentLogStatusFilter filter);

    // Drops the poll bookkeeping of `txnId` (a terminal cancel): the next poll is written
    // whatever it repeats.
    void forgetPollState(const QString& txnId);

    // Completes once every write chained so far has run (tests, shutdown).
    QCoro::Task<> drain();

private:
    using PaymentLogStep = records::logs::PaymentLogStep;
    struct Chain {
        quint64 seq = 0;
        QFuture<void> tail;
    };

    // Runs `work` behind the writes already chained for `txnId`, whether they succeeded or not.
    QCoro::Task<> serialize(QString txnId, std::function<QCoro::Task<>()> work);
    QCoro::Task<> apply(QString txnId, PaymentLogStep step, PaymentLogEvent event, PaymentGateway gateway,
                        PaymentLogOperation operation, PaymentLogEntry entry);
    QCoro::Task<> flushRepeats(QString txnId);
    // Takes the pending repeat count of `txnId` out of the bookkeeping: the count and the
    // time of the latest repeat.
    std::pair<qint64, std::optional<qint64>> takeRepeats(const QString& txnId);

    data::PaymentLogRepository repository_;
    std::map<QString, Chain> pendingWrites_;
    quint64 nextSeq_ = 0;
    std::map<QString, QString> lastStatusKey_;
    std::map<QString, qint64> repeatCount_;
    std::map<QString, qint64> lastRepeatAt_;
    std::map<QString, qint64> lastWriteAt_;
};

// The logging context of one payment flow, made by the flow that talks to the terminal and
// handed to its client. The client sets `gatewayTxnId` once the terminal session exists.
struct PaymentLogContext {
    PaymentGateway gateway = PaymentGateway::pos;
    QString correlationId;
    QString orderId;
    std::optional<double> amount;
    QString terminalId;
    QString gatewayTxnId;
    PaymentLogService* service = nullptr;  // the till's log (null: nothing is written)

    // `PaymentLogService::log` with this context's gateway, transaction id, order id and
    // terminal id, the entry's amount or else the context's, and the entry's gateway
    // transaction id or else the context's. The entry's correlation, order and terminal ids are
    // not used.
    QCoro::Task<> log(PaymentLogEvent event, PaymentLogOperation operation, PaymentLogEntry entry = {}) const;
    // `PaymentLogService::logStatusChange` with this context's gateway, transaction id, order
    // id and gateway transaction id, and operation STATUS.
    QCoro::Task<bool> logStatusChange(PaymentStatusPoll poll) const;

};

}  // namespace tabrune::paymentlog
