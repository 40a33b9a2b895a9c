/*
 * Runs the cart's add, save, pay, void and close flows against the test database and fake ports,
 * then checks the stored lines, kitchen tickets, display requests and uploads they leave. Most
 * tests open an order, add lines and tap Save or Pay, which stamps the lines as placed and starts
 * the kitchen send. One gate, kotGate, is shared by the kitchen runs: a send that meets it closed
 * is held and runs later. Print delays and display retries follow the fake clock, so a test starts
 * a task, waits until it is under way, advances the clock and waits for the result.
 */
#include "features/cart/cart_fakes.h"
#include "core/errors/app_errors.h"
#include "features/cart/order_actions_service.h"
#include "features/order_entry/order_entry_store.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/schedule_date_time_picker.h"
#include "support/async_helpers.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tabrune::test {
namespace {

class CartActionsTest : public KitchenCartFixture {};

TEST_F(CartActionsTest, TheSameItemTwiceIsOneLineAnotherInstructionCaseIsAnotherAndAfterSaveANewLineStarts)
{
    openOrder(QStringLiteral("o-1"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.50).ok());
    auto second = add(QStringLiteral("latte"), 1, 4.50);
    ASSERT_TRUE(second.ok()) << second.message.toStdString();
    EXPECT_TRUE(second.merged);
    DbRows rows = lines(QStringLiteral("o-1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("quantity")).toInt(), 2);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("itemPrice")).toDouble(), 9.00);  // the whole line, before tax
    EXPECT_EQ(cart->cartItems.get().size(), 1);
    // Two units at 4.50 make 9.00, and the tax of 0.90 is a tenth of that, so the bill is 9.90.
    EXPECT_DOUBLE_EQ(cart->cartTaxTotal.get(), 0.90);
    EXPECT_DOUBLE_EQ(cart->billTotal.get(), 9.90);

    // The instruction is part of what makes two lines the same, and its case counts: "Oat" and
    // "oat" each start a line beside the plain latte, which makes three.
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.50, QStringLiteral("Oat")).ok());
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.50, QStringLiteral("oat")).ok());
    EXPECT_EQ(lines(QStringLiteral("o-1")).size(), 3u);

    QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    // Item, price and empty instruction all equal those of the first line, so only its having been
    // placed keeps the two apart.
    auto afterSave = add(QStringLiteral("latte"), 1, 4.50);
    ASSERT_TRUE(afterSave.ok());
    EXPECT_FALSE(afterSave.merged) << "a placed line never takes new units";
    EXPECT_EQ(lines(QStringLiteral("o-1")).size(), 4u);
}

TEST_F(CartActionsTest, BadQuantitiesAndPricesAreRefusedAndNothingIsWrittenHalf)
{
    openOrder(QStringLiteral("o-2"));
    // Zero and a negative number lie below the range, the other two above it. 1 << 40 also does
    // not fit in 32 bits, where cutting it down would give 0, so the check has to see the full
    // 64-bit value.
    for (qint64 q : {qint64(0), qint64(-3), qint64(1000000000), qint64(1) << 40}) {
        auto r = add(QStringLiteral("latte"), q, 4.5);
        ASSERT_FALSE(r.ok()) << q;
        EXPECT_EQ(r.message, QStringLiteral("Enter valid Item Quantity"));
    }
    // NaN compares false with every number, so a plain "less than zero" test would let it through.
    EXPECT_FALSE(add(QStringLiteral("latte"), 1, std::nan("")).ok());
    // With tax rows refused, the add fails after its quantity and price have been accepted, which
    // puts the rollback to the test.
    refuseTaxRows();
    EXPECT_FALSE(add(QStringLiteral("scone"), 1, 3.0).ok());
    allowTaxRows();
    EXPECT_TRUE(lines(QStringLiteral("o-2")).empty()) << "a failed tax split rolls the line back";

    // A good line of two units, so that the failing add below takes the merge path and not the
    // insert path.
    ASSERT_TRUE(add(QStringLiteral("scone"), 2, 3.0).ok());
    const qint64 id = lines(QStringLiteral("o-2"))[0].value(QStringLiteral("itemId")).toInt();
    refuseTaxRows();
    auto merged = add(QStringLiteral("scone"), 1, 3.0);
    // Tax rows are let in again before the checks, because the edits further down have to store
    // their own.
    allowTaxRows();
    EXPECT_FALSE(merged.ok());
    // The merge would have made it 3. Still reading 2 shows that the quantity is undone together
    // with the tax rows.
    EXPECT_EQ(lines(QStringLiteral("o-2"))[0].value(QStringLiteral("quantity")).toInt(), 2) << "merge rolled back";
    // The quantity changes through the line's edit dialog.
    auto edit = QCoro::waitFor(item_entry::MobileItemDialog::cartItemTap(*cart, id));
    ASSERT_TRUE(edit);
    // The edit keeps its other values, so the quantity alone decides: 0 is refused, while 5 is
    // stored and gives 5 times 3.00, or 15.00 for the line.
    edit->quantity = 0;
    EXPECT_FALSE(QCoro::waitFor(item_entry::updateLine(*cart, id, *edit)).done);
    edit->quantity = 5;
    ASSERT_TRUE(QCoro::waitFor(item_entry::updateLine(*cart, id, *edit)).done);
    EXPECT_DOUBLE_EQ(lines(QStringLiteral("o-2"))[0].value(QStringLiteral("itemPrice")).toDouble(), 15.0);
}

