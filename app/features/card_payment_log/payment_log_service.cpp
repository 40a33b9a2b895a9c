#include "features/card_payment_log/payment_log_service.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "domain/entities/record/record.h"
#include "features/card_payment_log/payment_log_redactor.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QUuid>

#include <cmath>

namespace tabrune::paymentlog {

using namespace records::logs;
using data::PaymentLogRepository;
using records::Text;

namespace {

namespace col = db::PaymentTransactionLogs;

QLatin1String n(const char* name) { return QLatin1String(name); }

Text given(const QString& text) { return text.isEmpty() ? Text() : Text(text); }

bool present(const Text& text) { return text && !text->isEmpty(); }

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString writeTag(const QString& txnId) { return QStringLiteral("PaymentLogService write [") + txnId + QLatin1Char(']'); }

bool isPurchaseOrRefund(PaymentLogOperation op)
{
    return op == PaymentLogOperation::purchase || op == PaymentLogOperation::refund;
}

PaymentBackendUpdateStatus backendUpdateOf(PaymentLogEvent event)
{
    return !isFinal(event) || event == PaymentLogEvent::approved ? PaymentBackendUpdateStatus::ok
                                                                  : PaymentBackendUpdateStatus::failed;
}

// Everything one write needs, taken on the UI thread before the write goes to the worker.
struct StepInput {
    PaymentLogStep step;
    PaymentLogEvent event = PaymentLogEvent::response;
    PaymentGateway gateway = PaymentGateway::pos;
    PaymentLogOperation operation = PaymentLogOperation::status;
    PaymentLogEntry entry;
    QString txnId;
    QString newLogId;
    qint64 repeats = 0;
    std::optional<qint64> lastRepeatAt;
    QString employeeUuid;
    QString employeeName;
    QString deviceId;
    QString deviceName;
};

// The steps with `count` collapsed polls folded into the last one.
std::vector<PaymentLogStep> withRepeats(std::vector<PaymentLogStep> steps, qint64 count,
                                        std::optional<qint64> lastRepeatAt)
{
    if (count <= 0 || steps.empty())
        return steps;
    PaymentLogStep& last = steps.back();
    const qint64 lastAt = lastRepeatAt ? *lastRepeatAt : last.lastAt.value_or(last.at);
    last = last.copyWith(lastAt, last.repeatCount + count);
    return steps;
}

qint64 weightOf(const std::vector<PaymentLogStep>& steps)
{
    qint64 weight = 0;
    for (const PaymentLogStep& s : steps)
        weight += s.requestPayload.value_or(QString()).size() + s.responsePayload.value_or(QString()).size() + 120;
    return weight;
}

// Keeps a step list within the weight and count limits: payloads go first (middle steps
// before the first and the last two), then middle steps are replaced by one marker.
std::vector<PaymentLogStep> trim(std::vector<PaymentLogStep> steps)
{
    const auto dropPayloads = [&steps](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && weightOf(steps) > PaymentLogService::kMaxStepsWeight; ++i)
            if (steps[i].hasPayload())
                steps[i] = steps[i].copyWith(std::nullopt, std::nullopt, true);
    };
    if (weightOf(steps) > PaymentLogService::kMaxStepsWeight && steps.size() > 3)
        dropPayloads(1, steps.size() - 2);
    if (weightOf(steps) > PaymentLogService::kMaxStepsWeight)
        dropPayloads(0, steps.size());
    const std::size_t count = steps.size();
    if (count > static_cast<std::size_t>(PaymentLogService::kMaxSteps)) {
        constexpr std::size_t head = 10;
        constexpr std::size_t tail = 49;
        const std::size_t omitted = count - head - tail;
        PaymentLogStep marker;
        marker.operation = PaymentLogOperation::status;
        marker.event = PaymentLogEvent::response;
        marker.at = steps[head].at;
        marker.lastAt = steps[count - tail - 1].at;
        marker.repeatCount = static_cast<qint64>(omitted);
        marker.statusText = QStringLiteral("… %1 step(s) omitted — log limit reached").arg(omitted);
        std::vector<PaymentLogStep> kept(steps.begin(), steps.begin() + head);
        kept.push_back(marker);
        kept.insert(kept.end(), steps.end() - tail, steps.end());
        steps = std::move(kept);
    }
    return steps;
}

PaymentLogRepository::RowWrite insertRow(const StepInput& in, const std::optional<PaymentTxnStatus>& candidate)
{
    const PaymentLogEntry& e = in.entry;
    PaymentTransactionLog r;
    r.logId = in.newLogId;
    r.txnId = in.txnId;
    r.gateway = in.gateway;
    r.operation = isPurchaseOrRefund(in.operation) ? in.operation : PaymentLogOperation::purchase;
    r.status = candidate.value_or(PaymentTxnStatus::inProgress);
    r.startedAt = in.step.at;
    r.updatedAt = in.step.at;
    if (candidate)
        r.completedAt = in.step.at;
    r.gatewayTxnId = given(e.gatewayTxnId);
    r.authCode = given(e.authCode);
    r.stan = given(e.stan);
    r.orderId = given(e.orderId);
    r.amount = e.amount;
    r.surchargeAmount = e.surchargeAmount;
    r.terminalId = given(e.terminalId);
    r.lastStatusText = given(e.resultText);
    r.resultText = given(e.resultText);
    r.resultCode = given(e.resultCode);
    r.failureReason = given(e.failureReason);
    if (in.operation == PaymentLogOperation::backendUpdate) {
        r.backendUpdate = backendUpdateOf(in.event);
        r.backendFailureReason = given(e.failureReason);
    }
    r.steps = trim({in.step});
    r.employeeUuid = in.employeeUuid;
    r.employeeName = in.employeeName;
    r.deviceId = in.deviceId;
    r.deviceName = in.deviceName;
    return {PaymentLogRepository::RowWrite::Kind::insert, r.toMap()};
}

PaymentLogRepository::RowWrite updateRow(const PaymentTransactionLog& stored, const StepInput& in,
                                         const std::optional<PaymentTxnStatus>& candidate)
{
    const PaymentLogEntry& e = in.entry;
    std::vector<PaymentLogStep> steps = stored.steps;
    if (present(stored.unreadableStepsText)) {
        // Steps written by something that could not be read back: kept as evidence, not dropped.
        PaymentLogStep kept;
        kept.at = stored.startedAt;
        kept.statusText = QStringLiteral("earlier steps could not be read");
        kept.responsePayload = PaymentLogRedactor::redact(*stored.unreadableStepsText);
        steps.push_back(kept);
    }
    steps = withRepeats(std::move(steps), in.repeats, in.lastRepeatAt);
    steps.push_back(in.step);
    steps = trim(std::move(steps));

    const bool replaces = candidate && outranks(*candidate, stored.status);
    const PaymentTxnStatus status = replaces ? *candidate : stored.status;
    const bool refresh = replaces || (stored.status == PaymentTxnStatus::inProgress &&
                                      in.operation != PaymentLogOperation::status &&
                                      in.operation != PaymentLogOperation::teardown);
    DbValues v;
    v.set(n(col::UpdatedAt), QString::number(in.step.at));
    v.set(n(col::Steps), PaymentTransactionLog::encodeSteps(steps));
    v.set(n(col::StepCount), static_cast<qint64>(steps.size()));
    v.set(n(col::Status), records::wireText(status));
    if (replaces)
        v.set(n(col::CompletedAt), QString::number(in.step.at));
    if (isPurchaseOrRefund(in.operation) && !isPurchaseOrRefund(stored.operation))
        v.set(n(col::Operation), records::wireText(in.operation));
    if (present(in.step.statusText))
        v.set(n(col::LastStatusText), *in.step.statusText);
    if (refresh && !e.resultCode.isEmpty())
        v.set(n(col::ResultCode), e.resultCode);
    if (refresh && !e.resultText.isEmpty())
        v.set(n(col::ResultText), e.resultText);
    if (refresh && in.operation != PaymentLogOperation::backendUpdate && !e.failureReason.isEmpty())
        v.set(n(col::FailureReason), e.failureReason);
    if (in.operation == PaymentLogOperation::backendUpdate) {
        v.set(n(col::BackendUpdate), records::wireText(backendUpdateOf(in.event)));
        if (!e.failureReason.isEmpty())
            v.set(n(col::BackendFailureReason), e.failureReason);
    }
    const auto changed = [&v](const char* column, const QString& value, const Text& storedValue) {
        if (!value.isEmpty() && storedValue.value_or(QString()) != value)
            v.set(n(column), value);
    };
    changed(col::OrderId, e.orderId, stored.orderId);
    changed(col::TerminalId, e.terminalId, stored.terminalId);
    changed(col::GatewayTxnId, e.gatewayTxnId, stored.gatewayTxnId);
    changed(col::AuthCode, e.authCode, stored.authCode);
    changed(col::Stan, e.stan, stored.stan);
    if (e.amount && (replaces || !stored.amount))
        v.set(n(col::Amount), *e.amount);
    if (e.surchargeAmount && (*e.surchargeAmount != 0.0 || std::isnan(*e.surchargeAmount) || !stored.surchargeAmount))
        v.set(n(col::SurchargeAmount), *e.surchargeAmount);
    v.set(n(col::SyncStatus), QStringLiteral("PENDING"));
    v.set(n(col::SyncedAt), DbValue());
    return {PaymentLogRepository::RowWrite::Kind::update, v};
}

PaymentLogRepository::RowWrite decideStep(const std::optional<PaymentTransactionLog>& stored, const StepInput& in)
{
    // Built by assignment and passed by reference: GCC's optimiser otherwise reads the payload of
    // an empty optional through the conditional and warns.
    std::optional<PaymentTxnStatus> candidate;
    if (settlesTransaction(in.operation))
        candidate = paymentTxnStatusFromEvent(in.event);
    return stored ? updateRow(*stored, in, candidate) : insertRow(in, candidate);
}

}  // namespace

