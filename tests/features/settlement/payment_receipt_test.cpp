// The receipts of an order paid in parts: each tender of a split, an item or a partial payment
// (and the remainder after them) gets a "PAYMENT RECEIPT" job of its own; an order paid in one
// go gets none. The receipt of an Item tender lists the order's lines and what the tender paid.
// Two requests at once print one receipt, and the second is told it met a busy builder.
#include "settlement_fixture.h"

#include "features/settlement/payment_receipt_builder.h"
#include "shared/print/print_text.h"

#include <QRegularExpression>

using namespace tabrune;
using namespace tabrune::settlement;
using tabrune::payment::Section;

namespace {

// The printed text: ESC/POS commands dropped, lines joined by "|", runs of spaces made one.
QString receiptText(const QByteArray& bytes)
{
    QByteArray plain;
    for (int i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == '\x1b' || b == '\x1d') {
            i += (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '@') ? 1 : 2;
            continue;
        }
        plain += b;
    }
    QStringList lines;
    for (const QString& line : kitchen::PrintText::decodeCp437(plain).split(QLatin1Char('\n')))
        if (const QString clean = line.simplified(); !clean.isEmpty())
            lines << clean;
    return lines.join(QLatin1Char('|'));
}

class PaymentReceipts : public SettlementFixture {
protected:
    QStringList receipts()
    {
        QStringList out;
        for (const DbRow& row : rows(QStringLiteral("SELECT Payload FROM PrintJobs WHERE EncoderName = 'partial_payment_receipt' ORDER BY rowid"))) {
            const DbValue payload = row.value("Payload");
            out << receiptText(payload.blob().value_or(payload.toString().toUtf8()));
        }
        return out;
    }
};

TEST_F(PaymentReceipts, AnItemTenderPrintsTheLinesAndWhatItPaidThenTheRemainderPrintsPaid)
{
    order("pr1", "Ordered");
    line("pr1", 1, "L1", 9.00, 1.00, {{"quantity", qint64(3)}});
    line("pr1", 2, "L2", 5.00, 0.0);
    openForPayment("pr1");
    ASSERT_TRUE(QCoro::waitFor(pc().loadPaymentCart("pr1")).ok());
    ASSERT_TRUE(QCoro::waitFor(pc().loadPaidItemIds("pr1")).ok());
    pc().paymentIndex.set(Section::items);
    QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
    QCoro::waitFor(pc().setSelectedItemUnits("L1", 1));
    // One unit of three of L1 (10.00 with its tax): 3.33.
    TenderRequest r;
    r.orderId = "pr1";
    r.paymentType = "Other";
    r.otherSettlementType = QStringLiteral("Voucher");
    r.amount = pc().selectedItemsTotal();
    r.tapToken = "unit-1";
    ASSERT_EQ(QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(r)).rows.size(), 1u);
    QStringList printed = receipts();
    ASSERT_EQ(printed.size(), 1) << printed.join("\n").toStdString();
    for (const char* expected : {"PAYMENT RECEIPT", "Order:", "3 x Dish L1 10.00", "1 x Dish L2 5.00", "TOTAL EUR15.00", "PAYMENT",
                                 "Items paid:", "1 of 3 x Dish L1", "Voucher", "3.33", "TOTAL PAID EUR3.33", "BALANCE DUE EUR11.67",
                                 "PARTIALLY PAID", "Please retain this receipt.", "Balance remains payable."})
        EXPECT_TRUE(printed[0].contains(QString::fromUtf8(expected))) << expected << "\n" << printed[0].toStdString();

    // The rest in cash, on the Remainder: its receipt too, now paid.
    pc().paymentIndex.set(Section::remainder);
    tender("Cash", 20.0, 8.30, "rest");
    printed = receipts();
    ASSERT_EQ(printed.size(), 2) << printed.join("\n").toStdString();
    EXPECT_TRUE(printed[1].contains("|PAID|")) << printed[1].toStdString();
    EXPECT_FALSE(printed[1].contains("Please retain")) << printed[1].toStdString();
    EXPECT_FALSE(printed[1].contains("Items paid:")) << printed[1].toStdString();
}

// A tender named longer than its column wraps inside it: its date and time keep a space before
// them ("Service recovery vo 14 Mar 12:30PM", never "...recovery vou14 Mar").
TEST_F(PaymentReceipts, ALongTenderNameWrapsBeforeTheTimeOfItsPayment)
{
    order("pr3", "Ordered");
    line("pr3", 1, "L1", 20.00, 0.0);
    openForPayment("pr3");
    pc().paymentIndex.set(Section::partial);
    pc().calcAmount.set(5.0);
    TenderRequest r;
    r.orderId = "pr3";
    r.paymentType = "Other";
    r.otherSettlementType = QStringLiteral("Service recovery voucher");
    r.amount = 5.0;
    r.tapToken = "long-1";
    ASSERT_EQ(QCoro::waitFor(pc().paymentRecord().updatePaymentRecord(r)).rows.size(), 1u);
    const QStringList printed = receipts();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains("Service recovery vo")) << printed[0].toStdString();
    EXPECT_FALSE(printed[0].contains(QRegularExpression(QStringLiteral("[A-Za-z]\\d\\d [A-Z][a-z]{2} \\d"))))
        << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("|ucher|")) << printed[0].toStdString();  // the name's rest, on the next line
}

TEST_F(PaymentReceipts, AnOrderPaidInOneGoGetsNoPaymentReceipt)
{
    order("pr2", "Ordered");
    line("pr2", 1, "L1", 10.00, 0.0);
    openForPayment("pr2");
    pc().paymentIndex.set(Section::remainder);
    tender("Cash", 10.0, 0.0, "whole");
    EXPECT_TRUE(receipts().isEmpty());
}

TEST_F(PaymentReceipts, ASecondRequestWhileOneIsPreparedIsToldBusyAndNothingIsPrintedTwice)
{
    order("pr3", "Ordered");
    line("pr3", 1, "L1", 10.00, 0.0);
    openForPayment("pr3");
    pc().paymentIndex.set(Section::partial);
    typeOnKeypad("4");
    tender("Cash", 4.0, 0.0, "part");
    ASSERT_EQ(receipts().size(), 1);
    const PaymentSummary summary = pc().paymentSummary.get();
    ASSERT_EQ(summary.paidLines().size(), 1);
    const qint64 seq = summary.paidLines().front().seqId;
    // The one builder the payment state keeps: the tender's own receipts and the summary's button share it.
    ASSERT_NE(pc().receipts(), nullptr);
    PaymentReceiptBuilder& builder = *pc().receipts();
    auto first = tabrune::test::start(builder.printReceipt("pr3", seq, summary));
    EXPECT_TRUE(builder.busy());
    EXPECT_EQ(QCoro::waitFor(builder.printReceipt("pr3", seq, summary)), ReceiptPrint::busy);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return first.done(); }));
    EXPECT_EQ(first.result(), ReceiptPrint::queued);
    EXPECT_FALSE(builder.busy());
    EXPECT_EQ(receipts().size(), 2);
    // Nothing to print: a tender the order does not have, another order's summary.
    EXPECT_EQ(QCoro::waitFor(builder.printReceipt("pr3", seq + 7, summary)), ReceiptPrint::nothing);
    EXPECT_EQ(QCoro::waitFor(builder.printReceipt("other", seq, summary)), ReceiptPrint::nothing);
    EXPECT_EQ(receipts().size(), 2);
}

}  // namespace
