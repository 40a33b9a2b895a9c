// The order-entry screens driven by their buttons: categories and items into the cart, the
// footer's totals and order buttons with their guards, line taps, the header's dialogs, and the
// phone's menu and cart pages.
#include "order_entry_fixture.h"

#include "core/session/session.h"
#include "features/auth/login_controller.h"
#include "features/customer/customer_controller.h"
#include "features/order_entry/order_dialogs.h"
#include "features/order_entry/order_entry_widgets.h"
#include "features/order_sync/order_json_builder.h"
#include "shared/ui/dialog_route.h"
#include "support/login_slot.h"

#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::order_entry;

namespace {

// Suspends the awaiting coroutine until the timer fires while the event loop keeps running, so
// clicks and redraws are still handled during the wait. The timer lives in the coroutine's frame
// and so lasts as long as the wait.
QCoro::Task<> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Opens real screens in a window and drives them through their widgets. The effects are then read
// from three places: the widgets, the cart state behind menu() and the database.
class OrderScreenTest : public test::OrderEntryFixture {
protected:
    // The window has to exist before a screen is opened in it. The event pass afterwards lets
    // posted layout work finish before a test looks for widgets.
    MenuScreen* openTill()
    {
        openWindow();
        auto* screen = openScreen(args());
        QCoreApplication::processEvents();
        return screen;
    }
    // Matches the card's visible title and returns nullptr when the area does not show it, which
    // tests also use to prove that an item is not offered.
    ItemCard* card(MenuArea* area, const QString& title)
    {
        for (ItemCard* c : area->cards())
            if (c->text() == title)
                return c;
        return nullptr;
    }
    // Searches by object name at any depth below the given widget. Tests ask again after a state
    // change instead of keeping an old pointer.
    QPushButton* button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Signs in `employee` (a staff record's JSON); nullptr: nobody is signed in.
    void signInAs(const char* employee)
    {
        if (!employee) {
            test::logins().current().employees.set({});
            Session::instance().employeeUuid = QString();
            return;
        }
        // The text must be valid JSON, as parse throws otherwise. The session's id is set before
        // the staff list, so whatever reacts to the list's change already finds the matching id. A
        // record without a uuid gives an empty id.
        const auto record = records::staff::RestaurentEmployeList::fromJson(nlohmann::ordered_json::parse(employee));
        Session::instance().employeeUuid = record.uuid.value_or(QString());
        test::logins().current().employees.set({record});
    }
    bool waitCart(int lines)
    {
        // The line count alone could match while a reload is still running, so the loading flag
        // must be down as well.
        return test::waitUntil([&] { return menu().cartItems.get().size() == lines && !menu().isCartLoading.get(); });
    }
    // The order's row refuses every change of `column` until the trigger `name` is dropped.
    void refuseUpdatesOf(const QString& name, const QString& column)
    {
        // RAISE(ABORT) undoes the statement and returns the text as its error, which makes a write
        // fail on demand. Updates that do not name the column still pass. Names of triggers and
        // columns cannot be bound as parameters, hence arg().
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                       QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON OrderTable "
                                                      "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END")
                                           .arg(name, column)))
                        .ok());
    }
    bool toastStarting(const QString& prefix)
    {
        // Error toasts end with the database's own message, so only the start is compared. Toasts
        // may hang on the test's window or on the host's current one, and both are searched.
        for (const QString& t : ToastHost::visibleToasts(window.get()) + ToastHost::visibleToasts(ToastHost::window()))
            if (t.startsWith(prefix))
                return true;
        return false;
    }
    // Clicks the card and confirms the item dialog it opens. The line reaches the cart
    // asynchronously, so callers wait for it, for example with waitCart. A failed ASSERT ends only
    // this helper.
    void tapCard(MenuArea* area, const QString& title)
    {
        ItemCard* c = card(area, title);
        ASSERT_NE(c, nullptr) << title.toStdString();
        c->click();
        ASSERT_TRUE(confirmItemDialog()) << title.toStdString();
    }
};

TEST_F(OrderScreenTest, ItemsTappedByCategoryLandInTheCartWithTheirTotals)
{
    auto detail = menu().restaurantDetail.get();
    // Post-paid take away gives the footer both "Place Order" and "Pay"; a pre-paid one has only
    // the pay button. The detail is copied, changed and set back as a whole, since set() is what
    // hands the cart the new value.
    detail.takeAwayPostPaid = true;
    menu().restaurantDetail.set(detail);
    MenuScreen* screen = openTill();
    screen->tapCategory(1);  // Mains, listed first by its sort order
    ASSERT_EQ(menu().selectedCategoryUuid.get(), QStringLiteral("mains"));
    EXPECT_EQ(card(screen->menuArea(), QStringLiteral("Steak")), nullptr) << "a dine-in-only item is not sold for take away";
    tapCard(screen->menuArea(), QStringLiteral("Harbour Burger"));
    ASSERT_TRUE(waitCart(1));
    tapCard(screen->menuArea(), QStringLiteral("Harbour Burger"));
    // A second tap on the same burger raises the quantity of its line. The number of lines stays
    // 1, so the wait has to look at the quantity.
    ASSERT_TRUE(test::waitUntil([&] { return menu().cartItems.get().front().value(QStringLiteral("quantity")).toInt() == 2; }));
    screen->tapCategory(0);
    tapCard(screen->menuArea(), QStringLiteral("Cola"));
    ASSERT_TRUE(waitCart(2));
    QCoreApplication::processEvents();

    ASSERT_EQ(screen->cartList()->rows().size(), 2);
    EXPECT_EQ(screen->cartList()->rows().front()->findChild<QLabel*>(QStringLiteral("lineTitle"))->text(), QStringLiteral("x2 Harbour Burger"));
    // 2 x $12.50 for the burgers plus $3.00 for the cola. The surcharge has no value to show, and
    // without tax the bill equals the item total and the info button stays hidden.
    EXPECT_EQ(screen->totals()->valueOf(QStringLiteral("Item Total")), QStringLiteral("$28.00"));
    EXPECT_EQ(screen->totals()->valueOf(QStringLiteral("Surcharge")), QString());
    EXPECT_EQ(screen->totals()->valueOf(QStringLiteral("Total Bill")), QStringLiteral("$28.00"));
    EXPECT_FALSE(screen->totals()->infoButton()->isVisibleTo(screen->totals()));
    ASSERT_NE(button(screen, "saveOrder"), nullptr);
    EXPECT_EQ(button(screen, "saveOrder")->text(), QStringLiteral("Place Order"));
    EXPECT_EQ(button(screen, "payOrder")->text(), QStringLiteral("Pay"));
}

