/*
 * Builds receipts from one sample order and checks what they derive, keep and show. carrier()
 * makes the long positional constructor call, so a test names only the options or customer values
 * it varies. Most tests read plain getters on the receipt; the last one calls build() and searches
 * the resulting widget tree for its texts.
 */
#include "shared/print/receipt_widget.h"

#include "shared/ui/text_builders.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace tabrune;

namespace {

// Later expectations repeat the values fixed here (Sam, A-1042, 17, 1.14, kot-key-1), so a change
// to one has to be made in the tests that read it too.
ReceiptWidget carrier(ReceiptOptions options = {}, QString name = QStringLiteral("Ann Lee"),
                      QString phone = QStringLiteral("07700 900123"), QString paymentMode = QStringLiteral("Cash"))
{
    return ReceiptWidget(QStringLiteral("Sam"), QString(), false, {QStringLiteral("2 x Flat White"), QStringLiteral("1 x Scone\n  - jam")},
                         QStringLiteral("A-1042"), 0, 12.5, 1.14, QStringLiteral("1767260220000"), {},
                         QStringLiteral("12.50"), paymentMode, phone, QStringLiteral("01/01/2026 09:23 AM"),
                         QStringLiteral("kot-key-1"), name, QStringLiteral("T4"), {{QStringLiteral("GST"), 1.14}},
                         QStringLiteral("17"), std::move(options));
}

TEST(ReceiptWidget, PrintsTheOrderTypeAsTheTicketsDo)
{
    // Upper-casing alone would not pass: DineIn gains a hyphen, TakeAway a space, and HomeDelivery
    // loses its first half.
    const std::pair<const char*, const char*> cases[] = {{"DineIn", "DINE-IN"},
                                                         {"TakeAway", "TAKE AWAY"},
                                                         {"HomeDelivery", "DELIVERY"},
                                                         {"Quick Order", "QUICK ORDER"},
                                                         {"", ""}};
    for (const auto& [type, label] : cases)
        EXPECT_EQ(carrier({.orderType = QString::fromLatin1(type)}).orderTypeLabel(), QString::fromLatin1(label));
}

TEST(ReceiptWidget, CustomerAndPaymentRows)
{
    EXPECT_EQ(carrier().customerLine(), QStringLiteral("Ann Lee | 07700 900123"));
    EXPECT_EQ(carrier({}, QString(), QStringLiteral("07700 900123")).customerLine(), QStringLiteral("07700 900123"));
    // Both parts are trimmed before they are joined, so a phone of two spaces counts as missing
    // and leaves no separator behind.
    EXPECT_EQ(carrier({}, QStringLiteral(" Ann "), QStringLiteral("  ")).customerLine(), QStringLiteral("Ann"));
    EXPECT_EQ(carrier({}, QString(), QString()).customerLine(), QString());
    EXPECT_EQ(carrier({}, QString(), QString(), QString()).paymentModeLabel(), QStringLiteral("N/A"));
    EXPECT_EQ(carrier().paymentModeLabel(), QStringLiteral("Cash"));
}

TEST(ReceiptWidget, KeepsGivenValuesAndDefaultsTheNamedOnes)
{
    const ReceiptWidget plain = carrier();
    EXPECT_EQ(plain.staffName(), QStringLiteral("Sam"));
    EXPECT_EQ(plain.orderNumber(), QStringLiteral("A-1042"));
    EXPECT_EQ(plain.tokenNumber(), QStringLiteral("17"));
    EXPECT_EQ(plain.taxWiseTotal().value(QStringLiteral("GST")), 1.14);
    EXPECT_FALSE(plain.hasKotItems());
    EXPECT_FALSE(plain.hasKotOtherItems());
    EXPECT_FALSE(plain.hasBotItems());
    EXPECT_EQ(plain.accountCharge(), nullptr);
    EXPECT_FALSE(plain.kotPaymentStatus().has_value());
    // Surcharge and tip are optional, which keeps "not given" apart from zero; the order charge is
    // a plain number that defaults to 0.
    EXPECT_FALSE(plain.surchargeTotal().has_value());
    EXPECT_FALSE(plain.tip().has_value());
    EXPECT_EQ(plain.orderCharge(), 0.0);
    EXPECT_FALSE(plain.orderDeleted());
    EXPECT_TRUE(plain.kotId().isEmpty());

    const ReceiptWidget bill = carrier({.captain = QStringLiteral("Ria, Tom"), .orderCharge = 0.35, .roundOff = -0.02,
                                        .serverTaxTotal = 1.1, .surchargeTotal = 1.25, .tip = 2.0});
    EXPECT_EQ(bill.captain(), QStringLiteral("Ria, Tom"));
    EXPECT_EQ(bill.orderCharge(), 0.35);
    EXPECT_EQ(bill.roundOff(), -0.02);
    EXPECT_EQ(bill.serverTaxTotal(), 1.1);
    EXPECT_EQ(bill.surchargeTotal(), 1.25);
    EXPECT_EQ(bill.tip(), 2.0);
}

TEST(ReceiptWidget, ThePreviewShowsTheOrderAndItsLines)
{
    // The receipt is a temporary that is gone after this statement, so the built tree must hold
    // its own texts. The test owns that tree and deletes it.
    std::unique_ptr<QWidget> preview(carrier().build());
    EXPECT_EQ(preview->objectName(), QStringLiteral("kot-key-1"));
    QStringList texts;
    for (auto* box : preview->findChildren<TextBox*>())
        texts << box->text();
    // The preview shows raw values: TakeAway rather than the label TAKE AWAY, and the order time
    // as its millisecond string. contains() compares whole texts, so the scone and its jam line
    // must share one box.
    for (const char* expected : {ReceiptWidget::kPreviewHeading, "TakeAway", "Order Number", "A-1042", "Order Time",
                                 "1767260220000", "Printed Time", "01/01/2026 09:23 AM", "-- Item Details --",
                                 "2 x Flat White", "1 x Scone\n  - jam"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
}

}  // namespace
