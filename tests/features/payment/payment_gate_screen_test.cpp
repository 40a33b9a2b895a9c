// The payment screen's tenders wait for an open trading day: the screen asks when it opens and
// when it is shown again, and the cash tap shows the cash-up's prompt instead of the cash dialog
// until a day is open, then takes the cash as before.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "features/cashup/cash_up_settings.h"
#include "features/payment/payment_screen.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/cash_up_objects.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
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
    QAbstractButton* dialogButton(const QString& text)
    {
        if (!topDialog())
            return nullptr;
        for (auto* b : topDialog()->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    PaymentScreen* openScreen(const QString& orderId)
    {
        order(orderId, "Ordered");
        line(orderId, 1, "L1", 10.00, 2.34);
        auto* screen = new PaymentScreen(pc(), orderId, false, true, cash->gate.get());
        navigator->push(screen, QStringLiteral("PaymentScreen"));
        return screen;
    }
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
    auto* screen = openScreen(QStringLiteral("g1"));
    auto opened = test::start(screen->opened());
    ASSERT_TRUE(test::waitUntil([&] { return opened.done(); }));
    // The screen asked as it opened; refused, the prompt goes and the tender asks again.
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() != nullptr; }));
    EXPECT_EQ(dialogTitle(), QStringLiteral("Cash Up Day Not Open"));
    topDialog()->closeWith(false);
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() == nullptr && !screen->isCheckingCashUp(); }));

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

// The screen asks as soon as it opens, and again each time it is back on top: the Cash Up screen
// its "Open Cash Up" opened, closed without a day, brings the prompt back; closed once the day is
// open, it does not.
TEST_F(GatedPaymentScreen, TheScreenAsksWhenItOpensAndWhenItIsShownAgain)
{
    cash->registerScreen();
    auto* screen = openScreen(QStringLiteral("g2"));
    ASSERT_TRUE(test::waitUntil([&] { return dialogButton(QStringLiteral("Open Cash Up")) != nullptr; }));
    EXPECT_EQ(dialogTitle(), QStringLiteral("Cash Up Day Not Open"));
    EXPECT_EQ(dialogButton(QStringLiteral("Cancel")), nullptr);  // the day is required
    dialogButton(QStringLiteral("Open Cash Up"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top()->objectName() == QLatin1String("CashUpScreen"); }));
    EXPECT_EQ(topDialog(), nullptr);

    navigator->pop();  // back without opening the day
    ASSERT_EQ(navigator->top(), screen);
    ASSERT_TRUE(test::waitUntil([&] { return dialogButton(QStringLiteral("Open Cash Up")) != nullptr; }));
    topDialog()->closeWith(false);
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() == nullptr && !screen->isCheckingCashUp(); }));

    auto day = test::start(cash->controller->openDayByHand(screen, 100.0));
    ASSERT_TRUE(test::waitUntil([&] { return day.done(); }));
    ASSERT_TRUE(day.result());
    navigator->push(new QWidget, QStringLiteral("other"));
    navigator->pop();
    cash->settle();
    EXPECT_EQ(topDialog(), nullptr);
    screen->paymentModeTap(QStringLiteral("Cash"));
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() && topDialog()->findChild<QLineEdit*>(QStringLiteral("cashEntry")); }));
}

// Without the requirement the cashier may go on: "Cancel" at the opening prompt lets the first
// tender through without asking again.
TEST_F(GatedPaymentScreen, ACancelledOpeningPromptLetsTheTendersThroughWhenNoDayIsRequired)
{
    cashup::CashUpRequiredSetting::setRequired(false);
    auto* screen = openScreen(QStringLiteral("g3"));
    ASSERT_TRUE(test::waitUntil([&] { return dialogButton(QStringLiteral("Cancel")) != nullptr; }));
    dialogButton(QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() == nullptr && !screen->isCheckingCashUp(); }));
    auto opened = test::start(screen->opened());
    ASSERT_TRUE(test::waitUntil([&] { return opened.done(); }));
    screen->paymentModeTap(QStringLiteral("Cash"));
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() && topDialog()->findChild<QLineEdit*>(QStringLiteral("cashEntry")); }));
    EXPECT_NE(dialogTitle(), QStringLiteral("Cash Up Day Not Open"));
}
