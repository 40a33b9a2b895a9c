// Whether an order is fully paid: what its live lines come to (less its coupon, plus its
// round-off in minor units) against the tenders that count, to within 0.1.
#include "data/repositories/repository_fixtures.h"

#include "features/cart/order_calculations_service.h"

#include <gtest/gtest.h>

using namespace tabrune;
using tabrune::testing::await;

namespace {

class OrderFullyPaidTest : public tabrune::testing::RepositoryTest {
protected:
    // One order of 10.00 before tax with 2.00 of tax on a live line; a voided line that would
    // otherwise count twice as much.
    void twelveDue(const QString& roundOff = QStringLiteral("0"))
    {
        exec(QStringLiteral("INSERT INTO OrderTable (orderId, couponDiscountAmount, orderRoundOffAmount) VALUES ('o1', '0', ?)"),
             {roundOff});
        exec(QStringLiteral("INSERT INTO OrderItemTable (itemId, orderId, localItemId, itemPrice, deleteFlag) VALUES "
                            "(1, 'o1', 'a', 10.0, 'false'), (2, 'o1', 'b', 20.0, 'TRUE')"));
        exec(QStringLiteral("INSERT INTO ItemTaxTable (itemId, localItemId, taxAmount) VALUES (1, 'a', 2.0), (2, 'b', 4.0)"));
    }
    void tender(double amount, const char* status, const char* type, const char* accountDiscount = "0")
    {
        exec(QStringLiteral("INSERT INTO OrderBillSettlement (orderId, amount, paymentStatus, settlementType, accountDiscountAmount) "
                            "VALUES ('o1', ?, ?, ?, ?)"),
             {amount, QString::fromLatin1(status), QString::fromLatin1(type), QString::fromLatin1(accountDiscount)});
    }
    std::optional<bool> paid(int subdivision = 100)
    {
        return await(OrderCalculationsService::isOrderFullyPaid(QStringLiteral("o1"), subdivision, helper()));
    }
};

}  // namespace

TEST_F(OrderFullyPaidTest, TheTendersThatCountCoverWhatTheLinesComeToWithinATenth)
{
    EXPECT_EQ(paid(), std::nullopt) << "no order row";
    twelveDue();
    EXPECT_EQ(paid(), false);
    tender(11.80, "Success", "Cash");
    EXPECT_EQ(paid(), false) << "0.20 still due";
    tender(0.15, "Success", "Cash");
    EXPECT_EQ(paid(), true) << "0.05 still due";
}

TEST_F(OrderFullyPaidTest, AccountChargesCountWithTheirDiscountWhateverTheirStateAndPendingCardsDoNot)
{
    twelveDue();
    tender(12.0, "Pending", "Card");
    EXPECT_EQ(paid(), false);
    tender(11.0, "Pending", "Account", "0.95");
    EXPECT_EQ(paid(), true);
}

TEST_F(OrderFullyPaidTest, TheRoundOffInMinorUnitsAddsToWhatIsDue)
{
    twelveDue(QStringLiteral("50"));  // 0.50 more due
    tender(12.0, "success", "Cash");
    EXPECT_EQ(paid(100), false);
    EXPECT_EQ(paid(0), false) << "no subdivision: a hundred minor units";
    EXPECT_EQ(paid(1000), true) << "0.05 more due";
}
