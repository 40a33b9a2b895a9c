/*
 * Tests the functions that turn order rows, customer names and numbers into the text of the home
 * screen's cards and panels. They take plain values or a row map and need no window or database.
 * Rows with missing, blank or unreadable fields must still give a result, and what fills a gap
 * differs by place: a card shows "-" for a missing total where a panel shows an amount of zero.
 */
#include "features/home/home_cells.h"

#include <gtest/gtest.h>

using namespace tabrune::home;

TEST(HomeCells, NamesAndNumbers)
{
    // Blanks around the name go before the length is counted. Up to fifteen characters stay whole;
    // a sixteenth cuts the name to its first fifteen plus "...", so a cut name is 18 long.
    EXPECT_EQ(formatCustomerName(QStringLiteral("  fifteen chars!  ")), QStringLiteral("fifteen chars!"));
    EXPECT_EQ(formatCustomerName(QStringLiteral("exactly15chars_")), QStringLiteral("exactly15chars_"));
    EXPECT_EQ(formatCustomerName(QStringLiteral("sixteen chars ab")), QStringLiteral("sixteen chars a..."));
    EXPECT_EQ(formatCustomerName(QString(200, QLatin1Char('x'))).size(), 18);
    EXPECT_EQ(mobileDigits(QStringLiteral("+61 412 345 678")), QStringLiteral("61412345678"));
    // Twenty digits are cut to the first fifteen.
    EXPECT_EQ(mobileDigits(QStringLiteral("12345678901234567890")), QStringLiteral("123456789012345"));
}

TEST(HomeCells, OrderCardsReadEveryRowEvenWithMissingFields)
{
    EXPECT_TRUE(orderTime(QStringLiteral("1700000000000")).size() > 0);
    // The time is stored as a number in text; a written date is not understood and gives no time.
    EXPECT_TRUE(orderTime(QStringLiteral("2024-01-01")).isEmpty());
    EXPECT_TRUE(orderTime(QString()).isEmpty());

    const OrderCardText empty = orderCardText({}, QStringLiteral("$"));
    EXPECT_EQ(empty.title, QStringLiteral("Order"));
    // A row without a total shows a dash, not "$0.00".
    EXPECT_EQ(empty.total, QStringLiteral("-"));
    EXPECT_TRUE(empty.number.isEmpty());
    EXPECT_FALSE(empty.thirdParty);

    QVariantMap platform{{QStringLiteral("deliveryProvider"), QStringLiteral(" FoodRunner ")},
                         {QStringLiteral("orderType"), QStringLiteral("HomeDelivery")},
                         {QStringLiteral("orderTotal"), 12.345},
                         {QStringLiteral("sno"), 42},
                         {QStringLiteral("customerName"), QString(200, QLatin1Char('n'))}};
    const OrderCardText card = orderCardText(platform, QStringLiteral("$"));
    EXPECT_TRUE(card.thirdParty);
    EXPECT_EQ(card.subtitle, QStringLiteral("FoodRunner · HomeDelivery"));
    // The double nearest to 12.345 lies a little above it, so two decimals round up to 12.35.
    EXPECT_EQ(card.total, QStringLiteral("$12.35"));
    EXPECT_EQ(card.number, QStringLiteral("#42"));
    EXPECT_EQ(card.title.size(), 18);

    // Whether items remain is judged by the total: 0.004 counts as nothing left, 12.5 as
    // something.
    EXPECT_EQ(deleteTitle({{QStringLiteral("orderTotal"), 0.004}}), QStringLiteral("Delete this order? No items available."));
    EXPECT_EQ(deleteTitle({{QStringLiteral("orderTotal"), 12.5}}), QStringLiteral("Delete this order? Items still available."));
}

