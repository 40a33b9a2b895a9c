// The payment screen offscreen: the balance in the store's currency, the cash dialog from the
// Cash button to the settled order, the short-cash refusal, Proceed tapped twice, and the
// clear-balance action that refuses without the right.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "features/payment/cash_tender_dialog.h"
#include "features/payment/payment_screen.h"
#include "features/accounts/voucher_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/widgets/account_note_field.h"
#include "support/navigator_window.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/manual_clock.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace tabrune;
using namespace tabrune::payment;

namespace {

class PaymentScreenTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        SettlementFixture::TearDown();
    }

    PaymentScreen* open(const QString& orderId, bool account = false)
    {
        auto* screen = new PaymentScreen(pc(), orderId, account);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = tabrune::test::start(screen->opened());
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
        return screen;
    }

    template <class T>
    T* named(const QString& name)
    {
        return window->findChild<T*>(name);
    }

    QAbstractButton* button(QWidget* root, const QString& text)
    {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    DialogRoute* topDialog() { return DialogRoute::topmost(window.get()); }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

TEST_F(PaymentScreenTest, TheBalanceShowsTheStoresCurrency)
{
    order("s1", "Ordered");
    line("s1", 1, "L1", 10.00, 2.34);
    open("s1");
    ASSERT_NE(named<QLabel>("balanceAmount"), nullptr);
    EXPECT_EQ(named<QLabel>("balanceAmount")->text(), "€12.34");
    EXPECT_FALSE(window->findChild<QLabel*>("balanceAmount")->text().contains('$'));
}

TEST_F(PaymentScreenTest, TheHeaderShowsTheNumbersTheBillPrints)
{
    order("s8", "Ordered");
    line("s8", 1, "L1", 10.00, 0.0);
    open("s8");
    ASSERT_NE(named<QLabel>("paymentOrderNumber"), nullptr);
    EXPECT_EQ(named<QLabel>("paymentOrderNumber")->text(), "#s8");
    EXPECT_EQ(named<QLabel>("paymentSerialNumber")->text(), "T-1");
    EXPECT_TRUE(named<QLabel>("paymentSerialNumber")->isVisible());
}

TEST_F(PaymentScreenTest, CashFromTheButtonToTheSettledOrderOnceWhenProceedIsTappedTwice)
{
    order("s2", "Ordered");
    line("s2", 1, "L1", 10.00, 2.34);
    PaymentScreen* screen = open("s2");
    screen->paymentModeTap("Cash");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    DialogRoute* dialog = topDialog();
    auto* roundOff = dialog->findChild<QLabel*>("cashRoundOff");
    ASSERT_NE(roundOff, nullptr);
    EXPECT_EQ(roundOff->text(), "Round Off: -€0.04");
    auto* entry = dialog->findChild<QLineEdit*>("cashEntry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "12.30");

    entry->setText("12.29");
    QAbstractButton* proceed = button(dialog, "Proceed");
    ASSERT_NE(proceed, nullptr);
    proceed->click();
    EXPECT_TRUE(notices.contains("Enter cash should not be less than due amount"));
    EXPECT_EQ(topDialog(), dialog);  // stays open

    entry->setText("20");
    EXPECT_EQ(dialog->findChild<QLabel*>("changeDue")->text(), "€7.70");
    proceed->click();
    proceed->click();  // the second tap reaches a closed dialog: nothing more
    ASSERT_TRUE(tabrune::test::waitUntil(
        [&] { return scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 's2'").toString() == "Delivered"; }));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return printer->drawerKicks == 1; }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 's2'").toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT cashOut FROM OrderBillSettlement WHERE orderId = 's2'").toDouble(), 7.70);
}

TEST_F(PaymentScreenTest, CashTappedWhileTheBillLoadsWaitsForTheAmountDue)
{
    order("s6", "Ordered");
    line("s6", 1, "L1", 10.00, 2.34);
    auto* screen = new PaymentScreen(pc(), "s6");
    navigator->push(screen, QStringLiteral("PaymentTable"));
    screen->paymentModeTap("Cash");  // before the amount due is read
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
    auto* entry = topDialog()->findChild<QLineEdit*>("cashEntry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "12.30");
}

TEST_F(PaymentScreenTest, NothingDueRecordsNoTender)
{
    order("s7", "Ordered");
    PaymentScreen* screen = open("s7");
    screen->paymentModeTap("Cash");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("Total bill is settled"); }));
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 's7'").toInt(), 0);
}

TEST_F(PaymentScreenTest, ATillWithoutADeviceTypeRefusesCash)
{
    order("s3", "Ordered");
    line("s3", 1, "L1", 10.00, 0.0);
    tabrune::test::cart().tillDeviceType.set(QString());
    PaymentScreen* screen = open("s3");
    screen->paymentModeTap("Cash");
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return notices.contains("User not allowed!"); }));
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(PaymentScreenTest, ClearingABalanceWithoutTheRightIsRefused)
{
    // Nobody with a recorded right is signed in: the write-off is refused before any dialog.
    PaymentScreen* screen = open(QString(), true);
    pc().remainingAmount.set(30.0);
    screen->clearBalanceTap();
    EXPECT_TRUE(notices.contains(QString::fromUtf8(ClearBalanceDialog::kNotAllowed)));
    EXPECT_EQ(topDialog(), nullptr);
    notices.clear();
    pc().remainingAmount.set(0.0);
    screen->clearBalanceTap();
    EXPECT_EQ(notices, QStringList{"Total bill is settled"});
}

