// The payment screens joined to the bill printing and the kitchen: a tender recorded through the
// payment controller closes the order, and the bill the entry's bill service queues arrives at a
// printer listening on a loopback address with the amounts that were charged; a pre-paid order
// sends its kitchen ticket once it is paid, and the back office stored-order upload carries its
// lines as printed; "Place Order" stamps the order once, reads it once for its kitchen ticket
// and once after it. Every amount is worked out by hand below.
#include "support/cash_up_objects.h"
#include "features/settlement/settlement_fixture.h"
#include "features/bill/account_ticket_builder.h"

#include "core/navigation/navigator.h"
#include "features/account_screens/accounts_screen.h"
#include "features/accounts/voucher_controller.h"
#include "features/card_recovery/payment_recovery_service.h"
#include "features/payment/payment_screen.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "features/cashup/cash_up_settings.h"
#include "support/navigator_window.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"
#include "features/payment/card_recording.h"
#include "features/bill/bill_settings_source.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "features/order_entry/cart_actions.h"
#include "features/order_entry/order_entry_services.h"
#include "features/customer/customer_controller.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/tables/table_controller.h"
#include "features/settlement/order_settlement_service.h"
#include "start/order_screen_wiring.h"
#include "start/payment_entry.h"
#include "support/async_helpers.h"
#include "support/card_terminal_fakes.h"
#include "support/counted_cart_loader.h"
#include "core/network/network_gate.h"
#include "support/installed_cart.h"
#include "support/login_slot.h"
#include "support/scripted_http_server.h"
#include "features/kds/kds_display_port.h"
#include "features/kds/kds_scan.h"
#include "features/payment/bill_panel.h"
#include "support/tcp_sink.h"

#include <QAbstractButton>

using namespace tabrune;
using tabrune::payment::Section;

namespace {

// The till's payment port, with the payment screen's opening recorded instead of shown.
class RecordedPaymentOpening final : public cartport::PaymentPort {
public:
    RecordedPaymentOpening(std::shared_ptr<cartport::PaymentPort> port, QStringList& opened)
        : port_(std::move(port)), opened_(opened)
    {
    }
    void setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines) override
    {
        port_->setBill(orderId, billTotal, taxTotal, lines);
    }
    QCoro::Task<> refreshRemainingAmount(QString orderId) override { return port_->refreshRemainingAmount(orderId); }
    void openPaymentScreen(QString orderId, QString undoSettlement) override
    {
        (void)undoSettlement;
        opened_ << orderId;
    }
    QCoro::Task<bool> settleThirdPartyOrder(QString orderId) override { return port_->settleThirdPartyOrder(orderId); }
    void clearPayBusy() override { port_->clearPayBusy(); }

private:
    std::shared_ptr<cartport::PaymentPort> port_;
    QStringList& opened_;
};

// The text of a ticket: the ESC/POS commands (three bytes each on these tickets) left out, each
// printed line with its runs of spaces made one.
QStringList ticketLines(const QByteArray& bytes)
{
    QByteArray plain;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' || bytes[i] == '\x1d') {
            i += 2;
            continue;
        }
        plain += bytes[i];
    }
    QStringList lines;
    for (const QByteArray& line : plain.split('\n')) {
        const QString text = QString::fromLatin1(line).simplified();
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

// The rows of a bill that carry amounts, in print order, from the item total to the payment
// mode, joined by " | ".
std::string amountRows(const QByteArray& bill)
{
    const QStringList lines = ticketLines(bill);
    QStringList rows;
    bool inTotals = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Total (Inclusive GST)")))
            inTotals = true;
        if (inTotals && !line.startsWith(QLatin1Char('-')))
            rows << line;
        if (line.startsWith(QLatin1String("Payment Mode")))
            break;
    }
    return rows.join(QStringLiteral(" | ")).toStdString();
}

