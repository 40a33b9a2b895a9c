// Charging the open order to a customer account from the payment screen, offscreen against the
// back-office stand-in: the "Account" tender opens the Accounts screen, the account is chosen,
// "Assign" is tapped (twice) and the charge confirmed; the order's settlement, the ledger row, the
// account's balance and the account's order record are checked. The refusals (over the limit by
// a cent, an account waiting for approval) write nothing.
#include "features/settlement/settlement_fixture.h"
#include "features/bill/account_ticket_builder.h"
#include "features/print_queue/print_queue_manager.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "data/accounts/account_charge.h"
#include "data/repositories/db_jobs.h"
#include "features/account_screens/account_charge_service.h"
#include "features/account_screens/account_statement_dialog.h"
#include "features/account_screens/accounts_report_screen.h"
#include "features/account_screens/ticket_preview_kit.h"
#include "features/account_screens/accounts_screen.h"
#include "features/cart/menu_list_controller.h"
#include "core/time/clock.h"
#include "features/accounts/voucher_controller.h"
#include "features/payment/payment_screen.h"
#include "features/settlement/tender_line.h"
#include "shared/ui/dialog_route.h"
#include "support/navigator_window.h"
#include "support/installed_cart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTest>

using namespace tabrune;
using namespace tabrune::account_screens;

namespace {

// Places the payment flow in a navigator window, so that the tender, the accounts screen and the
// confirmation run through real screens. Tests seed rows with order(), line() and account(), act
// on the screens, then read the result back from the database with scalar().
class AccountChargeTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        window = tabrune::test::navigatorWindow(navigator);
        // A plain bottom page, so that the screens the tests push and pop always have one beneath
        // them.
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
        // Stands in for the till's own wiring: when the "Account" tender is accepted, this builds
        // the accounts screen for the amount in the scope and pushes it. A refused tender leaves
        // the navigator as it was, which is how tests tell that nothing opened.
        installAccountCharge(pc(), [this](payment::PaymentState& state, AccountChargeScope scope) {
            AccountsScreenServices services;
            services.accounts = &state.accounts();
            // Messages meant for staff are collected in `notices`, where the tests wait for them.
            services.notice = [this](const QString& m) { notices << m; };
            // Must be read before the scope is moved into the charge service below.
            services.chargeAmount = scope.amount;
            services.cart = &tabrune::test::cart();  // the cart the payment state reads, as the till hands it
            services.charge = std::make_shared<AccountChargeService>(state, std::move(scope), services.cart);
            navigator->push(new AccountsScreen(std::move(services)), QString::fromLatin1(AccountsScreen::kRoute));
        });
    }
    void TearDown() override
    {
        // The screens in the window work on the payment controller of the base fixture, so they
        // are deleted before that fixture is torn down.
        window.reset();
        SettlementFixture::TearDown();
    }

    // Seeds an account whose balance and ledger agree. The currency amounts are `limit` and
    // `owed`; `discount` is a percentage, so 10.0 takes 2.50 off 25.00.
    void account(const QString& id, const QString& status, double limit, double discount, double owed = 0.0)
    {
        insert("accountTable", {{"localAccountId", id}, {"accountId", ""}, {"name", "Account " + id}, {"userName", id + "@example.com"},
                                {"accountType", "Corporate"}, {"accountLimit", limit}, {"usedLimit", owed}, {"discountValue", discount},
                                {"accountStatus", status}, {"syncStatus", "SYNCED"}, {"createdOn", "1700000000000"},
                                {"modifiedOn", "1700000000000"}});
        // An amount owed gets a ledger row of its own, dated years back. Tests that count an
        // account's ledger rows must allow for this one.
        if (owed > 0)
            insert("accountTransactionTable", {{"localAccountId", id}, {"localAccountTransactionId", id + "-t0"}, {"transactionType", "LESS"},
                                               {"transactionAmount", owed}, {"syncStatus", "SYNCED"}, {"createdOn", "1600000000000"}});
    }

    // Returns once the screen has finished opening, so that a test can choose a section or tick
    // lines on the loaded order.
    payment::PaymentScreen* openPayment(const QString& orderId)
    {
        auto* screen = new payment::PaymentScreen(pc(), orderId);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = tabrune::test::start(screen->opened());
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
        return screen;
    }

    // Null whenever another kind of screen is on top, so the tests use it both to wait for the
    // accounts screen and to check that it never came.
    AccountsScreen* accountsScreen() { return qobject_cast<AccountsScreen*>(navigator->top()); }
    // The accounts screen opened from the drawer: browsing, no charge.
    AccountsScreen* browse()
    {
        AccountsScreenServices services;
        services.accounts = &pc().accounts();
        services.cart = &tabrune::test::cart();
        auto* screen = new AccountsScreen(std::move(services));
        navigator->push(screen, QString::fromLatin1(AccountsScreen::kRoute));
        return screen;
    }

    DialogRoute* topDialog() { return DialogRoute::topmost(window.get()); }

    // Hidden buttons are passed over, because a rebuilt part of a screen can leave its old ones
    // behind for a while. Null when no visible button has exactly this text.
    QAbstractButton* button(QWidget* root, const QString& text)
    {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // The payment screen's "Account" tender, the account chosen once its row is listed.
    AccountsScreen* chargeFromPaymentScreen(const QString& orderId, const QString& accountId)
    {
        payment::PaymentScreen* payment = openPayment(orderId);
        payment->paymentModeTap(QStringLiteral("Account"));
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return accountsScreen() != nullptr; }));
        AccountsScreen* screen = accountsScreen();
        // A helper that returns a value cannot use the ASSERT macros, so it hands back null and
        // the calling test asserts on that.
        if (!screen)
            return nullptr;
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains(accountId); }));
        screen->selectAccount(accountId);
        return screen;
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

// An order already paid in part is not charged to an account: the tender says why and the
// accounts screen does not open.
TEST_F(AccountChargeTest, AnOrderPaidInPartIsNotChargedToAnAccount)
{
    order("a9", "Ordered");
    line("a9", 1, "L1", 20.00, 0.0);
    // 5.00 of the 20.00 is already settled in cash. The account below is active with 100.00 free,
    // so the part payment is the one reason left for a refusal.
    insert("OrderBillSettlement", {{"orderId", "a9"}, {"seqId", qint64(1)}, {"amount", 5.0}, {"settlementSection", "Partial"},
                                   {"paymentStatus", "Success"}, {"settlementType", "Cash"}});
    account("acc-9", "ACTIVE", 100.0, 0.0);
    payment::PaymentScreen* payment = openPayment("a9");
    payment->paymentModeTap(QStringLiteral("Account"));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("Account settlement is not allowed after partial payment"); }, 20000))
        << notices.join('|').toStdString();
    EXPECT_EQ(accountsScreen(), nullptr);
}

