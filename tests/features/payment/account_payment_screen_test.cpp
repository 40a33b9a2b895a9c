// The payment screen taking money for a customer account, offscreen: what is due decides the
// refusals, an advance is confirmed with what is due and what is kept before its tender opens for
// both together, and the ledger takes it all. Beside it, what an order payment offers: the tenders
// by section, the discount sections by the staff's right, and the order's payment history.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "features/accounts/voucher_controller.h"
#include "features/bill/account_ticket_builder.h"
#include "features/payment/payment_screen.h"
#include "features/settlement/account_transaction_service.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/installed_cart_source.h"
#include "support/login_slot.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

using namespace tabrune;
using namespace tabrune::payment;

namespace {

class AccountPaymentScreenTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        window = test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
        settlement::installAccountTenders(
            pc(), std::make_shared<bill::AccountTicketBuilder>(DatabaseHelper::instance(), printQueue, test::installedCartSource()));
    }
    void TearDown() override
    {
        window.reset();
        test::logins().current().employees.set({});
        Session::instance().employeeUuid.clear();
        SettlementFixture::TearDown();
    }

    // An account that owes `owed` (its ledger holds the charge).
    void account(double owed)
    {
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                       QStringLiteral("accountTable"),
                                       DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-1")},
                                                 {QStringLiteral("name"), QStringLiteral("Harbour Rowing Club")},
                                                 {QStringLiteral("accountLimit"), 500.0},
                                                 {QStringLiteral("usedLimit"), owed},
                                                 {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")},
                                                 {QStringLiteral("syncStatus"), QStringLiteral("SYNCED")}})))
                        .ok());
        if (owed > 0) {
            ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                           QStringLiteral("accountTransactionTable"),
                                           DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-1")},
                                                     {QStringLiteral("localAccountTransactionId"), QStringLiteral("charge-1")},
                                                     {QStringLiteral("transactionType"), QStringLiteral("LESS")},
                                                     {QStringLiteral("transactionAmount"), owed}})))
                            .ok());
        }
        pc().accounts().selectedAccountId.set(QStringLiteral("acc-1"));
    }
    // The account payment screen as the Accounts screen opens it for what the account owes.
    PaymentScreen* openAccount(double due)
    {
        auto* screen = new PaymentScreen(pc(), QString(), true);
        pc().remainingAmount.set(due);
        navigator->push(screen, QStringLiteral("/account-payment"));
        auto opened = test::start(screen->opened());
        EXPECT_TRUE(test::waitUntil([&] { return opened.done(); }));
        return screen;
    }
    PaymentScreen* openOrder(const QString& orderId)
    {
        auto* screen = new PaymentScreen(pc(), orderId);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = test::start(screen->opened());
        EXPECT_TRUE(test::waitUntil([&] { return opened.done(); }));
        return screen;
    }
    DialogRoute* topDialog() { return DialogRoute::topmost(window.get()); }
    QString dialogTitle()
    {
        auto* title = topDialog() ? topDialog()->findChild<TextBox*>(QStringLiteral("dialogTitle")) : nullptr;
        return title ? title->text() : QString();
    }
    QString labelText(const QString& name)
    {
        auto* label = topDialog() ? topDialog()->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QString();
    }
    QAbstractButton* dialogButton(const QString& text)
    {
        if (!topDialog())
            return nullptr;
        for (auto* b : topDialog()->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    void closeDialogs()
    {
        while (DialogRoute* d = topDialog()) {
            d->dismiss();
            test::drainPosted();
        }
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

}  // namespace

// An advance of 50.00 typed on an account that owes 20.00: "Advance Payment" shows the due, the
// money received and what stays on the account; after "Confirm" the cash dialog takes 70.00
// (unrounded) under "Payment: ", and the ledger books 70.00, leaving the account 50.00 in credit.
TEST_F(AccountPaymentScreenTest, AnAdvanceIsConfirmedThenTakenWithTheDueAndKeptAsCredit)
{
    account(20.0);
    PaymentScreen* screen = openAccount(20.0);
    pc().paymentIndex.set(Section::advance);
    typeOnKeypad(QStringLiteral("50"));
    screen->paymentModeTap(QStringLiteral("Cash"));
    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Advance Payment"; })) << dialogTitle().toStdString();
    EXPECT_EQ(labelText("advanceDialogDue"), "€20.00");
    EXPECT_EQ(labelText("advanceDialogReceived"), "€70.00");
    EXPECT_EQ(labelText("advanceDialogKept"), "€50.00");
    EXPECT_EQ(labelText("advanceDialogQuestion"), "Take €70.00 and keep €50.00 as advance on this account?");
    ASSERT_NE(dialogButton("Confirm"), nullptr);
    dialogButton("Confirm")->click();

    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Payment: €70.00"; })) << dialogTitle().toStdString();
    EXPECT_EQ(labelText("cashSubtitle"), "Balance Due €20.00 + Advance €50.00");
    auto* entry = topDialog()->findChild<QLineEdit*>(QStringLiteral("cashEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "70.00");
    dialogButton("Proceed")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return scalar("SELECT COUNT(*) FROM accountTransactionTable WHERE transactionType = 'ADD'").toInt() == 1;
    }));
    EXPECT_DOUBLE_EQ(scalar("SELECT transactionAmount FROM accountTransactionTable WHERE transactionType = 'ADD'").toDouble(), 70.0);
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'acc-1'").toDouble() == -50.0; }));
}

// Nothing owed: all of it is kept, and the tender's dialog is titled "Advance Payment: " without
// a line of what is due; "Cancel" in the confirmation opens no tender.
TEST_F(AccountPaymentScreenTest, AnAdvanceOnAnAccountThatOwesNothingIsTitledAsAnAdvance)
{
    account(0.0);
    PaymentScreen* screen = openAccount(0.0);
    EXPECT_EQ(pc().paymentIndex.get(), static_cast<int>(Section::advance));  // nothing owed: the screen opens on Advance
    typeOnKeypad(QStringLiteral("50"));
    screen->paymentModeTap(QStringLiteral("Cash"));
    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Advance Payment"; })) << dialogTitle().toStdString();
    EXPECT_EQ(labelText("advanceDialogDue"), "€0.00");
    EXPECT_EQ(labelText("advanceDialogKept"), "€50.00");
    dialogButton("Cancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return topDialog() == nullptr; }));
    test::drainPosted();
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_FALSE(pc().confirmedAdvance.has_value());

    // "Other" carries the heading too.
    pc().paymentLabels.set({QStringLiteral("Gift voucher")});
    screen->paymentModeTap(QStringLiteral("Other"));
    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Advance Payment"; })) << dialogTitle().toStdString();
    dialogButton("Confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Advance Payment: €50.00"; })) << dialogTitle().toStdString();
    EXPECT_EQ(topDialog()->findChild<QLabel*>(QStringLiteral("paymentTypeSubtitle")), nullptr);
}

