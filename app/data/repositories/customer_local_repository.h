#pragma once
// The till's own customer rows as the customer screens and their sync use them: the customers
// and addresses not yet pushed to the back office (and the ids the back office gave them), a
// customer's stored addresses, and the delivered orders of a mobile number.

#include "core/database/database_helper.h"
#include "domain/entities/customer/customer_order_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tabrune::data {

class CustomerLocalRepository {
public:
    explicit CustomerLocalRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Customers without a back-office id or changed since their last push, in the order stored.
    QCoro::Task<DbResult<DbRows>> pendingCustomers();
    // The back-office id of the customer `isdCode` `mobile`; the row counts as pushed.
    QCoro::Task<DbStatus> setCustomerId(QString mobile, QString isdCode, QString customerId);
    // Addresses without a back-office id, in the order stored.
    QCoro::Task<DbResult<DbRows>> pendingAddresses();
    // How many addresses are stored.
    QCoro::Task<DbResult<qint64>> addressCount();
    // The back-office id of the customer `customerUuid` (its first row); none without a row.
    QCoro::Task<DbResult<std::optional<QString>>> customerIdOf(QString customerUuid);
    // The back-office id of the address `addressUuid`.
    QCoro::Task<DbStatus> setAddressId(QString addressUuid, QString addressId);
    // The stored addresses of the customer `customerUuid`, in the order stored.
    QCoro::Task<DbResult<DbRows>> addressesOf(QString customerUuid);
    // The last 20 delivered orders of `mobile`, newest first, each with its live lines.
    QCoro::Task<DbResult<QList<records::customer::CustomerOrderModel>>> deliveredOrders(QString mobile);
    // The customer name of the newest dine-in order of `mobile` or, when there is none, of the
    // customer `customerUuid` (skipped when empty); none when neither has an order.
    QCoro::Task<DbResult<std::optional<QString>>> earlierDineInName(QString mobile, QString customerUuid);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
