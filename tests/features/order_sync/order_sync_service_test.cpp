// Uploading an order: repeats, outcomes, failure rows and the conflict follow-up.
#include "order_sync_fixture.h"

#include "data/sync/order_down_sync_queue.h"
#include "data/repositories/order_down_sync_repository.h"
#include "data/repositories/order_store_fixtures.h"
#include "domain/entities/order/order_details.h"
#include "features/order_sync/stored_order_json.h"
#include "features/customer/customer_sync_service.h"
#include "support/navigator_window.h"


using namespace tabrune;
using namespace tabrune::order_sync;
using tabrune::test::BackOfficeStandIn;

namespace {

// Tests queue the back office's answer first, then start the upload, then run events until
// `done()`. The upload works from JSON read out of the database, so rows must be stored before
// `built()` or `startUpload()` is called.
class OrderSyncServiceTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first because it empties the database; rows stored before it
        // would be lost.
        OrderSyncFixture::SetUp();
        currency();
        order("order-1", "Ordered");
        // Price 10.0 and tax 1.5 give the line a total of "11.50". As the tax is not zero, `line`
        // also stores a tax row under row id 1.
        line("order-1", 1, "L1", 10.0, 1.5);
    }

    // Reads the stored rows anew at each call, so the JSON holds what the database held at that
    // moment. A payment stored later is not in a JSON built earlier.
    Json built()
    {
        auto j = QCoro::waitFor(storedOrderJson(QStringLiteral("order-1"), StoredOrderContext{}));
        EXPECT_TRUE(j.ok() && j->has_value());
        // EXPECT_TRUE lets the test run on after a failure, so both checks are repeated before the
        // double dereference: one star opens the result, the other the optional in it. A failed
        // build gives an empty object.
        return j.ok() && j->has_value() ? **j : Json::object();
    }

    // Returns while the upload is still under way, so a test can move the clock or store rows in
    // between. `result()` is read once `done()` is true.
    tabrune::test::Started<UploadResult> startUpload(QString serverId = {})
    {
        return tabrune::test::start(OrderSyncService::upload(nullptr, built(), std::move(serverId)));
    }

    // Counts the order uploads alone; customer pushes and order downloads go to other paths. The
    // count keeps growing through a test, so a test with several rounds compares it with the count
    // before the round.
    int sends() { return backOffice.count("POST", kSyncOrder); }

    // Lets events run without moving the clock, then says how many sends there were.
    int sendsAfterEvents()
    {
        // The condition is never true, so the wait runs to its limit of 50 while events are
        // handled. A send that came too early has time to arrive and be counted.
        tabrune::test::waitUntil([] { return false; }, 50);
        return sends();
    }

    // Waits until the upload pauses for `ms` on the clock (the next timer falls due then).
    bool pauseOf(qint64 ms)
    {
        // Compares the time left until the next timer with `ms`: with the clock at 5000,
        // pauseOf(1000) needs a timer due at 6000. The wait leaves the clock where it is, so the
        // test must advance it afterwards to end the pause.
        return tabrune::test::waitUntil([&] { return clock.nextDueMs() > 0 && clock.nextDueMs() - clock.nowMs() == ms; });
    }

    DbRow failure(const QString& id)
    {
        const auto found = rows(QStringLiteral("SELECT * FROM OrderSyncFailureLogs WHERE LocalOrderId = ?"), {id});
        // With no failure row the caller gets an empty DbRow, which avoids calling `front()` on an
        // empty result.
        return found.empty() ? DbRow() : found.front();
    }

    // The packet of an accepted upload. It names order-1 as the local order, so a test about
    // another order must replace `localOrderId`. The sync time is a number here, though the tests
    // read it back from the order row as text.
    static Json accepted(const char* serverId, qint64 syncedAt)
    {
        return Json{{"localOrderId", "order-1"}, {"orderId", serverId}, {"fyInvoiceNumber", "INV-7"},
                    {"orderSyncedDateTimestamp", syncedAt}};
    }
};