// What an account payment refuses before any tender dialog, by section.
TEST_F(AccountPaymentScreenTest, AnAccountPaymentRefusesWhatTheBalanceDueDoesNotAllow)
{
    account(20.0);
    PaymentScreen* screen = openAccount(20.0);
    struct Case {
        int section;
        const char* typed;
        double due;
        const char* refusal;  // empty: the tender dialog opens
    };
    const Case cases[] = {
        {Section::remainder, "", 0.0, "Nothing is due. Use Advance to add credit."},
        {Section::partial, "20.01", 20.0, "Amount is more than the balance due. Use Advance to pay extra."},
        {Section::partial, "20", 20.0, ""},
        {Section::advance, "", 20.0, "Enter the advance amount"},
    };
    for (const Case& c : cases) {
        notices.clear();
        pc().remainingAmount.set(c.due);
        pc().paymentIndex.set(c.section);
        typeOnKeypad(QString::fromLatin1(c.typed));
        screen->paymentModeTap(QStringLiteral("Card"));
        if (*c.refusal) {
            ASSERT_TRUE(test::waitUntil([&] { return notices.contains(QString::fromUtf8(c.refusal)); })) << c.refusal;
            EXPECT_EQ(topDialog(), nullptr) << c.refusal;
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return topDialog() != nullptr; })) << c.section;
            closeDialogs();
        }
        EXPECT_FALSE(pc().confirmedAdvance.has_value());
    }
}

