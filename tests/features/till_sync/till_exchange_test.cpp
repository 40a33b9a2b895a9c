// Customers, accounts and finished orders between two tills of one restaurant, each with its
// own database: till A's real LAN server with its inbox and sync service, till B's service and
// inbox pushing to it and pulling from it over loopback.

#include "core/di/container.h"
#include "core/session/session.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/pos_receiver.h"
#include "data/reset/app_reset_service.h"
#include "features/kds/kds_order_controller.h"
#include "features/till_sync/till_sync_service.h"
#include "features/till_sync/till_sync_startup.h"
#include "lan_fixture.h"
#include "two_till_wiring.h"
#include "memory_store.h"
#include "support/async_helpers.h"

#include <QCoro/QCoroTask>

using namespace tabrune;
using namespace tabrune::till_sync;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

namespace {

json openOrder(const char* id)
{
    return {{"localOrderId", id}, {"orderStatus", "Placed"}, {"itemRequestList", json::array({{{"itemName", "Soup"}}})}};
}

class TillExchangeTest : public LanTest, protected TwoTillWiring {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        dbA = std::make_unique<DatabaseHelper>(folder.filePath(QStringLiteral("a.db")));
        dbB = std::make_unique<DatabaseHelper>(folder.filePath(QStringLiteral("b.db")));
        wireTills(storeA, storeB);
        inboxA->database = serviceA->database = dbA.get();
        inboxB->database = serviceB->database = dbB.get();
    }
    void TearDown() override
    {
        receiverA.reset();
        MasterPos::clear();
        resetContainer();
        linkedDiscovery.reset();
        LanTest::TearDown();
    }

    static void insert(DatabaseHelper& db, const char* table, DbValues row)
    {
        auto done = QCoro::waitFor(db.insert(QString::fromLatin1(table), std::move(row)));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }
    static DbRows rows(DatabaseHelper& db, const QString& sql)
    {
        auto read = QCoro::waitFor(db.rawQuery(sql));
        EXPECT_TRUE(read.ok());
        return read.ok() ? *read : DbRows{};
    }
    void customerOn(DatabaseHelper& db, const char* uuid, const char* name, const char* backOfficeId = "")
    {
        insert(db, "CustomerDetails",
               DbValues({{QStringLiteral("customerId"), QString::fromLatin1(backOfficeId)},
                         {QStringLiteral("customerUUId"), QString::fromLatin1(uuid)},
                         {QStringLiteral("mobile"), QStringLiteral("0400")},
                         {QStringLiteral("firstName"), QString::fromLatin1(name)},
                         {QStringLiteral("createdAtTimeStamp"), QString::number(clock.nowMs())}}));
    }

    QTemporaryDir folder;
    std::unique_ptr<DatabaseHelper> dbA, dbB;
    MemoryStore storeA, storeB;
};

// A copy that does not name its own order is passed over, also when it says it was finished: it
// is no failure (a catch-up moves on), nothing is stored and no finish is remembered.
TEST_F(TillExchangeTest, AnOrderCopyWithoutItsOwnIdIsPassedOver)
{
    for (const char* status : {"Placed", "Delivered"}) {
        const json copy{{"orderStatus", status}, {"itemRequestList", json::array({{{"itemName", "Soup"}}})}};
        auto received = start(inboxA->receive(QStringLiteral("Bar"), QStringLiteral("L-9"), QStringLiteral("order"), copy));
        ASSERT_TRUE(waitUntil([&] { return received.done(); })) << status;
        EXPECT_TRUE(received.result()) << status;
    }
    EXPECT_TRUE(storeA.orders.empty());
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-9")).has_value());
}