class PaymentEntryTest : public SettlementFixture {
protected:
    std::unique_ptr<test::CashUpObjects> cashUp;
    // What the bills print with, linked as the start links it: the cart and the sign-in controller.
    std::unique_ptr<bill::BillSettingsLink> billSettings;
    void SetUp() override
    {
        SettlementFixture::SetUp();
        // The printers of the store: one at the printers' fixed port on a loopback address of
        // the sink's own, for the kitchen tickets and the bills.
        ASSERT_TRUE(printer.listenOnOwnLoopback(9100)) << "no loopback address free for the printer";
        insert("PrinterTable", {{"id", "p1"}, {"name", "Counter"}, {"defaultPrinter", qint64(1)},
                                {"ipAddress", printer.address()}});
        // The till's print queue as the start builds it, telling this test's notice.
        queue = std::make_unique<kitchen::PrintQueueManager>(DatabaseHelper::instance(), &notice);
        queue->billPrinterId = [] { return QString(); };
        queue->kickWorker = [this] { worker->kick(); };
        worker = std::make_unique<kitchen::PrintQueueWorker>(DatabaseHelper::instance(), kitchen::PrintWorkerConfig{},
                                                             &notice);
        test::start(worker->start());

        // The entry's joining: the cart with its ports and the payment's bill service.
        // The till's payment controller, printing through the bill service.
        payments = makePaymentController(
            {windcave, adyen, &idleLock, &paymentLog}, std::make_shared<bill::AccountTicketBuilder>(DatabaseHelper::instance(), *queue, test::installedCartSource()),
            test::installedCartSource(), *queue, AccountsScreenStart{}, [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); });
        // The payment screen's opening is recorded instead of shown.
        CartPorts ports = cartPorts(orderActions, pc(), [this] { return cashUp ? cashUp->gate.get() : nullptr; }, nullptr,
                                    *closedElsewhere, *queue);
        ports.payment = std::make_shared<RecordedPaymentOpening>(ports.payment, paymentOpened);
        ports.cartLoader = cartReads;
        MenuListController& menu = test::installCart(ports);
        // The store values a till leaves in its cart (the fixture's were on the cart replaced).
        menu.unitSubdivision.set(100);
        menu.tillDeviceType.set(QStringLiteral("Till"));
        menu.currencySymbol.set(QStringLiteral("$"));
        RestaurentDetailModel store;
        store.autoPrintBot = true;
        store.kot = false;
        store.dineInPostPaid = true;
        menu.restaurantDetail.set(store);
        billSettings = std::make_unique<bill::BillSettingsLink>([] { return bill::billSettingsOf(test::cart(), &test::logins().current()); });
        cashUp = std::make_unique<test::CashUpObjects>();  // after the fixture chose the database
        cashUp->printQueue = queue.get();
        connectPayment(pc(), nullptr);  // no outbox worker runs here: a test drains its own
        // The back office here is this test's: a start of an earlier test leaves its network gate
        // installed, and what it measured then (under load, a closed link) must not hold the
        // uploads here.
        earlierGate = NetworkGate::instance();
        NetworkGate::install(nullptr);
    }

    void TearDown() override
    {
        kds::KdsScan::port = 28082;
        worker->stop();
        EXPECT_TRUE(test::waitUntil([this] { return worker->activeLanes() == 0; }));
        billSettings.reset();
        test::installCart();  // a cart without ports, as the next test finds it
        NetworkGate::install(earlierGate);
        SettlementFixture::TearDown();
    }
    QPointer<NetworkGate> earlierGate;  // gone with its owner: then none is installed again

    // The jobs of one kind stored for an order, oldest first.
    QStringList jobsFor(const QString& orderId, const QString& printType)
    {
        QStringList ids;
        for (const DbRow& row : rows("SELECT JobId FROM PrintJobs WHERE OrderId = ? AND PrintType = ? ORDER BY rowid",
                                     {orderId, printType}))
            ids << row.value("JobId").toString();
        return ids;
    }
    // The bytes of a job once the printer received them.
    QByteArray printed(const QString& jobId)
    {
        auto status = [&] { return scalar("SELECT Status FROM PrintJobs WHERE JobId = ?", {jobId}).toString(); };
        EXPECT_TRUE(test::waitUntil([&] { return status() == "PRINTED"; })) << status().toStdString();
        const DbValue stored = scalar("SELECT Payload FROM PrintJobs WHERE JobId = ?", {jobId});
        const QByteArray bytes = stored.blob().value_or(stored.toString().toUtf8());
        EXPECT_TRUE(test::waitUntil([&] { return printer.connections().contains(bytes); }));
        return printer.connections().contains(bytes) ? bytes : QByteArray();
    }
    // The order's bills as the printer received them, oldest first.
    // The order's bills (not the receipts of the tenders of an order paid in parts).
    QList<QByteArray> billsOf(const QString& orderId)
    {
        QList<QByteArray> bills;
        for (const DbRow& row : rows("SELECT JobId FROM PrintJobs WHERE OrderId = ? AND PrintType = 'BOT' "
                                     "AND IFNULL(EncoderName, '') <> 'partial_payment_receipt' ORDER BY rowid",
                                     {orderId}))
            bills << printed(row.value("JobId").toString());
        return bills;
    }

    // Kitchen tickets print automatically; `prePaidTakeaway` is then paid before it is served.
    void printKitchenTicketsAutomatically()
    {
        MenuListController& menu = tabrune::test::cart();
        RestaurentDetailModel store = menu.restaurantDetail.get();
        store.kot = true;
        store.autoPrintKot = true;
        menu.restaurantDetail.set(store);
    }
    // A takeaway of one flat white, 3.91 + 0.59 tax = 4.50, not yet sent to the kitchen.
    void prePaidTakeaway(const QString& id)
    {
        order(id, "", {{"orderType", "TakeAway"}, {"tableUuid", ""}});
        line(id, 1, "L1", 3.91, 0.59, {{"punchAt", ""}, {"itemTitle", "Flat White"}});
    }

    test::TcpSink printer;
    std::shared_ptr<test::CountedCartLoader> cartReads = std::make_shared<test::CountedCartLoader>();
    QStringList printNotices;
    // The print notices of this test, shown into `printNotices`.
    kitchen::PrintFailureToast notice{[this](const QString& t) { printNotices << t; }, [] { return true; }};
    std::unique_ptr<kitchen::PrintQueueManager> queue;
    std::unique_ptr<kitchen::PrintQueueWorker> worker;
    QStringList paymentOpened;
    order_entry::OrderActionState orderActions;
    // The notes of orders closed elsewhere, as the start builds them.
    std::unique_ptr<order_sync::ClosedElsewhereNotes> closedElsewhere = makeClosedElsewhereNotes();
};

