#pragma once
// What the information icon of a Transactions row opens: the payment's tender, section and ids,
// with the card terminal's data for a card payment ("Transaction Info"), or, on the row of an
// order without a payment, the order's status.

#include "domain/entities/order/bill_settlement.h"

#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::history {

// The lines of the transaction information dialog, worked out from one settlement.
struct TransactionInfo {
    QString tender;   // "Cash", "Card", "Other (Voucher)"; "N/A" without a type
    QString section;  // empty: no "Section: " line
    // Label and value, in the dialog's order.
    std::vector<std::pair<QString, QString>> lines;
    bool card = false;  // the "Card Details" heading and the lines after it
    std::vector<std::pair<QString, QString>> cardLines;
};

// A card settlement's stored terminal response is decoded here; text that is not JSON is
// reported as "orderhistory.parseCardResponseData" and leaves the card lines empty.
TransactionInfo transactionInfoOf(const BillSettlementModel& settlement);

// "Transaction Info" for a settlement, 40 % of the screen wide at most, with "OK".
DialogRoute* transactionInfoDialog(QWidget* context, const BillSettlementModel& settlement);
// "Transaction Info" for an order without a settlement: "Order Status:  " and the status in
// bold, 35 % of the screen wide at most, with "Ok".
DialogRoute* transactionCancelInfoDialog(QWidget* context, const QString& status);

}  // namespace tabrune::history