TEST_F(OrderScreenTest, ANewLineInALongCartIsScrolledIntoViewUntilStaffScrollThemselves)
{
    add(QStringLiteral("burger"));
    // With the burger this makes 40 lines, and the cola tapped below is the 41st. The long titles
    // wrap, so row heights settle only during layout and the list's end moves while it does.
    storeLines(39, QStringLiteral("A rather long line title number %1 that wraps in the cart"));
    MenuScreen* screen = openTill();
    screen->tapCategory(0);
    tapCard(screen->menuArea(), QStringLiteral("Cola"));
    ASSERT_TRUE(waitCart(41));
    QScrollBar* bar = screen->cartList()->verticalScrollBar();
    CartLineRow* cola = nullptr;
    // Polled until the layout has settled. The row count is checked first, because back() is the
    // cola only once all 41 rows are drawn. The bar must then have a range, stand at its end and
    // show the whole row.
    auto colaInView = [&] {
        QCoreApplication::processEvents();
        if (screen->cartList()->rows().size() != 41)
            return false;
        cola = screen->cartList()->rows().back();
        // The row's top left corner is translated into the viewport's coordinates, so that
        // contains() compares two rectangles in the same system.
        const QRect inViewport(cola->mapTo(screen->cartList()->viewport(), QPoint(0, 0)), cola->size());
        return bar->maximum() > 0 && bar->value() == bar->maximum() && screen->cartList()->viewport()->rect().contains(inViewport);
    };
    ASSERT_TRUE(test::waitUntil(colaInView)) << "value " << bar->value() << " of " << bar->maximum();
    EXPECT_EQ(cola->line().value(QStringLiteral("itemTitle")).toString(), QStringLiteral("Cola"));

    // Once staff scroll up, a change of the list's height leaves them where they are.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // The action triggered above is reported by the bar as a user's scroll, which a plain setValue
    // is not. The lower window then changes the bar's range, the moment at which a list still
    // following its end would jump down.
    window->resize(1280, 600);
    // Layout may post further events of its own, so several passes run before the position is
    // read.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(OrderScreenTest, ADoubleTapOnSaveSavesOnceAndSaysSoOnlyAfterTheSave)
{
    auto detail = menu().restaurantDetail.get();
    detail.takeAwayPostPaid = true;
    menu().restaurantDetail.set(detail);
    MenuScreen* screen = openTill();
    add(QStringLiteral("burger"));
    int saves = 0;
    bool toastBeforeSaveEnded = false;
    // Holds the save open for 40 ms, so the second tap arrives while it runs, and samples the
    // toast before the real save begins. The lambda refers to locals of this test, so the test
    // must not end before the save does.
    services->saveOrder = [&](QString) -> QCoro::Task<DbStatus> {
        ++saves;
        co_await pause(40);
        toastBeforeSaveEnded = toastShown(QStringLiteral("Order saved successfully"));
        co_return co_await saveOrderLocally(menu(), {});
    };
    // Nothing follows the placed order, so the checks below see the effect of the save alone.
    services->afterPlaceOrder = [](QWidget*) {};
    QPushButton* save = button(screen, "saveOrder");
    ASSERT_NE(save, nullptr);
    save->click();
    QTest::mouseClick(button(screen, "saveOrder"), Qt::LeftButton);  // the second tap meets a busy button
    // The busy flag is also down before the save has started, so the wait asks for at least one
    // started save too.
    ASSERT_TRUE(test::waitUntil([&] { return !actions.busy.get() && saves > 0; }));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(toastBeforeSaveEnded);
    EXPECT_TRUE(toastShown(QStringLiteral("Order saved successfully")));
    EXPECT_TRUE(isPlacedItem(menu().cartItems.get().front()));
}

TEST_F(OrderScreenTest, AFailedSaveSaysNothingOfSuccessAndAFailedPayFreesTheButtons)
{
    MenuScreen* screen = openTill();
    add(QStringLiteral("burger"));
    // Returning a DbError makes the status a failed one. Nothing is written, so only the reaction
    // of the screen is tested.
    services->saveOrder = [](QString) -> QCoro::Task<DbStatus> { co_return DbError{1, QStringLiteral("disk full")}; };
    services->payOrder = [](QWidget*, bool, bool, QString) -> QCoro::Task<DbStatus> {
        co_return DbError{1, QStringLiteral("no terminal")};
    };
    // The action is awaited directly here to get its outcome; the payment below goes through the
    // button, as the freed button is what matters there.
    auto saved = QCoro::waitFor(saveOrderAction({services.get(), screen, {}, false}));
    EXPECT_EQ(saved, SaveOutcome::failed);
    EXPECT_FALSE(toastShown(QStringLiteral("Order saved successfully")));
    QPushButton* pay = button(screen, "payOrder");
    ASSERT_NE(pay, nullptr);  // take away is pre-paid: one Pay button
    pay->click();
    ASSERT_TRUE(test::waitUntil([&] { return !actions.busy.get(); }));
    QCoreApplication::processEvents();
    // A failed payment must leave the button usable, or staff could not try again.
    EXPECT_TRUE(button(screen, "payOrder")->isEnabled());
}

// The order's "Ordered" status entries are written by a save only when this visit added an item.
TEST_F(OrderScreenTest, ASaveLogsTheOrderProcessOnlyAfterAnItemWasAddedOnThisVisit)
{
    MenuScreen* screen = openTill();
    add(QStringLiteral("burger"));
    // This save reports success and writes nothing, so any status entry counted below was written
    // by the action around it.
    services->saveOrder = [](QString) -> QCoro::Task<DbStatus> { co_return DbStatus{}; };
    // A failed or empty query gives -1, so it cannot pass for a count of 0.
    const auto ordered = [&] {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) AS n FROM OrderStatusLogTable WHERE orderId = ? AND orderStatus = 'Ordered'"),
            {menu().orderId.get()}));
        return rows && !rows->empty() ? rows->front().value(QStringLiteral("n")).toInt() : -1;
    };
    // Clears what adding the burger may have noted, so the cart looks like a visit that only
    // reopened the order. The line itself stays, which shows that the log depends on this list and
    // not on the cart's content.
    menu().addedItemTitles.set({});
    ASSERT_EQ(QCoro::waitFor(saveOrderAction({services.get(), screen, {}, false})), SaveOutcome::saved);
    EXPECT_EQ(ordered(), 0) << "a visit that added nothing logs nothing";
    menu().addedItemTitles.set({QStringLiteral("burger")});
    ASSERT_EQ(QCoro::waitFor(saveOrderAction({services.get(), screen, {}, false})), SaveOutcome::saved);
    EXPECT_EQ(ordered(), 1);
}

TEST_F(OrderScreenTest, APlacedLineIsNotEditedAsANewOne)
{
    // This employee may refund but not void, which is why the placed line has no first action at
    // the end of the test.
    signInAs(R"({"uuid": "waiter", "drawerAccess": ["refund"]})");
    MenuScreen* screen = openTill();
    add(QStringLiteral("burger"));
    QList<RowMap> edited;
    // Collects the lines handed to the editor: the size of the list is the number of times it was
    // opened.
    services->editLine = [&](QWidget*, RowMap line) { edited << line; };
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->cartList()->rows().size(), 1);
    screen->cartList()->onTap(screen->cartList()->rows().front());
    EXPECT_EQ(edited.size(), 1);
    // Punched but without a sequence number yet: still at the kitchen.
    ASSERT_TRUE(QCoro::waitFor(saveOrderLocally(menu(), {})).ok());
    // The row is drawn again for the placed line, so the next tap asks the list for its front row
    // afresh.
    QCoreApplication::processEvents();
    screen->cartList()->onTap(screen->cartList()->rows().front());
    // Still 1: the tap on the placed line ended in the toast and did not reach the editor.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_TRUE(toastShown(QStringLiteral("Edit not allowed")));
    // Never "Delete": "Void" only with the void-item right, which this employee lacks; "Move" stays.
    EXPECT_EQ(screen->cartList()->rows().front()->firstAction(), nullptr);
    EXPECT_NE(screen->cartList()->rows().front()->moveAction(), nullptr);
}

TEST_F(OrderScreenTest, ATapOnAFoundItemOrOnACartLineEmptiesTheSearchField)
{
    MenuScreen* screen = openTill();
    // The tap on the cart line should do no more than leave the search, so the editor is replaced
    // by one that opens nothing.
    services->editLine = [](QWidget*, RowMap) {};
    QLineEdit* field = screen->searchField();
    screen->tapCategory(1);
    // Typed, found, then tapped: the grid and the field both leave the search.
    QTest::keyClicks(field, QStringLiteral("burg"));
    // Runs the search at once instead of waiting for the typed text to start it. The second half
    // of the test leaves this call out, so the tap there meets text that was typed but not yet
    // searched.
    menu().searchMenuItems();
    ASSERT_TRUE(test::waitUntil([&] {
        QCoreApplication::processEvents();
        return card(screen->menuArea(), QStringLiteral("Harbour Burger")) != nullptr;
    }));
    tapCard(screen->menuArea(), QStringLiteral("Harbour Burger"));
    // The text lives in the cart state and in the field. Both are checked, since a leftover in
    // either would show a search that is no longer active.
    EXPECT_EQ(menu().searchText.get(), QString());
    EXPECT_EQ(field->text(), QString());
    ASSERT_TRUE(waitCart(1));
    // Typed, then a cart line tapped before the search ran.
    QTest::keyClicks(field, QStringLiteral("co"));
    QCoreApplication::processEvents();
    screen->cartList()->onTap(screen->cartList()->rows().front());
    EXPECT_EQ(menu().searchText.get(), QString());
    EXPECT_EQ(field->text(), QString());
}

