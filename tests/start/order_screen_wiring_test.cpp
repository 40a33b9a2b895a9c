// The order screens joined to the order sync and the kitchen displays: the orders the screens on
// the stack show (the outbox leaves them alone; the closed-elsewhere dialog opens only for
// them) and the kitchen display messages of a line moved to another order, against the
// back-office stand-in and fake kitchen displays on loopback.
#include "features/customer/customer_controller.h"
#include "features/order_sync/order_sync_fixture.h"

#include "core/navigation/navigator.h"
#include "data/repositories/order_store_fixtures.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/item_entry/move_item_dialog.h"
#include "features/kds/kds_display_port.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"
#include "features/order_entry/order_screen.h"
#include "features/order_entry/order_entry_services.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/open_order_screens.h"
#include "features/order_sync/order_closed_elsewhere_dialog.h"
#include "features/order_sync/order_down_sync.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_order_store.h"
#include "features/till_sync/till_sync_memos.h"
#include "features/till_sync/till_sync_service.h"
#include "core/di/container.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/tables/table_controller.h"
#include "start/lan_entry.h"
#include "start/order_screen_wiring.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/scripted_http_server.h"
#include "support/navigator_window.h"
#include "shared/ui/toasts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QPointer>
#include <QVBoxLayout>

using namespace tabrune;
using Json = nlohmann::ordered_json;
using tabrune::test::BackOfficeStandIn;
using tabrune::test::RecordedRequest;
using tabrune::test::ScriptedHttpServer;

namespace {

// The payment controller the wiring is handed, for the whole run: the cart's ports built with it
// outlive a test.
payment::PaymentController& payments()
{
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static payment::PaymentController controller({windcave, adyen}, nullptr, tabrune::settlement::Notice(), test::installedCartSource());
    return controller;
}

// The till's print queue, as the start builds it; the cart's ports built with it outlive a test.
kitchen::PrintQueueManager& printQueue()
{
    static kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    return queue;
}

// The notes of orders closed elsewhere as the start builds them, for the whole run like the
// payment state (the cart's ports keep them).
order_sync::ClosedElsewhereNotes& closedElsewhere()
{
    static const std::unique_ptr<order_sync::ClosedElsewhereNotes> notes = makeClosedElsewhereNotes();
    return *notes;
}

class OrderScreenWiringTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        currency();
        // The home screen as a plain named page: what "Start New Order" leads to.
        RouteRegistry::setFactory(routes::home, [] {
            auto* page = new QWidget;
            page->setObjectName(routes::home);
            return page;
        });
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(RouteRegistry::create(routes::home), routes::home);
        window->resize(1280, 720);
        window->show();
        buildCart(nullptr);
    }

    // The cart as the start builds it, with the kitchen display link `display`, and the order
    // screen's services on it joined as the start joins them.
    MenuListController& buildCart(std::shared_ptr<cartport::KitchenDisplayPort> display)
    {
        services.reset();
        MenuListController& cart = test::installCart(cartPorts(actions, payments(), {}, std::move(display), closedElsewhere(), printQueue()));
        services = std::make_unique<order_entry::OrderEntryServices>(cart, actions, customers);
        services->screensStartThemselves = false;
        wireOrderScreens(*services, tables, closedElsewhere(), outboxWorker);
        return cart;
    }

    void TearDown() override
    {
        // What a move started (uploads, kitchen display sends) ends within the test.
        EXPECT_TRUE(test::waitUntil([] { return moveFollowUpsRunning() == 0; }));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(test::drainPosted());
        services.reset();
        test::installCart();  // a cart without ports, as the next test finds it
        closedElsewhere().clear();
        order_sync::OpenOrderScreens::clear();
        RouteRegistry::setFactory(routes::home, nullptr);
        services.reset();
        OrderSyncFixture::TearDown();
    }

    order_entry::MenuScreen* openMenuScreen(const QString& orderId)
    {
        services->menu.orderId.set(orderId);
        order_entry::OrderEntryArgs args;
        args.orderId = orderId;
        args.customerName = QStringLiteral("Counter");
        auto* screen = new order_entry::MenuScreen(*services, args, order_entry::OrderLayout::tablet);
        navigator->push(screen, QStringLiteral("MenuScreen"));
        return screen;
    }

    static QSet<QString> outboxLeavesAlone()
    {
        return orderSyncWorkerNeighbours({}).openOrderIds();
    }

    static QAbstractButton* startNewOrderButton()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* b : top->findChildren<QAbstractButton*>())
                if (b->text() == QLatin1String("Start New Order") && b->isVisible())
                    return b;
        return nullptr;
    }

    static QString closedElsewhereText()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* l : top->findChildren<QLabel*>())
                if (l->accessibleName() == QLatin1String("closedElsewhereText") && l->isVisible()) {
                    QTextDocument shown;  // the text as it reads on screen
                    shown.setHtml(l->text());
                    return shown.toPlainText();
                }
        return {};
    }

    // An order the back office knows and has acknowledged, with one line.
    void knownOrder(const QString& id, const QString& serverId, qint64 lineRow)
    {
        order(id, "Ordered", {{"orderId1", serverId}, {"orderSyncedAtTimestamp", "1800000000000"}});
        line(id, lineRow, "L" + QString::number(lineRow), 10.0, 1.5, {{"itemSequenceNo", qint64(5)}});
    }

    void closeOnServer(const char* id, const char* serverId)
    {
        Json copy = tabrune::testing::serverOrder(id, serverId, Json::array());
        copy["orderStatus"] = "CancelByAdmin";
        backOffice.answerOnce("POST", QByteArray("/pos/v1/restaurant-employee/down-sync-order/") + serverId,
                              BackOfficeStandIn::envelope(copy));
        EXPECT_TRUE(QCoro::waitFor(order_sync::AppController::forceOrderReplace(QString::fromLatin1(serverId), closedElsewhere())));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = ?", {QString::fromLatin1(id)}).toInt(), 0);
    }

    TableController tables;  // the home screen's floors the order screen offers
    // The order outbox's worker as the start builds it (not started: no cycle runs by itself).
    order_sync::OrderSyncWorker outboxWorker{orderSyncWorkerNeighbours({})};
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    order_entry::OrderActionState actions;
    CustomerController customers;  // the order's customer form, as the start builds it
    std::unique_ptr<order_entry::OrderEntryServices> services;
};