TEST_F(AccountChargeTest, TheWholeBillChargedOnceWithItsSettlementAndLedgerRowAndTheOrderClosed)
{
    order("a1", "Ordered");
    // 10.00 plus 2.34 tax makes the bill of 12.34 that the settlement, the ledger row and the
    // balance must all show.
    line("a1", 1, "L1", 10.00, 2.34);
    account("acc-1", "ACTIVE", 100.0, 0.0);
    AccountsScreen* screen = chargeFromPaymentScreen("a1", "acc-1");
    ASSERT_NE(screen, nullptr);
    bool finished = false;
    // The signal only sets a flag, which the wait further down polls. It is connected before
    // assigning so that it cannot be missed.
    QObject::connect(screen, &AccountsScreen::chargeFinished, [&finished](bool) { finished = true; });
    screen->assignFunction();
    screen->assignFunction();  // a double tap: one confirmation, one charge
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    DialogRoute* dialog = topDialog();
    // The dialog's rows are found by object name, "row-" followed by the label shown.
    EXPECT_NE(dialog->findChild<QWidget*>("row-This charge"), nullptr);
    QAbstractButton* confirm = button(dialog, "Confirm Charge");
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return finished; }));  // the order closed and its bill asked for
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'a1'").toString(), "Delivered");
    EXPECT_EQ(printer->bills.size(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'a1'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT settlementType FROM OrderBillSettlement WHERE orderId = 'a1'").toString(), "Account");
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE orderId = 'a1'").toDouble(), 12.34);
    EXPECT_EQ(scalar("SELECT accountId FROM OrderBillSettlement WHERE orderId = 'a1'").toString(), "acc-1");
    // Owed on the account, not paid: it counts as paid by its type.
    EXPECT_EQ(scalar("SELECT paymentStatus FROM OrderBillSettlement WHERE orderId = 'a1'").toString(), "Pending");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountTransactionTable WHERE localAccountId = 'acc-1'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT transactionType FROM accountTransactionTable WHERE localAccountId = 'acc-1'").toString(), "LESS");
    // The settlement carries the id of the ledger row, which is what ties the order's payment to
    // the account's debt.
    EXPECT_EQ(scalar("SELECT localAccountTransactionId FROM accountTransactionTable WHERE localAccountId = 'acc-1'").toString(),
              scalar("SELECT accountTransactionId FROM OrderBillSettlement WHERE orderId = 'a1'").toString());
    EXPECT_DOUBLE_EQ(scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'acc-1'").toDouble(), 12.34);
    // The account was seeded as SYNCED; its changed balance marks it as waiting to be sent again.
    EXPECT_EQ(scalar("SELECT syncStatus FROM accountTable WHERE localAccountId = 'acc-1'").toString(), "PENDING");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountOrderTable WHERE orderID = 'a1'").toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT paidAmount FROM accountOrderTable WHERE orderID = 'a1'").toDouble(), 12.34);
}

// A line's chosen options show under it on the charge, priced as stored, and travel with the
// account's record of the order; an option text that cannot be read charges the line without
// options.
TEST_F(AccountChargeTest, TheChargedLinesCarryTheirOptions)
{
    order("a5", "Ordered");
    line("a5", 1, "L1", 10.00, 0.0, {{"itemTitle", "Flat White"}});
    line("a5", 2, "L2", 5.00, 0.0, {{"itemTitle", "Scone"}});
    // L1 has one readable option, L2 a text that is not valid JSON. Both lines are charged, so the
    // record of the order must hold one filled and one empty list.
    insert("ItemCustomizationTable", {{"itemId", qint64(1)}, {"localItemId", "L1"},
                                      {"optionItems", R"([{"title":"Oat milk","price":0.8}])"}});
    insert("ItemCustomizationTable", {{"itemId", qint64(2)}, {"localItemId", "L2"}, {"optionItems", "[{broken"}});
    account("acc-5", "ACTIVE", 100.0, 0.0);
    AccountsScreen* screen = chargeFromPaymentScreen("a5", "acc-5");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->findChild<QWidget*>("chargeLineOption") != nullptr; }));
    const QStringList texts = [&] {
        QStringList out;
        for (auto* l : screen->findChild<QWidget*>("chargeLineOption")->findChildren<QLabel*>())
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(texts.contains("Oat milk")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.last().endsWith("0.8")) << texts.join('|').toStdString();  // the store's currency, the price as stored
    screen->assignFunction();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    button(topDialog(), "Confirm Charge")->click();
    // The charge runs to its end (the order closed) before the record is read.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'a5'").toString() == "Delivered"; }));
    // Lets work posted by the charge run out, so the record is read in its final state.
    EXPECT_TRUE(tabrune::test::drainPosted());
    const QString record = scalar("SELECT orderJSON FROM accountOrderTable WHERE orderID = 'a5'").toString();
    // Compared as raw text, which also fixes the key order and the price as the number 0.8, not a
    // formatted 0.80.
    EXPECT_TRUE(record.contains(R"("customizations":[{"title":"Oat milk","price":0.8}])")) << record.toStdString();
    EXPECT_TRUE(record.contains(R"("customizations":[])")) << record.toStdString();  // the unreadable options
}

// An order without lines is not charged: "Cart is empty" before anything is asked, and an order
// whose lines went while the charge was being confirmed gets "Order has no items to assign"
// with nothing written.
TEST_F(AccountChargeTest, AnOrderWithoutLinesIsNotCharged)
{
    order("a6", "Ordered");
    line("a6", 1, "L1", 10.00, 0.0);
    account("acc-6", "ACTIVE", 100.0, 0.0);
    AccountsScreen* screen = chargeFromPaymentScreen("a6", "acc-6");
    ASSERT_NE(screen, nullptr);
    // Waits for the line to be listed. Assigning earlier could meet the empty order's refusal
    // instead of opening the confirmation this test needs.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->findChild<QWidget*>("row-chargeLine") != nullptr; }));
    screen->assignFunction();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    // Removes the line behind the open dialog. The screen still lists it, so the refusal below
    // shows that confirming reads the order's lines again from the database.
    exec("DELETE FROM OrderItemTable WHERE orderId = 'a6'");
    button(topDialog(), "Confirm Charge")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("Order has no items to assign"); })) << notices.join('|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'a6'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountTransactionTable WHERE localAccountId = 'acc-6'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountOrderTable WHERE orderID = 'a6'").toInt(), 0);
    QCoro::waitFor(screen->reload());  // the screen reads the order's lines again: none
    // Drops the earlier messages, so that the next wait is answered by this second attempt alone.
    notices.clear();
    screen->assignFunction();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("Cart is empty"); })) << notices.join('|').toStdString();
    EXPECT_EQ(topDialog(), nullptr);
}

