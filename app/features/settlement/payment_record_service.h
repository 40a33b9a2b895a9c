#pragma once
// Where a tender becomes money on the order's bill: plans cash rounding, refuses a worthless cash
// tender and a repeat of the same tap, writes the tender's settlement rows with the order's totals
// in one transaction, moves the remaining amount, and hands a cleared bill to the order
// settlement.
//
// A repeat is told by the tap's token, never by amount and time: the payment screen gives each
// tender tap (each opening of the cash dialog) a token of its own, so a second Proceed of the same
// dialog is dropped while a genuine second tender of the same amount is recorded.

#include "core/database/db_value.h"
#include "features/settlement/order_upload.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

struct TenderRequest {
    QString orderId;
    double amount = 0.0;  // currency units
    QString paymentType;  // "Cash", "Card", "Complementary", "Other", "Pay Later", ...
    QString complementaryHead;
    QString complementaryNote;
    QStringList lineIds;
    std::optional<double> cashIn;
    std::optional<double> cashOut;
    bool isCardFlow = false;
    std::optional<QString> otherSettlementType;
    QString tapToken;  // one per tender tap; empty: every call is a tap of its own
    double cardSurchargeAmount = 0.0;  // the surcharge the card terminal added to this tender
};

struct RecordResult {
    DbRows rows;            // the rows written (empty when nothing was recorded)
    bool repeat = false;    // the tap's token was already recorded
    bool cleared = false;   // the bill is cleared and the order was handed to the settlement
    QString refusal;        // why nothing was written (shown to the staff), or a database error
};

class PaymentReceiptBuilder;

class PaymentRecordService {
public:
    // The receipts of an order paid in parts go through the till's receipt builder.
    PaymentRecordService(payment::PaymentState& controller, OrderUpload upload);

    QCoro::Task<RecordResult> updatePaymentRecord(TenderRequest request);
    // Before a tender other than a card approval: a card payment of the order cut short earlier
    // is settled with its terminal first. The refusal shown to staff while one is unknown or was
    // just recovered (the balance read again); none when the tender may go on.
    QCoro::Task<std::optional<QString>> interruptedCardRefusal(QString orderId);

    static constexpr const char* kTenRefusal = "Cash amounts are taken to the nearest 10c — enter at least 0.10.";

private:
    QCoro::Task<> printPartReceipts(QString orderId, int section, DbRows written);
    // Every line of the bill still unpaid is priced at nothing (after its discount): an Item
    // tender leaves the bill open for the zero tender that settles them.
    bool onlyZeroItemsLeftUnpaid() const;

    payment::PaymentState& pc_;
    OrderUpload upload_;
    PaymentReceiptBuilder* receipts_;  // none without a print queue
    QSet<QString> usedTokens_;
};

}  // namespace tabrune::settlement
