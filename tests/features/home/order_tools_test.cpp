// The home screen's order tools: merging two orders (its rows before and after, refusals that
// change nothing, the follow-ups run once), deleting an order only with the delete right, and the
// tax breakdown of an order.
#include "features/tables/tables_fixture.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/session/session.h"
#include "data/repositories/cart_line_repository.h"
#include "features/access/drawer_access.h"
#include "features/auth/login_controller.h"
#include "features/home/home_cells.h"
#include "features/home/home_screen.h"
#include "features/home/merge_order_dialog.h"
#include "features/home/table_actions.h"
#include "features/kds/kds_display_port.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/order_entry/tax_info_dialog.h"
#include "support/manual_clock.h"
#include "features/tables/customer_request_service.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"
#include "support/installed_cart.h"
#include "support/async_helpers.h"
#include "support/home_services_for.h"
#include "support/navigator_window.h"
#include "support/scripted_http_server.h"
#include "support/login_slot.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

// The order sync as the merge and the deletion use it: every upload and cancel is counted.
class CountingSync final : public cartport::OrderSyncPort {
public:
    // Ids are appended in call order and repeats are kept, so comparing the whole list checks how
    // often and in which order calls came. A test that loops over cases clears the list it checks
    // before each pass.
    QStringList uploaded;
    QStringList cancelled;
    // The total calls do nothing and return a default status, so an order total that a test reads
    // back from the database was not written through this port.
    QCoro::Task<DbStatus> updateTotal(QString, double) override { co_return DbStatus(); }
    QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString) override { co_return DbStatus(); }
    DbStatus recalcOrderTotalsIn(SqliteConnection&, const QString&) override { return DbStatus(); }
    // Returns an empty object, so the ids, guests and lines checked in the kitchen display
    // payloads cannot come from here.
    QCoro::Task<cartport::Json> kdsOrderJson(QString) override { co_return cartport::Json::object(); }
    QCoro::Task<> markOrderAsDelivered(QString orderId) override
    {
        uploaded << orderId;
        co_return;
    }
    QCoro::Task<bool> blockIfClosedElsewhere(QString) override { co_return false; }
    std::optional<DbError> cancelFailure;  // the cancel's store fails with this
    // The id is taken by value, so it lives in the coroutine frame and is still valid after the
    // await below.
    QCoro::Task<DbResult<bool>> cancelOrder(QString orderId, QString, bool, bool) override
    {
        // Recorded before the failure is looked at, so a cancel that fails still counts as an
        // attempt.
        cancelled << orderId;
        if (cancelFailure)
            co_return *cancelFailure;
        // The row is marked CancelByPos and not deleted. An order closed this way is therefore
        // still found by a COUNT on OrderTable, which is why the merge cases expect an emptied
        // placed order to keep its row.
        auto closed = DatabaseHelper::instance().execute(QStringLiteral("UPDATE OrderTable SET orderStatus = 'CancelByPos' WHERE orderId = ?"),
                                                         {orderId});
        co_await std::move(closed);
        co_return true;
    }
};

