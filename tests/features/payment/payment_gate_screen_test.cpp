// The payment screen's tenders wait for an open trading day: the cash tap shows the cash-up's
// prompt instead of the cash dialog until a day is open, then takes the cash as before.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "features/cashup/cash_up_settings.h"
#include "features/payment/payment_screen.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/cash_up_objects.h"
#include "support/navigator_window.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::payment;

namespace {

class GatedPaymentScreen : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        window = test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
        cashup::CashUpRequiredSetting::setRequired(true);
        cash = std::make_unique<test::CashUpObjects>();  // after the fixture chose the database
    }
    void TearDown() override
    {
        cash->settle();
        window.reset();
        cash->settle();
        cash.reset();
        SettlementFixture::TearDown();
    }
    DialogRoute* topDialog() { return DialogRoute::topmost(window.get()); }
    QString dialogTitle()
    {
        auto* title = topDialog() ? topDialog()->findChild<TextBox*>(QStringLiteral("dialogTitle")) : nullptr;
        return title ? title->text() : QString();
    }

    std::unique_ptr<test::CashUpObjects> cash;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

}  // namespace

TEST_F(GatedPaymentScreen, CashWaitsForAnOpenDayThenGoesThrough)
{
    order("g1", "Ordered");
    line("g1", 1, "L1", 10.00, 2.34);
    auto* screen = new PaymentScreen(pc(), QStringLiteral("g1"), false, true, cash->gate.get());
    navigator->push(screen, QStringLiteral("PaymentScreen"));
    auto opened = test::start(screen->opened());
    ASSERT_TRUE(test::waitUntil([&] { return opened.done(); }));

    screen->paymentModeTap(QStringLiteral("Cash"));
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() != nullptr; }));
    EXPECT_EQ(dialogTitle(), QStringLiteral("Cash Up Day Not Open"));
    EXPECT_EQ(topDialog()->findChild<QLineEdit*>(QStringLiteral("cashEntry")), nullptr);
    topDialog()->closeWith(false);
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() == nullptr && !screen->isPaymentRunning(); }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'g1'").toInt(), 0);

    // The day opened (offline, as the Cash Up page does): the same tap opens the cash dialog.
    auto day = test::start(cash->controller->openDayByHand(screen, 100.0));
    ASSERT_TRUE(test::waitUntil([&] { return day.done(); }));
    ASSERT_TRUE(day.result());
    ASSERT_TRUE(test::waitUntil([&] {
        screen->paymentModeTap(QStringLiteral("Cash"));
        return topDialog() != nullptr;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return topDialog()->findChild<QLineEdit*>(QStringLiteral("cashEntry")) != nullptr; }));
}
