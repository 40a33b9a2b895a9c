// Leaving the order screen: an order with no live line is offered for deletion and the screen
// stays; the close routine decides whether the screen leaves; the delete-order confirmation
// cancels the order through the cart's order sync, keeps the dialog open on a failure and goes
// home after a deletion.
#include "order_entry_fixture.h"

#include "core/session/session.h"
#include "features/access/drawer_access.h"
#include "features/auth/login_controller.h"
#include "features/order_entry/cart_actions.h"
#include "features/order_entry/order_close.h"
#include "features/order_entry/order_delete_dialog.h"
#include "shared/ui/dialog_route.h"

#include "shared/ui/button_builders.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"
#include "support/held_database.h"
#include "support/login_slot.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::order_entry;

namespace {

// The order sync as the delete confirmation sees it: a cancel that answers as told.
class CancelOnlySync final : public cartport::OrderSyncPort {
public:
    // True is a completed deletion; a DbError is a failure that the box must survive.
    DbResult<bool> answer = true;
    bool throws = false;  // an unexpected error escapes the cancel
    // Grows with each attempt, including those that fail or throw, so its size is the number of
    // tries.
    QStringList cancelled;
    QStringList notes;
    QCoro::Task<DbStatus> updateTotal(QString, double) override { co_return DbStatus(); }
    QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString) override { co_return DbStatus(); }
    DbStatus recalcOrderTotalsIn(SqliteConnection&, const QString&) override { return DbStatus(); }
    QCoro::Task<cartport::Json> kdsOrderJson(QString) override { co_return cartport::Json::object(); }
    QCoro::Task<> markOrderAsDelivered(QString) override { co_return; }
    QCoro::Task<bool> blockIfClosedElsewhere(QString) override { co_return false; }
    // The order and note are recorded before the throw, so the tests can count a failed attempt.
    // Each call must ask for both the deletion's kitchen ticket and the toast.
    QCoro::Task<DbResult<bool>> cancelOrder(QString orderId, QString note, bool printDeletedKot, bool showToast) override
    {
        EXPECT_TRUE(printDeletedKot);
        EXPECT_TRUE(showToast);
        cancelled << orderId;
        notes << note;
        if (throws)
            throw std::runtime_error("storage gone");
        co_return answer;
    }
};

class OrderCloseTest : public test::OrderEntryFixture {
protected:
    // The employee list belongs to the current login and not to this fixture, so it is emptied
    // before the base cleans up; otherwise openTill in a later test would find staff already there
    // and not add its own.
    void TearDown() override
    {
        test::logins().current().employees.set({});
        test::OrderEntryFixture::TearDown();
    }
    MenuScreen* openTill()
    {
        // Staff who may delete orders, unless the test signed in someone of its own.
        if (test::logins().current().employees.get().isEmpty()) {
            // The employee below must carry the same uuid as the session, or the right to delete
            // orders would belong to someone who is not signed in. An existing session id is kept.
            if (Session::instance().employeeUuid.isEmpty())
                Session::instance().employeeUuid = QStringLiteral("emp-close");
            test::logins().current().employees.set({records::staff::RestaurentEmployeList::fromJson(nlohmann::ordered_json{
                {"uuid", Session::instance().employeeUuid.toStdString()},
                {"drawerAccess", nlohmann::ordered_json::array({"deleteOrder"})}})});
        }
        openWindow();
        auto* screen = openScreen(args());
        QCoreApplication::processEvents();
        return screen;
    }
    // The order screen with one line, its delete box open over it, cancelling through `sync`.
    QPointer<DialogRoute> openDeleteBox(std::shared_ptr<cartport::OrderSyncPort> sync)
    {
        // The cart has to be rebuilt with the given sync before the screen opens, because the box
        // is handed that cart through menu(). The caller keeps its own shared pointer to read what
        // was recorded.
        CartPorts ports;
        ports.orderSync = std::move(sync);
        buildCart(ports);
        MenuScreen* screen = openTill();
        add(QStringLiteral("cola"));
        return OrderDeleteService::showDeleteConfirmation(screen, menu(), QStringLiteral("order-1"));
    }
};