PaymentLogService::PaymentLogService(DatabaseHelper& helper) : repository_(helper) {}

QCoro::Task<> PaymentLogService::log(PaymentLogEvent event, PaymentGateway gateway, PaymentLogOperation operation,
                                     PaymentLogEntry entry)
{
    QString id = entry.correlationId;
    try {
        if (id.isEmpty())
            id = QStringLiteral("LOCAL-") + newUuid().left(8).toUpper();
        PaymentLogStep step;
        step.operation = operation;
        step.event = event;
        step.at = Clock::instance().nowMs();
        step.statusText = given(entry.resultText);
        step.resultCode = given(entry.resultCode);
        step.failureReason = given(entry.failureReason);
        if (entry.httpStatus)
            step.httpStatus = *entry.httpStatus;
        step.durationMs = entry.durationMs;
        if (operation != PaymentLogOperation::status && operation != PaymentLogOperation::teardown)
            step.requestPayload = given(PaymentLogRedactor::redact(entry.requestPayload));
        step.responsePayload = given(PaymentLogRedactor::redact(entry.responsePayload));
        entry.correlationId = id;
        std::function<QCoro::Task<>()> work = [this, id, step, event, gateway, operation, entry]() {
            return apply(id, step, event, gateway, operation, entry);
        };
        co_await serialize(id, std::move(work));
        if (isFinal(event) && settlesTransaction(operation))
            forgetPollState(id);
    } catch (const std::exception& error) {
        AppErrors::report(error, writeTag(id), ErrorSeverity::recoverable);
    }
}