// The screens go while a confirmed charge is written (a sign-out replaces them): the charge
// closes the order all the same, and the flow builds no home screen over whatever the till
// shows by then.
TEST_F(AccountChargeTest, AChargeWhoseScreenWentMeanwhileLeadsNowhere)
{
    // Counts how often the flow builds a home screen; the factory registered below is the route's
    // only source of one during this test.
    int homesBuilt = 0;
    RouteRegistry::setFactory(routes::home, [&homesBuilt] {
        ++homesBuilt;
        return new QWidget;
    });
    order("a7", "Ordered");
    line("a7", 1, "L1", 10.00, 2.34);
    account("acc-7", "ACTIVE", 100.0, 0.0);
    // A QPointer, because the screen may be deleted by the navigator as well as by this test: it
    // then reads as null, and deleting null does nothing.
    QPointer<AccountsScreen> screen = chargeFromPaymentScreen("a7", "acc-7");
    ASSERT_FALSE(screen.isNull());
    screen->assignFunction();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    button(topDialog(), "Confirm Charge")->click();
    // Picks the moment when the settlement is stored but the charge has not been seen to finish,
    // so the screens vanish while its remaining steps are still to come.
    ASSERT_TRUE(tabrune::test::waitUntil(
        [&] { return scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'a7' AND settlementType = 'Account'").toInt() == 1; }));
    auto* signIn = new QWidget;
    navigator->pushAndClear(signIn, QStringLiteral("LoginScreen"));
    // Deletes the screens at once, so the rest of the charge runs with neither of them alive
    // rather than with screens merely out of sight.
    for (QWidget* gone : window->findChildren<QWidget*>(QStringLiteral("PaymentScreen")))
        delete gone;
    delete screen.data();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'a7'").toString() == "Delivered"; }));
    // A home screen that comes late would escape the count, so posted work is run to its end
    // first.
    EXPECT_TRUE(tabrune::test::drainPosted());
    EXPECT_EQ(homesBuilt, 0);
    EXPECT_EQ(navigator->top(), signIn);
    // The factory captures a counter local to this test and must not outlive it in the shared
    // registry.
    RouteRegistry::setFactory(routes::home, nullptr);
}

// Charging from the payment screen: the chosen account offers its statement as when browsing, and
// each line of the order shows, in grey above it, when it was added.
TEST_F(AccountChargeTest, TheChargeShowsEachLinesTimeAndTheAccountsStatement)
{
    order("a9", "Ordered");
    line("a9", 1, "L1", 10.00, 1.00, {{"createdAt", "1700000000000"}});
    // An empty creation time, which the charge shows as "N/A" instead of a date.
    line("a9", 2, "L2", 5.00, 0.50, {{"createdAt", ""}});
    account("acc-1", "ACTIVE", 100.0, 0.0);
    AccountsScreen* screen = chargeFromPaymentScreen("a9", "acc-1");
    ASSERT_NE(screen, nullptr);
    // Rows replaced by a refresh can still exist but are hidden. isVisibleTo() leaves those out
    // and does not depend on the window itself being shown.
    const auto times = [&] {
        QStringList out;
        for (QLabel* l : screen->findChildren<QLabel*>("chargeLineTime"))
            if (l->isVisibleTo(screen))
                out << l->text();
        return out;
    };
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return times().size() == 2; })) << times().join('|').toStdString();
    // The expected text is formatted in local time like the screen's, so the test does not depend
    // on the machine's time zone. The English locale fixes the month name and AM or PM.
    const QString first = QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(1700000000000), "dd MMM yyyy h:mm AP");
    EXPECT_EQ(times(), (QStringList{first, "N/A"}));
    // The header as built now (an earlier build's buttons stay hidden until they are deleted).
    bool offered = false;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>("accountPrintStatement"))
        offered = offered || b->isVisibleTo(screen);
    EXPECT_TRUE(offered);
}

TEST_F(AccountChargeTest, APartOfTheBillWithTheAccountDiscountReturnsToThePaymentScreen)
{
    order("a2", "Ordered");
    line("a2", 1, "L1", 40.00, 0.0);
    account("acc-2", "ACTIVE", 500.0, 10.0);
    openPayment("a2");
    // The section is chosen before typing, because the keypad's entry is the amount of the Partial
    // section.
    pc().paymentIndex.set(payment::Section::partial);
    typeOnKeypad("25");
    auto* payment = qobject_cast<payment::PaymentScreen*>(navigator->top());
    ASSERT_NE(payment, nullptr);
    payment->paymentModeTap(QStringLiteral("Account"));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return accountsScreen() != nullptr; }));
    AccountsScreen* screen = accountsScreen();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains("acc-2"); }));
    screen->selectAccount("acc-2");
    // Waits for a line row that is not hidden and shows the dish, as a refresh can leave hidden
    // rows of the same name.
    ASSERT_TRUE(tabrune::test::waitUntil([&] {
        for (auto* row : screen->findChildren<QWidget*>("row-chargeLine"))
            if (!row->isHidden() && row->findChild<QLabel*>()->text() == "Dish L1")
                return true;
        return false;
    }));
    auto* charge = screen->findChild<QWidget*>("row-Charge to Account");
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->findChild<QLabel*>("value")->text(), "€22.50");
    screen->assignFunction();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    EXPECT_EQ(topDialog()->findChild<QWidget*>("row-Order total")->findChild<QLabel*>("value")->text(), "€25.00");
    EXPECT_EQ(topDialog()->findChild<QWidget*>("row-Account discount")->findChild<QLabel*>("value")->text(), "€2.50");
    button(topDialog(), "Confirm Charge")->click();
    // With money still due the flow returns to the payment screen it started from, the same object
    // and not a new one.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return navigator->top() == payment; }));
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE orderId = 'a2'").toDouble(), 22.50);
    EXPECT_DOUBLE_EQ(scalar("SELECT accountDiscountAmount FROM OrderBillSettlement WHERE orderId = 'a2'").toDouble(), 2.50);
    EXPECT_DOUBLE_EQ(scalar("SELECT transactionAmount FROM accountTransactionTable WHERE localAccountId = 'acc-2'").toDouble(), 22.50);
    EXPECT_DOUBLE_EQ(scalar("SELECT discountAmount FROM accountTransactionTable WHERE localAccountId = 'acc-2'").toDouble(), 2.50);
    // The discount lowers the order's total itself; otherwise the 2.50 would remain as an amount
    // still to pay.
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'a2'").toDouble(), 37.50);
    EXPECT_NE(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'a2'").toString(), "Delivered");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 15.00);
}