// An account payment carries a note: the box shows "Note (optional)" until one is typed in the
// "Payment note" dialog; "Save" keeps it trimmed, "Cancel" leaves it, "Clear" empties it. An
// order payment has no note box.
TEST_F(PaymentScreenTest, AnAccountPaymentsNoteIsTypedInThePaymentNoteDialog)
{
    PaymentScreen* screen = open(QString(), true);
    auto* box = named<QAbstractButton>("accountRemarkBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    const auto shown = [&] { return named<QLabel>("accountRemarkText")->text(); };
    EXPECT_EQ(shown(), "Note (optional)");
    const auto edit = [&](const char* action, const QString& typed) {
        box->click();
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return topDialog() != nullptr; }));
        DialogRoute* dialog = topDialog();
        auto* field = dialog->findChild<AccountNoteField*>();
        EXPECT_NE(field, nullptr);
        if (!field)
            return;
        if (!typed.isNull())
            field->setPlainText(typed);
        QAbstractButton* b = button(dialog, QString::fromLatin1(action));
        EXPECT_NE(b, nullptr) << action;
        if (b)
            b->click();
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return topDialog() == nullptr; }));
        tabrune::test::drainPosted();
    };
    edit("Save", QStringLiteral("  paid for the team lunch  "));
    EXPECT_EQ(pc().accountRemark.get(), "paid for the team lunch");
    EXPECT_EQ(shown(), "paid for the team lunch");
    edit("Cancel", QStringLiteral("something else"));
    EXPECT_EQ(pc().accountRemark.get(), "paid for the team lunch");
    edit("Clear", QString());
    EXPECT_EQ(pc().accountRemark.get(), "");
    EXPECT_EQ(shown(), "Note (optional)");
    // 200 characters at most
    edit("Save", QString(250, QLatin1Char('a')));
    EXPECT_EQ(pc().accountRemark.get().size(), 200);
    Q_UNUSED(screen);
}

TEST_F(PaymentScreenTest, AnOrderPaymentHasNoNoteBox)
{
    order("s9", "Ordered");
    line("s9", 1, "L1", 10.00, 0.0);
    open("s9");
    auto* box = named<QAbstractButton>("accountRemarkBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(PaymentScreenTest, TheWriteOffConfirmationAnswersOnlyForTheRedAction)
{
    bool answered = false;
    bool answer = true;
    DialogRoute* route = ClearBalanceDialog::open(window.get(), pc().moneyText(5.0), [&](bool a) {
        answered = true;
        answer = a;
    });
    ASSERT_NE(button(route, "Write Off €5.00"), nullptr);
    button(route, "Cancel")->click();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer);
}

// The heading shows the back office's order number once the order's upload brought it, with the
// screen still open.
TEST_F(PaymentScreenTest, TheHeaderFollowsTheOrderNumberThatArrivesLater)
{
    order("s10", "Ordered");
    line("s10", 1, "L1", 10.00, 0.0);
    open("s10");
    EXPECT_EQ(named<QLabel>("paymentOrderNumber")->text(), "#s10");
    printer->orderNumber = QStringLiteral("#4711");
    printer->numbersArrived();
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return named<QLabel>("paymentOrderNumber")->text() == "#4711"; }));
}

