#include "features/home/home_cells.h"

#include <gtest/gtest.h>

using namespace tabrune::home;

TEST(HomeCells, NamesNumbersAndPictures)
{
    EXPECT_EQ(formatCustomerName(QStringLiteral("  fifteen chars!  ")), QStringLiteral("fifteen chars!"));
    EXPECT_EQ(formatCustomerName(QStringLiteral("exactly15chars_")), QStringLiteral("exactly15chars_"));
    EXPECT_EQ(formatCustomerName(QStringLiteral("sixteen chars ab")), QStringLiteral("sixteen chars a..."));
    EXPECT_EQ(formatCustomerName(QString(200, QLatin1Char('x'))).size(), 18);
    EXPECT_EQ(mobileDigits(QStringLiteral("+61 412 345 678")), QStringLiteral("61412345678"));
    EXPECT_EQ(mobileDigits(QStringLiteral("12345678901234567890")), QStringLiteral("123456789012345"));
    EXPECT_EQ(addressIcon(QStringLiteral("OFFICE")), QStringLiteral("officeIcon.svg"));
    EXPECT_EQ(addressIcon(QStringLiteral("home")), QStringLiteral("homeIcon.svg"));
    EXPECT_EQ(addressIcon(QStringLiteral("boat")), QStringLiteral("3dots.svg"));
    EXPECT_EQ(addressIcon(QString()), QStringLiteral("3dots.svg"));
}

TEST(HomeCells, OrderCardsReadEveryRowEvenWithMissingFields)
{
    EXPECT_TRUE(orderTime(QStringLiteral("1700000000000")).size() > 0);
    EXPECT_TRUE(orderTime(QStringLiteral("2024-01-01")).isEmpty());
    EXPECT_TRUE(orderTime(QString()).isEmpty());

    const OrderCardText empty = orderCardText({}, QStringLiteral("$"));
    EXPECT_EQ(empty.title, QStringLiteral("Order"));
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
    EXPECT_EQ(card.total, QStringLiteral("$12.35"));
    EXPECT_EQ(card.number, QStringLiteral("#42"));
    EXPECT_EQ(card.title.size(), 18);

    EXPECT_EQ(deleteTitle({{QStringLiteral("orderTotal"), 0.004}}), QStringLiteral("Delete this order? No items available."));
    EXPECT_EQ(deleteTitle({{QStringLiteral("orderTotal"), 12.5}}), QStringLiteral("Delete this order? Items still available."));
}
