// What the order screen's pay and save actions leave on the payment state through the cart's
// payment port: the order's lines and totals, the amount still due read from the stored order, and
// what opening the payment screen clears and reads first.
#include "features/settlement/settlement_fixture.h"

#include "features/accounts/voucher_controller.h"
#include "features/payment/cart_payment_port.h"
#include "support/installed_cart.h"

using namespace tabrune;

namespace {

class CartPaymentPortTest : public SettlementFixture {
protected:
    Observable<bool> busy{false};
};

TEST_F(CartPaymentPortTest, TheBillAndTheAmountDueReachThePaymentState)
{
    order("b1", "Ordered");
    line("b1", 1, "L1", 21.74, 3.26);  // bill 25.00
    line("b1", 2, "L2", 4.00, 0.60);   // bill 4.60
    payment::CartPaymentPort port(busy, pc());
    RowMaps lines;
    for (const char* id : {"L1", "L2"})
        lines.push_back(RowMap{{QStringLiteral("localItemId"), QString::fromLatin1(id)}});

    port.setBill(QStringLiteral("b1"), 29.60, 3.86, lines);
    EXPECT_EQ(pc().paymentCartList.get(), lines);
    EXPECT_DOUBLE_EQ(pc().accounts().billTotal.get(), 29.60);
    EXPECT_DOUBLE_EQ(pc().accounts().itemTaxTotal.get(), 3.86);

    QCoro::waitFor(port.refreshRemainingAmount(QStringLiteral("b1")));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 29.60);
}

TEST_F(CartPaymentPortTest, OpeningThePaymentScreenDropsTheHeldCouponAndReadsTheReprintState)
{
    // No navigator runs here: the screen itself is not pushed.
    struct Case {
        const char* punchAt[2];
        bool reprint;
    };
    const Case cases[] = {{{"1767000000000", "1767000000500"}, true}, {{"1767000000000", ""}, false}};
    for (const Case& c : cases) {
        RowMaps lines;
        for (const char* punch : c.punchAt)
            lines.push_back(RowMap{{QStringLiteral("localItemId"), QStringLiteral("L")},
                                   {QStringLiteral("punchAt"), QString::fromLatin1(punch)}});
        test::cart().cartItems.set(lines);
        pc().couponCode = QStringLiteral("TENOFF");
        pc().couponCodeUuid.set(QStringLiteral("c-1"));
        pc().discountType = QStringLiteral("FlatDiscount");
        pc().couponTitle.set(QStringLiteral("Ten off"));
        pc().discountValue = 10.0;
        pc().couponDiscountAmount.set(10.0);
        payment::CartPaymentPort port(busy, pc());

        port.openPaymentScreen(QStringLiteral("b1"), QStringLiteral("false"));
        EXPECT_EQ(pc().couponCode, QString());
        EXPECT_EQ(pc().couponCodeUuid.get(), QString());
        EXPECT_EQ(pc().discountType, QString());
        EXPECT_EQ(pc().couponTitle.get(), QString());
        EXPECT_DOUBLE_EQ(pc().discountValue, 0.0);
        EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 0.0);
        EXPECT_EQ(pc().isReprintKot.get(), c.reprint);
    }
}

}  // namespace