// Another screen over the payment screen opened another order in the cart: back on view, the
// cart holds the shown order again and the bill is its own.
TEST_F(PaymentScreenTest, BackOnViewTheCartHoldsTheShownOrderAgain)
{
    order("s11", "Ordered");
    line("s11", 1, "L1", 10.00, 0.0);
    order("s12", "Ordered");
    line("s12", 2, "L2", 30.00, 0.0);
    MenuListController& cart = tabrune::test::cart();
    cart.orderId.set(QStringLiteral("s11"));
    ASSERT_TRUE(QCoro::waitFor(cart.fetchCartData()).ok());
    PaymentScreen* screen = open("s11");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 10.0);

    navigator->push(new QWidget, QStringLiteral("other"));
    cart.orderId.set(QStringLiteral("s12"));
    ASSERT_TRUE(QCoro::waitFor(cart.fetchCartData()).ok());
    navigator->pop();
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_TRUE(tabrune::test::waitUntil([&] {
        return cart.orderId.get() == "s11" && cart.cartItems.get().size() == 1 &&
               cart.cartItems.get().front().value("localItemId").toString() == "L1";
    }));
    EXPECT_EQ(pc().orderId.get(), "s11");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 10.0);
}

// An account was paid from a screen opened over the order's payment screen: back on view, the
// order's screen opens afresh for its order, out of account mode.
TEST_F(PaymentScreenTest, AfterAnAccountPaymentOverItTheOrdersScreenOpensAfresh)
{
    order("s13", "Ordered");
    line("s13", 1, "L1", 10.00, 0.0);
    PaymentScreen* screen = open("s13");
    PaymentScreen* account = open(QString(), true);
    EXPECT_TRUE(pc().accountMode.get());
    EXPECT_EQ(pc().orderId.get(), "");
    navigator->pop();
    QPointer<QWidget> old(screen);
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return navigator->top() != screen && navigator->top() != account; }));
    auto* fresh = qobject_cast<PaymentScreen*>(navigator->top());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->orderId(), "s13");
    auto opened = tabrune::test::start(fresh->opened());
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
    EXPECT_FALSE(pc().accountMode.get());
    EXPECT_EQ(pc().orderId.get(), "s13");
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 10.0);
    EXPECT_EQ(Navigator::routeOf(fresh), "PaymentTable");
    EXPECT_EQ(navigator->count(), 2);  // the home screen and the fresh payment screen
}

// An account payment opens on "Advance" when nothing is owed, and follows the account's balance
// while it stays open: a change under half a cent does nothing.
TEST_F(PaymentScreenTest, AnAccountPaymentOpensOnAdvanceAtNothingOwedAndFollowsTheBalance)
{
    insert("accountTable", {{"localAccountId", "acc-9"}, {"name", "Harbour Rowing Club"}, {"accountLimit", 100.0},
                            {"usedLimit", 0.0}, {"accountStatus", "ACTIVE"}, {"syncStatus", "SYNCED"}});
    pc().accounts().selectedAccountId.set(QStringLiteral("acc-9"));
    open(QString(), true);
    EXPECT_EQ(pc().paymentIndex.get(), Section::advance);

    const auto balanceBecomes = [&](double owed) {
        exec(QStringLiteral("UPDATE accountTable SET usedLimit = %1 WHERE localAccountId = 'acc-9'").arg(owed));
        pc().accounts().bumpRevision();
        tabrune::test::drainPosted();
        drainDatabaseWork();
    };
    balanceBecomes(0.004);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 0.0);
    EXPECT_FALSE(notices.contains("Account updated"));
    balanceBecomes(25.0);
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return pc().remainingAmount.get() == 25.0; }));
    EXPECT_EQ(notices.count("Account updated"), 1);
}