TEST_F(OrderScreenTest, DeletingTheOnlyLineEmptiesTheCartAndLeavesTheDeleteButton)
{
    // The deleteOrder right is what keeps the order's delete button available once the cart is
    // empty.
    signInAs(R"({"uuid": "mgr", "drawerAccess": ["deleteOrder"]})");
    MenuScreen* screen = openTill();
    add(QStringLiteral("cola"));
    QCoreApplication::processEvents();
    CartLineRow* row = screen->cartList()->rows().front();
    // The row's actions are revealed before one is clicked. This line was not placed, so the first
    // action is "Delete"; a placed line would offer "Void" or nothing.
    row->revealActions(true);
    ASSERT_EQ(row->firstAction()->text(), QStringLiteral("Delete"));
    row->firstAction()->click();
    ASSERT_TRUE(waitCart(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->cartList()->emptyText(), QStringLiteral("Your cart is empty"));
    EXPECT_NE(button(screen, "deleteOrder"), nullptr);
    EXPECT_TRUE(screen->kotNoteText().isEmpty());
}

// The top bar's drawer button opens the navigation drawer over the order screen.
TEST_F(OrderScreenTest, TheDrawerButtonOpensTheDrawerOverTheOrderScreen)
{
    QList<QWidget*> opened;
    services->openDrawer = [&opened](QWidget* screen) { opened << screen; };
    MenuScreen* screen = openTill();
    auto* drawer = screen->findChild<QToolButton*>(QStringLiteral("orderDrawerButton"));
    ASSERT_NE(drawer, nullptr);
    drawer->click();
    // Comparing the whole list checks both that the drawer was asked for once and that it got this
    // screen.
    EXPECT_EQ(opened, QList<QWidget*>{screen});
}

TEST_F(OrderScreenTest, TheHeaderChangesOrderTypeTabNameAndToken)
{
    MenuScreen* screen = openTill();
    add(QStringLiteral("burger"));
    EXPECT_EQ(screen->stripTitle(), QStringLiteral("Takeaway Order"));
    EXPECT_EQ(screen->tokenChip(), QStringLiteral("Token No."));
    // Both fields get an old value first, so the checks below can tell clearing the instruction
    // and replacing the name from fields that were empty all along.
    services->customers.instructionField.setText(QStringLiteral("Ring twice"));
    services->customers.nameField.setText(QStringLiteral("Old name"));

    screen->tapOrderStrip();
    // The dialog lies over the screen, so its widgets are searched from the window. The button's
    // object name ends in the order type it sets.
    QPushButton* dineIn = window->findChild<QPushButton*>(QStringLiteral("orderType-DineIn"));
    ASSERT_NE(dineIn, nullptr);
    dineIn->click();
    // The type is written asynchronously, so the test waits for the stored line and not only for
    // the header's title.
    ASSERT_TRUE(test::waitUntil([&] {
        auto r = rows(QStringLiteral("SELECT itemServeType FROM OrderItemTable"));
        return !r.empty() && r.front().value(QStringLiteral("itemServeType")).toString() == QLatin1String("DineIn");
    }));
    EXPECT_EQ(screen->stripTitle(), QStringLiteral("Dine In Order"));
    ASSERT_TRUE(test::waitUntil([&] { return services->customers.instructionField.text().isEmpty(); }))
        << "the special instruction of the order type left behind stays";

    // A tab name the order's row refuses keeps the dialog open with what was typed and says so.
    refuseUpdatesOf(QStringLiteral("refusing_name"), QStringLiteral("customerName"));
    screen->tapTabName();
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("tabNameField"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Refused"));
    // Emitting the signal does what the Return key does in the field: it confirms the dialog.
    emit name->returnPressed();
    ASSERT_TRUE(test::waitUntil([&] { return toastStarting(QStringLiteral("The tab name could not be saved: ")); }));
    ASSERT_NE(DialogRoute::topmost(window.get()), nullptr);
    // The same pointer means the dialog was neither closed nor built again, so the typed text is
    // still in it.
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("tabNameField")), name);
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TRIGGER refusing_name"))).ok());

    name->setText(QStringLiteral("  Window seat "));
    emit name->returnPressed();
    // Surrounding spaces are dropped: "  Window seat " is shown as "Window seat".
    ASSERT_TRUE(test::waitUntil([&] { return screen->tabName() == QLatin1String("Window seat"); }));
    EXPECT_EQ(services->customers.nameField.text(), QStringLiteral("Window seat")) << "Edit then confirm keeps the new name";

    // With prefixes in use a token is stored as prefix, dash and number: prefix A and 7 give
    // "A-7".
    services->customers.tokenPrefixList.set({QStringLiteral("A"), QStringLiteral("B")});
    services->customers.selectedTokenPrefix.set(QStringLiteral("A"));
    screen->tapTokenChip();
    auto* token = window->findChild<QLineEdit*>(QStringLiteral("tokenField"));
    ASSERT_NE(token, nullptr);
    // The number may not bring a prefix of its own. setText skips what the field does while
    // typing, so it is the check on saving that has to refuse "C-7". The refused dialog stays
    // open, and the next step uses the same field.
    token->setText(QStringLiteral("C-7"));
    window->findChild<QPushButton*>(QStringLiteral("tokenSave"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu().tokenNumber.get().isEmpty()) << "A-C-7 is never stored";
    token->setText(QStringLiteral("7"));
    window->findChild<QPushButton*>(QStringLiteral("tokenSave"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->tokenChip() == QLatin1String("A-7"); }));
    EXPECT_EQ(rows(QStringLiteral("SELECT tokenNumber FROM OrderTable")).front().value(QStringLiteral("tokenNumber")).toString(),
              QStringLiteral("A-7"));

    // Without prefixes the number is stored as typed, trimmed, whatever its characters.
    services->customers.tokenPrefixList.set({});
    // A closed dialog may still await its deferred deletion, and findChild could then return the
    // old token field. Sending the deferred deletes now leaves only the new dialog to be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screen->tapTokenChip();
    token = window->findChild<QLineEdit*>(QStringLiteral("tokenField"));
    ASSERT_NE(token, nullptr);
    token->clear();
    // Typed key by key, so the field has to accept the slash and the spaces; saving then trims the
    // text to "12/B".
    QTest::keyClicks(token, QStringLiteral(" 12/B "));
    window->findChild<QPushButton*>(QStringLiteral("tokenSave"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->tokenChip() == QLatin1String("12/B"); }));
}

TEST_F(OrderScreenTest, AnOrderTypeTheOrderRowRefusesIsSaidSo)
{
    MenuScreen* screen = openTill();
    add(QStringLiteral("cola"));
    // Only the order's own row refuses the new type. The error must still reach the staff,
    // whatever happened to the lines.
    refuseUpdatesOf(QStringLiteral("refusing_type"), QStringLiteral("orderType"));
    screen->tapOrderStrip();
    QPushButton* dineIn = window->findChild<QPushButton*>(QStringLiteral("orderType-DineIn"));
    ASSERT_NE(dineIn, nullptr);
    dineIn->click();
    EXPECT_TRUE(test::waitUntil([&] { return toastStarting(QStringLiteral("The order type could not be saved: ")); }));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TRIGGER refusing_type"))).ok());
}

