// The order outbox: which orders wait, and the worker that drains it.
#include "order_sync_fixture.h"
#include "support/held_database.h"

#include "core/di/container.h"
#include "core/network/network_gate.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_store_fixtures.h"
#include "data/repositories/table_repository.h"
#include "data/sync/order_down_sync_queue.h"
#include "features/order_sync/order_down_sync.h"
#include "features/order_sync/order_sync_worker.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include <array>
#include <malloc.h>

using namespace tabrune;
using namespace tabrune::order_sync;
using tabrune::records::logs::OrderSyncFailureKind;
using tabrune::test::BackOfficeStandIn;

namespace {

class OrderOutboxTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        currency();
        // Accepts every order, answering its local id.
        backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest& r) {
            const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
            Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-" + sent.value("localOrderId", std::string())},
                      {"orderSyncedDateTimestamp", 1700000009000}};
            return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy));
        });
    }

    QStringList sentIds()
    {
        QStringList ids;
        for (const auto& r : backOffice.server().requestsTo("POST", kSyncOrder))
            ids << QString::fromStdString(Json::parse(r.body.toStdString(), nullptr, false).value("localOrderId", ""));
        return ids;
    }

    void runCycle(OrderSyncWorker& worker, bool force = false)
    {
        auto done = tabrune::test::start(worker.drainToEnd(force));
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return done.done(); }));
    }

    data::OrderOutboxRepository repo() { return data::OrderOutboxRepository(DatabaseHelper::instance()); }
};

TEST_F(OrderOutboxTest, WhichOrdersWait)
{
    order("finished", "Delivered");                                 // waits whatever its lines
    order("placed", "Ordered");                                      // a placed line, not acknowledged
    line("placed", 1, "P1", 5, 0);
    order("entering", "Ordered");                                    // one line still being entered
    line("entering", 2, "E1", 5, 0);
    line("entering", 3, "E2", 5, 0, {{"punchAt", ""}});
    order("acked", "Ordered");                                       // everything acknowledged
    line("acked", 4, "A1", 5, 0, {{"itemSequenceNo", qint64(1700000000600)}});
    order("voidedOnly", "Ordered");                                  // a voided line counts for nothing
    line("voidedOnly", 5, "V1", 5, 0, {{"deleteFlag", "true"}});
    order("noStatus", "");
    line("noStatus", 6, "N1", 5, 0);
    order("copy", "Ordered");                                        // another till's order as the LAN brought it:
    line("copy", 7, "C1", 5, 0, {{"lanPending", qint64(1)}});        // that till uploads it
    EXPECT_EQ(*QCoro::waitFor(repo().pendingCount()), 2);
    EXPECT_EQ(*QCoro::waitFor(repo().pendingOpenOrderIds()), QStringList{QStringLiteral("placed")});
    // Placing the second line makes the order wait.
    exec(QStringLiteral("UPDATE OrderItemTable SET punchAt = '1' WHERE localItemId = 'E2'"));
    EXPECT_EQ(*QCoro::waitFor(repo().pendingCount()), 3);
    // A line added here to the other till's order: this till uploads the order.
    line("copy", 8, "C2", 5, 0);
    EXPECT_EQ(*QCoro::waitFor(repo().pendingCount()), 4);
}