// One case of a refused charge: the account's state, its limit and debt, the price of the single
// untaxed line, and the message staff must see.
struct Refusal {
    const char* status;
    double limit;
    double owed;
    double billPrice;
    const char* message;
};

// Runs the charge fixture once for each Refusal in the list below.
class AccountChargeRefusalTest : public AccountChargeTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AccountChargeRefusalTest, NothingIsChargedAndStaffAreToldWhy)
{
    const Refusal r = GetParam();
    order("r1", "Ordered");
    line("r1", 1, "L1", r.billPrice, 0.0);
    account("acc-r", r.status, r.limit, 0.0, r.owed);
    AccountsScreen* screen = chargeFromPaymentScreen("r1", "acc-r");
    ASSERT_NE(screen, nullptr);
    screen->assignFunction();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains(QString::fromUtf8(r.message)); })) << notices.join('|').toStdString();
    // The refusal comes before the confirmation: no dialog is left open for staff to confirm.
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'r1'").toInt(), 0);
    // An account seeded with a debt already has one ledger row, so 1 here still means that the
    // charge added none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountTransactionTable WHERE localAccountId = 'acc-r'").toInt(), r.owed > 0 ? 1 : 0);
}

// Available credit is the limit less the debt and never shown below zero: 100.00 - 80.00 leaves
// 20.00, a cent short of 20.01, while a debt of 120.00 shows as €0.00. The status counts on its
// own: the HOLD account has 90.00 free and is still refused 5.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountChargeRefusalTest,
    ::testing::Values(Refusal{"ACTIVE", 100.0, 80.0, 20.01, "Amount €20.01 exceeds the available limit €20.00"},
                      Refusal{"ACTIVE", 100.0, 120.0, 5.00, "Amount €5.00 exceeds the available limit €0.00"},
                      Refusal{"PENDING", 100.0, 0.0, 5.00, "This account is waiting for admin approval and can't be charged yet"},
                      Refusal{"HOLD", 100.0, 10.0, 5.00,
                              "This account has reached its credit limit. Take a payment or raise the limit to charge it"},
                      Refusal{"SUSPENDED", 100.0, 0.0, 5.00, "This account is suspended and can't be charged"}));

// The store's one transaction: the same charge id written twice is one charge; the exact
// available credit is allowed.
TEST_F(AccountChargeTest, TheSameChargeIsWrittenOnceAndTheExactAvailableCreditIsAllowed)
{
    order("d1", "Ordered");
    line("d1", 1, "L1", 20.00, 0.0);
    // 80.00 owed of 100.00 leaves exactly the 20.00 this order costs.
    account("acc-d", "ACTIVE", 100.0, 0.0, 80.0);
    data::AccountChargeRequest r;
    // The charge id is what makes a repeat harmless: the second round sends the same id and must
    // be recognised as already written.
    r.chargeId = "charge-1";
    r.orderId = "d1";
    r.localAccountId = "acc-d";
    r.amount = 20.00;
    r.currencySymbol = "$";
    r.nowMs = 1700000001000;
    // Runs the same request twice, each in a transaction of its own. The first reports a new
    // charge, the second alreadyCharged.
    for (int i = 0; i < 2; ++i) {
        auto written = QCoro::waitFor(data::runTransaction(DatabaseHelper::instance(), [r](SqliteConnection& c) {
            return data::AccountChargeStore::chargeOrder(c, r);
        }));
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_EQ(written->alreadyCharged, i == 1);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'd1'").toInt(), 1);
    // The seeded debt plus one charge; a repeat that wrote again would make three.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountTransactionTable WHERE localAccountId = 'acc-d'").toInt(), 2);
    EXPECT_DOUBLE_EQ(scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'acc-d'").toDouble(), 100.0);
    // 80.00 + 20.00 reaches the limit, and an account with no credit left moves from ACTIVE to
    // HOLD in the same transaction.
    EXPECT_EQ(scalar("SELECT accountStatus FROM accountTable WHERE localAccountId = 'acc-d'").toString(), "HOLD");
}

// The footer value of the row `label` of the accounts screen ("" when there is no such row).
QString footerValue(AccountsScreen* screen, const QString& label)
{
    // Rows are found by object name, so `label` must be the exact text of the row. A missing row
    // gives an empty string, which makes a comparison with an amount fail without touching a null
    // pointer.
    auto* row = screen->findChild<QWidget*>(QStringLiteral("row-") + label);
    auto* value = row ? row->findChild<QLabel*>("value") : nullptr;
    return value ? value->text() : QString();
}

// For charges that cover one section's share of the bill and so lead back to the payment screen
// instead of closing the order.
class AccountChargeSectionTest : public AccountChargeTest {
protected:
    // Assign, confirm, and wait until the payment screen is back on top.
    void assignAndConfirm(AccountsScreen* screen, QWidget* payment)
    {
        // A failing ASSERT in here leaves only this helper; the calling test goes on with its own
        // checks.
        screen->assignFunction();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
        button(topDialog(), "Confirm Charge")->click();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return navigator->top() == payment; })) << notices.join('|').toStdString();
    }
};

