// Where the store's "postSettlementScreen" setting leads after a settlement.
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/settlement/post_settlement_navigator.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/settlement/settlement_fixture.h"
#include "support/installed_cart.h"
#include "support/navigator_window.h"

#include <gtest/gtest.h>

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

TEST_F(QuickOrderAfterASale, APlacedOrderLeadsToAQuickOrderOverTheScreenBelow)
{
    auto* below = new QWidget;
    nav->push(below, QStringLiteral("/home"));
    nav->push(new QWidget, QStringLiteral("/order-entry"));
    PostSettlementNavigator::afterPlaceOrder(&test::cart(), quickOrder);
    EXPECT_EQ(askedWith, QList<QWidget*>{below});
    EXPECT_EQ(Navigator::routeOf(nav->top()), "/quick-order");
    EXPECT_EQ(nav->count(), 2);
}

}  // namespace