TEST_F(TillExchangeTest, ACatchUpBringsCustomersAndFinishedOrdersButNeverDeletesAnOrderWithAnUnsentPayment)
{
    customerOn(*dbA, "c-1", "Ana");
    customerOn(*dbA, "c-2", "Ben (A's copy)");
    insert(*dbA, "CustomerAddress",
           DbValues({{QStringLiteral("addressUUId"), QStringLiteral("a-1")},
                     {QStringLiteral("customerUUId"), QStringLiteral("c-1")},
                     {QStringLiteral("addressLine1"), QStringLiteral("1 Quay St")}}));
    customerOn(*dbB, "c-2", "Ben", "srv-2");  // already here: never overwritten
    // Two orders open on B, finished on A; B took a payment for L-6 that it has not sent.
    storeB.put(QStringLiteral("L-5"), openOrder("L-5"));
    storeB.put(QStringLiteral("L-6"), openOrder("L-6"));
    storeB.unsentPayment.insert(QStringLiteral("L-6"));
    const json finished = json::array({{{"localOrderId", "L-5"}, {"status", "Delivered"}, {"at", clock.nowMs()}},
                                       {{"localOrderId", "L-6"}, {"status", "CancelByPos"}, {"at", clock.nowMs()}}});
    const json changes = QCoro::waitFor(serviceA->buildChanges(0));
    ASSERT_EQ(changes["customers"]["customers"].size(), 2u);
    // Till A announces the finished orders of its memo in every change set.
    for (const auto& e : finished)
        FinishedOrdersMemo::remember(QString::fromStdString(e["localOrderId"].get<std::string>()),
                                     QString::fromStdString(e["status"].get<std::string>()), e["at"].get<qint64>());

    auto pulled = start(serviceB->catchUpFrom(tillA));
    ASSERT_TRUE(pumpUntil([&] { return pulled.done(); }));
    EXPECT_TRUE(pulled.result());
    const DbRows customers = rows(*dbB, QStringLiteral("SELECT customerUUId, firstName FROM CustomerDetails ORDER BY customerUUId"));
    ASSERT_EQ(customers.size(), 2u);
    EXPECT_EQ(customers[0].value(QStringLiteral("firstName")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(customers[1].value(QStringLiteral("firstName")).toString(), QStringLiteral("Ben"));
    EXPECT_EQ(rows(*dbB, QStringLiteral("SELECT * FROM CustomerAddress")).size(), 1u);
    EXPECT_EQ(ForeignCustomersMemo::uuids(), (QSet<QString>{QStringLiteral("c-1"), QStringLiteral("a-1")}));
    EXPECT_FALSE(storeB.orders.count(QStringLiteral("L-5")));
    EXPECT_TRUE(storeB.orders.count(QStringLiteral("L-6")));

    // B is no master: what it took from A is not passed on; its own Ben still is.
    const auto pending = QCoro::waitFor(serviceB->pendingCustomers());
    ASSERT_TRUE(pending);
    ASSERT_EQ((*pending)["customers"].size(), 1u);
    EXPECT_EQ((*pending)["customers"][0]["customerUUId"], "c-2");
    EXPECT_TRUE((*pending)["addresses"].empty());

    // An open copy of a finished order is ignored, here and after a restart of the memo.
    auto stale = start(inboxB->receive(QStringLiteral("A"), QStringLiteral("L-5"), QStringLiteral("order"), openOrder("L-5")));
    ASSERT_TRUE(pumpUntil([&] { return stale.done(); }));
    EXPECT_TRUE(stale.result());
    EXPECT_FALSE(storeB.orders.count(QStringLiteral("L-5")));
}

// A finished copy of an order for which this till holds a payment not sent yet is still applied:
// the store merges it with the finished status and keeps it for the upload, so the order no
// longer stays open here while its payment waits.
TEST_F(TillExchangeTest, AFinishedCopyOfAnOrderWithAnUnsentPaymentHereIsAppliedNotLeftOpen)
{
    storeB.put(QStringLiteral("L-7"), openOrder("L-7"));
    storeB.unsentPayment.insert(QStringLiteral("L-7"));
    json finished = openOrder("L-7");
    finished["orderStatus"] = "Delivered";
    finished["orderSettledDateTimestamp"] = clock.nowMs();
    auto received = start(inboxB->receive(QStringLiteral("A"), QStringLiteral("L-7"), QStringLiteral("order"), finished));
    ASSERT_TRUE(pumpUntil([&] { return received.done(); }));
    EXPECT_TRUE(received.result());
    ASSERT_TRUE(storeB.orders.count(QStringLiteral("L-7")));
    EXPECT_EQ(storeB.orders[QStringLiteral("L-7")]["orderStatus"], "Delivered");
    EXPECT_TRUE(FinishedOrdersMemo::lookup(QStringLiteral("L-7")).has_value());
}

TEST_F(TillExchangeTest, APushedOrderArrivesAfterTheCustomersItNames)
{
    noteAsSeenByAnotherTill(*discovery, tillA);  // A reports itself offline: it gets pushes
    customerOn(*dbB, "c-9", "Cleo");
    storeB.put(QStringLiteral("L-9"), openOrder("L-9"));
    std::vector<QString> seen;
    QObject::connect(inboxA, &TillSyncInbox::customersUpdated, inboxA, [&] { seen.push_back(QStringLiteral("customers")); });
    QObject::connect(inboxA, &TillSyncInbox::orderUpdated, inboxA, [&](const QString& id) { seen.push_back(id); });
    auto pushed = start(serviceB->orderChanged(QStringLiteral("L-9")));
    ASSERT_TRUE(pumpUntil([&] { return pushed.done() && seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("customers"), QStringLiteral("L-9")}));
    EXPECT_EQ(rows(*dbA, QStringLiteral("SELECT * FROM CustomerDetails WHERE customerUUId = 'c-9'")).size(), 1u);
    EXPECT_EQ(inboxA->receivedFromTills.get(), 2);
    EXPECT_EQ(inboxA->lastSender.get(), QStringLiteral("Front Counter"));
}

// The master passes on the ledger rows its slaves sent it (the slaves reach one another only
// through it); a slave passes on only its own.
TEST_F(TillExchangeTest, TheMasterPassesOnTheLedgerRowsOfEveryTillASlaveOnlyItsOwn)
{
    insert(*dbA, "accountTable",
           DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-7")},
                     {QStringLiteral("name"), QStringLiteral("Harbour Club")},
                     {QStringLiteral("syncStatus"), QStringLiteral("SYNCED")},
                     {QStringLiteral("createdOn"), QString::number(clock.nowMs())}}));
    insert(*dbA, "accountTransactionTable",
           DbValues({{QStringLiteral("localAccountTransactionId"), QStringLiteral("t-7")},
                     {QStringLiteral("localAccountId"), QStringLiteral("acc-7")},
                     {QStringLiteral("transactionAmount"), 12.5},
                     {QStringLiteral("transactionType"), QStringLiteral("LESS")},
                     {QStringLiteral("syncStatus"), QStringLiteral("SYNCED")},
                     {QStringLiteral("createdOnThisDevice"), QStringLiteral("false")},  // a slave's, through the master
                     {QStringLiteral("createdOn"), QString::number(clock.nowMs())}}));
    const QString own = Session::instance().serverDeviceId;
    Session::instance().serverDeviceId = QStringLiteral("till-A");
    struct Case {
        const char* master;
        std::size_t accounts;
    };
    for (const Case c : {Case{"till-A", 1}, Case{"till-Z", 0}}) {
        SCOPED_TRACE(c.master);
        MasterPos::applyFromPacket({{"masterPosDeviceId", c.master}, {"masterPosDeviceName", "Front"}});
        const json accounts = QCoro::waitFor(serviceA->pendingAccounts());
        ASSERT_EQ(accounts.size(), c.accounts);
        if (c.accounts == 1) {
            EXPECT_EQ(accounts[0].dump().find("t-7") != std::string::npos, true) << accounts.dump();
        }
    }
    Session::instance().serverDeviceId = own;
}

