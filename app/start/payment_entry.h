#pragma once
// The payment screens joined at start: Pay on the order screen opens them, and the payment flow
// prints its bills and opens the cash drawer through the bill service.

#include "features/account_screens/account_charge_service.h"
#include "features/card_terminal/payment_gateway_service.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tabrune::payment {
class PaymentController;
}

namespace tabrune::bill {
class AccountTicketBuilder;
}

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::order_sync {
class OrderSyncWorker;
}

namespace tabrune::cardrecovery {
class PaymentRecoveryService;
}

namespace tabrune::till_sync {
class TillSyncService;
}

namespace tabrune::cashup {
class CashUpController;
}

namespace tabrune::account_screens {
class AccountOrderDetailService;
}

namespace tabrune {

class MenuListController;

// What the Accounts screen takes of the start that runs: the drawer it opens, where its
// statement finds a charged order's lines, and the trading day's gate of its payments. The store's currency and the open order come from the
// payment controller's cart.
namespace cashup {
class CashUpPaymentGate;
}

struct AccountsScreenStart {
    std::function<void(QWidget*)> openDrawer;
    std::function<account_screens::AccountOrderDetailService*()> orderDetails;
    // The payment into an account asks for an open trading day, as an order's payment does.
    std::function<cashup::CashUpPaymentGate*()> paymentGate;
};

// A search for the restaurant's kitchen displays on the LAN of `lanAddress` (empty: the wired
// one) for `cart`'s display list; it runs on by itself and the answer keeps it alive until it ends.
std::shared_ptr<void> startKitchenDisplayScan(MenuListController& cart, std::function<std::optional<QString>()> lanAddress = {});

// A fresh quick order in the order entry over the home screen `home` (the home screen's own
// opening); false, and nothing opened, when `home` is no home screen, the till raises no quick
// orders or the store has no quick-order table. Where a store leads after a sale or a "Save".
bool quickOrderOverHome(QWidget* home);
// The quick order that follows a placed order over the home screen `home`: seeded whenever the
// store sells an order type, whether or not the till raises quick orders after a sale.
bool quickOrderAfterPlacing(QWidget* home);

// The till's payment controller, printing its bills and opening the cash drawer through the bill
// service; payments into customer accounts print their receipts through `accountTickets`; `cart`
// gives the cart of the running start; after a sale it leads to a fresh quick order through
// `quickOrderOverHome` where the store says so. Bills, receipts and drawer kicks go to `printQueue`, the
// start's print queue. The "Account" tender opens the Accounts screen with `accountsStart`. Each
// payment screen scans the LAN of `displayLanAddress` for kitchen displays (empty: the wired one).
std::unique_ptr<payment::PaymentController> makePaymentController(card_terminal::TerminalClients terminals,
                                                                  std::shared_ptr<bill::AccountTicketBuilder> accountTickets,
                                                                  std::function<MenuListController*()> cart,
                                                                  kitchen::PrintQueueManager& printQueue,
                                                                  AccountsScreenStart accountsStart,
                                                                  std::function<std::optional<QString>()> displayLanAddress = {});
// The recovery of interrupted card payments, asking each gateway's terminal through the
// payment controller's gateway (Sektor terminals through their own query); staff are told
// through the controller's notice. Not started.
std::unique_ptr<cardrecovery::PaymentRecoveryService> makePaymentRecovery(payment::PaymentController* payments);
// After the screens' hooks are connected: the order upload the settlement hands paid orders to,
// the cycles of `outbox` (none: paid orders wait for an outbox's own timing), with the
// master-till rule, the finished-orders memo, the other tills (`tills`, read at each change;
// none: nobody told) and the cash-up day that a delivered order's upload reads again (`cashUp`).
void connectPayment(payment::PaymentController& payments, order_sync::OrderSyncWorker* outbox,
                    std::function<till_sync::TillSyncService*()> tills = {}, cashup::CashUpController* cashUp = nullptr);
// The home screen's "Cash Drawer": the same drawer kick as after a cash sale, on the default
// printer (through `printQueue`); a kick that is not queued tells staff.
void openCashDrawerFromHome(kitchen::PrintQueueManager& printQueue);
// The Accounts screen on the till's payment controller: browsing its accounts (no amount; "Take
// Payment" opens the payment screen in account mode) or charging `charge` of the open order. Its
// statement and report print through `accountTickets`.
QWidget* makeAccountsScreen(payment::PaymentController& payments, std::shared_ptr<bill::AccountTicketBuilder> accountTickets,
                            const AccountsScreenStart& start, std::optional<account_screens::AccountChargeScope> charge);

}  // namespace tabrune