TEST_F(OrderOutboxTest, FinishedOrdersGoOldestFirstAndAreDeletedOnceAccepted)
{
    order("late", "Delivered", {{"orderSettledDateTime", "300"}});
    order("early", "CancelByPos", {{"orderSettledDateTime", "100"}});
    order("unsettled", "Delivered", {{"orderSettledDateTime", ""}, {"modifiedAt", "200"}});
    order("open", "Ordered");
    line("open", 1, "O1", 5, 0);
    OrderSyncWorker worker({.openOrderIds = [] { return QSet<QString>(); }});
    runCycle(worker);
    EXPECT_EQ(sentIds(), (QStringList{"early", "unsettled", "late", "open"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 1);  // the open order stays
    EXPECT_EQ(scalar("SELECT itemSequenceNo FROM OrderItemTable WHERE localItemId = 'O1'").toInt(), clock.nowMs());
    EXPECT_EQ(worker.pendingCount.get(), 0);
    EXPECT_EQ(worker.lastDrainAt.get(), std::optional<qint64>(clock.nowMs()));
}

// An order download is under way with the back office's copy of an order from before its
// finish reached the back office. The finish is accepted meanwhile: the order leaves the till
// only after the download stored its copy, so the older copy never brings it back open.
TEST_F(OrderOutboxTest, AFinishedOrderLeavesOnlyAfterTheOrderDownloadUnderWay)
{
    order("done", "Delivered", {{"orderId1", "srv-done"}, {"orderSettledDateTime", "100"}});
    line("done", 1, "D1", 5, 0, {{"itemSequenceNo", qint64(1700000000600)}});
    QTimer gate;  // the download's answer
    gate.setSingleShot(true);
    OrderDownSyncQueue::Job download = [&gate]() -> QCoro::Task<> {
        co_await qCoro(&gate, &QTimer::timeout);
        const Json older = tabrune::testing::serverOrder("done", "srv-done", Json::array({tabrune::testing::serverLine("D1", "item-D1", 500)}));
        co_await AppController::storeDownSyncedOrder(older);  // "Accepted", as the back office had it
    };
    OrderDownSyncQueue downloads;
    auto downloading = tabrune::test::start(downloads.run(QStringLiteral("bulk"), std::move(download)));
    OrderSyncWorker worker({.openOrderIds = [] { return QSet<QString>(); }, .downloads = &downloads});
    auto drained = tabrune::test::start(worker.drainToEnd(false));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return backOffice.server().count("POST", kSyncOrder) == 1; }));
    // The accepted answer taken in: the removal waits its turn (or, done at once, the order went).
    ASSERT_TRUE(tabrune::test::waitUntil([&] {
        return downloads.waiting() == 1 || scalar("SELECT COUNT(*) FROM OrderTable").toInt() == 0;
    }));
    gate.start(0);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return drained.done() && downloading.done(); }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'done'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'done'").toInt(), 0);
}

