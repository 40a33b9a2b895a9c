#pragma once
// The order's totals, every tender taken so far and a PAID / PARTIALLY PAID / UNPAID chip.
// `PaymentSummaryPanel` draws one summary; `LivePaymentSummaryPanel` follows the payment
// controller's summary of the order open on the payment screen.

#include "features/settlement/payment_summary.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace tabrune::payment {

class PaymentController;

class PaymentSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit PaymentSummaryPanel(bool compact = false, QWidget* parent = nullptr);
    void setSummary(const settlement::PaymentSummary& summary, const QString& currencySymbol);
    // The room around the card: 10 logical pixels on every side unless set.
    void setCardMargin(int margin);
    // Filling (the default): the card takes the height it is given and its tenders scroll in
    // it. Not filling: the card is as tall as what it shows.
    void setFill(bool fill);
    // Run with a paid tender line when its print link is tapped.
    std::function<void(const settlement::PaymentTenderLine&)> onPrint;

private:
    bool compact_;
    bool fill_ = true;
    std::optional<std::pair<settlement::PaymentSummary, QString>> shown_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

class LivePaymentSummaryPanel : public PaymentSummaryPanel {
    Q_OBJECT
public:
    // Follows `controller`'s summary.
    explicit LivePaymentSummaryPanel(PaymentController& controller, bool compact = false, QWidget* parent = nullptr);

    // The receipt of the paid tender `seqId` of `orderId`; staff are told when nothing prints.
    QCoro::Task<> printTender(QString orderId, qint64 seqId);

private:
    void refresh();

    PaymentController& pc_;
};

}  // namespace tabrune::payment