QCoro::Task<bool> PaymentLogService::logStatusChange(PaymentStatusPoll poll)
{
    const qint64 now = Clock::instance().nowMs();
    const QString id = poll.correlationId;
    const auto key = lastStatusKey_.find(id);
    if (!id.isEmpty() && key != lastStatusKey_.end() && key->second == poll.statusKey) {
        repeatCount_[id] += 1;
        lastRepeatAt_[id] = now;
        const auto written = lastWriteAt_.find(id);
        const qint64 lastWrite = written == lastWriteAt_.end() ? 0 : written->second;
        if (now - lastWrite >= kRepeatFlushMs) {
            lastWriteAt_[id] = now;
            std::function<QCoro::Task<>()> work = [this, id]() { return flushRepeats(id); };
            co_await serialize(id, std::move(work));
        }
        co_return false;
    }
    if (lastStatusKey_.size() >= static_cast<std::size_t>(kMaxTrackedPolls)) {
        lastStatusKey_.clear();
        repeatCount_.clear();
        lastRepeatAt_.clear();
        lastWriteAt_.clear();
    }
    if (!id.isEmpty()) {
        lastStatusKey_[id] = poll.statusKey;
        lastWriteAt_[id] = now;
    }
    PaymentLogEntry entry;
    entry.correlationId = id;
    entry.durationMs = poll.durationMs;
    entry.failureReason = poll.failureReason;
    entry.gatewayTxnId = poll.gatewayTxnId;
    entry.httpStatus = poll.httpStatus;
    entry.orderId = poll.orderId;
    entry.responsePayload = poll.responsePayload;
    entry.resultCode = poll.resultCode;
    entry.resultText = poll.resultText;
    co_await log(poll.event, poll.gateway, poll.operation, std::move(entry));
    co_return true;
}

