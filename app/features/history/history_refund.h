#pragma once
// Refunding one payment of a past order from the order history: whether the action bar offers
// "Refund", and the refund dialog that lists the order's payments and refunds, takes a reason and
// hands the chosen payment to the refund service (which talks to the back office and the card
// terminal and tells staff the outcome). The dialog reloads the order's detail when the refund
// ended, so a refunded payment shows as such once the back office lists its refund.
//
// Only a server order younger than 24 hours (or of no known age), of a store that allows refunds,
// for an employee with the refund right, with at least one cash, card or other payment is
// offered; the store's switch and the right fail closed. A payment is refunded whole and at most
// once: the dialog keeps one refund running, and the refund service claims the payment before
// anything is started.

#include "features/history/history_list.h"

#include "shared/ui/dialog_panel.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::refund {
struct RefundRequest;
}

namespace tabrune::history {

// "Cash", "Card" and "Other", compared as written.
bool isRefundableType(const QString& type);

// Whether the order detail's action bar offers "Refund". `createdAt` is the detail's creation time
// (ms since the epoch, a number or a text); the order is offered until it is 24 hours old, and at
// any age when its creation time is unknown (none, not a number, 0 or less).
struct RefundOffer {
    bool storeAllowsRefunds = false;
    bool employeeMayRefund = false;
    bool onlineOrder = false;
    nlohmann::ordered_json createdAt;
    nlohmann::ordered_json settlements;
};
bool canShowRefundButton(const RefundOffer& offer, qint64 nowMs);

// The detail's settlement list as records: maps read by the record's reader, anything else and
// any entry that cannot be read left out.
std::vector<BillSettlementModel> parseSettlements(const nlohmann::ordered_json& list);

// What the refund dialog lists of an order's settlements.
struct RefundChoices {
    std::vector<BillSettlementModel> payments;  // in the list's order
    std::vector<BillSettlementModel> refunds;
    QSet<qint64> refundedSeqIds;                // the payments the refunds name
    int selected = -1;                          // the first refundable payment
    bool allRefunded = true;                    // no payment of a refundable type is left

    static RefundChoices of(const std::vector<BillSettlementModel>& settlements);
    bool isRefundable(int index) const;
};

// The request for payment `index` of `choices`: its whole amount (minor units of the history,
// divided by `divisor`) in cents, with what its refunds already gave back.
refund::RefundRequest refundRequestFor(const QString& orderId, const RefundChoices& choices, int index,
                                       const QString& reason, int divisor);

// The refund dialog's panel. It shows what it is given and says when staff asked for a refund;
// the history screen runs the refund and hands the reloaded settlements back.
class RefundDialog : public DialogPanel {
    Q_OBJECT
public:
    RefundDialog(QString orderId, double total, QString currencySymbol, int divisor, bool phone, QWidget* parent = nullptr);

    // Shows `settlements` afresh (the first refundable payment chosen); ends the busy state.
    void showSettlements(const std::vector<BillSettlementModel>& settlements);
    const RefundChoices& choices() const { return choices_; }
    bool isProcessing() const { return processing_; }
    QString orderId() const { return orderId_; }
    int divisor() const { return divisor_; }

    // Opens the dialog over `context` (not closed by a tap outside it).
    DialogRoute* openOver(QWidget* context);

signals:
    // "Process Refund" with a reason and a payment chosen; the dialog is busy until
    // `showSettlements` runs again.
    void refundRequested(int paymentIndex, QString reason);
    void closeRequested();

private:
    void rebuild();
    void processTapped();

    QString orderId_;
    double total_ = 0;
    QString symbol_;
    int divisor_ = 1;
    bool phone_ = false;
    RefundChoices choices_;
    bool processing_ = false;
    QVBoxLayout* paymentsBox_ = nullptr;
    QVBoxLayout* refundsBox_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QPushButton* process_ = nullptr;
};

}  // namespace tabrune::history
