/*
 * Follows rows of OrderSyncFailureLogs from the moment a failure is recorded until they are
 * uploaded, closed and purged. The tests record failures through the outbox repository, run upload
 * passes against a back office server on the local machine, then compare the table with the
 * request bodies that server kept. Database and clock are shared with the base fixture, and time
 * moves only when a test advances the clock. Further tests cover the purge rule, overlapping
 * writes, the removal of customer details and the worker's debug lines.
 */
#include "features/order_sync/order_sync_failure_log_sync.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_sync_failure_log_repository.h"
#include "order_sync_fixture.h"
#include "support/async_helpers.h"
#include "support/log_capture.h"

#include <QTemporaryDir>

namespace {

using namespace tabrune;
using namespace tabrune::logupload;
using tabrune::order_sync::OrderSyncFailureLogSyncService;
using Json = nlohmann::ordered_json;

// In milliseconds, the unit of clock.nowMs() and of the stored failure times.
constexpr qint64 kHour = 3'600'000;

// Pairs a local back office server with an upload service whose passes a test starts by hand with
// runOnce(), so nothing is sent between two checks.
class OrderSyncFailureLogSyncTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        // The server has to be started before its port can go into the base address below.
        ASSERT_TRUE(server.start(boDir.filePath(QStringLiteral("back_office.db"))));
        ASSERT_TRUE(QCoro::waitFor(server.store().saveToken("tok-1", "access", clock.nowMs())).ok());
        AppUrl::baseLive = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        sync = std::make_unique<OrderSyncFailureLogSyncService>();
        // A fixed answer keeps the passes independent of the machine's real network state. A test
        // can replace it to play an offline till.
        sync->online = [] { return true; };
    }

    void TearDown() override
    {
        // The service goes first, while what the base fixture set up is still there.
        sync.reset();
        OrderSyncFixture::TearDown();
    }

    // Records a rejection with code 5 at the clock's present time. Calling it again for an order
    // whose row is still open adds an attempt to that row instead of a second row.
    void fail(const QString& localId, QString snapshot = QString())
    {
        data::OrderFailureEntry e;
        e.kind = records::logs::OrderSyncFailureKind::rejected;
        e.errorCode = 5;
        e.reason = QStringLiteral("Rejected");
        e.localOrderId = localId;
        e.snapshot = std::move(snapshot);
        ASSERT_TRUE(QCoro::waitFor(data::OrderOutboxRepository(DatabaseHelper::instance()).logOrderFailure(e, clock.nowMs())).ok());
    }

    // The condition is pasted into the SQL as it stands, so "1" counts the whole table. A result
    // that is no number gives -1, which no expected count matches.
    qint64 count(const QString& where)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE ") + where).toInt(-1);
    }

    // Bodies come oldest first, so last() is the newest request. A failed read gives an empty
    // list, which the size check in the first test would catch.
    QStringList keptBodies()
    {
        return QCoro::waitFor(server.store().uploadBodies(QStringLiteral("log:order-sync-failure"))).valueOr(QStringList());
    }

    // Members are destroyed in reverse order, so the directory declared here outlives the server
    // whose database file lies in it.
    QTemporaryDir boDir;
    back_office::BackOfficeServer server{back_office::RestaurantData{}};
    std::unique_ptr<OrderSyncFailureLogSyncService> sync;
};

