// Where the store's "postSettlementScreen" setting leads after a settlement.
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/settlement/post_settlement_navigator.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/settlement/settlement_fixture.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/manual_clock.h"
#include "support/navigator_window.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace tabrune;
using namespace tabrune::settlement;

TEST(PostSettlementNavigator, TheSettingIsTrimmedAndReadInAnyCase)
{
    struct Case {
        const char* profile;
        PostSettlementScreen screen;
    };
    const Case cases[] = {
        {R"({"postSettlementScreen":" PinScreen "})", PostSettlementScreen::pin},
        {R"({"postSettlementScreen":"pinscreen"})", PostSettlementScreen::pin},
        {R"({"postSettlementScreen":"MENU"})", PostSettlementScreen::menu},
        {R"({"postSettlementScreen":"pin"})", PostSettlementScreen::home},
        {R"({"postSettlementScreen":"home"})", PostSettlementScreen::home},
        {R"({"postSettlementScreen":null})", PostSettlementScreen::home},
        {R"({})", PostSettlementScreen::home},
    };
    for (const Case& c : cases) {
        const auto profile = records::venue::RestaurentDetailModel::fromJson(records::Json::parse(c.profile));
        EXPECT_EQ(PostSettlementNavigator::resolve(profile.postSettlementScreen.value_or(QString())), c.screen) << c.profile;
    }
}

namespace {

// A store that leads to a fresh quick order after each sale: the start's quick order opens over
// the home screen; a till that raises none stays on the home screen.
class QuickOrderAfterASale : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        quickOrder = [this](QWidget* home) {
            askedWith << home;
            if (!raises)
                return false;
            nav->push(new QWidget, QStringLiteral("/quick-order"));
            return true;
        };
        // The payment state as the start builds it, with its way to the quick order.
        payments = preparePaymentTill({windcave, adyen, &idleLock, &paymentLog}, printer, &notices, printQueue, quickOrder);
        window = test::navigatorWindow(nav);
        RouteRegistry::setFactory(routes::home, [this] {
            auto* home = new QWidget;
            homes << home;
            return home;
        });
        records::venue::RestaurentDetailModel store;
        store.postSettlementScreen = QStringLiteral("menu");
        test::cart().restaurantDetail.set(store);
    }
    void TearDown() override
    {
        RouteRegistry::setFactory(routes::home, [] { return static_cast<QWidget*>(nullptr); });
        test::cart().restaurantDetail.set({});
        window.reset();
        SettlementFixture::TearDown();
    }

    Navigator* nav = nullptr;
    std::unique_ptr<QWidget> window;
    QList<QWidget*> homes;
    QList<QWidget*> askedWith;
    bool raises = true;
    QuickOrderMenu quickOrder;
};

TEST_F(QuickOrderAfterASale, ASettledOrderLeadsToAQuickOrderOverAFreshHomeScreen)
{
    for (const bool raised : {true, false}) {
        raises = raised;
        homes.clear();
        askedWith.clear();
        nav->push(new QWidget, QStringLiteral("/order-entry"));
        nav->push(new QWidget, QStringLiteral("PaymentTable"));
        PostSettlementNavigator::leave(pc(), false);
        ASSERT_EQ(homes.size(), 1);
        EXPECT_EQ(askedWith, QList<QWidget*>{homes.front()});
        EXPECT_EQ(nav->count(), raised ? 2 : 1) << raised;
        EXPECT_EQ(Navigator::routeOf(nav->top()), raised ? QStringLiteral("/quick-order") : routes::home) << raised;
    }
}

// "Place Order" with "menu": the placed order's lines leave the cart at once, a busy indicator
// shows over the order entry for 1.5 s, then a new quick order takes the order entry's place. A
// store that sells no order type goes back to the screen below at once, and so does a till whose
// start raises no quick order once the pause is over.
TEST_F(QuickOrderAfterASale, APlacedOrderLeadsToAQuickOrderOverTheScreenBelow)
{
    test::ManualClock clock;
    clock.install();
    window->resize(1280, 720);
    window->show();
    struct Case {
        bool sellsATakeaway;
        bool raised;
        bool quickOrder;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        records::venue::RestaurentDetailModel store;
        store.postSettlementScreen = QStringLiteral("menu");
        store.takeaway = c.sellsATakeaway;
        test::cart().restaurantDetail.set(store);
        raises = c.raised;
        askedWith.clear();
        auto* below = new QWidget;
        nav->pushAndClear(below, QStringLiteral("/home"));
        QPointer<QWidget> entry = new QWidget;
        nav->push(entry, QStringLiteral("/order-entry"));
        test::cart().cartTaxTotal.set(4.50);
        test::cart().tokenNumber.set(QStringLiteral("T-9"));

        const auto leading = test::start(PostSettlementNavigator::afterPlaceOrder(&test::cart(), quickOrder));
        const auto busy = [&] { return window->findChild<QWidget*>(QStringLiteral("loaderDialog")) != nullptr; };
        if (!c.sellsATakeaway) {
            EXPECT_TRUE(leading.done());
            EXPECT_FALSE(busy());
            EXPECT_TRUE(askedWith.isEmpty());
            EXPECT_EQ(nav->top(), below);
            EXPECT_DOUBLE_EQ(test::cart().cartTaxTotal.get(), 4.50);  // the home road keeps the cart
            continue;
        }
        EXPECT_DOUBLE_EQ(test::cart().cartTaxTotal.get(), 0.0);
        EXPECT_EQ(test::cart().tokenNumber.get(), QString());
        EXPECT_TRUE(busy());
        clock.advance(PostSettlementNavigator::kQuickOrderPauseMs - 1);
        EXPECT_FALSE(leading.done());
        EXPECT_EQ(nav->top(), entry.data());
        EXPECT_TRUE(askedWith.isEmpty());
        clock.advance(1);
        ASSERT_TRUE(test::waitUntil([&] { return leading.done() && !busy(); }));
        EXPECT_EQ(askedWith, QList<QWidget*>{below});
        EXPECT_EQ(Navigator::routeOf(nav->top()), c.quickOrder ? QStringLiteral("/quick-order") : QStringLiteral("/home"));
        EXPECT_EQ(nav->count(), c.quickOrder ? 2 : 1);
    }
}

}  // namespace
