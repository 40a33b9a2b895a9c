// The payment summary card at the widths it is shown at: every tender row keeps its amount and
// its print link inside the card, a long label is cut instead.
#include "features/payment/payment_summary_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::payment;

namespace {

settlement::PaymentSummary cashSummary()
{
    settlement::PaymentSummary s;
    s.orderId = QStringLiteral("ORD-1");
    s.orderTotal = 28.0;
    s.discount = 5.0;
    s.totalPaid = 11.5;
    s.balanceDue = 11.5;
    settlement::PaymentTenderLine cash;
    cash.seqId = 1;
    cash.label = QStringLiteral("Cash");
    cash.settlementType = QStringLiteral("Cash");
    cash.amount = 11.5;
    cash.cashOut = 8.5;
    cash.settlementSection = QStringLiteral("Split");
    cash.paid = true;
    cash.createdAt = QDateTime(QDate(2026, 12, 29), QTime(23, 42));
    s.lines << cash;
    return s;
}

void settle() { QApplication::processEvents(); QApplication::processEvents(); }

// The right edge of `w` in the panel's coordinates.
int rightEdgeIn(const QWidget* w, const QWidget* panel) { return w->mapTo(panel, QPoint(w->width(), 0)).x(); }

}  // namespace

TEST(PaymentSummaryPanel, TheAmountAndPrintLinkStayInsideTheCardAtEveryWidth)
{
    // The "Payment History" dialog gives the card about 300 logical pixels, the payment screen's
    // section view far more: the print link is the icon alone below 320 and the words above it.
    struct Case {
        int width;
        QString printText;
    };
    for (const Case& c : {Case{300, QString()}, Case{700, QStringLiteral("Print Receipt")}}) {
        SCOPED_TRACE(c.width);
        PaymentSummaryPanel panel;
        panel.setCardMargin(0);
        panel.setSummary(cashSummary(), QStringLiteral("$"));
        panel.resize(c.width, 400);
        panel.show();
        settle();
        auto* print = panel.findChild<QAbstractButton*>(QStringLiteral("printReceipt"));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->text(), c.printText);
        EXPECT_LE(rightEdgeIn(print, &panel), panel.width());
        QLabel* amount = nullptr;
        for (QLabel* l : panel.findChildren<QLabel*>())
            if (l->text() == QLatin1String("$11.50") && l->parentWidget()->objectName() == QLatin1String("tenderRow"))
                amount = l;
        ASSERT_NE(amount, nullptr);
        EXPECT_LE(rightEdgeIn(amount, &panel), panel.width());
    }
}

TEST(PaymentSummaryPanel, NotFillingTheCardIsAsTallAsWhatItShows)
{
    // The "Payment History" dialog's card ends under its chip; the payment screen's card fills
    // the box it is given and scrolls its tenders there.
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        PaymentSummaryPanel panel;
        panel.setCardMargin(0);
        panel.setFill(fill);
        panel.setSummary(cashSummary(), QStringLiteral("$"));
        panel.resize(600, 900);
        panel.show();
        settle();
        auto* card = panel.findChild<QWidget*>(QStringLiteral("summaryCard"));
        ASSERT_NE(card, nullptr);
        if (fill)
            EXPECT_EQ(card->height(), 900);
        else
            EXPECT_EQ(card->height(), card->sizeHint().height());
    }
}
