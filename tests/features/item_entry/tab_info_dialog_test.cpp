/*
 * Drives the tab details dialog through its real widgets and checks what reaches the caller's text
 * fields, the customer and order controllers and the database. The fixture supplies a visible
 * window, a known order and an empty calling-code list, and its confirm action closes the dialog
 * the way a caller would. A test opens the dialog, finds its widgets by object name, acts on them
 * and then reads the shared fields, which must mirror what the dialog shows. The last test goes
 * through InfoSetDialog instead, so that the order row and the controller are written too. Posted
 * events have to run after opening and after confirming before results are read.
 */
#include "features/item_entry/tab_info_dialog.h"
#include "item_entry_fixture.h"
#include "features/customer/customer_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tabrune::item_entry {
namespace {

class TabInfoDialogTest : public ItemEntryTest {
protected:
    void SetUp() override
    {
        ItemEntryTest::SetUp();
        window.resize(1280, 800);
        // The window has to be visible, because shownDialog() looks at isVisible(), and Qt reports
        // a child as visible only while its ancestors are shown.
        window.show();
        controller().orderType.set(QStringLiteral("DineIn"));
        controller().orderId.set(QStringLiteral("order-1"));
        // A blank restaurant and an empty code list leave nothing to take a calling code from, so
        // a test starts from the "+64" fallback unless it sets its own.
        controller().restaurantDetail.set(RestaurentDetailModel{});
        customers.isdCodeList.set({});
    }
    void TearDown() override
    {
        // Closes routes one by one until popTop() reports none, so no dialog is still open when
        // the fields and controllers it was given are destroyed.
        while (DialogRoute::popTop(&window))
            QCoreApplication::processEvents();
        ItemEntryTest::TearDown();
    }

