#include "start/payment_entry.h"

#include "core/database/database_helper.h"
#include "core/navigation/navigator.h"
#include "features/account_screens/account_charge_service.h"
#include "data/accounts/account_statement.h"
#include "features/account_screens/accounts_screen.h"
#include "features/bill/account_ticket_builder.h"
#include "features/bill/bill_print_service.h"
#include "features/home/home_screen.h"
#include "features/home/order_opening.h"
#include "features/bill/print_controller.h"
#include "features/card_recovery/payment_recovery_service.h"
#include "features/card_terminal/sektor_recovery_query.h"
#include "features/settlement/account_transaction_service.h"
#include "features/settlement/bill_print_port.h"
#include "features/kds/kds_scan.h"
#include "features/order_sync/order_sync_service.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/payment/card_status_flow.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/cashup/cash_up_controller.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_sync_memos.h"
#include "features/till_sync/till_sync_service.h"

#include "shared/ui/toasts.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace tabrune {

namespace {

payment::PrintOutcome outcomeOf(const bill::BillPrintResult& result)
{
    payment::PrintOutcome out;
    out.queued = result.status == bill::BillPrintStatus::queued;
    out.message = out.queued ? QString() : result.message;
    return out;
}

// The payment flow's view of the bill service: one job each, the outcome's message for staff.
class BillServicePort final : public payment::BillPrintPort {
public:
    explicit BillServicePort(kitchen::PrintQueueManager& queue) : queue_(queue) {}

    QCoro::Task<payment::PrintOutcome> printBill(QString orderId, QString paymentMode) override
    {
        const bill::BillPrintResult result = co_await service().printBill(orderId, paymentMode);
        co_return outcomeOf(result);
    }
    QCoro::Task<payment::PrintOutcome> printBillAsRead(QString orderId, QString paymentMode,
                                                       std::shared_ptr<const data::StoredBill> read) override
    {
        auto printing = service().printBill(orderId, paymentMode, records::print::PrintAction::settlementPay, {}, std::move(read));
        const bill::BillPrintResult result = co_await std::move(printing);
        co_return outcomeOf(result);
    }
    QCoro::Task<payment::PrintOutcome> openCashDrawer() override
    {
        const bill::BillPrintResult result = co_await service().openCashDrawer();
        co_return outcomeOf(result);
    }
    QCoro::Task<payment::BillNumbers> billNumbers(QString orderId) override
    {
        kitchen::PrintController tickets(DatabaseHelper::instance(), queue_, {});  // the bill's numbers only
        const bill::BillOrderInfo info = co_await tickets.resolveLiveBillOrderInfo(orderId);
        co_return payment::BillNumbers{info.orderNumber, info.tillSerial};
    }
    // The bill prints the back office's order number once the order's upload brought it.
    void watchBillNumbers(QObject* context, std::function<void()> changed) override
    {
        order_sync::OrderSyncService::orderIdsRevision().listen(context, [changed = std::move(changed)](int) { changed(); });
    }

private:
    // Made on first use, once the database is up.
    bill::BillPrintService& service()
    {
        if (!service_)
            service_ = std::make_unique<bill::BillPrintService>(DatabaseHelper::instance(), queue_);
        return *service_;
    }
    kitchen::PrintQueueManager& queue_;
    std::unique_ptr<bill::BillPrintService> service_;
};

// The home screen's "Cash Drawer": the same drawer kick as after a cash sale, on the default
// printer; a kick that is not queued tells staff.
QCoro::Task<> openDrawerFromHome(kitchen::PrintQueueManager& queue)
{
    bill::BillPrintService service(DatabaseHelper::instance(), queue);
    auto kick = service.openCashDrawer(records::print::PrintAction::openDrawer);
    const bill::BillPrintResult result = co_await std::move(kick);
    if (result.status == bill::BillPrintStatus::queued)
        co_return;
    qDebug().noquote() << "Cash drawer enqueue failed: " + result.message;
    Utils::showErrorToast(QStringLiteral("Cash drawer not available"));
}

}  // namespace