// A placed order leaves its screen for the one the store names after a sale: the tables screen
// below it, or the employee sign-in for "pinscreen".
TEST_F(OrderScreenWiringTest, ASavedOrderLeavesForTheScreenTheStoreNamesAfterASale)
{
    RouteRegistry::setFactory(routes::welcome, [] {
        auto* page = new QWidget;
        page->setObjectName(routes::welcome);
        return page;
    });
    order("saved", "Ordered");
    struct Case {
        const char* setting;
        QString top;
        int depth;
    } cases[] = {{"", routes::home, 1}, {" PinScreen ", routes::welcome, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        auto store = services->menu.restaurantDetail.get();
        store.postSettlementScreen = QString::fromLatin1(c.setting);
        services->menu.restaurantDetail.set(store);
        order_entry::MenuScreen* screen = openMenuScreen(QStringLiteral("saved"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(services->afterPlaceOrder);
        services->afterPlaceOrder(screen);
        QCoreApplication::processEvents();
        ASSERT_NE(navigator->top(), nullptr);
        EXPECT_EQ(navigator->top()->objectName(), c.top);
        EXPECT_EQ(navigator->depth(), c.depth);
        navigator->pushAndClear(RouteRegistry::create(routes::home), routes::home);
    }
    RouteRegistry::setFactory(routes::welcome, nullptr);
}

TEST_F(OrderScreenWiringTest, TheScreensOnTheStackNameTheOrdersTheyShowAfterEveryPushPopAndReplacement)
{
    EXPECT_TRUE(outboxLeavesAlone().isEmpty()) << "the home screen shows no order";
    openMenuScreen(QStringLiteral("order-1"));
    EXPECT_EQ(outboxLeavesAlone(), QSet<QString>{QStringLiteral("order-1")});
    // The cart's order changes under the open screen (a new order gets its id): asked afresh.
    services->menu.orderId.set(QStringLiteral("order-2"));
    EXPECT_EQ(outboxLeavesAlone(), QSet<QString>{QStringLiteral("order-2")});
    // Another screen above it: the order screen is still on the stack.
    navigator->push(new QWidget, QStringLiteral("other"));
    EXPECT_EQ(outboxLeavesAlone(), QSet<QString>{QStringLiteral("order-2")});
    navigator->replaceTop(new QWidget, QStringLiteral("other2"));
    EXPECT_EQ(outboxLeavesAlone(), QSet<QString>{QStringLiteral("order-2")});
    ASSERT_TRUE(navigator->pop());
    ASSERT_TRUE(navigator->pop());
    EXPECT_TRUE(outboxLeavesAlone().isEmpty()) << "popped: the order is the outbox's again";
    EXPECT_EQ(closedElsewhere().shown(), QSet<QString>());
    // The payment screen shows the order it settles; an account payment shows none.
    openMenuScreen(QStringLiteral("order-3"));
    navigator->push(new payment::PaymentScreen(payments(), QStringLiteral("order-3"), false, false), QStringLiteral("PaymentScreen"));
    EXPECT_EQ(outboxLeavesAlone(), QSet<QString>{QStringLiteral("order-3")});
    services->menu.orderId.set(QString());
    EXPECT_EQ(outboxLeavesAlone(), QSet<QString>{QStringLiteral("order-3")}) << "the payment screen still shows it";
    navigator->replaceTop(new payment::PaymentScreen(payments(), QStringLiteral("account-1"), true, false), QStringLiteral("PaymentScreen"));
    EXPECT_TRUE(outboxLeavesAlone().isEmpty());
    navigator->pushAndClear(RouteRegistry::create(routes::home), routes::home);
    EXPECT_TRUE(outboxLeavesAlone().isEmpty()) << "the whole stack replaced";
}

TEST_F(OrderScreenWiringTest, AnOrderClosedInTheBackOfficeWhileOnScreenShowsTheDialogWhichLeadsHome)
{
    knownOrder(QStringLiteral("order-1"), QStringLiteral("srv-1"), 1);
    knownOrder(QStringLiteral("order-2"), QStringLiteral("srv-2"), 2);
    openMenuScreen(QStringLiteral("order-1"));
    services->menu.cartItems.set({RowMap{{QStringLiteral("localItemId"), QStringLiteral("L1")}}});

    // An order no screen shows: noted, deleted, no dialog.
    closeOnServer("order-2", "srv-2");
    EXPECT_TRUE(closedElsewhere().noteFor(QStringLiteral("order-2")).has_value());
    EXPECT_EQ(startNewOrderButton(), nullptr);
    EXPECT_FALSE(order_sync::OrderClosedElsewhereDialog::isShowing());

    // The order on the menu screen: the dialog says what happened.
    closeOnServer("order-1", "srv-1");
    ASSERT_TRUE(test::waitUntil([] { return startNewOrderButton() != nullptr; }));
    EXPECT_EQ(closedElsewhereText(), QStringLiteral("Order #srv-1 was cancelled from the admin panel.\n\n"
                                                    "It can no longer be changed. Please start a new order."));
    EXPECT_EQ(navigator->top()->objectName(), QStringLiteral("MenuScreen")) << "the screen waits for the answer";

    startNewOrderButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top()->objectName() == routes::home; }));
    EXPECT_EQ(navigator->depth(), 1) << "the whole stack became a new home screen";
    EXPECT_TRUE(services->menu.cartItems.get().isEmpty());
    EXPECT_FALSE(order_sync::OrderClosedElsewhereDialog::isShowing());
    EXPECT_TRUE(outboxLeavesAlone().isEmpty());

    // The order noted while no screen showed it: a screen that opens it stops at once.
    openMenuScreen(QStringLiteral("order-2"));
    ASSERT_TRUE(test::waitUntil([] { return startNewOrderButton() != nullptr; }));
    EXPECT_EQ(closedElsewhereText(), QStringLiteral("Order #srv-2 was cancelled from the admin panel.\n\n"
                                                    "It can no longer be changed. Please start a new order."));
    startNewOrderButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top()->objectName() == routes::home; }));
}

