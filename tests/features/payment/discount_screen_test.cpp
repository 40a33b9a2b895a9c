// The discount side of the payment screen driven offscreen: the Discount panel's quick
// percentage and Apply/Remove, the coupon panel's Apply and Remove, the tip dialog's tax and the
// refusal after a payment, and the complimentary dialog with its right and its head.
#include "features/settlement/settlement_fixture.h"

#include "core/navigation/navigator.h"
#include "features/payment/discount_panels.h"
#include "features/payment/payment_screen.h"
#include "features/payment/tip_dialog.h"
#include "features/settlement/applied_discount_percent_store.h"
#include "features/settlement/discount_controller.h"
#include "shared/ui/dialog_route.h"
#include "support/navigator_window.h"
#include "support/installed_cart.h"
#include "support/login_slot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace tabrune;
using namespace tabrune::payment;

namespace {

// Drives a PaymentScreen inside a real window with clicks and reads the result back from three
// places: the payment state in pc(), the notices, and the order tables. The clicks often start
// work that finishes on the event loop, so a test waits with settled() for the last effect it
// needs before it checks the rest. The base fixture is set up first and torn down last, because
// the screens here are built on its pc().
class DiscountScreenTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        window = tabrune::test::navigatorWindow(navigator);
        // A page below the payment screen, so that a test can pop its screen and open another one.
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        // QWidget::isVisible() is false while a parent window is hidden, so the visibility checks
        // in the tests and in buttonText() need the window shown.
        window->show();
        // The store detail is taken as a copy, changed and set back whole. The 15 is the tax put
        // on a tip: a tip of 10.00 counts as 11.50.
        RestaurentDetailModel store = tabrune::test::cart().restaurantDetail.get();
        store.tip = true;
        store.tipPercentage = 15.0;
        tabrune::test::cart().restaurantDetail.set(store);
        // The Discount and Coupon sections are offered to staff with the discount right.
        signInAs(R"({"uuid": "emp-disc", "drawerAccess": ["discount"]})");
    }
    void TearDown() override
    {
        // The window goes first, and the screens in it, while the payment state they refer to
        // still stands. The login and the session outlive one test, so the employee is taken out
        // of both before the base fixture ends.
        window.reset();
        tabrune::test::logins().current().employees.set({});
        Session::instance().employeeUuid.clear();
        SettlementFixture::TearDown();
    }
    void signInAs(const char* employee)
    {
        // Signing in takes two steps that must agree: the record with its rights goes into the
        // login slot, and the session gets the uuid of that same record.
        const auto record = RestaurentEmployeList::fromJson(nlohmann::ordered_json::parse(employee));
        tabrune::test::logins().current().employees.set({record});
        Session::instance().employeeUuid = record.uuid.value_or(QString());
    }

    PaymentScreen* open(const QString& orderId)
    {
        // The screen must be on the navigator before opened() is started. The event loop then runs
        // until that task is done, so a test starts with the order already loaded.
        auto* screen = new PaymentScreen(pc(), orderId);
        navigator->push(screen, QStringLiteral("PaymentTable"));
        auto opened = tabrune::test::start(screen->opened());
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
        return screen;
    }
    // An order of 80.00.
    PaymentScreen* eighty(const QString& id = "p1")
    {
        // The two lines come to 40.00 + 5.00 and 30.00 + 5.00, tax included, which makes 80.00.
        // The tests count on that sum: 10% is 8.00 and leaves 72.00.
        order(id, "Ordered");
        line(id, 1, id + "a", 40.00, 5.00);
        line(id, 2, id + "b", 30.00, 5.00);
        return open(id);
    }
    // Looks a button up by object name, hidden or not, so a test can also ask for one that is not
    // on show. A missing name is reported with the name itself.
    QAbstractButton* button(QWidget* root, const QString& name)
    {
        auto* b = root->findChild<QAbstractButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    QAbstractButton* buttonText(QWidget* root, const QString& text)
    {
        // Matches the caption and skips hidden buttons, since the same caption may also stand on a
        // button that is not on screen.
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    DialogRoute* topDialog() { return DialogRoute::topmost(window.get()); }
    // Runs the event loop until the condition holds and tells whether it came true, so that a wait
    // can stand inside ASSERT_TRUE.
    bool settled(const std::function<bool()>& f) { return tabrune::test::waitUntil(f); }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

// Follows one percentage through its whole life: chosen, replaced, applied, locked and removed.
// The last checks show that the balance, the order row and the remembered percentage are all back
// where they began.
TEST_F(DiscountScreenTest, TenPercentShowsEightAppliesItAndRemovesItExactly)
{
    PaymentScreen* screen = eighty();
    button(screen, "section-Discount")->click();
    ASSERT_TRUE(settled([&] { return pc().paymentIndex.get() == Section::discount; }));
    auto* panel = screen->findChild<DiscountPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    // Apply with nothing chosen.
    button(panel, "discountButton")->click();
    // Read straight after the click without a wait, so this refusal has to be given within the
    // click itself.
    EXPECT_EQ(notices.last(), "Select a percentage or enter a discount amount");
    button(panel, "preset-10%")->click();
    EXPECT_EQ(panel->findChild<QLabel*>("calcDisplay")->text(), "€8.00");
    button(panel, "preset-20%")->click();  // replaces the choice: nothing was applied
    EXPECT_EQ(panel->findChild<QLabel*>("calcDisplay")->text(), "€16.00");
    button(panel, "preset-10%")->click();
    button(panel, "discountButton")->click();
    // The amount alone is not enough to wait for: the panel must also have stopped being busy, so
    // that the checks below see the finished work.
    ASSERT_TRUE(settled([&] { return pc().couponDiscountAmount.get() == 8.0 && !panel->busy(); }));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 72.00);
    // The order row holds a flat discount of 8.00 even though 10% was chosen. The percentage is
    // kept apart, in a store asked by order and amount.
    EXPECT_EQ(scalar("SELECT discountType FROM OrderTable WHERE orderId = 'p1'").toString(), "FlatDiscount");
    EXPECT_EQ(settlement::AppliedDiscountPercentStore::recall("p1", 8.0), QString("10%"));
    EXPECT_EQ(button(panel, "discountButton")->text(), "% Remove Discount");
    EXPECT_EQ(screen->findChild<QLabel*>("balanceAmount")->text(), "€72.00");
    // Keys refuse while the discount stands.
    button(panel, "calcKey-5")->click();
    EXPECT_EQ(notices.last(), "A discount is already applied. Remove it first to choose another.");
    // Presets are locked in the same way as the keys. Otherwise the display could show a choice
    // that differs from the discount already on the order.
    button(panel, "preset-5%")->click();
    EXPECT_EQ(notices.last(), "A discount is already applied. Remove it first to choose another.");

    button(panel, "discountButton")->click();
    ASSERT_TRUE(settled([&] { return topDialog() != nullptr; }));
    QAbstractButton* yes = buttonText(topDialog(), "Yes");
    ASSERT_NE(yes, nullptr);
    yes->click();
    // The balance and the closed dialog are awaited together, because the removal starts from the
    // dialog's Yes and both have to be finished.
    ASSERT_TRUE(settled([&] { return pc().remainingAmount.get() == 80.0 && topDialog() == nullptr; }));
    EXPECT_EQ(notices.last(), "10% Discount Removed");
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable WHERE orderId = 'p1'").toDouble(), 0.0);
    // The percentage must go with the discount, or a later flat 8.00 on this order would be taken
    // for 10%.
    EXPECT_EQ(settlement::AppliedDiscountPercentStore::recall("p1", 8.0), std::nullopt);
}

TEST_F(DiscountScreenTest, ATypedAmountReplacesAChosenPercentage)
{
    PaymentScreen* screen = eighty();
    button(screen, "section-Discount")->click();
    ASSERT_TRUE(settled([&] { return pc().paymentIndex.get() == Section::discount; }));
    auto* panel = screen->findChild<DiscountPanel*>();
    ASSERT_NE(panel, nullptr);
    // Starts from a chosen percentage, so the 5 typed next has something to replace. The display
    // must then read 5.00 and not 8.00 with a digit added, and 80.00 - 5.00 leaves 75.00.
    button(panel, "preset-10%")->click();
    EXPECT_EQ(panel->findChild<QLabel*>("calcDisplay")->text(), "€8.00");
    // Typing drops the percentage: the amount typed is the discount.
    button(panel, "calcKey-5")->click();
    EXPECT_EQ(pc().discountPreset.get(), QString());
    EXPECT_EQ(panel->findChild<QLabel*>("calcDisplay")->text(), "€5.00");
    button(panel, "discountButton")->click();
    ASSERT_TRUE(settled([&] { return pc().couponDiscountAmount.get() > 0 && !panel->busy(); }));
    EXPECT_DOUBLE_EQ(pc().couponDiscountAmount.get(), 5.00);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 75.00);
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable WHERE orderId = 'p1'").toDouble(), 5.00);
    // No percentage is remembered for a typed amount.
    EXPECT_EQ(settlement::AppliedDiscountPercentStore::recall("p1", 5.0), std::nullopt);
}