// A tip typed on an earlier visit that took no payment is not kept on the order (the bill would
// print it while the screen shows none); an order without a tip is not written at all.
TEST_F(PaymentScreenTest, AnEarlierVisitsTipIsNotKeptOnAnUnpaidOrder)
{
    order("s14", "Ordered", {{"tipAmount", 5.0}});
    line("s14", 1, "L1", 10.00, 0.0);
    order("s15", "Ordered");
    line("s15", 2, "L2", 10.00, 0.0);
    open("s14");
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return scalar("SELECT tipAmount FROM OrderTable WHERE orderId = 's14'").toDouble() == 0.0; }));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 10.0);
    navigator->pop();
    open("s15");
    drainDatabaseWork();
    EXPECT_EQ(scalar("SELECT modifiedAt FROM OrderTable WHERE orderId = 's15'").toString(), "1700000000200");
    EXPECT_TRUE(notices.isEmpty()) << notices.join(", ").toStdString();
}

// The order's kitchen ticket printed just after the screen opened and stamped its line: three
// seconds on, the lines are read again and the KOT button offers the reprint, not a first print.
TEST_F(PaymentScreenTest, ThreeSecondsAfterOpeningTheKotButtonFollowsTheKitchenStamps)
{
    tabrune::test::ManualClock clock;
    clock.install();
    order("s16", "Ordered");
    line("s16", 1, "L1", 10.00, 0.0, {{"punchAt", "0"}});
    open("s16");
    ASSERT_NE(named<QAbstractButton>("printKot"), nullptr);
    EXPECT_EQ(named<QAbstractButton>("printKot")->text(), "Print KOT");
    exec(QStringLiteral("UPDATE OrderItemTable SET punchAt = '1700000000900' WHERE localItemId = 'L1'"));
    clock.advance(2999);
    drainDatabaseWork();
    tabrune::test::drainPosted();
    EXPECT_EQ(named<QAbstractButton>("printKot")->text(), "Print KOT");
    clock.advance(1);
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return named<QAbstractButton>("printKot")->text() == "RePrint KOT"; }));
}

// On a phone every bill action shows its whole name, also "Complementary", and the header shows
// the whole order number (on two lines when it needs them).
TEST_F(PaymentScreenTest, OnAPhoneTheBillActionsAndTheOrderNumberShowTheirWholeText)
{
    const QSize phone(400, 860);
    window->resize(phone);
    order("s17", "Ordered");
    line("s17", 1, "L1", 10.00, 0.0);
    printer->orderNumber = QStringLiteral("Order #1042 · Table 7");
    open("s17");
    tabrune::test::drainPosted();
    const auto fits = [](QWidget* w, const QString& text, int padding) {
        const QFontMetrics metrics = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
                if (metrics.horizontalAdvance(word) > label->width())
                    return false;
            return label->heightForWidth(label->width()) <= label->height();
        }
        return metrics.horizontalAdvance(text) + padding <= w->width();
    };
    int shown = 0;
    for (const char* name : {"viewBill", "printKot", "complementary"}) {
        auto* b = named<QPushButton>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        EXPECT_TRUE(fits(b, b->text(), 12)) << name << " " << b->width() << "px for " << b->text().toStdString();
        const QRect inWindow(b->mapTo(window.get(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), phone).contains(inWindow)) << name << " lies outside the phone's screen";
        ++shown;
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(window->size(), phone) << "the window grew to hold the screen";
    QLabel* number = named<QLabel>("paymentOrderNumber");
    ASSERT_TRUE(number->isVisible());
    EXPECT_EQ(number->text(), "Order #1042 · Table 7");
    EXPECT_TRUE(fits(number, number->text(), 0)) << number->width() << "x" << number->height();
}

}  // namespace