TEST(HomeCells, OrderCardLinesAndCardsARow)
{
    struct Case {
        QVariantMap row;
        QString number, serverId, provider, customer, orderType, tillLine;
        // Says whether a time is shown; its wording is not compared.
        bool time;
    };
    const QString till15 = QStringLiteral("Front Counter 1");  // fifteen characters
    // A till name of fifteen characters is shortened to its first eight plus "..", giving "Front
    // Co.."; "Bar" stays. The serial 123456 leaves "6" after its first five digits, while 99999
    // has nothing beyond them and is kept whole.
    const Case cases[] = {
        // Nothing stored: placeholders only.
        {{}, {}, {}, {}, QStringLiteral("-"), {}, {}, false},
        // sno 0: neither the number nor the till line.
        {{{QStringLiteral("sno"), 0}, {QStringLiteral("tillName"), till15}}, {}, {}, {}, QStringLiteral("-"), {}, {}, false},
        // A six-digit serial keeps only what follows its first five digits.
        {{{QStringLiteral("sno"), 123456}, {QStringLiteral("tillName"), till15}, {QStringLiteral("orderId1"), QStringLiteral("S-9")},
          {QStringLiteral("customerName"), QStringLiteral("Ann")}, {QStringLiteral("orderType"), QStringLiteral("TakeAway")},
          {QStringLiteral("createdAt"), QStringLiteral("1765880000000")}},
         QStringLiteral("#123456"), QStringLiteral("#S-9"), {}, QStringLiteral("Ann"), QStringLiteral("TakeAway"),
         QStringLiteral("Front Co..-6"), true},
        {{{QStringLiteral("sno"), 99999}, {QStringLiteral("tillName"), QStringLiteral("Bar")},
          {QStringLiteral("deliveryProvider"), QStringLiteral("  FoodRunner ")}, {QStringLiteral("createdAt"), QStringLiteral("2024-01-01")}},
         QStringLiteral("#99999"), {}, QStringLiteral("FoodRunner"), QStringLiteral("-"), {}, QStringLiteral("Bar-99999"), false},
        // A blank provider is no provider.
        {{{QStringLiteral("sno"), 7}, {QStringLiteral("deliveryProvider"), QStringLiteral("   ")}}, QStringLiteral("#7"), {}, {},
         QStringLiteral("-"), {}, QStringLiteral("-7"), false},
    };
    for (const Case& c : cases) {
        const OrderCardLines l = orderCardLines(c.row);
        EXPECT_EQ(l.number, c.number);
        EXPECT_EQ(l.serverId, c.serverId);
        EXPECT_EQ(l.provider, c.provider);
        EXPECT_EQ(l.customer, c.customer);
        EXPECT_EQ(l.orderType, c.orderType);
        EXPECT_EQ(l.tillLine, c.tillLine);
        EXPECT_EQ(!l.time.isEmpty(), c.time);
    }
    // The results agree with one column for each 160 of width, rounded down and held between 1 and
    // 12: 1000 gives 6, 4000 stops at 12, and 100 still gives 1.
    EXPECT_EQ(orderGridColumns(1920), 12);
    EXPECT_EQ(orderGridColumns(4000), 12);
    EXPECT_EQ(orderGridColumns(1000), 6);
    EXPECT_EQ(orderGridColumns(100), 1);
}

TEST(HomeCells, OrderPanelLines)
{
    const QStringList full = orderPanelLines({{QStringLiteral("orderId1"), QStringLiteral(" 881 ")},
                                              {QStringLiteral("tillName"), QStringLiteral("Bar")},
                                              {QStringLiteral("sno"), 12},
                                              {QStringLiteral("customerName"), QStringLiteral("twenty characters xx")},
                                              {QStringLiteral("createdAt"), QStringLiteral("1765880000000")},
                                              {QStringLiteral("orderTotal"), 12.5}},
                                             QStringLiteral("$"));
    // Fatal, as the lines below index the list.
    ASSERT_EQ(full.size(), 4);
    EXPECT_EQ(full[0], QStringLiteral("POS Order Id: 881"));
    // The name is cut after fifteen characters as on the cards, inside the brackets.
    EXPECT_EQ(full[1], QStringLiteral("Order Id: Bar-12 (twenty characte...)"));
    EXPECT_TRUE(full[2].startsWith(QStringLiteral("Time: ")) && full[2].contains(QStringLiteral("2025")));
    EXPECT_EQ(full[3], QStringLiteral("Amount: $12.50"));
    const QStringList bare = orderPanelLines({{QStringLiteral("orderId1"), QStringLiteral("  ")}}, QStringLiteral("$"));
    ASSERT_EQ(bare.size(), 3);  // a blank server id gives no line
    EXPECT_EQ(bare[1], QStringLiteral("Time: N/A"));
    // Unlike the card's dash, a missing total is written as zero here.
    EXPECT_EQ(bare[2], QStringLiteral("Amount: $0.00"));
    // A time that is no number reads as the start of the epoch, never "N/A".
    const QString epoch = orderPanelLines({{QStringLiteral("createdAt"), QStringLiteral("soon")}}, {})[1];
    // West of Greenwich the epoch falls on the last day of 1969, so both years are right.
    EXPECT_TRUE(epoch.contains(QStringLiteral("1970")) || epoch.contains(QStringLiteral("1969"))) << epoch.toStdString();
}