// A line moved to another order: the order it left hears of the void through an update, the
// order it joined gets its new line; the target's line counts as sent only once the display
// answered 200, after a retry when it did not.
struct MoveCase {
    const char* name;
    bool placed;        // the line was placed (and sent) before the move
    int firstTargetStatus;
};

class MovedLineToKitchenTest : public OrderScreenWiringTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovedLineToKitchenTest, BothOrdersReachTheDisplayAndOnlyTheTargetsLinesAreMarkedOnceTaken)
{
    const MoveCase c = GetParam();
    ScriptedHttpServer display;
    auto targetAnswers = std::make_shared<QList<int>>(QList<int>{c.firstTargetStatus});
    display.handle("POST", "/receive-data", [targetAnswers](const RecordedRequest& r) {
        const Json body = Json::parse(r.body.toStdString(), nullptr, false);
        int status = 200;
        if (body.value("posId", Json("")) == Json("tgt") && !targetAnswers->isEmpty())
            status = targetAnswers->takeFirst();
        return std::optional<test::ScriptedResponse>(test::ScriptedResponse::json(status, "{}"));
    });
    MenuListController& menu = buildCart(std::make_shared<kds::KdsDisplayPort>());
    auto detail = menu.restaurantDetail.get();
    detail.kds = true;
    detail.kot = true;
    detail.autoPrintKot = true;
    menu.restaurantDetail.set(detail);
    menu.kdsDevices.set({QStringLiteral("127.0.0.1:%1").arg(display.port())});
    menu.orderId.set(QStringLiteral("src"));