TEST_F(OrderScreenTest, TheTabInformationOpensWithWhatTheOrderStored)
{
    add(QStringLiteral("cola"));
    // Prepares one value per source: covers, name and table note come from the row, while the
    // blank mobile number and the NULL cooking instruction have to be taken from elsewhere.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE OrderTable SET covers = 6, customerName = 'Stored name', mobileNumber = '  ', "
                                                  "cookingInstruction = NULL, tableInstruction = 'By the window' WHERE orderId = 'order-1'")))
                    .ok());
    // The screen's own values are the last source, used when neither the row nor the cart has one.
    order_entry::OrderEntryArgs opening = args();
    opening.cookingInstruction = QStringLiteral("No nuts");
    opening.covers = 2;
    // An optional tells a dialog that was not opened from one that was opened with empty values.
    std::optional<data::TabInfoValues> shown;
    std::optional<bool> synced;
    services->openTabInfo = [&shown, &synced](QWidget*, data::TabInfoValues values, bool syncAfter) {
        shown = values;
        synced = syncAfter;
    };
    MenuScreen* screen = openScreen(opening);
    QCoreApplication::processEvents();
    menu().orderType.set(QStringLiteral("DineIn"));
    menu().customerName.set(QStringLiteral("Cart name"));
    menu().mobileNumber.set(QStringLiteral("0211"));
    // The row's instruction is NULL and the cart's is now empty, so "No nuts" can only come from
    // the screen.
    menu().cookingInstruction.set(QString());
    menu().covers.set(QStringLiteral("3"));

    struct Case {
        const char* stored;  // the row's columns set before the tap
        const char* name;
        qint64 covers;
        const char* mobile;
        const char* cooking;
        const char* table;
    };
    // In the first case the stored 6 covers beat the cart's 3 and the screen's 2, and the two
    // spaces stored as mobile number give way to the cart's 0211. The second case changes only the
    // covers, so the other values stay as they were.
    const Case cases[] = {
        // The stored texts and covers win; a blank or missing one gives the cart's, then the screen's.
        {nullptr, "Stored name", 6, "0211", "No nuts", "By the window"},
        // Covers of 0 stored: the cart's number; none in the cart either: the screen's.
        {"covers = 0", "Stored name", 3, "0211", "No nuts", "By the window"},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                           QStringLiteral("UPDATE OrderTable SET %1 WHERE orderId = 'order-1'").arg(QLatin1String(c.stored))))
                            .ok());
        }
        // Forgets the previous tap, so the wait below ends only when this tap has opened the
        // dialog.
        shown.reset();
        screen->tapEdit();
        ASSERT_TRUE(test::waitUntil([&] { return shown.has_value(); })) << (c.stored ? c.stored : "as stored");
        EXPECT_EQ(shown->customerName, QLatin1String(c.name));
        EXPECT_EQ(shown->covers, c.covers);
        EXPECT_EQ(shown->mobileNumber, QLatin1String(c.mobile));
        EXPECT_EQ(shown->cookingInstruction, QLatin1String(c.cooking));
        EXPECT_EQ(shown->tableInstruction, QLatin1String(c.table));
        EXPECT_EQ(synced, std::optional<bool>(true)) << "the till syncs a saved edit";
    }
    // The row still has the 0 covers of the last case, so with the cart's number gone too only the
    // screen's 2 is left.
    menu().covers.set(QString());
    shown.reset();
    screen->tapEdit();
    ASSERT_TRUE(test::waitUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown->covers, 2) << "nothing stored and nothing in the cart: the screen's own covers";

    // An order without a row opens with the cart's and the screen's values.
    menu().orderId.set(QStringLiteral("order-without-row"));
    shown.reset();
    screen->tapEdit();
    ASSERT_TRUE(test::waitUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown->customerName, QStringLiteral("Cart name"));
    // The table note was set on the row alone, so without a row nothing fills it.
    EXPECT_EQ(shown->tableInstruction, QString());

    // The phone pages' "Edit" sends nothing after the dialog confirms.
    menu().orderId.set(QStringLiteral("order-1"));
    // Both phone layouts are opened on the same cart, and each must pass false where the till
    // passed true.
    for (const OrderLayout layout : {OrderLayout::phoneMenu, OrderLayout::phoneCart}) {
        auto* page = openScreen(opening, layout);
        QCoreApplication::processEvents();
        shown.reset();
        synced.reset();
        page->editButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(synced, std::optional<bool>(false));
    }
}

TEST_F(OrderScreenTest, TheTablePickerOffersOnlyFreeTablesInOrder)
{
    // The patio's one table is flagged and the main floor's are not. Main also holds a table
    // titled "Default" and the order's own table, neither of which may be offered.
    QList<FloorChoice> floors{
        {QStringLiteral("f2"), QStringLiteral("Patio"), {{QStringLiteral("t9"), QStringLiteral("9"), true}}},
        {QStringLiteral("f1"), QStringLiteral("Main"),
         {{QStringLiteral("t10"), QStringLiteral("10"), false},
          {QStringLiteral("t2"), QStringLiteral("2"), false},
          {QStringLiteral("ta"), QStringLiteral("A1"), false},
          {QStringLiteral("td"), QStringLiteral("Default"), false},
          {QStringLiteral("own"), QStringLiteral("5"), false}}}};
    const QList<FloorChoice> offered = eligibleFloors(floors, QStringLiteral("own"), false);
    // With its flagged table left out the patio has nothing to offer, so the whole floor goes.
    ASSERT_EQ(offered.size(), 1);
    QStringList numbers;
    for (const TableChoice& t : offered.front().tables)
        numbers << t.tableNumber;
    // Numbers are compared as numbers, which puts 2 before 10 where plain text order would not;
    // the lettered table comes first.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("10")}));
    // With the last argument true the flagged table counts as well, and both floors remain.
    EXPECT_EQ(eligibleFloors(floors, QStringLiteral("own"), true).size(), 2);
}

TEST_F(OrderScreenTest, ThePhonePagesAddSaveOfflineAndShowTheCart)
{
    openWindow({400, 860});
    auto* page = openScreen(args(), OrderLayout::phoneMenu);
    QCoreApplication::processEvents();
    // The bar leads to the cart page, so it appears only with the first line.
    EXPECT_FALSE(page->addToCartBar()->isVisibleTo(page));
    page->tapCategory(1);
    tapCard(page->menuArea(), QStringLiteral("Harbour Burger"));
    ASSERT_TRUE(waitCart(1));
    EXPECT_TRUE(page->addToCartBar()->isVisibleTo(page));
    EXPECT_EQ(page->cartBadge(), QStringLiteral("1")) << "the bar's badge counts the lines";
    // On a take-away order the page offers the token chip and not the "Edit" button.
    EXPECT_TRUE(page->tokenChipButton()->isVisibleTo(page));
    EXPECT_FALSE(page->editButton()->isVisibleTo(page));

    registerGate()->manualOnline.set(false);  // this till switched Offline
    page->addToCartBar()->click();
    // The click has already put the cart page on top of the menu page. The cast gives nullptr if
    // anything other than an order screen is there.
    auto* cart = qobject_cast<MenuScreen*>(navigator->currentWidget());
    ASSERT_NE(cart, nullptr);
    ASSERT_EQ(cart->layout(), OrderLayout::phoneCart);
    QCoreApplication::processEvents();
    EXPECT_EQ(cart->stripTitle(), QStringLiteral("Takeaway Order"));
    ASSERT_EQ(cart->orderButtons().size(), 3);
    EXPECT_EQ(cart->orderButtons()[0]->text(), QStringLiteral("Save"));
    // pressSave is awaited, so the line's state and the toast can be checked at once, without
    // polling.
    QCoro::waitFor(cart->pressSave());
    EXPECT_TRUE(isPlacedItem(menu().cartItems.get().front())) << "an offline phone keeps the order like the till does";
    EXPECT_TRUE(toastShown(QStringLiteral("Order saved successfully")));
    QCoro::waitFor(cart->pressCloseTab());
    // Closing the tab takes the cart page away and shows the menu page it was opened from.
    EXPECT_EQ(navigator->currentWidget(), page);
}

