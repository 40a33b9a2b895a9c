/*
 * Works through a fixed table whose rows pair a status text with two plain functions, one that
 * starts a log's flush and one that words its result. flushLogsForUpSync awaits each flush before
 * it starts the next and catches its exceptions inside the loop. Small adapters give the differing
 * workers one signature: five take their worker from RunningLogUploads, the account log takes its
 * service from a pointer of its own.
 */
#include "features/order_sync/up_sync_logs.h"

#include "core/errors/app_errors.h"
#include "features/accounts/account_log_sync.h"
#include "features/cashup/cash_up_log.h"
#include "features/event_log/event_log_sync.h"
#include "features/kds_log/kds_log_sync.h"
#include "features/card_payment_log/payment_log_sync.h"
#include "features/print_queue/print_log_sync.h"
#include "features/store_data_sync/sync_controller.h"

#include <QDebug>

#include <functional>

namespace tabrune::order_sync {

namespace {

// The members are plain function pointers, so a new row needs a function without captures. Both
// sources go to each flush, which ignores the one it has no use for.
struct LogFlush {
    const char* status;
    const char* prefix;
    // Read as Latin-1, while status and prefix are read as UTF-8 for the emoji; keep it ASCII.
    const char* tag;
    QCoro::Task<logupload::LogUploadResult> (*flush)(accounts::AccountLogSyncService* accountLog, const RunningLogUploads& running);
    QString (*text)(const logupload::LogUploadResult&);
};

QString printText(const logupload::LogUploadResult& r) { return r.toString(); }
QString paymentText(const logupload::LogUploadResult& r) { return r.summary(paymentlog::PaymentLogSyncService::kSummaryLabel); }

// No coroutine: it hands on the worker's own task. A null pointer is passed on as it is.
QCoro::Task<logupload::LogUploadResult> flushPrint(accounts::AccountLogSyncService*, const RunningLogUploads& running)
{
    return kitchen::PrintLogSyncWorker::flushBeforeLogout(running.print);
}
QString eventText(const logupload::LogUploadResult& r) { return r.summary(eventlog::FirebaseEventLogSyncService::kSummaryLabel); }

QCoro::Task<logupload::LogUploadResult> flushEvents(accounts::AccountLogSyncService*, const RunningLogUploads& running)
{
    return eventlog::FirebaseEventLogSyncWorker::flushBeforeLogout(running.events);
}
QCoro::Task<logupload::LogUploadResult> flushPayment(accounts::AccountLogSyncService*, const RunningLogUploads& running)
{
    return paymentlog::PaymentLogSyncWorker::flushBeforeLogout(running.payments);
}
QString kdsText(const logupload::LogUploadResult& r) { return r.summary(kdslog::KdsLogSyncService::kSummaryLabel); }
QCoro::Task<logupload::LogUploadResult> flushKds(accounts::AccountLogSyncService*, const RunningLogUploads& running)
{
    return kdslog::KdsLogSyncWorker::flushBeforeLogout(running.kds);
}
QString accountText(const logupload::LogUploadResult& r) { return accounts::AccountLogSyncResult(r).summary(); }
QCoro::Task<logupload::LogUploadResult> flushAccounts(accounts::AccountLogSyncService* accountLog, const RunningLogUploads&)
{
    // Without a service the default result is still worded and logged like that of a real flush.
    if (!accountLog)
        co_return logupload::LogUploadResult{};
    auto flushing = accounts::AccountLogSyncWorker::flushBeforeLogout(accountLog);
    co_return co_await std::move(flushing);
}
QString cashUpText(const logupload::LogUploadResult& r) { return cashup::CashUpLogSyncResult(r).summary(); }
QCoro::Task<logupload::LogUploadResult> flushCashUp(accounts::AccountLogSyncService*, const RunningLogUploads& running)
{
    return cashup::CashUpLogSyncWorker::flushBeforeLogout(running.cashUp);
}

// The order of the rows is the order of the uploads and of the status texts.
const LogFlush kFlushes[] = {
    {"UpSyncing printer logs...", "🖨 Printer log flush: ", "SyncScreen.syncPrintLogs", &flushPrint, &printText},
    {"UpSyncing cash up logs...", "🧾 ", "SyncScreen.syncCashUpLogs", &flushCashUp, &cashUpText},
    {"UpSyncing account logs...", "🧾 ", "SyncScreen.syncAccountLogs", &flushAccounts, &accountText},
    {"UpSyncing Firebase logs...", "🔥 ", "SyncScreen.syncFirebaseEventLogs", &flushEvents, &eventText},
    {"UpSyncing KDS logs...", "🍳 ", "SyncScreen.syncKdsLogs", &flushKds, &kdsText},
    {"UpSyncing payment logs...", "💳 ", "SyncScreen.syncPaymentLogs", &flushPayment, &paymentText},
};

}  // namespace

// Taken by value, `running` lives in this coroutine's frame, so the references given to the
// flushes hold across each co_await.
QCoro::Task<> flushLogsForUpSync(SyncController& controller, accounts::AccountLogSyncService* accountLog, RunningLogUploads running)
{
    for (const LogFlush& log : kFlushes) {
        controller.statusText.set(QString::fromUtf8(log.status));
        // The try stands inside the loop, so an exception costs one log its upload and the next
        // row still runs.
        try {
            auto flushing = log.flush(accountLog, running);
            const logupload::LogUploadResult result = co_await std::move(flushing);
            qDebug().noquote() << QString::fromUtf8(log.prefix) + log.text(result);
        } catch (const std::exception& error) {
            AppErrors::report(error, QString::fromLatin1(log.tag), ErrorSeverity::recoverable);
        }
    }
}

}  // namespace tabrune::order_sync
