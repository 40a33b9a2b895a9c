// Two tills in one process, each on its own database file built from the real schema: till A
// with its LAN server, inbox and sync service, till B pushing to it and pulling from it. Orders
// travel as the order JSON built from the stored rows and are stored by the order store.

#include "core/database/database_helper.h"
#include "core/di/container.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_outbox_repository.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/pos_receiver.h"
#include "features/till_sync/till_order_store.h"
#include "features/till_sync/till_sync_driver.h"
#include "lan_fixture.h"
#include "two_till_wiring.h"
#include "support/async_helpers.h"
#include "support/held_database.h"
#include "support/report_capture.h"

#include <QCoro/QCoroSignal>
#include <QTemporaryDir>
#include <QTimer>

using namespace tabrune;
using namespace tabrune::till_sync;
using namespace tabrune::test;
using json = nlohmann::ordered_json;
using Cells = std::vector<std::pair<QString, DbValue>>;

namespace {

// One till's database and order store.
struct Till {
    explicit Till(const QString& file, QString deviceId)
        : db(file), store(db, [deviceId]() -> QCoro::Task<order_sync::StoredOrderContext> {
              order_sync::StoredOrderContext context;
              context.currencySymbol = QStringLiteral("$");
              context.serverDeviceId = deviceId;
              co_return context;
          }, &closedElsewhere)
    {
    }

    DbRows rows(const QString& sql, const DbArgs& args = {})
    {
        auto result = QCoro::waitFor(db.rawQuery(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : DbRows{};
    }
    DbValue scalar(const QString& sql, const DbArgs& args = {})
    {
        const DbRows found = rows(sql, args);
        return found.empty() || found.front().isEmpty() ? DbValue() : found.front().cells().front().second;
    }
    void exec(const QString& sql, const DbArgs& args = {})
    {
        auto done = QCoro::waitFor(db.execute(sql, args));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }
    void insert(const QString& table, Cells cells)
    {
        auto done = QCoro::waitFor(db.insert(table, DbValues(std::move(cells))));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }
    void currency()
    {
        insert("currencyTable", {{"uuid", "cur-1"}, {"currencyTitle", "Dollar"}, {"currencySubUnitTitle", "Cent"},
                                 {"unitSubdivision", qint64(100)}, {"currencyCode", "NZD"}, {"currencySymbol", "$"},
                                 {"roundOffFactor", 0.1}});
    }
    // An open dine-in order as the order screens leave it.
    void order(const QString& id, const QString& modifiedAt, const QString& status = QStringLiteral("Ordered"))
    {
        insert("OrderTable", {{"orderId", id}, {"sno", qint64(12)}, {"orderType", "DineIn"}, {"orderStatus", status},
                              {"tableUuid", "table-9"}, {"couponDiscountAmount", 0.0}, {"tipAmount", 0.0},
                              {"empUuid", "emp-7"}, {"createdAt", QString::number(createdAt)}, {"modifiedAt", modifiedAt},
                              {"pointOfSale", "PosApp"}, {"tillName", "Front Counter"}, {"tillUuid", "till-A"}});
    }
    // A line with one tax row; placed (punched) unless `punchAt` is empty.
    void line(const QString& orderId, const QString& localId, double price, const QString& punchAt = QStringLiteral("1700000000500"),
              qint64 sequenceNo = 0)
    {
        const double tax = price * 0.15;
        insert("OrderItemTable", {{"localItemId", localId}, {"orderId", orderId}, {"itemUuid", "item-" + localId},
                                  {"itemTitle", "Dish " + localId}, {"quantity", qint64(1)}, {"itemPrice", price},
                                  {"itemTotalPrice", QString::number(price + tax, 'f', 2)}, {"deleteFlag", "false"},
                                  {"punchAt", punchAt}, {"itemSequenceNo", sequenceNo},
                                  {"createdAt", "1700000000000"}, {"modifiedAt", "1700000000100"},
                                  {"parentTitle", "Mains"}, {"orderItemStatus", "Pending"}});
        const qint64 itemId = scalar(QStringLiteral("SELECT itemId FROM OrderItemTable WHERE localItemId = ?"), {localId}).toInt();
        insert("ItemTaxTable", {{"itemId", itemId}, {"localItemId", localId}, {"taxUuid", "tax-gst"}, {"taxTitle", "GST"},
                                {"taxDescription", "Goods and services"}, {"taxPercentage", 15.0}, {"taxAmount", tax},
                                {"taxDiscountAmount", 0.0}});
    }
    // A cash payment, taken on the till named (none: no till named, as older rows are).
    void payment(const QString& orderId, const QString& createdAtMs, const QString& deviceId = QString())
    {
        Cells cells{{"seqId", qint64(1)}, {"createdAt", createdAtMs}, {"settlementSection", "Remainder"},
                    {"settlementType", "Cash"}, {"amount", 11.5}, {"orderId", orderId}, {"paymentStatus", "Success"}};
        if (!deviceId.isEmpty())
            cells.push_back({"deviceId", deviceId});
        insert("OrderBillSettlement", std::move(cells));
    }
    QStringList lineIds(const QString& orderId)
    {
        QStringList ids;
        for (const DbRow& r : rows(QStringLiteral("SELECT localItemId FROM OrderItemTable WHERE orderId = ? ORDER BY localItemId"),
                                   {orderId}))
            ids << r.value(QStringLiteral("localItemId")).toString();
        return ids;
    }
    bool hasOrder(const QString& id)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM OrderTable WHERE orderId = ?"), {id}).toInt() == 1;
    }
    qint64 sequence() { return QCoro::waitFor(store.sequence()); }

    qint64 createdAt = 0;
    // The orders this till's screens show, and its notes of orders closed elsewhere as the start
    // builds them (asking which orders are shown).
    QSet<QString> onScreen;
    order_sync::ClosedElsewhereNotes closedElsewhere{[this] { return onScreen; }};
    DatabaseHelper db;
    DatabaseTillOrderStore store;
};

class TillOrderStoreTest : public LanTest, protected TwoTillWiring {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        // The tills' clocks stand an hour after the last changes the orders below are given.
        clock.setNow(clock.nowMs() + 3'600'000);
        ASSERT_TRUE(dir.isValid());
        a = std::make_unique<Till>(dir.filePath(QStringLiteral("a.db")), QStringLiteral("till-A"));
        b = std::make_unique<Till>(dir.filePath(QStringLiteral("b.db")), QStringLiteral("till-B"));
        a->createdAt = b->createdAt = clock.nowMs() - 3'600'000;
        a->currency();
        b->currency();
        wireTills(a->store, b->store);
    }
    void TearDown() override
    {
        receiverA.reset();
        MasterPos::clear();
        resetContainer();
        linkedDiscovery.reset();
        LanTest::TearDown();
    }
    bool pullFromA()
    {
        auto pulled = start(serviceB->catchUpFrom(tillA));
        EXPECT_TRUE(pumpUntil([&] { return pulled.done(); }));
        return pulled.done() && pulled.result();
    }