void openCashDrawerFromHome(kitchen::PrintQueueManager& printQueue)
{
    auto opening = openDrawerFromHome(printQueue);  // not awaited
    Q_UNUSED(opening);
}

namespace {
// A display scan keeps its finder alive until it has finished (the screen may close before).
QCoro::Task<> runDisplayScan(std::shared_ptr<kds::KdsScan> scan)
{
    co_await scan->getLocalIP();
}
}  // namespace

std::shared_ptr<void> startKitchenDisplayScan(MenuListController& cart, std::function<std::optional<QString>()> lanAddress)
{
    auto scan = std::make_shared<kds::KdsScan>(cart, std::move(lanAddress));
    auto scanning = runDisplayScan(scan);  // not awaited
    (void)scanning;
    return scan;
}

bool quickOrderOverHome(QWidget* home)
{
    auto* screen = qobject_cast<HomeScreen*>(home);
    return screen && screen->opening().quickOrderMenu();
}

bool quickOrderAfterPlacing(QWidget* home)
{
    auto* screen = qobject_cast<HomeScreen*>(home);
    return screen && screen->opening().quickOrderMenu(false);
}

std::unique_ptr<payment::PaymentController> makePaymentController(card_terminal::TerminalClients terminals,
                                                                  std::shared_ptr<bill::AccountTicketBuilder> accountTickets,
                                                                  std::function<MenuListController*()> cart,
                                                                  kitchen::PrintQueueManager& printQueue,
                                                                  AccountsScreenStart accountsStart,
                                                                  std::function<std::optional<QString>()> displayLanAddress)
{
    auto payments = std::make_unique<payment::PaymentController>(terminals, std::make_shared<BillServicePort>(printQueue),
                                                                 settlement::Notice(), std::move(cart), &printQueue,
                                                                 &quickOrderOverHome);
    // Each payment screen looks for the restaurant's kitchen displays on the wired LAN.
    payments->startDisplayScan = [pc = payments.get(), displayLanAddress]() -> std::shared_ptr<void> {
        MenuListController* menu = pc->cart();
        if (!menu)
            return {};
        return startKitchenDisplayScan(*menu, displayLanAddress);
    };
    // The payment screens open the drawer the Accounts screen opens.
    payments->openDrawer = accountsStart.openDrawer;
    // A payment into a customer account goes to its ledger, and its receipt to the bill printer.
    settlement::installAccountTenders(*payments, accountTickets);
    // The "Account" tender charges the open order on the Accounts screen.
    payment::PaymentController* pc = payments.get();
    account_screens::installAccountCharge(*payments, [pc, accountTickets, accountsStart](payment::PaymentState&,
                                                                                         account_screens::AccountChargeScope scope) {
        if (Navigator* nav = Navigator::instance())
            nav->push(makeAccountsScreen(*pc, accountTickets, accountsStart, std::move(scope)),
                      QString::fromLatin1(account_screens::AccountsScreen::kRoute));
    });
    return payments;
}

QWidget* makeAccountsScreen(payment::PaymentController& payments, std::shared_ptr<bill::AccountTicketBuilder> accountTickets,
                            const AccountsScreenStart& start, std::optional<account_screens::AccountChargeScope> charge)
{
    // Every opening of the Accounts screen starts without an amount typed on the payment keypad:
    // a charge carries its own amount, and a payment screen it returns to takes a new one.
    payments.clearKeypad();
    account_screens::AccountsScreenServices services;
    services.accounts = &payments.accounts();
    services.tickets = std::move(accountTickets);
    services.openDrawer = start.openDrawer;
    // The store's currency and the open order: the cart of the running start.
    services.cart = payments.cart();
    payment::PaymentController* pc = &payments;
    if (charge) {
        services.chargeAmount = charge->amount;
        services.charge = std::make_shared<account_screens::AccountChargeService>(payments, std::move(*charge), services.cart);
    } else {
        services.navigateToPaymentScreen = [pc, gate = start.paymentGate](QWidget*, double due) {
            Navigator* nav = Navigator::instance();
            if (!nav)
                return;
            auto* screen = new payment::PaymentScreen(*pc, QString(), true, true, gate ? gate() : nullptr);
            pc->remainingAmount.set(due);
            nav->push(screen, QString::fromLatin1(settlement::AccountTransactionService::kAccountPaymentRoute));
        };
        // The chosen account's statement, its orders and its receipts.
        services.statement.statements = std::make_shared<data::AccountStatementService>(DatabaseHelper::instance());
        services.statement.tickets = services.tickets.get();
        if (start.orderDetails)
            services.statement.orderDetails = start.orderDetails();
    }
    return new account_screens::AccountsScreen(std::move(services));
}

