#pragma once
// Leads the till on after an order was settled, to the screen the store's settings name, and
// shows the change to hand back after a cash settlement.

#include <QCoro/QCoroTask>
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

// The start's way to a fresh quick order in the order entry over the home screen `home`; false,
// and nothing opened, when the till raises no quick orders or the store has no quick-order
// table. Closing that order entry refreshes the home screen. Handed to the payment state when it
// is built and to the order screens' wiring (the home screens come after the settlement).
using QuickOrderMenu = std::function<bool(QWidget* home)>;

class PostSettlementNavigator {
public:
    // "pinscreen" (any case, blanks around) gives pin, "menu" menu, anything else home.
    static PostSettlementScreen resolve(const QString& text);
    // Where the store's setting of the running start's cart in `pc` leads (home without a cart).
    static PostSettlementScreen current(const payment::PaymentState& pc);
    // Replaces the screens by the destination: the home screen, with the employee sign-in over
    // it for "pin" or a fresh quick order over it for "menu" (through the state's
    // `quickOrderMenu`; home alone when the till raises no quick order or the state has no way to
    // one). With `cashOut` and change due, the change dialog shows over the new screen and the
    // change due is cleared.
    static void leave(payment::PaymentState& state, bool cashOut = false);
    // Replaces every screen by the home screen with the tables (an order left to pay later).
    static void toHome();
    // How long the busy indicator shows before a placed order's quick order follows.
    static constexpr qint64 kQuickOrderPauseMs = 1500;
    // After "Save" placed the order of `cart` (its screen on top): back to the screen below; for
    // "menu", when the store sells an order type, the cart emptied, the busy indicator for
    // `kQuickOrderPauseMs`, then a fresh quick order in place of the order entry (through
    // `quickOrderMenu`, given the screen below; the screen below alone when it raises none); for
    // the pin screen, the employee sign-in over a fresh home screen.
    static QCoro::Task<> afterPlaceOrder(MenuListController* cart, QuickOrderMenu quickOrderMenu);
    // "Cash Change": "Return " + the amount (`amountText`, with the store's currency) + " to
    // customer", one "OK".
    static void showCashChangeDialog(QWidget* context, const QString& amountText, std::function<void()> onOk = {});
};

}  // namespace tabrune::settlement
