#pragma once
// The order outbox is no table of its own: it is a view of the order tables. A finished order
// (settled or cancelled) waits until the back office has accepted it and is then deleted; an open
// order waits while it has placed lines the back office has not acknowledged and no line still
// being entered. This file holds the queries that find and count those orders, the writes that
// acknowledge or remove them, and the order-scope rows of the order-sync failure log that hold
// back orders the back office keeps refusing.

#include "core/database/database_helper.h"
#include "domain/entities/logs/order_sync_failure_log.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::data {

// What one failed upload leaves in the failure log.
struct OrderFailureEntry {
    records::logs::OrderSyncFailureKind kind = records::logs::OrderSyncFailureKind::rejected;
    std::optional<qint64> errorCode;  // none when the caller has no code
    QString reason;
    QString localOrderId;
    QString serverOrderId;
    QString fyInvoiceNumber;
    QString orderType;
    std::optional<double> orderTotal;
    QString snapshot;  // the order JSON as it was sent
};

// The pending order-scope row of one order, as the back-off and the outbox screen read it.
struct PendingFailure {
    records::logs::OrderSyncFailureKind kind = records::logs::OrderSyncFailureKind::rejected;
    qint64 attempts = 1;
    qint64 lastFailedAt = 0;
    QString reason;
    std::optional<qint64> errorCode;
};

class OrderOutboxRepository {
public:
    explicit OrderOutboxRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The statuses of a finished order, in the order the queries write them.
    static const QStringList& finishedStatuses();

    QCoro::Task<DbResult<qint64>> pendingCount();
    QCoro::Task<DbResult<QStringList>> pendingOpenOrderIds();
    // Oldest first: by settlement time, else last change, else 0.
    QCoro::Task<DbResult<QStringList>> pendingFinishedOrderIds();
    // The same orders in the order they were stored (the manual upload's order).
    QCoro::Task<DbResult<QStringList>> finishedOrderIdsAsStored();

    // The waiting orders for the outbox screen, newest first: "orderId", "orderId1", "sno",
    // "orderStatus", "orderType", "orderTotal", "tokenNumber", "createdAt", "modifiedAt",
    // "orderSettledDateTime" and "pendingKind" ('finished' or 'open').
    QCoro::Task<DbResult<DbRows>> pendingOrders();

    // Puts an open order in the outbox, inside the caller's transaction (with the change the back
    // office must hear of): its placed and live lines lose their sequence number until the back
    // office acknowledges the order again. Only the lines that had one are written; the order's
    // change mark moves either way (see `changeMark`). Answers the number of lines changed.
    static DbResult<qint64> holdForUpload(SqliteConnection& c, const QString& localOrderId);
    // Whether the order holds one of this till's placed lines not yet acknowledged, so that the
    // outbox owes the back office an upload of it. A copy from the back office or another till
    // stored over the order keeps that debt (`holdForUpload` again).
    static DbResult<bool> owesLines(SqliteConnection& c, const QString& localOrderId);

    // Where the order's change count stands now (0 when it never changed). Read it before the
    // upload's copy of the order is built, and hand it to acknowledgeLines.
    QCoro::Task<DbResult<qint64>> changeMark(QString localOrderId);

    // Stamps the order's lines that have no sequence number with `nowMs` (the back office has
    // acknowledged them), only when the order has not changed since `markBefore` was read: a line
    // added or changed while the upload was on its way was not in it, so the order stays owed and
    // goes again. Answers the number of lines stamped (0 when the order changed meanwhile).
    QCoro::Task<DbResult<qint64>> acknowledgeLines(QString localOrderId, qint64 nowMs, qint64 markBefore);

    // ---- payments ----
    // The one rule of a payment this till still owes the back office: taken on this till and
    // not marked uploaded. A row naming no till counts as this till's; another till's payment on
    // a copy of its order is that till's to send. `settlement` is the alias of the settlement
    // table in the caller's statement; the condition's one parameter is this till's device id.
    static QString unsentPaymentCondition(const QString& settlement);
    // The order's payments created at one of `createdAtMs` are marked uploaded: the ones an
    // upload the back office accepted carried. A payment taken while it was on its way is not.
    QCoro::Task<DbStatus> acknowledgePayments(QString localOrderId, QList<qint64> createdAtMs);

    // ---- failure log ----
    // A row carries who recorded it: the signed-in employee and this till (the session's).
    // Writes a new pending row for the order, or, when the order has one open already, raises its
    // attempt count and last failure time and keeps everything else of the first failure (kind,
    // reason, code, snapshot, recorder): one open row per order. Nothing for an empty id.
    QCoro::Task<DbStatus> logOrderFailure(OrderFailureEntry entry, qint64 nowMs);
    // An item this till holds that the back office's copy of the order lacks (after a conflict):
    // a pending item-scope row, or one more attempt on the pending row of the same item.
    QCoro::Task<DbStatus> logItemSkipped(std::optional<double> quantity, QString itemTitle, QString itemUuid,
                                         QString localOrderId, QString serverOrderId, qint64 nowMs);
    // Every pending row of the order, of either scope, becomes resolved.
    QCoro::Task<DbStatus> markOrderResolved(QString localOrderId, qint64 nowMs);
    // The pending item-scope rows of the order for these items become resolved: the back office's
    // copy holds their lines again.
    QCoro::Task<DbStatus> markItemsResolved(QString localOrderId, QStringList itemUuids, qint64 nowMs);
    // For each order with pending order-scope rows, the one that failed last.
    QCoro::Task<DbResult<QHash<QString, PendingFailure>>> stuckByOrder();

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