TEST_F(OrderSyncServiceTest, ThreeBusyAnswersAreSentThreeTimesOneAndTwoSecondsApart)
{
    // One busy answer for each of the three expected sends. They are queued before the upload
    // starts, so the first send already meets one.
    for (int i = 0; i < 3; ++i)
        backOffice.answerOnce("POST", kSyncOrder, ScriptedResponse::json(503, "busy"));
    auto upload = startUpload();
    ASSERT_TRUE(pauseOf(1000));
    // Stops one millisecond short of the pause, so a repeat sent too early would make the count 2
    // here.
    clock.advance(999);
    EXPECT_EQ(sendsAfterEvents(), 1);
    clock.advance(1);
    // The second send must have reached the server before the next pause is looked for, since the
    // 2000 pause follows that send's answer.
    ASSERT_TRUE(backOffice.server().waitForRequests(2));
    ASSERT_TRUE(pauseOf(2000));
    clock.advance(1999);
    EXPECT_EQ(sendsAfterEvents(), 2);
    clock.advance(1);
    // The clock is not moved again after the third send. If the upload paused for a fourth, it
    // would not finish and this wait would fail.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    EXPECT_EQ(sends(), 3);
    EXPECT_EQ(upload.result().outcome, UploadOutcome::refused);
    const DbRow row = failure(QStringLiteral("order-1"));
    EXPECT_EQ(row.value("FailureKind").toString(), QStringLiteral("REJECTED"));
    // After the last repeat the HTTP status itself is stored as the error code, and the three
    // sends end in one refused upload.
    EXPECT_EQ(row.value("ErrorCode").toInt(), 503);
    EXPECT_EQ(row.value("Status").toString(), QStringLiteral("PENDING"));
    // The snapshot is matched as compact JSON, with no space after the colon; a change in how it
    // is written out would break this check even with the same content.
    EXPECT_TRUE(row.value("OrderSnapshot").toString().contains(QStringLiteral("\"localOrderId\":\"order-1\"")));
}

TEST_F(OrderSyncServiceTest, AServerErrorIsNotRepeatedAndAnAcceptanceResolvesTheFailure)
{
    backOffice.answerOnce("POST", kSyncOrder, BackOfficeStandIn::serverError(500, "Something broke"));
    auto first = startUpload();
    // The clock stands still here, so the upload can finish only if it does not pause for a
    // repeat, unlike after a 503.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return first.done(); }));
    EXPECT_EQ(sends(), 1);
    EXPECT_EQ(failure(QStringLiteral("order-1")).value("Reason").toString(), QStringLiteral("Something broke"));

    backOffice.answerOnce("POST", kSyncOrder, BackOfficeStandIn::envelope(accepted("srv-1", 1700000009000)));
    auto second = startUpload();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return second.done(); }));
    EXPECT_TRUE(second.result().accepted());
    // The failure row is kept and its status moves on to SYNCED; acceptance does not delete it.
    EXPECT_EQ(failure(QStringLiteral("order-1")).value("Status").toString(), QStringLiteral("SYNCED"));
    const auto order = rows(QStringLiteral("SELECT orderId1, fyInvoiceNumber, orderSyncedAtTimestamp FROM OrderTable"));
    // The query has no WHERE, so a size of one also shows that the acceptance updated the stored
    // order and did not add a second row.
    ASSERT_EQ(order.size(), 1u);
    // The back office's id goes into `orderId1`, while `orderId` keeps the till's own id, by which
    // the other tables refer to the order.
    EXPECT_EQ(order[0].value("orderId1").toString(), QStringLiteral("srv-1"));
    EXPECT_EQ(order[0].value("fyInvoiceNumber").toString(), QStringLiteral("INV-7"));
    EXPECT_EQ(order[0].value("orderSyncedAtTimestamp").toString(), QStringLiteral("1700000009000"));
}