// The MISC tile on both layouts: the misc line starts unpacked, on the taxes stored now, with
// none chosen, and only then does the dialog open.
TEST_F(OrderScreenTest, TheMiscTileReadsTheStoresTaxesAfreshAndClearsThePackAndTheChosenTaxes)
{
    // This tax is stored in the database only. The cart's own list is emptied below, so it can be
    // filled again only by a fresh read.
    rows(QStringLiteral("INSERT INTO taxDetails (uuid, taxTitle, taxDescription, taxPercentage) VALUES ('late-gst', 'Late GST', '', 15)"));
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        openWindow(phone ? QSize(400, 860) : QSize(1280, 720));
        auto* screen = openScreen(args(), phone ? OrderLayout::phoneMenu : OrderLayout::tablet);
        QCoreApplication::processEvents();
        menu().taxList.set({});
        // The pack flag and a chosen tax play the part of leftovers from an earlier misc line,
        // which must not carry over to the next one.
        menu().isPack.set(true);
        records::catalog::TaxModel chosen;
        chosen.uuid = QStringLiteral("old");
        menu().miscSelectedTaxes.set({chosen});
        int opened = 0;
        // The tax list is checked inside the callback because the order matters: a check after the
        // tap would also pass if the taxes had arrived once the dialog was open.
        services->openMiscItem = [&](QWidget*, ItemTapHeader) {
            ++opened;
            EXPECT_FALSE(menu().taxList.get().isEmpty()) << "the taxes are in before the dialog opens";
        };
        CategoryTile* misc = nullptr;
        for (auto* tile : screen->findChildren<CategoryTile*>())
            if (tile->text() == QLatin1String("MISC"))
                misc = tile;
        ASSERT_NE(misc, nullptr);
        misc->click();
        ASSERT_TRUE(test::waitUntil([&] { return opened == 1; }));
        EXPECT_FALSE(menu().isPack.get());
        EXPECT_TRUE(menu().miscSelectedTaxes.get().isEmpty());
        // Each round builds its own window. Destroying this one and sending the deferred deletes
        // keeps its widgets out of the next round.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The header a misc line stores when it creates the order's row: on the till the cart's values
// where set, else the screen's own, and no table for a token or an order that is not dine-in; on
// the phone the page's own values.
TEST_F(OrderScreenTest, TheMiscTileHandsTheDialogTheHeaderANewLineStores)
{
    // One row is one tap: the cart's values before it, then the three header values expected from
    // it.
    struct Case {
        const char* name;
        bool phone;
        const char* orderType;
        const char* cartTable;
        const char* token;
        const char* cartCovers;
        const char* cartName;
        const char* table;  // expected
        qint64 covers;      // expected
        const char* customer;  // expected
    };
    // Every row opens a screen with table t-screen and 2 covers. The token row ends without a
    // table although cart and screen both have one, yet keeps the cart's 3 covers and name. The
    // phone row ignores the cart altogether, token included, and so keeps t-screen.
    const Case cases[] = {
        {"dine-in at the cart's table", false, "DineIn", "t-cart", "", "3", "Window", "t-cart", 3, "Window"},
        {"dine-in without a cart table", false, "DineIn", "", "", "", "", "t-screen", 2, "Counter"},
        {"dine-in with a token", false, "DineIn", "t-cart", "A-7", "3", "Window", "", 3, "Window"},
        {"take away", false, "TakeAway", "t-cart", "", "", "", "", 2, "Counter"},
        {"phone page", true, "DineIn", "t-cart", "A-7", "3", "Window", "t-screen", 2, "Counter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow(c.phone ? QSize(400, 860) : QSize(1280, 720));
        OrderEntryArgs opening = args();
        opening.tableUuid = QStringLiteral("t-screen");
        opening.covers = 2;
        auto* screen = openScreen(opening, c.phone ? OrderLayout::phoneMenu : OrderLayout::tablet);
        QCoreApplication::processEvents();
        // These are set once the screen is up, so the header has to be put together at the tap and
        // not when the screen opened.
        menu().orderType.set(QString::fromLatin1(c.orderType));
        menu().tableUuid.set(QString::fromLatin1(c.cartTable));
        menu().tokenNumber.set(QString::fromLatin1(c.token));
        menu().covers.set(QString::fromLatin1(c.cartCovers));
        menu().customerName.set(QString::fromLatin1(c.cartName));
        // Stays empty until the dialog is asked for, which is what the wait after the click looks
        // at.
        std::optional<ItemTapHeader> got;
        services->openMiscItem = [&](QWidget*, ItemTapHeader header) { got = header; };
        CategoryTile* misc = nullptr;
        for (auto* tile : screen->findChildren<CategoryTile*>())
            if (tile->text() == QLatin1String("MISC"))
                misc = tile;
        ASSERT_NE(misc, nullptr);
        misc->click();
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->tableUuid, QString::fromLatin1(c.table));
        EXPECT_EQ(got->covers, c.covers);
        EXPECT_EQ(got->customerName, QString::fromLatin1(c.customer));
        EXPECT_EQ(got->userUuid, QStringLiteral("user-1"));
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A tap on a tile far down the till's column (or far along the phone's strip) keeps the column
// where staff scrolled it: the tiles are drawn again for the new selection, the scroll stays.
TEST_F(OrderScreenTest, ATapOnACategoryKeepsTheColumnWhereStaffScrolledIt)
{
    // The list is copied once, before the rounds, and extended by 30 entries with sort orders from
    // 100 up, so that the tiles overflow on both layouts. Each round then sets it on the cart
    // after its screen has opened.
    QList<records::menu::CategoryDetail> many = menu().categoryList.get();
    for (int i = 0; i < 30; ++i) {
        records::menu::CategoryDetail c;
        c.uuid = QStringLiteral("extra-%1").arg(i);
        c.title = QStringLiteral("Extra %1").arg(i);
        c.sortOrder = 100 + i;
        many << c;
    }
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone strip" : "till column");
        openWindow(phone ? QSize(400, 860) : QSize(1280, 720));
        auto* screen = openScreen(args(), phone ? OrderLayout::phoneMenu : OrderLayout::tablet);
        menu().categoryList.set(many);
        QCoreApplication::processEvents();
        // The category column is recognised by its content: of the screen's scroll areas it is the
        // one whose widget holds category tiles.
        QScrollArea* column = nullptr;
        for (auto* area : screen->findChildren<QScrollArea*>())
            if (area->widget() && !area->widget()->findChildren<CategoryTile*>().isEmpty())
                column = area;
        ASSERT_NE(column, nullptr);
        QScrollBar* bar = phone ? column->horizontalScrollBar() : column->verticalScrollBar();
        // If everything fitted, the position would be 0 before and after the tap and the final
        // check would prove nothing.
        ASSERT_GT(bar->maximum(), 0) << "the tiles do not fit";
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        // Taps the last tile but one while the column stands at its end. The cast is needed
        // because the list's size is wider than int.
        screen->tapCategory(static_cast<int>(many.size()) - 2);
        // The tiles are drawn again and laid out through posted events, so a lost position would
        // show only after a few passes.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(menu().selectedCategoryIndex.get(), many.size() - 2);
        EXPECT_EQ(bar->value(), scrolled);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The back key of both phone pages: with lines it saves the order as the page was opened (the
// menu page's undo settlement flag too; the cart page carries none) without waiting, and goes
// back; with none it only goes back.
TEST_F(OrderScreenTest, ThePhoneBackKeySavesAnOrderWithLinesAsOpenedAndGoesBack)
{
    // Notes the undo flag of every save in order; its length also tells how many saves there were.
    QStringList saves;
    services->saveOrder = [&saves](QString undoSettlement) -> QCoro::Task<DbStatus> {
        saves << undoSettlement;
        co_return DbStatus{};
    };
    for (const bool lines : {false, true}) {
        for (const OrderLayout layout : {OrderLayout::phoneMenu, OrderLayout::phoneCart}) {
            SCOPED_TRACE(layout == OrderLayout::phoneMenu ? "menu page" : "cart page");
            SCOPED_TRACE(lines ? "with lines" : "empty");
            // One window at a time: the navigator the screens find is the one shown.
            window.reset();
            // True only in the first round with lines. The burger is stored then, and the cart
            // page's round finds it in the database.
            if (lines && menu().cartItems.get().isEmpty()) {
                // The line is added on the till's window: the phone's add starts a save of its own.
                openWindow();
                add(QStringLiteral("burger"));
                // The item dialog has to be gone before its window is destroyed.
                ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) == nullptr; }));
                window.reset();
            }
            openWindow({400, 860});
            // A menu page that went left an empty cart behind; the page opens the order again.
            ASSERT_TRUE(test::drainPosted());
            if (lines) {
                // A menu page that closes empties the cart in memory but not the stored lines, so
                // the cart is read back before the next page opens.
                ASSERT_TRUE(QCoro::waitFor(loadCart(menu())).ok());
            }
            // The page shown before the order screen is opened, which is where the back key must
            // lead.
            QWidget* below = navigator->currentWidget();
            // Only the menu page is opened with the flag, so its save must pass "true" and the
            // cart page's an empty text.
            auto reopened = args();
            if (layout == OrderLayout::phoneMenu)
                reopened.undoSettlement = QStringLiteral("true");
            auto* page = openScreen(reopened, layout);
            QCoreApplication::processEvents();
            ASSERT_EQ(menu().cartItems.get().isEmpty(), !lines);
            QTest::keyClick(page, Qt::Key_Escape);
            // The way back does not wait for the save, so it is the navigator that is polled here
            // and not the list of saves.
            ASSERT_TRUE(test::waitUntil([&] { return navigator->currentWidget() == below; }));
        }
    }
    // Four rounds give two saves: the empty ones add none, the menu page passes its flag and the
    // cart page an empty text.
    EXPECT_EQ(saves, (QStringList{QStringLiteral("true"), QString()}));
    // The lambda refers to the local list above, so it is taken out of the services before the
    // test returns.
    services->saveOrder = nullptr;
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(OrderScreenTest, TheCounterOrderDialogWritesTabNameTypeAndToken)
{
    openWindow({400, 860});
    auto* page = openScreen(args(), OrderLayout::phoneMenu);
    add(QStringLiteral("burger"));
    page->tokenChipButton()->click();
    auto* token = window->findChild<QLineEdit*>(QStringLiteral("counterToken"));
    ASSERT_NE(token, nullptr);
    // What staff type is kept as it is, only trimmed: the field refuses no character.
    token->clear();
    // The spaces stay in the field while typing and go only on saving, so the stored token is
    // "A/12".
    QTest::keyClicks(token, QStringLiteral(" A/12 "));
    EXPECT_EQ(token->text(), QStringLiteral(" A/12 "));
    window->findChild<QLineEdit*>(QStringLiteral("counterName"))->setText(QStringLiteral("Ann"));
    window->findChild<QPushButton*>(QStringLiteral("counterDineIn"))->click();
    window->findChild<QPushButton*>(QStringLiteral("counterSave"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return menu().tokenNumber.get() == QLatin1String("A/12"); }));
    // The row is read after the wait for the token, and this one read must show type, name and
    // token of the same save.
    const DbRow row = rows(QStringLiteral("SELECT * FROM OrderTable")).front();
    EXPECT_EQ(row.value(QStringLiteral("orderType")).toString(), QStringLiteral("DineIn"));
    EXPECT_EQ(row.value(QStringLiteral("customerName")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(row.value(QStringLiteral("tokenNumber")).toString(), QStringLiteral("A/12"));
    EXPECT_EQ(page->tokenChipButton()->text(), QStringLiteral("A/12"));
}

}  // namespace

namespace {

// An item added by a tap (no dialog) names its own category, and the upload carries that title.
TEST_F(OrderScreenTest, ATappedItemNamesTheTitleOfItsOwnCategoryInTheUpload)
{
    // The upload has to name the category by title, so both categories are stored with one. The
    // item belongs to Drinks, and Mains is there as a wrong title it could pick up.
    for (auto [uuid, title] : {std::pair{"mains", "Mains"}, std::pair{"drinks", "Drinks"}})
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("INSERT INTO categoryTable (uuid, title) VALUES (?, ?)"),
                                                                      {QString::fromLatin1(uuid), QString::fromLatin1(title)}))
                        .ok());
    MenuScreen* screen = openTill();
    screen->tapCategory(0);  // Drinks
    tapCard(screen->menuArea(), QStringLiteral("Cola"));
    ASSERT_TRUE(waitCart(1));
    // The title is already on the line's row when the item is added; the upload below must carry
    // the same one.
    EXPECT_EQ(rows(QStringLiteral("SELECT parentTitle FROM OrderItemTable")).front().value(QStringLiteral("parentTitle")).toString(),
              QStringLiteral("Drinks"));
    auto upload = QCoro::waitFor(order_sync::OrderJsonBuilder::constructOrderJson1(QStringLiteral("order-1"), &services->menu, nullptr));
    // There are two layers to check: the builder may fail, or succeed with no order to send. Only
    // after both checks may the value be reached through the double dereference. The error text is
    // read only if there is an error.
    ASSERT_TRUE(upload.ok() && upload->has_value()) << (upload.ok() ? std::string() : upload.error().message.toStdString());
    const auto& line = (**upload)["itemRequestList"][0];
    EXPECT_EQ(line["parentCategoryId"], "drinks");
    EXPECT_EQ(line["parentCategoryDetail"]["parentTitle"], "Drinks");
}

