// A payment into a customer account from the payment screen's account mode: the tender goes
// through the dispatch's account slots to the ledger, with the account's balance, status, log
// entry and the remaining amount.
#include "features/settlement/settlement_fixture.h"

#include "core/time/clock.h"
#include "features/accounts/voucher_controller.h"
#include "features/bill/account_ticket_builder.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/settlement/account_transaction_service.h"
#include "support/installed_cart_source.h"
#include "support/navigator_window.h"

namespace {

using namespace tabrune;

// Sets up one account that owes its full limit of 100 and is on hold, and puts the payment screen
// in account mode for it with no order. Tests then pay through the keypad and tender, through the
// dispatch, or by calling the service directly.
class AccountPaymentTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        // Fills the dispatch's account slots, which the tenders below go through, and hands them a
        // ticket builder that prints to the fixture's queue.
        settlement::installAccountTenders(
            pc(), std::make_shared<bill::AccountTicketBuilder>(DatabaseHelper::instance(), printQueue, tabrune::test::installedCartSource()));
        auto db = QCoro::waitFor(DatabaseHelper::instance().database());
        ASSERT_TRUE(db.ok());
        // Used equals limit, so a payment has a hold to lift. The row starts as synced, which lets
        // a test see that a payment marks it for sending again.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                       QStringLiteral("accountTable"),
                                       DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-1")},
                                                 {QStringLiteral("name"), QStringLiteral("Harbour Rowing Club")},
                                                 {QStringLiteral("accountLimit"), 100.0},
                                                 {QStringLiteral("usedLimit"), 100.0},
                                                 {QStringLiteral("accountStatus"), QStringLiteral("HOLD")},
                                                 {QStringLiteral("syncStatus"), QStringLiteral("SYNCED")}})))
                        .ok());
        // The charge behind the debt. It is of type LESS, so queries for ADD rows find payments
        // and write-offs but not this one.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                       QStringLiteral("accountTransactionTable"),
                                       DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-1")},
                                                 {QStringLiteral("localAccountTransactionId"), QStringLiteral("charge-1")},
                                                 {QStringLiteral("transactionType"), QStringLiteral("LESS")},
                                                 {QStringLiteral("transactionAmount"), 100.0}})))
                        .ok());
        pc().accounts().selectedAccountId.set(QStringLiteral("acc-1"));
        pc().insertOrderLogs(true);
        pc().accountMode.set(true);
        // No order is attached, so the amount due comes from the account alone and must match its
        // used limit of 100.
        pc().orderId.set(QString());
        pc().remainingAmount.set(100.0);
    }
};

// Traces one partial payment of 40 through each place it must reach: the ledger, the account row,
// the amount on screen, the print queue and the log.
TEST_F(AccountPaymentTest, APaymentGoesToTheLedgerWithTheAccountsBalanceAndStatus)
{
    pc().paymentIndex.set(payment::Section::partial);
    typeOnKeypad(QStringLiteral("40"));
    tender(QStringLiteral("Cash"), 40, 0, {});

    const DbRows ledger = rows(QStringLiteral("SELECT * FROM accountTransactionTable WHERE transactionType = 'ADD'"));
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_DOUBLE_EQ(ledger[0].value("transactionAmount").toDouble(), 40.0);
    EXPECT_EQ(ledger[0].value("paymentType").toString(), "Cash");
    // Pending marks a row that still has to be sent to the back office. The payment and the
    // changed account both carry it.
    EXPECT_EQ(ledger[0].value("syncStatus").toString(), "PENDING");
    EXPECT_EQ(ledger[0].value("createdOnThisDevice").toString(), "true");
    // The two balances run the opposite way to the debt: the ledger rises from 0 to 40 while the
    // used limit falls from 100 to 60.
    EXPECT_DOUBLE_EQ(ledger[0].value("openingBalance").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(ledger[0].value("closingBalance").toDouble(), 40.0);
    const DbRow account = rows(QStringLiteral("SELECT * FROM accountTable")).front();
    EXPECT_DOUBLE_EQ(account.value("usedLimit").toDouble(), 60.0);
    // With 60 used of 100 the account is below its limit again, so the hold is lifted in the same
    // payment.
    EXPECT_EQ(account.value("accountStatus").toString(), "ACTIVE");
    EXPECT_EQ(account.value("syncStatus").toString(), "PENDING");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 60.0);
    // The receipt of this payment went to the print queue (this till has no printer: kept as skipped).
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs WHERE EncoderName = 'account_payment_receipt'").toInt(), 1);

    // The log: the payment and the move from HOLD to ACTIVE, naming the account by its ids only.
    const DbRows log = rows(QStringLiteral("SELECT LogType, BalanceBefore, BalanceAfter, StatusBefore, StatusAfter FROM AccountLogs ORDER BY Id"));
    // Ordered by id to check the sequence too: the payment is logged first, then the status change
    // it caused.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].value("LogType").toString(), "PAYMENT");
    EXPECT_DOUBLE_EQ(log[0].value("BalanceBefore").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(log[0].value("BalanceAfter").toDouble(), 60.0);
    EXPECT_EQ(log[1].value("LogType").toString(), "STATUS_CHANGED");
    EXPECT_EQ(log[1].value("StatusAfter").toString(), "ACTIVE");
}

// The stored balance decides, not the amount on the screen. One cent too much is refused whole,
// without taking the part that is owed.
TEST_F(AccountPaymentTest, MoreThanIsOwedIsRefusedAndNothingIsWritten)
{
    // The stored balance says 60 is owed.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE accountTable SET usedLimit = 60"))).ok());
    // Plays a screen that is out of step with the database, as after a change to the account from
    // elsewhere.
    pc().remainingAmount.set(60.01);
    tender(QStringLiteral("Cash"), 60.01, 0, {});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM accountTransactionTable WHERE transactionType = 'ADD'")).empty());
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last(), QStringLiteral("Account updated - only €60.00 is due"));
    // The refusal also corrects the screen to the stored 60, so a second attempt starts from the
    // right figure.
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 60.0);
}

