#pragma once
// The writers of the back office's master data: coupons, customers and their addresses,
// payment types, holiday surcharges, dietary tags, complimentary heads, printers, the course
// list and the menu's modification time stamp.
//
// The data sync downloads and reads every list first and writes nothing until all of them
// arrived; then ONE database job calls these writers inside one transaction. So each writer
// takes the open connection of that job and puts the downloaded rows in place of its table's
// rows, without a transaction of its own. The sync runs each writer on its own
// (`writeOnItsOwn`): a writer that fails leaves its table as it was before the sync and the
// other tables are written.
//
// Local work survives a replace: customers not yet sent to the back office (no back-office id,
// or changed here since) and addresses without a back-office id stay; orders of a customer
// stored here move to the back office's record of the same country code and mobile number.

#include "core/database/sqlite_connection.h"
#include "domain/entities/catalog/complementary_head.h"
#include "domain/entities/catalog/coupon_details.h"
#include "domain/entities/catalog/dietary_model.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/menu/menu_structure.h"
#include "domain/entities/payment/payment_type_model.h"
#include "domain/entities/print/printer_model.h"

#include <functional>
#include <optional>
#include <vector>

namespace tabrune::data {

// A row a writer left out while keeping the others (a coupon the table refused). Reported by
// the caller, on the UI thread, under `tag`.
struct SkippedRow {
    QString tag;
    QString message;
};

// What one writer did.
struct StoreOutcome {
    qint64 written = 0;              // rows inserted from the download
    qint64 kept = 0;                 // local rows kept because the back office does not have them yet
    qint64 remapped = 0;             // orders moved to the back office's customer uuid
    std::vector<SkippedRow> skipped; // coupons refused by the table; the others are written
};

class MenuLocalStore {
public:
    // ---- writers: inside the caller's transaction --------------------------------------------
    // Each replaces its table's rows with the given records. An error leaves the caller to roll
    // back; the writers neither open nor commit a transaction.

    // "couponTable". A coupon the table refuses is skipped and named in `skipped`; the others
    // are written.
    static DbResult<StoreOutcome> storeCouponsInLocalDB(SqliteConnection& c,
                                                        const std::vector<records::CouponDetails>& coupons);
    // "CustomerDetails". Keeps the rows not yet sent to the back office (empty "customerId" or a
    // "modifiedAt" change stamp); a downloaded customer with the country code and mobile number
    // of such a kept row is left out (the local change wins until it is uploaded). Orders
    // ("OrderTable"."customerUuid") of a replaced customer move to the uuid now stored for the
    // same country code and mobile number.
    static DbResult<StoreOutcome> storeCustomerInLocalDB(SqliteConnection& c,
                                                         const std::vector<records::customer::CustomerModel>& customers);
    // "CustomerAddress". Keeps the addresses without a back-office id ("addressId" NULL or '').
    static DbResult<StoreOutcome> storeCustomerAddressInLocalDB(
        SqliteConnection& c, const std::vector<records::customer::AddressModel>& addresses);
    static DbResult<StoreOutcome> storePaymentTypeInLocalDB(
        SqliteConnection& c, const std::vector<records::payment::PaymentTypeModel>& types);
    static DbResult<StoreOutcome> storeSurchargeTypeInLocalDB(
        SqliteConnection& c, const std::vector<records::catalog::SurchargeModel>& surcharges);
    static DbResult<StoreOutcome> storeDietaryInLocalDB(SqliteConnection& c,
                                                        const std::vector<records::catalog::DietaryModel>& tags);
    static DbResult<StoreOutcome> storeHeaderInLocalDB(SqliteConnection& c,
                                                       const std::vector<records::catalog::ComplementaryHead>& heads);
    // "PrinterTable" through the printer repository: emptied, then the list stored.
    static DbResult<StoreOutcome> storePrinterInLocalDB(SqliteConnection& c,
                                                        const std::vector<records::print::PrinterModel>& printers);
    // "MenuStructure": blank uuids are skipped, uuids trimmed, a later course with the same uuid
    // wins.
    static DbResult<StoreOutcome> replaceMenuStructure(SqliteConnection& c,
                                                       const std::vector<records::menu::MenuStructure>& courses);
    // "menuUpdateTimestamp": the one row's "menuTimeStamp" becomes the decimal text of
    // `modifiedAtMs`; a menu without a time stamp stores NULL (the next menu check then asks
    // about everything).
    static DbStatus storeMenuTimestamp(SqliteConnection& c, std::optional<qint64> modifiedAtMs);

    // Runs `write` inside the caller's transaction so that its failure undoes only what it
    // wrote (a savepoint): the failure is returned and the transaction goes on.
    static DbStatus writeOnItsOwn(SqliteConnection& c, const std::function<DbStatus()>& write);

    // ---- readers ---------------------------------------------------------------------------------
    // The stored menu time stamp: none when there is no row; 0 when the column is NULL, empty
    // or not a whole number (a menu without a time stamp; an older till stored the text "null").
    static DbResult<std::optional<qint64>> readMenuTimestamp(SqliteConnection& c);

    // Reports each skipped row of `outcome` (recoverable) under its tag. UI thread.
    static void reportSkipped(const StoreOutcome& outcome);
};

}  // namespace tabrune::data