// With the start's link, a customer made on this till reaches the back office before the order
// that names them; the back office's id is kept on the customer.
TEST_F(OrderSyncServiceTest, ACustomerMadeHereIsPushedBeforeTheOrderUpload)
{
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("CustomerDetails"),
                                   DbValues({{QStringLiteral("customerId"), QString()},
                                             {QStringLiteral("customerUUId"), QStringLiteral("cust-1")},
                                             {QStringLiteral("isdCode"), QStringLiteral("+64")},
                                             {QStringLiteral("mobile"), QStringLiteral("0211112222")},
                                             {QStringLiteral("firstName"), QStringLiteral("Ana")}})))
                    .ok());
    // The first neighbour runs before the upload; the second, the step after acceptance, is left
    // out. The link is a named local so that it lasts until the upload is done.
    const OrderSyncService::Link link(
        OrderSyncService::Neighbours{[] { return CustomerSyncService::syncPendingCustomersAndAddresses({}); }});
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/sync-customer-list", BackOfficeStandIn::envelope("srv-cust"));
    backOffice.answerOnce("POST", kSyncOrder, BackOfficeStandIn::envelope(accepted("srv-1", 1700000009000)));
    Navigator* navigator = nullptr;
    const auto window = tabrune::test::navigatorWindow(navigator);  // the pushes' dialogs show over its screen
    auto upload = startUpload();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    EXPECT_TRUE(upload.result().accepted());
    // The requests are listed in the order they came in, so comparing two positions in this list
    // tells which request was first.
    QList<QByteArray> paths;
    for (const auto& request : backOffice.requests())
        paths << request.path;
    const qsizetype customer = paths.indexOf(QByteArray("/pos/v1/restaurant-employee/sync-customer-list"));
    // `indexOf` gives -1 for a path that is absent. Without this check a push that was never made
    // would pass the next comparison, as -1 is less than any real position.
    ASSERT_GE(customer, 0);
    EXPECT_LT(customer, paths.indexOf(QByteArray(kSyncOrder)));
    EXPECT_EQ(rows(QStringLiteral("SELECT customerId FROM CustomerDetails")).front().value("customerId").toString(),
              QStringLiteral("srv-cust"));
}

// Only an upload the back office accepted runs the start's step after acceptance, once, with the
// order's local id (a slave till refreshes its open screens from it).
TEST_F(OrderSyncServiceTest, OnlyAnAcceptedUploadRunsTheStepAfterAcceptance)
{
    struct Case { ScriptedResponse answer; bool accepted; };
    // Covers an acceptance, a server error, a plain refusal inside a normal envelope and a
    // sync-time conflict. The last two are envelopes like the acceptance, so getting a readable
    // answer is not enough to run the step.
    const Case cases[] = {
        {BackOfficeStandIn::envelope(accepted("srv-1", 1700000009000)), true},
        {BackOfficeStandIn::serverError(500, "Something broke"), false},
        {BackOfficeStandIn::envelope(nullptr, 4, "Table closed"), false},
        {BackOfficeStandIn::envelope(nullptr, 11, "Invalid Sync Time Provided, Please Resolve Order Conflict"), false},
    };
    for (const Case& c : cases) {
        // Declared before the link, whose callback holds a reference to it. Locals are destroyed
        // in reverse order, so the list outlives the link in each round.
        QStringList told;
        const OrderSyncService::Link link(OrderSyncService::Neighbours{
            {}, [&told](const QString& localOrderId) { told << localOrderId; }});
        backOffice.answerOnce("POST", kSyncOrder, c.answer);
        auto upload = startUpload();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
        EXPECT_EQ(upload.result().accepted(), c.accepted);
        // Comparing whole lists checks the id and the number of calls together: a step run twice
        // would give two entries and fail.
        EXPECT_EQ(told, c.accepted ? QStringList{QStringLiteral("order-1")} : QStringList{}) << c.accepted;
    }
}