// 30.00 in three shares makes 10.00 each. Charging two of them writes two settlement rows that
// share one ledger row of 20.00, and one share of 10.00 stays due.
TEST_F(AccountChargeSectionTest, TwoTickedSplitSharesAreChargedAsTwoSharesOfOneLedgerRow)
{
    order("s1", "Ordered");
    line("s1", 1, "L1", 30.00, 0.0);
    account("acc-s", "ACTIVE", 100.0, 0.0);
    payment::PaymentScreen* payment = openPayment("s1");
    pc().paymentIndex.set(payment::Section::split);
    pc().splitSharesLeft.set(3);
    // These two calls leave two of the three shares ticked, which the total of 20.00 confirms
    // before the tender is used.
    pc().selectAmount();
    pc().toggleSplitShare(1);
    ASSERT_DOUBLE_EQ(pc().splitSelectedTotal(), 20.00);
    payment->paymentModeTap(QStringLiteral("Account"));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return accountsScreen() != nullptr; }));
    AccountsScreen* screen = accountsScreen();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains("acc-s"); }));
    screen->selectAccount("acc-s");
    EXPECT_EQ(footerValue(screen, "Total"), "€20.00");
    assignAndConfirm(screen, payment);

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 's1' AND settlementSection = 'Split'").toInt(), 2);
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(amount) FROM OrderBillSettlement WHERE orderId = 's1'").toDouble(), 20.00);
    // One distinct id over both rows: the shares are separate on the order but a single debt on
    // the account.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT accountTransactionId) FROM OrderBillSettlement WHERE orderId = 's1'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountTransactionTable WHERE localAccountId = 'acc-s'").toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT transactionAmount FROM accountTransactionTable WHERE localAccountId = 'acc-s'").toDouble(), 20.00);
    // The order remembers the number of shares it was split into, while the controller counts down
    // those still unpaid.
    EXPECT_EQ(scalar("SELECT splitCount FROM OrderTable WHERE orderId = 's1'").toInt(), 3);
    EXPECT_EQ(pc().splitSharesLeft.get(), 1);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 10.00);
    EXPECT_NE(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 's1'").toString(), "Delivered");
}

// Charges L1 alone: 10.00 plus its tax of 1.50 makes 11.50. L2 is not ticked, so its 5.00 stays
// due.
TEST_F(AccountChargeSectionTest, TheTickedLineIsChargedWithItsTaxAndLeavesTheSelection)
{
    order("i1", "Ordered");
    line("i1", 1, "L1", 10.00, 1.50);
    line("i1", 2, "L2", 5.00, 0.0);
    account("acc-i", "ACTIVE", 100.0, 0.0);
    payment::PaymentScreen* payment = openPayment("i1");
    pc().paymentIndex.set(payment::Section::items);
    // Awaited, so the tick is in place before the tender works out what is charged.
    QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
    payment->paymentModeTap(QStringLiteral("Account"));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return accountsScreen() != nullptr; }));
    AccountsScreen* screen = accountsScreen();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains("acc-i"); }));
    screen->selectAccount("acc-i");
    EXPECT_EQ(footerValue(screen, "Total"), "€11.50");
    // Only the chosen line is listed as charged.
    QStringList shown;
    ASSERT_TRUE(tabrune::test::waitUntil([&] {
        shown.clear();
        for (auto* row : screen->findChildren<QWidget*>("row-chargeLine"))
            if (!row->isHidden())
                shown << row->findChild<QLabel*>()->text();
        shown.removeDuplicates();  // a row replaced by a refresh may not be gone yet
        return !shown.isEmpty();
    }));
    EXPECT_EQ(shown, QStringList{"Dish L1"});
    assignAndConfirm(screen, payment);

    EXPECT_EQ(scalar("SELECT settlementSection FROM OrderBillSettlement WHERE orderId = 'i1'").toString(), "Item");
    EXPECT_EQ(scalar("SELECT localOrderItemIds FROM OrderBillSettlement WHERE orderId = 'i1'").toString(), "L1");
    // Parsed rather than compared as text, so the check is on the content, one unit of L1, and not
    // on how it is written.
    EXPECT_EQ(settlement::ItemQuantityShare::parse(scalar("SELECT localOrderItemQuantities FROM OrderBillSettlement WHERE orderId = 'i1'").toString()),
              (QMap<QString, int>{{"L1", 1}}));
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE orderId = 'i1'").toDouble(), 11.50);
    EXPECT_DOUBLE_EQ(scalar("SELECT transactionAmount FROM accountTransactionTable WHERE localAccountId = 'acc-i'").toDouble(), 11.50);
    // A charged line moves from the ticked to the paid ones, so it cannot be picked for a second
    // payment by a tick left over.
    EXPECT_TRUE(pc().checkedItemIds.get().isEmpty());
    EXPECT_TRUE(pc().paidItemIds.get().contains("L1"));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 5.00);
}

// The footer adds up the lines: tax 1.50 + 0.84 = 2.34, and a surcharge of 0.75 that comes from
// the first line alone.
TEST_F(AccountChargeSectionTest, ChargingAllThatIsDueShowsTheLinesTaxAndSurcharge)
{
    order("g1", "Ordered");
    line("g1", 1, "L1", 10.00, 1.50, {{"itemSurchargeAmount", 0.75}});
    line("g1", 2, "L2", 5.00, 0.84);
    account("acc-g", "ACTIVE", 100.0, 0.0);
    AccountsScreen* screen = chargeFromPaymentScreen("g1", "acc-g");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(footerValue(screen, "GST"), "€2.34");
    EXPECT_EQ(footerValue(screen, "Surcharge"), "€0.75");
}

// One way of using the "Account" tender, with either the message that refuses it or the total the
// accounts screen opens with.
struct NavigationRefusal {
    int section;
    const char* typed;      // the keypad's entry on the Partial section
    bool tickLine;          // the line ticked on the Items section
    double remaining;       // what is still due, set after the ticks
    const char* message;    // empty: the accounts screen opens with `opensWith`
    const char* opensWith;
};

// Runs the charge fixture once for each NavigationRefusal in the list below.
class AccountNavigationTest : public AccountChargeTest, public ::testing::WithParamInterface<NavigationRefusal> {};