TEST_F(OrderSyncFailureLogSyncTest, FailuresGoUpWithoutCustomerDetailsAndEveryNewStateGoesAgain)
{
    const QString snapshot = QStringLiteral(
        R"({"orderId": "L1", "customerName": "Ada Lovelace", "mobileNumber": "0400111222",
            "customerDetail": {"customerId": "C9", "firstName": "Ada", "email": "ada@example.com"},
            "deliveryAddressDetail": {"addressId": "A4", "addressLine1": "1 Harbour St"},
            "items": [{"itemUuid": "i1", "quantity": 2}]})");
    fail(QStringLiteral("L1"), snapshot);
    fail(QStringLiteral("L2"));
    // The log keeps no customer details either.
    const QString stored = scalar(QStringLiteral("SELECT OrderSnapshot FROM OrderSyncFailureLogs WHERE LocalOrderId = 'L1'")).toString();
    // Checked before any upload has run: the details are removed when the failure is written, not
    // only when it is sent.
    for (const char* personal : {"Ada", "0400111222", "ada@example.com", "Harbour St"})
        EXPECT_FALSE(stored.contains(QLatin1String(personal))) << personal;
    // The ids of customer and address stay, so the back office can still tell which records the
    // order refers to.
    EXPECT_TRUE(stored.contains(QLatin1String("\"C9\"")));
    EXPECT_TRUE(stored.contains(QLatin1String("\"A4\"")));

    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.toString(), "LogUploadResult(uploaded, uploaded 2/2 in 1 batch(es), purged 0)");
    EXPECT_EQ(count(QStringLiteral("UploadStatus = 'SYNCED'")), 2);
    // A single body shows that both rows travelled in one request.
    ASSERT_EQ(keptBodies().size(), 1);
    const Json body = Json::parse(keptBodies().front().toStdString());
    EXPECT_EQ(body["logs"][0]["localOrderId"], "L1");
    EXPECT_EQ(body["logs"][0]["orderSnapshot"]["customerDetail"], Json({{"customerId", "C9"}}));
    EXPECT_FALSE(keptBodies().front().contains(QLatin1String("Lovelace")));

    // A repeated failure and a resolution are new states the back office must learn.
    clock.advance(1000);
    fail(QStringLiteral("L1"));
    ASSERT_TRUE(QCoro::waitFor(data::OrderOutboxRepository(DatabaseHelper::instance()).markOrderResolved(QStringLiteral("L2"), clock.nowMs())).ok());
    // Two columns with similar values are at play: Status tells whether the order got through,
    // UploadStatus whether the back office knows the row's latest state. L1 failed again and L2
    // was resolved, so both uploaded rows went back to PENDING in UploadStatus.
    EXPECT_EQ(count(QStringLiteral("UploadStatus = 'PENDING'")), 2);
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.uploaded, 2);
    const Json second = Json::parse(keptBodies().last().toStdString());
    EXPECT_EQ(second["logs"][0]["attempts"], 2);
    EXPECT_EQ(second["logs"][1]["syncStatus"], "SYNCED");
    // With nothing left pending the pass ends as idle, so an acknowledged row is not sent twice.
    EXPECT_EQ(QCoro::waitFor(sync->runOnce()).outcome, LogUploadOutcome::idle);
}

