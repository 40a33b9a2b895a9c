// The dialog shown when the open order was closed on another device.
#include "features/order_sync/order_closed_elsewhere_dialog.h"

#include "support/async_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tabrune::order_sync;

namespace {

// The wording is built from a closed order's status and number, while show() is an asynchronous
// task that stays pending until the dialog's button is pressed. It gets the ids of the orders on
// screen and a callback for starting a new order. It ends at once if the closed order is not among
// those ids or a dialog is already open.
TEST(OrderClosedElsewhereDialog, TextsSayWhatHappened)
{
    EXPECT_EQ(OrderClosedElsewhereDialog::title("Delivered"), "Order Settled");
    EXPECT_EQ(OrderClosedElsewhereDialog::title("CancelByPos"), "Order Deleted");
    EXPECT_EQ(OrderClosedElsewhereDialog::title("CancelByCustomer"), "Order Cancelled");
    EXPECT_EQ(OrderClosedElsewhereDialog::message({"local-1", "77", "Delivered"}),
              "Order #77 was paid and settled on another device.\n\nIt can no longer be changed. Please start a new order.");
    // Without an order number the sentence starts with "This order" instead of "Order #".
    EXPECT_EQ(OrderClosedElsewhereDialog::message({"local-1", "", "CancelByPos"}),
              "This order was deleted on another device.\n\nIt can no longer be changed. Please start a new order.");
    EXPECT_EQ(OrderClosedElsewhereDialog::what("CancelByAdmin"), "was cancelled from the admin panel.");
    EXPECT_EQ(OrderClosedElsewhereDialog::what("CancelByRestaurant"), "was cancelled by the restaurant.");
    // A status with no wording of its own gets this general phrase.
    EXPECT_EQ(OrderClosedElsewhereDialog::what("Rejected"), "was closed on another device.");
}

TEST(OrderClosedElsewhereDialog, OnlyOneOpensAndOnlyForAnOrderOnScreen)
{
    QWidget window;
    window.resize(1280, 720);
    window.show();
    int started = 0;
    const RemotelyClosedOrder note{"local-1", "77", "Delivered"};
    auto notShown = tabrune::test::start(OrderClosedElsewhereDialog::show(note, &window, {"other"}, [&] { ++started; }));
    EXPECT_TRUE(notShown.done());

    auto shown = tabrune::test::start(OrderClosedElsewhereDialog::show(note, &window, {"local-1"}, [&] { ++started; }));
    EXPECT_FALSE(shown.done());
    EXPECT_TRUE(OrderClosedElsewhereDialog::isShowing());
    // The first dialog is still pending, so this call finishes without opening another.
    auto second = tabrune::test::start(OrderClosedElsewhereDialog::show(note, &window, {"local-1"}, [&] { ++started; }));
    EXPECT_TRUE(second.done());

    QAbstractButton* button = nullptr;
    for (auto* b : window.findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("Start New Order"))
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(window.findChildren<QLabel*>(QString(), Qt::FindChildrenRecursively).isEmpty(), false);
    button->click();
    // The task may finish only after the click has returned, hence the wait.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return shown.done(); }));
    // All three calls share this counter, so 1 also shows that the two refused ones never ran
    // their callback.
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(OrderClosedElsewhereDialog::isShowing());
}

}  // namespace
