// Kitchen-display marks land on the order that was sent: a retry that succeeds after the waiter
// opened another order marks the first order's lines, never the lines of the order open now.

#include "features/menu/cart_fakes.h"
#include "features/menu/order_actions_service.h"
#include "support/async_helpers.h"

#include <gtest/gtest.h>

namespace tabrune::test {
namespace {

class KdsMarksTest : public KitchenCartFixture {
protected:
    bool allSent(const QString& orderId)
    {
        const DbRows rows = lines(orderId);
        return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const DbRow& r) {
            return r.value(QStringLiteral("isKotSend")).toString() == QStringLiteral("true");
        });
    }
};

TEST_F(KdsMarksTest, ARetryThatSucceedsAfterAnotherOrderWasOpenedMarksTheOrderItSent)
{
    ScriptedHttpServer display;
    display.queue("POST", "/receive-data", ScriptedResponse::json(503, "{}"));
    display.on("POST", "/receive-data", ScriptedResponse::json(200, "{}"));
    cart->kdsDevices.set({display.baseUrl()});
    openOrder(QStringLiteral("o-sent"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    ASSERT_TRUE(waitUntil([&] { return display.count("POST", "/receive-data") == 1 && cart->orderActions().pendingKdsRetries() == 1; }));
    EXPECT_FALSE(allSent(QStringLiteral("o-sent"))) << "the display said 503: nothing is marked";

    // The waiter moves on: another order with a line of its own is open when the retry lands.
    openOrder(QStringLiteral("o-now"));
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    clock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] { return allSent(QStringLiteral("o-sent")); }));
    EXPECT_EQ(cart->orderActions().pendingKdsRetries(), 0);
    for (const DbRow& row : lines(QStringLiteral("o-now")))
        EXPECT_NE(row.value(QStringLiteral("isKotSend")).toString(), QStringLiteral("true")) << "the open order was never sent";
    EXPECT_EQ(cart->orderId.get(), QStringLiteral("o-now"));
}

}  // namespace
}  // namespace tabrune::test
