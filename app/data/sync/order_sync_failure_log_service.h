#pragma once
// The order-sync failure log: a durable trail, per till, of the orders that failed to reach the
// back office or failed to come back from it (OrderSyncFailureLogs). The order upload and the
// order down-sync write it and close its rows once the order goes through; the outbox, the
// settlement and the cash-up read the stuck orders; the log screen lists and counts the rows; the
// log's upload sends every new or changed row and marks what the back office acknowledged.
//
// One open row per subject (an order, or one line of an order): a repeated failure raises its
// attempt count and keeps everything else of the first failure; a resolved row is never reopened.
// Every operation catches its own failure, reports it and answers a neutral value, except the
// upload's three (`pendingUpload`, `markUploaded`, `pendingUploadCount`), whose failures their
// callers handle. Holds nothing: a value made where it is used.

#include "core/database/database_helper.h"
#include "data/repositories/order_outbox_repository.h"
#include "domain/entities/logs/order_sync_failure_log.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

class OrderSyncFailureLogService {
public:
    using Log = records::logs::OrderSyncFailureLog;

    // What a caller may add to a failure of a whole order.
    struct OrderFailureDetails {
        std::optional<qint64> errorCode;
        QString fyInvoiceNumber;
        std::optional<QString> orderSnapshot;  // the order JSON that was sent
        std::optional<double> orderTotal;
    };

    explicit OrderSyncFailureLogService(DatabaseHelper& helper = DatabaseHelper::instance()) : helper_(helper) {}

    // A failure of a whole order; nothing for an empty local order id.
    QCoro::Task<> logOrderFailure(records::logs::OrderSyncFailureKind kind, QString localOrderId, QString orderType,
                                  QString reason, QString serverOrderId, OrderFailureDetails details = {});
    // A line this till holds that the server's copy of the order lacks; nothing for an empty
    // local order id or item uuid.
    QCoro::Task<> logItemSkipped(std::optional<double> itemQuantity, QString itemTitle, QString itemUuid, QString localOrderId,
                                 QString serverOrderId);
    // Closes every open row of the order, both scopes.
    QCoro::Task<> markOrderResolved(QString localOrderId);
    // Closes the open rows of the order that a failed down-sync opened ("Down-sync failed: ...").
    QCoro::Task<> markDownSyncResolved(QString localOrderId);
    // Closes the open line rows of the order for these items (the server's copy holds them again).
    QCoro::Task<> markItemsResolved(QString localOrderId, QStringList itemUuids);

    // Each order with an open order-scope row, with the one that failed last; empty on a failure.
    QCoro::Task<QHash<QString, PendingFailure>> stuckByOrder();
    // Open rows, both scopes; 0 on a failure.
    QCoro::Task<qint64> stuckCount();
    // One page of at most 100 rows for the log screen, newest first failure first; empty on a failure.
    QCoro::Task<std::vector<Log>> recent(QString search, std::optional<records::logs::OrderStuckStatus> status, int offset = 0);

    // The upload's: at most 100 rows the back office lacks, earliest first failure first; the
    // marking of the acknowledged ones (each only while it is as it was sent); their count.
    QCoro::Task<DbResult<std::vector<Log>>> pendingUpload();
    QCoro::Task<DbResult<qint64>> markUploaded(std::vector<Log> sent, QStringList logIds);
    QCoro::Task<DbResult<qint64>> pendingUploadCount();
    // Deletes the rows past the log's retention; how many (0 on a failure).
    QCoro::Task<int> purgeExpired();

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