TEST_F(OrderOutboxTest, ARefusedOrderIsHeldBackSixtyThenThreeHundredSeconds)
{
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest&) {
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(nullptr, 7, "Refused"));
    });
    order("order-1", "Delivered");
    OrderSyncWorker worker;
    runCycle(worker);
    EXPECT_EQ(sentIds().size(), 1);
    clock.advance(59'999);
    runCycle(worker);
    EXPECT_EQ(sentIds().size(), 1);  // held back
    clock.advance(1);
    runCycle(worker);
    EXPECT_EQ(sentIds().size(), 2);  // due exactly when the hold has passed
    clock.advance(299'999);
    runCycle(worker);
    EXPECT_EQ(sentIds().size(), 2);
    runCycle(worker, true);  // "Upload now" ignores the hold
    EXPECT_EQ(sentIds().size(), 3);
    EXPECT_EQ(scalar("SELECT Attempts FROM OrderSyncFailureLogs").toInt(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderSyncFailureLogs").toInt(), 1);
}

TEST_F(OrderOutboxTest, BackOffFollowsTheLastFailureAndALostLinkHoldsNothing)
{
    const qint64 now = 1'000'000;
    auto row = [](OrderSyncFailureKind kind, qint64 attempts, qint64 last) {
        return std::optional<data::PendingFailure>(data::PendingFailure{kind, attempts, last});
    };
    using K = OrderSyncFailureKind;
    EXPECT_FALSE(OrderSyncWorker::isBackingOff(std::nullopt, now));
    EXPECT_FALSE(OrderSyncWorker::isBackingOff(row(K::transport, 5, now), now));
    EXPECT_TRUE(OrderSyncWorker::isBackingOff(row(K::rejected, 1, now - 59'999), now));
    EXPECT_FALSE(OrderSyncWorker::isBackingOff(row(K::rejected, 1, now - 60'000), now));
    EXPECT_TRUE(OrderSyncWorker::isBackingOff(row(K::invalidJson, 2, now - 299'999), now));
    EXPECT_TRUE(OrderSyncWorker::isBackingOff(row(K::rejected, 7, now - 1'799'999), now));
    EXPECT_FALSE(OrderSyncWorker::isBackingOff(row(K::rejected, 7, now - 1'800'000), now));
}

TEST_F(OrderOutboxTest, AnOrderThatCannotBeBuiltDoesNotBlockTheOthers)
{
    order("broken", "Delivered", {{"orderSettledDateTime", "100"}});
    line("broken", 1, "B1", 0, 0, {{"itemPrice", "ten"}});
    order("fine", "Delivered", {{"orderSettledDateTime", "200"}});
    OrderSyncWorker worker;
    runCycle(worker);
    EXPECT_EQ(sentIds(), QStringList{QStringLiteral("fine")});
    EXPECT_EQ(scalar("SELECT FailureKind FROM OrderSyncFailureLogs WHERE LocalOrderId = 'broken'").toString(),
              QStringLiteral("EXCEPTION"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'broken'").toInt(), 1);
}

// A change made while the order's upload is on its way was not in that upload: the answer must
// not mark it sent, so the order goes again with it.
TEST_F(OrderOutboxTest, AChangeMadeWhileTheUploadIsOnItsWayGoesAgain)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* line;      // the line the change touched
        int quantityThere;     // that line's quantity in the last upload
        const char* tableThere = "table-9";  // the order's table in the last upload
    };
    const std::vector<Case> cases{
        {"a line added", [this] { line("open", 2, "O2", 7, 0); }, "O2", 1},
        {"a line not yet acknowledged changed",
         [this] { exec(QStringLiteral("UPDATE OrderItemTable SET quantity = 3 WHERE localItemId = 'O1'")); }, "O1", 3},
        // No line changes: the order's lines wait for the acknowledgement already.
        {"the table switched",
         [] {
             auto moved = QCoro::waitFor(data::TableRepository(DatabaseHelper::instance())
                                             .moveOrderToTable(QStringLiteral("open"), QStringLiteral("table-9"),
                                                               QStringLiteral("table-2"), QStringLiteral("1700000000300")));
             ASSERT_TRUE(moved.ok() && *moved == 1);
         },
         "O1", 1, "table-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        exec(QStringLiteral("DELETE FROM OrderTable"));
        backOffice.server().clearRecords();
        order("open", "Ordered");
        line("open", 1, "O1", 5, 0);
        bool changed = false;
        backOffice.server().handle("POST", kSyncOrder, [&c, &changed](const tabrune::test::RecordedRequest& r) {
            if (!changed) {
                changed = true;
                c.change();  // the staff's change lands before the back office answers
            }
            const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
            Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-open"},
                      {"orderSyncedDateTimestamp", 1700000009000}};
            return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy));
        });
        OrderSyncWorker worker({.openOrderIds = [] { return QSet<QString>(); }});
        runCycle(worker);
        // The answer came after the change: the order is still owed.
        EXPECT_EQ(*QCoro::waitFor(repo().pendingOpenOrderIds()), QStringList{QStringLiteral("open")});
        runCycle(worker);
        const auto uploads = backOffice.server().requestsTo("POST", kSyncOrder);
        ASSERT_EQ(uploads.size(), 2);  // the second carries the change
        const Json last = Json::parse(uploads.back().body.toStdString(), nullptr, false);
        int quantity = 0;
        for (const Json& l : last.value("itemRequestList", Json::array()))
            if (l.value("localItemId", "") == c.line)
                quantity = l.contains("quantity") && l["quantity"].is_number() ? l["quantity"].get<int>() : -1;
        EXPECT_EQ(quantity, c.quantityThere);
        EXPECT_EQ(last.value("tableId", ""), c.tableThere);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE IFNULL(itemSequenceNo, 0) = 0").toInt(), 0);
        EXPECT_EQ(*QCoro::waitFor(repo().pendingCount()), 0);
    }
}

TEST_F(OrderOutboxTest, AnOrderOpenOnAScreenIsLeftToIt)
{
    order("open", "Ordered");
    line("open", 1, "O1", 5, 0);
    OrderSyncWorker worker({.openOrderIds = [] { return QSet<QString>{QStringLiteral("open")}; }});
    runCycle(worker);
    EXPECT_TRUE(sentIds().isEmpty());
}

// The days opened or closed offline go to the back office at the start of each cycle the till
// may reach it in, also when no order waits; offline, none is sent.
TEST_F(OrderOutboxTest, EveryCycleOnlineSendsTheDaysWaitingFirst)
{
    auto steps = std::make_shared<QStringList>();
    OrderSyncWorker::Neighbours neighbours;
    neighbours.openOrderIds = [] { return QSet<QString>(); };
    neighbours.pushWaitingDays = [steps]() -> QCoro::Task<> {
        steps->append(QStringLiteral("days"));
        co_return;
    };
    OrderSyncWorker worker(neighbours);
    runCycle(worker);
    EXPECT_EQ(*steps, QStringList{QStringLiteral("days")}) << "no order waits: the days go all the same";

    order("order-1", "Delivered");
    backOffice.server().handle("POST", kSyncOrder, [steps](const tabrune::test::RecordedRequest& r) {
        steps->append(QStringLiteral("order"));
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-1"}, {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy));
    });
    runCycle(worker);
    EXPECT_EQ(*steps, (QStringList{"days", "days", "order"})) << "the days go before the orders";

    auto ownGate = std::make_unique<NetworkGate>();
    NetworkGate::install(ownGate.get());
    QCoro::waitFor(ownGate->setManualOnline(false));
    runCycle(worker);
    EXPECT_EQ(steps->count(QStringLiteral("days")), 2) << "offline no day is sent";
}

TEST_F(OrderOutboxTest, OfflineNothingIsSentAndNothingIsRecorded)
{
    order("order-1", "Delivered");
    // The till is switched offline.
    auto ownGate = std::make_unique<NetworkGate>();  // the till's gate, as the start installs it
    NetworkGate::install(ownGate.get());
    NetworkGate* gate = ownGate.get();
    QCoro::waitFor(gate->setManualOnline(false));
    OrderSyncWorker worker;
    runCycle(worker);
    EXPECT_TRUE(sentIds().isEmpty());
    EXPECT_EQ(failureRows(QStringLiteral("order-1")), 0);
    EXPECT_EQ(worker.pendingCount.get(), 1);
}

TEST_F(OrderOutboxTest, OfflineKeepsEveryWaitingOrderAndBackOnlineSendsEachOnceInOrder)
{
    order("order-a", "Delivered", {{"modifiedAt", "1700000000100"}});
    order("order-b", "Delivered", {{"modifiedAt", "1700000000300"}});
    order("order-c", "Delivered", {{"modifiedAt", "1700000000200"}});
    auto ownGate = std::make_unique<NetworkGate>();  // the till's gate, as the start installs it
    NetworkGate::install(ownGate.get());
    NetworkGate* gate = ownGate.get();
    QCoro::waitFor(gate->setManualOnline(false));
    OrderSyncWorker worker;
    worker.start();
    runCycle(worker);
    // Offline by hand: nothing leaves, nothing waiting is dropped or marked.
    EXPECT_TRUE(sentIds().isEmpty());
    EXPECT_EQ(worker.pendingCount.get(), 3);
    for (const char* id : {"order-a", "order-b", "order-c"})
        EXPECT_EQ(failureRows(QString::fromLatin1(id)), 0) << id;

    // Back online: the gate's opening starts the uploads, oldest first, each order once.
    QCoro::waitFor(gate->setManualOnline(true));
    ASSERT_TRUE(gate->isOpen.get());
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return sentIds().size() >= 3 && !worker.busy.get(); }));
    runCycle(worker);
    EXPECT_EQ(sentIds(), (QStringList{QStringLiteral("order-a"), QStringLiteral("order-c"), QStringLiteral("order-b")}));
    EXPECT_EQ(worker.pendingCount.get(), 0);
}

TEST_F(OrderOutboxTest, KicksDuringACycleLeadToOneMoreCycle)
{
    order("order-1", "Delivered");
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest&) {
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(nullptr, 7, "Refused").after(10));
    });
    OrderSyncWorker worker;
    int cycles = 0;
    worker.lastDrainAt.listen(&worker, [&](const std::optional<qint64>&) { ++cycles; });
    auto first = tabrune::test::start(worker.kick(false));
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    for (int i = 0; i < 3; ++i) {
        auto more = tabrune::test::start(worker.kick(i == 1));
        EXPECT_TRUE(more.done());  // returns at once
    }
    clock.advance(10);
    ASSERT_TRUE(backOffice.server().waitForRequests(2));  // the extra cycle was forced: the hold is ignored
    clock.advance(10);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return first.done(); }));
    EXPECT_EQ(sentIds().size(), 2);
    EXPECT_GE(cycles, 1);
}

// Takes the block of a worker just freed and fills it, so a read of the worker that went cannot
// pass unseen: the allocator hands back the block freed last of its size, and keeps small blocks
// at hand without the overwrite M_PERTURB asks for.
std::unique_ptr<std::array<unsigned char, sizeof(OrderSyncWorker)>> reuseFreedWorker()
{
    auto block = std::make_unique<std::array<unsigned char, sizeof(OrderSyncWorker)>>();
    block->fill(0xa5);
    return block;
}

// The worker goes (a logout, the till closing) while the back office's answer to a finished
// order is on its way: the order the back office accepted still leaves the till, with the other
// tills told first, and nothing touches the worker that is gone.
TEST_F(OrderOutboxTest, AFinishedOrderAcceptedAfterTheWorkerWentIsStillRemoved)
{
    order("done", "Delivered", {{"orderSettledDateTime", "100"}});
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-done"}, {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy).after(5000));
    });
    QStringList told;
    OrderDownSyncQueue downloads;
    auto worker = std::make_unique<OrderSyncWorker>(OrderSyncWorker::Neighbours{
        .openOrderIds = [] { return QSet<QString>(); },
        .beforeFinishedRemoved = [&told](QString id) -> QCoro::Task<> {
            told << id;
            co_return;
        },
        .downloads = &downloads});
    auto drained = tabrune::test::start(worker->drainToEnd(false));
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    // Freed memory is overwritten at once, so a read of the worker that went cannot pass unseen.
    mallopt(M_PERTURB, 0xa5);
    worker.reset();
    const auto reused = reuseFreedWorker();
    clock.advance(5000);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return scalar("SELECT COUNT(*) FROM OrderTable").toInt() == 0; }));
    mallopt(M_PERTURB, 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("done")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable").toInt(), 0);
}