namespace {

QCoro::Task<> refreshCashUpDay(QPointer<cashup::CashUpController> cashUp, QString employeeUuid)
{
    if (!cashUp)
        co_return;
    auto loading = cashUp->empDayOpeningClosingDetail(nullptr, employeeUuid, QStringLiteral("update"), QString());
    co_await std::move(loading);
}

}  // namespace

void connectPayment(payment::PaymentController& payments, order_sync::OrderSyncWorker* outbox,
                    std::function<till_sync::TillSyncService*()> tills, cashup::CashUpController* cashUp)
{
    settlement::OrderUpload upload = outbox ? order_sync::OrderOutbox::upload(*outbox, &payments) : settlement::OrderUpload{};
    upload.canSync = [] { return till_sync::MasterPos::canSyncNow(); };
    upload.rememberFinished = [](const QString& orderId, const QString& status) {
        till_sync::FinishedOrdersMemo::remember(orderId, status);
    };
    upload.tellTills = [tills](const QString& orderId) {
        if (till_sync::TillSyncService* service = tills ? tills() : nullptr) {
            auto telling = service->orderChanged(orderId);  // not awaited
            (void)telling;
        }
    };
    QPointer<cashup::CashUpController> day(cashUp);
    if (cashUp)
        upload.refreshCashUpDay = [day](QString employeeUuid) { return refreshCashUpDay(day, std::move(employeeUuid)); };
    payments.orderUpload = std::move(upload);
}

std::unique_ptr<cardrecovery::PaymentRecoveryService> makePaymentRecovery(payment::PaymentController* payments)
{
    using records::logs::PaymentGateway;
    cardrecovery::PaymentRecoveryService::PaymentSide side;
    side.paymentScreenHoldsCard = [payments] { return payments && !payments->card.cardTxnId.get().isEmpty(); };
    if (payments) {
        side.notice = payments->notice;
        // An order the recovery finishes goes to the payment state's outbox as it is then.
        side.orderUpload = settlement::OrderUpload::forwardingTo(&payments->orderUpload);
        side.cartSource = [payments] { return payments->cart(); };
    }
    auto recovery = std::make_unique<cardrecovery::PaymentRecoveryService>(std::move(side));
    if (payments) {
        // Another tender on an order waits for what the terminal says of its interrupted card payment.
        payments->interruptedCards = payment::CardStatusFlow::unlessItsFlowRuns(recovery->interruptedCardCheck());
        card_terminal::PaymentGatewayService* gateway = &payments->gateway;
        recovery->setTerminalQuery(PaymentGateway::windcave, [gateway](records::logs::PaymentTransactionLog row) {
            return gateway->queryWindcaveOutcome(std::move(row));
        });
        recovery->setTerminalQuery(PaymentGateway::adyen, [gateway](records::logs::PaymentTransactionLog row) {
            return gateway->queryAdyenOutcome(std::move(row));
        });
    }
    recovery->setTerminalQuery(PaymentGateway::sektor,
                               payments ? card_terminal::sektor::sektorRecoveryQuery(payments->gateway.clients().idleLock,
                                                                                     payments->gateway.clients().paymentLog)
                                        : card_terminal::sektor::sektorRecoveryQuery());
    return recovery;
}

}  // namespace tabrune