// The back office's acceptance of an upload marks uploaded the payments that upload carried,
// whichever till took them; a payment taken while it was on its way is still owed, whatever the
// order's sync time says.
TEST_F(OrderSyncServiceTest, AnAcceptedUploadMarksUploadedOnlyThePaymentsItCarried)
{
    const auto pay = [this](const char* createdAt, const char* deviceId) {
        insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", createdAt}, {"settlementType", "Cash"},
                                       {"settlementSection", "Partial"}, {"amount", 2.0}, {"cashIn", 2.0}, {"cashOut", 0.0},
                                       {"orderId", "order-1"}, {"paymentStatus", "Success"}, {"deviceId", deviceId}});
    };
    pay("1700000000700", "");
    pay("1700000000750", "till-terrace");  // brought from another till's copy
    // Building the JSON here fixes what the upload carries: the payments of ...700 and ...750 are
    // in it, the one of ...800 is stored afterwards.
    const Json sent = built();
    pay("1700000000800", "");  // taken while the upload is on its way
    backOffice.answerOnce("POST", kSyncOrder, BackOfficeStandIn::envelope(accepted("srv-1", 1700000009000)));
    // Uses the JSON built earlier. `startUpload()` would build it again and take in the third
    // payment, and the test would lose its point.
    auto upload = tabrune::test::start(OrderSyncService::upload(nullptr, sent, QString()));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    ASSERT_TRUE(upload.result().accepted());
    // Sorting by `createdAt` fixes the positions used below: 0 and 1 are the carried payments, 2
    // is the late one. The times are text of equal length, so they sort as numbers do.
    const DbRows marks = rows(QStringLiteral("SELECT createdAt, uploaded FROM OrderBillSettlement ORDER BY createdAt"));
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].value("uploaded").toInt(), 1);
    EXPECT_EQ(marks[1].value("uploaded").toInt(), 1);
    EXPECT_EQ(marks[2].value("uploaded").toInt(), 0);
    // The sync time now stands after every payment; the one not carried still holds the order.
    data::OrderDownSyncRepository downSync(DatabaseHelper::instance());
    EXPECT_TRUE(*QCoro::waitFor(downSync.holdsUnsentFinishOrPayment(QStringLiteral("order-1"))));
    // Nothing but the mark of the late payment changes between the two calls, so the answer
    // turning false shows that this mark alone held the order.
    exec("UPDATE OrderBillSettlement SET uploaded = 1 WHERE createdAt = '1700000000800'");
    EXPECT_FALSE(*QCoro::waitFor(downSync.holdsUnsentFinishOrPayment(QStringLiteral("order-1"))));
}

TEST_F(OrderSyncServiceTest, AnAcceptanceWithoutSyncTimeKeepsTheStoredOne)
{
    // A second order beside the order-1 of the set-up, with a sync time already stored, so that
    // there is a value an acceptance could wrongly overwrite.
    insert("OrderTable", {{"orderId", "order-2"}, {"orderStatus", "Ordered"}, {"orderSyncedAtTimestamp", "1700000001234"}});
    Json packet = accepted("srv-2", 0);
    packet["localOrderId"] = "order-2";
    // The key is removed altogether, so the 0 passed to `accepted` never goes out. The case tested
    // is a missing time, not a time of zero.
    packet.erase("orderSyncedDateTimestamp");
    backOffice.answerOnce("POST", kSyncOrder, BackOfficeStandIn::envelope(packet));
    Json body = Json{{"localOrderId", "order-2"}};
    ASSERT_TRUE(QCoro::waitFor(OrderSyncService::orderSync(nullptr, body, QString())));
    EXPECT_EQ(scalar("SELECT orderSyncedAtTimestamp FROM OrderTable WHERE orderId = 'order-2'").toString(),
              QStringLiteral("1700000001234"));
}

TEST_F(OrderSyncServiceTest, AConflictRecordsItAndBringsTheBackOfficesCopy)
{
    // L1 is on both sides, while S9 is known to the back office alone. S9 turning up among the
    // till's lines therefore proves that the copy was brought in.
    const Json copy = tabrune::testing::serverOrder("order-1", "srv-1",
                                                    Json::array({tabrune::testing::serverLine("L1", "item-L1", 1000),
                                                                 tabrune::testing::serverLine("S9", "item-S9", 3000)}));
    backOffice.answerOnce("POST", kSyncOrder,
                          BackOfficeStandIn::envelope(Json{{"localOrderId", "order-1"}, {"orderId", "srv-1"}}, 11,
                                                      OrderSyncService::kConflictMessage));
    // The last part of this path is the `orderId` of the conflict answer, srv-1; the download asks
    // by the back office's id, not by the till's.
    backOffice.answer("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1", BackOfficeStandIn::envelope(copy));
    auto upload = startUpload();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    EXPECT_EQ(upload.result().outcome, UploadOutcome::conflict);
    const DbRow row = failure(QStringLiteral("order-1"));
    EXPECT_EQ(row.value("FailureKind").toString(), QStringLiteral("CONFLICT"));
    // For a conflict the envelope's own code, 11, is recorded, although the HTTP exchange itself
    // went through.
    EXPECT_EQ(row.value("ErrorCode").toInt(), 11);
    EXPECT_EQ(row.value("ServerOrderId").toString(), QStringLiteral("srv-1"));
    // The back office's copy arrives and joins the order.
    ASSERT_TRUE(tabrune::test::waitUntil([&] {
        return scalar("SELECT COUNT(*) FROM OrderItemTable WHERE localItemId = 'S9'").toInt() == 1;
    }));
    EXPECT_EQ(backOffice.count("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-1"), 1);
    EXPECT_EQ(scalar("SELECT orderId1 FROM OrderTable WHERE orderId = 'order-1'").toString(), QStringLiteral("srv-1"));
}