TEST_F(DiscountScreenTest, TheDiscountTabsKeepTheRulesOfEveryOtherTab)
{
    // An order whose settlement was undone is settled again by its remainder only.
    order("u1", "Ordered");
    line("u1", 1, "u1a", 40.00, 5.00);
    auto* undone = new PaymentScreen(pc(), "u1");
    // Set before the screen is pushed and opened, so the order is opened as an undone settlement
    // from the start.
    undone->setUndoSettlement(QStringLiteral("true"));
    navigator->push(undone, QStringLiteral("PaymentTable"));
    auto opened = tabrune::test::start(undone->opened());
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return opened.done(); }));
    for (const char* tab : {"section-Discount", "section-Coupon"}) {
        // Cleared for each tab, or the notice of the first tab would satisfy the wait for the
        // second.
        notices.clear();
        button(undone, tab)->click();
        ASSERT_TRUE(settled([&] { return !notices.isEmpty(); })) << tab;
        EXPECT_EQ(notices.last(), "Settlement change is not allowed in Undo Settlement Order") << tab;
        EXPECT_EQ(pc().paymentIndex.get(), Section::remainder) << tab;
    }
    // Both screens work on the same payment state, so the undone order's screen is left before the
    // next order is opened.
    navigator->pop();

    // Choosing Discount leaves only the first split share ticked.
    PaymentScreen* screen = eighty();
    // Three shares are left and share 0 is ticked already, so toggling index 2 makes two. After
    // the tap on Discount the count is 1, with index 0 still ticked and index 2 cleared.
    pc().splitSharesLeft.set(3);
    pc().toggleSplitShare(2);
    ASSERT_EQ(pc().splitSelectedCount.get(), 2);
    button(screen, "section-Discount")->click();
    ASSERT_TRUE(settled([&] { return pc().paymentIndex.get() == Section::discount; }));
    EXPECT_EQ(pc().splitSelectedCount.get(), 1);
    EXPECT_TRUE(pc().splitShareChecks.get()[0]);
    EXPECT_FALSE(pc().splitShareChecks.get()[2]);
}

