#include "features/bill/bot_layout.h"

#include <gtest/gtest.h>

namespace tabrune::testing {
namespace {

using namespace bill;

std::vector<std::pair<bool, QString>> rowsOf(double qty, const QString& title, double amount,
                                             std::optional<QString> note = std::nullopt, QStringList options = {},
                                             bool printOptions = false)
{
    BotTicketItem item;
    item.quantity = qty;
    item.title = title;
    item.amount = amount;
    item.note = note;
    item.customizations = options;
    return BotLayout::itemLines(item, printOptions);
}

TEST(BotLayout, ItemRowsPutTheAmountAtColumn48AndTheUnitPriceBelow)
{
    const auto rows = rowsOf(2, "Flat White", 9);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].first);
    EXPECT_EQ(rows[0].second, QString("2   Flat White").leftJustified(44, ' ') + "9.00");
    EXPECT_EQ(rows[0].second.size(), 48);
    EXPECT_FALSE(rows[1].first);
    EXPECT_EQ(rows[1].second, "    @ 4.50 each");
}

TEST(BotLayout, QuantityTextsAndUnitPriceRows)
{
    struct Case {
        double qty;
        double amount;
        QString firstColumns;
        int rows;
    };
    const std::vector<Case> cases = {
        {1.5, 6, "1.5 ", 2},  // fractional quantity, unit price 4.00
        {2.0, 8, "2   ", 2},
        {3, 0, "3   ", 1},    // nothing each when the amount is 0
        {1, 5, "1   ", 1},    // a single unit never shows its price
    };
    for (const Case& c : cases) {
        const auto rows = rowsOf(c.qty, "Tea", c.amount);
        EXPECT_EQ(rows[0].second.left(4), c.firstColumns) << c.qty;
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows) << c.qty;
    }
}

TEST(BotLayout, ALongTitleContinuesIndentedAndNotesAndOptionsFollow)
{
    const auto rows = rowsOf(1, "Slow Roasted Lamb Shoulder With Rosemary And Garlic", 1234.5, QString(" Size: Large "),
                             {"Extra gravy"}, true);
    // The amount 1234.50 is 7 long: the title wraps at 36.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, QString("1   Slow Roasted Lamb Shoulder With").leftJustified(41, ' ') + "1234.50");
    EXPECT_EQ(rows[1], std::make_pair(true, QString("    Rosemary And Garlic")));
    EXPECT_EQ(rows[2], std::make_pair(false, QString("    Size: Large")));
    EXPECT_EQ(rows[3], std::make_pair(false, QString("    + Extra gravy")));
    // Options print only when the printer setup asks for them.
    EXPECT_EQ(rowsOf(1, "Tea", 3, std::nullopt, {"Honey"}, false).size(), 1u);
}

TEST(BotLayout, TotalLineFillsTheDoubleWidthLine)
{
    const EscPosGenerator gen;
    const QByteArray shortTotal = BotLayout::totalLine(gen, QString::fromUtf8("£21.50"));
    EXPECT_TRUE(shortTotal.endsWith(QByteArray("TOTAL") + QByteArray(13, ' ') + "\x9c" "21.50\n"));
    const QString longText = QString("$") + QString(18, '9');
    EXPECT_TRUE(BotLayout::totalLine(gen, longText).endsWith("TOTAL " + longText.toLatin1() + "\n"));
}

TEST(BotLayout, PlainItemLinesTurnBackIntoItems)
{
    const auto items = BotLayout::fromLegacy({"2. Latte 1 4.5\n  Variant: Size: Large\n", "Latte 4.5", "3. Soup x 7",
                                              "1. Crème Brûlée 2 9.0"});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "Latte");
    EXPECT_EQ(items[0].quantity, 1);
    EXPECT_EQ(items[0].amount, 4.5);
    EXPECT_EQ(items[1].title, "Soup");
    EXPECT_EQ(items[1].quantity, 1);
    EXPECT_EQ(items[1].amount, 7);
    EXPECT_EQ(items[2].title, "Crme Brle");
    EXPECT_EQ(items[2].quantity, 2);
}

TEST(BotLayout, HeaderLeavesOutEmptyRowsAndJoinsTheCustomer)
{
    const EscPosGenerator gen;
    records::venue::RestaurentDetailModel none;
    const ReceiptWidget receipt("", "", false, {}, "1042", 0, 0, 0, "", {}, "", "", "021 555", "", "k", "", "", {}, "");
    const QByteArray bare = BotLayout::header(gen, none, receipt, "Saturday 06 Dec 2025, 05:46AM");
    EXPECT_FALSE(bare.contains("GST"));
    EXPECT_FALSE(bare.contains("Ph:"));
    EXPECT_TRUE(bare.contains("Customer  021 555\n"));
    EXPECT_TRUE(bare.contains("Order     1042\n"));

    records::venue::RestaurentDetailModel zeroTax;
    records::venue::PrinterSetup setup;
    setup.taxNumber = "0";
    zeroTax.printerSetup = setup;
    EXPECT_FALSE(BotLayout::header(gen, zeroTax, receipt, "").contains("GST"));
}

TEST(BillAmounts, TwoDecimalsWithExactTiesAwayFromZero)
{
    EXPECT_EQ(amountText(0.125), "0.13");
    EXPECT_EQ(amountText(2.675), "2.67");  // the double is below the half
    EXPECT_EQ(amountText(-5), "-5.00");
    EXPECT_EQ(amountText(1234567.5), "1234567.50");
}

}  // namespace
}  // namespace tabrune::testing
