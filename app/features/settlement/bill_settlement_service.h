#pragma once
// What an order's bill settlements say to the payment screen: whether anything has been paid on
// it, and how many units of each cart line the Item tenders paid. (The Account row of an account
// charge is written by the charge itself, in the one transaction of its ledger movement.)

#include "core/database/database_helper.h"
#include "domain/entities/payment/payment_check_result.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

#include <optional>

namespace tabrune::settlement {

// The units of each line paid by Item tenders, and the lines a tender paid whole (no count).
struct PaidItemUnits {
    QMap<QString, int> units;
    QStringList whole;
};

class BillSettlementService {
public:
    explicit BillSettlementService(DatabaseHelper& helper) : helper_(helper) {}

    // None when the order has no settlement row; a row counts as paid when it succeeded or is an
    // Account row.
    QCoro::Task<std::optional<records::payment::PaymentCheckResult>> isSomeAmountPaid(QString orderId);
    // Over the order's Item settlements that succeeded or are Account rows.
    QCoro::Task<DbResult<PaidItemUnits>> getPaidItemUnits(QString orderId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::settlement