// An order refused twice with a line missing on the server, then accepted: one open order row
// and one per line, each carrying who recorded it; the acceptance closes all of them, the back
// office learns each state, and a day later they are gone.
TEST_F(OrderSyncFailureLogSyncTest, TheLifeOfAnOrdersFailureRowsWithItsLines)
{
    // The session is filled before the first failure because the rows are expected to carry these
    // values. First and last name are joined to "Maya Chen" in one column.
    Session& s = Session::instance();
    QCoro::waitFor(s.setEmpFirstName(QStringLiteral("Maya")));
    QCoro::waitFor(s.setEmpLastName(QStringLiteral("Chen")));
    QCoro::waitFor(s.setDeviceName(QStringLiteral("Front Counter")));
    QCoro::waitFor(s.load());
    data::OrderOutboxRepository outbox(DatabaseHelper::instance());
    const qint64 first = clock.nowMs();
    fail(QStringLiteral("L1"), QStringLiteral(R"({"try": 1})"));
    ASSERT_TRUE(QCoro::waitFor(outbox.logItemSkipped(2.0, QStringLiteral("Flat White"), QStringLiteral("i-1"), QStringLiteral("L1"),
                                                     QStringLiteral("BO-1"), clock.nowMs())).ok());
    clock.advance(1000);
    // A later failure of another kind counts on the same open row and keeps the first of everything.
    data::OrderFailureEntry again;
    // Kind, code, reason and snapshot all differ from the first failure, so each check below can
    // tell which of the two was kept.
    again.kind = records::logs::OrderSyncFailureKind::transport;
    again.errorCode = -2;
    again.reason = QStringLiteral("Not sent");
    again.localOrderId = QStringLiteral("L1");
    again.snapshot = QStringLiteral(R"({"try": 2})");
    ASSERT_TRUE(QCoro::waitFor(outbox.logOrderFailure(again, clock.nowMs())).ok());
    ASSERT_TRUE(QCoro::waitFor(outbox.logItemSkipped(2.0, QStringLiteral("Flat White"), QStringLiteral("i-1"), QStringLiteral("L1"),
                                                     QStringLiteral("BO-1"), clock.nowMs())).ok());
    // Descending order puts "ORDER" before "ITEM", which fixes rows[0] as the order's row and
    // rows[1] as the line's.
    const auto rows = this->rows(QStringLiteral("SELECT * FROM OrderSyncFailureLogs ORDER BY Scope DESC"));
    ASSERT_EQ(rows.size(), 2u);
    const DbRow& order = rows[0];
    EXPECT_EQ(order.value("Scope").toString(), QStringLiteral("ORDER"));
    EXPECT_EQ(order.value("Attempts").toInt(), 2);
    EXPECT_EQ(order.value("FailureKind").toString(), QStringLiteral("REJECTED"));
    EXPECT_EQ(order.value("Reason").toString(), QStringLiteral("Rejected"));
    EXPECT_EQ(order.value("ErrorCode").toInt(), 5);
    // The snapshot was given as {"try": 1} with a space and is stored without it, so compare the
    // compact form.
    EXPECT_EQ(order.value("OrderSnapshot").toString(), QStringLiteral(R"({"try":1})"));
    EXPECT_EQ(order.value("FirstFailedAt").toString(), QString::number(first));
    // Only the last failure time follows the repeat; the first one stays where it was.
    EXPECT_EQ(order.value("LastFailedAt").toString(), QString::number(first + 1000));
    EXPECT_EQ(rows[1].value("Scope").toString(), QStringLiteral("ITEM"));
    EXPECT_EQ(rows[1].value("Attempts").toInt(), 2);
    for (const DbRow& row : rows) {
        EXPECT_EQ(row.value("EmployeeUuid").toString(), QStringLiteral("emp-7"));
        EXPECT_EQ(row.value("EmployeeName").toString(), QStringLiteral("Maya Chen"));
        EXPECT_EQ(row.value("DeviceId").toString(), QStringLiteral("machine-42"));
        EXPECT_EQ(row.value("DeviceName").toString(), QStringLiteral("Front Counter"));
    }
    // Both the order's row and the line's row count as stuck. Uploading them does not change that;
    // only the resolution below brings the count to 0.
    EXPECT_EQ(QCoro::waitFor(data::OrderSyncFailureLogRepository().stuckCount()).valueOr(-1), 2);

    EXPECT_EQ(QCoro::waitFor(sync->runOnce()).uploaded, 2);
    const Json sent = Json::parse(keptBodies().last().toStdString());
    ASSERT_EQ(sent["logs"].size(), 2u);
    for (const Json& log : sent["logs"]) {
        EXPECT_EQ(log["employeeName"], "Maya Chen");
        EXPECT_EQ(log["deviceName"], "Front Counter");
        EXPECT_EQ(log["deviceId"], "machine-42");
    }

    // The order goes through: both rows close and go up again.
    clock.advance(1000);
    // The order's id alone closes the row of its skipped line too.
    ASSERT_TRUE(QCoro::waitFor(outbox.markOrderResolved(QStringLiteral("L1"), clock.nowMs())).ok());
    EXPECT_EQ(count(QStringLiteral("Status = 'SYNCED' AND UploadStatus = 'PENDING' AND ResolvedAt IS NOT NULL")), 2);
    EXPECT_EQ(QCoro::waitFor(data::OrderSyncFailureLogRepository().stuckCount()).valueOr(-1), 0);
    EXPECT_EQ(QCoro::waitFor(sync->runOnce()).uploaded, 2);
    for (const Json& log : Json::parse(keptBodies().last().toStdString())["logs"])
        EXPECT_EQ(log["syncStatus"], "SYNCED");

    // A failure after the resolution opens a new row of its own.
    fail(QStringLiteral("L1"));
    // The closed row is not reopened: attempts start again at 1, and the table now holds three
    // rows for this order.
    EXPECT_EQ(count(QStringLiteral("LocalOrderId = 'L1' AND Status = 'PENDING' AND Attempts = 1")), 1);
    EXPECT_EQ(QCoro::waitFor(sync->runOnce()).uploaded, 1);

    // A day after the first failure the closed, uploaded rows go; the open one stays.
    clock.advance(24 * kHour);
    // The closed rows first failed 24 hours and 2 seconds ago and were uploaded in their closed
    // state, so both go. The third row is uploaded as well but still open, which alone keeps it.
    const LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.purged, 2);
    EXPECT_EQ(count(QStringLiteral("1")), 1);
    EXPECT_EQ(count(QStringLiteral("Status = 'PENDING'")), 1);
}

