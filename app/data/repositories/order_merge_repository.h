#pragma once
// Stores orders built elsewhere (the back office, other tills) in the till's own order tables.
//
// - `insertOrderFromSocket` writes a complete server copy in one transaction: order row, status
//   history, order taxes, every line with its taxes, options and variation, and the settlements
//   (merged one to one). The kitchen print state of punched lines and the local coupon discount,
//   taken before the old copy was removed, are put back; an order row that is still present
//   keeps its local-only columns.
// - `mergeActiveOrderFromSocket` merges a server copy line by line into an order that is open
//   on this till or ahead of the server; it never deletes a line.
// - `insertOnlyOrderItems` adds the lines a realtime event found missing locally.
//
// Every multi-row write is one job on the database worker; a failure rolls all of it back.

#include "core/database/database_helper.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/order/order_details.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tabrune::data {

struct SocketInsertOptions {
    // Snapshots taken before the old local copy was deleted (none when there was nothing).
    std::optional<PrintStateSnapshot> savedItemPrintState;
    std::optional<LocalDiscount> savedLocalDiscount;
    // The app controller's kept local modification time; when not empty it is stored as the
    // order's `modifiedAt` instead of the server's.
    QString modifiedAtOverride;
    // The server's copy replaces every local line, order tax and history row in the same
    // transaction (a forced replacement); settlements are still merged, never deleted.
    bool replaceLocalCopy = false;
    // The copy came from another till, not from the back office: its payments are not known to
    // be at the back office.
    bool fromAnotherTill = false;
};

struct SocketInsertResult {
    // The local id the order was stored under (a new one when the server copy had none and no
    // local order carries its server id).
    QString localOrderId;
    // Settlements inserted plus payment statuses repaired.
    int settlementsInserted = 0;
};

// What storing a copy inside a caller's transaction gives back: the result, and the local coupon
// discount that was put back on the order row (its lines' shares are spread again afterwards).
struct SocketStoreOutcome {
    SocketInsertResult result;
    std::optional<LocalDiscount> discount;
};

struct ActiveMergeResult {
    int inserted = 0;              // server lines added
    bool paymentsChanged = false;  // settlements, balance terms or a line discount taken over
    int updated = 0;               // local lines rewritten from the server
};

// What a merge asks of the areas above the database layer, given by each caller with its call
// (no global slot).
struct OrderMergeCallbacks {
    // Saves the formatted delivery address of a "HomeDelivery" order (the customer store's
    // writer): local id, server id and the address detail of the server copy.
    std::function<void(const QString& localOrderId, const QString& serverOrderId,
                       const records::order::AddressDetail& address)>
        saveDeliveryAddress;
    // Shows a short message to staff (a toast).
    std::function<void(const QString& message)> showMessage;
    // Rebuilds the order JSON of a local order and uploads it again.
    std::function<QCoro::Task<bool>(QString localOrderId)> reupload;
};

class OrderMergeRepository {
public:
    explicit OrderMergeRepository(DatabaseHelper& helper) : helper_(helper) {}

    QCoro::Task<DbResult<SocketInsertResult>> insertOrderFromSocket(records::order::OrderDetails order,
                                                                    OrderStoreContext context,
                                                                    SocketInsertOptions options = {},
                                                                    OrderMergeCallbacks hooks = {});

    // The writes of `insertOrderFromSocket` inside the caller's transaction (the copy already
    // validated): for a caller that stores more in the same transaction.
    static DbResult<SocketStoreOutcome> storeSocketCopy(SqliteConnection& connection, const records::order::OrderDetails& order,
                                                        const OrderStoreContext& context, const SocketInsertOptions& options);

    // Adds the given lines (those missing locally) to an existing order, with the order's synced
    // time, in one transaction; lines whose local id the order already holds are left alone.
    // Afterwards the order is uploaded again through `hooks.reupload`. A failure shows a plain
    // message through `hooks.showMessage` and comes back as the error.
    QCoro::Task<DbStatus> insertOnlyOrderItems(records::order::OrderDetails order, OrderStoreContext context,
                                               PrintStateSnapshot savedItemPrintState, OrderMergeCallbacks hooks = {});

    // Merges the server copy line by line into the local order; `headerPatch` (order-row columns
    // to new values, may be empty) is written last. A copy without a local id changes nothing.
    QCoro::Task<DbResult<ActiveMergeResult>> mergeActiveOrderFromSocket(records::order::OrderDetails order,
                                                                        DbValues headerPatch,
                                                                        OrderStoreContext context);

    // True when the local copy holds a line the server copy lacks (unsent or LAN-pending) or a
    // line changed later than the server's.
    QCoro::Task<DbResult<bool>> localOrderAheadOf(QString localOrderId, records::order::OrderDetails order);
    QCoro::Task<DbResult<bool>> orderRowExists(QString localOrderId);
    // Clear / set the LAN-pending mark of the given lines, one statement each; empty ids are
    // dropped. The static forms run inside the caller's transaction.
    QCoro::Task<DbStatus> confirmItemsOnServer(QString localOrderId, QStringList localItemIds);
    QCoro::Task<DbStatus> markItemsLanPending(QString localOrderId, QStringList localItemIds);
    static DbStatus confirmItemsOnServer(SqliteConnection& connection, const QString& localOrderId,
                                         const QStringList& localItemIds);
    static DbStatus markItemsLanPending(SqliteConnection& connection, const QString& localOrderId,
                                        const QStringList& localItemIds);
    // Stamps the order's modification time (and its creation time when empty). Never fails:
    // errors are reported as "DatabaseHelper.updateTimestamps".
    QCoro::Task<> updateOrderTimestamps(QString localOrderId);
    // Records the server id on the order's delivery address row. Never fails: errors are
    // reported as "DatabaseHelper.linkOrderDeliveryAddressServerId".
    QCoro::Task<> linkOrderDeliveryAddressServerId(QString localOrderId, QString serverOrderId);

    // Refuses a server copy whose amounts are not finite or beyond any real order, or whose
    // quantities are absurd; what is merely absent is stored with the defaults.
    static DbStatus validateServerOrder(const records::order::OrderDetails& order);

    // Inserts one server line with its taxes and options inside the caller's transaction; the
    // new line's itemId.
    static DbResult<qint64> insertSocketItem(SqliteConnection& connection, const QString& localOrderId,
                                             const records::order::ItemRequestList& line, const DbValue& isKotPrint,
                                             const DbValue& isKotSend, const QString& localItemId,
                                             const DbValue& punchAt, const MinorUnits& rule);
    // The variation columns of a server line (empty when it has no titled variation).
    static DbValues serverVariationColumns(const records::order::ItemRequestList& line, const MinorUnits& rule);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
