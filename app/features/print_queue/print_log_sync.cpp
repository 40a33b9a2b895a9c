#include "features/print_queue/print_log_sync.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"
#include "data/repositories/print_job_repository.h"
#include "domain/entities/record/json_value.h"
#include "features/print_queue/print_queue_worker.h"

#include <QDebug>
#include <QSet>

namespace tabrune::kitchen {

namespace {

Json cell(const DbValue& v)
{
    switch (v.type()) {
    case DbValue::Type::Null:
        return nullptr;
    case DbValue::Type::Integer:
        return static_cast<std::int64_t>(v.toInt());
    case DbValue::Type::Real:
        return v.toDouble();
    case DbValue::Type::Text:
        return v.toString().toStdString();
    case DbValue::Type::Blob:
        return nullptr;
    }
    return nullptr;
}

const char* outcomeName(SyncOutcome o)
{
    static const char* names[] = {"idle", "uploaded", "partial", "deferred", "offline", "retryable", "permanent"};
    return names[static_cast<int>(o)];
}

QStringList idsIn(const Json& packet, const char* key, const QSet<QString>& sent)
{
    QStringList out;
    if (!packet.is_object() || !packet.contains(key) || !packet[key].is_array())
        return out;
    for (const Json& id : packet[key])
        if (id.is_string()) {
            const QString text = QString::fromStdString(id.get<std::string>());
            if (sent.contains(text) && !out.contains(text))
                out << text;
        }
    return out;
}

}  // namespace

QString SyncCycleResult::toString() const
{
    QString text = QStringLiteral("SyncCycleResult(%1, uploaded %2/%3 in %4 batch(es), purged %5")
                       .arg(QLatin1String(outcomeName(outcome)))
                       .arg(uploaded)
                       .arg(attempted)
                       .arg(batches)
                       .arg(purged);
    if (rejected > 0)
        text += QStringLiteral(", set aside %1").arg(rejected);
    if (message)
        text += QStringLiteral(" — ") + *message;
    return text + QLatin1Char(')');
}

Json printLogEntryJson(const DbRow& row)
{
    auto v = [&row](const char* column) { return cell(row.value(QLatin1String(column))); };
    Json j = Json::object();
    j["jobId"] = v("JobId");
    j["parentJobId"] = v("ParentJobId");
    j["restaurantId"] = v("RestaurantId");
    j["storeId"] = v("StoreId");
    j["orderId"] = v("OrderId");
    j["backendOrderId"] = v("BackendOrderId");
    j["kotId"] = v("KOTId");
    j["tableId"] = v("TableId");
    j["tokenNo"] = v("TokenNo");
    j["posId"] = v("PosId");
    j["deviceId"] = v("DeviceId");
    j["deviceName"] = v("DeviceName");
    j["appVersion"] = v("AppVersion");
    j["printerId"] = v("PrinterId");
    j["printerName"] = v("PrinterName");
    j["printerIp"] = v("PrinterIP");
    j["printerPort"] = v("PrinterPort");
    j["printerType"] = v("PrinterType");
    const QString printType = row.value(QStringLiteral("PrintType")).toString();
    const bool receipt = printType == QLatin1String("BOT") &&
                         row.value(QStringLiteral("EncoderName")).toString() == QLatin1String("partial_payment_receipt");
    j["printType"] = receipt ? Json("Payment Receipt") : v("PrintType");
    const DbValue payload = row.value(QStringLiteral("Payload"));
    const QByteArray bytes = payload.blob().value_or(QByteArray());
    j["payloadBase64"] = bytes.isEmpty() ? Json(nullptr) : Json(bytes.toBase64().toStdString());
    j["payloadSize"] = v("PayloadSize");
    j["copies"] = v("Copies");
    j["copiesPrinted"] = v("CopiesPrinted");
    j["itemIds"] = v("ItemIds");
    Json lines = nullptr;
    const JsonReadResult read = readBoundedJson(row.value(QStringLiteral("PrintedLines")).toString().toUtf8());
    if (read && read->is_array()) {
        lines = Json::array();
        for (const Json& l : *read)
            lines.push_back(records::jsonText(l).toStdString());
    }
    j["printedLines"] = lines;
    j["posOrderId"] = v("PosOrderId");
    j["status"] = v("Status");
    j["createdAtTimeStamp"] = v("CreatedAt");
    j["processingAtTimeStamp"] = v("ProcessingAt");
    j["printedAtTimeStamp"] = v("PrintedAt");
    j["completedAtTimeStamp"] = v("CompletedAt");
    j["updatedAtTimeStamp"] = v("UpdatedAt");
    j["connectionTimeMs"] = v("ConnectionTimeMs");
    j["sendTimeMs"] = v("SendTimeMs");
    j["totalDurationMs"] = v("TotalDurationMs");
    const DbValue connected = row.value(QStringLiteral("SocketConnected"));
    j["socketConnected"] = connected.isNull() ? Json(nullptr) : Json(connected.toInt() == 1);
    j["bytesSent"] = v("BytesSent");
    j["errorCode"] = v("ErrorCode");
    j["errorMessage"] = v("ErrorMessage");
    j["failureReason"] = v("FailureReason");
    j["remarks"] = v("Remarks");
    j["createdBy"] = v("CreatedBy");
    j["employeeName"] = v("EmployeeName");
    j["actionType"] = v("ActionType");
    return j;
}

PrintLogSyncResponse readPrintLogAnswer(const ApiResponse& answer, const QStringList& sent)
{
    PrintLogSyncResponse r;
    const int status = answer.statusCode;
    if (status >= 400 && status < 500) {
        r.retryable = false;
        r.message = QStringLiteral("HTTP %1").arg(status);
        return r;
    }
    if (status < 200 || status >= 300 || !answer.status) {
        r.message = answer.message.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : answer.message;
        return r;
    }
    const QSet<QString> ids(sent.begin(), sent.end());
    r.acceptedIds = idsIn(answer.data, "acceptedJobIds", ids);
    r.rejectedIds = idsIn(answer.data, "rejectedJobIds", ids);
    for (const QString& id : r.acceptedIds)
        r.rejectedIds.removeAll(id);
    if (r.acceptedIds.isEmpty() && r.rejectedIds.isEmpty())
        r.message = QStringLiteral("HTTP %1 acknowledged no job ids").arg(status);
    return r;
}

PrintLogSyncService::PrintLogSyncService(DatabaseHelper& helper) : helper_(helper)
{
    upload = [](Json body) -> QCoro::Task<ApiResponse> { return LogUploadApi::instance().syncPrintLogs(std::move(body)); };
    online = [] { return NetworkGate::instance() && NetworkGate::instance()->isOpen.get(); };
    printWorkerBusy = [] {
        auto* worker = Container::instance().find<PrintQueueWorker>();
        return worker && worker->activeLanes() > 0;
    };
}

QCoro::Task<int> PrintLogSyncService::purge()
{
    data::PrintJobRepository repo(helper_);
    const QDateTime cutoff = Clock::instance().now().addMSecs(-kRetentionMs);
    const auto purged = co_await repo.purgeSyncedBefore(cutoff);
    if (!purged) {
        AppErrors::report(purged.error().message, {}, QStringLiteral("PrintLogSyncService._purge"), ErrorSeverity::recoverable);
        co_return 0;
    }
    if (*purged > 0)
        qDebug().noquote() << QStringLiteral("[LOGSYNC] purged %1 synced log(s) older than %2").arg(*purged).arg(cutoff.toMSecsSinceEpoch());
    co_return static_cast<int>(*purged);
}

QCoro::Task<SyncCycleResult> PrintLogSyncService::uploadBatches(int maxBatches, bool deferToPrinter)
{
    SyncCycleResult result;
    data::PrintJobRepository repo(helper_);
    for (int batch = 0; batch < maxBatches; ++batch) {
        if (deferToPrinter && batch > 0 && printWorkerBusy && printWorkerBusy()) {
            qDebug().noquote() << QStringLiteral("[LOGSYNC] print worker became busy — stopping after %1").arg(result.batches);
            break;
        }
        const auto rows = co_await repo.pendingSyncRows();
        if (!rows)
            throw std::runtime_error(rows.error().message.toStdString());
        if (rows->empty())
            break;
        Json logs = Json::array();
        QStringList sent;
        for (const DbRow& row : *rows) {
            logs.push_back(printLogEntryJson(row));
            sent << row.value(QStringLiteral("JobId")).toString();
        }
        Json body = Json::object();
        body["logs"] = std::move(logs);
        auto call = upload(std::move(body));
        const ApiResponse answer = co_await std::move(call);
        const PrintLogSyncResponse response = readPrintLogAnswer(answer, sent);
        const QDateTime now = Clock::instance().now();
        if (!response.acceptedIds.isEmpty()) {
            const DbStatus marked = co_await repo.markSynced(response.acceptedIds, now);
            if (!marked)
                throw std::runtime_error(marked.error().message.toStdString());
        }
        if (!response.rejectedIds.isEmpty()) {
            const DbStatus aside = co_await repo.markSyncRejected(response.rejectedIds, now);
            if (!aside)
                throw std::runtime_error(aside.error().message.toStdString());
            AppErrors::report(QStringLiteral("print-log upload: %1 row(s) refused by the back office and set aside")
                                  .arg(response.rejectedIds.size()),
                              {}, QStringLiteral("PrintLogSyncService.rejectedRows"), ErrorSeverity::recoverable);
        }
        result.uploaded += response.acceptedIds.size();
        result.rejected += response.rejectedIds.size();
        result.attempted += sent.size();
        result.batches += 1;
        const int answered = response.acceptedIds.size() + response.rejectedIds.size();
        if (answered < sent.size()) {
            result.message = response.message;
            if (answered > 0)
                result.outcome = SyncOutcome::partial;
            else if (!response.retryable) {
                AppErrors::report(QStringLiteral("print-log upload permanently rejected: %1")
                                      .arg(response.message.value_or(QString())),
                                  {}, QStringLiteral("PrintLogSyncService.permanentRejection"), ErrorSeverity::recoverable);
                result.outcome = SyncOutcome::permanent;
            } else
                result.outcome = SyncOutcome::retryable;
            co_return result;
        }
    }
    result.outcome = result.attempted > 0 ? SyncOutcome::uploaded : SyncOutcome::idle;
    co_return result;
}

QCoro::Task<SyncCycleResult> PrintLogSyncService::runOnce()
{
    QString failure;
    SyncCycleResult result;
    try {
        auto cycle = runOnceImpl();
        result = co_await std::move(cycle);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintLogSyncService.runOnce"), ErrorSeverity::recoverable);
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty())
        co_return result;
    SyncCycleResult r{SyncOutcome::retryable};
    r.message = failure;
    co_return r;
}

QCoro::Task<SyncCycleResult> PrintLogSyncService::runOnceImpl()
{
    {
        if (printWorkerBusy && printWorkerBusy())
            co_return SyncCycleResult{SyncOutcome::deferred};
        const int purged = co_await purge();
        if (online && !online()) {
            SyncCycleResult r{SyncOutcome::offline};
            r.purged = purged;
            co_return r;
        }
        SyncCycleResult r = co_await uploadBatches(kMaxBatchesPerCycle, true);
        r.purged = purged;
        if (r.outcome == SyncOutcome::uploaded)
            qDebug().noquote() << "[LOGSYNC] " + r.toString();
        co_return r;
    }
}

QCoro::Task<SyncCycleResult> PrintLogSyncService::flushAll()
{
    if (online && !online())
        co_return SyncCycleResult{SyncOutcome::offline};
    SyncCycleResult r = co_await uploadBatches(200, false);
    qDebug().noquote() << "[LOGSYNC] flush before logout: " + r.toString();
    co_return r;
}

PrintLogSyncWorker::PrintLogSyncWorker(DatabaseHelper& helper) : service_(helper) {}

PrintLogSyncWorker::~PrintLogSyncWorker()
{
    *alive_ = false;
    stop();
}

qint64 PrintLogSyncWorker::backoffMs(int attempt)
{
    const int a = std::clamp(attempt, 0, 30);
    const qint64 full = std::min<qint64>(30000LL << std::min(a, 16), 1800000);
    const qint64 half = full / 2;
    return half + (half > 0 ? RandomSource::instance().nextBounded(static_cast<quint32>(half + 1)) : 0);
}

void PrintLogSyncWorker::start()
{
    if (started_)
        return;
    started_ = true;
    arm(60000);  // the first cycle a minute after start
}

void PrintLogSyncWorker::stop()
{
    started_ = false;
    timer_.reset();
}

void PrintLogSyncWorker::arm(qint64 ms)
{
    auto alive = alive_;
    timer_ = Clock::instance().startTimer(ms, [this, alive] {
        if (*alive && started_)
            cycle();
    });
}

QCoro::Task<> PrintLogSyncWorker::cycle()
{
    if (running_ || !started_)
        co_return;
    running_ = true;
    auto alive = alive_;
    const SyncCycleResult r = co_await service_.runOnce();
    if (!*alive)
        co_return;
    qint64 next = 60000;
    switch (r.outcome) {
    case SyncOutcome::idle:
    case SyncOutcome::uploaded:
    case SyncOutcome::partial:
        attempt_ = 0;
        break;
    case SyncOutcome::deferred:
    case SyncOutcome::offline:
        break;
    case SyncOutcome::retryable:
        next = backoffMs(++attempt_);
        break;
    case SyncOutcome::permanent:
        ++attempt_;
        next = 3600000;
        break;
    }
    running_ = false;
    if (started_)
        arm(next);
}

}  // namespace tabrune::kitchen