// Fixture with a cart wired to the counting sync, a visible window with a navigator, a store that
// serves dine-in, and an employee who may delete orders. The helpers write rows directly with SQL,
// so a test can build states, such as a void or paid order, without going through the screens.
class OrderTools : public TablesFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so its database and controller are there
        // for the whole life of what is added here.
        TablesFixture::SetUp();
        // Shared between the fixture and the cart's ports: the cart calls it while the test reads
        // its lists and sets its failure.
        sync = std::make_shared<CountingSync>();
        CartPorts ports;
        ports.orderSync = sync;
        ports.kitchenDisplay = displays;
        cart = &test::installCart(ports);
        records::venue::RestaurentDetailModel detail;
        // Individual tests switch these flags: the administrator notice test turns dineIn off
        // again, on a copy that it sets back into the cart.
        detail.dineIn = true;
        detail.dineInPostPaid = true;
        detail.takeAwayPostPaid = true;
        cart->restaurantDetail.set(detail);
        window = test::navigatorWindow(navigator);
        window->resize(1280, 720);
        // The window must really be shown, because button() skips widgets that are not visible and
        // would find nothing in a hidden window.
        window->show();
        // Screens take the window's size as they are built: wait until the window has it.
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return window->width() == 1280; }));
        signInAs(R"({"uuid": "emp-1", "drawerAccess": ["deleteOrder"]})");
    }
    void TearDown() override
    {
        // The window goes first, so that its screens and dialogs are destroyed while the cart and
        // the sign-in they were built with still exist.
        window.reset();
        // Installing a cart without ports replaces the one from SetUp, so the next test does not
        // inherit the counting sync. The cart pointer must not be used after this.
        test::installCart();
        test::logins().current().employees.set({});
        // Objects queued with deleteLater are destroyed here, for any receiver since the first
        // argument is null. Otherwise they could outlive the state that the base tears down next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TablesFixture::TearDown();
    }
    // Signs in by two steps that belong together: the record goes into the employee list and its
    // uuid into the session. The JSON passes through the app's own reader, so a test can vary the
    // shape of drawerAccess or leave it out.
    void signInAs(const char* employee)
    {
        const auto record = RestaurentEmployeList::fromJson(nlohmann::ordered_json::parse(employee));
        test::logins().current().employees.set({record});
        Session::instance().employeeUuid = record.uuid.value_or(QString());
    }
    // Blocks until the statement is done. A failed ASSERT returns from this helper alone, not from
    // the test calling it, so the test carries on after the reported failure.
    void exec(const QString& sql, const DbArgs& args = {})
    {
        auto done = QCoro::waitFor(DatabaseHelper::instance().execute(sql, args));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString() << " " << sql.toStdString();
    }
    // createdAt decides the place in the open order list: with 2000 against the default 1000 the
    // order comes first. The total starts at 0, and sno is the id in capitals, so "src" gets
    // "SRC".
    void order(const QString& id, const QString& type, const QString& status = QStringLiteral("Preparing"),
               const QString& createdAt = QStringLiteral("1000"))
    {
        exec(QStringLiteral("INSERT INTO OrderTable (orderId, tableUuid, orderStatus, createdAt, orderType, sno, orderTotal) "
                            "VALUES (?, 't1', ?, ?, ?, ?, 0)"),
             {id, status, createdAt, type, id.toUpper()});
    }
    // A line with one option row and one tax row per given title; placed lines carry a punch time.
    qint64 line(const QString& orderId, const QString& local, const QString& title, bool placed, qint64 quantity = 1,
                QStringList taxes = {QStringLiteral("GST")}, QString deleteFlag = QStringLiteral("false"))
    {
        exec(QStringLiteral("INSERT INTO OrderItemTable (localItemId, orderId, itemTitle, quantity, itemPrice, punchAt, "
                            "itemSequenceNo, deleteFlag) VALUES (?, ?, ?, ?, 10.0, ?, 0, ?)"),
             {local, orderId, title, quantity, placed ? QStringLiteral("500") : QString(), deleteFlag});
        // The database assigns itemId, so it is read back through the local id. Local ids must
        // therefore be unique among the rows present, or the id of another line could be returned.
        const qint64 id = cell(QStringLiteral("SELECT itemId FROM OrderItemTable WHERE localItemId = ?"), {local}).toString().toLongLong();
        exec(QStringLiteral("INSERT INTO ItemCustomizationTable (itemId, localItemId, optionItems) VALUES (?, ?, '[]')"), {id, local});
        // Each title adds a tax of 1.5 with the lower-case title as its uuid: GST and City give
        // two rows, "gst" and "city", 3.0 together. An empty list gives a line without taxes.
        for (const QString& tax : taxes)
            exec(QStringLiteral("INSERT INTO ItemTaxTable (itemId, localItemId, taxUuid, taxTitle, taxAmount) VALUES (?, ?, ?, ?, 1.5)"),
                 {id, local, tax.toLower(), tax});
        return id;
    }
    // Writes the settlement row alone and leaves the order's status as it is, so a test can have
    // an open order that has already taken payment.
    void payment(const QString& orderId, double amount, const QString& status, const QString& type = QStringLiteral("Card"))
    {
        exec(QStringLiteral("INSERT INTO OrderBillSettlement (orderId, amount, paymentStatus, settlementType) VALUES (?, ?, ?, ?)"),
             {orderId, amount, status, type});
    }
    // Every row of the order tables, as text, to compare before and after.
    QStringList snapshot()
    {
        // Each row becomes one text of table name and column=value pairs. Comparing two snapshots
        // thus notices an added row, a missing row or a change in a single column, without naming
        // the columns.
        QStringList out;
        for (const char* table : {"OrderTable", "OrderItemTable", "ItemCustomizationTable", "ItemTaxTable", "OrderTaxTable"}) {
            auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), {}));
            EXPECT_TRUE(rows.ok());
            for (const DbRow& row : *rows) {
                QStringList cells;
                for (const auto& [column, value] : row.cells())
                    cells << column + QLatin1Char('=') + value.toString();
                out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char(','));
            }
        }
        return out;
    }
    // Goes through text to a number, and a text that is not a number reads as 0.
    int count(const QString& sql, const DbArgs& args = {}) { return cell(sql, args).toString().toInt(); }
    // Pairs ids and new local ids by position. The new id is built from the old item id, so item 5
    // is found in the target as "new-5". The default time 777 differs from the punch time 500 that
    // line() writes, which tells moved lines from those already there.
    data::MergeRequest request(const QString& source, const QString& target, QList<qint64> ids, qint64 time = 777)
    {
        data::MergeRequest r;
        r.sourceOrderId = source;
        r.targetOrderId = target;
        r.itemIds = ids;
        for (qint64 id : ids)
            r.newLocalItemIds << QStringLiteral("new-%1").arg(id);
        r.mergeTime = time;
        return r;
    }
    bool toastShown(const QString& text) const
    {
        // A toast may sit on the test's window or on the one the toast host picks, so both are
        // searched.
        return ToastHost::visibleToasts(window.get()).contains(text) || ToastHost::visibleToasts(ToastHost::window()).contains(text);
    }
    // Searches the whole widget tree for an exact text, spaces and arrows included. Null means no
    // visible match, and tests use that to check that a button has gone.
    QAbstractButton* button(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // Works on the same database instance as exec() and cell(), so it sees rows written by the
    // helpers and its results can be read back with plain SQL.
    data::CartLineRepository repository{DatabaseHelper::instance()};
    CustomerController customers;  // the order's customer form, as the start builds it
    CustomerRequestService requests;
    std::shared_ptr<kds::KdsDisplayPort> displays = std::make_shared<kds::KdsDisplayPort>();  // the till's own link
    std::shared_ptr<CountingSync> sync;
    // Set in SetUp and valid until TearDown installs another cart.
    MenuListController* cart = nullptr;  // the cart as the start builds it (with the counting sync)
    std::unique_ptr<QWidget> window;
    // Filled by navigatorWindow in SetUp, together with the window that shows its screens.
    Navigator* navigator = nullptr;
};

}  // namespace