// Replaces the cart and the screen but keeps the database, so what a reopened order shows must
// come from its stored rows.
class ReopenedCartTest : public OrderScreenTest {
protected:
    // The till as it is after a restart: a new cart controller and a new order screen, started as
    // the screen starts itself, over the same database file.
    MenuScreen* restartAndOpen(const OrderEntryArgs& opening, const QString& orderType)
    {
        // The order matters: the window and its screens go first, then the deletions they left
        // pending, and only then the container with the cart controller those screens used.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Container::instance().reset();
        // The new cart controller gets services of its own, as the start builds them for it.
        services = std::make_unique<order_entry::OrderEntryServices>(menu(), actions, customers);
        services->openItemDialog = order_entry::itemDialogOpener(menu());
        // Keeps the screen from starting on its own, so the start awaited below is the only one
        // and has finished when this returns.
        services->screensStartThemselves = false;
        auto detail = menu().restaurantDetail.get();
        detail.dineIn = true;
        // The new controller has no restaurant settings yet. Both order types are switched on as
        // post-paid, so the footer has its save button whichever type a test asks for.
        detail.takeaway = true;
        detail.takeAwayPostPaid = true;
        detail.dineInPostPaid = true;
        menu().restaurantDetail.set(detail);
        menu().orderType.set(orderType);
        openWindow();
        auto* screen = openScreen(opening);
        QCoro::waitFor(screen->start());
        QCoreApplication::processEvents();
        return screen;
    }
};

