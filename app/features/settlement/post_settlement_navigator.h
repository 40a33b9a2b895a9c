#pragma once
// Leads the till on after an order was settled, to the screen the store's settings name, and
// shows the change to hand back after a cash settlement.

#include <QString>

#include <functional>

class QWidget;

namespace tabrune {
class MenuListController;
}
namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

enum class PostSettlementScreen { home, pin, menu };

class PostSettlementNavigator {
public:
    // "pinscreen" (any case, blanks around) gives pin, "menu" menu, anything else home.
    static PostSettlementScreen resolve(const QString& text);
    // Where the store's setting of the running start's cart in `pc` leads (home without a cart).
    static PostSettlementScreen current(const payment::PaymentState& pc);
    // Replaces the screens by the destination (a quick order needs the home screen's quick-order
    // table, which this till does not raise here: "menu" leads home). With `cashOut` and change
    // due, the change dialog shows over the new screen and the change due is cleared.
    static void leave(payment::PaymentState& state, bool cashOut = false);
    // After "Save" placed the order of `cart` (its screen on top): back to the screen below, or,
    // when the store's setting names the pin screen, the employee sign-in over the home screen.
    static void afterPlaceOrder(const MenuListController* cart);
    // "Cash Change": "Return " + the amount (`amountText`, with the store's currency) + " to
    // customer", one "OK".
    static void showCashChangeDialog(QWidget* context, const QString& amountText, std::function<void()> onOk = {});
};

}  // namespace tabrune::settlement