TEST_F(PaymentEntryTest, ACashPaidBillPrintsTheChargedTotalAndAReprintLaterShowsTheSame)
{
    // Two lines with their 15 % tax stored as the till stores it (the tax in the line's tax rows):
    // 10.00 + 1.50 and 10.20 + 1.53, so 20.20 before tax, 3.03 tax, 23.23 in all. Cash is taken
    // to the nearest 10 c: 23.20 is charged, a round-off of -0.03.
    order("c1", "Ordered");
    line("c1", 1, "L1", 10.00, 1.50);
    line("c1", 2, "L2", 10.20, 1.53);
    openForPayment("c1");
    EXPECT_NEAR(pc().remainingAmount.get(), 23.23, 1e-9);
    const settlement::RecordResult paid = tender("Cash", 50.0, 26.80, "tap-c1");
    ASSERT_TRUE(paid.cleared);
    EXPECT_NEAR(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 'c1'").toDouble(), 23.20, 1e-9);

    const QList<QByteArray> bills = billsOf("c1");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(amountRows(bills.front()),
              "Total (Inclusive GST) 23.23 | Round Off (-)0.03 | TOTAL $23.20 | GST Amount 3.03 | Payment Mode Cash")
        << ticketLines(bills.front()).join('\n').toStdString();

    // Later, with the payment screen on another order and the clock moved on, the bill of the
    // paid order is printed again: the same amounts, marked as a duplicate.
    order("c2", "Ordered");
    line("c2", 3, "L3", 4.00, 0.60);
    openForPayment("c2");
    pc().tipAmount.set(2.00);
    clock.advance(3 * 60 * 60 * 1000);
    const payment::PrintOutcome again = QCoro::waitFor(pc().billPrint->printBill("c1", QStringLiteral("Cash")));
    ASSERT_TRUE(again.queued) << again.message.toStdString();
    const QList<QByteArray> reprinted = billsOf("c1");
    ASSERT_EQ(reprinted.size(), 2);
    EXPECT_TRUE(ticketLines(reprinted.back()).contains("DUPLICATE BILL"));
    EXPECT_EQ(amountRows(reprinted.back()), amountRows(bills.front()));
}

TEST_F(PaymentEntryTest, ACardPaymentWithAFeePrintsTheFeeAndTheTotalTheCardWasCharged)
{
    // 20.00 + 3.00 tax = 23.00; the terminal adds a 2 % card fee of 0.46: the card is charged 23.46.
    order("k1", "Ordered");
    line("k1", 1, "L1", 20.00, 3.00);
    openForPayment("k1");
    payment::CardRecordRequest card;
    card.orderId = "k1";
    card.amountDue = 23.00;
    card.cashIn = 23.00;
    card.surchargeAmount = 0.46;
    card.txnReference = "TXN-FEE-1";
    const payment::CardRecordOutcome recorded = QCoro::waitFor(payment::recordCardTender(pc(), card));
    ASSERT_TRUE(recorded.recorded) << recorded.error.toStdString();

    const QList<QByteArray> bills = billsOf("k1");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(amountRows(bills.front()),
              "Total (Inclusive GST) 23.00 | Card Surcharge 0.46 | TOTAL $23.46 | GST Amount 3.00 | Payment Mode Card")
        << ticketLines(bills.front()).join('\n').toStdString();
}

TEST_F(PaymentEntryTest, APrePaidTakeawayPaidFromTheCartSendsOneKitchenTicketAndUploadsItAsPrinted)
{
    printKitchenTicketsAutomatically();
    prePaidTakeaway("t1");
    MenuListController& menu = tabrune::test::cart();
    menu.orderType.set(QStringLiteral("TakeAway"));
    menu.orderId.set(QStringLiteral("t1"));
    ASSERT_TRUE(QCoro::waitFor(menu.fetchCartDataFor(QStringLiteral("t1"))).ok());
    ASSERT_TRUE(menu.isPrePaidOrder());

    // Pay from the cart: no kitchen ticket yet, the payment screen opens.
    QCoro::waitFor(menu.payTap(false, QString(), std::nullopt, true));
    EXPECT_EQ(paymentOpened, QStringList{"t1"});
    EXPECT_TRUE(jobsFor("t1", "KOT").isEmpty());

    // Paid in two steps: 2.00, then the 2.50 left.
    openForPayment("t1");
    pc().paymentIndex.set(Section::partial);
    typeOnKeypad("2");
    ASSERT_FALSE(tender("Cash", 2.0, 0.0, "tap-t1a").cleared);
    EXPECT_TRUE(jobsFor("t1", "KOT").isEmpty());
    pc().paymentIndex.set(Section::remainder);
    ASSERT_TRUE(tender("Cash", 5.0, 2.50, "tap-t1b").cleared);

    // Once paid, the kitchen ticket: one job, at the printer, and the line counts as printed.
    const QStringList tickets = jobsFor("t1", "KOT");
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_TRUE(ticketLines(printed(tickets.front())).join('\n').contains("Flat White"));
    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE orderId = 't1'").toString(), "true");
    const QList<QByteArray> bills = billsOf("t1");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(amountRows(bills.front()), "Total (Inclusive GST) 4.50 | TOTAL $4.50 | GST Amount 0.59 | Payment Mode Cash");
    // Paid in parts: each of the two tenders also printed its own receipt.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs WHERE OrderId = 't1' AND EncoderName = 'partial_payment_receipt'").toInt(), 2);

    // The closing run again (a retry, or the order re-opened and settled again): no second ticket.
    QCoro::waitFor(pc().settlement().finalizeBillCleared("t1", "Cash", false, false));
    QCoro::waitFor(pc().settlement().sendPrePaidOrderToKitchen("t1"));
    EXPECT_EQ(jobsFor("t1", "KOT").size(), 1);

    // The back office receives the settled order with its line printed.
    order_sync::OrderSyncWorker sync;
    QCoro::waitFor(sync.drainToEnd(false));
    const auto sent = backOffice.server().requestsTo("POST", kSyncOrder);
    ASSERT_FALSE(sent.isEmpty());
    const Json body = Json::parse(sent.back().body.toStdString());
    EXPECT_EQ(body["orderStatus"], "Delivered");
    ASSERT_EQ(body["itemRequestList"].size(), 1u);
    EXPECT_EQ(body["itemRequestList"][0]["isKotPrint"], "true");
}

// "Place Order" of a dine-in order of two new lines through the order screen's save, joined as
// the start joins it: both lines get one punch time, the order's total is stored (10.00 + 1.50
// and 4.00 + 0.60, so 16.10), the kitchen ticket with both lines reaches the printer, the cart
// shows them printed and the order goes up. The order is read twice on the way: once after the
// stamp (the cart and the ticket), once after the ticket marked its lines.
TEST_F(PaymentEntryTest, PlacingAnOrderReadsItOnceForItsTicketAndOnceAfterTheTicketMarkedItsLines)
{
    printKitchenTicketsAutomatically();
    order("d1", "");
    line("d1", 1, "L1", 10.00, 1.50, {{"punchAt", ""}, {"itemTitle", "Fish Pie"}});
    line("d1", 2, "L2", 4.00, 0.60, {{"punchAt", ""}, {"itemTitle", "Flat White"}});
    MenuListController& menu = tabrune::test::cart();
    menu.orderType.set(QStringLiteral("DineIn"));
    menu.orderId.set(QStringLiteral("d1"));
    ASSERT_TRUE(QCoro::waitFor(menu.fetchCartDataFor(QStringLiteral("d1"))).ok());
    CustomerController customers;
    TableController tables;
    order_sync::OrderSyncWorker outbox{orderSyncWorkerNeighbours({})};
    order_entry::OrderEntryServices services(menu, orderActions, customers);
    services.screensStartThemselves = false;
    wireOrderScreens(services, tables, *closedElsewhere, outbox);

    cartReads->reads = 0;
    order_entry::CartActionContext context;
    context.services = &services;
    ASSERT_EQ(QCoro::waitFor(order_entry::saveOrderAction(context)), order_entry::SaveOutcome::saved);
    EXPECT_EQ(cartReads->reads, 2);

    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT punchAt) FROM OrderItemTable WHERE orderId = 'd1'").toInt(), 1);
    EXPECT_GT(scalar("SELECT punchAt FROM OrderItemTable WHERE orderId = 'd1'").toString().toLongLong(), 0);
    EXPECT_NEAR(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'd1'").toDouble(), 16.10, 1e-9);
    const QStringList tickets = jobsFor("d1", "KOT");
    ASSERT_EQ(tickets.size(), 1);
    const QString ticket = ticketLines(printed(tickets.front())).join('\n');
    EXPECT_TRUE(ticket.contains("Fish Pie") && ticket.contains("Flat White")) << ticket.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'd1' AND isKotPrint = 'true'").toInt(), 2);
    ASSERT_EQ(menu.cartItems.get().size(), 2);
    for (const RowMap& shown : menu.cartItems.get())
        EXPECT_EQ(shown.value(QStringLiteral("isKotPrint")).toString(), QStringLiteral("true"));
    EXPECT_FALSE(backOffice.server().requestsTo("POST", kSyncOrder).isEmpty());
}

TEST_F(PaymentEntryTest, APrePaidOrderPaidByARecoveredCardPaymentAlsoGoesToTheKitchenOnce)
{
    printKitchenTicketsAutomatically();
    prePaidTakeaway("t2");
    // The card payment of 4.50 was approved while the till lost track of it.
    const qint64 now = clock.nowMs();
    insert("PaymentTransactionLogs",
           {{"LogId", "log-T2"}, {"TxnId", "TXN-T2"}, {"Gateway", "WINDCAVE"}, {"Operation", "PURCHASE"},
            {"Status", "IN_PROGRESS"}, {"StartedAt", QString::number(now - 600'000)},
            {"UpdatedAt", QString::number(now - 60'000)}, {"OrderId", "t2"}, {"Amount", 4.50},
            {"TerminalId", "10.0.0.7:5643"}, {"EmployeeUuid", "emp-7"}, {"Steps", "[]"}});
    cardrecovery::PaymentRecoveryService recovery;
    recovery.cartSource = test::installedCartSource();  // the running start's cart, as the start hands it in
    recovery.reachable = []() -> QCoro::Task<bool> { co_return true; };
    recovery.paymentScreenHoldsCard = [] { return false; };
    recovery.setTerminalQuery(cardrecovery::PaymentGateway::windcave,
                              [](records::logs::PaymentTransactionLog) -> QCoro::Task<cardrecovery::TerminalVerdict> {
                                  auto v = cardrecovery::TerminalVerdict::of(cardrecovery::TerminalVerdictKind::approved);
                                  v.amount = 4.50;
                                  v.authCode = "AUTH77";
                                  co_return v;
                              });
    for (int cycle = 0; cycle < 2; ++cycle) {
        recovery.start();
        ASSERT_TRUE(test::waitUntil([&] { return !recovery.isRunning(); }));
        recovery.stop();
    }
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 't2'").toString(), "Delivered");
    const QStringList tickets = jobsFor("t2", "KOT");
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_TRUE(ticketLines(printed(tickets.front())).join('\n').contains("Flat White"));
    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE orderId = 't2'").toString(), "true");
}

// The till stopped while the Windcave terminal took a card for this order. Staff then take
// the bill in cash: the recovery the start builds asks the terminal first, which confirms 12.50
// taken, so the cash tap is held until staff see what is left, and the order is paid exactly.
TEST_F(PaymentEntryTest, CashOnAnOrderWhoseCardPaymentWasInterruptedWaitsForTheTerminalsAnswer)
{
    test::FakeWindcaveTerminal terminal;
    terminal.standing = test::windcaveFinished(true);  // AmtA 1250
    Session::instance().posPaymentDeviceIds =
        QStringLiteral(R"({"WindCave":[{"serialNumber":"WC1","paymentGateway":"WindCave","deviceName":"Front","id":"wc-1",)"
                       R"("otherPaymentOptionMap":{"User":"u","Key":"k","Url":"%1","Station":"77"}}]})")
            .arg(terminal.url());
    const std::unique_ptr<cardrecovery::PaymentRecoveryService> recovery = makePaymentRecovery(&pc());
    order("w1", "Ordered");
    line("w1", 1, "L1", 17.39, 2.61);  // 20.00
    const qint64 now = clock.nowMs();
    insert("PaymentTransactionLogs",
           {{"LogId", "log-W1"}, {"TxnId", "TXN-W1"}, {"Gateway", "WINDCAVE"}, {"Operation", "PURCHASE"},
            {"Status", "IN_PROGRESS"}, {"StartedAt", QString::number(now - 5'000)},
            {"UpdatedAt", QString::number(now - 4'000)}, {"OrderId", "w1"}, {"Amount", 20.0}, {"TerminalId", "wc-1"},
            {"EmployeeUuid", "emp-7"}, {"Steps", "[]"}});
    openForPayment("w1");
    const settlement::RecordResult held = tender("Cash", 20.0, 0.0, "tap-w1");
    EXPECT_TRUE(held.rows.empty());
    EXPECT_EQ(held.refusal, settlement::InterruptedCardCheck::kRecoveredMessage);
    EXPECT_EQ(terminal.statusRequests(), 1);
    EXPECT_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE orderId = 'w1' AND paymentTransactionId = 'TXN-W1'").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 7.5);
    ASSERT_EQ(tender("Cash", 7.5, 0.0, "tap-w1b").rows.size(), 1u);
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 'w1'").toDouble(), 20.0);
    EXPECT_EQ(terminal.statusRequests(), 1);
}

// The payment screen's "Account" tender on the till's payment controller opens the Accounts
// screen for the amount due; the confirmed charge closes the order and its bill reaches the printer.
TEST_F(PaymentEntryTest, TheAccountTenderChargesTheWholeBillToTheChosenAccountAndPrintsTheBill)
{
    Navigator* navigator = nullptr;
    std::unique_ptr<QWidget> window = test::navigatorWindow(navigator);
    navigator->push(new QWidget, QStringLiteral("home"));
    window->resize(1280, 720);
    window->show();
    order("acct-1", "Ordered");
    line("acct-1", 1, "L1", 17.39, 2.61, {{"itemTitle", "Fish Pie"}});  // 20.00
    insert("accountTable", {{"localAccountId", "hk-acct-9"}, {"name", "Harbour Rowing Club"}, {"userName", "club@example.com"},
                            {"accountType", "Corporate"}, {"accountLimit", 500.0}, {"usedLimit", 0.0}, {"discountValue", 0.0},
                            {"accountStatus", "ACTIVE"}, {"createdOn", "1700000000000"}});
    auto* payment = new payment::PaymentScreen(pc(), "acct-1");
    navigator->push(payment, QStringLiteral("PaymentTable"));
    auto opened = test::start(payment->opened());
    ASSERT_TRUE(test::waitUntil([&] { return opened.done(); }));
    payment->paymentModeTap(QStringLiteral("Account"));
    account_screens::AccountsScreen* accounts = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        accounts = qobject_cast<account_screens::AccountsScreen*>(navigator->top());
        return accounts && accounts->shownIds().contains("hk-acct-9");
    }));
    EXPECT_TRUE(accounts->isChargeMode());
    accounts->selectAccount("hk-acct-9");
    // The screen chose the account on the payment state's accounts, which the tender reads.
    EXPECT_EQ(pc().accounts().selectedAccountId.get(), QStringLiteral("hk-acct-9"));
    accounts->assignFunction();
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; }));
    QAbstractButton* confirm = nullptr;
    for (auto* b : DialogRoute::topmost(window.get())->findChildren<QAbstractButton*>())
        if (b->text() == "Confirm Charge")
            confirm = b;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'acct-1'").toString() == "Delivered"; }));
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE orderId = 'acct-1' AND settlementType = 'Account'").toDouble(), 20.00);
    EXPECT_DOUBLE_EQ(scalar("SELECT transactionAmount FROM accountTransactionTable WHERE orderID = 'acct-1'").toDouble(), 20.00);
    EXPECT_DOUBLE_EQ(scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'hk-acct-9'").toDouble(), 20.00);
    const QList<QByteArray> bills = billsOf("acct-1");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_TRUE(ticketLines(bills.front()).join('|').contains("Account")) << ticketLines(bills.front()).join('|').toStdString();
}

// A payment into a customer account from the Accounts screen waits for an open trading day, as
// an order's payment does: the screen that opens for it asks the cash-up gate.
TEST_F(PaymentEntryTest, APaymentIntoAnAccountAsksForAnOpenTradingDayFirst)
{
    Navigator* navigator = nullptr;
    std::unique_ptr<QWidget> window = test::navigatorWindow(navigator);
    navigator->push(new QWidget, QStringLiteral("home"));
    window->resize(1280, 720);
    window->show();
    cashup::CashUpRequiredSetting::setRequired(true);
    insert("accountTable", {{"localAccountId", "hk-acct-7"}, {"name", "Harbour Rowing Club"}, {"userName", "club@example.com"},
                            {"accountType", "Corporate"}, {"accountLimit", 500.0}, {"usedLimit", 30.0}, {"discountValue", 0.0},
                            {"accountStatus", "ACTIVE"}, {"createdOn", "1700000000000"}});
    AccountsScreenStart start;
    start.paymentGate = [this] { return cashUp->gate.get(); };
    auto* accounts = qobject_cast<account_screens::AccountsScreen*>(makeAccountsScreen(
        pc(), std::make_shared<bill::AccountTicketBuilder>(DatabaseHelper::instance(), *queue, test::installedCartSource()), start,
        std::nullopt));
    ASSERT_NE(accounts, nullptr);
    navigator->push(accounts, QString::fromLatin1(account_screens::AccountsScreen::kRoute));
    ASSERT_TRUE(test::waitUntil([&] { return accounts->shownIds().contains("hk-acct-7"); }));
    accounts->selectAccount("hk-acct-7");
    accounts->takePaymentTap();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<payment::PaymentScreen*>(navigator->top()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] {
        DialogRoute* prompt = DialogRoute::topmost(window.get());
        auto* title = prompt ? prompt->findChild<TextBox*>(QStringLiteral("dialogTitle")) : nullptr;
        return title && title->text() == QLatin1String(cashup::CashUpPaymentGate::kTitle);
    }));
    DialogRoute::topmost(window.get())->dismiss();
    cashUp->settle();
}

// An amount typed on the payment keypad does not outlive the opening of the Accounts screen.
TEST_F(PaymentEntryTest, OpeningTheAccountsScreenEmptiesTheTypedAmount)
{
    pc().calculations(1);
    pc().calculations(2);
    ASSERT_DOUBLE_EQ(pc().calcAmount.get(), 12.0);
    std::unique_ptr<QWidget> accounts(makeAccountsScreen(
        pc(), std::make_shared<bill::AccountTicketBuilder>(DatabaseHelper::instance(), *queue, test::installedCartSource()),
        AccountsScreenStart(), std::nullopt));
    EXPECT_DOUBLE_EQ(pc().calcAmount.get(), 0.0);
    EXPECT_DOUBLE_EQ(pc().calcDisplayAmount.get(), 0.0);
    EXPECT_TRUE(pc().calcInput.isEmpty());
}

// "Print KOT" on the payment screen: the order's new line goes to the kitchen display first and
// only then is its kitchen ticket queued; the line is then handled for the displays. With no
// display known the ticket is still queued and the line is handled all the same.
TEST_F(PaymentEntryTest, PrintKotOnThePaymentScreenTellsTheDisplaysBeforeTheTicketIsQueued)
{
    Navigator* navigator = nullptr;
    std::unique_ptr<QWidget> window = test::navigatorWindow(navigator);
    navigator->push(new QWidget, QStringLiteral("home"));
    window->resize(1280, 720);
    window->show();
    // The cart with its kitchen display link, as the start builds it.
    CartPorts ports = cartPorts(orderActions, pc(), [this] { return cashUp ? cashUp->gate.get() : nullptr; },
                                std::make_shared<kds::KdsDisplayPort>(), *closedElsewhere, *queue);
    ports.payment = std::make_shared<RecordedPaymentOpening>(ports.payment, paymentOpened);
    MenuListController& menu = test::installCart(ports);
    menu.unitSubdivision.set(100);
    menu.tillDeviceType.set(QStringLiteral("Till"));
    menu.currencySymbol.set(QStringLiteral("$"));
    RestaurentDetailModel store;
    store.kot = true;
    store.kds = true;
    store.dineInPostPaid = true;
    menu.restaurantDetail.set(store);
    int queued = 0;
    queue->kickWorker = [this, &queued] {
        ++queued;
        worker->kick();
    };
    test::ScriptedHttpServer display;
    int queuedWhenTheDisplayHeard = -1;
    display.handle("POST", "/receive-data", [&](const test::RecordedRequest&) {
        queuedWhenTheDisplayHeard = queued;
        return std::optional<test::ScriptedResponse>(test::ScriptedResponse::json(200, "{}"));
    });
    menu.kdsDevices.set({QStringLiteral("127.0.0.1:%1").arg(display.port())});
    const auto sentToDisplays = [&](const QString& localId) {
        return scalar("SELECT isKotSend FROM OrderItemTable WHERE localItemId = ?", {localId}).toString() == "true";
    };
    const auto printKot = [&](const QString& orderId) {
        auto* screen = new payment::PaymentScreen(pc(), orderId);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = test::start(screen->opened());
        EXPECT_TRUE(test::waitUntil([&] { return opened.done(); }));
        auto* actions = screen->findChild<payment::BillActions*>();
        EXPECT_NE(actions, nullptr);
        if (!actions)
            return;
        auto tapped = test::start(actions->handleTap());
        EXPECT_TRUE(test::waitUntil([&] { return tapped.done(); }));
    };

    order("k1", "Ordered");
    line("k1", 1, "K1", 10.00, 0.0, {{"itemTitle", "Fish Pie"}, {"punchAt", ""}});
    printKot("k1");
    ASSERT_TRUE(test::waitUntil([&] { return jobsFor("k1", "KOT").size() == 1; }));
    EXPECT_EQ(display.count("POST", "/receive-data"), 1);
    EXPECT_EQ(queuedWhenTheDisplayHeard, 0) << "the kitchen ticket was queued before the display heard of the line";
    EXPECT_TRUE(sentToDisplays("K1"));
    navigator->pop();
    test::drainPosted();

    // No display known: the ticket is queued, and the line is not offered to the displays again.
    menu.kdsDevices.set({});
    order("k2", "Ordered");
    line("k2", 2, "K2", 10.00, 0.0, {{"itemTitle", "Chowder"}, {"punchAt", ""}});
    printKot("k2");
    ASSERT_TRUE(test::waitUntil([&] { return jobsFor("k2", "KOT").size() == 1; }));
    EXPECT_TRUE(sentToDisplays("K2"));
    EXPECT_EQ(display.count("POST", "/receive-data"), 1);
}

// Each payment screen looks for the restaurant's kitchen displays as it opens (this till's LAN is
// loopback here): a display answering there joins the cart's displays, and the scan runs to its
// end although the screen was closed at once.
TEST_F(PaymentEntryTest, APaymentScreenLooksForTheKitchenDisplaysAsItOpensAndItsScanOutlivesIt)
{
    test::ScriptedHttpServer display;
    display.on("GET", "/kds-check", test::ScriptedResponse::json(200, R"({"status":"KDS_DEVICE"})"));
    kds::KdsScan::port = display.port();
    test::cart().kdsDevices.set({});
    order("kds-1", "Ordered");
    line("kds-1", 1, "L1", 10.00, 0.0);
    delete new payment::PaymentScreen(pc(), "kds-1");
    EXPECT_TRUE(test::waitUntil([] { return test::cart().kdsDevices.get() == QStringList{QStringLiteral("127.0.0.1")}; }, 20000));
}

// Three lines of 8.695 + 1.305 tax (10.00 each as shown). The bill adds them line by line, each
// to the cent (8.70), and their tax together to the cent (3.915 to 3.92): 26.10 + 3.92 = 30.02.
// The cash asked is that bill to the nearest 10 c, 30.00 with a round-off of -0.02, and the bill
// printed totals what was charged. (Summed first and rounded once, the items came to 26.09: the
// balance was 30.01 with a round-off of -0.01, and the bill printed a total of 30.01 for the 30.00
// charged.)
TEST_F(PaymentEntryTest, CashOnLinesPricedInFractionsOfACentIsAskedForTheBillThatPrints)
{
    order("f1", "Ordered");
    for (int i = 1; i <= 3; ++i)
        line("f1", i, QStringLiteral("L%1").arg(i), 8.695, 1.305);
    openForPayment("f1");
    EXPECT_NEAR(pc().remainingAmount.get(), 30.02, 1e-9);
    EXPECT_NEAR(pc().paymentSummary.get().orderTotal, 30.02, 1e-9);
    const settlement::RecordResult paid = tender("Cash", 30.0, 0.0, "tap-f1");
    ASSERT_TRUE(paid.cleared) << paid.refusal.toStdString();
    EXPECT_NEAR(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 'f1'").toDouble(), 30.00, 1e-9);
    EXPECT_EQ(scalar("SELECT orderRoundOffAmount FROM OrderTable WHERE orderId = 'f1'").toInt(), -2);

    const QList<QByteArray> bills = billsOf("f1");
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(amountRows(bills.front()),
              "Total (Inclusive GST) 30.00 | Round Off (-)0.02 | TOTAL $30.00 | GST Amount 3.92 | Payment Mode Cash")
        << ticketLines(bills.front()).join('\n').toStdString();
}

}  // namespace
