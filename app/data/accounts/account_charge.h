#pragma once
// Charging an open order to a customer account: the account's order record, the ledger row
// ("LESS") with the account's new balance and status, the order's "Account" settlement row and
// the order's totals, all in one transaction, so that a failure or a stopped till leaves all of
// them or none. The charge is known by its ledger row's id: the same charge asked for twice
// (a second tap) is written once.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"
#include "data/accounts/account_store.h"

#include <QString>

#include <optional>

namespace tabrune::data {

struct AccountChargeRequest {
    QString chargeId;        // the ledger row's local id, made once per confirmed charge
    QString orderId;
    QString localAccountId;
    double amount = 0.0;     // of the order, before the account's discount
    double billTotal = 0.0;  // what the order still owed when the charge was asked for
    QString settlementSection = QStringLiteral("Remainder");  // "Split", "Item", "Partial" or "Remainder"
    // "Split": the shares the charge pays, one settlement row each (the last takes what the
    // others leave). "Item": the lines it pays ("id1,id2") and their units ("id1:2,id2:1").
    int shares = 1;
    QString localOrderItemIds;
    QString localOrderItemQuantities;
    std::optional<QString> note;    // the order number
    std::optional<QString> remark;  // the staff's note
    QString currencySymbol;  // for the refusal texts
    QString deviceId;
    QString employeeUuid;
    qint64 nowMs = 0;
};

struct AccountChargeOutcome {
    bool alreadyCharged = false;  // the same charge was written before: nothing new
    double charged = 0.0;         // after the account discount
    double discount = 0.0;
    LedgerMovement movement;
    DbRows settlements;
    // Lines whose chosen options could not be read (their `itemId`): charged without options.
    QStringList undecodedOptionLines;
};

class AccountChargeStore {
public:
    // The reason an account in `status` cannot be charged, empty when it can.
    static QString chargeBlockReason(const QString& status);
    // "Amount $20.01 exceeds the available limit $20.00".
    static QString limitMessage(double charge, double available, const QString& currencySymbol);

    // The order's stored lines, deleted ones included, in the order they were added: their
    // "localItemId", "itemTitle", "quantity", "itemPrice", "itemTotalPrice", "deleteFlag",
    // "createdAt" and "optionItems" (the JSON text of the line's chosen options, empty for none).
    static DbResult<DbRows> orderLines(SqliteConnection& c, const QString& orderId);
    static constexpr const char* kNoItems = "Order has no items to assign";

    // What one line adds to the charge's footer: the sum of its tax rows' "taxAmount", and the
    // sum of "itemSurchargeAmount" over its stored rows (0 for a line without any).
    static DbResult<double> lineTaxTotal(SqliteConnection& c, const QString& localItemId);
    static DbResult<double> lineSurchargeTotal(SqliteConnection& c, const QString& localItemId);

    // The order's "Account" settlement of a charge of `charged` (after the account discount
    // `discount`): one row, or one per share of a split, inside the caller's transaction.
    static DbResult<DbRows> insertOrderBillSettlement(SqliteConnection& c, const AccountChargeRequest& request, double charged,
                                                      double discount);

    // The whole charge inside the caller's transaction. Refused (with the text staff see) for a
    // missing account, a status that blocks charging, a charge over the available credit, an
    // amount that is not above 0, and an order that is missing or already finished.
    static DbResult<AccountChargeOutcome> chargeOrder(SqliteConnection& c, const AccountChargeRequest& request);
};

}  // namespace tabrune::data