TEST_F(OrderSyncFailureLogSyncTest, ThePurgeRemovesOnlyResolvedAndUploadedRowsPastADay)
{
    // One stored row and whether the purge should take it; the log id also serves as the order id
    // and names the row in a failed check.
    struct Row {
        const char* logId;
        const char* status;
        const char* upload;
        qint64 ageMs;
        bool purged;
    };
    // The first row meets all three conditions: resolved, uploaded and older than 24 hours, here
    // by one minute. Each of the next three misses exactly one of them, so dropping a condition
    // from the purge would show up as one named row. The last misses two.
    const Row table[] = {
        {"resolved-uploaded-old", "SYNCED", "SYNCED", 24 * kHour + 60'000, true},
        {"resolved-uploaded-new", "SYNCED", "SYNCED", 23 * kHour, false},
        {"resolved-unsent-old", "SYNCED", "PENDING", 48 * kHour, false},
        {"open-uploaded-old", "PENDING", "SYNCED", 48 * kHour, false},
        {"open-unsent-old", "PENDING", "PENDING", 48 * kHour, false},
    };
    // Rows are written straight into the table because recording them through the repository would
    // not allow these ages and state pairs to be chosen freely.
    for (const Row& row : table)
        insert(QStringLiteral("OrderSyncFailureLogs"),
               {{"LogId", DbValue(QString::fromLatin1(row.logId))}, {"Scope", DbValue(QStringLiteral("ORDER"))},
                {"FailureKind", DbValue(QStringLiteral("REJECTED"))}, {"Reason", DbValue(QStringLiteral("x"))},
                {"Attempts", DbValue(qint64(1))}, {"FirstFailedAt", DbValue(QString::number(clock.nowMs() - row.ageMs))},
                {"LastFailedAt", DbValue(QString::number(clock.nowMs() - row.ageMs))},
                {"LocalOrderId", DbValue(QString::fromLatin1(row.logId))}, {"Status", DbValue(QString::fromLatin1(row.status))},
                {"UploadStatus", DbValue(QString::fromLatin1(row.upload))}});
    sync->online = [] { return false; };  // the purge runs even when nothing can be sent
    const LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::offline);
    // The purge count is filled in even when the outcome is offline, so the two have to be read
    // separately.
    EXPECT_EQ(r.purged, 1);
    for (const Row& row : table)
        EXPECT_EQ(count(QStringLiteral("LogId = '%1'").arg(QLatin1String(row.logId))), row.purged ? 0 : 1) << row.logId;
}

