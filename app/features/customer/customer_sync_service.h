#pragma once
// Pushes the customers and addresses created or changed on this till to the back office before
// an order upload, and downloads the ISD-code and token-prefix lists of the customer form.

#include "features/customer/customer_controller.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tabrune {

class CustomerSyncService {
public:
    explicit CustomerSyncService(CustomerController& owner) : owner_(owner) {}

    // Customers first, then addresses; rows taken from other tills (`foreignUuids`: their
    // customer and address uuids) are skipped; a refused push leaves the row pending. Never throws.
    // `bySyncScreen`: the data sync's upload (its own debug lines and source tags), else the
    // upload before an order.
    static QCoro::Task<> syncPendingCustomersAndAddresses(QSet<QString> foreignUuids = {}, bool bySyncScreen = false);

    // The back office's id of the pushed record, or an empty text on failure (message toasted).
    QCoro::Task<QString> syncCustomer(QWidget* context, CustomerModel customer);
    QCoro::Task<QString> syncAddress(QWidget* context, AddressModel address);
    // True when the list came and was stored; false (nothing changed) when the back office gave
    // none; a list that could not be stored is the caller's error.
    QCoro::Task<DbResult<bool>> getTokenPrefixList(QWidget* context);
    QCoro::Task<DbResult<bool>> getIsdList(QWidget* context);

private:
    CustomerController& owner_;
};

}  // namespace tabrune
