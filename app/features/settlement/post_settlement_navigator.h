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
    // Replaces the screens by the destination: the home screen, with the employee sign-in over
    // it for "pin" or a fresh quick order over it for "menu" (home alone when the till raises no
    // quick order). With `cashOut` and change due, the change dialog shows over the new screen
    // and the change due is cleared.
    static void leave(payment::PaymentState& state, bool cashOut = false);
    // After "Save" placed the order of `cart` (its screen on top): back to the screen below, a
    // fresh quick order over it for "menu", or, for the pin screen, the employee sign-in over
    // the home screen.
    static void afterPlaceOrder(const MenuListController* cart);
    // The start's way to a fresh quick order in the order entry over the home screen `home`;
    // false, and nothing opened, when the till raises no quick orders or the store has no
    // quick-order table. Closing that order entry refreshes the home screen.
    static inline std::function<bool(QWidget* home)> quickOrderMenu;
    // "Cash Change": "Return " + the amount (`amountText`, with the store's currency) + " to
    // customer", one "OK".
    static void showCashChangeDialog(QWidget* context, const QString& amountText, std::function<void()> onOk = {});
};

}  // namespace tabrune::settlement