TEST_F(ReopenedCartTest, AnOrderPlacedWhileTheBackOfficeWasUnreachableReopensWithUpdateOrder)
{
    add(QStringLiteral("burger"));
    // Placed without an answer from the back office: punched, no sequence number yet.
    ASSERT_TRUE(QCoro::waitFor(saveOrderLocally(menu(), {})).ok());
    // A sequence number of 0 marks the state under test: placed on this till, but not yet
    // numbered.
    ASSERT_EQ(rows(QStringLiteral("SELECT itemSequenceNo FROM OrderItemTable")).front().value(QStringLiteral("itemSequenceNo")).toInt(), 0);

    MenuScreen* screen = restartAndOpen(args(), QStringLiteral("TakeAway"));
    ASSERT_TRUE(test::waitUntil([&] { return menu().cartItems.get().size() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_NE(button(screen, "saveOrder"), nullptr);
    // The button reads "Update Order" because the reopened line counts as placed even without a
    // sequence number; a cart of new lines would say "Place Order".
    EXPECT_EQ(button(screen, "saveOrder")->text(), QStringLiteral("Update Order"));
}

TEST_F(ReopenedCartTest, ANewCartSaysItIsEmptyOnceItHasOpened)
{
    for (const char* type : {"DineIn", "TakeAway"}) {
        SCOPED_TRACE(type);
        // Each type gets an order id of its own that has no stored lines, such as new-DineIn, so
        // the cart really opens empty.
        OrderEntryArgs opening = args(QStringLiteral("new-%1").arg(QLatin1String(type)));
        if (QLatin1String(type) == QLatin1String("DineIn"))
            opening.tableUuid = QStringLiteral("table-3");
        MenuScreen* screen = restartAndOpen(opening, QString::fromLatin1(type));
        // An opening that finds no lines must still end the loading state, as the list holds back
        // its empty text while that lasts.
        EXPECT_FALSE(menu().isCartLoading.get());
        EXPECT_EQ(screen->cartList()->emptyText(), QStringLiteral("Your cart is empty"));
    }
}

}  // namespace

TEST(TotalsBoxInfo, TheTaxInfoButtonShowsOnlyWithAnActionAndATax)
{
    // The button needs both a tax to explain and an action to run, so each condition is also tried
    // without the other.
    const struct {
        const char* name;
        double tax;
        bool withAction;
        bool shown;
    } cases[] = {
        {"tax, no action", 1.5, false, false},
        {"tax and action", 1.5, true, true},
        {"no tax, action", 0.0, true, false},
    };
    for (const auto& c : cases) {
        TotalsBox box;
        if (c.withAction)
            box.setInfoAction([] {});
        order_entry::CartTotals totals;
        totals.tax = c.tax;
        box.setTotals(totals, QStringLiteral("$"), false);
        // The box is not shown in this test, so isVisible() would be false in every case.
        // isVisibleTo asks whether the button would show if the box did.
        EXPECT_EQ(box.infoButton()->isVisibleTo(&box), c.shown) << c.name;
    }
}

namespace {

// An empty order's "Delete" is offered only to staff who may delete orders, on the tablet and on
// the phone's cart page; a back office that sends no rights restricts nobody.
TEST_F(OrderScreenTest, AnEmptyOrderOffersDeleteOnlyToStaffWithTheDeleteRight)
{
    // The rights come either as a list of names or as an object of flags, and both forms must
    // work. An empty list is an answer that grants nothing, while a missing entry means that no
    // rights were sent and nothing is restricted.
    const struct {
        const char* employee;
        bool offered;
    } roles[] = {
        {R"({"uuid": "mgr", "drawerAccess": ["deleteOrder"]})", true},
        {R"({"uuid": "mgr", "drawerAccess": {"deleteOrder": true}})", true},
        {R"({"uuid": "waiter", "drawerAccess": ["refund"]})", false},
        {R"({"uuid": "waiter", "drawerAccess": {"deleteOrder": false}})", false},
        {R"({"uuid": "waiter", "drawerAccess": []})", false},
        {R"({"uuid": "waiter"})", true},  // a back office that sends no rights restricts nobody
        {nullptr, true},
    };
    for (const auto& role : roles) {
        SCOPED_TRACE(role.employee ? role.employee : "nobody");
        // Signed in before the screens open, so each is built for this employee from the start.
        signInAs(role.employee);
        openWindow();
        MenuScreen* till = openScreen(args());
        QCoreApplication::processEvents();
        QPushButton* del = button(till, "deleteOrder");
        // A button that is missing and one that is hidden both count as not offered.
        EXPECT_EQ(del != nullptr && !del->isHidden(), role.offered);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        openWindow({400, 860});
        MenuScreen* cart = openScreen(args(), OrderLayout::phoneCart);
        QCoreApplication::processEvents();
        QStringList shown;
        // The phone's cart page is checked by the texts of its order buttons, because "Delete"
        // shares its row with other actions.
        for (QPushButton* b : cart->orderButtons())
            shown << b->text();
        EXPECT_EQ(shown.contains(QStringLiteral("Delete")), role.offered) << shown.join(u'|').toStdString();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The session outlives this test, so it is left with nobody signed in.
    signInAs(nullptr);
}

// The phone cart's tab-name chip is cut to its own width, not to a narrower one: "Annabel
// Quibbleworth" showed as "Annabe…", cut 40 pixels short of the chip's edge.
TEST_F(OrderScreenTest, OnThePhoneCartTheTabNameIsCutToItsChipsWidth)
{
    openWindow({400, 860});
    MenuScreen* cart = openScreen(args(), OrderLayout::phoneCart);
    menu().customerName.set(QStringLiteral("Annabel Quibbleworth"));
    QCoreApplication::processEvents();
    const QString shown = cart->tabName();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Annabel"))) << shown.toStdString();  // the first name whole
    QPushButton* chip = nullptr;
    // The chip is found by the very text shown, and only among visible buttons, since a hidden one
    // could carry the same text.
    for (QPushButton* b : cart->findChildren<QPushButton*>())
        if (b->text() == shown && b->isVisible())
            chip = b;
    ASSERT_NE(chip, nullptr);
    // Whatever was cut, the text must fit into the chip's maximum width with 20 pixels to spare.
    EXPECT_LE(chip->fontMetrics().horizontalAdvance(shown), chip->maximumWidth() - 20);
}

// "Delete" on the phone's empty cart page drops the order's row and gives its serial number back.
TEST_F(OrderScreenTest, DeleteOnAnEmptyCartDropsTheOrderAndResetsItsSerialNumber)
{
    signInAs(R"({"uuid": "mgr", "drawerAccess": ["deleteOrder"]})");
    openWindow({400, 860});
    MenuScreen* till = openScreen(args(), OrderLayout::phoneCart);
    QCoreApplication::processEvents();
    // Copied now, because the deletion may give the cart another order id while the old one is
    // still needed for the count at the end.
    const QString id = menu().orderId.get();
    ASSERT_FALSE(id.isEmpty());
    // An empty cart need not have a row yet, so one is inserted unless it exists. ?1 is used twice
    // and takes its value from the single argument.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("INSERT INTO OrderTable (orderId) SELECT ?1 "
                                                  "WHERE NOT EXISTS (SELECT 1 FROM OrderTable WHERE orderId = ?1)"),
                                   {id}))
                    .ok());
    // A number other than 0, so that the wait below can see it being given back.
    menu().orderSno.set(7);
    QPushButton* del = button(till, "cartFirst");
    ASSERT_NE(del, nullptr);
    ASSERT_EQ(del->text(), QStringLiteral("Delete"));
    del->click();
    // The number falls back to 0 once the deletion has run its course, so this wait comes before
    // the row is counted.
    EXPECT_TRUE(test::waitUntil([&] { return menu().orderSno.get() == 0; }));
    auto left = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM OrderTable WHERE orderId = ?"), {id}));
    ASSERT_TRUE(left.ok());
    EXPECT_EQ(left->front().value(QStringLiteral("n")).toInt(), 0);
    signInAs(nullptr);
}

}  // namespace