TEST_F(DiscountScreenTest, ATypedAmountAboveTheBillIsRefusedAndACouponBlocksTheDiscountKeys)
{
    PaymentScreen* screen = eighty();
    button(screen, "section-Discount")->click();
    ASSERT_TRUE(settled([&] { return pc().paymentIndex.get() == Section::discount; }));
    auto* panel = screen->findChild<DiscountPanel*>();
    // The keys 9, 0, point and 5 give 90.50, which is more than the bill of 80.00. The entry
    // itself is accepted and shown; the refusal comes with Apply, and the stored discount stays 0.
    for (const char* key : {"calcKey-9", "calcKey-0", "calcKey-point", "calcKey-5"})
        button(panel, key)->click();
    EXPECT_EQ(panel->findChild<QLabel*>("calcDisplay")->text(), "€90.50");
    button(panel, "discountButton")->click();
    ASSERT_TRUE(settled([&] { return notices.contains("Flat discount cannot be greater than Cart Bill Total"); }));
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable WHERE orderId = 'p1'").toDouble(), 0.0);

    // The coupon is added while the screen is already open, so its card can come only from a read
    // made after that. Its 10% of the order is 8.00, which leaves 72.00.
    insert("couponTable", {{"uuid", "hh"}, {"title", "Happy Hour"}, {"discountType", "PercentageDiscount"}, {"discountValue", 10.0},
                           {"discountOn", "Order"}, {"couponCode", "HAPPY"}, {"availabilityList", "[]"}});
    button(panel, "calcKey-clear")->click();
    button(screen, "section-Coupon")->click();
    ASSERT_TRUE(settled([&] { return pc().paymentIndex.get() == Section::coupon && pc().couponCards.get().size() == 1; }));
    QAbstractButton* apply = nullptr;
    // The card's button may appear later than the coupon list it is built from, so the lookup is
    // repeated until it finds one, and the pointer is kept for the click.
    ASSERT_TRUE(settled([&] { return (apply = screen->findChild<QAbstractButton*>("couponApply")) != nullptr; }));
    apply->click();
    ASSERT_TRUE(settled([&] { return pc().couponCodeUuid.get() == "hh" && pc().remainingAmount.get() == 72.0; }));
    ASSERT_TRUE(settled([&] {
        auto* saving = screen->findChild<QLabel*>("couponYouSave");
        return saving && saving->text() == "You save €8.00";
    }));
    // The applied card: "Applied" in green with a red close mark, one tap target.
    // The cards may be built again once more as the coupon's figures arrive: the mark looked at
    // is the one on screen.
    QAbstractButton* mark = nullptr;
    ASSERT_TRUE(settled([&] {
        mark = nullptr;
        for (QAbstractButton* shown : screen->findChildren<QAbstractButton*>("couponAppliedMark"))
            if (shown->isVisible())
                mark = shown;
        return mark != nullptr;
    }));
    // Turns each label of the mark into its text and a colour word read from its style sheet. A
    // colour other than the two expected gives "?" and fails the comparison.
    QStringList parts;
    for (QLabel* part : mark->findChildren<QLabel*>())
        parts << part->text() + " " + (part->styleSheet().contains("#2e7d32") ? "green" : part->styleSheet().contains("#d32f2f") ? "red" : "?");
    EXPECT_EQ(parts, (QStringList{"Applied green", "✕ red"}));
    // Each shown whole, not cut to its first letter by the saving beside it.
    ASSERT_TRUE(mark->isVisible());
    // A label narrower than its text would be drawn cut off, so its width is compared with the
    // width the text takes in the label's own font.
    for (QLabel* part : mark->findChildren<QLabel*>())
        EXPECT_GE(part->width(), part->fontMetrics().horizontalAdvance(part->text())) << part->text().toStdString();
    button(screen, "section-Discount")->click();
    ASSERT_TRUE(settled([&] { return pc().paymentIndex.get() == Section::discount; }));
    // The whole list is compared below, so it has to be empty first. The three clicks, on a key, a
    // preset and Apply, must give exactly three notices, all the same.
    notices.clear();
    button(panel, "calcKey-1")->click();
    button(panel, "preset-5%")->click();
    button(panel, "discountButton")->click();
    EXPECT_EQ(notices, QStringList(3, "Coupon already applied for this order!"));

    button(screen, "section-Coupon")->click();
    QAbstractButton* remove = nullptr;
    ASSERT_TRUE(settled([&] { return (remove = screen->findChild<QAbstractButton*>("couponRemove")) != nullptr; }));
    remove->click();
    ASSERT_TRUE(settled([&] { return topDialog() != nullptr; }));
    buttonText(topDialog(), "Yes")->click();
    ASSERT_TRUE(settled([&] { return pc().couponCodeUuid.get().isEmpty() && pc().remainingAmount.get() == 80.0; }));
    EXPECT_TRUE(notices.contains("Happy Hour Coupon Removed"));
    // The removal refreshes the cards last; a refresh after it ends after that one.
    QCoro::waitFor(pc().discounts().refreshCouponCards());
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("couponApply") != nullptr);
}