TEST_F(OrderSyncServiceTest, AMissingSyncTimeIsAConflictNamingTheOrder)
{
    // The text before the id is matched whatever its case and with a space before the colon, and
    // the spaces around the id are dropped, leaving "srv-4".
    EXPECT_EQ(OrderSyncService::missingSyncTimeServerId(QStringLiteral("please provide order last sync time for orderid :  srv-4 ")),
              std::optional<QString>(QStringLiteral("srv-4")));
    // A message that ends at the colon names no order, so the result is empty and not an empty id.
    EXPECT_FALSE(OrderSyncService::missingSyncTimeServerId(QStringLiteral("Provide Order Last Sync Time For OrderId:")));
    // The back office's copy of the named order is asked for (it answers that it has none).
    const auto fetched = [this] {
        // Takes the id from the end of each download path: ".../down-sync-order/srv-4" gives
        // "srv-4". Collecting them in a list lets the test see a repeated download as well as a
        // wrong one.
        QStringList ids;
        for (const auto& request : backOffice.requests())
            if (request.method == "POST" && request.path.startsWith("/pos/v1/restaurant-employee/down-sync-order/"))
                ids << QString::fromUtf8(request.path.mid(request.path.lastIndexOf('/') + 1));
        return ids;
    };
    backOffice.answerOnce("POST", "/pos/v1/restaurant-employee/down-sync-order/srv-4",
                          BackOfficeStandIn::envelope(nullptr, 404, "Order not found"));
    backOffice.answerOnce("POST", kSyncOrder,
                          BackOfficeStandIn::envelope(nullptr, 5, "Provide Order Last Sync Time For OrderId: srv-4"));
    auto upload = startUpload();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    EXPECT_EQ(upload.result().outcome, UploadOutcome::conflict);
    // The request shows up in the list before its answer has been handled. Waiting also for the
    // queue to stop running makes sure the follow-up is over before the database is read.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !fetched().isEmpty() && !downloads.running(); }));
    EXPECT_EQ(fetched(), QStringList{QStringLiteral("srv-4")});
    // The id taken from the message is kept on the order even though the back office answered that
    // it has no such order.
    EXPECT_EQ(scalar("SELECT orderId1 FROM OrderTable WHERE orderId = 'order-1'").toString(), QStringLiteral("srv-4"));
    // The fixed message counts only as written.
    backOffice.answerOnce("POST", kSyncOrder,
                          BackOfficeStandIn::envelope(nullptr, 5, "invalid sync time provided, please resolve order conflict"));
    auto second = startUpload(QStringLiteral("srv-4"));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return second.done(); }));
    // The wording is that of the conflict message but in lower case, and it ends as a refusal. The
    // missing-sync-time message above is matched without regard to case, so the two must not share
    // one comparison.
    EXPECT_EQ(second.result().outcome, UploadOutcome::refused);
}