TEST_F(OrderSyncFailureLogSyncTest, TwoFailuresRecordedAtOnceLeaveOneRow)
{
    data::OrderFailureEntry e;
    e.kind = records::logs::OrderSyncFailureKind::transport;
    e.reason = QStringLiteral("Offline");
    e.localOrderId = QStringLiteral("L7");
    data::OrderOutboxRepository outbox(DatabaseHelper::instance());
    // Both writes are started before either is waited for, so they can overlap. Finding the open
    // row and adding to it must act as one step, or each write could insert a row of its own.
    auto first = test::start(outbox.logOrderFailure(e, clock.nowMs()));
    auto second = test::start(outbox.logOrderFailure(e, clock.nowMs() + 1));
    ASSERT_TRUE(test::waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(count(QStringLiteral("LocalOrderId = 'L7'")), 1);
    // One row alone would also fit a lost second failure; the count of 2 shows that both were
    // recorded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Attempts FROM OrderSyncFailureLogs WHERE LocalOrderId = 'L7'")).toInt(), 2);
}

TEST_F(OrderSyncFailureLogSyncTest, ARowThatChangedWhileItsBatchWasOutStaysPending)
{
    fail(QStringLiteral("L3"));
    // Stands for the batch as it was read before sending; the acknowledgement below is checked
    // against this copy.
    auto pending = QCoro::waitFor(data::OrderSyncFailureLogRepository().pendingUpload());
    ASSERT_TRUE(pending.ok());
    ASSERT_EQ(pending->size(), 1u);
    fail(QStringLiteral("L3"));  // the second try lands before the acknowledgement of the first
    // The id is acknowledged, but the row no longer matches the copy that was sent, so 0 rows are
    // marked and the next pass can send the newer state. The clock has not moved between the two
    // failures, so the change has to be noticed by more than the failure time.
    const auto marked = QCoro::waitFor(
        data::OrderSyncFailureLogRepository().markUploaded(*pending, {pending->front().logId}, clock.nowMs()));
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(*marked, 0);
    EXPECT_EQ(count(QStringLiteral("UploadStatus = 'PENDING'")), 1);
}

// Needs neither database nor server, as the removal works on the text alone.
TEST(OrderSyncFailureSnapshot, CustomerDetailsNeverStayInTheSnapshot)
{
    struct Case {
        QString in;
        QString out;
    };
    // Personal fields are dropped at any depth, in objects and inside arrays, while ids and
    // unrelated fields stay: from the nested object "city" goes and "addressId" remains. Text that
    // is not JSON cannot be cut field by field, so it is kept whole or emptied whole.
    const Case cases[] = {
        {"", ""},
        {R"({"customerName":"A","orderId":"1"})", R"({"orderId":"1"})"},
        {R"([{"email":"a@b.c","phone":"1","x":1}])", R"([{"x":1}])"},
        {R"({"customer":{"customerUUId":"u","note":"n","nested":{"city":"X","addressId":"a"}}})",
         R"({"customer":{"customerUUId":"u","nested":{"addressId":"a"}}})"},
        {"plain text", "plain text"},
        {"mobile 0400 in text", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::withoutPersonalData(c.in), c.out) << c.in.toStdString();
}



// The upload's debug lines name the order-sync log as its own: its start with the batch and the
// retention, each acknowledged batch, and a pass's result under its type's name.
TEST_F(OrderSyncFailureLogSyncTest, ItsDebugLinesNameTheOrderSyncLog)
{
    fail(QStringLiteral("L1"));
    fail(QStringLiteral("L2"));
    // The capture has to exist before the worker starts, or the start line would be missed. The
    // two failures are already stored, so the first pass has something to send.
    test::LogCapture log;
    order_sync::OrderSyncFailureLogSyncWorker worker(DatabaseHelper::instance(), {[] { return true; }, nullptr});
    worker.start();
    // The result line closes a pass, so once it appears the start and acknowledgement lines have
    // been written too.
    ASSERT_TRUE(test::waitUntil([&] { return log.all().contains(QLatin1String("OrderSyncFailureLogSyncResult(")); }));
    worker.stop();
    const QString lines = log.all();
    EXPECT_TRUE(lines.contains(QLatin1String("[ORDERSYNCLOG] start (every 60s, batch 100, retention 24h, upload enabled)"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("[ORDERSYNCLOG] ✅ 2/2 acknowledged"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QLatin1String("[ORDERSYNCLOG] OrderSyncFailureLogSyncResult(uploaded, uploaded 2/2 in 1 batch(es), purged 0)")))
        << lines.toStdString();
}

}  // namespace