// With the store's 15% tax a tip of 10 is stored as 11.50 and the balance goes from 80.00 to
// 91.50. The dialog works with the tip before tax, while the order and the payment state hold it
// with tax.
TEST_F(DiscountScreenTest, TheTipCarriesItsTaxAndIsRefusedAfterAPayment)
{
    PaymentScreen* screen = eighty();
    screen->paymentModeTap("Tip");
    ASSERT_TRUE(settled([&] { return topDialog() != nullptr; }));
    DialogRoute* dialog = topDialog();
    auto* field = dialog->findChild<QLineEdit*>("tipField");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(dialog->findChild<QAbstractButton*>("tipClear")->isVisible());
    // Qt ignores click() on a disabled button, so the dialog must still be the same one
    // afterwards.
    button(dialog, "tipSave")->click();  // disabled: nothing
    EXPECT_EQ(topDialog(), dialog);
    // The preset is an amount and not a percentage: 10% of 80.00 would be 8.00, but the field
    // takes 10.
    button(dialog, "tipPreset-10")->click();
    EXPECT_EQ(field->text(), "10");
    button(dialog, "tipSave")->click();
    ASSERT_TRUE(settled([&] { return topDialog() == nullptr; }));
    EXPECT_DOUBLE_EQ(pc().tipAmount.get(), 11.50);
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 91.50);
    // The order row is waited for separately, as it may be written after the payment state has
    // changed and the dialog has closed.
    ASSERT_TRUE(settled([&] { return scalar("SELECT tipAmount FROM OrderTable WHERE orderId = 'p1'").toDouble() == 11.5; }));
    // The discount sections wait for the tip to go.
    button(screen, "section-Discount")->click();
    ASSERT_TRUE(settled([&] { return notices.contains("Please remove the tip first"); }));
    EXPECT_EQ(pc().paymentIndex.get(), Section::remainder);

    // Opening again shows the tip without its tax; Clear Tip takes it off.
    screen->paymentModeTap("Tip");
    ASSERT_TRUE(settled([&] { return topDialog() != nullptr; }));
    dialog = topDialog();
    // The stored 11.50 is taken back to 11.50 / 1.15 = 10.00. Showing it with its tax would add
    // the tax a second time on the next save.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("tipField")->text(), "10.00");
    button(dialog, "tipClear")->click();
    ASSERT_TRUE(settled([&] { return topDialog() == nullptr; }));
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 80.00);
    ASSERT_TRUE(settled([&] { return scalar("SELECT tipAmount FROM OrderTable WHERE orderId = 'p1'").toDouble() == 0.0; }));

    // After a payment no tip is taken.
    pc().paymentIndex.set(Section::partial);
    pc().clearKeypad();
    pc().calculations(1);
    pc().calculations(0);
    ASSERT_FALSE(tender("Cash", 10.0, 0.0, "t1").rows.empty());
    notices.clear();
    screen->paymentModeTap("Tip");
    ASSERT_TRUE(settled([&] { return notices.contains(TipDialog::kAfterPayment); }));
    EXPECT_EQ(topDialog(), nullptr);
    // The entry is cut, not rounded: two decimals are kept, five digits before the point, and
    // nothing from a second point on. A leading minus leaves an empty entry.
    EXPECT_EQ(TipDialog::cutEntry("12.345"), "12.34");
    EXPECT_EQ(TipDialog::cutEntry("123456"), "12345");
    EXPECT_EQ(TipDialog::cutEntry("1.2.3"), "1.2");
    EXPECT_EQ(TipDialog::cutEntry("-5"), "");
}