// A request the gate kept from going out is never repeated and is refused with the client's text.
TEST_F(OrderSyncServiceTest, ARequestNotSentIsRefusedOnceWithTheOfflineReason)
{
    NetworkGate* gate = registerGate();
    // Waited for before the upload starts, so that the gate is already closed when the request is
    // made.
    QCoro::waitFor(gate->setManualOnline(false));
    auto upload = startUpload();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    EXPECT_EQ(upload.result().outcome, UploadOutcome::refused);
    EXPECT_EQ(sends(), 0);
    const DbRow row = failure(QStringLiteral("order-1"));
    EXPECT_EQ(row.value("FailureKind").toString(), QStringLiteral("REJECTED"));
    // -2 is the code recorded for a request that was held back; there is no HTTP status to store,
    // as nothing reached the server.
    EXPECT_EQ(row.value("ErrorCode").toInt(), -2);
    EXPECT_EQ(row.value("Reason").toString(), QStringLiteral("Offline - request not sent"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 1);
}

TEST_F(OrderSyncServiceTest, BadAnswersAreRecordedWithTheirReasonAndTheOrderStays)
{
    struct Case { ScriptedResponse answer; const char* kind; int code; };
    // The recorded code depends on the kind of failure: 413 is the HTTP status, the HTML page sent
    // with status 200 gives -1, and the refusal with envelope code 4 is stored as 200, not as 4.
    const Case cases[] = {
        {ScriptedResponse::text(413, "Payload Too Large"), "REJECTED", 413},
        {ScriptedResponse::text(200, "<html>gateway</html>", "text/html"), "TRANSPORT", -1},
        {BackOfficeStandIn::serverError(1, ""), "INVALID_JSON", 1},
        {BackOfficeStandIn::envelope(nullptr, 4, "Table closed"), "REJECTED", 200},
    };
    for (const Case& c : cases) {
        // Each round needs an empty failure table. An order's open row keeps the kind and code of
        // its first failure, so the second case would otherwise still read REJECTED and 413.
        emptyDatabase();
        currency();
        order("order-1", "Ordered");
        line("order-1", 1, "L1", 10.0, 1.5);
        backOffice.answerOnce("POST", kSyncOrder, c.answer);
        auto upload = startUpload();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
        EXPECT_FALSE(upload.result().accepted());
        const DbRow row = failure(QStringLiteral("order-1"));
        EXPECT_EQ(row.value("FailureKind").toString(), QString::fromLatin1(c.kind)) << c.code;
        EXPECT_EQ(row.value("ErrorCode").toInt(), c.code);
        // Holds also for the third case, whose answer carries an empty message: some reason is
        // stored even then.
        EXPECT_FALSE(row.value("Reason").toString().isEmpty());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 1);
    }
}

// Every repeated failure of an order, whatever its kind, counts on the order's one open row,
// which keeps the kind and code of the first.
TEST_F(OrderSyncServiceTest, EveryFailureCountsOnTheOrdersOneOpenRow)
{
    currency();
    order("order-1", "Ordered");
    line("order-1", 1, "L1", 10.0, 1.5);
    // The last answer is of another kind than the first two, so the checks can tell a row that
    // keeps its first kind from one that takes the latest.
    const ScriptedResponse answers[] = {ScriptedResponse::text(413, "Payload Too Large"),
                                        ScriptedResponse::text(413, "Payload Too Large"),
                                        BackOfficeStandIn::serverError(1, "")};
    for (const ScriptedResponse& answer : answers) {
        backOffice.answerOnce("POST", kSyncOrder, answer);
        auto upload = startUpload();
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
        EXPECT_FALSE(upload.result().accepted());
    }
    const auto kinds = rows(QStringLiteral("SELECT FailureKind, Attempts, ErrorCode FROM OrderSyncFailureLogs "
                                           "WHERE LocalOrderId = 'order-1'"));
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0].value("FailureKind").toString(), QStringLiteral("REJECTED"));
    // Three uploads leave one row with 3 attempts. It still reads REJECTED and 413, although the
    // third failure alone would have been INVALID_JSON with code 1.
    EXPECT_EQ(kinds[0].value("Attempts").toInt(), 3);
    EXPECT_EQ(kinds[0].value("ErrorCode").toInt(), 413);
}

