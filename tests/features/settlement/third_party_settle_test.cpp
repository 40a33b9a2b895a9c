// An outside delivery platform's order settled without the payment screen: the whole balance as
// one "Other" tender named after the provider, through the cart's payment port as the order
// screen's pay action calls it.
#include "settlement_fixture.h"

#include "features/payment/cart_payment_port.h"
#include "features/payment/third_party_settle_service.h"
#include "support/installed_cart.h"

using namespace tabrune;

namespace {

// Settles orders through the cart's payment port and reads the booked rows back with SQL.
// settleThroughPort first puts the provider and the bill total into the cart, because the port
// call itself takes just the order id, and then waits for the coroutine to finish. The last test
// goes below the port and starts the service twice, since a helper that waits could not overlap
// two calls.
class ThirdPartySettle : public SettlementFixture {
protected:
    DbRows settlements(const QString& orderId)
    {
        return rows(QStringLiteral("SELECT * FROM OrderBillSettlement WHERE orderId = '%1'").arg(orderId));
    }
    bool settleThroughPort(const QString& orderId, const QString& provider, double billTotal)
    {
        MenuListController& cart = tabrune::test::cart();
        // Both values are written on each call, so what an earlier call left in the cart cannot
        // decide the result.
        cart.thirdPartyProviderName.set(provider);
        cart.billTotal.set(billTotal);
        payment::CartPaymentPort port(busy, pc());
        return QCoro::waitFor(port.settleThirdPartyOrder(orderId));
    }
    // Held by the fixture, so it outlives the port that each call builds on its stack.
    Observable<bool> busy{false};
};

TEST_F(ThirdPartySettle, TheWholeBalanceIsBookedOnceAsOtherNamedAfterTheProvider)
{
    order("p1", "Ordered");
    line("p1", 1, "L1", 21.74, 3.26);  // bill 25.00
    // The spaces around the name are there to be trimmed: the row is expected to say "Uber Eats".
    ASSERT_TRUE(settleThroughPort("p1", QStringLiteral("  Uber Eats "), 25.00));
    const DbRows rows = settlements("p1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value("settlementType").toString(), "Other");
    EXPECT_EQ(rows.front().value("otherSettlementType").toString(), "Uber Eats");
    EXPECT_EQ(rows.front().value("settlementSection").toString(), "Remainder");
    EXPECT_DOUBLE_EQ(rows.front().value("amount").toDouble(), 25.00);  // not rounded as cash would be
    // Booking the tender also has to move the order itself on, both its payment status and its
    // payment type.
    EXPECT_EQ(scalar("SELECT paymentStatus FROM OrderTable WHERE orderId = 'p1'").toString(), "Completed");
    EXPECT_EQ(scalar("SELECT paymentType FROM OrderTable WHERE orderId = 'p1'").toString(), "Other");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
}

TEST_F(ThirdPartySettle, RefusalsBookNothing)
{
    order("p2", "Ordered");
    line("p2", 1, "L1", 10.00, 0.00);
    // No provider on the order: said, nothing booked.
    EXPECT_FALSE(settleThroughPort("p2", QStringLiteral("   "), 10.00));
    // A name of blanks counts as no provider, and the user is told so exactly once.
    EXPECT_EQ(notices, QStringList{QString::fromUtf8(payment::ThirdPartySettleService::kNoProvider)});
    // No order: nothing at all.
    notices.clear();
    // Unlike the missing provider, a missing order is refused without a notice; the list was
    // cleared above so that its emptiness shows this.
    EXPECT_FALSE(settleThroughPort(QString(), QStringLiteral("Deliveroo"), 10.00));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(settlements("p2").empty());
}

TEST_F(ThirdPartySettle, ATapWhileTheFirstRunsBooksOnce)
{
    order("p3", "Ordered");
    line("p3", 1, "L1", 8.00, 1.20);
    MenuListController& cart = tabrune::test::cart();
    cart.thirdPartyProviderName.set(QStringLiteral("Deliveroo"));
    cart.billTotal.set(9.20);
    // One service takes both calls, so the second meets whatever the first has in progress.
    payment::ThirdPartySettleService service(pc());
    const payment::ThirdPartySettleService::Order order{QStringLiteral("p3"), QStringLiteral("Deliveroo"), 9.20};
    // Both are started before either is waited for; waiting for the first here would turn the test
    // into two settlements in a row.
    auto first = tabrune::test::start(service.settle(order));
    auto second = tabrune::test::start(service.settle(order));
    // The results are read once both calls are done, in whichever order they finish.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_TRUE(first.result());
    EXPECT_FALSE(second.result());
    EXPECT_EQ(settlements("p3").size(), 1u);
}

}  // namespace