// Sets up the section, ticks or types as the case asks, then taps the tender. No account is
// seeded, because both outcomes come before one is chosen.
TEST_P(AccountNavigationTest, TheSectionDecidesWhatIsChargedOrWhyNot)
{
    const NavigationRefusal c = GetParam();
    order("n1", "Ordered");
    line("n1", 1, "L1", 10.00, 0.0);
    payment::PaymentScreen* payment = openPayment("n1");
    pc().paymentIndex.set(c.section);
    if (c.tickLine)
        QCoro::waitFor(pc().toggleItemChecked("L1", "L1"));
    if (c.section == payment::Section::partial)
        typeOnKeypad(QString::fromLatin1(c.typed));
    // Overrides what the order still owes, so that a ticked line of 10.00 can be set against
    // slightly less. Done last, so that ticking or typing cannot replace it.
    pc().remainingAmount.set(c.remaining);
    // Ticking and typing may leave messages of their own; from here on only the tender's answer
    // counts.
    notices.clear();
    payment->paymentModeTap(QStringLiteral("Account"));
    if (*c.message) {
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains(QString::fromUtf8(c.message)); })) << notices.join('|').toStdString();
        EXPECT_EQ(accountsScreen(), nullptr);
        return;
    }
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return accountsScreen() != nullptr; }));
    AccountsScreen* screen = accountsScreen();
    EXPECT_EQ(footerValue(screen, "Total"), QString::fromUtf8(c.opensWith));
}

// Items may exceed the amount due by a cent but not by two: 10.00 against 9.98 is refused, against
// 9.99 it opens and charges the 9.99 due. A typed part must lie above zero and at most at the
// amount due, so 10.01 is refused and 10 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountNavigationTest,
    ::testing::Values(NavigationRefusal{payment::Section::items, "", false, 10.00, "Items are not selected", ""},
                      NavigationRefusal{payment::Section::items, "", true, 9.98, "Items total bill cannot be greater Order total bill", ""},
                      NavigationRefusal{payment::Section::items, "", true, 9.99, "", "€9.99"},
                      NavigationRefusal{payment::Section::partial, "0", false, 10.00, "Please enter valid amount", ""},
                      NavigationRefusal{payment::Section::partial, "10.01", false, 10.00, "Please enter valid amount", ""},
                      NavigationRefusal{payment::Section::partial, "10", false, 10.00, "", "€10.00"}));

}  // namespace

namespace {

// A tile's lines take the room of the list pane and cut the name, never the state after it.
TEST_F(AccountChargeTest, TheListTileCutsALongNameButKeepsTheAccountsStateWhole)
{
    insert("accountTable", {{"localAccountId", "acc-9"}, {"accountId", ""}, {"name", "Terrace Events Pty Ltd Functions Department"},
                            {"businessName", "Terrace Events"}, {"userName", "events@example.com"}, {"accountType", "Corporate"},
                            {"accountLimit", 500.0}, {"usedLimit", 0.0}, {"discountValue", 0.0}, {"accountStatus", "PENDING"},
                            {"syncStatus", "SYNCED"}, {"createdOn", "1700000000000"}, {"modifiedOn", "1700000000000"}});
    // The name is too long for the tile at either size, so the cut must happen in both rounds.
    for (const QSize& size : {QSize(1280, 720), QSize(800, 600)}) {
        window->resize(size);
        AccountsScreen* screen = browse();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains("acc-9"); }));
        // Lets the layout settle, since the text is cut to the width the label ends up with.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto* sub = screen->findChild<QLabel*>("accountTileSub");
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->text().endsWith(QString::fromUtf8(" · Pending"))) << sub->text().toStdString();
        // The ellipsis shows that the name was cut, while the ending checked above shows that the
        // state after it was not.
        EXPECT_TRUE(sub->text().contains(QString::fromUtf8("…"))) << sub->text().toStdString();
        // Measures the shown text in the label's own font: it must fit the label, not just be
        // shortened. The tooltip keeps the full text.
        EXPECT_LE(sub->fontMetrics().horizontalAdvance(sub->text()), sub->contentsRect().width());
        EXPECT_EQ(sub->toolTip(), QString::fromUtf8("Terrace Events Pty Ltd Functions Department · Pending"));
        // Removes this screen, so the next size is tried on a newly opened one.
        navigator->pop();
    }
}

// The chosen account's details beside its type and state: each stays whole on its line, a header
// too narrow for all of them moving one to the next line instead of cutting a date in two.
TEST_F(AccountChargeTest, TheAccountsDetailsStayWholeOnEveryWindow)
{
    insert("accountTable", {{"localAccountId", "acc-7"}, {"accountId", ""}, {"name", "Harbour Rowing Club Social Committee"},
                            {"businessName", "Harbour Rowing Club"}, {"userName", "rowing@example.com"}, {"accountType", "Corporate"},
                            {"isdCode", "+61"}, {"phone", "0290000001"}, {"accountLimit", 500.0}, {"usedLimit", 0.0},
                            {"discountValue", 0.0}, {"accountStatus", "ACTIVE"}, {"syncStatus", "SYNCED"},
                            {"createdOn", "1765497600000"}, {"modifiedOn", "1765497600000"}});
    // From a wide window down to a narrow upright one, where the details no longer fit on a single
    // line together.
    for (const QSize& size : {QSize(1280, 720), QSize(1024, 700), QSize(800, 600), QSize(400, 860)}) {
        window->resize(size);
        AccountsScreen* screen = browse();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains("acc-7"); }));
        screen->selectAccount("acc-7");
        ASSERT_TRUE(tabrune::test::waitUntil([&] {
            for (auto* meta : screen->findChildren<QLabel*>("accountMeta"))
                if (meta->isVisible())
                    return true;
            return false;
        })) << size.width();
        // Moving a label to the next line takes further layout passes, so several rounds of events
        // run before anything is measured.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        QStringList texts;
        QList<QRect> placed;
        for (auto* meta : screen->findChildren<QLabel*>("accountMeta")) {
            if (!meta->isVisible())
                continue;
            texts << meta->text();
            // At least the hinted width means that no text is cut, and exactly the hinted height
            // means that the label itself has not been squeezed or stretched.
            EXPECT_GE(meta->width(), meta->sizeHint().width()) << meta->text().toStdString() << " at " << size.width();
            EXPECT_EQ(meta->height(), meta->sizeHint().height()) << meta->text().toStdString() << " at " << size.width();
            // Positions are mapped to the screen, so labels can be compared even if they sit in
            // different parents. Each is checked against those placed before it, which covers all
            // pairs.
            const QRect at(meta->mapTo(screen, QPoint(0, 0)), meta->size());
            for (const QRect& other : placed)
                EXPECT_FALSE(at.intersects(other)) << meta->text().toStdString() << " at " << size.width();
            placed << at;
        }
        // The dialling code and the phone number form one detail, and the last one comes from
        // createdOn. The order is that of the labels in the widget tree.
        EXPECT_EQ(texts, QStringList({"Harbour Rowing Club Social Committee", "+61 0290000001", "Customer since 12 Dec 2025"}))
            << size.width();
        navigator->pop();
    }
}

