#pragma once
// The ways an order leaves the till's local store, the snapshots taken from an order before its
// server copy replaces it, and the look-ups between the till's order id (`OrderTable.orderId`)
// and the back office's (`OrderTable.orderId1`). Every deletion is one transaction.

#include "core/database/database_helper.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/order/order_details.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QSet>

#include <optional>

namespace tabrune::data {

struct OrderIdentity {
    QString backendOrderId;  // orderId1 trimmed
    QString orderStatus;
    bool operator==(const OrderIdentity&) const = default;
};

struct CascadeOutcome {
    // False when no local line matched the server copy: nothing at all was deleted.
    bool deleted = false;
    int linesDeleted = 0;
    // The order's stored `modifiedAt`, kept when the cart's line count differs from the server
    // copy's; the caller hands it to the re-insert as its modified-at override. Empty otherwise.
    QString keptModifiedAt;
};

// What the start-up check found of rows whose order is gone.
struct OrphanSweep {
    int found = 0;     // rows without their order (or lines without their line, for taxes and options)
    int removed = 0;   // of those, removed: what the back office holds or what follows from the order
    int kept = 0;      // kept and reported: lines not yet sent and payments, which may be unsent work
    QStringList orderIds;  // the orders they belonged to
    bool operator==(const OrphanSweep&) const = default;
};

class OrderDeletionRepository {
public:
    explicit OrderDeletionRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Clears the local copy of `localOrderId` before its server copy is stored again: the lines
    // the server copy also has (by local line id, or placed lines of the same menu item) with
    // their taxes and options, and the order's taxes, status history and row. Lines not yet on
    // the server (unplaced or LAN-pending) and the settlements stay. `cartLineCount` is the
    // number of lines in the open cart (-1 when the order is not open).
    QCoro::Task<DbResult<CascadeOutcome>> deleteOrderCascade(QString localOrderId, records::order::OrderDetails serverCopy,
                                                             int cartLineCount);
    QCoro::Task<DbResult<PrintStateSnapshot>> getLocalItemPrintStateBeforeDelete(QString localOrderId);
    QCoro::Task<DbResult<std::optional<LocalDiscount>>> getLocalDiscountBeforeDelete(QString localOrderId);

    // Every row of the order: lines, their taxes and options, order taxes, history, settlements.
    QCoro::Task<DbStatus> deleteEntireOrder(QString localOrderId);
    // The same inside the caller's transaction.
    static DbStatus deleteEntireOrderIn(SqliteConnection& connection, const QString& localOrderId);
    // A finished order the back office accepted, removed as deleteEntireOrder does, in one
    // transaction that keeps the day's records of its tenders (DayTenderRecord): the day's
    // closing still counts them without the back office.
    QCoro::Task<DbStatus> removeUploadedOrder(QString localOrderId);
    // The same for every local order carrying one of the server ids.
    QCoro::Task<DbStatus> deleteEntireOrdersByBackendIds(QStringList backendOrderIds);
    // Removes, in one transaction and with `OrderRepository::deleteCascade`'s reach, every order that was started
    // but never placed: open (a status, not delivered or cancelled), unknown to the back office
    // (no server id, never synced), without a placed line (`itemSequenceNo` or `punchAt`) and
    // without a settlement. The local ids removed.
    QCoro::Task<DbResult<QStringList>> removeNeverPlacedOrders();
    QCoro::Task<DbStatus> deleteOrderDeliveryAddress(QString localOrderId);
    // An order that never got a line nor a payment, with its order-level rows (taxes,
    // history); nothing when it has either. True when it was deleted.
    QCoro::Task<DbResult<bool>> deleteEmptyOrder(QString localOrderId);

    // The start-up check, in one transaction: rows whose order row is gone (lines, their taxes and
    // options, order taxes, status history, payments). What follows from the order (taxes,
    // options, history) and lines the back office holds (placed and not waiting for the LAN)
    // are removed; lines not yet sent and payments are kept for the reset's copy, and reported.
    QCoro::Task<DbResult<OrphanSweep>> sweepOrphanRows();

    QCoro::Task<DbResult<QHash<QString, OrderIdentity>>> orderIdentitiesByBackendIds(QStringList backendOrderIds);
    QCoro::Task<DbResult<std::optional<OrderIdentity>>> orderIdentityAndStatus(QString localOrderId);
    QCoro::Task<DbResult<QSet<QString>>> getLocalBackendOrderIds();
    // Local ids of the orders that have no server id yet.
    QCoro::Task<DbResult<QSet<QString>>> getLocalOrderIdsWithoutBackendId();
    // The earliest creation time (ms) of those orders; nullopt when none has one.
    QCoro::Task<DbResult<std::optional<qint64>>> getEarliestCreatedAtWithoutBackendId();
    QCoro::Task<DbResult<std::optional<QString>>> findLocalOrderIdByBackendId(QString backendOrderId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