// Paying 40 of 100 must leave the clearing time empty, and paying all 100 must set it. Both rounds
// are plain cash payments.
TEST_F(AccountPaymentTest, APaymentOfTheWholeBalanceStampsTheAccountAsCleared)
{
    struct Case {
        int section;
        // Empty means that nothing is typed, because the remainder section takes the whole amount
        // due by itself.
        const char* keypad;
        bool cleared;
    };
    for (const Case c : {Case{payment::Section::partial, "40", false}, Case{payment::Section::remainder, "", true}}) {
        SCOPED_TRACE(c.section);
        // Puts back the debt and empties the clearing time, so that a stamp found below was set in
        // this round.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                       QStringLiteral("UPDATE accountTable SET usedLimit = 100, lastClearBalanceAt = NULL")))
                        .ok());
        // Removes the previous round's payment; the query at the end of the loop expects to read
        // this round's row.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                       QStringLiteral("DELETE FROM accountTransactionTable WHERE transactionType = 'ADD'")))
                        .ok());
        pc().remainingAmount.set(100.0);
        pc().paymentIndex.set(c.section);
        if (*c.keypad)
            typeOnKeypad(QString::fromLatin1(c.keypad));
        tender(QStringLiteral("Cash"), c.cleared ? 100 : 40, 0, {});
        const DbRow account = rows(QStringLiteral("SELECT * FROM accountTable")).front();
        // Compares presence and not the time itself, which depends on the clock.
        EXPECT_EQ(!account.value("lastClearBalanceAt").toString().isEmpty(), c.cleared);
        // The row itself is a cash payment, not a write-off.
        EXPECT_EQ(scalar(QStringLiteral("SELECT clearBalance FROM accountTransactionTable WHERE transactionType = 'ADD'")).toString(),
                  "false");
    }
}

// In the advance section the amount comes from a confirmed advance. Without one the tender is
// refused, even though it offers 100 and 100 is owed.
TEST_F(AccountPaymentTest, AnAdvanceNotConfirmedPaysNothing)
{
    pc().paymentIndex.set(payment::Section::advance);
    // An empty value means not confirmed, which differs from a confirmed amount of zero.
    pc().confirmedAdvance.reset();
    tender(QStringLiteral("Cash"), 100, 0, {});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM accountTransactionTable WHERE transactionType = 'ADD'")).empty());
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last(), QStringLiteral("Please enter valid amount"));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 100.0);
}