TEST_F(TillExchangeTest, AccountChangesArePushedOnceASecondAfterTheLastChange)
{
    noteAsSeenByAnotherTill(*discovery, tillA);
    insert(*dbB, "accountTable",
           DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-1")},
                     {QStringLiteral("name"), QStringLiteral("Harbour Club")},
                     {QStringLiteral("syncStatus"), QStringLiteral("PENDING")},
                     {QStringLiteral("createdOn"), QString::number(clock.nowMs())}}));
    serviceB->accountsChanged();
    clock.advance(600);
    serviceB->accountsChanged();  // joins the first
    clock.advance(999);
    QCoreApplication::processEvents();
    EXPECT_EQ(inboxA->receivedFromTills.get(), 0);
    clock.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return rows(*dbA, QStringLiteral("SELECT * FROM accountTable")).size() == 1; }));
    EXPECT_EQ(inboxA->receivedFromTills.get(), 1);
    EXPECT_EQ(rows(*dbA, QStringLiteral("SELECT name FROM accountTable"))[0].value(QStringLiteral("name")).toString(),
              QStringLiteral("Harbour Club"));
    // A received copy never makes the row pending here: the other till uploads its own change.
    EXPECT_EQ(rows(*dbA, QStringLiteral("SELECT syncStatus FROM accountTable"))[0].value(QStringLiteral("syncStatus")).toString(),
              QStringLiteral("SYNCED"));
    // A later copy of the same account from that till updates the one row.
    auto again = start(inboxA->receive(QStringLiteral("B"), QStringLiteral("pending"), QStringLiteral("accounts"),
                                       json::array({{{"localAccountId", "acc-1"}, {"name", "Renamed"}}})));
    ASSERT_TRUE(pumpUntil([&] { return again.done(); }));
    ASSERT_EQ(rows(*dbA, QStringLiteral("SELECT name FROM accountTable")).size(), 1u);
    EXPECT_EQ(rows(*dbA, QStringLiteral("SELECT name FROM accountTable"))[0].value(QStringLiteral("name")).toString(),
              QStringLiteral("Renamed"));
}