    order("src", "Ordered");
    if (c.placed)
        line("src", 1, "M1", 12.0, 1.8, {{"isKotSend", "true"}, {"isKotPrint", "true"}});
    else
        line("src", 1, "M1", 12.0, 1.8, {{"punchAt", ""}});
    line("src", 2, "S2", 3.0, 0.45, {{"isKotSend", "true"}});
    order("tgt", "Ordered");
    line("tgt", 3, "T1", 5.0, 0.75, {{"isKotSend", "true"}});

    ASSERT_TRUE(QCoro::waitFor(item_entry::moveItem(menu, QStringLiteral("src"), 1, QStringLiteral("tgt"), &followUpMovedLine)));
    const int expected = c.placed ? 2 : 1;
    ASSERT_TRUE(display.waitForRequests(expected));
    const auto posts = display.requestsTo("POST", "/receive-data");
    QList<Json> bodies;
    for (const RecordedRequest& r : posts)
        bodies << Json::parse(r.body.toStdString(), nullptr, false);
    if (c.placed) {
        // First the order the line left: every line, the moved one struck out.
        EXPECT_EQ(bodies[0].value("posId", ""), "src");
        EXPECT_EQ(bodies[0].value("itemChangesRequest", ""), "true");
        ASSERT_EQ(bodies[0]["itemRequestList"].size(), 2u);
        EXPECT_EQ(bodies[0]["itemRequestList"][0].value("localItemId", ""), "M1");
        EXPECT_EQ(bodies[0]["itemRequestList"][0].value("deleteFlag", ""), "true");
        EXPECT_EQ(bodies[0]["itemRequestList"][0].value("bumped", false), true);
    }
    const Json& target = bodies[expected - 1];
    EXPECT_EQ(target.value("posId", ""), "tgt");
    ASSERT_EQ(target["itemRequestList"].size(), 1u) << "only the moved line; the target's sent line stays out";
    EXPECT_EQ(target["itemRequestList"][0].value("title", ""), "Dish M1");
    const QString movedId = QString::fromStdString(target["itemRequestList"][0].value("localItemId", ""));
    EXPECT_NE(movedId, QStringLiteral("M1"));

    auto sentFlag = [&](const QString& localId) {
        return scalar("SELECT IFNULL(isKotSend, '') FROM OrderItemTable WHERE localItemId = ?", {localId}).toString();
    };
    if (c.firstTargetStatus != 200) {
        ASSERT_TRUE(test::waitUntil([&] { return menu.orderActions().pendingKdsRetries() == 1; }));
        EXPECT_NE(sentFlag(movedId), QStringLiteral("true")) << "refused: not marked";
        clock.advance(5'000);
        ASSERT_TRUE(display.waitForRequests(expected + 1));
    }
    ASSERT_TRUE(test::waitUntil([&] { return sentFlag(movedId) == QStringLiteral("true"); }));
    ASSERT_TRUE(test::waitUntil([&] { return menu.orderActions().pendingKdsRetries() == 0; }));
    // The marks went to the target's line alone.
    if (c.placed) {
        EXPECT_EQ(sentFlag(QStringLiteral("M1")), QStringLiteral("false")) << "the void in the source is not marked sent";
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'tgt' AND isKotSend = 'true'").toInt(), 2);
    EXPECT_EQ(display.count("POST", "/receive-data"), expected + (c.firstTargetStatus != 200 ? 1 : 0))
        << "nothing sent twice once taken";
}

INSTANTIATE_TEST_SUITE_P(Moves, MovedLineToKitchenTest,
                         ::testing::Values(MoveCase{"placed_line_taken_at_once", true, 200},
                                           MoveCase{"placed_line_refused_then_retried", true, 500},
                                           MoveCase{"unplaced_line_refused_then_retried", false, 503}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderScreenWiringTest, WithAutomaticKitchenTicketsOffTheMovedLineIsLoggedAsNotSent)
{
    ScriptedHttpServer display;
    display.on("POST", "/receive-data", test::ScriptedResponse::json(200, "{}"));
    struct Recorder final : cartport::KitchenDisplayPort {
        QList<cartport::KdsNotSent> notSent;
        int posts = 0;
        QCoro::Task<cartport::KdsDeviceResult> postToDevice(QString address, cartport::Json, cartport::KdsSendContext) override
        {
            ++posts;
            co_return cartport::KdsDeviceResult{address, 200};
        }
        QCoro::Task<std::optional<cartport::Json>> withoutKdsExcluded(cartport::Json m, cartport::KdsSendContext) override
        {
            co_return m;
        }
        void recordNotSent(cartport::KdsNotSent entry) override { notSent << entry; }
        void showSendResult(const QList<cartport::KdsDeviceResult>&) override {}
    };
    auto recorder = std::make_shared<Recorder>();
    MenuListController& menu = buildCart(recorder);
    auto detail = menu.restaurantDetail.get();
    detail.kds = true;
    detail.kot = true;
    detail.autoPrintKot = false;
    menu.restaurantDetail.set(detail);
    menu.kdsDevices.set({QStringLiteral("127.0.0.1:%1").arg(display.port())});
    menu.orderId.set(QStringLiteral("src"));
    order("src", "Ordered");
    line("src", 1, "M1", 12.0, 1.8, {{"punchAt", ""}});
    order("tgt", "Ordered");

    ASSERT_TRUE(QCoro::waitFor(item_entry::moveItem(menu, QStringLiteral("src"), 1, QStringLiteral("tgt"), &followUpMovedLine)));
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& e : recorder->notSent)
            if (e.context.orderId == QLatin1String("tgt"))
                return true;
        return false;
    }));
    const auto it = std::find_if(recorder->notSent.begin(), recorder->notSent.end(),
                                 [](const cartport::KdsNotSent& e) { return e.context.orderId == QLatin1String("tgt"); });
    EXPECT_EQ(it->reason, cartport::KdsLogReason::autoKotOff);
    EXPECT_EQ(it->context.action, cartport::KdsLogAction::itemMove);
    EXPECT_EQ(recorder->posts, 0);
    EXPECT_NE(scalar("SELECT IFNULL(isKotSend, '') FROM OrderItemTable WHERE orderId = 'tgt'").toString(), QStringLiteral("true"));
}