TEST_F(CartActionsTest, AnOrderClosedOnAnotherTillTakesNoLineFromTheDesktopAdd)
{
    openOrder(QStringLiteral("o-3"));
    // Set after the order is open, so the refusal comes from the add itself and not from the
    // opening.
    sync->closedElsewhere = true;
    EXPECT_FALSE(add(QStringLiteral("latte"), 1, 4.5).ok());
    EXPECT_TRUE(lines(QStringLiteral("o-3")).empty());
}

TEST_F(CartActionsTest, PayPrintsStampsUploadsAndMarksDisplayLinesSentOnlyAfterADisplayTookThem)
{
    ScriptedHttpServer display;
    // The queued answer serves the first request and the standing 200 those after it, so the first
    // send fails and its retry succeeds.
    display.queue("POST", "/receive-data", ScriptedResponse::json(503, "{}"));
    display.on("POST", "/receive-data", ScriptedResponse::json(200, "{}"));
    cart->kdsDevices.set({display.baseUrl()});
    openOrder(QStringLiteral("o-4"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 2, 4.0).ok());
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());

    QCoro::waitFor(cart->payTap(false, QString(), QString()));
    ASSERT_EQ(tickets->prints.size(), 1);
    EXPECT_EQ(tickets->prints[0].lines, 2);
    EXPECT_EQ(sync->uploads, QStringList{QStringLiteral("o-4")});
    ASSERT_EQ(sync->totals.size(), 1);
    // Two lattes at 4.00 and a scone at 3.00 make 11.00; with a tenth of tax, 1.10, the total is
    // 12.10.
    EXPECT_DOUBLE_EQ(sync->totals[0].second, 12.10);
    for (const DbRow& row : lines(QStringLiteral("o-4")))
        EXPECT_GT(row.value(QStringLiteral("punchAt")).toString().toLongLong(), 0);

    // The request being counted is not enough: the retry is registered only once the 503 has been
    // handled, and the clock must not move before that.
    ASSERT_TRUE(waitUntil([&] { return display.count("POST", "/receive-data") == 1 && cart->orderActions().pendingKdsRetries() == 1; }));
    for (const DbRow& row : lines(QStringLiteral("o-4")))
        EXPECT_NE(row.value(QStringLiteral("isKotSend")).toString(), QStringLiteral("true")) << "the display said 503";

    // Brings the waiting retry due. It runs on the fake clock, so nothing is sent again until this
    // line.
    clock.advance(5'000);
    ASSERT_TRUE(waitUntil([&] {
        const DbRows rows = lines(QStringLiteral("o-4"));
        // The size is checked first because the condition is polled and indexes both rows.
        return rows.size() == 2 && rows[0].value(QStringLiteral("isKotSend")).toString() == QStringLiteral("true") &&
               rows[1].value(QStringLiteral("isKotSend")).toString() == QStringLiteral("true");
    }));
    // One refused request and one retry: both lines travel in the same document, so there is not
    // one request per line.
    EXPECT_EQ(display.count("POST", "/receive-data"), 2);
    EXPECT_EQ(cart->orderActions().pendingKdsRetries(), 0);
}