    QTemporaryDir dir;
    std::unique_ptr<Till> a, b;
};

TEST_F(TillOrderStoreTest, AnOrderOpenedOnOneTillAppearsOnTheOtherAndAnEditComesBackWithoutEcho)
{
    a->order("L-1", "1700000000200");
    a->line("L-1", "A1", 10.0);
    a->line("L-1", "A2", 4.0, QString());  // not placed: stays on till A
    const qint64 seqA = a->sequence();
    EXPECT_GT(seqA, 0);

    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-1"));
    EXPECT_EQ(b->lineIds("L-1"), QStringList{"A1"});
    EXPECT_EQ(b->scalar("SELECT lanPending FROM OrderItemTable WHERE localItemId = 'A1'").toInt(), 1);
    EXPECT_EQ(b->scalar("SELECT taxAmount FROM ItemTaxTable WHERE localItemId = 'A1'").toDouble(), 1.5);
    EXPECT_EQ(b->scalar("SELECT tillUuid FROM OrderTable WHERE orderId = 'L-1'").toString(), "till-A");
    EXPECT_EQ(serviceB->cursorFor("till-A"), seqA);
    // Storing A's copy is no change of till B's own: nothing to announce back.
    EXPECT_EQ(b->sequence(), 0);

    // Till B adds a line and pushes the order; till A takes it, and its sequence stays still.
    b->line("L-1", "B1", 6.0);
    b->exec("UPDATE OrderTable SET modifiedAt = '1700000000900' WHERE orderId = 'L-1'");
    EXPECT_GT(b->sequence(), 0);
    noteAsSeenByAnotherTill(*discovery, tillA);  // till A reports itself offline: it gets pushes
    auto pushed = start(serviceB->orderChanged("L-1"));
    ASSERT_TRUE(pumpUntil([&] { return pushed.done() && a->lineIds("L-1").size() == 3; }));
    EXPECT_EQ(pushed.result(), 1);
    EXPECT_EQ(a->lineIds("L-1"), (QStringList{"A1", "A2", "B1"}));  // A's unplaced line stays
    EXPECT_EQ(a->scalar("SELECT lanPending FROM OrderItemTable WHERE localItemId = 'B1'").toInt(), 1);
    EXPECT_EQ(a->scalar("SELECT lanPending FROM OrderItemTable WHERE localItemId = 'A1'").toInt(), 0);
    EXPECT_EQ(a->scalar("SELECT modifiedAt FROM OrderTable WHERE orderId = 'L-1'").toString(), "1700000000900");
    EXPECT_EQ(a->sequence(), seqA);

    // So the next catch-up brings nothing: the two tills do not echo the order.
    b->exec("DELETE FROM OrderItemTable WHERE localItemId = 'B1'");
    ASSERT_TRUE(pullFromA());
    EXPECT_EQ(b->lineIds("L-1"), QStringList{"A1"});
}

// A keyed push of till A's LAN server: the body another till posts to "/pos-sync/push".
int pushToA(quint16 port, const json& body)
{
    const QByteArray text = QByteArray::fromStdString(body.dump());
    QByteArray request = "POST /pos-sync/push HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    for (const auto& [name, value] : TillSyncKey::requestHeaders("POST", "/pos-sync/push", {}, text))
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + QByteArray::number(text.size()) + "\r\n\r\n" + text;
    return statusOf(rawExchange(port, request));
}

// Another till pushes a new order whose stated total is not what its lines add up to (a hostile
// or broken peer): it is stored with the totals of its lines, which the tables' panel and the
// bill then show, and the difference is reported. An order whose total is its lines' is stored
// as it came, and nothing is reported.
TEST_F(TillOrderStoreTest, AnOrderPushedWithATotalItsLinesDoNotMakeIsStoredWithTheTotalsOfItsLines)
{
    b->order("L-7", "1700000000200");
    for (int i = 0; i < 200; ++i)
        b->line("L-7", QStringLiteral("B%1").arg(i), 10.0);  // 10.00 + 1.50 tax each: 2,300.00
    b->order("L-8", "1700000000200");
    b->line("L-8", "C1", 10.0);
    auto lying = QCoro::waitFor(b->store.orderPayload("L-7"));
    auto honest = QCoro::waitFor(b->store.orderPayload("L-8"));
    ASSERT_TRUE(lying && honest);
    EXPECT_EQ((*lying)["orderTotal"], 230000);  // what the sender's own lines make, in cents
    (*lying)["orderTotal"] = 2350;
    (*lying)["orderSubTotal"] = 2000;
    const ReportCapture capture;
    const json from = {{"deviceId", "till-B"}, {"deviceName", "Bar"}};
    ASSERT_EQ(pushToA(tillA.port, json{{"kind", "order"}, {"id", "L-7"}, {"payload", *lying}, {"from", from}}), 200);
    ASSERT_TRUE(pumpUntil([&] { return a->hasOrder("L-7") && !capture.reports.isEmpty(); }, 20000));
    EXPECT_EQ(a->lineIds("L-7").size(), 200);
    EXPECT_DOUBLE_EQ(a->scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'L-7'").toDouble(), 2300.0);
    EXPECT_DOUBLE_EQ(a->scalar("SELECT orderSubTotal FROM OrderTable WHERE orderId = 'L-7'").toDouble(), 2000.0);
    EXPECT_DOUBLE_EQ(a->scalar("SELECT orderTaxTotal FROM OrderTable WHERE orderId = 'L-7'").toDouble(), 300.0);
    ASSERT_EQ(capture.reports.size(), 1);
    const QVariantMap report = capture.reports.front().toMap();
    const QString said = report.value(QStringLiteral("error")).toString();
    EXPECT_TRUE(said.contains(QStringLiteral("23.50")) && said.contains(QStringLiteral("2300.00"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Bar"))) << said.toStdString();
    EXPECT_EQ(report.value(QStringLiteral("reason")).toString(), QStringLiteral("TillOrderStore.applyOrder(L-7)"));

    ASSERT_EQ(pushToA(tillA.port, json{{"kind", "order"}, {"id", "L-8"}, {"payload", *honest}, {"from", from}}), 200);
    ASSERT_TRUE(pumpUntil([&] { return a->hasOrder("L-8"); }, 20000));
    EXPECT_DOUBLE_EQ(a->scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'L-8'").toDouble(), 11.5);
    EXPECT_EQ(capture.reports.size(), 1);
}

TEST_F(TillOrderStoreTest, AFinishedOrderIsRemovedOnTheOtherTillUnlessItHoldsAnUnsentPayment)
{
    for (const char* id : {"L-5", "L-6", "L-7"}) {
        a->order(id, "1700000000200");
        a->line(id, QStringLiteral("%1-a").arg(id), 10.0, "1700000000500", 1);
    }
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-5") && b->hasOrder("L-6") && b->hasOrder("L-7"));
    b->payment("L-6", "1700000000700");  // taken on till B, never uploaded
    const qint64 seqB = b->sequence();
    b->onScreen = {QStringLiteral("L-5"), QStringLiteral("L-6")};

    a->exec("UPDATE OrderTable SET orderStatus = 'Delivered', modifiedAt = '1700000000800' WHERE orderId IN ('L-5', 'L-6')");
    ASSERT_TRUE(pullFromA());
    EXPECT_FALSE(b->hasOrder("L-5"));
    EXPECT_EQ(b->lineIds("L-5"), QStringList{});
    EXPECT_TRUE(b->hasOrder("L-6"));
    EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'L-6'").toInt(), 1);
    // The order removed is noted as closed elsewhere, and the screen showing it hears of it; the
    // order kept is not noted.
    ASSERT_TRUE(b->closedElsewhere.noteFor(QStringLiteral("L-5")).has_value());
    EXPECT_EQ(b->closedElsewhere.noteFor(QStringLiteral("L-5"))->status, QStringLiteral("Delivered"));
    ASSERT_TRUE(b->closedElsewhere.notice.get().has_value());
    EXPECT_EQ(b->closedElsewhere.notice.get()->localOrderId, QStringLiteral("L-5"));
    EXPECT_FALSE(b->closedElsewhere.noteFor(QStringLiteral("L-6")).has_value());

    // The kept order took the finished status and waits for its upload with the payment.
    EXPECT_EQ(b->scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'L-6'").toString(), "Delivered");

    // A finished list follows the same rule.
    auto finished = start(inboxB->receiveFinished(json::array({{{"localOrderId", "L-6"}, {"status", "Delivered"}},
                                                               {{"localOrderId", "L-7"}, {"status", "Delivered"}},
                                                               {{"localOrderId", "L-404"}, {"status", "Delivered"}}}),
                                                  "Front Counter"));
    ASSERT_TRUE(pumpUntil([&] { return finished.done(); }));
    EXPECT_TRUE(finished.result());
    EXPECT_TRUE(b->hasOrder("L-6"));
    EXPECT_FALSE(b->hasOrder("L-7"));
    EXPECT_TRUE(b->closedElsewhere.noteFor(QStringLiteral("L-7")).has_value());
    EXPECT_FALSE(b->closedElsewhere.noteFor(QStringLiteral("L-6")).has_value());
    EXPECT_EQ(b->sequence(), seqB);  // removing a finished order announces nothing
}

// The payment on a copy that the other till took is that till's to send: the order finished
// there goes here too. One taken here (or on a row that names no till) keeps it for upload.
TEST_F(TillOrderStoreTest, APaymentTheOtherTillTookDoesNotKeepItsFinishedOrderHere)
{
    struct Case {
        const char* id;
        const char* paidOn;  // the till that took the payment ("" none named)
        const char* paidWhere;  // the database it is in
        bool kept;
    };
    const Case cases[] = {{"L-10", "till-A", "a", false}, {"L-11", "till-B", "b", true}, {"L-12", "", "b", true}};
    for (const Case& c : cases) {
        a->order(c.id, "1700000000200");
        a->line(c.id, QStringLiteral("%1-a").arg(c.id), 10.0, "1700000000500", 1);
    }
    for (const Case& c : cases)
        if (QLatin1String(c.paidWhere) == QLatin1String("a"))
            a->payment(c.id, "1700000000700", c.paidOn);
    ASSERT_TRUE(pullFromA());
    for (const Case& c : cases) {
        ASSERT_TRUE(b->hasOrder(c.id)) << c.id;
        if (QLatin1String(c.paidWhere) == QLatin1String("b"))
            b->payment(c.id, "1700000000700", c.paidOn);
        EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = ?", {c.id}).toInt(), 1) << c.id;
        EXPECT_EQ(QCoro::waitFor(b->store.hasUnsentPayment(c.id)), c.kept) << c.id;
    }
    a->exec("UPDATE OrderTable SET orderStatus = 'Delivered', modifiedAt = '1700000000800' WHERE orderId IN ('L-10', 'L-11', 'L-12')");
    ASSERT_TRUE(pullFromA());
    for (const Case& c : cases)
        EXPECT_EQ(b->hasOrder(c.id), c.kept) << c.id;
    // A finished list follows the same rule.
    a->order("L-13", "1700000000200");
    a->line("L-13", "L-13-a", 10.0, "1700000000500", 1);
    a->payment("L-13", "1700000000700", "till-A");
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-13"));
    auto finished = start(inboxB->receiveFinished(json::array({{{"localOrderId", "L-13"}, {"status", "Delivered"}}}), "Front Counter"));
    ASSERT_TRUE(pumpUntil([&] { return finished.done(); }));
    EXPECT_TRUE(finished.result());
    EXPECT_FALSE(b->hasOrder("L-13"));
}

// A finished copy goes when it carries every payment this till holds for the order, whoever took
// it; a payment taken here that the copy lacks keeps the order, merged with the finished status,
// for this till's upload. The copy of an order the first till never uploaded while open has no
// upload time, so whether this till has sent a payment cannot tell.
TEST_F(TillOrderStoreTest, AFinishedCopyGoesWhenItCarriesThePaymentsHeldHereAndStaysForUploadWhenItLacksOne)
{
    struct Case {
        const char* id;
        const char* paidHere;   // creation time of a payment taken on till B ("" none)
        const char* paidThere;  // creation time of a payment in till A's copy ("" none)
        bool kept;
    };
    const Case cases[] = {{"L-60", "1700000000700", "1700000000700", false},  // B's payment, passed to A
                          {"L-61", "1700000000700", "", true},
                          {"L-62", "1700000000700", "1700000000650", true},
                          {"L-63", "", "1700000000650", false}};
    for (const Case& c : cases) {
        a->order(c.id, "1700000000200");
        a->line(c.id, QStringLiteral("%1-a").arg(c.id), 10.0, "1700000000500", 1);
    }
    ASSERT_TRUE(pullFromA());
    for (const Case& c : cases) {
        ASSERT_TRUE(b->hasOrder(c.id)) << c.id;
        if (*c.paidHere)
            b->payment(c.id, c.paidHere, "till-B");
        if (*c.paidThere)
            a->payment(c.id, c.paidThere, QLatin1String(c.paidThere) == QLatin1String(c.paidHere) ? "till-B" : "till-A");
    }
    a->exec("UPDATE OrderTable SET orderStatus = 'Delivered', modifiedAt = '1700000000800' WHERE orderId LIKE 'L-6_'");
    ASSERT_TRUE(pullFromA());
    for (const Case& c : cases) {
        EXPECT_EQ(b->hasOrder(c.id), c.kept) << c.id;
        if (c.kept) {
            EXPECT_EQ(b->scalar("SELECT orderStatus FROM OrderTable WHERE orderId = ?", {c.id}).toString(), "Delivered") << c.id;
        }
    }
    // Merged, the kept copy holds both tills' payments.
    EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'L-62'").toInt(), 2);
}

// A finished list names the order and when it ended, nothing more. The copy here ends unless it
// changed here after that time or holds a line not sent; one holding a payment taken here and
// not sent takes the finish and waits, as a finished order, for its upload with the payment.
TEST_F(TillOrderStoreTest, AFinishedListEndsACopyByItsTimeAndFinishesOneHoldingAPaymentNotSentForUpload)
{
    const qint64 lastChange = 1700000000200;  // of every copy below
    enum class Then { removed, open, finishedForUpload };
    struct Case {
        const char* id;
        std::optional<qint64> endedAt;
        bool paidHere;
        bool lineHere;
        Then then;
    };
    const Case cases[] = {{"L-70", lastChange + 100, false, false, Then::removed},
                          {"L-71", lastChange, false, false, Then::removed},
                          {"L-72", lastChange - 100, false, false, Then::open},
                          {"L-73", std::nullopt, false, false, Then::removed},
                          {"L-74", lastChange + 100, true, false, Then::finishedForUpload},
                          {"L-75", lastChange - 100, true, false, Then::open},
                          {"L-76", lastChange + 100, false, true, Then::open}};
    for (const Case& c : cases) {
        a->order(c.id, QString::number(lastChange));
        a->line(c.id, QStringLiteral("%1-a").arg(c.id), 10.0, "1700000000100", 1);
    }
    ASSERT_TRUE(pullFromA());
    std::vector<FinishedOrder> finishes;
    for (const Case& c : cases) {
        ASSERT_TRUE(b->hasOrder(c.id)) << c.id;
        if (c.paidHere)
            b->payment(c.id, "1700000000150", "till-B");
        if (c.lineHere)
            b->line(c.id, QStringLiteral("%1-b").arg(c.id), 4.0, "1700000000150", 0);
        finishes.push_back({QString::fromLatin1(c.id), QStringLiteral("CancelByPos"), c.endedAt.value_or(0)});
    }
    // Till A finished them all while till B was away, and its outbox removed them since: its
    // change set names them only in its list of finished orders (this fixture's two tills share
    // the memo that list is read from).
    FinishedOrdersMemo::rememberAll(finishes);
    for (const Case& c : cases) {
        a->exec("DELETE FROM OrderItemTable WHERE orderId = ?", {c.id});
        a->exec("DELETE FROM OrderTable WHERE orderId = ?", {c.id});
    }
    ASSERT_TRUE(pullFromA());
    data::OrderOutboxRepository outbox(b->db);
    const auto waiting = QCoro::waitFor(outbox.pendingFinishedOrderIds());
    ASSERT_TRUE(waiting.ok());
    for (const Case& c : cases) {
        // Every finish is remembered, whatever became of the copy.
        EXPECT_TRUE(FinishedOrdersMemo::lookup(QString::fromLatin1(c.id)).has_value()) << c.id;
        const QString status = b->scalar("SELECT orderStatus FROM OrderTable WHERE orderId = ?", {c.id}).toString();
        switch (c.then) {
        case Then::removed:
            EXPECT_FALSE(b->hasOrder(c.id)) << c.id;
            EXPECT_TRUE(b->closedElsewhere.noteFor(QString::fromLatin1(c.id)).has_value()) << c.id;
            break;
        case Then::open:
            EXPECT_EQ(status, "Ordered") << c.id;
            break;
        case Then::finishedForUpload:
            EXPECT_EQ(status, "CancelByPos") << c.id;
            EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = ?", {c.id}).toInt(), 1) << c.id;
            EXPECT_EQ(b->scalar("SELECT orderSettledDateTime FROM OrderTable WHERE orderId = ?", {c.id}).toString(),
                      QString::number(*c.endedAt))
                << c.id;
            EXPECT_TRUE(waiting->contains(QString::fromLatin1(c.id))) << c.id;
            break;
        }
    }
}

// Till A uploads the order after till B took a payment for it, and its newer copy brings B the
// time of that upload: B's payment, taken earlier, was still never sent. A finished list then
// leaves the order on B, finished and waiting in the outbox with the payment; once an accepted
// upload carried the payment, the same list ends the order there.
TEST_F(TillOrderStoreTest, APaymentTakenHereBeforeTheOtherTillsLaterUploadStillHoldsTheOrderUntilItIsUploaded)
{
    struct Case {
        const char* id;
        bool uploadedHere;
    };
    const Case cases[] = {{"L-80", false}, {"L-81", true}};
    const qint64 paidAt = 1700000000300;
    for (const Case& c : cases) {
        a->order(c.id, "1700000000200");
        a->line(c.id, QStringLiteral("%1-a").arg(c.id), 10.0, "1700000000100", 1);
    }
    ASSERT_TRUE(pullFromA());
    data::OrderOutboxRepository outboxB(b->db);
    for (const Case& c : cases) {
        ASSERT_TRUE(b->hasOrder(c.id)) << c.id;
        b->payment(c.id, QString::number(paidAt), "till-B");
        if (c.uploadedHere) {  // the write of the back office's acceptance of B's upload
            ASSERT_TRUE(QCoro::waitFor(outboxB.acknowledgePayments(QString::fromLatin1(c.id), {paidAt})).ok()) << c.id;
        }
    }
    a->exec("UPDATE OrderTable SET orderSyncedAtTimestamp = '1700000000900', modifiedAt = '1700000000950' WHERE orderId LIKE 'L-8_'");
    ASSERT_TRUE(pullFromA());
    for (const Case& c : cases) {
        ASSERT_EQ(b->scalar("SELECT orderSyncedAtTimestamp FROM OrderTable WHERE orderId = ?", {c.id}).toString(), "1700000000900")
            << c.id;
        EXPECT_EQ(QCoro::waitFor(b->store.hasUnsentPayment(c.id)), !c.uploadedHere) << c.id;
    }

    std::vector<FinishedOrder> finishes;
    for (const Case& c : cases)
        finishes.push_back({QString::fromLatin1(c.id), QStringLiteral("Delivered"), 1700000001000});
    FinishedOrdersMemo::rememberAll(finishes);
    for (const Case& c : cases) {
        a->exec("DELETE FROM OrderItemTable WHERE orderId = ?", {c.id});
        a->exec("DELETE FROM OrderTable WHERE orderId = ?", {c.id});
    }
    ASSERT_TRUE(pullFromA());
    const auto waiting = QCoro::waitFor(outboxB.pendingFinishedOrderIds());
    ASSERT_TRUE(waiting.ok());
    // Kept: finished, with the payment, and owed to the back office.
    ASSERT_TRUE(b->hasOrder("L-80"));
    EXPECT_EQ(b->scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'L-80'").toString(), "Delivered");
    EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM OrderBillSettlement WHERE orderId = 'L-80' AND uploaded = 0").toInt(), 1);
    EXPECT_TRUE(waiting->contains(QStringLiteral("L-80")));
    EXPECT_FALSE(b->closedElsewhere.noteFor(QStringLiteral("L-80")).has_value());
    // Uploaded: it ends.
    EXPECT_FALSE(b->hasOrder("L-81"));
    EXPECT_TRUE(b->closedElsewhere.noteFor(QStringLiteral("L-81")).has_value());
}

// A logout resets the inbox: a change from another till that was queued behind the one being
// applied is dropped, the one being applied finishes.
TEST_F(TillOrderStoreTest, ALogoutDropsTheChangesFromOtherTillsStillQueued)
{
    for (const char* id : {"L-30", "L-31"}) {
        a->order(id, "1700000000200");
        a->line(id, QStringLiteral("%1-a").arg(id), 10.0, "1700000000500", 1);
    }
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-30") && b->hasOrder("L-31"));
    // Till B's database worker is held busy, so the first change is still being applied when the
    // logout comes (on an idle worker it may end before the test looks).
    HeldDatabase busy(b->db);
    auto first = start(inboxB->receiveFinished(json::array({{{"localOrderId", "L-30"}, {"status", "Delivered"}}}), "Front Counter"));
    auto queued = start(inboxB->receiveFinished(json::array({{{"localOrderId", "L-31"}, {"status", "Delivered"}}}), "Front Counter"));
    ASSERT_FALSE(first.done());  // the database is working on it
    inboxB->reset();
    busy.release();
    ASSERT_TRUE(pumpUntil([&] { return first.done() && queued.done(); }));
    EXPECT_TRUE(first.result());
    EXPECT_FALSE(queued.result());
    EXPECT_FALSE(b->hasOrder("L-30"));
    EXPECT_TRUE(b->hasOrder("L-31"));
}

// Till B's order download is under way with the back office's copy of an order from before till
// A finished it. A's finish reaches B meanwhile: it waits for the download on the one queue of
// order downloads, so the older copy is stored first and the finish removes it, never the other
// way round (which would leave the order open on B). Work queued before the queue is cleared
// (a logout) is not stored, and says so.
TEST_F(TillOrderStoreTest, OrderWorkFromAnotherTillWaitsForTheOrderDownloadUnderWay)
{
    a->order("L-90", "1700000000200");
    a->line("L-90", "L-90-a", 10.0, "1700000000500", 1);
    a->order("L-91", "1700000000200");
    a->line("L-91", "L-91-a", 10.0, "1700000000500", 1);
    const auto before = QCoro::waitFor(a->store.orderPayload(QStringLiteral("L-90")));
    ASSERT_TRUE(before.has_value());
    const auto pushed = QCoro::waitFor(a->store.orderPayload(QStringLiteral("L-91")));
    ASSERT_TRUE(pushed.has_value());
    OrderDownSyncQueue downloads;
    TillSyncInbox inbox(b->store, &downloads);

    QTimer answer;  // the back office's answer to the download
    answer.setSingleShot(true);
    OrderDownSyncQueue::Job download = [&answer, &before, this]() -> QCoro::Task<> {
        co_await qCoro(&answer, &QTimer::timeout);
        co_await b->store.applyOrder(*before, QStringLiteral("back office"));
    };
    auto downloading = start(downloads.run(QStringLiteral("bulk"), std::move(download)));
    const qint64 finishedAt = 1700000000800;
    auto finished = start(inbox.receiveFinished(
        json::array({{{"localOrderId", "L-90"}, {"status", "Delivered"}, {"at", finishedAt}}}), "Front Counter"));
    pumpUntil([&] { return downloads.waiting() == 1 || finished.done(); });
    EXPECT_FALSE(finished.done()) << "the finish waits for the download under way";
    answer.start(0);
    ASSERT_TRUE(pumpUntil([&] { return downloading.done() && finished.done(); }));
    EXPECT_TRUE(finished.result());
    EXPECT_FALSE(b->hasOrder("L-90"));

    // Queued behind a download, then the queue is cleared: the pushed copy is not stored.
    OrderDownSyncQueue::Job held = [&answer]() -> QCoro::Task<> { co_await qCoro(&answer, &QTimer::timeout); };
    auto holding = start(downloads.run(QStringLiteral("bulk"), std::move(held)));
    auto received = start(inbox.receive(QStringLiteral("Front Counter"), QStringLiteral("L-91"), QStringLiteral("order"), *pushed));
    ASSERT_TRUE(pumpUntil([&] { return downloads.waiting() == 1; }));
    downloads.clear();
    answer.start(0);
    ASSERT_TRUE(pumpUntil([&] { return holding.done() && received.done(); }));
    EXPECT_FALSE(received.result());
    EXPECT_FALSE(b->hasOrder("L-91"));
}

// Till A finishes an order while no till listens, and its outbox removes it once uploaded: the
// catch-up of till B, later, still hears that it finished and drops its open copy.
TEST_F(TillOrderStoreTest, AnOrderFinishedWhileNoTillListensIsStillReportedFinishedToALaterCatchUp)
{
    a->order("L-20", "1700000000200");
    a->line("L-20", "L-20-a", 10.0, "1700000000500", 1);
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-20"));
    TillSyncDriver driver(a->store, *serviceA);  // till A's list is empty: nobody listens
    auto started = start(driver.start());
    ASSERT_TRUE(pumpUntil([&] { return started.done(); }));
    a->exec("UPDATE OrderTable SET orderStatus = 'Delivered', modifiedAt = '1700000000900' WHERE orderId = 'L-20'");
    auto round = start(driver.pushChanges());
    ASSERT_TRUE(pumpUntil([&] { return round.done(); }));
    EXPECT_EQ(round.result(), 0);
    a->exec("DELETE FROM OrderItemTable WHERE orderId = 'L-20'");
    a->exec("DELETE FROM OrderTable WHERE orderId = 'L-20'");
    ASSERT_TRUE(pullFromA());
    EXPECT_FALSE(b->hasOrder("L-20"));
    driver.stop();
}

// Till A finishes an order and stops before its next push round; once started again it uploads
// the order, which then leaves it: the finish never passed through a round, yet a later
// catch-up of till B still hears of it, with the time it ended.
TEST_F(TillOrderStoreTest, AnOrderFinishedJustBeforeTheTillStoppedIsReportedFinishedAfterItsStart)
{
    a->order("L-21", "1700000000200");
    a->line("L-21", "L-21-a", 10.0, "1700000000500", 1);
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-21"));
    const qint64 endedAt = clock.nowMs() - 60'000;
    {
        TillSyncDriver before(a->store, *serviceA);
        auto started = start(before.start());
        ASSERT_TRUE(pumpUntil([&] { return started.done(); }));
        a->exec(QStringLiteral("UPDATE OrderTable SET orderStatus = 'Delivered', modifiedAt = '%1' WHERE orderId = 'L-21'")
                    .arg(endedAt));
        before.stop();  // stopped before a round took the change
        ASSERT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-21")));
    }
    // An order kept for the history that ended three days ago is no news to anyone.
    a->order("L-22", "1700000000200");
    a->exec(QStringLiteral("UPDATE OrderTable SET orderStatus = 'Delivered', modifiedAt = '%1' WHERE orderId = 'L-22'")
                .arg(clock.nowMs() - 3 * 86'400'000LL));
    TillSyncDriver after(a->store, *serviceA);
    auto started = start(after.start());
    ASSERT_TRUE(pumpUntil([&] { return started.done(); }));
    const std::optional<FinishedOrder> memo = FinishedOrdersMemo::lookup(QStringLiteral("L-21"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->status, QStringLiteral("Delivered"));
    EXPECT_EQ(memo->at, endedAt);
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-22")));
    a->exec("DELETE FROM OrderItemTable WHERE orderId = 'L-21'");
    a->exec("DELETE FROM OrderTable WHERE orderId = 'L-21'");
    ASSERT_TRUE(pullFromA());
    EXPECT_FALSE(b->hasOrder("L-21"));
    after.stop();
}

TEST_F(TillOrderStoreTest, AChangeSetNamingThousandsOfFinishesIsTakenAtOnce)
{
    // Every change set names each finish of the other till's last 48 hours: on a busy day
    // thousands, of which this till holds a few.
    a->order("L-30", "1700000000200");
    a->line("L-30", "L-30-a", 10.0, "1700000000500", 1);
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-30"));
    std::vector<FinishedOrder> finishes;
    for (int i = 0; i < 3000; ++i)
        finishes.push_back({QStringLiteral("F-%1").arg(i), QStringLiteral("Delivered"), clock.nowMs() - 1000});
    finishes.push_back({QStringLiteral("L-30"), QStringLiteral("Delivered"), clock.nowMs()});
    FinishedOrdersMemo::rememberAll(finishes);  // in memory: this fixture keeps no settings file
    a->exec("DELETE FROM OrderItemTable WHERE orderId = 'L-30'");
    a->exec("DELETE FROM OrderTable WHERE orderId = 'L-30'");
    // Within the helper's few seconds, twice: the second time every finish is known.
    ASSERT_TRUE(pullFromA());
    EXPECT_FALSE(b->hasOrder("L-30"));
    ASSERT_TRUE(pullFromA());
}

TEST_F(TillOrderStoreTest, BothOnlineATillIsCaughtUpFromOnceWhenFoundSoACopyWithoutBackOfficeIdEnds)
{
    // B took A's order before A uploaded it: B's copy has no back-office id. A finished it while
    // B was stopped; both tills can use the back office and report themselves online.
    a->order("L-40", "1700000000200");
    a->line("L-40", "L-40-a", 10.0, "1700000000500", 1);
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-40"));
    FinishedOrdersMemo::remember(QStringLiteral("L-40"), QStringLiteral("Delivered"), clock.nowMs());
    a->exec("DELETE FROM OrderItemTable WHERE orderId = 'L-40'");
    a->exec("DELETE FROM OrderTable WHERE orderId = 'L-40'");
    NearbyTill online = tillA;
    online.online = true;
    TillSyncDriver driverB(b->store, *serviceB);
    auto found = start(driverB.catchUpAll({online}));
    ASSERT_TRUE(pumpUntil([&] { return found.done(); }));
    EXPECT_EQ(found.result(), 1);
    EXPECT_FALSE(b->hasOrder("L-40"));
    // Found and caught up: the list changing again brings no second pull while both are online.
    auto again = start(driverB.catchUpAll({online}));
    ASSERT_TRUE(pumpUntil([&] { return again.done(); }));
    EXPECT_EQ(again.result(), 0);
    // Gone from the list and found again: one more.
    auto gone = start(driverB.catchUpAll({}));
    ASSERT_TRUE(pumpUntil([&] { return gone.done(); }));
    auto back = start(driverB.catchUpAll({online}));
    ASSERT_TRUE(pumpUntil([&] { return back.done(); }));
    EXPECT_EQ(back.result(), 1);
}

TEST_F(TillOrderStoreTest, TheCatchUpAfterATillWasGoneBringsWhatChangedMeanwhile)
{
    a->order("L-1", "1700000000200");
    a->line("L-1", "A1", 10.0);
    ASSERT_TRUE(pullFromA());
    const qint64 cursor = serviceB->cursorFor("till-A");

    // Till A goes away; while it is gone nothing comes and the cursor stays.
    const quint16 port = tillA.port;
    receiverA.reset();
    EXPECT_FALSE(pullFromA());
    EXPECT_EQ(serviceB->cursorFor("till-A"), cursor);

    // Meanwhile till A edited one order and opened another; back on its address, one catch-up
    // brings both, and only them.
    a->line("L-1", "A2", 3.0);
    a->exec("UPDATE OrderTable SET modifiedAt = '1700000000900' WHERE orderId = 'L-1'");
    a->order("L-2", "1700000000950");
    a->line("L-2", "A3", 7.0);
    startA(port);
    ASSERT_TRUE(pullFromA());
    EXPECT_EQ(b->lineIds("L-1"), (QStringList{"A1", "A2"}));
    EXPECT_EQ(b->lineIds("L-2"), QStringList{"A3"});
    EXPECT_EQ(serviceB->cursorFor("till-A"), a->sequence());
    EXPECT_GT(serviceB->cursorFor("till-A"), cursor);
}

TEST_F(TillOrderStoreTest, AChangeSetSlowToBuildIsCutWithinItsBudgetAndOneCatchUpTakesTheRestAtOnce)
{
    QStringList ids;
    for (int i = 1; i <= 8; ++i) {
        ids << QStringLiteral("L-%1").arg(i);
        a->order(ids.last(), QString::number(1700000000200LL + i));
        a->line(ids.last(), QStringLiteral("A%1").arg(i), 10.0);
    }
    // A till slow to build: every reading of its clock comes 4 s after the last one.
    clock.tickOnEachRead(4000);
    const json first = QCoro::waitFor(serviceA->buildChanges(0));
    ASSERT_TRUE(first["orders"].is_array());
    const std::size_t sent = first["orders"].size();
    EXPECT_GE(sent, 1u);
    EXPECT_LT(sent, 8u) << "the set is cut once its build took its budget";
    EXPECT_EQ(first.value("more", false), true);
    EXPECT_EQ(first["now"], first["orders"].back()["_seq"]) << "the cursor stays at the last order sent";
    EXPECT_LT(first["builtInMs"].get<qint64>(), TillSyncService::kCatchUpTimeoutMs);

    // One catch-up asks again while more follow, and ends with every order and the cursor at
    // the other till's sequence.
    ASSERT_TRUE(pullFromA());
    clock.tickOnEachRead(0);
    for (const QString& id : ids)
        EXPECT_TRUE(b->hasOrder(id)) << id.toStdString();
    EXPECT_EQ(serviceB->cursorFor("till-A"), a->sequence());
    // A set built in time says nothing more follows.
    EXPECT_FALSE(QCoro::waitFor(serviceA->buildChanges(0)).contains("more"));
}

TEST_F(TillOrderStoreTest, AnOlderCopyAddsOnlyWhatThisTillLacksAndACopyWithoutIdIsRefused)
{
    a->order("L-1", "1700000000200");
    a->line("L-1", "A1", 10.0);
    // Till A uploaded the order: its copy carries the back office's id and invoice number.
    a->exec("UPDATE OrderTable SET orderId1 = 'srv-81', fyInvoiceNumber = 'INV-81' WHERE orderId = 'L-1'");
    auto payload = QCoro::waitFor(a->store.orderPayload("L-1"));
    ASSERT_TRUE(payload.has_value());

    // Till B holds the order edited later: a line of its own and another price of A1.
    b->order("L-1", "1700000000900");
    b->line("L-1", "A1", 12.0);
    b->line("L-1", "B1", 5.0);
    json older = *payload;
    older["itemRequestList"].push_back(older["itemRequestList"][0]);
    older["itemRequestList"][1]["localItemId"] = "A9";
    EXPECT_TRUE(QCoro::waitFor(b->store.applyOrder(older, "Front Counter")));
    EXPECT_EQ(b->lineIds("L-1"), (QStringList{"A1", "A9", "B1"}));
    EXPECT_EQ(b->scalar("SELECT itemPrice FROM OrderItemTable WHERE localItemId = 'A1'").toDouble(), 12.0);
    EXPECT_EQ(b->scalar("SELECT modifiedAt FROM OrderTable WHERE orderId = 'L-1'").toString(), "1700000000900");
    // The back office's identity of the order is taken whatever the copy's age.
    EXPECT_EQ(b->scalar("SELECT orderId1 FROM OrderTable WHERE orderId = 'L-1'").toString(), "srv-81");
    EXPECT_EQ(b->scalar("SELECT fyInvoiceNumber FROM OrderTable WHERE orderId = 'L-1'").toString(), "INV-81");

    const qint64 before = b->sequence();
    for (const char* id : {"", "  ", "null"}) {
        json noId = *payload;
        noId["localOrderId"] = id;
        EXPECT_FALSE(QCoro::waitFor(b->store.applyOrder(noId, "Front Counter"))) << id;
    }
    json notAnOrder = json::array();
    EXPECT_FALSE(QCoro::waitFor(b->store.applyOrder(notAnOrder, "Front Counter")));
    EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 1);
    EXPECT_EQ(b->sequence(), before);
}

// Another till's copy, newer as a whole, was built before two changes made here: a line voided
// (or moved away) and a line changed later. Both stay as they are here; the copy's other lines
// are taken.
TEST_F(TillOrderStoreTest, ANewerCopyNeverRevivesALineVoidedHereNorUndoesALaterChange)
{
    a->order("L-2", "1700000000200");
    a->line("L-2", "A1", 10.0);
    a->line("L-2", "A2", 4.0);
    a->line("L-2", "A3", 6.0);
    auto payload = QCoro::waitFor(a->store.orderPayload("L-2"));
    ASSERT_TRUE(payload.has_value());
    json newer = *payload;
    newer["modifiedAtTimestamp"] = 1'700'000'009'000;
    for (json& l : newer["itemRequestList"])
        l["itemPrice"] = 1100;  // the copy's price of every line

    b->order("L-2", "1700000000900");
    b->line("L-2", "A1", 10.0);
    b->line("L-2", "A2", 4.0);
    b->line("L-2", "A3", 6.0);
    b->exec("UPDATE OrderItemTable SET deleteFlag = 'true', modifiedAt = '1700000000800' WHERE localItemId = 'A2'");
    b->exec("UPDATE OrderItemTable SET quantity = 3, modifiedAt = '1700000000800' WHERE localItemId = 'A3'");
    EXPECT_TRUE(QCoro::waitFor(b->store.applyOrder(newer, "Front Counter")));
    EXPECT_EQ(b->lineIds("L-2"), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(b->scalar("SELECT deleteFlag FROM OrderItemTable WHERE localItemId = 'A2'").toString(), "true");
    EXPECT_EQ(b->scalar("SELECT quantity FROM OrderItemTable WHERE localItemId = 'A3'").toInt(), 3);
    EXPECT_EQ(b->scalar("SELECT itemPrice FROM OrderItemTable WHERE localItemId = 'A1'").toDouble(), 11.0);
}

TEST_F(TillOrderStoreTest, TheDriverPushesLocalChangesOnceAndNeverACopyItStored)
{
    noteAsSeenByAnotherTill(*discovery, tillA);
    TillSyncDriver driver(b->store, *serviceB);
    auto started = start(driver.start());
    ASSERT_TRUE(pumpUntil([&] { return started.done(); }));
    EXPECT_EQ(driver.announced(), 0);

    b->order("L-3", "1700000000200");
    b->line("L-3", "B1", 8.0);
    auto first = start(driver.pushChanges());
    ASSERT_TRUE(pumpUntil([&] { return first.done() && a->hasOrder("L-3"); }));
    EXPECT_EQ(first.result(), 1);
    auto second = start(driver.pushChanges());
    ASSERT_TRUE(pumpUntil([&] { return second.done(); }));
    EXPECT_EQ(second.result(), 0);

    // A copy that till B stores from till A is not pushed back.
    a->order("L-4", "1700000000300");
    a->line("L-4", "A1", 8.0);
    ASSERT_TRUE(pullFromA());
    ASSERT_TRUE(b->hasOrder("L-4"));
    auto third = start(driver.pushChanges());
    ASSERT_TRUE(pumpUntil([&] { return third.done(); }));
    EXPECT_EQ(third.result(), 0);
    driver.stop();
}

TEST_F(TillOrderStoreTest, ACatchUpIsDueFromATillThatReportsItselfOfflineAndOnAConnectedSlaveOnlyFromTheMaster)
{
    // This till can use the back office (no gate registered): it pulls only from tills offline.
    NearbyTill offline = tillA;
    NearbyTill online = tillA;
    online.online = true;
    NearbyTill otherOffline = tillA;
    otherOffline.deviceId = QStringLiteral("till-C");
    EXPECT_TRUE(TillSyncDriver::shouldPullFrom(offline));
    EXPECT_FALSE(TillSyncDriver::shouldPullFrom(online));
    EXPECT_TRUE(TillSyncDriver::shouldPullFrom(online, true));  // just found

    Session::instance().serverDeviceId = QStringLiteral("till-B");
    MasterPos::applyFromPacket({{"masterPosDeviceId", "till-A"}, {"masterPosDeviceName", "Front Counter"}});
    ASSERT_TRUE(MasterPos::isSlave());
    MasterPos::masterReachable().set(true);
    EXPECT_TRUE(TillSyncDriver::shouldPullFrom(offline));
    EXPECT_FALSE(TillSyncDriver::shouldPullFrom(otherOffline));
    EXPECT_FALSE(TillSyncDriver::shouldPullFrom(otherOffline, true));
    MasterPos::masterReachable().set(false);
    EXPECT_TRUE(TillSyncDriver::shouldPullFrom(otherOffline));

    // Without the restaurant's key nothing is pulled.
    useKeyMaterial(KeyMaterial{});
    EXPECT_FALSE(TillSyncDriver::shouldPullFrom(offline));
    EXPECT_FALSE(TillSyncDriver::shouldPullFrom(online, true));
}

TEST(TillOrderPayload, SanitisesCoversLinesAndTheTill)
{
    Session::instance().serverDeviceId = QStringLiteral("till-B");
    Session::instance().deviceName = QStringLiteral("Bar");
    struct Case {
        json covers;
        json expected;
    };
    for (const Case& c : {Case{"3", 3}, Case{2.7, 2}, Case{"abc", nullptr}, Case{7, 7}}) {
        json order{{"localOrderId", "L-1"}, {"orderStatus", "Pending"}, {"covers", c.covers}, {"itemRequestList", json::array()}};
        const json out = DatabaseTillOrderStore::sanitizeOrderPayload(order, "null", "");
        EXPECT_EQ(out["covers"], c.expected) << c.covers.dump();
        EXPECT_EQ(out["posDeviceDetail"]["parentUuid"], "till-B");
        EXPECT_EQ(out["posDeviceDetail"]["parentTitle"], "Bar");
        EXPECT_TRUE(DatabaseTillOrderStore::isEmptyOpenOrder(out));
    }
    json order{{"orderStatus", "Pending"},
               {"_mc.holidaySurchargeId", "hs-1"},
               {"itemRequestList",
                json::array({{{"localItemId", "a"}, {"orderPunchTimeStamp", 0}, {"deleteFlag", "false"}},
                             {{"localItemId", "b"}, {"orderPunchTimeStamp", 0}, {"deleteFlag", "true"}},
                             {{" localItemId ", "c"}, {"orderPunchTimeStamp", "1700000000500"}}})}};
    const json out = DatabaseTillOrderStore::sanitizeOrderPayload(order, "Front", "till-A");
    ASSERT_EQ(out["itemRequestList"].size(), 2u);
    EXPECT_EQ(out["itemRequestList"][1]["localItemId"], "c");
    EXPECT_EQ(out["holidaySurchargeId"], "hs-1");
    EXPECT_FALSE(out.contains("_mc.holidaySurchargeId"));
    EXPECT_EQ(out["posDeviceDetail"]["parentUuid"], "till-A");
    EXPECT_FALSE(DatabaseTillOrderStore::isEmptyOpenOrder(out));
    EXPECT_FALSE(DatabaseTillOrderStore::isEmptyOpenOrder(json{{"orderStatus", "Delivered"}}));
    Session::instance().serverDeviceId.clear();
    Session::instance().deviceName.clear();
}

}  // namespace
