// What the order screen's pay and save actions leave on the payment state through the cart's
// payment port: the order's lines and totals, and the amount still due read from the stored order.
#include "features/settlement/settlement_fixture.h"

#include "features/accounts/voucher_controller.h"
#include "features/payment/cart_payment_port.h"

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

}  // namespace