QCoro::Task<> PaymentLogService::serialize(QString txnId, std::function<QCoro::Task<>()> work)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const quint64 seq = ++nextSeq_;
    std::optional<QFuture<void>> previous;
    if (auto it = pendingWrites_.find(txnId); it != pendingWrites_.end())
        previous = it->second.tail;
    pendingWrites_[txnId] = Chain{seq, promise->future()};
    if (previous && !previous->isFinished()) {
        QFuture<void> before = *previous;
        co_await before;
    }
    try {
        auto task = work();
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppErrors::report(error, writeTag(txnId), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown failure"), {}, writeTag(txnId), ErrorSeverity::recoverable);
    }
    promise->finish();
    if (auto it = pendingWrites_.find(txnId); it != pendingWrites_.end() && it->second.seq == seq)
        pendingWrites_.erase(it);
}

QCoro::Task<> PaymentLogService::apply(QString txnId, PaymentLogStep step, PaymentLogEvent event,
                                       PaymentGateway gateway, PaymentLogOperation operation, PaymentLogEntry entry)
{
    const Session& session = Session::instance();
    StepInput in;
    in.step = std::move(step);
    in.event = event;
    in.gateway = gateway;
    in.operation = operation;
    in.entry = std::move(entry);
    in.txnId = txnId;
    in.newLogId = newUuid();
    const auto repeats = takeRepeats(txnId);
    in.repeats = repeats.first;
    in.lastRepeatAt = repeats.second;
    in.employeeUuid = session.employeeUuid;
    in.employeeName = session.employeeFullName();
    in.deviceId = session.serverDeviceId;
    in.deviceName = session.deviceName;
    PaymentLogRepository::Decide decide = [in](const std::optional<PaymentTransactionLog>& stored) {
        return decideStep(stored, in);
    };
    const DbStatus done = co_await repository_.writeByTxnId(txnId, std::move(decide));
    if (!done)
        AppErrors::report(done.error().message, {}, writeTag(txnId), ErrorSeverity::recoverable);
}

QCoro::Task<> PaymentLogService::flushRepeats(QString txnId)
{
    const auto found = repeatCount_.find(txnId);
    if (found == repeatCount_.end() || found->second == 0)
        co_return;
    const auto repeats = takeRepeats(txnId);
    const qint64 now = Clock::instance().nowMs();
    PaymentLogRepository::Decide decide = [repeats, now](const std::optional<PaymentTransactionLog>& stored) {
        PaymentLogRepository::RowWrite write;
        if (!stored || stored->steps.empty())
            return write;  // nothing to fold into: the count is dropped
        write.kind = PaymentLogRepository::RowWrite::Kind::update;
        const auto steps = withRepeats(stored->steps, repeats.first, repeats.second);
        write.values.set(n(col::Steps), PaymentTransactionLog::encodeSteps(steps));
        write.values.set(n(col::UpdatedAt), QString::number(now));
        return write;
    };
    const DbStatus done = co_await repository_.writeByTxnId(txnId, std::move(decide));
    if (!done)
        AppErrors::report(done.error().message, {}, writeTag(txnId), ErrorSeverity::recoverable);
}

std::pair<qint64, std::optional<qint64>> PaymentLogService::takeRepeats(const QString& txnId)
{
    qint64 count = 0;
    if (auto it = repeatCount_.find(txnId); it != repeatCount_.end()) {
        count = it->second;
        repeatCount_.erase(it);
    }
    std::optional<qint64> lastAt;
    if (auto it = lastRepeatAt_.find(txnId); it != lastRepeatAt_.end())
        lastAt = it->second;
    return {count, lastAt};
}

