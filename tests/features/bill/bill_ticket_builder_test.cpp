#include "features/bill/bill_ticket_builder.h"

#include "golden.h"

#include <ctime>

namespace tabrune::testing {
namespace {

using namespace bill;

TEST(SignatureReceipt, OnlyACurrencyCodeInFrontOfAnAmountBecomesTheSymbol)
{
    struct Case {
        QString line, symbol, expected;
    };
    const std::vector<Case> cases = {
        {"TOTAL NZD25.00", "$", "TOTAL $25.00"},
        {"PURCHASE AUD1,234.50", QString::fromUtf8("£"), QString::fromUtf8("PURCHASE £1,234.50")},
        {"REF123456 AUTH0042", "$", "REF123456 AUTH0042"},  // references keep their letters
        {"INV12.50", "$", "INV12.50"},                        // not a currency code
        {"TXNZD25.00", "$", "TXNZD25.00"},                    // the end of a longer word
        {"NZD 25.00", "$", "NZD 25.00"},                      // not directly in front
        {"TOTAL NZD25.00", "", "TOTAL NZD25.00"},             // no symbol: nothing replaced
        {"USD5.00 USD6.00", "$", "$5.00 $6.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceCurrencyCode(c.line, c.symbol), c.expected) << c.line.toStdString();
}

TEST(SignatureReceipt, TerminalTextIsCutBetweenEftposAndTotal)
{
    SignatureReceipt r;
    r.currencySymbol = "$";
    r.eftposReceiptText = "SHOP\n  EFTPOS SALE \n\nCARD 1234\nTOTAL NZD25.00\nBYE";
    const QByteArray bytes = printSignatureTransactionReceipt(r, {}, QDateTime::fromMSecsSinceEpoch(0));
    EXPECT_FALSE(bytes.contains("SHOP"));
    EXPECT_FALSE(bytes.contains("BYE"));
    EXPECT_TRUE(bytes.contains(QByteArrayLiteral("\x1b\x45\x01\x1b\x2d\x00\x1d\x42\x00\x1b\x61\x01" "EFTPOS SALE\n")));
    EXPECT_TRUE(bytes.contains("EFTPOS SALE\n\n"));  // the blank line is a bare line feed
    EXPECT_TRUE(bytes.contains("\x1b\x61\x01TOTAL $25.00\n"));

    // A TOTAL before the EFTPOS line: every line prints.
    r.eftposReceiptText = "TOTAL NZD1.00\nEFTPOS\nSHOP";
    EXPECT_TRUE(printSignatureTransactionReceipt(r, {}, {}).contains("SHOP"));

    // One fixed-width string: cut into pieces of the width.
    r.eftposReceiptText = QString(24, 'A') + QString(24, 'B') + QString(12, 'C');
    r.receiptWidth = 24;
    const QByteArray cut = printSignatureTransactionReceipt(r, {}, {});
    EXPECT_TRUE(cut.contains(QByteArray(24, 'A') + "\n"));
    EXPECT_TRUE(cut.contains(QByteArray(24, 'B') + "\n"));
    EXPECT_TRUE(cut.contains("\x01" + QByteArray(12, 'C') + "\n"));
}

TEST(SignatureReceipt, ComposedReceiptGolden)
{
    qputenv("TZ", "UTC");
    tzset();
    SignatureReceipt r;
    r.accountType = "credit";
    r.cardType = "visa";
    r.maskedCardNo = "XXXX-XXXX-XXXX-4242";
    r.authCode = "004211";
    r.referenceNo = "REF-88";
    r.currencySymbol = "$";
    r.amount = 12.5;
    expectGolden("signature_composed", printSignatureTransactionReceipt(r, "job-1", QDateTime::fromMSecsSinceEpoch(1'765'000'000'000)));

    SignatureReceipt bare;
    bare.currencySymbol = "$";
    bare.amount = 12.5;
    const QByteArray rules = printSignatureTransactionReceipt(bare, {}, {});
    const QByteArray rule = QByteArray(47, '-');
    // Without an authorisation code or reference the two rules follow each other.
    EXPECT_TRUE(rules.contains(rule + "\n" + kitchen::EscPosGenerator().styles({}) + rule));
    EXPECT_EQ(rules.count("$ 12.50"), 2);
}

}  // namespace
}  // namespace tabrune::testing
