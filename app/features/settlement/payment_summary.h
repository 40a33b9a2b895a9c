#pragma once
// The summary of an order's payments that the payment screen's summary panel and the history
// dialog draw: totals, the tender lines and whether the order reads as paid. Replaced, never
// changed in place.

#include "features/settlement/tender_line.h"

#include <QList>
#include <QString>

namespace tabrune::settlement {

enum class PaymentPaidState { unpaid, partiallyPaid, paid };

struct PaymentSummary {
    QString orderId;  // empty in the empty summary
    double orderTotal = 0.0;
    double discount = 0.0;
    double tip = 0.0;
    double roundOff = 0.0;  // currency units
    double totalPaid = 0.0;
    double balanceDue = 0.0;
    QList<PaymentTenderLine> lines;  // in seqId order
    int subdivision = 100;
    double accountDiscount = 0.0;

    qint64 orderTotalCents() const;
    qint64 totalPaidCents() const;
    qint64 balanceDueCents() const;
    bool hasPayments() const { return totalPaidCents() > 0; }
    QList<PaymentTenderLine> paidLines() const;
    bool belongsTo(const QString& id) const { return !orderId.isEmpty() && orderId == id; }
    PaymentPaidState state() const;
    QString statusLabel() const;

    // Observable values compare; two summaries are equal when every field is.
    friend bool operator==(const PaymentSummary& a, const PaymentSummary& b);
};

}  // namespace tabrune::settlement