// The top bar on every window: the title "Accounts" whole beside "Report" and "+ New Account",
// each button holding its label.
TEST_F(AccountChargeTest, TheTopBarShowsTheWholeTitleBesideBothButtonsOnEveryWindow)
{
    for (const QSize& size : {QSize(1280, 720), QSize(400, 860)}) {
        // Adds the window's width to the failure messages of this round.
        SCOPED_TRACE(size.width());
        window->resize(size);
        AccountsScreen* screen = browse();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto* title = screen->findChild<QLabel*>("accountsTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Accounts");
        for (const char* name : {"accountsReport", "accountsNew"}) {
            auto* button = screen->findChild<QAbstractButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            // A button narrower than its hint would cut its label; the fixed minimum height below
            // keeps it easy to tap.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            EXPECT_GE(button->height(), 38) << name;
        }
        auto* report = screen->findChild<QWidget*>("accountsReport");
        auto* add = screen->findChild<QWidget*>("accountsNew");
        // Measures the gap between the buttons from the right edge of "Report". x() is relative to
        // the parent, so this holds while both buttons share one.
        EXPECT_EQ(add->x() - (report->x() + report->width()), 8);
        navigator->pop();
    }
}

// The search field filters through the accounts controller: its text lower-cased, its matches
// listed; blank text, or text that finds nothing, lists every account.
// Each opening of the Accounts screen starts without a search: an earlier opening's search (the
// accounts controller is the till's) filters nothing of the new list.
TEST_F(AccountChargeTest, AnotherOpeningListsEveryAccountWhateverTheLastSearch)
{
    for (const auto& [id, name] : {std::pair{"acc-g", "Golf Club"}, std::pair{"acc-c", "Cafe"}})
        insert("accountTable", {{"localAccountId", id}, {"accountId", ""}, {"name", name}, {"accountType", "Customer"},
                                {"accountLimit", 10.0}, {"usedLimit", 0.0}, {"discountValue", 0.0}, {"accountStatus", "ACTIVE"},
                                {"syncStatus", "SYNCED"}, {"createdOn", "1700000000000"}, {"modifiedOn", "1700000000000"}});
    AccountsScreen* first = browse();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return first->shownIds().size() == 2; }));
    first->setSearch(QStringLiteral("golf"));
    // Checked without waiting, as the search filters the list within the call. It also proves that
    // a search was really active before the screen closes.
    ASSERT_EQ(first->shownIds(), QStringList{"acc-g"});
    navigator->pop();
    AccountsScreen* again = browse();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return again->shownIds().size() == 2; })) << again->shownIds().join(',').toStdString();
    // The controller is shared between openings, so the search has to be cleared there and not
    // just in the new screen's field.
    EXPECT_TRUE(pc().accounts().searchText.get().isEmpty());
}

TEST_F(AccountChargeTest, TheSearchListsTheControllersMatches)
{
    for (const auto& [id, name] : {std::pair{"acc-g", "Golf Club"}, std::pair{"acc-h", "CLUBHOUSE"}, std::pair{"acc-c", "Cafe"}})
        insert("accountTable", {{"localAccountId", id}, {"accountId", ""}, {"name", name}, {"accountType", "Customer"},
                                {"accountLimit", 10.0}, {"usedLimit", 0.0}, {"discountValue", 0.0}, {"accountStatus", "ACTIVE"},
                                {"syncStatus", "SYNCED"}, {"createdOn", "1700000000000"}, {"modifiedOn", "1700000000000"}});
    AccountsScreenServices services;
    services.accounts = &pc().accounts();
    services.cart = &tabrune::test::cart();
    auto* screen = new AccountsScreen(std::move(services));
    navigator->push(screen, QString::fromLatin1(AccountsScreen::kRoute));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().size() == 3; }));
    auto* field = screen->findChild<QLineEdit*>("accountSearch");
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* typed;
        QStringList shown;
        size_t matches;
    };
    // "CLub" finds both names containing "club" whatever their letter case. "zz" finds nothing, so
    // the controller holds 0 matches while the screen falls back to all three accounts. Blank text
    // lists all three and counts them as matches.
    for (const Case& c : {Case{"CLub", {"acc-g", "acc-h"}, 2}, Case{"   ", {"acc-g", "acc-h", "acc-c"}, 3},
                          Case{"golf", {"acc-g"}, 1}, Case{"zz", {"acc-g", "acc-h", "acc-c"}, 0}}) {
        SCOPED_TRACE(c.typed);
        field->setText(QString::fromLatin1(c.typed));
        // Read straight after typing, since the filter runs at once. Both lists are sorted because
        // the order of the tiles is not under test.
        QStringList shown = screen->shownIds();
        shown.sort();
        QStringList wanted = c.shown;
        wanted.sort();
        EXPECT_EQ(shown, wanted);
        // The text is lower-cased but not trimmed, so the three blanks are kept as typed.
        EXPECT_EQ(pc().accounts().searchText.get(), QString::fromLatin1(c.typed).toLower());
        EXPECT_EQ(pc().accounts().searchResults.get().size(), c.matches);
    }
}

