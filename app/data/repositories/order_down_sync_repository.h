#pragma once
// The local reads and writes the order down-sync makes around the order writers: whether an
// order holds work the back office has not got, the down-sync failures an order's store
// resolves, the serve type of its lines, and the few values it takes from stored rows.

#include "core/database/database_helper.h"
#include "data/repositories/order_store_support.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::data {

class OrderDownSyncRepository {
public:
    explicit OrderDownSyncRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The order writers' context with the stored currency's subdivision (100 when none).
    QCoro::Task<OrderStoreContext> storeContext();
    // Whether the order holds work the back office has not got: a finished order not yet
    // accepted, a placed line not yet acknowledged, or a payment taken here that no accepted
    // upload carried.
    QCoro::Task<DbResult<bool>> holdsUnsentWork(QString localOrderId);
    // Finished here but not yet accepted by the back office, or holding a payment taken here
    // that no accepted upload carried: the order's status and payment state are this till's to tell.
    QCoro::Task<DbResult<bool>> holdsUnsentFinishOrPayment(QString localOrderId);
    // The back-office ids (trimmed) among `backendIds` of orders here that hold such work.
    QCoro::Task<DbResult<QStringList>> withUnsentWork(QStringList backendIds);
    // The order's pending down-sync failures are resolved at `nowMs` (and their resolution waits
    // for upload).
    QCoro::Task<DbStatus> markDownSyncResolved(QString localOrderId, qint64 nowMs);
    // The order's lines: local id, item uuid, title and quantity.
    QCoro::Task<DbResult<DbRows>> lineItems(QString localOrderId);
    // The order's stored type; none when there is no such order.
    QCoro::Task<DbResult<std::optional<QString>>> orderType(QString localOrderId);

    // Inside the caller's job: every line of the order takes the serve type `type`.
    static DbStatus setServeType(SqliteConnection& c, const QString& localOrderId, const QString& type);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