void PaymentLogService::forgetPollState(const QString& txnId)
{
    lastStatusKey_.erase(txnId);
    repeatCount_.erase(txnId);
    lastRepeatAt_.erase(txnId);
    lastWriteAt_.erase(txnId);
}

QCoro::Task<> PaymentLogService::drain()
{
    std::vector<QFuture<void>> tails;
    for (const auto& [id, chain] : pendingWrites_)
        tails.push_back(chain.tail);
    for (QFuture<void>& tail : tails)
        if (!tail.isFinished())
            co_await tail;
}

QCoro::Task<DbResult<std::vector<PaymentTransactionLog>>> PaymentLogService::pending()
{
    const qint64 cutoff = Clock::instance().nowMs() - kIdleBeforeUploadMs;
    co_return co_await repository_.pending(cutoff, kPendingBatch);
}

QCoro::Task<DbResult<qint64>> PaymentLogService::pendingCount()
{
    const qint64 cutoff = Clock::instance().nowMs() - kIdleBeforeUploadMs;
    co_return co_await repository_.pendingCount(cutoff);
}

QCoro::Task<DbResult<qint64>> PaymentLogService::markSynced(std::vector<PaymentTransactionLog> sent,
                                                           QStringList acknowledgedLogIds)
{
    std::vector<PaymentLogRepository::SentRow> rows;
    for (const PaymentTransactionLog& row : sent)
        if (acknowledgedLogIds.contains(row.logId))
            rows.push_back({row.logId, QString::fromStdString(row.toJson().dump())});
    if (rows.empty())
        co_return qint64(0);
    const qint64 now = Clock::instance().nowMs();
    co_return co_await repository_.markSynced(std::move(rows), now);
}

QCoro::Task<qint64> PaymentLogService::purgeOldSynced()
{
    const qint64 cutoff = Clock::instance().nowMs() - kPurgeAfterMs;
    const DbResult<qint64> purged = co_await repository_.purgeOldSynced(cutoff, kRowCeiling);
    if (!purged) {
        AppErrors::report(purged.error().message, {}, QStringLiteral("PaymentLogService.purgeOldSynced"),
                          ErrorSeverity::recoverable);
        co_return 0;
    }
    co_return *purged;
}

QCoro::Task<std::vector<PaymentTransactionLog>> PaymentLogService::recent(std::optional<PaymentGateway> gateway,
                                                                         QString search,
                                                                         std::optional<PaymentLogStatusFilter> filter,
                                                                         int offset)
{
    const auto rows = co_await repository_.recent(gateway, search, filter, offset, kPageSize);
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("PaymentLogService.recent"), ErrorSeverity::recoverable);
        co_return std::vector<PaymentTransactionLog>();
    }
    co_return *rows;
}

std::pair<QString, DbArgs> PaymentLogService::statusPredicate(PaymentLogStatusFilter filter)
{
    return PaymentLogRepository::statusPredicate(filter);
}

// ---------------------------------------------------------------------------------------

QCoro::Task<> PaymentLogContext::log(PaymentLogEvent event, PaymentLogOperation operation, PaymentLogEntry entry) const
{
    if (!service)
        return []() -> QCoro::Task<> { co_return; }();
    entry.correlationId = correlationId;
    entry.orderId = orderId;
    entry.terminalId = terminalId;
    if (!entry.amount)
        entry.amount = amount;
    if (entry.gatewayTxnId.isEmpty())
        entry.gatewayTxnId = gatewayTxnId;
    return service->log(event, gateway, operation, std::move(entry));
}

QCoro::Task<bool> PaymentLogContext::logStatusChange(PaymentStatusPoll poll) const
{
    if (!service)
        return []() -> QCoro::Task<bool> { co_return false; }();
    poll.gateway = gateway;
    poll.correlationId = correlationId;
    poll.orderId = orderId;
    poll.gatewayTxnId = gatewayTxnId;
    poll.operation = PaymentLogOperation::status;
    return service->logStatusChange(std::move(poll));
}

}  // namespace tabrune::paymentlog