// Browsing: "Print Statement" opens the statement of the chosen account, loaded from its ledger;
// the report icon opens the accounts report, and a tapped row comes back chosen.
TEST_F(AccountChargeTest, TheBrowsedAccountOpensItsStatementAndTheReportChoosesARow)
{
    // The account owes 12.50 from long ago, and the row added below brings its ledger to 16.50
    // without touching the stored usedLimit. A total of 16.50 therefore has to come from the
    // ledger.
    account("acc-1", "ACTIVE", 100.0, 0.0, 12.5);
    account("acc-2", "ACTIVE", 50.0, 0.0);
    insert("accountTransactionTable", {{"localAccountId", "acc-1"}, {"localAccountTransactionId", "acc-1-t1"}, {"transactionType", "LESS"},
                                       {"transactionAmount", 4.0}, {"syncStatus", "SYNCED"},
                                       {"createdOn", QString::number(tabrune::Clock::instance().nowMs())}});
    AccountsScreenServices services;
    services.accounts = &pc().accounts();
    services.notice = [this](const QString& m) { notices << m; };
    services.cart = &tabrune::test::cart();  // the cart the payment state reads, as the till hands it
    // The statement's paper is built by this ticket builder, so this test supplies one where the
    // plain browse() helper does not.
    services.tickets = std::make_shared<tabrune::bill::AccountTicketBuilder>(tabrune::DatabaseHelper::instance(), printQueue, tabrune::test::installedCartSource());
    auto* screen = new AccountsScreen(std::move(services));
    navigator->push(screen, QString::fromLatin1(AccountsScreen::kRoute));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return screen->shownIds().contains("acc-1"); }));
    screen->selectAccount("acc-1");
    auto* statement = screen->findChild<QAbstractButton*>("accountPrintStatement");
    ASSERT_NE(statement, nullptr);
    statement->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    auto* dialog = topDialog()->findChild<AccountStatementDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Last 15 days: the charge of today, after the 12.50 owed from long ago.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return dialog->statusText().startsWith("1 transaction in this period."); }));
    ASSERT_NE(dialog->paper(), nullptr);
    // The period lists the one recent charge of 4.00, but the balance due takes in the older debt
    // too: 12.50 + 4.00 = 16.50.
    EXPECT_TRUE(dialog->paper()->texts().contains("BALANCE DUE | " + tabrune::test::cart().currencySymbol.get() + "16.50"));
    button(topDialog(), "Cancel")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() == nullptr; }));

    auto* report = screen->findChild<QAbstractButton*>("accountsReport");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text(), "Report");  // a labelled button, not a bare icon
    report->click();
    auto* reportScreen = qobject_cast<AccountsReportScreen*>(navigator->top());
    ASSERT_NE(reportScreen, nullptr);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !reportScreen->loading(); }));
    // The account that owes nothing is listed as well; it just comes after the one with a debt.
    ASSERT_EQ(reportScreen->shown().rows.size(), 2u);
    EXPECT_EQ(reportScreen->shown().rows.front().localAccountId, "acc-1");  // the most owed first
    EXPECT_DOUBLE_EQ(reportScreen->shown().totalDue(), 16.5);
    // Tapping a row closes the report and selects that account on the accounts screen beneath, in
    // place of acc-1 chosen earlier.
    reportScreen->tapRow("acc-2");
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(screen->selectedId(), "acc-2");
}

// In the print chooser an entry flips wherever it is tapped; a business's personal name stands in
// a smaller grey line of its own, and the count, the print button and the preview follow.
TEST_F(AccountChargeTest, TheReportChooserFlipsAnEntryTappedAnywhereOnIt)
{
    // The report is filled in by hand, so the chooser is tested without the database. One entry
    // has a business name and a personal name, the other a personal name alone.
    data::AccountsSummaryData report;
    report.from = report.to = QDate(2026, 12, 30);
    data::AccountsSummaryRow club;
    club.localAccountId = QStringLiteral("a");
    club.name = QStringLiteral("Ann Lee");
    club.businessName = QStringLiteral("Harbour Rowing Club");
    club.limit = 500;
    club.balance = 74.5;
    data::AccountsSummaryRow maya;
    maya.localAccountId = QStringLiteral("b");
    maya.name = QStringLiteral("Maya Chen");
    maya.limit = 200;
    report.rows = {club, maya};
    DialogRoute* route = AccountsReportScreen::openPrintChooser(navigator->top(), report, QDateTime(report.to, QTime(9, 0)));
    ASSERT_NE(route, nullptr);
    QApplication::processEvents();
    // Each tick rebuilds the chooser; the widgets it replaced go once their deletion is delivered.
    const auto settled = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // Replaced widgets are cleared away first; otherwise the lookup by name could return the label
    // from before the last tick.
    const auto count = [&] {
        settled();
        return route->findChild<QLabel*>("chooserCount")->text();
    };
    const auto printButton = [&] { return route->findChild<QAbstractButton*>("chooserPrint"); };
    const auto preview = [&] {
        // The cast is not checked at run time, so this object name must belong to a
        // TicketPreviewKit and nothing else.
        settled();
        // The preview is no QObject class of its own: found by its name.
        auto* paper = static_cast<TicketPreviewKit*>(route->findChild<QWidget*>("accountsReportTicketPreview"));
        return paper ? paper->texts().join('\n') : QString();
    };
    // Waits for the entry and returns null if it does not appear in time. A tick rebuilds the
    // chooser, so an entry has to be fetched again after each one and an earlier pointer must not
    // be used.
    const auto shownEntry = [&](const char* name) -> QWidget* {
        QWidget* found = nullptr;
        tabrune::test::waitUntil([&] {
            settled();
            found = route->findChild<QWidget*>(name);
            return found && found->isVisible();
        });
        return found && found->isVisible() ? found : nullptr;
    };
    QWidget* entry = shownEntry("chooserEntry-a");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(count(), "2 of 2 selected");
    auto* person = entry->findChild<QLabel*>("chooserPerson");
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->text(), "Ann Lee");
    EXPECT_TRUE(person->styleSheet().contains("#9E9E9E"));
    // The click goes to the small label and not to the entry, so the count changes only if a tap
    // on the inner text reaches the entry.
    QTest::mouseClick(person, Qt::LeftButton);
    // Both entries start ticked, so the first tap takes the club off: 2 becomes 1, and the preview
    // must lose its row.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return count() == "1 of 2 selected"; })) << count().toStdString();
    EXPECT_EQ(printButton()->text(), "Print (1)");
    EXPECT_FALSE(preview().contains("Harbour Rowing"));
    EXPECT_TRUE(preview().contains("Accounts (1)"));

    // A single-name account has no second line; its tick flips it as well.
    entry = shownEntry("chooserEntry-b");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->findChild<QLabel*>("chooserPerson"), nullptr);
    entry->findChild<QAbstractButton*>("chooserTick-b")->click();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return count() == "0 of 2 selected"; }));
    // With nothing ticked there is nothing to print, so the button is disabled rather than
    // offering an empty report.
    EXPECT_FALSE(printButton()->isEnabled());
    // Taps the name this time and ticks the club again, which shows that an entry flips both ways
    // and that its row returns to the preview.
    QTest::mouseClick(shownEntry("chooserEntry-a")->findChild<QLabel*>("chooserName"), Qt::LeftButton);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return count() == "1 of 2 selected"; }));
    EXPECT_TRUE(preview().contains("Harbour Rowing"));
    route->dismiss();
}

}  // namespace