// A display send cut short by the end of the program (its retries lived only in memory): once
// the displays are known again, the lines that went to the kitchen and not to the displays go
// out, of the orders still open only, and count as sent once a display took them. A line went
// to the kitchen once printed there, or once placed when kitchen tickets print by themselves.
TEST_F(OrderScreenWiringTest, ADisplaySendCutShortGoesOutAgainOnceTheDisplaysAreKnown)
{
    ScriptedHttpServer display;
    display.on("POST", "/receive-data", test::ScriptedResponse::json(200, "{}"));
    insert("PrinterTable", {{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", qint64(1)}, {"ipAddress", "127.0.0.1"}});
    MenuListController& menu = buildCart(std::make_shared<kds::KdsDisplayPort>());
    auto detail = menu.restaurantDetail.get();
    detail.kot = true;
    detail.autoPrintKot = false;
    detail.kds = false;
    menu.restaurantDetail.set(detail);
    const QString placed = QStringLiteral("1700000000000");
    order("cut", "Ordered");
    line("cut", 1, "C1", 12.0, 1.8, {{"isKotPrint", "true"}, {"punchAt", placed}});
    line("cut", 2, "C2", 3.0, 0.45, {{"isKotPrint", "true"}, {"isKotSend", "true"}, {"punchAt", placed}});
    order("queued", "Ordered");  // placed, its kitchen ticket not printed yet
    line("queued", 3, "Q1", 5.0, 0.75, {{"punchAt", placed}});
    line("queued", 4, "Q2", 5.0, 0.75, {{"punchAt", ""}});  // not placed: stays in the cart
    order("closed", "Delivered");
    line("closed", 5, "D1", 5.0, 0.75, {{"isKotPrint", "true"}, {"punchAt", placed}});
    order("voided", "Ordered");
    line("voided", 6, "V1", 5.0, 0.75, {{"isKotPrint", "true"}, {"punchAt", placed}, {"deleteFlag", "true"}});
    auto sentFlag = [&](const QString& localId) {
        return scalar("SELECT IFNULL(isKotSend, '') FROM OrderItemTable WHERE localItemId = ?", {localId}).toString();
    };
    auto posted = [&](int index) {
        const auto posts = display.requestsTo("POST", "/receive-data");
        const Json body = index < posts.size() ? Json::parse(posts[index].body.toStdString(), nullptr, false) : Json();
        QStringList ids;
        if (body.is_object())
            for (const Json& l : body["itemRequestList"])
                ids << QString::fromStdString(body.value("posId", "") + "/" + l.value("localItemId", ""));
        return ids;
    };

    const QPointer<QObject> listening(resumeDisplaySendsWhenFound(menu));
    const QStringList displays{QStringLiteral("127.0.0.1:%1").arg(display.port())};
    // The displays off on this till: found, they are sent nothing.
    menu.kdsDevices.set(displays);
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(QCoro::waitFor(menu.orderActions().resumeDisplaySends()), 0);
    EXPECT_EQ(display.count("POST", "/receive-data"), 0);

    // Kitchen tickets printed by hand: only the printed line went to the kitchen.
    detail.kds = true;
    menu.restaurantDetail.set(detail);
    menu.kdsDevices.set({});
    menu.kdsDevices.set(displays);
    ASSERT_TRUE(display.waitForRequests(1));
    ASSERT_TRUE(test::waitUntil([&] { return sentFlag(QStringLiteral("C1")) == QStringLiteral("true"); }));
    EXPECT_EQ(posted(0), QStringList{QStringLiteral("cut/C1")}) << "the line the display already had stays out";
    EXPECT_NE(sentFlag(QStringLiteral("Q1")), QStringLiteral("true"));

    // Kitchen tickets printing by themselves: the placed line went to the kitchen with its save.
    detail.autoPrintKot = true;
    menu.restaurantDetail.set(detail);
    menu.kdsDevices.set({});
    menu.kdsDevices.set(displays);
    ASSERT_TRUE(display.waitForRequests(2));
    ASSERT_TRUE(test::waitUntil([&] { return sentFlag(QStringLiteral("Q1")) == QStringLiteral("true"); }));
    EXPECT_TRUE(posted(1).contains(QStringLiteral("queued/Q1")));
    for (const char* untouched : {"D1", "V1"})
        EXPECT_NE(sentFlag(QString::fromLatin1(untouched)), QStringLiteral("true")) << untouched;

    // Nothing is owed now: nothing goes twice.
    EXPECT_EQ(QCoro::waitFor(menu.orderActions().resumeDisplaySends()), 0);
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(display.count("POST", "/receive-data"), 2);
    delete listening.data();
}

// A "Save" cut by the end of the program after its lines were stamped and before their kitchen
// ticket was stored: at the next start, once the store's settings say kitchen tickets print by
// themselves, the placed lines go to the kitchen on one ticket, of this till's open orders only,
// and another start prints nothing again.
TEST_F(OrderScreenWiringTest, PlacedLinesASaveCutShortKeptFromTheKitchenArePrintedOnceAtTheNextStart)
{
    insert("PrinterTable", {{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", qint64(1)}, {"ipAddress", "127.0.0.1"}});
    MenuListController& menu = test::cart();
    auto detail = menu.restaurantDetail.get();
    detail.kot = true;
    detail.autoPrintKot = false;
    menu.restaurantDetail.set(detail);
    const QString placed = QStringLiteral("1700000000000");
    order("cut", "Ordered");
    line("cut", 1, "C1", 12.0, 1.8, {{"punchAt", placed}});
    order("entering", "Ordered");  // a line still being entered: the order waits for its "Save"
    line("entering", 2, "E1", 3.0, 0.45, {{"punchAt", placed}});
    line("entering", 6, "E2", 3.0, 0.45, {{"punchAt", ""}});
    order("printed", "Ordered");
    line("printed", 3, "P1", 5.0, 0.75, {{"isKotPrint", "true"}, {"punchAt", placed}});
    order("closed", "Delivered");
    line("closed", 4, "D1", 5.0, 0.75, {{"punchAt", placed}});
    order("theirs", "Ordered", {{"tillUuid", "another-till"}});  // the other till's to print
    line("theirs", 5, "T1", 5.0, 0.75, {{"punchAt", placed}});
    auto jobsOf = [&](const QString& orderId) {
        return scalar("SELECT COUNT(*) FROM PrintJobs WHERE OrderId = ? AND PrintType = 'KOT'", {orderId}).toInt();
    };
    auto printedFlag = [&](const QString& localId) {
        return scalar("SELECT IFNULL(isKotPrint, '') FROM OrderItemTable WHERE localItemId = ?", {localId}).toString();
    };

    // Kitchen tickets printed by hand: nothing is sent by itself.
    QPointer<QObject> listening(resumeKitchenTicketsWhenReady(menu));
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(jobsOf(QStringLiteral("cut")), 0);

    // The settings arrive: the cut order's placed line is printed, with its job.
    detail.autoPrintKot = true;
    menu.restaurantDetail.set(detail);
    ASSERT_TRUE(test::waitUntil([&] { return printedFlag(QStringLiteral("C1")) == QStringLiteral("true"); }));
    EXPECT_EQ(jobsOf(QStringLiteral("cut")), 1);
    for (const char* untouched : {"entering", "printed", "closed", "theirs"})
        EXPECT_EQ(jobsOf(QString::fromLatin1(untouched)), 0) << untouched;
    // The gate opens again once the run has ended, which is just after the line's mark.
    EXPECT_TRUE(test::waitUntil([&] { return menu.kotGate.get(); }));

    // The next start finds nothing owed.
    listening = resumeKitchenTicketsWhenReady(menu);
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(QCoro::waitFor(menu.orderActions().resumeKitchenTickets()), 0);
    EXPECT_EQ(jobsOf(QStringLiteral("cut")), 1);
    delete listening.data();
}

// A "Save" cut after its lines were stamped, and the order paid before any start printed them
// (the start that would have was itself cut short): the next start prints the paid order's
// placed lines, as it does an open order's. A cancelled order's lines, and a paid order another
// till or no till took, stay off the kitchen.
TEST_F(OrderScreenWiringTest, APaidOrderWhoseSaveWasCutStillReachesTheKitchenAtTheNextStart)
{
    insert("PrinterTable", {{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", qint64(1)}, {"ipAddress", "127.0.0.1"}});
    MenuListController& menu = test::cart();
    menu.serverDeviceId.set(QStringLiteral("till-own"));
    const QString placed = QStringLiteral("1700000000000");
    struct Case {
        const char* orderId;
        const char* status;
        const char* till;
        const char* localId;
        bool printed;
    };
    const std::vector<Case> cases = {
        {"paid", "Delivered", "till-own", "L1", true},
        {"served", "Served", "till-own", "L2", true},
        {"cancelled", "CancelByPos", "till-own", "L3", false},
        {"paid-elsewhere", "Delivered", "another-till", "L4", false},
        {"paid-by-none", "Delivered", "", "L5", false},
    };
    qint64 row = 0;
    for (const Case& c : cases) {
        order(QString::fromLatin1(c.orderId), QString::fromLatin1(c.status), {{"tillUuid", QString::fromLatin1(c.till)}});
        line(QString::fromLatin1(c.orderId), ++row, QString::fromLatin1(c.localId), 5.0, 0.75, {{"punchAt", placed}});
    }
    auto jobsOf = [&](const char* orderId) {
        return scalar("SELECT COUNT(*) FROM PrintJobs WHERE OrderId = ? AND PrintType = 'KOT'", {QString::fromLatin1(orderId)}).toInt();
    };

    auto detail = menu.restaurantDetail.get();
    detail.kot = true;
    detail.autoPrintKot = true;
    menu.restaurantDetail.set(detail);
    EXPECT_EQ(QCoro::waitFor(menu.orderActions().resumeKitchenTickets()), 2);
    ASSERT_TRUE(test::waitUntil([&] { return menu.kotGate.get(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderId);
        EXPECT_EQ(jobsOf(c.orderId), c.printed ? 1 : 0);
        EXPECT_EQ(scalar("SELECT IFNULL(isKotPrint, '') FROM OrderItemTable WHERE localItemId = ?",
                         {QString::fromLatin1(c.localId)}).toString() == QStringLiteral("true"),
                  c.printed);
    }

    // The next start finds nothing owed: nothing prints twice.
    EXPECT_EQ(QCoro::waitFor(menu.orderActions().resumeKitchenTickets()), 0);
    EXPECT_EQ(jobsOf("paid"), 1);
}

// The outbox as the start builds it, with the LAN's order exchange registered: a finished order
// the back office accepted is announced to the other tills before its rows go, and remembered as
// finished, so a till that catches up later (nobody listens now) hears of it too.
TEST_F(OrderScreenWiringTest, AFinishedOrderTheBackOfficeAcceptedIsRememberedForTheOtherTillsBeforeItsRowsGo)
{
    backOffice.server().handle("POST", kSyncOrder, [](const RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-" + sent.value("localOrderId", std::string())},
                  {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<test::ScriptedResponse>(BackOfficeStandIn::envelope(copy));
    });
    till_sync::FinishedOrdersMemo::unload();
    till_sync::FinishedOrdersMemo::forget(QStringLiteral("f1"));
    till_sync::DatabaseTillOrderStore store(DatabaseHelper::instance());
    till_sync::TillSyncInbox inbox(store);
    till_sync::TillSyncService tills(store, inbox, nullptr);
    order("f1", "Delivered", {{"orderSettledDateTime", "1700000005000"}});
    line("f1", 1, "f1-a", 10.0, 1.5);
    order("open", "Ordered");
    line("open", 2, "open-a", 10.0, 1.5);

    order_sync::OrderSyncWorker outbox(orderSyncWorkerNeighbours([cart = &services->menu] { return cart; }, [&tills] { return &tills; }));
    auto drained = test::start(outbox.drainToEnd(true));
    ASSERT_TRUE(test::waitUntil([&] { return drained.done(); }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'f1'").toInt(), 0);  // accepted: gone
    const auto finished = till_sync::FinishedOrdersMemo::lookup(QStringLiteral("f1"));
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(finished->status, QStringLiteral("Delivered"));
    EXPECT_FALSE(till_sync::FinishedOrdersMemo::lookup(QStringLiteral("open")).has_value());  // still open here
    Container::instance().reset();
    till_sync::FinishedOrdersMemo::forget(QStringLiteral("f1"));
}

}  // namespace

TEST_F(OrderScreenWiringTest, ACopyFromAnotherTillStoredAfterTheStartsCartIsGoneIsShownOnTheTablesAlone)
{
    // The LAN's services live for the process; the cart a start joined to them ends with its
    // start (a sign-out), while a push of the other till may still be stored.
    LanServices lan(closedElsewhere());
    RealtimeEventService events;
    auto cart = std::make_unique<MenuListController>();
    cart->orderId.set(QStringLiteral("L1"));
    connectLan(*cart, tables, events, lan);
    int raised = 0;
    QObject listener;
    tables.eventFlag.listen(&listener, [&raised](const QString& flag) { raised += flag == QLatin1String("true"); });
    cart.reset();
    // Copies stored close together are shown once, after a pause of 400 ms from the last.
    emit lan.inbox->orderUpdated(QStringLiteral("L1"));
    clock.advance(300);
    emit lan.inbox->orderUpdated(QStringLiteral("L2"));
    clock.advance(till_sync::TillSyncInbox::kRefreshPauseMs - 1);
    EXPECT_EQ(raised, 0);
    clock.advance(1);
    EXPECT_EQ(raised, 1) << "the tables hear of the stored copies once";
}

// A kitchen display's bump reaches the order's line as the start joins the LAN, before any
// home screen exists.
TEST_F(OrderScreenWiringTest, AKitchenBumpReachesItsLineWithoutAHomeScreen)
{
    LanServices lan(closedElsewhere());
    RealtimeEventService events;
    MenuListController cart;
    connectLan(cart, tables, events, lan);
    order("k1", "Preparing");
    line("k1", 1, "k1-a", 10.0, 0.0);
    const Json bump{{"posId", "k1"}, {"orderId", ""},
                    {"itemDetailsJson", Json{{"localItemId", "k1-a"}, {"bumped", true}, {"title", "Soup"}}.dump()}};
    lan.receiver->receivedOrders.onOrderReceived(bump);
    EXPECT_TRUE(test::waitUntil([&] {
        return scalar("SELECT itemBumped FROM OrderItemTable WHERE localItemId = 'k1-a'").toString() == QLatin1String("true");
    }));
}

// The order screen asks whether an order's lines still wait for the kitchen displays through the
// print controller: a kitchen printer without an address is named on the screen, and an order
// whose lines cannot be read answers no (reported) instead of failing the send.
TEST_F(OrderScreenWiringTest, TheDisplayCheckNamesAPrinterWithoutAnAddressAndSurvivesAnUnreadableOrder)
{
    MenuListController& menu = buildCart(nullptr);
    insert("PrinterTable", {{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", qint64(1)}, {"ipAddress", "127.0.0.1"}});
    order("w1", "Ordered");
    line("w1", 1, "w1-a", 10.0, 0.0, {{"printerId", "[p9]"}});
    const std::shared_ptr<cartport::KitchenTicketPort> tickets = menu.ports().kitchenTicket;
    ASSERT_TRUE(tickets);
    EXPECT_FALSE(QCoro::waitFor(tickets->hasLinesWaitingForDisplays(QStringLiteral("w1"))));
    EXPECT_TRUE(test::waitUntil([&] {
        return ToastHost::visibleToasts(window.get()).contains(QStringLiteral("No IP found for printer: p9, skipping..."));
    }));

    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("ALTER TABLE OrderItemTable RENAME TO OrderItemTableAway"), {})).ok());
    bool answer = true;
    EXPECT_NO_THROW(answer = QCoro::waitFor(tickets->hasLinesWaitingForDisplays(QStringLiteral("w1"))));
    EXPECT_FALSE(answer);
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("ALTER TABLE OrderItemTableAway RENAME TO OrderItemTable"), {})).ok());
}