TEST_F(CartActionsTest, ASecondTapWhileTheKitchenGateIsClosedRunsItsSendWhenTheFirstEnds)
{
    openOrder(QStringLiteral("o-5"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    // Keeps the first print unfinished until the clock is advanced, which holds the gate closed
    // for as long as the test needs.
    tickets->printDelayMs = 1'000;
    auto first = start(cart->payTap(true, QStringLiteral("Save"), QString()));
    // The first print must have begun with its long delay before the delay is set back to 0 for
    // the prints that follow.
    ASSERT_TRUE(waitUntil([&] { return !cart->kotGate.get() && tickets->started == 1; }));
    // A line added while the first run prints, and Save again.
    tickets->printDelayMs = 0;
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    auto second = start(cart->payTap(true, QStringLiteral("Save"), QString()));
    // The second tap finishes while the gate is still closed: it leaves its send behind to be run
    // later and does not wait for it.
    ASSERT_TRUE(waitUntil([&] { return second.done(); }));
    EXPECT_TRUE(tickets->prints.isEmpty()) << "nothing printed while the gate is closed";
    clock.advance(1'000);
    // The first task being done and the gate being open are both needed, since the held send still
    // has to print the scone.
    ASSERT_TRUE(waitUntil([&] { return first.done() && cart->kotGate.get(); }));
    ASSERT_EQ(tickets->prints.size(), 2) << "the held send ran after the first";
    for (const DbRow& row : lines(QStringLiteral("o-5")))
        EXPECT_EQ(row.value(QStringLiteral("isKotPrint")).toString(), QStringLiteral("true"));
}

// The update tickets of moved or merged orders close the gate while they print: a Save that
// meets it is held and prints as soon as they have printed, not when some later send comes.
TEST_F(CartActionsTest, ASaveHeldWhileOtherOrdersUpdateTicketsPrintRunsWhenTheyEnd)
{
    openOrder(QStringLiteral("o-u1"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    tickets->printDelayMs = 1'000;
    // This run does not start from a pay tap, yet it closes the same gate, so it too has to start
    // the held sends when it ends.
    auto updates = start(cart->orderActions().printUpdateKotForOrders({QStringLiteral("o-u1")}));
    ASSERT_TRUE(waitUntil([&] { return !cart->kotGate.get() && tickets->started == 1; }));
    tickets->printDelayMs = 0;
    // The cart moves on to another order while the update ticket of the first is printing. The
    // Save below thus belongs to a different order than the run that blocks it.
    openOrder(QStringLiteral("o-u2"));
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    auto save = start(cart->payTap(true, QStringLiteral("Save"), QString()));
    ASSERT_TRUE(waitUntil([&] { return save.done(); }));
    EXPECT_TRUE(tickets->prints.isEmpty()) << "nothing printed while the gate is closed";
    clock.advance(1'000);
    ASSERT_TRUE(waitUntil([&] { return updates.done() && cart->kotGate.get(); }));
    ASSERT_EQ(tickets->prints.size(), 2) << "the held Save printed after the update tickets";
    // The sequence matters as well as the count: the ticket already printing comes out first, then
    // the held one.
    EXPECT_EQ(tickets->prints[0].orderId, QStringLiteral("o-u1"));
    EXPECT_EQ(tickets->prints[1].orderId, QStringLiteral("o-u2"));
    for (const DbRow& row : lines(QStringLiteral("o-u2")))
        EXPECT_EQ(row.value(QStringLiteral("isKotPrint")).toString(), QStringLiteral("true"));
}

// Building the display document fails on a send: staff are told, the kitchen gate opens
// again whichever way the send began, and the next send prints and reaches the display at
// once instead of waiting in the queue of held sends.
TEST_F(CartActionsTest, AKitchenSendWhoseDisplayDocumentFailsOpensTheGateAgainAndTellsStaff)
{
    ScriptedHttpServer display;
    display.on("POST", "/receive-data", ScriptedResponse::json(200, "{}"));
    cart->kdsDevices.set({display.baseUrl()});
    // One way of starting a kitchen send. printedBefore tells the loop to bring the line into the
    // state of an interrupted run first.
    struct Case {
        const char* name;
        bool printedBefore;
        std::function<QCoro::Task<>()> send;
    };
    // The last entry is a coroutine lambda that uses its captured this while it runs. The vector
    // holds the lambda until the loop has waited for its task, so the capture stays valid.
    const std::vector<Case> cases = {
        {"save", false, [this] { return cart->payTap(true, QStringLiteral("Save"), QString()); }},
        {"pay", false, [this] { return cart->payTap(false, QString(), QString()); }},
        {"resumed at the start", true, [this]() -> QCoro::Task<> { co_await cart->orderActions().resumeDisplaySends(); }},
    };
    int order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh order for each case, o-f1 to o-f3, so that lines left by one case cannot change
        // the line checks of the next.
        const QString id = QStringLiteral("o-f%1").arg(++order);
        openOrder(id);
        ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
        if (c.printedBefore) {
            // An earlier run printed the line and was cut before the display took it.
            (void)QCoro::waitFor(cart->orderActions().stampPunchAtForNewItems(id, false));
            (void)QCoro::waitFor(tickets->printKot(id, cart->cartItems.get(), cartport::PrintAction::cartUpdateOrder));
        }
        // Fails one document only, so the Save further down in the same round can build its own.
        sync->failKdsDocuments = 1;
        // The cases share one failure counter and one display, so each round compares against the
        // values from just before its send.
        const int shownBefore = AppErrors::failureCount().get();
        const qsizetype postsBefore = display.count("POST", "/receive-data");
        QCoro::waitFor(c.send());
        EXPECT_TRUE(cart->kotGate.get()) << "the gate opens again after the failure";
        EXPECT_EQ(AppErrors::failureCount().get(), shownBefore + 1) << "staff are told";
        QStringList tags;
        for (const QVariant& report : reports())
            tags << report.toMap().value(QStringLiteral("reason")).toString();
        EXPECT_TRUE(tags.contains(QStringLiteral("OrderActionsService.printKOTAndSendOrderToKds"))) << tags.join(", ").toStdString();
        // The failure comes before anything goes out, so the display must not have seen a request.
        EXPECT_EQ(display.count("POST", "/receive-data"), postsBefore);

        // The next send runs at once: the new line prints and the owed lines reach the display.
        ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0, QStringLiteral("extra hot")).ok());
        // Taken after the extra print of the resumed case, so the difference counts just the
        // ticket of the Save below.
        const qsizetype printsBefore = tickets->prints.size();
        QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
        EXPECT_EQ(tickets->prints.size(), printsBefore + 1) << "printed, not held behind a closed gate";
        // Waits for every line of the order: the one whose document failed and the one just added.
        // A single unsent line keeps the wait going.
        ASSERT_TRUE(waitUntil([&] {
            for (const DbRow& row : lines(id))
                if (row.value(QStringLiteral("isKotSend")).toString() != QStringLiteral("true"))
                    return false;
            return true;
        }));
        EXPECT_TRUE(cart->kotGate.get());
    }
}

// The cart goes (a sign-out, the end of a run) while a kitchen ticket the start resumed is still
// printing, and the next cart is made where it was (as a new cart may well land in the memory
// the last one left): the run ends there and touches nothing of the cart that came after.
TEST_F(CartActionsTest, AResumedKitchenTicketOutlivedByItsCartEndsQuietly)
{
    openOrder(QStringLiteral("o-r1"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    (void)QCoro::waitFor(cart->orderActions().stampPunchAtForNewItems(QStringLiteral("o-r1"), false));  // a Save cut here
    // The fixture's cart lets go of the order. The stamped line that was never printed stays in
    // the database, where the resumed run finds it.
    cart->orderId.set(QString());
    // Room for one controller, aligned for it. Building both carts in this place gives them the
    // same address, so a run still holding the old pointer would silently work on the new cart,
    // and the checks below would show it.
    alignas(MenuListController) unsigned char place[sizeof(MenuListController)];
    auto* started = new (place) MenuListController(ports);  // the start's cart
    started->restaurantDetail.set(cart->restaurantDetail.get());
    tickets->printDelayMs = 1'000;
    auto resumed = start(started->orderActions().resumeKitchenTickets());
    // The cart has to go in the middle of a print. Destroyed earlier, the run might not have
    // reached the printer at all.
    ASSERT_TRUE(waitUntil([&] { return tickets->started == 1; }));
    // Objects made by placement new are destroyed by hand. From here on started must not be used,
    // though the task in resumed is still pending.
    started->~MenuListController();
    auto* next = new (place) MenuListController(ports);
    next->restaurantDetail.set(cart->restaurantDetail.get());
    // Lets the delayed print finish, which wakes the run after its cart has been replaced.
    clock.advance(1'000);
    ASSERT_TRUE(waitUntil([&] { return resumed.done(); }));
    // The ticket under way still comes out; it is the step after it, the look at the displays,
    // that must not happen.
    EXPECT_EQ(tickets->prints.size(), 1);
    EXPECT_EQ(tickets->displayChecks, 0) << "the run went on for a cart that was gone";
    EXPECT_TRUE(next->orderId.get().isEmpty()) << "the next cart was handed the order of the run";
    EXPECT_TRUE(next->cartItems.get().isEmpty());
    // Destructor only, no delete: the storage is a local array.
    next->~MenuListController();
}

TEST_F(CartActionsTest, AFlowKeepsItsOrderWhenAnotherOrderIsOpenedMeanwhile)
{
    openOrder(QStringLiteral("o-6"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    tickets->printDelayMs = 1'000;
    auto tap = start(cart->payTap(true, QStringLiteral("Save"), QString()));
    ASSERT_TRUE(waitUntil([&] { return !cart->kotGate.get() && tickets->started == 1; }));
    // The cart's current order changes while the Save of the first is waiting for its print, so
    // any later step that read orderId from the cart would pick up the wrong order.
    openOrder(QStringLiteral("o-7"));
    clock.advance(1'000);
    ASSERT_TRUE(waitUntil([&] { return tap.done(); }));
    ASSERT_EQ(tickets->prints.size(), 1);
    EXPECT_EQ(tickets->prints[0].orderId, QStringLiteral("o-6"));
    // The upload comes from the tap's own order, although the cart shows the new one by now.
    EXPECT_EQ(sync->uploads, QStringList{QStringLiteral("o-6")});
    EXPECT_EQ(cart->orderId.get(), QStringLiteral("o-7"));
    EXPECT_TRUE(cart->cartItems.get().isEmpty()) << "o-6's lines never land in o-7's cart";
}

TEST_F(CartActionsTest, ClosingDiscardsANeverPlacedOrderAndDropsUnplacedLinesOfAPlacedOne)
{
    openOrder(QStringLiteral("o-8"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    // No Save came before, so closing removes the order with its line and tax rows. It is the only
    // order so far, which is why whole-table counts of zero are enough.
    auto discarded = QCoro::waitFor(cart->cleanupOnClose());
    ASSERT_TRUE(discarded.ok());
    EXPECT_EQ(*discarded, MenuCloseOutcome::discarded);
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("OrderItemTable")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("ItemTaxTable")), 0);

    openOrder(QStringLiteral("o-9"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    // Added after the Save and therefore unplaced: closing drops this line and keeps the latte.
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    auto kept = QCoro::waitFor(cart->cleanupOnClose());
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept, MenuCloseOutcome::kept);
    EXPECT_EQ(lines(QStringLiteral("o-9")).size(), 1u);

    ASSERT_EQ(cart->cartItems.get().size(), 1);
    ASSERT_TRUE(QCoro::waitFor(order_entry::voidLine(*cart, cart->cartItems.get()[0])).ok());
    // Voiding a placed line marks its row and leaves it in the table, which is what lets a void be
    // printed afterwards.
    EXPECT_EQ(lines(QStringLiteral("o-9"))[0].value(QStringLiteral("deleteFlag")).toString(), QStringLiteral("true"));
    auto voided = QCoro::waitFor(cart->cleanupOnClose());
    ASSERT_TRUE(voided.ok());
    // A line row still exists, but none is live, and that gives an outcome of its own beside kept
    // and discarded.
    EXPECT_EQ(*voided, MenuCloseOutcome::allVoided);
    EXPECT_TRUE(QCoro::waitFor(cart->printVoidedItemsKotOnClose()));
}

// A pre-paid order stamped by its pay tap has lines the kitchen has not had, waiting for the
// payment; a void made before the screen closes prints alone, without them.
TEST_F(CartActionsTest, TheVoidsPrintedOnCloseAreTheVoidsAloneNotTheLinesWaitingForPayment)
{
    openOrder(QStringLiteral("o-pre"), QStringLiteral("TakeAway"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    // The last argument makes this the pay tap of a pre-paid order: the lines are stamped as
    // placed but no ticket is printed.
    QCoro::waitFor(cart->payTap(false, QString(), QString(), true));
    ASSERT_TRUE(tickets->prints.isEmpty()) << "a pre-paid order prints nothing at its pay tap";
    ASSERT_EQ(cart->cartItems.get().size(), 2);
    // Placed although never printed: the stamp alone decides it, not the kitchen ticket.
    ASSERT_TRUE(cartline::isPlaced(cart->cartItems.get()[1]));
    ASSERT_TRUE(QCoro::waitFor(order_entry::voidLine(*cart, cart->cartItems.get()[1])).ok());

    EXPECT_TRUE(QCoro::waitFor(cart->printVoidedItemsKotOnClose()));
    ASSERT_EQ(tickets->prints.size(), 1);
    // The order has two stamped lines the kitchen never had. A ticket of 2 would mean that the
    // unpaid latte went along with the void.
    EXPECT_EQ(tickets->prints[0].lines, 1) << "the void alone";
    EXPECT_EQ(tickets->prints[0].action, cartport::PrintAction::none);
}

// With kitchen tickets not printing by themselves, the skipped send lists the lines the
// kitchen displays have not had and the voids, a void of a line they had included.
TEST_F(CartActionsTest, TheSkippedSendListsTheUnsentLinesAndTheVoids)
{
    // get hands out a copy here, so the changed setting takes effect only through the set below.
    RestaurentDetailModel detail = cart->restaurantDetail.get();
    detail.autoPrintKot = false;
    cart->restaurantDetail.set(detail);
    openOrder(QStringLiteral("o-off"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    // The instruction keeps this latte from merging into the first, giving the three lines the
    // test needs.
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0, QStringLiteral("no foam")).ok());
    const DbRows stored = lines(QStringLiteral("o-off"));
    ASSERT_EQ(stored.size(), 3u);
    // Writes the flags straight to the line's row, picked by itemId. A failed assertion ends the
    // lambda only.
    const auto mark = [](const DbRow& row, DbValues values) {
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().update(QStringLiteral("OrderItemTable"), values,
                                                                     QStringLiteral("itemId = ?"), {row.value(QStringLiteral("itemId"))}))
                        .ok());
    };
    // Row 0 becomes a void the displays had, row 1 a live line they had, and row 2 stays unsent.
    // Only row 1 has nothing left to tell them, so rows 0 and 2 are expected.
    mark(stored[0], DbValues({{QStringLiteral("isKotSend"), QStringLiteral("true")}, {QStringLiteral("deleteFlag"), QStringLiteral("true")}}));
    mark(stored[1], DbValues({{QStringLiteral("isKotSend"), QStringLiteral("true")}}));
    // The flags were written behind the cart's back, so it has to read its lines again before the
    // Save.
    ASSERT_TRUE(QCoro::waitFor(cart->fetchCartData()).ok());

    QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    EXPECT_TRUE(tickets->prints.isEmpty());
    ASSERT_EQ(displays->notSent.size(), 1);
    const cartport::KdsNotSent& skipped = displays->notSent[0];
    EXPECT_EQ(skipped.reason, cartport::KdsLogReason::autoKotOff);
    QStringList listed;
    for (const RowMap& item : skipped.items)
        listed << item.value(QStringLiteral("localItemId")).toString();
    EXPECT_EQ(listed, (QStringList{stored[0].value(QStringLiteral("localItemId")).toString(),
                                   stored[2].value(QStringLiteral("localItemId")).toString()}))
        << "the void the displays had, and the line they never had";
}

TEST_F(CartActionsTest, AnEmptiedOrderIsRemovedCancelledOrKept)
{
    openOrder(QStringLiteral("o-10"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    const qint64 id = lines(QStringLiteral("o-10"))[0].value(QStringLiteral("itemId")).toInt();
    // With a live line the order stays: the call succeeds and answers false, which means not
    // removed and not an error.
    auto live = QCoro::waitFor(cart->orderActions().removeEmptiedOrder(QStringLiteral("o-10")));
    ASSERT_TRUE(live.ok());
    EXPECT_FALSE(*live);
    // The only line is marked void directly in its row, leaving the order without a live line.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().update(QStringLiteral("OrderItemTable"),
                                                                 DbValues({{QStringLiteral("deleteFlag"), QStringLiteral("true")}}),
                                                                 QStringLiteral("itemId = ?"), {id}))
                    .ok());
    auto removed = QCoro::waitFor(cart->orderActions().removeEmptiedOrder(QStringLiteral("o-10")));
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(*removed);
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    // The order was never placed, so its row is simply deleted and no cancel is sent.
    EXPECT_TRUE(sync->cancels.isEmpty());
}

// A display that is down hears of a void once it is back; of two updates waiting for it, only
// the newer goes (the older one would undo what the newer one says).
TEST_F(CartActionsTest, AnUpdateReachesADisplayThatWasDownAndANewerUpdateSupersedesTheOlderRetry)
{
    // The display is down for the first two sends ("Service Unavailable"); it keeps its port
    // meanwhile, which another listener on a busy machine could otherwise take.
    ScriptedHttpServer display;
    display.queue("POST", "/receive-data", ScriptedResponse::json(503, "{}"));
    display.queue("POST", "/receive-data", ScriptedResponse::json(503, "{}"));
    display.on("POST", "/receive-data", ScriptedResponse::json(200, "{}"));
    cart->kdsDevices.set({display.baseUrl()});
    openOrder(QStringLiteral("o-11"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    const DbRows placed = lines(QStringLiteral("o-11"));
    // Marks one line void and sends the whole order's update. The send is waited for, so the
    // display's 503 has been handled and the retry can be counted as soon as this returns.
    auto voidLine = [&](const DbRow& row) {
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().update(QStringLiteral("OrderItemTable"),
                                                                     DbValues({{QStringLiteral("deleteFlag"), QStringLiteral("true")}}),
                                                                     QStringLiteral("itemId = ?"), {row.value(QStringLiteral("itemId"))}))
                        .ok());
        QCoro::waitFor(cart->sendOrderUpdateToKds(QStringLiteral("o-11")));
    };
    voidLine(placed[0]);
    EXPECT_EQ(cart->orderActions().pendingKdsRetries(), 1);
    voidLine(placed[1]);
    // The older retry still counts here: the newer update does not take it off the list at once,
    // but it is never sent.
    EXPECT_EQ(cart->orderActions().pendingKdsRetries(), 2);

    ASSERT_EQ(display.count("POST", "/receive-data"), 2);
    // Both retries come due in this one step, yet only one more request may follow the two refused
    // ones.
    clock.advance(5'000);
    ASSERT_TRUE(display.waitForRequests(3));
    ASSERT_TRUE(waitUntil([&] { return cart->orderActions().pendingKdsRetries() == 0; }));
    // Gives a wrongly kept second retry the chance to go out before the requests are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(display.count("POST", "/receive-data"), 3) << "the older update's retry was dropped";
    // Index 2 is the third request, the retry. It lists both voided lines, while the older update
    // was made when only the first was void.
    const Json sent = Json::parse(display.requestsTo("POST", "/receive-data")[2].body.toStdString());
    ASSERT_EQ(sent["itemRequestList"].size(), 2u);
    for (const Json& item : sent["itemRequestList"]) {
        // The void flag travels as the text "true", while bumped is a real JSON boolean; the
        // comparison depends on the type.
        EXPECT_EQ(item["deleteFlag"], "true");
        EXPECT_EQ(item["bumped"], true);
    }
}

// Saves of two other orders while a kitchen run prints: both are held and both print after it.
TEST_F(CartActionsTest, HeldKitchenSendsOfSeveralOrdersAllRunOnceTheGateOpens)
{
    openOrder(QStringLiteral("o-12"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    tickets->printDelayMs = 1'000;
    auto first = start(cart->payTap(true, QStringLiteral("Save"), QString()));
    ASSERT_TRUE(waitUntil([&] { return !cart->kotGate.get() && tickets->started == 1; }));
    tickets->printDelayMs = 0;
    for (const char* id : {"o-13", "o-14"}) {
        openOrder(QString::fromLatin1(id));
        ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
        // Returns although the gate is closed, because the send is only put aside. The loop can
        // therefore open the next order straight away.
        QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    }
    EXPECT_TRUE(tickets->prints.isEmpty());
    clock.advance(1'000);
    // Waiting for the open gate covers the held sends too; the first task alone would not show
    // that both had printed.
    ASSERT_TRUE(waitUntil([&] { return first.done() && cart->kotGate.get(); }));
    QStringList printed;
    for (const auto& p : tickets->prints)
        printed << p.orderId;
    // The held sends run in the order in which they were saved, after the run that closed the
    // gate.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("o-12"), QStringLiteral("o-13"), QStringLiteral("o-14")}));
}

// Closing removes the unplaced lines and stores the totals together: a failing totals store
// leaves the lines in place.
TEST_F(CartActionsTest, TheRemovalOfUnplacedLinesAndTheTotalsLandTogether)
{
    openOrder(QStringLiteral("o-15"));
    ASSERT_TRUE(add(QStringLiteral("latte"), 1, 4.0).ok());
    QCoro::waitFor(cart->payTap(true, QStringLiteral("Save"), QString()));
    ASSERT_TRUE(add(QStringLiteral("scone"), 1, 3.0).ok());
    // Makes storing the totals fail, so that the removal done together with it has to be undone.
    sync->failRecalc = true;
    auto failed = QCoro::waitFor(cart->cleanupOnClose());
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(lines(QStringLiteral("o-15")).size(), 2u) << "nothing removed without its totals";
    // One tax row for each of the two lines: the tax split of the scone survives along with its
    // line.
    EXPECT_EQ(rowCount(QStringLiteral("ItemTaxTable")), 2);
    sync->failRecalc = false;
    // The failed close leaves nothing behind that blocks a second try; the same call now removes
    // the scone and its tax row.
    auto kept = QCoro::waitFor(cart->cleanupOnClose());
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept, MenuCloseOutcome::kept);
    EXPECT_EQ(lines(QStringLiteral("o-15")).size(), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("ItemTaxTable")), 1);
}

// The pay button's schedule step, with a payment side that counts how often the pay button is freed.
class ScheduleStepTest : public CartFixture {
protected:
    // Keeps two counts: payment screens opened and pay buttons freed. A cancelled schedule step
    // has to raise the second and leave the first at 0.
    class CountedPayment final : public cartport::PaymentPort {
    public:
        void setBill(QString, double, double, RowMaps) override {}
        QCoro::Task<> refreshRemainingAmount(QString) override { co_return; }
        void openPaymentScreen(QString, QString) override { ++opened; }
        QCoro::Task<bool> settleThirdPartyOrder(QString) override { co_return false; }
        void clearPayBusy() override { ++freed; }
        int opened = 0;
        int freed = 0;
    };

    void SetUp() override
    {
        // Set before the base SetUp, so that the cart made there already gets this payment side
        // and no second cart is needed.
        ports.payment = payment;
        CartFixture::SetUp();
        // A real size and a shown window give the dialog room around it, which the tap outside
        // needs.
        window.resize(1280, 720);
        window.show();
    }

    std::shared_ptr<CountedPayment> payment = std::make_shared<CountedPayment>();
    QWidget window;
};

TEST_F(ScheduleStepTest, TheDialogOffersPayAndATapOutsideClosesItStoringNothingAndFreesThePayButton)
{
    openOrder(QStringLiteral("o-s1"), QStringLiteral("TakeAway"));
    cart->scheduleSetDialog(&window, QStringLiteral("o-s1"));
    DialogRoute* route = DialogRoute::topmost(&window);
    // Fatal, as the lines below use the route.
    ASSERT_NE(route, nullptr);
    auto* pay = route->findChild<QAbstractButton*>(QStringLiteral("pickerConfirm"));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->text(), QStringLiteral("Pay"));
    // A point near the top left corner of the route, which covers more than the dialog panel, so
    // the click counts as a tap outside.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
    // The button is freed after the click has returned, hence the wait. The checks below are
    // meaningful only once the step has ended.
    ASSERT_TRUE(waitUntil([&] { return payment->freed == 1; }));
    EXPECT_EQ(DialogRoute::topmost(&window), nullptr);
    EXPECT_EQ(payment->opened, 0);
    // Neither the cart's value nor the order's row may hold a schedule. The row is read from the
    // database because the cart's own value could be empty while a time had been stored.
    EXPECT_FALSE(cart->scheduleDateTime.get().has_value());
    auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
        QStringLiteral("SELECT scheduleDateTimestamp FROM OrderTable WHERE orderId = ?"), {QStringLiteral("o-s1")}));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_TRUE((*rows)[0].value(QStringLiteral("scheduleDateTimestamp")).toString().isEmpty());
}

}  // namespace
}  // namespace tabrune::test