// Needs no fixture: the answer depends on the row, the store's settings and the paid flag passed
// in, with no database involved.
TEST(MergeRules, WhoMayTakePartInAMerge)
{
    records::venue::RestaurentDetailModel store;
    // Takeaway is the one type switched off here, so its refusal beside the accepted delivery
    // order shows that each type follows its own post-paid flag.
    store.dineInPostPaid = true;
    store.takeAwayPostPaid = false;
    store.deliveryPostPaid = true;
    const struct {
        const char* type;
        const char* provider;
        bool paid;
        bool allowed;
    } cases[] = {
        {"DineIn", "", false, true},
        {"DineIn", "", true, false},           // a payment taken
        {"DineIn", "  UberEats ", false, false},  // an outside platform's order
        {"DineIn", "   ", false, true},         // a blank provider is none
        {"TakeAway", "", false, false},        // takeaway not post-paid here
        {"HomeDelivery", "", false, true},
        {"Counter", "", false, false},
        {"", "", false, false},
    };
    for (const auto& c : cases) {
        const OrderRow row{{QStringLiteral("orderType"), QString::fromLatin1(c.type)},
                           {QStringLiteral("deliveryProvider"), QString::fromLatin1(c.provider)}};
        EXPECT_EQ(MergeOrderDialog::canMergeOrder(row, store, c.paid), c.allowed) << c.type << " '" << c.provider << "' " << c.paid;
    }
    // orderId1 wins over sno when both are there. Without it the sno is used, and the number 4
    // becomes the text "4".
    EXPECT_EQ(MergeOrderDialog::orderLabel({{QStringLiteral("orderId1"), QStringLiteral("S-9")}, {QStringLiteral("sno"), 4}}),
              QStringLiteral("S-9"));
    EXPECT_EQ(MergeOrderDialog::orderLabel({{QStringLiteral("sno"), 4}}), QStringLiteral("4"));
}

TEST_F(OrderTools, MergedLinesMoveWholeWithTheirOptionsAndTaxesAndNothingIsLeftBehind)
{
    order(QStringLiteral("src"), QStringLiteral("DineIn"));
    order(QStringLiteral("dst"), QStringLiteral("DineIn"));
    // Quantity 3 and two taxes make a partial move visible: a merge that split the quantity or
    // took one tax row would fail the counts below.
    const qint64 placed = line(QStringLiteral("src"), QStringLiteral("l-placed"), QStringLiteral("Steak"), true, 3,
                               {QStringLiteral("GST"), QStringLiteral("City")});
    const qint64 fresh = line(QStringLiteral("src"), QStringLiteral("l-fresh"), QStringLiteral("Chips"), false);
    line(QStringLiteral("src"), QStringLiteral("l-void"), QStringLiteral("Soup"), true, 1, {}, QStringLiteral("true"));
    line(QStringLiteral("dst"), QStringLiteral("l-own"), QStringLiteral("Beer"), true);

    // The ids are passed in the reverse of the order in which the lines were stored, so the merge
    // must go by id and not by position.
    auto merged = QCoro::waitFor(repository.mergeLines(request(QStringLiteral("src"), QStringLiteral("dst"), {fresh, placed})));
    ASSERT_TRUE(merged) << merged.error().message.toStdString();
    EXPECT_EQ(merged->moved, 2);
    EXPECT_TRUE(merged->voidedInSource);
    // The source counts as emptied although two rows stay in it: Soup was void before and Steak
    // becomes void, and void lines are not live ones.
    EXPECT_TRUE(merged->sourceEmptied);

    // The target: its own line and the two moved ones, whole, placed at the merge time.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'dst' AND deleteFlag = 'false'")), 3);
    EXPECT_EQ(cell(QStringLiteral("SELECT quantity FROM OrderItemTable WHERE localItemId = ?"), {QStringLiteral("new-%1").arg(placed)}).toString(),
              QStringLiteral("3"));
    // Chips had no punch time and Steak had 500; both now carry 777. Beer keeps its 500, so the
    // count is 2 and not 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'dst' AND punchAt = '777'")), 2);
    // Steak arrives with both GST and City under its new local id, while the check on the source
    // further down finds none left there.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ItemTaxTable WHERE localItemId = ?"), {QStringLiteral("new-%1").arg(placed)}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ItemCustomizationTable WHERE localItemId = ?"), {QStringLiteral("new-%1").arg(fresh)}),
              1);
    // The source: the placed line stays as a void without taxes; the unplaced one is gone with
    // its options and taxes; no live line is left.
    EXPECT_EQ(cell(QStringLiteral("SELECT deleteFlag FROM OrderItemTable WHERE itemId = ?"), {placed}).toString(), QStringLiteral("true"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ItemTaxTable WHERE itemId = ?"), {placed}), 0);
    // Chips was never placed, so its row is removed outright, unlike Steak, which stays behind as
    // a void.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE itemId = ?"), {fresh}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'src' AND deleteFlag != 'true'")), 0);
    // No option or tax row without its line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ItemCustomizationTable c WHERE NOT EXISTS "
                                   "(SELECT 1 FROM OrderItemTable i WHERE i.itemId = c.itemId)")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ItemTaxTable t WHERE NOT EXISTS "
                                   "(SELECT 1 FROM OrderItemTable i WHERE i.itemId = t.itemId)")),
              0);
    // Every moved line is live in exactly one order; the totals follow the lines.
    for (const char* title : {"Steak", "Chips"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE itemTitle = ? AND deleteFlag != 'true'"),
                        {QString::fromLatin1(title)}),
                  1)
            << title;
    EXPECT_EQ(cell(QStringLiteral("SELECT orderTotal FROM OrderTable WHERE orderId = 'src'")).toString().toDouble(), 0.0);
    // Steak at 3 x 10, Chips at 10 and Beer at 10 come to 50 before tax. Asking for more than 30
    // shows that more than the Steak line was added up, and leaves open how tax enters the total.
    EXPECT_GT(cell(QStringLiteral("SELECT orderTotal FROM OrderTable WHERE orderId = 'dst'")).toString().toDouble(), 30.0);
}

