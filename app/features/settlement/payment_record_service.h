#pragma once
// The one owner of paying an order: every tender the payment screen, the card flows and the
// third-party settlement take goes through `updatePaymentRecord`, and nothing else writes a
// tender's rows or closes out the bill it clears.
//
// The steps run in this order, each once, because each needs the one before: an interrupted card
// payment of the order is settled first (it changes the balance); the tender is planned (cash
// rounding, the section's shares) and refused when worthless or a repeat; one transaction writes
// its rows, the round-off, the payment type and the order's totals, holds the order for upload
// and, at its end, reads the order once; the balance moves by what was written and the summary
// is published from that read; a tender of an order paid in parts prints its receipt; a cleared
// bill is then closed out from the same read (the pre-paid kitchen ticket, the bill, the closing
// and the upload), an open one joins the upload.
//
// A repeat is told by the tap's token, never by amount and time: the payment screen gives each
// tender tap (each opening of the cash dialog) a token of its own, so a second Proceed of the same
// dialog is dropped while a genuine second tender of the same amount is recorded.

#include "core/database/db_value.h"
#include "features/settlement/order_upload.h"

#include <QCoro/QCoroTask>
#include <QMap>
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
    // The card flow's form: a tender the terminal approved, without a complimentary head or note
    // and without another type's name.
    QCoro::Task<RecordResult> updatePaymentRecord1(TenderRequest request)
    {
        request.isCardFlow = true;
        request.complementaryHead.clear();
        request.complementaryNote.clear();
        request.otherSettlementType.reset();
        return updatePaymentRecord(std::move(request));
    }
    // Before a tender other than a card approval: a card payment of the order cut short earlier
    // is settled with its terminal first. The refusal shown to staff while one is unknown or was
    // just recovered (the balance read again); none when the tender may go on.
    QCoro::Task<std::optional<QString>> interruptedCardRefusal(QString orderId);

    static constexpr const char* kTenRefusal = "Cash amounts are taken to the nearest 10c — enter at least 0.10.";

private:
    // One recorded tender, as the balance moves by it.
    struct Moved {
        QString orderId;
        int section = 0;
        int shares = 1;
        qint64 roundOffCents = 0;  // the round-off the tender added, in minor units of `subdivision`
        int subdivision = 100;
        double amount = 0.0;       // what the tender took
        QMap<QString, int> itemUnits;
        bool isCardFlow = false;
    };
    // Moves the remaining amount (and the split's shares, the paid units) by a tender just
    // recorded, tells the staff what is left, and stores a split's share count. True when the bill
    // is cleared.
    QCoro::Task<bool> moveBalance(Moved tender);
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
