#pragma once
// The receipt of one tender of an order paid in parts ("PAYMENT RECEIPT", job
// "partial_payment_receipt" on the bill printer): the order's identity, on an Item tender the
// order's lines and the ones it pays, the order's totals, the tender, what is paid and still due.
//
// The payment record prints one after each tender of a split, an item or a partial payment (and
// after the remainder of an order that was paid in parts); the payment summary panel prints one
// for a chosen tender. One receipt is prepared at a time: a request that arrives meanwhile is
// answered `busy` and prints nothing, so the caller can tell it apart from a receipt printed.

#include "features/settlement/payment_summary.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tabrune {
class DatabaseHelper;
class MenuListController;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::bill {
struct TicketShopInfo;
}

namespace tabrune::settlement {

struct ReceiptItemLine {
    QString itemTitle;
    int quantity = 1;
    double lineTotal = 0.0;
    double discount = 0.0;
};

struct ReceiptPaidItem {
    QString title;
    int paidQuantity = 1;
    int orderedQuantity = 1;
};

struct ReceiptTenderLine {
    QString label;
    double amount = 0.0;
    std::optional<QDateTime> time;
};

struct PaymentReceiptData {
    QString orderNumber;
    QString tillSerial;
    QString table;
    QString token;
    QString customer;
    QString cashier;
    QDateTime printedAt;
    PaymentSummary summary;
    ReceiptTenderLine tender;
    std::vector<ReceiptItemLine> itemLines;
    std::vector<ReceiptPaidItem> paidItems;

    bool isFullyPaid() const { return summary.state() == PaymentPaidState::paid; }
};

enum class ReceiptPrint {
    queued,   // a job was stored
    nothing,  // nothing to print (no such paid tender, another order's summary) or it failed
    busy,     // another receipt is being prepared: nothing was printed for this request
};

class PaymentReceiptBuilder {
public:
    static constexpr const char* kEncoder = "partial_payment_receipt";

    // `cart` gives the running start's cart: the open order's table, token and customer and the
    // store's shop texts and currency (none: the receipt goes without them).
    PaymentReceiptBuilder(DatabaseHelper& helper, kitchen::PrintQueueManager& queue, std::function<const MenuListController*()> cart)
        : helper_(helper), queue_(queue), cart_(std::move(cart))
    {
    }

    // The receipt of the paid tender `seqId` of `summary` (the order's). Never throws.
    QCoro::Task<ReceiptPrint> printReceipt(QString orderId, qint64 seqId, PaymentSummary summary);
    QCoro::Task<std::optional<PaymentReceiptData>> load(QString orderId, qint64 seqId, PaymentSummary summary);

    // One receipt ticket; `signedIn` names the cashier when the order names none.
    static QByteArray encodeReceipt(const PaymentReceiptData& data, const bill::TicketShopInfo& shop, const QString& currency,
                                    const QString& signedIn, const QString& jobId);

    bool busy() const { return busy_; }

private:
    DatabaseHelper& helper_;
    kitchen::PrintQueueManager& queue_;
    std::function<const MenuListController*()> cart_;
    bool busy_ = false;
};

}  // namespace tabrune::settlement