TEST_F(OrderTools, ARefusedOrFailedMergeLeavesBothOrdersAsTheyWere)
{
    order(QStringLiteral("src"), QStringLiteral("DineIn"));
    order(QStringLiteral("dst"), QStringLiteral("DineIn"));
    order(QStringLiteral("done"), QStringLiteral("DineIn"), QStringLiteral("Delivered"));
    order(QStringLiteral("paid"), QStringLiteral("DineIn"));
    // A settled card payment blocks a merge, and so does the pending Account settlement below: an
    // amount charged to an account counts as payment taken even though its status is not Success.
    payment(QStringLiteral("paid"), 5.0, QStringLiteral("Success"));
    order(QStringLiteral("tab"), QStringLiteral("DineIn"));
    payment(QStringLiteral("tab"), 8.0, QStringLiteral("Pending"), QStringLiteral("Account"));
    const qint64 first = line(QStringLiteral("src"), QStringLiteral("a"), QStringLiteral("Steak"), true);
    const qint64 voided = line(QStringLiteral("src"), QStringLiteral("b"), QStringLiteral("Soup"), true, 1, {}, QStringLiteral("true"));
    // Belongs to the target already, so a request that names it as a line of the source must be
    // refused.
    const qint64 elsewhere = line(QStringLiteral("dst"), QStringLiteral("c"), QStringLiteral("Beer"), true);
    // Taken once, after the setup and before the first merge. The cases share it, so a change made
    // by one refusal also shows up in the cases after it.
    const QStringList before = snapshot();
    // The messages also tell which check answers first. The paid source is asked for a line that
    // belongs to "src", yet the refusal is about payment, so payment is checked before the lines.
    // An order that does not exist gets the same message as a closed one.
    const struct {
        const char* name;
        data::MergeRequest request;
        QString message;
    } cases[] = {
        {"into itself", request(QStringLiteral("src"), QStringLiteral("src"), {first}), QStringLiteral("An order cannot be merged into itself")},
        {"into a closed order", request(QStringLiteral("src"), QStringLiteral("done"), {first}), QStringLiteral("The chosen order is no longer open")},
        {"into a paid order", request(QStringLiteral("src"), QStringLiteral("paid"), {first}),
         QStringLiteral("An order that has taken payment can't be merged")},
        {"into an order charged to an account", request(QStringLiteral("src"), QStringLiteral("tab"), {first}),
         QStringLiteral("An order that has taken payment can't be merged")},
        {"from a paid order", request(QStringLiteral("paid"), QStringLiteral("dst"), {first}),
         QStringLiteral("An order that has taken payment can't be merged")},
        {"into an order that is gone", request(QStringLiteral("src"), QStringLiteral("gone"), {first}),
         QStringLiteral("The chosen order is no longer open")},
        {"nothing chosen", request(QStringLiteral("src"), QStringLiteral("dst"), {}), QStringLiteral("Move at least one item")},
        // Half-way: the first line moves, the second was voided meanwhile: all of it rolls back.
        {"a line voided meanwhile", request(QStringLiteral("src"), QStringLiteral("dst"), {first, voided}),
         QStringLiteral("An item of this order changed meanwhile. Nothing was merged.")},
        // A line another till moved into the target first.
        {"a line of another order", request(QStringLiteral("src"), QStringLiteral("dst"), {first, elsewhere}),
         QStringLiteral("An item of this order changed meanwhile. Nothing was merged.")},
    };
    for (const auto& c : cases) {
        auto merged = QCoro::waitFor(repository.mergeLines(c.request));
        // Must be an ASSERT, because the next lines read the error, which exists only when the
        // merge failed.
        ASSERT_FALSE(merged) << c.name;
        EXPECT_EQ(merged.error().code, data::kMergeRefused) << c.name;
        EXPECT_EQ(merged.error().message, c.message) << c.name;
        // Matters most for the last two cases, where the first line is valid: had its move been
        // kept when the second failed, the snapshots would differ.
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

TEST_F(OrderTools, AfterTheMergeEachOrderIsUploadedOnceAndAnEmptiedOrderIsClosedOnce)
{
    // Three outcomes for the source: lines remain, so it is uploaded too; nothing remains and
    // nothing was placed, so its row is deleted without a cancel; nothing remains but lines were
    // placed, so it is cancelled through the sync.
    const struct {
        const char* name;
        bool placedSource;
        bool moveAll;
        QStringList uploaded;
        QStringList cancelled;
        bool sourceRowKept;
        QString toast;
    } cases[] = {
        {"part of it", true, false, {QStringLiteral("dst"), QStringLiteral("src")}, {}, true, QStringLiteral("Order merged successfully")},
        {"all of an unplaced order", false, true, {QStringLiteral("dst")}, {}, false,
         QStringLiteral("Order merged. The emptied order was deleted.")},
        {"all of a placed order", true, true, {QStringLiteral("dst")}, {QStringLiteral("src")}, true,
         QStringLiteral("Order merged. The emptied order was deleted.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same order and local ids. Rows left from the pass before would make
        // line() read back the wrong itemId and spoil the counts.
        exec(QStringLiteral("DELETE FROM OrderTable"));
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        sync->uploaded.clear();
        sync->cancelled.clear();
        order(QStringLiteral("src"), QStringLiteral("DineIn"));
        order(QStringLiteral("dst"), QStringLiteral("DineIn"));
        const qint64 a = line(QStringLiteral("src"), QStringLiteral("a"), QStringLiteral("Steak"), c.placedSource);
        const qint64 b = line(QStringLiteral("src"), QStringLiteral("b"), QStringLiteral("Chips"), c.placedSource);
        // A staged line needs no more than its itemId here. Steak is staged in every case, and
        // Chips joins it when the whole order is to move.
        QList<QVariantMap> staged{{{QStringLiteral("itemId"), a}}};
        if (c.moveAll)
            staged << QVariantMap{{QStringLiteral("itemId"), b}};
        // Runs what follows a submit without opening the dialog, so the result, the uploads and
        // the cancels can be checked directly.
        const MergeResult result = QCoro::waitFor(MergeOrderDialog::applyMerge(window.get(), staged, QStringLiteral("src"),
                                                                               QStringLiteral("dst"), tabrune::test::cart(),
                                                                               controller));
        EXPECT_TRUE(result.merged);
        EXPECT_EQ(result.message, c.toast);
        // The order of the ids counts: the target is uploaded before the source. An emptied source
        // is missing from this list, since it is removed and not uploaded.
        EXPECT_EQ(sync->uploaded, c.uploaded);
        EXPECT_EQ(sync->cancelled, c.cancelled);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'src'")), c.sourceRowKept ? 1 : 0);
        // Lets pending events run first, so that a progress overlay on its way out has finished
        // before the topmost route is looked at.
        QCoreApplication::processEvents();
        DialogRoute* left = DialogRoute::topmost(window.get());
        EXPECT_TRUE(!left || left->isFinished()) << "the progress overlay closed";
    }
}

// The order that received the lines tells its kitchen displays of them with its own guest; the
// source, whose placed lines stay as voids, tells them which to strike.
TEST_F(OrderTools, AMergeSendsTheReceivingOrderToTheDisplaysWithItsOwnGuest)
{
    order(QStringLiteral("src"), QStringLiteral("DineIn"));
    order(QStringLiteral("dst"), QStringLiteral("DineIn"));
    // The target's guest is stored in its row. The cart is then given a different open order and
    // guest, so a payload filled from the cart would carry "Someone Else" and fail.
    exec(QStringLiteral("UPDATE OrderTable SET customerName = 'Ngaio', mobileNumber = '0211' WHERE orderId = 'dst'"));
    cart->orderId.set(QStringLiteral("other-open-order"));
    cart->customerName.set(QStringLiteral("Someone Else"));
    cart->mobileNumber.set(QStringLiteral("0999"));
    test::ScriptedHttpServer kitchen;  // a kitchen display on loopback
    // The path is answered with 200 and an empty object, so a post counts as delivered, and the
    // server keeps each request for the checks below.
    kitchen.on("POST", "/receive-data", test::ScriptedResponse::json(200, "{}"));
    cart->kdsDevices.set({QStringLiteral("127.0.0.1:%1").arg(kitchen.port())});
    // Both lines are placed but one is staged, so the source keeps a live line. It is then updated
    // on the displays and not removed.
    const qint64 a = line(QStringLiteral("src"), QStringLiteral("a"), QStringLiteral("Steak"), true);
    line(QStringLiteral("src"), QStringLiteral("b"), QStringLiteral("Chips"), true);
    const MergeResult result = QCoro::waitFor(MergeOrderDialog::applyMerge(
        window.get(), {{{QStringLiteral("itemId"), a}}}, QStringLiteral("src"), QStringLiteral("dst"), tabrune::test::cart(), controller));
    ASSERT_TRUE(result.merged);
    const QList<test::RecordedRequest> posted = kitchen.requestsTo("POST", "/receive-data");
    // One post for each order, target first and source second. It must be an ASSERT because both
    // entries are indexed below.
    ASSERT_EQ(posted.size(), 2);
    const cartport::Json received = cartport::Json::parse(posted[0].body.toStdString());
    EXPECT_EQ(received["orderId"], "dst");
    EXPECT_EQ(received["customerName"], "Ngaio");
    EXPECT_EQ(received["customerMobile"], "0211");
    // The target had no lines before, so its single entry is the Steak that was moved in.
    ASSERT_EQ(received["itemRequestList"].size(), 1u);
    EXPECT_EQ(received["itemRequestList"][0]["title"], "Steak");
    const cartport::Json left = cartport::Json::parse(posted[1].body.toStdString());
    EXPECT_EQ(left["orderId"], "src");
    // The source still sends two lines: Steak, now flagged as deleted, and Chips, which stayed.
    ASSERT_EQ(left["itemRequestList"].size(), 2u);
    EXPECT_EQ(left["itemRequestList"][0]["deleteFlag"], "true") << "the moved line is struck where it was";
}

// The emptied order cannot be removed: the merge stops there, staff are shown the failure and
// no success is toasted; the order stays on the till.
TEST_F(OrderTools, AnEmptiedOrderThatCannotBeRemovedEndsTheMergeWithAShownFailure)
{
    order(QStringLiteral("src"), QStringLiteral("DineIn"));
    order(QStringLiteral("dst"), QStringLiteral("DineIn"));
    // A single placed line is moved, so the source ends up empty and goes through cancelOrder,
    // where the failure set below is returned. An unplaced line would be removed without that
    // call.
    const qint64 a = line(QStringLiteral("src"), QStringLiteral("a"), QStringLiteral("Steak"), true);
    sync->cancelFailure = DbError{1, QStringLiteral("disk full")};
    // The counter is shared by the whole process and may not be 0 here, so the test compares with
    // its value before the merge.
    const int shownBefore = AppErrors::failureCount().get();
    const MergeResult result = QCoro::waitFor(MergeOrderDialog::applyMerge(
        window.get(), {{{QStringLiteral("itemId"), a}}}, QStringLiteral("src"), QStringLiteral("dst"), tabrune::test::cart(), controller));
    // The lines have already moved when the removal fails, so merged stays true. sourceRemoved and
    // the message, which is the store's own error text, carry the failure.
    EXPECT_TRUE(result.merged);
    EXPECT_FALSE(result.sourceRemoved);
    EXPECT_EQ(result.message, QStringLiteral("disk full"));
    EXPECT_EQ(AppErrors::failureCount().get(), shownBefore + 1) << "a critical failure shown to staff";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'src'")), 1);
    QCoreApplication::processEvents();
    DialogRoute* left = DialogRoute::topmost(window.get());
    EXPECT_TRUE(!left || left->isFinished()) << "the progress overlay closed";
}

TEST_F(OrderTools, TheMergeDialogStagesLinesAndRefusesAnEmptySubmit)
{
    const OrderRow source{{QStringLiteral("orderId"), QStringLiteral("src")}, {QStringLiteral("sno"), QStringLiteral("12")}};
    // Chips has no quantity on purpose of the data shape: a line may come without one, while
    // Steak's 3 shows up as "x3" in its button texts.
    const QList<QVariantMap> lines{{{QStringLiteral("itemId"), 1}, {QStringLiteral("localItemId"), QStringLiteral("a")},
                                    {QStringLiteral("itemTitle"), QStringLiteral("Steak")}, {QStringLiteral("quantity"), 3}},
                                   {{QStringLiteral("itemId"), 2}, {QStringLiteral("localItemId"), QStringLiteral("b")},
                                    {QStringLiteral("itemTitle"), QStringLiteral("Chips")}}};
    // The list runs from newest to oldest, and the body preselects its first entry. The second has
    // an orderId1, so its button reads "#S-7" and not a sno.
    QList<MergeOrderBody::Candidate> candidates{
        {{{QStringLiteral("orderId"), QStringLiteral("new")}, {QStringLiteral("sno"), QStringLiteral("20")}}, {}},
        {{{QStringLiteral("orderId"), QStringLiteral("old")}, {QStringLiteral("orderId1"), QStringLiteral("S-7")}}, {}}};
    // Held in a QPointer because a closed route may be deleted. The last check therefore accepts
    // either a null pointer or a finished route.
    QPointer<DialogRoute> route =
        MergeOrderDialog::open(window.get(), source, lines, candidates, tabrune::test::cart(), controller);
    ASSERT_TRUE(route);
    auto* body = route->findChild<MergeOrderBody*>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->selectedTarget(), QStringLiteral("new")) << "the newest candidate first";
    // Nothing is staged yet, so the submit is answered with a toast and the dialog stays open for
    // another try.
    QTest::mouseClick(button(route, QStringLiteral("Submit")), Qt::LeftButton);
    EXPECT_TRUE(toastShown(QStringLiteral("Move at least one item")));
    EXPECT_FALSE(route->isFinished());

    ASSERT_NE(button(route, QStringLiteral("All  →")), nullptr);
    QTest::mouseClick(button(route, QStringLiteral("All  →")), Qt::LeftButton);
    // Staging changes which buttons exist, so events are run and buttons are looked up again
    // before each click instead of being kept in a variable.
    QCoreApplication::processEvents();
    EXPECT_EQ(body->staged(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(button(route, QStringLiteral("All  →")), nullptr) << "nothing left to stage";
    ASSERT_NE(button(route, QStringLiteral("←  Steak  x3")), nullptr);
    // Clicking a staged line takes it back whole, quantity 3 included. It returns under its old
    // number 1 and the "All" button appears again, since there is something left to stage.
    QTest::mouseClick(button(route, QStringLiteral("←  Steak  x3")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(body->staged(), (QStringList{QStringLiteral("b")}));
    EXPECT_NE(button(route, QStringLiteral("All  →")), nullptr);
    EXPECT_NE(button(route, QStringLiteral("1. Steak  x3   →")), nullptr);
    QTest::mouseClick(button(route, QStringLiteral("#S-7")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(body->selectedTarget(), QStringLiteral("old"));
    EXPECT_EQ(body->staged(), (QStringList{QStringLiteral("b")})) << "choosing a target keeps what is staged";
    QTest::mouseClick(button(route, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_TRUE(!route || route->isFinished());
}

// Checks one right in four places: the rule itself, the confirmation box, the home screen's offers
// and the final yes. They must agree for each role.
TEST_F(OrderTools, OnlyStaffWithTheDeleteRightCanDeleteAnOrderOnAnyScreen)
{
    order(QStringLiteral("o-1"), QStringLiteral("DineIn"));
    // The right may come as a list of names or as a map of flags. An empty list denies, while a
    // missing drawerAccess allows, so the two must not be treated alike when the record is read.
    const struct {
        const char* employee;  // nullptr: nobody signed in
        bool allowed;
    } roles[] = {
        {R"({"uuid": "mgr", "drawerAccess": ["deleteOrder", "refund"]})", true},
        {R"({"uuid": "mgr", "drawerAccess": {"deleteOrder": true}})", true},
        {R"({"uuid": "waiter", "drawerAccess": ["refund", "discount"]})", false},
        {R"({"uuid": "waiter", "drawerAccess": {"deleteOrder": false}})", false},
        {R"({"uuid": "waiter", "drawerAccess": []})", false},
        {R"({"uuid": "waiter"})", true},  // a back office that sends no rights restricts nobody
        {nullptr, true},
    };
    for (const auto& role : roles) {
        SCOPED_TRACE(role.employee ? role.employee : "nobody");
        if (role.employee) {
            signInAs(role.employee);
        } else {
            // Both the list and the session's uuid are cleared; with one of them left, someone
            // would still be half signed in.
            test::logins().current().employees.set({});
            Session::instance().employeeUuid = QString();
        }
        sync->cancelled.clear();
        EXPECT_EQ(order_entry::mayDeleteOrders(), role.allowed);
        // The order screen's box and the home screen's cards and panels all ask the same rule.
        QPointer<DialogRoute> box = order_entry::OrderDeleteService::showDeleteConfirmation(window.get(), *cart, QStringLiteral("o-1"));
        EXPECT_EQ(box != nullptr, role.allowed);
        if (box)
            box->dismiss();
        QCoreApplication::processEvents();
        for (const bool phone : {false, true}) {
            // With startOnShow off and the screen never pushed or shown, the test just asks its
            // actions what they would offer.
            HomeScreen screen(HomeScreen::Options{.phone = phone, .startOnShow = false}, test::homeServicesFor(controller, requests, customers));
            const OrderRow zero{{QStringLiteral("orderId"), QStringLiteral("o-1")}, {QStringLiteral("orderTotal"), 0.0}};
            const OrderRow full{{QStringLiteral("orderId"), QStringLiteral("o-1")}, {QStringLiteral("orderTotal"), 12.5}};
            EXPECT_EQ(screen.actions().offersDelete(zero), role.allowed) << phone;
            // A phone offers deletion for an order of total 0 but not for one of 12.5; the larger
            // layout offers both. Without the right neither is offered.
            EXPECT_EQ(screen.actions().offersDelete(full), role.allowed && !phone) << phone;
        }
        // Even a box that is open already deletes nothing once the right is gone.
        order_entry::DeleteOrderOptions quiet;
        // Replaces the steps after a deletion with nothing, so the result and the recorded cancel
        // are all that is left to check.
        quiet.afterDelete = [](bool) {};
        // The yes is called directly, without a box, so the right has to be checked again at this
        // point. The order was already cancelled by the first role, yet later allowed roles still
        // record one cancel, because the sync notes the id each time.
        const bool deleted = QCoro::waitFor(order_entry::OrderDeleteService::onYes({}, cart, QStringLiteral("o-1"), quiet));
        EXPECT_EQ(deleted, role.allowed);
        EXPECT_EQ(sync->cancelled.size(), role.allowed ? 1 : 0);
    }
}

// A table tapped in a store without dine-in opens no order: the notice to contact the admin.
TEST_F(OrderTools, ATableTappedWithoutDineInShowsTheAdministratorNotice)
{
    // Changed on a copy and set back, so the rest of the store's settings from SetUp stay the
    // same.
    records::venue::RestaurentDetailModel detail = cart->restaurantDetail.get();
    detail.dineIn = false;
    cart->restaurantDetail.set(detail);
    HomeScreen* screen = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false},
                                        test::homeServicesFor(controller, requests, customers));
    navigator->push(screen, routes::home);
    QCoreApplication::processEvents();
    screen->actions().tableTapped(tables::FloorTableList{});
    QWidget* box = DialogRoute::topmost(window.get());
    ASSERT_NE(box, nullptr);
    auto* title = box->findChild<TextBox*>(QStringLiteral("boxTitle"));
    auto* text = box->findChild<TextBox*>(QStringLiteral("boxText"));
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->text(), QStringLiteral("TabRune"));
    EXPECT_EQ(text->text(), QStringLiteral("Please contact administrator"));
    // The refusal must come before the order type is set; otherwise the cart would be left in the
    // middle of a dine-in order that was never opened.
    EXPECT_EQ(cart->orderType.get(), QString()) << "no order type is chosen";
}

TEST_F(OrderTools, TheHomeCardDeletesTakesTheOrderOffTheListAndReadsTheListsAgain)
{
    // The later creation time puts o-1 ahead of o-2, so the front of the list is the order to
    // delete.
    order(QStringLiteral("o-1"), QStringLiteral("DineIn"), QStringLiteral("Preparing"), QStringLiteral("2000"));
    order(QStringLiteral("o-2"), QStringLiteral("DineIn"));
    (void)QCoro::waitFor(controller.printAllOrders());
    HomeScreen* screen = new HomeScreen(HomeScreen::Options{.phone = false, .startOnShow = false},
                                        test::homeServicesFor(controller, requests, customers));
    navigator->push(screen, routes::home);
    QCoreApplication::processEvents();
    // A copy, not a reference: deleting the order changes the list that the row came from.
    OrderRow first = controller.openOrders.get().front();
    ASSERT_EQ(first.value(QStringLiteral("orderId")).toString(), QStringLiteral("o-1"));
    // The cart's own open order took lines moved out of it: only the order screen's deletion
    // prints their tickets, a card's deletion leaves them to the order screen.
    cart->movedToOrderIds = {QStringLiteral("o-9")};
    // Installed before the deletion, so the delayed reading of the lists runs on this clock and
    // happens when the test advances it.
    test::ManualClock clock;
    clock.install();
    screen->actions().deleteOrder(first);
    QWidget* box = DialogRoute::topmost(window.get());
    ASSERT_NE(box, nullptr);
    auto* title = box->findChild<TextBox*>(QStringLiteral("boxTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Delete this order? No items available.")) << "the card's own question";
    QTest::mouseClick(button(box, QStringLiteral("OK")), Qt::LeftButton);
    // The deletion goes on after the click returns, so the test waits until the cancel is recorded
    // before it looks at the list.
    ASSERT_TRUE(test::waitUntil([&] { return sync->cancelled == QStringList{QStringLiteral("o-1")}; }));
    // From two orders to one while the manual clock has not moved, so the row was taken off
    // directly and not by the later reading.
    EXPECT_EQ(controller.openOrders.get().size(), 1) << "off the list at once";
    EXPECT_EQ(navigator->top(), screen) << "the home screen stays";
    EXPECT_EQ(cart->movedToOrderIds, QSet<QString>{QStringLiteral("o-9")});
    cart->movedToOrderIds.clear();
    // The lists are read again 1.5 s after the deletion, not at once: an order stored meanwhile
    // shows only then.
    order(QStringLiteral("o-3"), QStringLiteral("DineIn"));
    auto listed = [&] {
        for (const OrderRow& row : controller.openOrders.get())
            if (row.value(QStringLiteral("orderId")).toString() == QLatin1String("o-3"))
                return true;
        return false;
    };
    clock.advance(1499);
    // The condition is never true, so this runs events for 50 ms. A list read too early would get
    // the time to arrive and be caught by the check below.
    test::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(listed()) << "not before 1.5 s";
    // 1499 + 1 makes exactly the 1500 ms of the delay.
    clock.advance(1);
    EXPECT_TRUE(test::waitUntil(listed)) << "read again after 1.5 s";
}

TEST(TaxBreakdown, GroupsByTitleInFirstSeenOrderAndSumsWhatIsThere)
{
    // Amounts are handed over as text. An empty QString still makes a valid QVariant, so Soda's
    // amount arrives as an empty text and not as an empty DbValue.
    auto row = [](const char* item, const char* title, const QVariant& amount) {
        return DbRow({{QStringLiteral("itemTitle"), DbValue(QString::fromLatin1(item))},
                      {QStringLiteral("taxTitle"), DbValue(QString::fromLatin1(title))},
                      {QStringLiteral("taxAmount"), amount.isValid() ? DbValue(amount.toString()) : DbValue()}});
    };
    const DbRows rows{row("Steak", "GST", 1.5), row("Steak", "City", 0.25), row("Chips", "GST", 0.75), row("Soda", "GST", QString()),
                      row("Water", "", 0.1)};
    const order_entry::TaxBreakdown b = order_entry::taxBreakdownOf(rows);
    ASSERT_EQ(b.groups.size(), 3);
    EXPECT_EQ(b.groups[0].title, QStringLiteral("GST"));
    // Steak, Chips and Soda make three rows. Soda has no amount, so it is listed but adds nothing:
    // 1.5 + 0.75 = 2.25.
    EXPECT_EQ(b.groups[0].rows.size(), 3);
    EXPECT_DOUBLE_EQ(b.groups[0].total, 2.25);
    EXPECT_EQ(b.groups[1].title, QStringLiteral("City"));
    // Water's tax has no title, so it is grouped under a fixed name instead of being dropped, and
    // its 0.1 still counts in the total.
    EXPECT_EQ(b.groups[2].title, QStringLiteral("Untitled tax"));
    // 2.25 + 0.25 + 0.1 = 2.6. The tolerance is needed because 0.1 has no exact binary form.
    EXPECT_NEAR(b.total, 2.6, 1e-9);
    const order_entry::TaxBreakdown none = order_entry::taxBreakdownOf({});
    EXPECT_TRUE(none.groups.isEmpty());
    EXPECT_EQ(none.total, 0.0);
}

TEST_F(OrderTools, TheTaxDialogLeavesOutVoidedLinesAndShowsZeroWithoutTaxes)
{
    order(QStringLiteral("o-1"), QStringLiteral("DineIn"));
    line(QStringLiteral("o-1"), QStringLiteral("a"), QStringLiteral("Steak"), true, 1, {QStringLiteral("GST")});
    line(QStringLiteral("o-1"), QStringLiteral("b"), QStringLiteral("Chips"), true, 1, {QStringLiteral("GST")});
    line(QStringLiteral("o-1"), QStringLiteral("c"), QStringLiteral("Soup"), true, 1, {QStringLiteral("GST")}, QStringLiteral("true"));
    // The wait ends once the dialog is up, not when it is closed, so its labels can be read
    // straight afterwards.
    QCoro::waitFor(order_entry::TaxInfoDialog::show(window.get(), QStringLiteral("o-1"), QStringLiteral("$")));
    QWidget* dialog = DialogRoute::topmost(window.get());
    ASSERT_NE(dialog, nullptr);
    QStringList amounts;
    for (QLabel* l : dialog->findChildren<QLabel*>(QStringLiteral("taxRowAmount")))
        amounts << l->text();
    // Steak and Chips at 1.50 each, then the GST group's 3.00 and the overall 3.00. Had the voided
    // Soup been counted, there would be a third 1.50 and totals of 4.50.
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("$1.50"), QStringLiteral("$1.50"), QStringLiteral("$3.00"), QStringLiteral("$3.00")}));
    // Closed before the next one is opened, so that the topmost route is then the new dialog.
    QTest::mouseClick(button(dialog, QStringLiteral("Ok")), Qt::LeftButton);
    QCoreApplication::processEvents();

    QCoro::waitFor(order_entry::TaxInfoDialog::show(window.get(), QStringLiteral("no-such-order"), QStringLiteral("$")));
    dialog = DialogRoute::topmost(window.get());
    ASSERT_NE(dialog, nullptr);
    amounts.clear();
    for (QLabel* l : dialog->findChildren<QLabel*>(QStringLiteral("taxRowAmount")))
        amounts << l->text();
    // Without tax rows there are no groups, so the overall total is the one amount left, shown as
    // zero and not as a blank.
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("$0.00")}));
}

TEST(HomeCells, ZeroOrdersAndRefusedCovers)
{
    const struct {
        QVariant total;
        bool zero;
    } totals[] = {{0.004, true}, {0.006, false}, {-0.004, false}, {QVariant(), true}, {12.5, false}, {QStringLiteral("abc"), true}};
    // 0.004 counts as zero and 0.006 does not, so the limit lies between them. The rule is not
    // symmetric: -0.004 is not a zero order. A missing total and a text that is no number both
    // count as zero.
    for (const auto& t : totals) {
        QVariantMap row;
        // An invalid QVariant leaves the column out of the row altogether, which is the case of a
        // missing total.
        if (t.total.isValid())
            row.insert(QStringLiteral("orderTotal"), t.total);
        EXPECT_EQ(home::isZeroOrder(row), t.zero) << t.total.toString().toStdString();
    }
    // The text is compared as typed and not as a number: "0" is refused, while "00", "01" and an
    // empty entry pass.
    EXPECT_TRUE(home::coversRefused(QStringLiteral("0")));
    for (const char* taken : {"", "1", "10", "01", "12", "00"})
        EXPECT_FALSE(home::coversRefused(QString::fromLatin1(taken))) << taken;
}