// A write-off goes straight to the dispatch, with no cash tendered. It brings the debt to zero and
// stamps the account like a full payment, but its ledger row is marked as clearing the balance.
TEST_F(AccountPaymentTest, ClearingTheBalanceWritesItOffAndStampsTheAccount)
{
    QCoro::waitFor(pc().dispatch().runPaymentDispatch(QStringLiteral("Clear Balance"), {}));
    const DbRows ledger = rows(QStringLiteral("SELECT paymentType, clearBalance FROM accountTransactionTable WHERE transactionType = 'ADD'"));
    ASSERT_EQ(ledger.size(), 1u);
    // The ledger stores the name without the space that the dispatch key has, so a query must use
    // this spelling.
    EXPECT_EQ(ledger[0].value("paymentType").toString(), "ClearBalance");
    EXPECT_EQ(ledger[0].value("clearBalance").toString(), "true");
    const DbRow account = rows(QStringLiteral("SELECT * FROM accountTable")).front();
    EXPECT_DOUBLE_EQ(account.value("usedLimit").toDouble(), 0.0);
    EXPECT_FALSE(account.value("lastClearBalanceAt").toString().isEmpty());
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
    // The log has its own type for a write-off, so it can be told apart from a payment of the same
    // amount.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LogType FROM AccountLogs ORDER BY Id LIMIT 1")).toString(), "CLEAR_BALANCE");
}

// A write-off takes what the section says (the whole balance, or the typed part of it), also
// when an advance was confirmed for a tender that was then not taken.
TEST_F(AccountPaymentTest, AWriteOffIsOfTheBalanceNotOfAnAdvanceLeftConfirmed)
{
    struct Case {
        int section;
        QString typed;
        double writtenOff;
        double owedAfter;
    };
    // The remainder section writes off all 100 and leaves 0; the partial section with 40 typed
    // writes off 40 and leaves 60.
    const Case cases[] = {{payment::Section::remainder, QString(), 100.0, 0.0}, {payment::Section::partial, QStringLiteral("40"), 40.0, 60.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DELETE FROM accountTransactionTable WHERE transactionType = 'ADD'"))).ok());
        // The first round ends with nothing owed, so the debt has to be restored before the second
        // can write off part of it.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE accountTable SET usedLimit = 100"))).ok());
        pc().remainingAmount.set(100.0);
        // An advance of 30 on top of the 100 owed was confirmed, and its cash dialog closed unpaid.
        pc().confirmedAdvance = 130.0;
        pc().paymentIndex.set(c.section);
        // Empties the keypad so that digits from before cannot join the 40 typed next.
        pc().clearKeypad();
        if (!c.typed.isEmpty())
            typeOnKeypad(c.typed);
        QCoro::waitFor(pc().dispatch().runPaymentDispatch(QStringLiteral("Clear Balance"), {}));
        const DbRows ledger = rows(QStringLiteral("SELECT paymentType, transactionAmount FROM accountTransactionTable WHERE transactionType = 'ADD'"));
        ASSERT_EQ(ledger.size(), 1u);
        EXPECT_EQ(ledger[0].value("paymentType").toString(), "ClearBalance");
        // Had the leftover advance been used, this would read 130, which is more than the account
        // owes.
        EXPECT_DOUBLE_EQ(ledger[0].value("transactionAmount").toDouble(), c.writtenOff);
        EXPECT_DOUBLE_EQ(rows(QStringLiteral("SELECT usedLimit FROM accountTable")).front().value("usedLimit").toDouble(), c.owedAfter);
        // The typed amount is cleared after the write-off, so it cannot carry over into the next
        // tender.
        EXPECT_DOUBLE_EQ(pc().calcAmount.get(), 0.0);
        EXPECT_DOUBLE_EQ(pc().calcDisplayAmount.get(), 0.0);
    }
}

// The accounts screen opened the payment screen to take this payment: a payment that leaves
// something owed keeps it open; once nothing remains the accounts screen shows again.
TEST_F(AccountPaymentTest, ThePaymentScreenClosesOnceNothingRemains)
{
    // Passed by reference and set by the helper, which returns the window that hosts it.
    Navigator* nav = nullptr;
    const std::unique_ptr<QWidget> window = tabrune::test::navigatorWindow(nav);
    auto* home = new QWidget;
    auto* accounts = new QWidget;
    auto* paying = new QWidget;
    nav->push(home, QStringLiteral("/home"));
    nav->push(accounts, QStringLiteral("/accounts"));
    // Pushed under the service's own route constant, so the test and the code that closes the
    // screen agree on its name.
    nav->push(paying, QString::fromLatin1(settlement::AccountTransactionService::kAccountPaymentRoute));
    // A page on top of the payment screen, to show that closing also removes whatever lies above
    // it.
    nav->push(new QWidget, QStringLiteral("/over-it"));
    // Two payments: two ledger ids.
    struct Counting final : RandomSource {
        // Counts up so that successive draws differ and the two payments do not get the same id. A
        // bound of zero returns 0, which avoids a division by zero.
        quint32 n = 0;
        double nextDouble() override { return 0.5; }
        quint32 nextBounded(quint32 bound) override { return bound ? n++ % bound : 0; }
    } counting;
    // Kept so that the shared source can be put back at the end of the test.
    RandomSource& before = RandomSource::instance();
    RandomSource::setInstance(&counting);

    pc().paymentIndex.set(payment::Section::partial);
    typeOnKeypad(QStringLiteral("40"));
    tender(QStringLiteral("Cash"), 40, 0, {});
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 60.0);
    // Sixty is still owed, so all four pages stay, including the one on top.
    EXPECT_EQ(nav->depth(), 4);

    pc().paymentIndex.set(payment::Section::remainder);
    // Writes off the 60 that is left, which brings the amount due to zero and triggers the close.
    QCoro::waitFor(pc().dispatch().runPaymentDispatch(QStringLiteral("Clear Balance"), {}));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
    // Two pages went, the payment screen and the one over it; the accounts page beneath is on top
    // again.
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->top(), accounts);
    // The counting source is a local variable, so leaving it installed would give later code a
    // dangling pointer.
    RandomSource::setInstance(&before);
}

