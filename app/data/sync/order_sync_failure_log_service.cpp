/*
 * Keeps the log of orders and items that failed to sync, by passing each call to a repository
 * built on the shared helper and stamping writes with the current clock time. Logging and
 * resolving never hand a database error to the caller: it is reported as recoverable, so that a
 * failing log does not disturb the sync that uses it. The upload functions do return their errors,
 * as their caller has to know whether rows were really read or marked. Calls without the ids they
 * need return early and write nothing.
 */
#include "data/sync/order_sync_failure_log_service.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/order_down_sync_repository.h"
#include "data/repositories/order_sync_failure_log_repository.h"

#include <QDebug>

namespace tabrune::data {

namespace {

// Does nothing on success, so callers can pass each write's result straight in.
void reportFailed(const DbStatus& done, const QString& tag)
{
    if (!done)
        AppErrors::report(done.error().message, QString(), tag, ErrorSeverity::recoverable);
}

}  // namespace

QCoro::Task<> OrderSyncFailureLogService::logOrderFailure(records::logs::OrderSyncFailureKind kind, QString localOrderId,
                                                          QString orderType, QString reason, QString serverOrderId,
                                                          OrderFailureDetails details)
{
    // A failure without a local order id could not be tied to an order or resolved later by its
    // id, so it is not logged. An id of blanks counts as missing.
    if (localOrderId.trimmed().isEmpty())
        co_return;
    OrderFailureEntry entry;
    entry.kind = kind;
    entry.errorCode = details.errorCode;
    entry.reason = std::move(reason);
    entry.localOrderId = std::move(localOrderId);
    entry.serverOrderId = std::move(serverOrderId);
    entry.fyInvoiceNumber = std::move(details.fyInvoiceNumber);
    entry.orderType = std::move(orderType);
    entry.orderTotal = details.orderTotal;
    entry.snapshot = details.orderSnapshot.value_or(QString());
    // Built before the entry is moved into the write below; afterwards its localOrderId could no
    // longer be relied on for the report.
    const QString label =
        QStringLiteral("order ") + entry.localOrderId + QStringLiteral(" (") + records::wireText(kind) + QLatin1Char(')');
    auto writing = OrderOutboxRepository(helper_).logOrderFailure(std::move(entry), Clock::instance().nowMs());
    reportFailed(co_await std::move(writing), QStringLiteral("OrderSyncFailureLogService._record(") + label + QLatin1Char(')'));
}

QCoro::Task<> OrderSyncFailureLogService::logItemSkipped(std::optional<double> itemQuantity, QString itemTitle, QString itemUuid,
                                                         QString localOrderId, QString serverOrderId)
{
    // Both ids are needed, since markItemsResolved finds an item by its order and its own uuid.
    if (localOrderId.trimmed().isEmpty() || itemUuid.isEmpty())
        co_return;
    // Taken before the title and order id are moved into the call.
    const QString label = QStringLiteral("item ") + itemTitle + QStringLiteral(" on ") + localOrderId;
    auto writing = OrderOutboxRepository(helper_).logItemSkipped(itemQuantity, std::move(itemTitle), std::move(itemUuid),
                                                                 std::move(localOrderId), std::move(serverOrderId),
                                                                 Clock::instance().nowMs());
    reportFailed(co_await std::move(writing), QStringLiteral("OrderSyncFailureLogService._record(") + label + QLatin1Char(')'));
}

QCoro::Task<> OrderSyncFailureLogService::markOrderResolved(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return;
    // The id is passed without a move because the report tag below still needs it after the wait.
    auto closing = OrderOutboxRepository(helper_).markOrderResolved(localOrderId, Clock::instance().nowMs());
    reportFailed(co_await std::move(closing),
                 QStringLiteral("OrderSyncFailureLogService.markOrderResolved(") + localOrderId + QLatin1Char(')'));
}

QCoro::Task<> OrderSyncFailureLogService::markDownSyncResolved(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return;
    // Closes down-sync failures through the down-sync repository, where markOrderResolved goes
    // through the outbox one; closing one kind does not call the other.
    auto closing = OrderDownSyncRepository(helper_).markDownSyncResolved(localOrderId, Clock::instance().nowMs());
    reportFailed(co_await std::move(closing),
                 QStringLiteral("OrderSyncFailureLogService.markDownSyncResolved(") + localOrderId + QLatin1Char(')'));
}

QCoro::Task<> OrderSyncFailureLogService::markItemsResolved(QString localOrderId, QStringList itemUuids)
{
    // An empty list means there is nothing to close, not that all items of the order are to be
    // closed.
    if (localOrderId.isEmpty() || itemUuids.isEmpty())
        co_return;
    auto closing = OrderOutboxRepository(helper_).markItemsResolved(localOrderId, std::move(itemUuids), Clock::instance().nowMs());
    reportFailed(co_await std::move(closing),
                 QStringLiteral("OrderSyncFailureLogService.markItemsResolved(") + localOrderId + QLatin1Char(')'));
}

QCoro::Task<QHash<QString, PendingFailure>> OrderSyncFailureLogService::stuckByOrder()
{
    auto reading = OrderOutboxRepository(helper_).stuckByOrder();
    auto stuck = co_await std::move(reading);
    // After a failed read the caller gets an empty map, which looks the same as no stuck orders;
    // only the report tells them apart.
    if (!stuck) {
        AppErrors::report(stuck.error().message, QString(), QStringLiteral("OrderSyncFailureLogService.stuckByOrder"),
                          ErrorSeverity::recoverable);
        co_return QHash<QString, PendingFailure>{};
    }
    // Drops the group filed under an empty order id, which belongs to no order a caller could look
    // up. Removing a key that is absent does nothing.
    stuck->remove(QString());
    co_return std::move(*stuck);
}

QCoro::Task<qint64> OrderSyncFailureLogService::stuckCount()
{
    auto counting = OrderSyncFailureLogRepository(helper_).stuckCount();
    const auto counted = co_await std::move(counting);
    // A failed count reads as 0 and, unlike the other reads that hide their error, is not reported
    // here.
    co_return counted ? *counted : 0;
}

QCoro::Task<std::vector<OrderSyncFailureLogService::Log>> OrderSyncFailureLogService::recent(
    QString search, std::optional<records::logs::OrderStuckStatus> status, int offset)
{
    // The offset is handed on as it is; how many rows make a page is up to the repository.
    auto reading = OrderSyncFailureLogRepository(helper_).recent(std::move(search), status, offset);
    auto page = co_await std::move(reading);
    if (!page) {
        AppErrors::report(page.error().message, QString(), QStringLiteral("OrderSyncFailureLogService.recent"),
                          ErrorSeverity::recoverable);
        // A failed read looks like a page without matches, so a list on screen simply stays empty.
        co_return std::vector<Log>{};
    }
    co_return std::move(*page);
}

QCoro::Task<DbResult<std::vector<OrderSyncFailureLogService::Log>>> OrderSyncFailureLogService::pendingUpload()
{
    // The error goes through to the caller, so that an upload can tell a failed read from having
    // nothing to send.
    co_return co_await OrderSyncFailureLogRepository(helper_).pendingUpload();
}

QCoro::Task<DbResult<qint64>> OrderSyncFailureLogService::markUploaded(std::vector<Log> sent, QStringList logIds)
{
    // No ids means no database call, and the answer is a successful 0.
    if (logIds.isEmpty())
        co_return qint64(0);
    auto marking = OrderSyncFailureLogRepository(helper_).markUploaded(std::move(sent), std::move(logIds), Clock::instance().nowMs());
    auto marked = co_await std::move(marking);
    // The result is tested before it is read, as a failed one holds no count. The error itself is
    // returned below without a report here.
    if (marked && *marked > 0)
        qDebug().noquote() << QStringLiteral("🧾 order-sync log: %1 row(s) marked uploaded").arg(*marked);
    co_return marked;
}

QCoro::Task<DbResult<qint64>> OrderSyncFailureLogService::pendingUploadCount()
{
    co_return co_await OrderSyncFailureLogRepository(helper_).pendingUploadCount();
}

QCoro::Task<int> OrderSyncFailureLogService::purgeExpired()
{
    // Only the current time is passed; the repository decides from it which rows have expired.
    auto purging = OrderSyncFailureLogRepository(helper_).purgeExpired(Clock::instance().nowMs());
    const auto purged = co_await std::move(purging);
    if (!purged) {
        AppErrors::report(purged.error().message, QString(), QStringLiteral("OrderSyncFailureLogService.purgeExpired"),
                          ErrorSeverity::recoverable);
        // A failed purge returns 0 after the report, so housekeeping goes on and the rows are left
        // for a later run.
        co_return 0;
    }
    if (*purged > 0)
        qDebug().noquote() << QStringLiteral("🧾 order-sync log: purged %1 row(s) past 24h").arg(*purged);
    co_return static_cast<int>(*purged);
}

}  // namespace tabrune::data