    // Opens the dialog; `confirmed` counts the confirm action's calls.
    TabInfoDialog* open(TabInfoMode mode, TabInfoStart start = {}, QString confirmText = QStringLiteral("OK"))
    {
        // Plays the caller's part: it counts the call and then closes the route with true. It
        // captures the fixture, so it must not run after the test has ended.
        TabInfoConfirm action = [this](QPointer<QWidget> dialog) -> QCoro::Task<> {
            // A QPointer turns null when its widget is destroyed, so the check below skips the
            // close if the dialog has already gone.
            const QPointer<QWidget> shown = dialog;
            ++confirmed;
            if (shown)
                if (DialogRoute* route = DialogRoute::of(shown))
                    route->closeWith(true);
            co_return;
        };
        // The result is kept but not waited on, since the test must carry on and work the dialog
        // while it is open. The text fields come from the fixture, so a test can read them after
        // the dialog has closed.
        auto show = TabInfoDialog::show(confirmText, &window, fields.covers, controller(), customers, nullptr, fields.mobile, mode,
                                        std::move(action), fields.special, fields.tabName, fields.tableInstruction, start);
        Q_UNUSED(show);
        QCoreApplication::processEvents();
        return shownDialog();
    }
    // The dialog showing now (one closed before may wait for its deletion).
    TabInfoDialog* shownDialog()
    {
        // Flushes pending deletions first, so a dialog closed earlier is not found among the
        // window's children. The visibility check covers one that is closed but still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (TabInfoDialog* dialog : window.findChildren<TabInfoDialog*>(QStringLiteral("tabInfoDialog")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Finds a descendant by object name and type at any depth. It returns null for a null root or
    // an unknown name, so a missing dialog does not crash the look-up itself.
    template <class W>
    W* child(QWidget* root, const char* name)
    {
        return root ? root->findChild<W*>(QLatin1String(name)) : nullptr;
    }
    // Clicks the confirm button and runs the work this posts. An accepted confirm closes the
    // dialog, so its pointer may be used afterwards only if the confirm was refused.
    void confirm(TabInfoDialog* dialog)
    {
        QTest::mouseClick(child<QPushButton>(dialog, "confirmButton"), Qt::LeftButton);
        test::drainPosted();
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the fields and the customers go before the window
    // that parents the dialogs. That is why TearDown() has to close the dialogs first.
    QWidget window;
    CustomerController customers;
    TabInfoFields fields;
    int confirmed = 0;
};

TEST_F(TabInfoDialogTest, EachModeOpensWithItsFieldsSwitchesAndCallingCode)
{
    // A new tab: switch off, one cover with tile 1 marked, the fallback calling code.
    TabInfoDialog* dialog = open(TabInfoMode::add);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(child<QCheckBox>(dialog, "customerSwitch")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "tableInstructionSwitch")->isChecked());
    EXPECT_EQ(fields.covers.text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->coversSelection(), 1);
    EXPECT_EQ(customers.selectedIsdCode.get(), QStringLiteral("+64")) << "no code list and no country code";
    EXPECT_EQ(tabInfoModeText(TabInfoMode::add), QStringLiteral("TabInfoMode.add"));
    // The first dialog is closed before the second opens, as shownDialog() returns the first
    // visible one it meets.
    DialogRoute::popTop(&window);
    QCoreApplication::processEvents();

    // The open order's tab: a number and no tab name switch the guest on; no covers show "1".
    RestaurentDetailModel store;
    // The code list is still empty, so "+61" can come only from the store's country code, which
    // goes ahead of the "+64" fallback.
    store.countryCode = QStringLiteral("+61");
    controller().restaurantDetail.set(store);
    TabInfoStart start;
    start.mobileNo = QStringLiteral("0211234567");
    start.covers = 0;
    dialog = open(TabInfoMode::edit, start, QStringLiteral("Update"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(child<QCheckBox>(dialog, "customerSwitch")->isChecked());
    EXPECT_EQ(child<QLineEdit>(dialog, "mobileField")->text(), QStringLiteral("0211234567"));
    EXPECT_EQ(customers.mobileField.text(), QStringLiteral("0211234567"));
    EXPECT_EQ(fields.covers.text(), QStringLiteral("1"));
    EXPECT_EQ(customers.selectedIsdCode.get(), QStringLiteral("+61"));
    EXPECT_EQ(tabInfoModeText(TabInfoMode::edit), QStringLiteral("TabInfoMode.edit"));
}

// Checks that the marked tile follows the text: coversSelection() gives the tile's number, or -1
// when no tile matches. For "10" the field passes through "1", which marks tile 1, before the
// second key marks tile 10; "12" starts the same way but ends at -1.
TEST_F(TabInfoDialogTest, CoversFollowTilesAndTypingAndOnlyZeroIsRefused)
{
    TabInfoDialog* dialog = open(TabInfoMode::add);
    ASSERT_NE(dialog, nullptr);
    auto* covers = child<QLineEdit>(dialog, "coversField");
    const struct {
        const char* typed;
        int selection;
        bool refused;
    } cases[] = {{"7", 7, false}, {"12", -1, false}, {"", -1, false}, {"0", -1, true}, {"10", 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The empty case rests on this clear alone, because keyClicks() sends nothing for an empty
        // string.
        covers->clear();
        QTest::keyClicks(covers, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->coversSelection(), c.selection);
        EXPECT_EQ(fields.covers.text(), QString::fromLatin1(c.typed));
    }
    // A tile writes its number into the field.
    QList<QPushButton*> tiles = dialog->findChildren<QPushButton*>(QStringLiteral("coverButton"));
    ASSERT_EQ(tiles.size(), 10);
    // Tiles count from 1 while the list counts from 0, so index 2 is the tile that writes "3".
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    EXPECT_EQ(covers->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->coversSelection(), 3);

    covers->setText(QStringLiteral("0"));
    confirm(dialog);
    // The refused confirm leaves the dialog open, which is why the same pointers can be used for
    // the next attempt.
    EXPECT_EQ(confirmed, 0) << "\"0\" covers never reach the caller";
    EXPECT_TRUE(ToastHost::visibleBanners(&window).contains(QStringLiteral("Enter Valid Cover")));
    // Twelve has no tile, yet it is accepted: a selection of -1 is no reason to refuse.
    covers->setText(QStringLiteral("12"));
    confirm(dialog);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(fields.covers.text(), QStringLiteral("12"));
}

TEST_F(TabInfoDialogTest, TheInstructionSwitchesEmptyWhatTheyHide)
{
    TabInfoStart start;
    start.tabName = QStringLiteral("Window");
    start.tableInstruction = QStringLiteral("By the door");
    start.cookingInstruction = QStringLiteral("No nuts");
    TabInfoDialog* dialog = open(TabInfoMode::edit, start, QStringLiteral("Update"));
    ASSERT_NE(dialog, nullptr);
    auto* tableSwitch = child<QCheckBox>(dialog, "tableInstructionSwitch");
    ASSERT_TRUE(tableSwitch->isChecked());
    // Switching off and on again shows that the text was really emptied and not merely hidden,
    // since a hidden text would come back with the field.
    tableSwitch->setChecked(false);
    tableSwitch->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(dialog, "tableInstructionField")->text().isEmpty());
    EXPECT_TRUE(fields.tableInstruction.text().isEmpty());
    // The guest switch empties the guest and the tab name; the instructions stay.
    customers.nameField.setText(QStringLiteral("Ana"));
    // The guest's name was filled in just above, so finding it empty afterwards is the work of the
    // switch.
    child<QCheckBox>(dialog, "customerSwitch")->setChecked(false);
    EXPECT_TRUE(fields.tabName.text().isEmpty());
    EXPECT_TRUE(customers.mobileField.text().isEmpty());
    EXPECT_TRUE(customers.nameField.text().isEmpty());
    EXPECT_EQ(fields.special.text(), QStringLiteral("No nuts"));
}

TEST_F(TabInfoDialogTest, TheSearchChecksTheNumberAndNamesTheTabFromAnEarlierDineInOrder)
{
    insert(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), QStringLiteral("old-1")},
                                                   {QStringLiteral("orderType"), QStringLiteral("DineIn")},
                                                   {QStringLiteral("mobileNumber"), QStringLiteral("0211234567")},
                                                   {QStringLiteral("customerName"), QStringLiteral("Older")}}));
    // The second dine-in order shares its number with the first, so the expected "Kim" shows that
    // the later row wins over "Older".
    insert(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), QStringLiteral("old-2")},
                                                   {QStringLiteral("orderType"), QStringLiteral("DineIn")},
                                                   {QStringLiteral("mobileNumber"), QStringLiteral("0211234567")},
                                                   {QStringLiteral("customerName"), QStringLiteral("Kim")}}));
    // This row is the last one added but a takeaway; a look-up that ignored the order type would
    // name the tab "Takeaway name".
    insert(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), QStringLiteral("old-3")},
                                                   {QStringLiteral("orderType"), QStringLiteral("TakeAway")},
                                                   {QStringLiteral("mobileNumber"), QStringLiteral("0211234567")},
                                                   {QStringLiteral("customerName"), QStringLiteral("Takeaway name")}}));
    TabInfoDialog* dialog = open(TabInfoMode::add);
    ASSERT_NE(dialog, nullptr);
    child<QCheckBox>(dialog, "customerSwitch")->setChecked(true);
    auto* number = child<QLineEdit>(dialog, "mobileField");
    // The lengths sit just outside the accepted range of 7 to 15 digits: the second entry has 6
    // and the third 16.
    const struct {
        const char* typed;
        const char* toast;
    } refused[] = {{"", "Please enter the number"}, {"123456", "Number must be at least 7 digits"},
                   {"1234567890123456", "Number must not exceed 15 digits"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        number->setText(QString::fromLatin1(r.typed));
        QTest::mouseClick(child<QPushButton>(dialog, "searchButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The three messages differ, so a toast still showing from an earlier round cannot satisfy
        // a later one.
        EXPECT_TRUE(ToastHost::visibleToasts(ToastHost::window()).contains(QString::fromLatin1(r.toast)));
        EXPECT_FALSE(customers.isSearching.get());
    }
    // While a look-up runs the button shows a progress ring and "Searching.." and takes no taps.
    auto* search = child<QPushButton>(dialog, "searchButton");
    // Setting the flag by hand tests the button without a real look-up. The checks follow with no
    // event processing between, so the button has to react at once.
    customers.isSearching.set(true);
    EXPECT_FALSE(search->isEnabled());
    EXPECT_EQ(search->text(), QStringLiteral("Searching.."));
    EXPECT_TRUE(search->icon().isNull());
    ASSERT_NE(child<QWidget>(search, "searchProgress"), nullptr);
    // isHidden() tells whether the ring itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(child<QWidget>(search, "searchProgress")->isHidden());
    customers.isSearching.set(false);
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(search->text(), QStringLiteral("Search"));
    EXPECT_FALSE(search->icon().isNull());
    EXPECT_TRUE(child<QWidget>(search, "searchProgress")->isHidden());

    number->setText(QStringLiteral("0211234567"));
    QTest::mouseClick(child<QPushButton>(dialog, "searchButton"), Qt::LeftButton);
    // The flag is also false before a look-up begins, so the wait needs the tab name as well to
    // know that the search has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !customers.isSearching.get() && !fields.tabName.text().isEmpty(); }));
    EXPECT_EQ(fields.tabName.text(), QStringLiteral("Kim")) << "the newest dine-in order of the number";
    EXPECT_EQ(child<QLineEdit>(dialog, "tabNameField")->text(), QStringLiteral("Kim"));
}

// Confirms twice, first with only a tab name and then with a number too. The caller's action runs
// both times; only the second leaves a customer row.
TEST_F(TabInfoDialogTest, ConfirmSavesTheGuestOnlyWithANumber)
{
    TabInfoDialog* dialog = open(TabInfoMode::add);
    ASSERT_NE(dialog, nullptr);
    fields.tabName.setText(QStringLiteral("Ana"));
    confirm(dialog);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerDetails")).toInt(), 0) << "no number, no customer";

    dialog = open(TabInfoMode::add);
    ASSERT_NE(dialog, nullptr);
    child<QCheckBox>(dialog, "customerSwitch")->setChecked(true);
    child<QLineEdit>(dialog, "mobileField")->setText(QStringLiteral("0217654321"));
    child<QLineEdit>(dialog, "tabNameField")->setText(QStringLiteral("Ben"));
    confirm(dialog);
    // The customer row is read straight after this wait, so the save must be complete by the time
    // the confirm action has run.
    ASSERT_TRUE(test::waitUntil([&] { return confirmed == 2; }));
    EXPECT_EQ(fields.mobile.text(), QStringLiteral("0217654321")) << "the guest's number reaches the caller";
    const DbRows saved = rows(QStringLiteral("SELECT mobile, isdCode, firstName FROM CustomerDetails"));
    // One row in total also shows that the first confirm stored nothing, and it makes front()
    // valid below.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().value(QStringLiteral("mobile")).toString(), QStringLiteral("0217654321"));
    EXPECT_EQ(saved.front().value(QStringLiteral("isdCode")).toString(), QStringLiteral("+64"));
    // No first name was entered as such: "Ben" comes from the tab name field.
    EXPECT_EQ(saved.front().value(QStringLiteral("firstName")).toString(), QStringLiteral("Ben"));
}

TEST_F(TabInfoDialogTest, TheEditRoadWritesTheOrderAndTheControllerThenRunsTheFollowUp)
{
    // The row must carry the order id that SetUp() put in the controller, or the update would have
    // nothing to change.
    addOrder(QStringLiteral("order-1"));
    InfoSetDialog edit(controller(), customers);
    int followUps = 0;
    // The call is kept in a variable so it can be waited for at the end; until then it uses the
    // local InfoSetDialog and the counter, which must stay in scope.
    auto opening = edit.infoSetDialog(&window, fields.tabName, QStringLiteral(" Window "), 3, QString(), QStringLiteral("Corner"),
                                      QStringLiteral("Mild"), fields.covers, fields.special, fields.tableInstruction,
                                      fields.mobile, [&] { ++followUps; });
    QCoreApplication::processEvents();
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(child<QPushButton>(dialog, "confirmButton")->text(), QStringLiteral("Update"));
    EXPECT_EQ(fields.covers.text(), QStringLiteral("3"));
    // The leading zero tests the conversion: "07" is stored as the number 7 and reaches the
    // controller as "7".
    child<QLineEdit>(dialog, "coversField")->setText(QStringLiteral("07"));
    confirm(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return followUps == 1; }));
    // The follow-up may run before the call itself returns, so the test lets it finish before
    // reading the database. The move uses up the variable.
    QCoro::waitFor(std::move(opening));
    const DbRows row = rows(QStringLiteral("SELECT covers, customerName, tableInstruction, cookingInstruction FROM OrderTable "
                                           "WHERE orderId = 'order-1'"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row.front().value(QStringLiteral("covers")).toInt(), 7);
    EXPECT_EQ(row.front().value(QStringLiteral("customerName")).toString(), QStringLiteral(" Window ")) << "stored as typed";
    EXPECT_EQ(row.front().value(QStringLiteral("tableInstruction")).toString(), QStringLiteral("Corner"));
    EXPECT_EQ(controller().covers.get(), QStringLiteral("7"));
    EXPECT_EQ(controller().cookingInstruction.get(), QStringLiteral("Mild"));
    EXPECT_EQ(shownDialog(), nullptr) << "closed";
}

}  // namespace
}  // namespace tabrune::item_entry
