#include "features/settlement/payment_summary.h"

#include "features/settlement/cash_rounding.h"

namespace tabrune::settlement {

qint64 PaymentSummary::orderTotalCents() const { return CashRoundingService::toMinorUnits(orderTotal, subdivision); }
qint64 PaymentSummary::totalPaidCents() const { return CashRoundingService::toMinorUnits(totalPaid, subdivision); }
qint64 PaymentSummary::balanceDueCents() const { return CashRoundingService::toMinorUnits(balanceDue, subdivision); }

QList<PaymentTenderLine> PaymentSummary::paidLines() const
{
    QList<PaymentTenderLine> paid;
    for (const auto& line : lines)
        if (line.paid)
            paid << line;
    return paid;
}

PaymentPaidState PaymentSummary::state() const
{
    if (orderId.isEmpty())
        return PaymentPaidState::unpaid;
    if (orderTotalCents() <= 0 && totalPaidCents() == 0)
        return PaymentPaidState::unpaid;
    if (balanceDueCents() < 1)
        return PaymentPaidState::paid;
    if (totalPaidCents() > 0)
        return PaymentPaidState::partiallyPaid;
    return PaymentPaidState::unpaid;
}

QString PaymentSummary::statusLabel() const
{
    switch (state()) {
    case PaymentPaidState::paid:
        return QStringLiteral("PAID");
    case PaymentPaidState::partiallyPaid:
        return QStringLiteral("PARTIALLY PAID");
    case PaymentPaidState::unpaid:
        break;
    }
    return QStringLiteral("UNPAID");
}

bool operator==(const PaymentSummary& a, const PaymentSummary& b)
{
    if (a.orderId != b.orderId || a.orderTotal != b.orderTotal || a.discount != b.discount || a.tip != b.tip ||
        a.roundOff != b.roundOff || a.totalPaid != b.totalPaid || a.balanceDue != b.balanceDue ||
        a.subdivision != b.subdivision || a.accountDiscount != b.accountDiscount || a.lines.size() != b.lines.size())
        return false;
    for (int i = 0; i < a.lines.size(); ++i) {
        const auto& x = a.lines[i];
        const auto& y = b.lines[i];
        if (x.seqId != y.seqId || x.label != y.label || x.amount != y.amount || x.cashOut != y.cashOut ||
            x.paid != y.paid || x.settlementSection != y.settlementSection || x.createdAt != y.createdAt)
            return false;
    }
    return true;
}

}  // namespace tabrune::settlement