// The back office receives every order as the order record writes it: the record's keys in its
// order, null where the order has no value, and nothing the record does not know (the builder's
// own extras such as a line's image list or an order tax's item id stay behind).
TEST_F(OrderSyncServiceTest, TheBackOfficeReceivesTheOrderAsTheOrderRecordWritesIt)
{
    backOffice.answerOnce("POST", kSyncOrder, BackOfficeStandIn::envelope(accepted("srv-1", 1700000009000)));
    const Json builtOrder = built();
    // Makes sure the builder does write the image list. Without it, the later check that the list
    // is absent from the sent line would prove nothing.
    ASSERT_TRUE(builtOrder["itemRequestList"][0].contains("itemImageUrls"));
    auto upload = tabrune::test::start(OrderSyncService::upload(nullptr, builtOrder, QString()));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
    ASSERT_TRUE(upload.result().accepted());
    QByteArray body;
    for (const auto& r : backOffice.requests())
        if (r.path == kSyncOrder)
            body = r.body;
    // With exceptions turned off, a body that is not JSON gives a discarded value, which the
    // `is_object` check then catches.
    const Json sent = Json::parse(body.toStdString(), nullptr, false);
    ASSERT_TRUE(sent.is_object());
    EXPECT_EQ(sent, records::order::OrderDetails::fromJson(builtOrder).toJson());
    // The exact count catches a key that was added or dropped. Whoever changes the order record's
    // keys has to change this number, and the 45 of a line, along with it.
    EXPECT_EQ(sent.size(), 56u);
    // "cookingInstruction" would come before "localOrderId" in an alphabetical order, so this
    // fails if the keys are sorted and not written in the record's order.
    EXPECT_EQ(sent.begin().key(), "localOrderId");
    for (const char* key : {"posDeviceDetail", "orderPunchTimeStamp", "cookingInstruction", "undoSettlement"})
        EXPECT_TRUE(sent.contains(key)) << key;
    EXPECT_FALSE(sent.contains("orderSyncedAtTimestamp"));
    EXPECT_EQ(sent["discountType"], "None");
    const Json& line = sent["itemRequestList"][0];
    EXPECT_EQ(line.size(), 45u);
    EXPECT_FALSE(line.contains("itemImageUrls"));
    // The key must be there with null as its value. `contains` is asked first because reading a
    // missing key from a const JSON object is undefined.
    EXPECT_TRUE(line.contains("itemVariationRef") && line["itemVariationRef"].is_null());
    EXPECT_TRUE(line["offerApplicable"].is_boolean());
    for (const Json& tax : sent["orderTaxes"])
        EXPECT_FALSE(tax.contains("itemId"));
}

// An order the record cannot read is not sent: it is recorded as invalid JSON and stays.
TEST_F(OrderSyncServiceTest, AnOrderTheRecordCannotReadIsNotSentAndIsRecorded)
{
    // Each value has a type the record does not take for that key: text for `covers` and
    // `complementary`, a number for `orderStatus`.
    const std::pair<const char*, Json> cases[] = {
        {"covers", Json("two")},
        {"complementary", Json("yes")},
        {"orderStatus", Json(5)},
    };
    for (const auto& [key, value] : cases) {
        emptyDatabase();
        currency();
        order("order-1", "Ordered");
        line("order-1", 1, "L1", 10.0, 1.5);
        Json broken = built();
        // Only the JSON is spoiled; the rows in the database stay readable, and the order is
        // expected to be there still at the end of the round.
        broken[key] = value;
        const int before = sends();
        auto upload = tabrune::test::start(OrderSyncService::upload(nullptr, broken, QString()));
        ASSERT_TRUE(tabrune::test::waitUntil([&] { return upload.done(); }));
        EXPECT_EQ(upload.result().outcome, UploadOutcome::invalidJson) << key;
        // Events are run before counting, so a send that started late would be noticed too.
        EXPECT_EQ(sendsAfterEvents(), before) << key;
        const DbRow row = failure(QStringLiteral("order-1"));
        EXPECT_EQ(row.value("FailureKind").toString(), QStringLiteral("INVALID_JSON")) << key;
        EXPECT_EQ(row.value("ErrorCode").toInt(), -1) << key;
        // The reason has to name the key that could not be read, so that a failure row can be
        // traced to the field at fault.
        EXPECT_TRUE(row.value("Reason").toString().contains(QLatin1String(key))) << key;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 1);
    }
}

}  // namespace
