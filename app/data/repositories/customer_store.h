#pragma once
// The till's own business records beside the orders: customers and their addresses, the
// delivery address kept per order, the table numbers of the floor plan, the close of the
// trading day, customer accounts with their ledger, and the picture cards of the lock screen.
//
// Nothing here overwrites a value with a blank or a zero the caller did not give: an update
// writes the fields it was given and keeps the others.

#include "core/database/database_helper.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/staff/lock_char_details.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune::data {

// A customer found by phone number, with the addresses stored for them.
struct StoredCustomer {
    records::customer::CustomerModel customer;
    std::vector<records::customer::AddressModel> addresses;
};

struct NewAddress {
    QString addressLine1, addressLine2, addressLine3, addressType, city, country, customerUuid, latitude,
        longitude, postCode, state;
};

class CustomerStore {
public:
    // How long a saved delivery address is kept: 180 days.
    static constexpr qint64 kDeliveryAddressKeepMs = 15'552'000LL * 1000;

    explicit CustomerStore(DatabaseHelper& helper) : helper_(helper) {}

    // ---- customers and addresses ------------------------------------------------------------
    // The first customer with this mobile number and ISD code (the number alone when the code
    // is empty), with their addresses in table order; none when there is none. The customer form
    // (CustomerController::loadTypedCustomer) puts them in its fields and lists.
    QCoro::Task<DbResult<std::optional<StoredCustomer>>> getCustomerDataFromDb(QString isdCode, QString mobile);
    // Stores the customer of this mobile number and ISD code: a new row with a new uuid, or an
    // update of the existing rows that writes only the fields given (not empty). The
    // customer's uuid, in one transaction with the look-up.
    QCoro::Task<DbResult<QString>> insertOrUpdateCustomer(std::optional<QString> email, std::optional<QString> name,
                                                          QString isdCode, QString mobile, qint64 nowMs);
    // A new address of a customer, created at `createdAtSeconds` (whole seconds since the epoch);
    // its new uuid.
    QCoro::Task<DbResult<QString>> insertCustomerAddress(NewAddress address, qint64 createdAtSeconds);
    // The address and the customer rows by their uuids, inside the caller's job (the order JSON
    // reads an order's customer with its other rows); an empty id or "null" gives none for it.
    static DbResult<std::pair<std::optional<DbRow>, std::optional<DbRow>>> loadCustomerAndAddress(
        SqliteConnection& connection, const QString& customerUuid, const QString& addressUuid);
    // Which address to select in a freshly loaded list: the one previously selected when it is
    // there, otherwise the last one; none for an empty list.
    static std::optional<records::customer::AddressModel> addressToSelect(
        const std::vector<records::customer::AddressModel>& addresses, const std::optional<QString>& previousUuid);

    // ---- delivery address of an order --------------------------------------------------------
    // Saves (or updates) the formatted address of a home-delivery order and drops addresses
    // first saved more than 180 days ago. Failures are reported, never thrown.
    QCoro::Task<void> saveOrderDeliveryAddress(QString address, QString orderId, std::optional<QString> serverOrderId,
                                               qint64 nowMs);
    // The saved address of an order by its local or back-office id; none on any failure.
    QCoro::Task<std::optional<QString>> getSavedOrderDeliveryAddress(QString orderId);
    // The customer address of a home-delivery order (lines 1 to 3 and post code), or none.
    QCoro::Task<DbResult<std::optional<DbRow>>> getDeliveryAddressByOrderId(QString orderId);

    // ---- floor plan ---------------------------------------------------------------------------
    // Table id to table number from the stored floor list; empty when it cannot be read.
    QCoro::Task<DbResult<QHash<QString, QString>>> getTableNumberMap();
    static QHash<QString, QString> tableNumbers(const QString& floorListJson);
    // The number of the table `tableId` in the stored floor list, on the connection of a job that
    // runs already; empty when the list does not hold it or cannot be read.
    static DbResult<QString> tableNumberIn(SqliteConnection& connection, const QString& tableId);

    // ---- accounts -----------------------------------------------------------------------------
    QCoro::Task<DbResult<DbRows>> fetchAllAccount();
    QCoro::Task<DbResult<DbRow>> fetchAccountByRecordId(QString localAccountId);
    // Column maps name only columns of "accountTable"; any other name is refused.
    QCoro::Task<DbResult<qint64>> insertAccount(DbValues columns);
    QCoro::Task<DbResult<qint64>> updateAccount(DbValues columns, QString localAccountId);
    QCoro::Task<DbResult<bool>> isUsernameExists(QString userName, std::optional<QString> excludeLocalAccountId = {});
    QCoro::Task<DbResult<DbRows>> fetchTransactionsByAccountId(QString localAccountId);

    // ---- lock screen cards ------------------------------------------------------------------------
    // Puts the cards in place of the stored ones in one transaction; the number stored.
    QCoro::Task<DbResult<qint64>> insertTableEmployeeLockImages(std::vector<records::staff::LockCharDetails> cards);
    // The cards ordered by characterSeq compared as text.
    QCoro::Task<DbResult<std::vector<records::staff::LockCharDetails>>> getEmployeeLockImages();

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