// Takes the conditions one at a time: the till's device type, then a chosen head, then the
// booking. Each refusal is shown to leave things as they were before the next condition is met.
TEST_F(DiscountScreenTest, ComplimentaryNeedsTheRightAHeadAndNoDiscount)
{
    insert("complementaryHead", {{"columnKey", "Staff"}, {"columnValue", "Staff meal"}, {"columnLabel", "Staff meal"}});
    // A head without a label, which the list must still offer, under the name "Unknown".
    insert("complementaryHead", {{"columnKey", "Odd"}, {"columnValue", "Odd"}});
    // An empty device type is refused just as "nosettlement" is; "Till" opens the dialog.
    tabrune::test::cart().tillDeviceType.set(QString());
    PaymentScreen* screen = eighty();
    QAbstractButton* comp = button(screen, "complementary");
    ASSERT_TRUE(comp->isVisible());
    comp->click();
    ASSERT_TRUE(settled([&] { return notices.contains("User not allowed!"); }));
    EXPECT_EQ(topDialog(), nullptr);
    tabrune::test::cart().tillDeviceType.set(QStringLiteral("nosettlement"));
    // Without this the notice from the first refusal would pass for the second.
    notices.clear();
    comp->click();
    ASSERT_TRUE(settled([&] { return notices.contains("User not allowed!"); }));
    EXPECT_EQ(topDialog(), nullptr);

    tabrune::test::cart().tillDeviceType.set(QStringLiteral("Till"));
    comp->click();
    ASSERT_TRUE(settled([&] { return topDialog() != nullptr; }));
    DialogRoute* dialog = topDialog();
    auto* heads = dialog->findChild<QComboBox*>("complimentaryHead");
    ASSERT_EQ(heads->count(), 2);
    EXPECT_EQ(heads->itemText(1), "Unknown");
    // A note alone is not enough: Ok with no head chosen gives a notice and keeps the dialog open.
    dialog->findChild<QLineEdit*>("complimentaryNote")->setText("Birthday");
    buttonText(dialog, "Ok")->click();
    ASSERT_TRUE(settled([&] { return notices.contains("Select the Complementary head"); }));
    EXPECT_EQ(topDialog(), dialog);
    heads->setCurrentIndex(0);
    // In Qt, activated() is sent when a user picks an entry and not by setCurrentIndex(), so the
    // test sends it itself to stand for the staff's choice.
    Q_EMIT heads->activated(0);
    buttonText(dialog, "Ok")->click();
    ASSERT_TRUE(settled([&] {
        return scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'p1'").toString() == "Delivered";
    }));
    // The order is closed by a single settlement row for the full 80.00. The row names the head as
    // "Staff meal", not by its key "Staff".
    const DbRow row = rows("SELECT * FROM OrderBillSettlement WHERE orderId = 'p1'").front();
    EXPECT_EQ(row.value("settlementType").toString(), "Complementary");
    EXPECT_EQ(row.value("complementaryHead").toString(), "Staff meal");
    EXPECT_EQ(row.value("complementaryNote").toString(), "Birthday");
    EXPECT_DOUBLE_EQ(row.value("amount").toDouble(), 80.0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'p1'").toInt(), 1);
}

TEST_F(DiscountScreenTest, AnOrderWithADiscountIsNotGivenAway)
{
    order("p2", "Ordered", {{"couponDiscountAmount", 5.0}, {"discountType", "FlatDiscount"}});
    line("p2", 1, "x", 40.00, 5.00);
    insert("complementaryHead", {{"columnKey", "Staff"}, {"columnValue", "Staff meal"}, {"columnLabel", "Staff meal"}});
    // The head is chosen beforehand, so the missing-head refusal cannot come first and the
    // discount is what stops Ok.
    pc().selectedComplementaryHead.set("Staff meal");
    PaymentScreen* screen = open("p2");
    // The line comes to 45.00 and the stored discount takes off 5.00, so 40.00 is due.
    EXPECT_DOUBLE_EQ(pc().remainingAmount.get(), 40.0);
    button(screen, "complementary")->click();
    ASSERT_TRUE(settled([&] { return topDialog() != nullptr; }));
    EXPECT_EQ(topDialog()->findChild<QComboBox*>("complimentaryHead")->currentText(), "Staff meal");
    buttonText(topDialog(), "Ok")->click();
    ASSERT_TRUE(settled([&] { return notices.contains("Discount already applied for this order!"); }));
    // The refusal leaves the dialog open and writes no settlement row.
    EXPECT_NE(topDialog(), nullptr);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'p2'").toInt(), 0);
}

}  // namespace