TEST_F(TillExchangeTest, ReceivedRowsKeepOnlyTheTablesOwnColumnsAndFlagsAsText)
{
    auto got = start(inboxA->receive(
        QStringLiteral("B"), QStringLiteral("pending"), QStringLiteral("customers"),
        json{{"customers", json::array({{{"autoId", 99}, {"customerUUId", "c-x"}, {"firstName", "Dee"}, {"mobile", true},
                                         {"evil\"); DROP TABLE CustomerDetails; --", "x"}, {"email", {{"nested", 1}}}},
                                        {{"firstName", "no uuid"}},
                                        "not an object"})},
             {"addresses", "not an array"}}));
    ASSERT_TRUE(pumpUntil([&] { return got.done(); }));
    EXPECT_TRUE(got.result());
    const DbRows stored = rows(*dbA, QStringLiteral("SELECT * FROM CustomerDetails"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored[0].value(QStringLiteral("autoId")).toInt(), 99);
    EXPECT_EQ(stored[0].value(QStringLiteral("mobile")).toString(), QStringLiteral("true"));
    EXPECT_TRUE(stored[0].value(QStringLiteral("email")).isNull());
    // A kind nobody knows is passed over without counting.
    auto odd = start(inboxA->receive(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("menus"), json::object()));
    ASSERT_TRUE(pumpUntil([&] { return odd.done(); }));
    EXPECT_TRUE(odd.result());
    EXPECT_EQ(inboxA->receivedFromTills.get(), 1);
}

TEST_F(TillExchangeTest, LogoutForgetsCursorsAndDisplayLinesAndAFullResetTheMemosToo)
{
    storeA.put(QStringLiteral("L-1"), openOrder("L-1"));
    auto pulled = start(serviceA->catchUpFrom(tillA));  // till A from its own server: a cursor
    ASSERT_TRUE(pumpUntil([&] { return pulled.done(); }));
    ASSERT_GT(serviceA->cursorFor(QStringLiteral("till-A")), 0);
    FinishedOrdersMemo::remember(QStringLiteral("L-2"), QStringLiteral("Delivered"));
    kds::KdsOrderController kdsOrders;  // the till's, as the start builds it
    kdsOrders.addOrder(QStringLiteral("5012"), {}, QStringLiteral("L-2"), {});

    QCoro::waitFor(resetTillSync(discovery, serviceA, false, [&kdsOrders] { kdsOrders.clearAllOrders(); }));
    EXPECT_EQ(serviceA->cursorFor(QStringLiteral("till-A")), 0);
    EXPECT_TRUE(kdsOrders.orderLines.get().empty());
    EXPECT_TRUE(FinishedOrdersMemo::lookup(QStringLiteral("L-2"))) << "a logout keeps the memos";
    QCoro::waitFor(resetTillSync(discovery, serviceA, true, [&kdsOrders] { kdsOrders.clearAllOrders(); }));
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-2")));
}

}  // namespace
