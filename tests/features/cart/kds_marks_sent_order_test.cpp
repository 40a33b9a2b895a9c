// Kitchen-display marks land on the order that was sent: a retry that succeeds after the waiter
// opened another order marks the first order's lines, never the lines of the order open now.

#include "features/cart/cart_fakes.h"
#include "features/cart/order_actions_service.h"
#include "support/async_helpers.h"
#include "support/scripted_http_server.h"
#include "shared/ui/toasts.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include <map>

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

// New lines go to every display at once: the second display has the message while the first
// still keeps its answer, each display's state reads "Sending..." until its own answer, and then
// "Success" or "Failed"; one display refusing leaves the lines unmarked.
TEST_F(KdsMarksTest, NewLinesGoToEveryDisplayAtOnceAndEachDisplaysStateFollowsItsAnswer)
{
    ScriptedHttpServer kitchen;
    ScriptedHttpServer bar;
    kitchen.on("POST", "/receive-data", ScriptedResponse::json(200, "{}").after(1'000));
    bar.queue("POST", "/receive-data", ScriptedResponse::json(500, "{}").after(2'000));
    bar.on("POST", "/receive-data", ScriptedResponse::json(503, "{}"));
    cart->kdsDevices.set({kitchen.baseUrl(), bar.baseUrl()});
    OrderActionsService& actions = cart->orderActions();
    std::vector<std::map<QString, QString>> seen;
    QObject::connect(actions.deviceSendStatus.notifier(), &ObservableNotifier::changed, actions.deviceSendStatus.notifier(),
                     [&] { seen.push_back(actions.deviceSendStatus.get()); });
    openOrder(QStringLiteral("o-both"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    EXPECT_TRUE(waitUntil([&] { return kitchen.count("POST", "/receive-data") == 1 && bar.count("POST", "/receive-data") == 1; }))
        << "both displays are asked before either answers";
    const std::map<QString, QString> sending{{kitchen.baseUrl(), "Sending..."}, {bar.baseUrl(), "Sending..."}};
    EXPECT_EQ(actions.deviceSendStatus.get(), sending);
    clock.advance(1'000);
    const std::map<QString, QString> firstIn{{kitchen.baseUrl(), "Success"}, {bar.baseUrl(), "Sending..."}};
    EXPECT_TRUE(waitUntil([&] { return actions.deviceSendStatus.get() == firstIn; }));
    clock.advance(1'000);
    const std::map<QString, QString> done{{kitchen.baseUrl(), "Success"}, {bar.baseUrl(), "Failed"}};
    EXPECT_TRUE(waitUntil([&] { return actions.deviceSendStatus.get() == done; }));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), sending);
    EXPECT_FALSE(allSent(QStringLiteral("o-both"))) << "the bar's display refused";
}

// With no display known, new lines are still weighed for the admin's exclusions first: an order
// of excluded items alone is no send at all (no "no display" row, no toast), while other lines
// are logged as not sent for want of a display and staff are told so.
TEST_F(KdsMarksTest, WithNoDisplayKnownAnOrderOfExcludedItemsIsNoSend)
{
    QWidget window;
    window.resize(1280, 720);
    window.show();
    struct Case {
        const char* name;
        bool excluded;
        bool toldNoDisplay;
    };
    const Case cases[] = {{"excluded items only", true, false}, {"items for the kitchen", false, true}};
    int n = 0;
    for (const Case& c : cases) {
        displays->notSent.clear();
        displays->excludeEverything = c.excluded;
        cart->kdsDevices.set({});
        openOrder(QStringLiteral("o-none-%1").arg(++n));
        ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
        QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
        QCoreApplication::processEvents();
        const bool logged = std::any_of(displays->notSent.begin(), displays->notSent.end(), [](const cartport::KdsNotSent& e) {
            return e.reason == cartport::KdsLogReason::noKdsFound;
        });
        EXPECT_EQ(logged, c.toldNoDisplay) << c.name;
        EXPECT_EQ(ToastHost::visibleToasts(&window).contains(QStringLiteral("KDS device not found")), c.toldNoDisplay) << c.name;
    }
}

}  // namespace
}  // namespace tabrune::test