// The tender buttons follow the account mode and the section; the Discount and Coupon sections
// follow the signed-in staff's discount right.
TEST_F(AccountPaymentScreenTest, TheTendersAndSectionsOnViewFollowTheModeTheSectionAndTheRight)
{
    order("o1", "Ordered");
    line("o1", 1, "L1", 10.00, 0.0);
    // A waiter whose rights leave out the discount.
    test::logins().current().employees.set(
        {RestaurentEmployeList::fromJson(nlohmann::ordered_json::parse(R"({"uuid": "waiter", "drawerAccess": ["refund"]})"))});
    Session::instance().employeeUuid = QStringLiteral("waiter");
    PaymentScreen* plain = openOrder("o1");
    EXPECT_EQ(plain->shownTenders(), (QStringList{"Cash", "Card", "Pay Later", "Other", "Account"}));
    pc().paymentIndex.set(Section::partial);
    EXPECT_EQ(plain->shownTenders(), (QStringList{"Cash", "Card", "Pay Later", "Other"}));  // "Account" charges the remainder
    EXPECT_EQ(plain->findChild<QAbstractButton*>(QStringLiteral("section-Discount")), nullptr);
    EXPECT_EQ(plain->findChild<QAbstractButton*>(QStringLiteral("section-Coupon")), nullptr);
    navigator->pop();
    test::drainPosted();

    const auto record = RestaurentEmployeList::fromJson(nlohmann::ordered_json::parse(R"({"uuid": "mgr", "drawerAccess": ["discount"]})"));
    test::logins().current().employees.set({record});
    Session::instance().employeeUuid = QStringLiteral("mgr");
    PaymentScreen* manager = openOrder("o1");
    EXPECT_NE(manager->findChild<QAbstractButton*>(QStringLiteral("section-Discount")), nullptr);
    EXPECT_NE(manager->findChild<QAbstractButton*>(QStringLiteral("section-Coupon")), nullptr);
    navigator->pop();
    test::drainPosted();

    account(20.0);
    PaymentScreen* forAccount = openAccount(20.0);
    EXPECT_EQ(forAccount->shownTenders(), (QStringList{"Cash", "Card", "Other"}));
}

// "Payment History" shows the order's tenders as they are taken; on an account payment there is
// no order to show.
TEST_F(AccountPaymentScreenTest, ThePaymentHistoryFollowsTheOrdersTenders)
{
    order("o2", "Ordered");
    line("o2", 1, "L1", 30.00, 0.0);
    PaymentScreen* screen = openOrder("o2");
    ASSERT_NE(screen->findChild<QAbstractButton*>(QStringLiteral("paymentHistory")), nullptr);
    screen->findChild<QAbstractButton*>(QStringLiteral("paymentHistory"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Payment History"; }));
    auto* summary = topDialog()->findChild<QWidget*>(QStringLiteral("paymentHistorySummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(topDialog()->findChild<QLabel*>(QStringLiteral("paymentHistoryNone"))->isHidden());
    pc().paymentIndex.set(Section::partial);
    typeOnKeypad(QStringLiteral("10"));
    ASSERT_FALSE(tender(QStringLiteral("Cash"), 10.0, 0.0, QStringLiteral("tap-o2")).rows.empty());
    // The open dialog follows: the tender line is there.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QLabel* l : summary->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("€10.00")))
                return true;
        return false;
    }));
    closeDialogs();
    navigator->pop();
    test::drainPosted();

    account(20.0);
    PaymentScreen* forAccount = openAccount(20.0);
    forAccount->showPaymentHistoryDialog();
    ASSERT_TRUE(test::waitUntil([&] { return dialogTitle() == "Payment History"; }));
    EXPECT_FALSE(topDialog()->findChild<QLabel*>(QStringLiteral("paymentHistoryNone"))->isHidden());
    EXPECT_EQ(labelText("paymentHistoryNone"), "No order open on this screen");
}