TEST_F(OrderCloseTest, AnOrderLeftWithOnlyVoidedLinesIsOfferedForDeletionAndTheScreenStays)
{
    MenuScreen* screen = openTill();
    add(QStringLiteral("cola"));
    // Marks the line as voided straight in the table, without reloading the cart. The row still
    // exists, so an order counts as empty by its live lines and not by its rows.
    rows(QStringLiteral("UPDATE OrderItemTable SET deleteFlag = 'true' WHERE orderId = ?"), {QStringLiteral("order-1")});
    int offered = 0;
    int closeRoutines = 0;
    services->deleteOrder = [&](QWidget*) { ++offered; };
    // Would let the screen go if it were called. It must not be: the offer to delete takes the
    // place of the close routine for such an order.
    services->closeOrder = [&](QWidget*) -> QCoro::Task<bool> {
        ++closeRoutines;
        co_return true;
    };
    QCoro::waitFor(screen->closeMenu());
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(closeRoutines, 0);
    EXPECT_EQ(navigator->top(), screen);
    // A close that ends with the screen staying must clear its closing state, or the next attempt
    // would be ignored.
    EXPECT_FALSE(screen->isClosing());
}

TEST_F(OrderCloseTest, TheCloseRoutineDecidesWhetherTheScreenLeaves)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leaves" : "stays");
        MenuScreen* screen = openTill();
        add(QStringLiteral("burger"));
        // Takes the answer by value, as the routine stays in the services after this statement.
        services->closeOrder = [leave](QWidget*) -> QCoro::Task<bool> { co_return leave; };
        // Leaving can delete the screen, so it is reached through a guard that turns null instead
        // of a dangling pointer.
        QPointer<MenuScreen> guard(screen);
        QCoro::waitFor(screen->closeMenu());
        QCoreApplication::processEvents();
        // True while the screen still exists and is on top, which has to be the opposite of the
        // routine's answer: with leave false the screen stays, with leave true it is gone or no
        // longer on top.
        EXPECT_EQ(guard && navigator->top() == guard.data(), !leave);
        window.reset();
        // Deletes what the old window left for later, so that the second pass starts with no
        // widgets of the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The back key runs the close routine (once, however often it is pressed) and never pops the
// screen by itself.
TEST_F(OrderCloseTest, TheBackKeyRunsTheCloseRoutineOnce)
{
    // Escape is the key of a desktop keyboard and Back that of a phone or tablet; both must take
    // the same path.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Back}) {
        MenuScreen* screen = openTill();
        add(QStringLiteral("burger"));
        int routines = 0;
        services->closeOrder = [&routines](QWidget*) -> QCoro::Task<bool> {
            ++routines;
            co_return false;
        };
        // The item dialog has gone, so the key reaches the screen.
        ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) == nullptr; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The second press comes while the first close still reads the order (the database is
        // held busy until then: on an idle worker the read may have ended before the next line).
        test::HeldDatabase busy(DatabaseHelper::instance());
        QTest::keyClick(screen, key);
        // Closing must be marked during the key press itself, before the held database answers,
        // since that mark is what makes the second press do nothing.
        EXPECT_TRUE(screen->isClosing());
        QTest::keyClick(screen, key);
        busy.release();
        // Waits for the end of the close too, not just for the call of the routine, because the
        // screen still has work to finish after the routine returns.
        ASSERT_TRUE(test::waitUntil([&] { return routines == 1 && !screen->isClosing(); })) << key;
        QCoreApplication::processEvents();
        // Counted again after the pending events have run, so a second routine started late by the
        // second press would show here.
        EXPECT_EQ(routines, 1);
        EXPECT_EQ(navigator->top(), screen) << "the routine said stay";
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OrderCloseTest, TheDeleteConfirmationCancelsTheOrderAndGoesHomeAndStaysOpenOnAFailure)
{
    auto sync = std::make_shared<CancelOnlySync>();
    QPointer<DialogRoute> route = openDeleteBox(sync);
    ASSERT_NE(route, nullptr);
    // Found by object name, so the name is part of what the dialog must keep.
    auto* title = route->findChild<TextBox*>(QStringLiteral("boxTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Delete this order?")) << "the order screen's own question";
    QStringList labels;
    for (QAbstractButton* b : route->findChildren<QAbstractButton*>())
        labels << b->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    EXPECT_TRUE(route->options().barrierDismissible);
    EXPECT_TRUE(route->options().canPop);
    // The spaces around the note are there to be removed: the sync must receive "Guest left".
    menu().cancelNoteController.setText(QStringLiteral("  Guest left "));

    sync->answer = DbError{1, QStringLiteral("offline and no settlement")};
    // Calls the handler directly and waits for its result: false means the order was not deleted,
    // and the box must then be usable again.
    EXPECT_FALSE(QCoro::waitFor(OrderDeleteService::onYes(route, &menu(), QStringLiteral("order-1"))));
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->isFinished());
    for (QAbstractButton* b : route->findChildren<QAbstractButton*>())
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(route->options().canPop) << "the box closes again once the deletion failed";

    // The second try goes through the same box with the same handler, which shows that the failure
    // left nothing locked.
    sync->answer = true;
    EXPECT_TRUE(QCoro::waitFor(OrderDeleteService::onYes(route, &menu(), QStringLiteral("order-1"))));
    // Two entries, the failed try and the successful one: the first must have reached the sync as
    // well, and not have been stopped before it.
    EXPECT_EQ(sync->cancelled, (QStringList{QStringLiteral("order-1"), QStringLiteral("order-1")}));
    EXPECT_EQ(sync->notes.last(), QStringLiteral("Guest left"));
    // Going home happens after the handler has returned, so the test waits until a screen other
    // than the order screen is on top.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() != QLatin1String("MenuScreen"); }));
}