namespace {

// What the cart's payment guard tells the payment state, on the payment port of a test's cart.
class NotedPayments final : public cartport::PaymentPort {
public:
    // Keeps a reference and not a copy, so the test's list must outlive the cart that holds this
    // port.
    explicit NotedPayments(QList<double>& noted) : noted_(noted) {}
    void setBill(QString, double, double, RowMaps) override {}
    QCoro::Task<> refreshRemainingAmount(QString) override { co_return; }
    void openPaymentScreen(QString, QString) override {}
    // Reports that nothing was settled. Like the other empty calls it only completes the
    // interface; the one call of interest here is notePaidTotal.
    QCoro::Task<bool> settleThirdPartyOrder(QString) override { co_return false; }
    void clearPayBusy() override {}
    void notePaidTotal(QString, double totalPaid) override { noted_ << totalPaid; }

private:
    QList<double>& noted_;
};

// A placed line's "Void" follows the rights of whoever is signed in now, and the close routine
// syncs voids only when one was stored.
TEST_F(OrderScreenTest, TheVoidActionFollowsTheEmployeeAndOnlyAStoredVoidIsNoted)
{
    signInAs(R"({"uuid": "waiter", "drawerAccess": ["refund"]})");
    MenuScreen* screen = openTill();
    add(QStringLiteral("burger"));
    ASSERT_TRUE(QCoro::waitFor(saveOrderLocally(menu(), {})).ok());
    QCoreApplication::processEvents();
    ASSERT_EQ(screen->cartList()->rows().size(), 1);
    // The line is placed and this employee may not void, so the row offers no first action.
    EXPECT_EQ(screen->cartList()->rows().front()->firstAction(), nullptr);

    signInAs(R"({"uuid": "mgr", "drawerAccess": ["voidItem"]})");
    // The session and the staff list have changed already. Setting the cart's employee makes the
    // open screen draw its lines for the new rights without being opened again.
    menu().employeeUuid.set(QStringLiteral("mgr"));
    QCoreApplication::processEvents();
    CartLineRow* row = screen->cartList()->rows().front();
    ASSERT_NE(row->firstAction(), nullptr);
    EXPECT_EQ(row->firstAction()->text(), QStringLiteral("Void"));

    // The line is copied out of its row, because the row may be drawn again while the same line is
    // used for both attempts.
    const RowMap placed = row->line();
    const CartActionContext till{services.get(), screen, {}, false};
    // A void updates the line's deleteFlag, so refusing changes of that column makes just this
    // step fail.
    rows(QStringLiteral("CREATE TRIGGER refuse_void BEFORE UPDATE OF deleteFlag ON OrderItemTable "
                        "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END"));
    QCoro::waitFor(lineFirstAction(till, placed));
    EXPECT_FALSE(actions.placedLineVoided) << "a void that was not stored is not synced";
    EXPECT_FALSE(isVoided(menu().cartItems.get().front()));
    rows(QStringLiteral("DROP TRIGGER refuse_void"));
    // The same void, now that the trigger is gone: the line is marked and the flag for the close
    // routine is raised with it.
    QCoro::waitFor(lineFirstAction(till, placed));
    EXPECT_TRUE(actions.placedLineVoided);
    EXPECT_TRUE(isVoided(menu().cartItems.get().front()));
}

// The payment guard hands the order's paid total to the payment state, and a line whose
// payments cannot be read is not moved.
TEST_F(OrderScreenTest, ThePaymentGuardTellsThePaymentStateAndAnUnreadGuardMovesNothing)
{
    QList<double> noted;
    CartPorts ports;
    // The port has to be in place before the cart is built, and the cart before the screen, so
    // that the guard reports to this list.
    ports.payment = std::make_shared<NotedPayments>(noted);
    buildCart(std::move(ports));
    MenuScreen* screen = openTill();
    add(QStringLiteral("cola"));
    int moves = 0;
    services->moveLine = [&](QWidget*, RowMap) { ++moves; };
    const RowMap line = menu().cartItems.get().front();
    const CartActionContext till{services.get(), screen, {}, false};
    QCoro::waitFor(lineMove(till, line));
    EXPECT_EQ(moves, 1);
    // The total is reported even when nothing was paid: without settlements the guard notes 0.0
    // and lets the move go on.
    EXPECT_EQ(noted, QList<double>{0.0});

    // The settlement's time lies far above the line's own, so the line counts as older than the
    // payment and must stay.
    rows(QStringLiteral("INSERT INTO OrderBillSettlement (orderId, amount, createdAt) VALUES ('order-1', 5, 9999999999999)"));
    QCoro::waitFor(lineMove(till, line));
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(toastShown(QStringLiteral("Cannot move: payment already made for this item.")));
    EXPECT_EQ(noted.last(), 5.0);

    // With its table renamed the settlements cannot be read at all. The name is restored right
    // after the attempt, before the check.
    rows(QStringLiteral("ALTER TABLE OrderBillSettlement RENAME TO OrderBillSettlementAside"));
    QCoro::waitFor(lineMove(till, line));
    rows(QStringLiteral("ALTER TABLE OrderBillSettlementAside RENAME TO OrderBillSettlement"));
    // An unreadable guard counts as a refusal: the number of moves stays at the 1 from the first
    // attempt.
    EXPECT_EQ(moves, 1) << "without the order's payments the line stays where it is";
}

// Every layout looks for the kitchen displays as it starts; an empty cart shows a progress
// indicator while it loads; the phone's menu page leaves an empty cart behind.
TEST_F(OrderScreenTest, EachLayoutLooksForTheKitchenDisplaysAndShowsItsLoading)
{
    int scans = 0;
    services->startDisplayScan = [&scans] {
        ++scans;
        // Hands back a non-null handle for the scan, although nothing is scanned; only the number
        // of calls matters.
        return std::make_shared<int>(0);
    };
    openWindow();
    auto* till = openScreen(args());
    // While the opening runs, the category column and the menu area show progress indicators.
    const auto categories = menu().categoryList.get();
    menu().categoryList.set({});
    menu().selectedCategoryUuid.set(QString());
    menu().isLoading.set(true);
    // There is no event pass before this check, so the indicator has to appear as soon as the
    // state changes.
    EXPECT_NE(till->findChild<QWidget*>(QStringLiteral("categoriesLoading")), nullptr);
    EXPECT_TRUE(till->menuArea()->isShowingLoading());
    menu().categoryList.set(categories);
    menu().isLoading.set(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(till->findChild<QWidget*>(QStringLiteral("categoriesLoading")), nullptr);
    QCoro::waitFor(till->start());
    // Exactly 1 after the awaited start, so opening the screen did not look for displays by
    // itself.
    EXPECT_EQ(scans, 1);
    // A save or payment being started shows a progress indicator in its button.
    storeLines(1, QStringLiteral("Tea %1"));
    QCoreApplication::processEvents();
    actions.busy.set(true);
    QCoreApplication::processEvents();
    QWidget* busy = till->findChild<QWidget*>(QStringLiteral("orderButtonBusy"));
    EXPECT_TRUE(busy && busy->isVisibleTo(till));
    actions.busy.set(false);
    QCoreApplication::processEvents();
    busy = till->findChild<QWidget*>(QStringLiteral("orderButtonBusy"));
    // The indicator may be gone or merely hidden, and either will do.
    EXPECT_FALSE(busy && busy->isVisibleTo(till));
    // The lines go from the table and from the cart, so nothing is left to show while the loading
    // state is checked.
    rows(QStringLiteral("DELETE FROM OrderItemTable"));
    menu().cartItems.set({});
    menu().isCartLoading.set(true);
    EXPECT_TRUE(till->cartList()->isShowingLoading());
    // A cart that is still loading must not claim to be empty, so the text appears only when the
    // flag goes down.
    EXPECT_TRUE(till->cartList()->emptyText().isEmpty());
    menu().isCartLoading.set(false);
    EXPECT_FALSE(till->cartList()->isShowingLoading());
    EXPECT_EQ(till->cartList()->emptyText(), QStringLiteral("Your cart is empty"));

    window.reset();
    openWindow({400, 860});
    auto* page = openScreen(args(), OrderLayout::phoneMenu);
    QCoro::waitFor(page->start());
    auto* cart = openScreen(args(), OrderLayout::phoneCart);
    QCoro::waitFor(cart->start());
    // One start on the till and one on each of the two phone pages make 3.
    EXPECT_EQ(scans, 3);
    storeLines(1, QStringLiteral("Tea %1"));
    ASSERT_EQ(menu().cartItems.get().size(), 1);
    // The pages are destroyed from the top down. The cart page must leave the line in the cart,
    // since the menu page below still shows it; the menu page then empties the cart as the last to
    // go.
    delete cart;
    QCoreApplication::processEvents();
    EXPECT_EQ(menu().cartItems.get().size(), 1) << "the cart page leaves the cart to the menu page";
    delete page;
    // The cart is emptied some time after the page is gone, so the test polls for it.
    ASSERT_TRUE(test::waitUntil([&] { return menu().cartItems.get().isEmpty(); }));
    // The lambda refers to the local counter, so it is removed before the test returns.
    services->startDisplayScan = nullptr;
}

// The phone's menu page clears its search with its own clear button.
TEST_F(OrderScreenTest, ThePhoneSearchHasAClearButton)
{
    openWindow({400, 860});
    auto* page = openScreen(args(), OrderLayout::phoneMenu);
    QCoreApplication::processEvents();
    QTest::keyClicks(page->searchField(), QStringLiteral("co"));
    auto* clear = page->findChild<QToolButton*>(QString(), Qt::FindChildrenRecursively);
    // The page has other tool buttons as well, so the right one is picked by its accessible name.
    for (auto* b : page->findChildren<QToolButton*>())
        if (b->accessibleName() == QLatin1String("Clear search"))
            clear = b;
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisibleTo(page));
    clear->click();
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_TRUE(menu().searchText.get().isEmpty());
    // Clearing also leaves the search itself: field and state are empty, and the first category is
    // selected again.
    EXPECT_EQ(menu().selectedCategoryIndex.get(), 0);
    // With nothing left to clear the button hides again.
    EXPECT_FALSE(clear->isVisibleTo(page));
}

}  // namespace