// The worker goes (a logout, the till closing) while its cycle waits for the database: the cycle
// ends there and reads nothing of the worker that went; the till had crashed there.
TEST_F(OrderOutboxTest, AWorkerThatGoesWhileItsCycleWaitsForTheDatabaseIsNeverReadAgain)
{
    int daysSent = 0;
    auto worker = std::make_unique<OrderSyncWorker>(OrderSyncWorker::Neighbours{
        .openOrderIds = [] { return QSet<QString>(); },
        .pushWaitingDays = [&daysSent]() -> QCoro::Task<> {
            ++daysSent;
            co_return;
        }});
    tabrune::test::HeldDatabase busy(DatabaseHelper::instance());
    auto drained = tabrune::test::start(worker->drainToEnd(false));
    ASSERT_FALSE(drained.done());  // the cycle waits for the database
    // Freed memory is overwritten at once, so a read of the worker that went cannot pass unseen.
    mallopt(M_PERTURB, 0xa5);
    worker.reset();
    const auto reused = reuseFreedWorker();
    busy.release();
    // The database runs its jobs in order: once a later one is done, the cycle's count is read
    // and its continuation has run.
    auto after = tabrune::test::start(data::runJob(DatabaseHelper::instance(), [](SqliteConnection&) -> DbResult<int> { return 0; }));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return busy.done() && after.done(); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    mallopt(M_PERTURB, 0);
    EXPECT_EQ(daysSent, 0);
}

}  // namespace
