#include "features/settlement/post_settlement_navigator.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/payment_state.h"
#include "core/time/clock.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tabrune::settlement {

PostSettlementScreen PostSettlementNavigator::resolve(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("pinscreen"))
        return PostSettlementScreen::pin;
    if (t == QLatin1String("menu"))
        return PostSettlementScreen::menu;
    return PostSettlementScreen::home;
}

PostSettlementScreen PostSettlementNavigator::current(const payment::PaymentState& pc)
{
    const MenuListController* cart = pc.cart();
    return resolve(cart ? cart->restaurantDetail.get().postSettlementScreen.value_or(QString()) : QString());
}

namespace {

// The finished order's screens go: the stack holds the home screen again, never a growing pile
// of earlier sales (the home screen of the till's size: the phone home on a phone-sized window),
// with the employee sign-in over it for `pin`.
void replaceScreensBy(Navigator& nav, PostSettlementScreen to, const QuickOrderMenu& quickOrderMenu)
{
    const QString homeRoute = nav.layout() == LayoutKind::Phone ? routes::homeMobile : routes::home;
    QWidget* home = RouteRegistry::create(homeRoute);
    if (home)
        nav.pushAndClear(home, homeRoute);
    if (to == PostSettlementScreen::pin) {
        if (home)
            home->setProperty(routes::welcomeOnTopProperty, true);
        if (QWidget* welcome = RouteRegistry::create(routes::welcome))
            nav.push(welcome, routes::welcome);
    }
    if (to == PostSettlementScreen::menu && home && quickOrderMenu)
        (void)quickOrderMenu(home);  // home alone when none is raised
}

}  // namespace

QCoro::Task<> PostSettlementNavigator::afterPlaceOrder(MenuListController* cart, QuickOrderMenu quickOrderMenu)
{
    QPointer<Navigator> nav(Navigator::instance());
    if (!nav)
        co_return;
    PostSettlementScreen to = resolve(cart ? cart->restaurantDetail.get().postSettlementScreen.value_or(QString()) : QString());
    // A fresh quick order needs an order type the store sells; without one the till goes home.
    if (to == PostSettlementScreen::menu && (!cart || cart->availableOrderTypes().isEmpty() || !quickOrderMenu))
        to = PostSettlementScreen::home;
    // The employee sign-in over a fresh home screen.
    if (to == PostSettlementScreen::pin) {
        replaceScreensBy(*nav, to, quickOrderMenu);
        co_return;
    }
    if (to == PostSettlementScreen::home) {
        nav->pop();
        co_return;
    }
    // The placed order's lines leave the cart, a busy indicator shows over the order entry for a
    // moment, then a new quick order takes the order entry's place (the home screen alone when
    // none can be raised).
    QPointer<QWidget> entry(nav->top());
    cart->clearCart();
    cart->tokenNumber.set(QString());
    QPointer<DialogRoute> busy = entry ? Utils::showLoaderDialog(entry) : nullptr;
    co_await Clock::instance().delay(kQuickOrderPauseMs);
    if (busy)
        busy->dismiss();
    if (!nav)
        co_return;
    if (entry && nav->top() == entry)
        nav->pop();
    if (nav->top())
        (void)quickOrderMenu(nav->top());
}

void PostSettlementNavigator::leave(payment::PaymentState& pc, bool cashOut)
{
    Navigator* nav = Navigator::instance();
    const double change = pc.changeDue.get();
    if (nav)
        replaceScreensBy(*nav, current(pc), pc.quickOrderMenu);
    pc.changeDue.set(0.0);
    if (cashOut && change > 0)
        showCashChangeDialog(nav ? nav->top() : nullptr, pc.moneyText(change));
}

void PostSettlementNavigator::toHome()
{
    if (Navigator* nav = Navigator::instance())
        replaceScreensBy(*nav, PostSettlementScreen::home, {});
}

void PostSettlementNavigator::showCashChangeDialog(QWidget* context, const QString& amountText, std::function<void()> onOk)
{
    if (!context) {
        if (Navigator* nav = Navigator::instance())
            context = nav->top();
        if (!context)
            context = ToastHost::window();
    }
    if (!context)
        return;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* text = new QLabel(QStringLiteral("Return ") + amountText + QStringLiteral(" to customer"));
    text->setObjectName(QStringLiteral("cashChangeText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    layout->addWidget(text);
    AppDialogOptions options;
    options.barrierDismissible = false;
    options.canPop = false;
    options.showCloseIcon = false;
    options.actions = {AppDialogAction{QStringLiteral("OK"), [onOk](DialogRoute& route) {
                                           if (onOk)
                                               onOk();
                                           route.closeWith(true);
                                       }, std::nullopt}};
    AppDialog::open(body, context, QStringLiteral("Cash Change"), options);
}

}  // namespace tabrune::settlement