TEST_F(OrderCloseTest, AnUnexpectedErrorOfTheDeletionIsToldAndLeavesTheBoxForAnotherTry)
{
    auto sync = std::make_shared<CancelOnlySync>();
    sync->throws = true;
    QPointer<DialogRoute> route = openDeleteBox(sync);
    ASSERT_NE(route, nullptr);
    auto* ok = route->findChild<FilledButton*>(QStringLiteral("deleteOrderOk"));
    ASSERT_NE(ok, nullptr);
    // Goes through the button and not through the handler, so the error escapes inside the click,
    // where no caller is waiting to catch it.
    ok->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return ToastHost::visibleToasts(ToastHost::window()).contains(QStringLiteral("An error occurred. Please try again."));
    }));
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->isFinished());
    // The spinner has to stop after an exception just as after an ordinary failure, or OK could
    // not be pressed again.
    EXPECT_FALSE(ok->isBusy());
    EXPECT_TRUE(route->options().canPop);
    sync->throws = false;
    ok->click();
    // The box may be deleted as soon as it finishes, so a null pointer counts as finished too. The
    // two cancellations are the one that threw and this one.
    ASSERT_TRUE(test::waitUntil([&] { return sync->cancelled.size() == 2 && (!route || route->isFinished()); }));
}

TEST_F(OrderCloseTest, WhileTheDeletionRunsTheBoxCannotBeClosedAndOkSpins)
{
    // A cancel that waits on the till's clock, so the box is seen mid-deletion.
    class SlowSync final : public cartport::OrderSyncPort {
    public:
        QCoro::Task<DbStatus> updateTotal(QString, double) override { co_return DbStatus(); }
        QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString) override { co_return DbStatus(); }
        DbStatus recalcOrderTotalsIn(SqliteConnection&, const QString&) override { return DbStatus(); }
        QCoro::Task<cartport::Json> kdsOrderJson(QString) override { co_return cartport::Json::object(); }
        QCoro::Task<> markOrderAsDelivered(QString) override { co_return; }
        QCoro::Task<bool> blockIfClosedElsewhere(QString) override { co_return false; }
        QCoro::Task<DbResult<bool>> cancelOrder(QString, QString, bool, bool) override
        {
            // Waits on the application's clock, which the test moves by hand. The deletion
            // therefore stays in progress for as long as the checks below need, without real
            // waiting.
            co_await Clock::instance().delay(1'000);
            // The answer false is no error but also no deletion, so the box must stay open
            // afterwards.
            co_return false;
        }
    };
    CartPorts ports;
    ports.orderSync = std::make_shared<SlowSync>();
    buildCart(ports);
    MenuScreen* screen = openTill();
    add(QStringLiteral("cola"));
    QPointer<DialogRoute> route = OrderDeleteService::showDeleteConfirmation(screen, menu(), QStringLiteral("order-1"));
    ASSERT_NE(route, nullptr);
    auto* ok = route->findChild<FilledButton*>(QStringLiteral("deleteOrderOk"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // The click returns before the cancel has ended; the busy button is the sign that the deletion
    // has started.
    ASSERT_TRUE(test::waitUntil([&] { return ok->isBusy(); }));
    // Both ways out are shut while it runs, canPop for the back key and barrierDismissible for a
    // click beside the box. Otherwise the box could vanish with the result still unknown.
    EXPECT_FALSE(route->options().canPop);
    EXPECT_FALSE(route->options().barrierDismissible);
    for (QAbstractButton* b : route->findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the box, so the outcome does not depend on which widget has the focus.
    QCoreApplication::sendEvent(route, &escape);
    EXPECT_FALSE(route->isFinished());
    // Exactly the delay of the slow cancel, which lets it finish.
    clock.advance(1'000);
    ASSERT_TRUE(test::waitUntil([&] { return !ok->isBusy(); }));
    EXPECT_TRUE(route->options().canPop);
    EXPECT_FALSE(route->isFinished());
}

// Counts the pre-payment syncs (the void sync's upload).
class UploadCountingSync final : public cartport::OrderSyncPort {
public:
    QStringList uploads;
    QCoro::Task<DbStatus> updateTotal(QString, double) override { co_return DbStatus(); }
    QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString) override { co_return DbStatus(); }
    DbStatus recalcOrderTotalsIn(SqliteConnection&, const QString&) override { return DbStatus(); }
    QCoro::Task<cartport::Json> kdsOrderJson(QString) override { co_return cartport::Json::object(); }
    // This is the call that the void sync makes, so the order ids it receives are the uploads
    // counted by the test.
    QCoro::Task<> markOrderAsDelivered(QString orderId) override
    {
        uploads << orderId;
        co_return;
    }
    QCoro::Task<bool> blockIfClosedElsewhere(QString) override { co_return false; }
    QCoro::Task<DbResult<bool>> cancelOrder(QString, QString, bool, bool) override { co_return false; }
};

TEST_F(OrderCloseTest, TheVoidSyncRunsOnlyWhenAPlacedLineWasVoidedOnThisVisit)
{
    // The test keeps its own pointer, as the cart is given the sync only through its ports.
    auto sync = std::make_shared<UploadCountingSync>();
    CartPorts ports;
    ports.orderSync = sync;
    buildCart(ports);
    // Works on a copy and sets it back as a whole.
    auto detail = menu().restaurantDetail.get();
    detail.takeAwayPostPaid = true;
    menu().restaurantDetail.set(detail);
    if (Session::instance().employeeUuid.isEmpty())
        Session::instance().employeeUuid = QStringLiteral("emp-1");
    {
        // Set before openTill, which adds its own employee only when the list is empty. This one
        // may void items but has no right to delete orders.
        RestaurentEmployeList waiter;
        waiter.uuid = Session::instance().employeeUuid;
        waiter.drawerAccess = cartport::Json::array({"voidItem"});
        test::logins().current().employees.set(QList<RestaurentEmployeList>{waiter});
    }

    MenuScreen* screen = openTill();
    add(QStringLiteral("cola"));
    add(QStringLiteral("burger"));
    // Gives both lines a punch time, which makes them placed lines. It goes straight to the table,
    // so the cart has to be reloaded to see it.
    rows(QStringLiteral("UPDATE OrderItemTable SET punchAt = '1767260000000' WHERE orderId = ?"), {QStringLiteral("order-1")});
    ASSERT_TRUE(QCoro::waitFor(menu().fetchCartData()).ok());

    // A visit without a void: the order goes to the outbox, but no void sync runs.
    EXPECT_TRUE(QCoro::waitFor(closeOrderRoutine(screen, services.get())));
    EXPECT_TRUE(sync->uploads.isEmpty());

    // The next visit voids a placed line: its close syncs the void.
    screen = openTill();
    EXPECT_FALSE(actions.placedLineVoided) << "a new visit starts without a void";
    ASSERT_TRUE(QCoro::waitFor(menu().fetchCartData()).ok());
    // A copy, because the action below changes the cart's list, and the line's id is still needed
    // afterwards to find its row.
    const RowMap line = menu().cartItems.get().front();
    QCoro::waitFor(lineFirstAction(CartActionContext{services.get(), screen, QString(), false}, line));
    EXPECT_TRUE(actions.placedLineVoided);
    // A voided line stays in the table with its flag set to the text 'true'; the row is not
    // removed.
    EXPECT_EQ(rows(QStringLiteral("SELECT deleteFlag FROM OrderItemTable WHERE localItemId = ?"),
                   {line.value(QStringLiteral("localItemId")).toString()})
                  .front()
                  .value(QStringLiteral("deleteFlag"))
                  .toString(),
              QStringLiteral("true"));
    // The order carries a mark of its own that a placed line was deleted, apart from the flag on
    // the line.
    EXPECT_EQ(rows(QStringLiteral("SELECT isDeletedKotItem FROM OrderTable WHERE orderId = 'order-1'")).front().value(QStringLiteral("isDeletedKotItem")).toString(),
              QStringLiteral("true"));
    EXPECT_TRUE(QCoro::waitFor(closeOrderRoutine(screen, services.get())));
    // Exactly one upload over both visits: the first close added none and the second must not send
    // the order twice.
    EXPECT_EQ(sync->uploads, QStringList{QStringLiteral("order-1")});
    test::logins().current().employees.set({});
}

}  // namespace