// A payment that leaves nothing due on the open order it was taken on, outside account mode,
// closes that order as any settled order; in account mode the order is not touched. A tender on an
// order paid beyond its bill outside account mode takes nothing into any account.
TEST_F(AccountPaymentTest, NothingLeftDueOutsideAccountModeClosesTheOpenOrder)
{
    for (const bool accountMode : {false, true}) {
        SCOPED_TRACE(accountMode);
        // Each round has its own order, so the order closed in the first cannot affect the status
        // read in the second.
        const QString id = accountMode ? QStringLiteral("ao2") : QStringLiteral("ao1");
        // The first round pays off the account. Without restoring the debt, the second payment of
        // 100 would be more than is owed and would be refused.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("UPDATE accountTable SET usedLimit = 100"))).ok());
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DELETE FROM accountTransactionTable WHERE transactionType = 'ADD'"))).ok());
        order(id, "Ordered");
        line(id, accountMode ? 2 : 1, id + "-L1", 100.00, 0.0);
        openForPayment(id);
        // Set after the order is opened, so the two rounds differ in this flag while the order and
        // the amount are alike.
        pc().accountMode.set(accountMode);
        pc().paymentIndex.set(payment::Section::remainder);
        // Calls the service directly, so the same payment runs in both modes without the dispatch
        // choosing the path.
        settlement::AccountTransactionService service(pc());
        ASSERT_TRUE(QCoro::waitFor(service.payIntoAccount(QStringLiteral("acc-1"), QStringLiteral("Cash"), false)));
        EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
        // Outside account mode the settled order becomes Delivered. In account mode it stays
        // Ordered, although the amount due is zero there too.
        EXPECT_EQ(scalar(QStringLiteral("SELECT orderStatus FROM OrderTable WHERE orderId = ?"), {id}).toString(),
                  accountMode ? "Ordered" : "Delivered");
    }

    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DELETE FROM accountTransactionTable WHERE transactionType = 'ADD'"))).ok());
    order("ao3", "Ordered");
    line("ao3", 3, "ao3-L1", 10.00, 0.0);
    openForPayment("ao3");
    pc().accountMode.set(false);
    // Stands for an order of 10.00 that was paid 0.50 beyond its bill, so there is nothing left to
    // collect.
    pc().remainingAmount.set(-0.50);
    pc().paymentIndex.set(payment::Section::remainder);
    tender(QStringLiteral("Cash"), 0, 0, {});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM accountTransactionTable WHERE transactionType = 'ADD'")).empty());
    // Neither a ledger row nor a change of status: a tender that takes nothing must not close the
    // order either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT orderStatus FROM OrderTable WHERE orderId = 'ao3'")).toString(), "Ordered");
}

}  // namespace
