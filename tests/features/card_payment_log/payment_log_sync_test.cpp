/*
 * Drives the payment log upload from pending database rows to the marks left after the back office
 * answers. Tests seed rows with `due` or through the log itself, then run a pass on the fixture's
 * `sync` or start a worker that owns its own service. `batches` records the ids of the uploads and
 * lets a test script the answer, while `synced()` counts the rows marked as uploaded. Time comes
 * from the fixture's clock, so waits are checked and skipped by advancing it.
 */
#include "features/card_payment_log/payment_log_sync.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/database/database_fixtures.h"
#include "support/log_batches.h"
#include "support/log_capture.h"

#include <QTemporaryDir>

namespace {

using namespace tabrune;
using namespace tabrune::paymentlog;
using namespace tabrune::logupload;
using tabrune::test::ScriptedResponse;
using Json = nlohmann::ordered_json;

constexpr const char* kPath = "/pos/v1/restaurant-employee/sync-bulk-payment-gateway-log";

class PaymentLogSyncTest : public test::LogUploadFixture<PaymentLogService, PaymentLogSyncService> {
protected:
    PaymentLogSyncTest() : LogUploadFixture(kPath, QStringLiteral("PaymentTransactionLogs")) {}

    void TearDown() override
    {
        // Writes queued by `log->log` may still be running when a test ends, so they are finished
        // before the base fixture tears down what they use.
        QCoro::waitFor(log->drain());
        LogUploadFixture::TearDown();
    }

    // `count` finished transactions due for upload (ids "T1"...), oldest first.
    void due(int count, const char* status = "APPROVED")
    {
        const QString now = QString::number(clock.nowMs());
        // One recursive statement numbers the rows: a count of 3 gives log-1 to log-3 with T1 to
        // T3. The first row comes out before the limit is tested, so `count` must be at least 1.
        // Both timestamps are the clock's present time, bound as text.
        auto done = QCoro::waitFor(helper->execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO PaymentTransactionLogs (LogId, TxnId, Gateway, Operation, Status, StartedAt, "
                           "UpdatedAt, Steps, SyncStatus) SELECT 'log-' || x, 'T' || x, 'WINDCAVE', 'PURCHASE', ?, ?, ?, "
                           "'[]', 'PENDING' FROM c"),
            {qint64(count), QString::fromLatin1(status), now, now}));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }
};

TEST_F(PaymentLogSyncTest, UploadsInPagesOfTwentyAtMostFivePagesARun)
{
    // 130 rows need three runs: the first stops at five pages of 20 (100 rows), the second takes
    // the remaining 30, and the third finds none.
    due(130);
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync: 100 row(s) uploaded");
    // Checked before the second run, because `batches` keeps adding up over the runs of a test.
    EXPECT_EQ(batches.sizes(), (std::vector<std::size_t>{20, 20, 20, 20, 20}));
    EXPECT_EQ(batches.ids[0][0], "log-1");
    EXPECT_EQ(synced(), 100);
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync: 30 row(s) uploaded");
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync: nothing pending");
    // What went out: the upload form of each row, with the till's headers.
    const auto sent = backOffice.server().requestsTo("POST", kPath);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.front().header("Authorization"), "tok-1");
    const Json body = Json::parse(sent.front().body.toStdString());
    EXPECT_EQ(body["logs"][0]["txnId"], "T1");
    EXPECT_EQ(body["logs"][0]["status"], "APPROVED");
}

TEST_F(PaymentLogSyncTest, APartialAnswerMarksOnlyTheNamedRows)
{
    due(20);
    // Acknowledges the first 12 ids of the page. The iterator arithmetic needs at least 12 ids,
    // which the 20 seeded rows give in a single page.
    batches.answer = [](const std::vector<std::string>& ids) {
        return test::BackOfficeStandIn::envelope(Json{{"acceptedLogIds", std::vector<std::string>(ids.begin(), ids.begin() + 12)}});
    };
    const LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::partial);
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync: 12/20 row(s) accepted — rest left PENDING");
    EXPECT_EQ(synced(), 12);
}

TEST_F(PaymentLogSyncTest, OnlyTheAcknowledgementListCountsNeverAnIdMentionedElsewhere)
{
    due(3);
    // Ids named elsewhere in the packet, or as its keys, acknowledge nothing; the list's elements
    // may be ids or objects carrying "logId".
    batches.answer = [](const std::vector<std::string>& ids) {
        // Of the three list elements only the object naming ids[0] matches a sent row; the number
        // and the unknown id are passed over. One row of three is therefore marked, and the
        // outcome is partial.
        Json packet{{"acceptedLogIds", Json::array({Json{{"logId", ids[0]}}, 7, "unknown-id"})},
                    {"echo", Json::array({ids[1]})},
                    {ids[2], true}};
        return test::BackOfficeStandIn::envelope(packet);
    };
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::partial);
    EXPECT_EQ(synced(), 1);

    // The second run carries the two rows still pending, so ids[0] and ids[1] both exist. The
    // answer has no acknowledgement list at all, which makes even an HTTP 200 a retryable failure.
    batches.answer = [](const std::vector<std::string>& ids) {
        return test::BackOfficeStandIn::envelope(Json{{"note", "took " + ids[0] + " and " + ids[1]}});
    };
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::retryable);
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel),
              "payment log sync failed after 0 row(s): HTTP 200 acknowledged no log ids");
    EXPECT_EQ(synced(), 1);
}

TEST_F(PaymentLogSyncTest, ARejectionKeepsTheRowsAndTheWorkerWaitsAnHour)
{
    due(5);
    batches.answer = [](const std::vector<std::string>&) { return ScriptedResponse::json(404, R"({"message": "no such route"})"); };
    // The worker as the start builds it, owning its upload.
    PaymentLogSyncWorker worker(*log);
    // The worker's service is separate from the fixture's `sync`, so its gate has to be tied to
    // the same `online` flag.
    worker.service().online = [this] { return online; };
    worker.start();
    ASSERT_TRUE(test::waitUntil([&] { return batches.ids.size() == 1 && !worker.isRunning(); }));
    EXPECT_EQ(synced(), 0);
    EXPECT_EQ(worker.attempt(), 1);
    EXPECT_EQ(clock.nextDueMs(), clock.nowMs() + PaymentLogSyncWorker::kRejectedWaitMs);
    // Calling the service directly goes round the worker's wait, so the summary of a rejection can
    // be read without advancing the clock.
    const LogUploadResult r = QCoro::waitFor(worker.service().runOnce());
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync rejected: HTTP 404 — rows kept");
    worker.stop();
    // Stopping must also cancel the long wait that was pending a moment ago.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PaymentLogSyncTest, FailuresBackOffAndASuccessResetsTheCount)
{
    due(2);
    batches.answer = [](const std::vector<std::string>&) { return test::BackOfficeStandIn::serverError(500, "down"); };
    PaymentLogSyncWorker worker(*log);
    worker.service().online = [this] { return online; };
    worker.start();
    // FixedRandom 0.5: half the span plus half of the random part.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(test::waitUntil([&] { return batches.ids.size() == static_cast<std::size_t>(attempt) && !worker.isRunning(); }));
        EXPECT_EQ(worker.attempt(), attempt);
        const qint64 wait = clock.nextDueMs() - clock.nowMs();
        EXPECT_EQ(wait, PaymentLogSyncWorker::backoffMs(attempt));
        // The bounds double with the attempt: 30 to 60 seconds after the first failure, 60 to 120
        // after the second, 120 to 240 after the third.
        EXPECT_GE(wait, 15000LL << attempt);
        EXPECT_LE(wait, 30000LL << attempt);
        if (attempt == 3)
            batches.answer = nullptr;
        clock.advance(wait);
    }
    ASSERT_TRUE(test::waitUntil([&] { return batches.ids.size() == 4 && !worker.isRunning(); }));
    EXPECT_EQ(worker.attempt(), 0);
    EXPECT_EQ(synced(), 2);
    // After a success the next pass is due at the normal interval again, not at a backoff wait.
    EXPECT_EQ(clock.nextDueMs() - clock.nowMs(), PaymentLogSyncWorker::kIntervalMs);
}

TEST_F(PaymentLogSyncTest, OfflineOrWithoutATokenNothingIsSent)
{
    due(2);
    online = false;
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync: offline, nothing attempted");
    online = true;
    // With the gate open again, the missing token alone stops this run. It counts as retryable,
    // and the rows stay for a later pass.
    QCoro::waitFor(Session::instance().setAuthToken(QString()));
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::retryable);
    EXPECT_EQ(r.message, "no auth token");
    EXPECT_TRUE(batches.ids.empty());
}

TEST_F(PaymentLogSyncTest, FlushAllSendsEverythingWhateverTheGate)
{
    due(300);
    online = false;
    // A flush ignores both the offline gate and the five-page limit: 300 rows in pages of 20 make
    // 15 batches.
    const LogUploadResult r = QCoro::waitFor(sync->flushAll());
    EXPECT_EQ(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(r.uploaded, 300);
    EXPECT_EQ(batches.ids.size(), 15u);
}

TEST_F(PaymentLogSyncTest, ARowWrittenToWhileItsBatchWasOutIsSentAgain)
{
    log->log(PaymentLogEvent::approved, PaymentGateway::adyen, PaymentLogOperation::purchase, {.correlationId = "A"});
    // The log call is not awaited, so the drain makes sure the row is stored before the sync looks
    // for it.
    QCoro::waitFor(log->drain());
    batches.answer = [this](const std::vector<std::string>& ids) {
        // The current batch is already recorded when the answer is built, so a size of 1 means the
        // first upload. The second upload adds no step, which lets its row settle.
        if (batches.ids.size() == 1)  // a step arrives while the first batch is at the back office
            log->log(PaymentLogEvent::response, PaymentGateway::adyen, PaymentLogOperation::backendUpdate,
                     {.correlationId = "A"});
        return test::BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}});
    };
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    // The id was acknowledged, but the row changed after it was read for upload. Marking it would
    // lose the new step, so it stays pending.
    EXPECT_EQ(r.outcome, LogUploadOutcome::partial);
    EXPECT_EQ(synced(), 0);
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(synced(), 1);
    const Json second = Json::parse(backOffice.server().requestsTo("POST", kPath).last().body.toStdString());
    // Both events share correlation id "A" and so form one row with two steps, sent whole the
    // second time.
    EXPECT_EQ(second["logs"][0]["steps"].size(), 2u);
    EXPECT_EQ(second["logs"][0]["backendUpdateStatus"], "OK");
}

TEST_F(PaymentLogSyncTest, TheLocalBackOfficeAcknowledgesWhatItTakes)
{
    // Declared before the server so that it is destroyed after it; the database file's folder
    // outlives its user.
    QTemporaryDir boDir;
    back_office::BackOfficeServer server{back_office::RestaurantData{}};
    ASSERT_TRUE(server.start(boDir.filePath(QStringLiteral("back_office.db"))));
    // The server must know the token the fixture's session sends, "tok-1", before the upload
    // arrives.
    ASSERT_TRUE(QCoro::waitFor(server.store().saveToken("tok-1", "access", clock.nowMs())).ok());
    AppUrl::baseLive = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    due(25);
    const LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(PaymentLogSyncService::kSummaryLabel), "payment log sync: 25 row(s) uploaded");
    EXPECT_EQ(synced(), 25);
    // 25 rows travel as 20 and 5, hence two uploads. The fallback of -1 keeps a failed read from
    // looking like a real count.
    EXPECT_EQ(QCoro::waitFor(server.store().uploadCount(QStringLiteral("log:payment"))).valueOr(-1), 2);
}

// The worker's debug lines tell the payment log's own batch and retention, and an uploading pass
// by its summary.
TEST_F(PaymentLogSyncTest, ItsDebugLinesTellThePaymentLogsBatchAndSummary)
{
    due(3);
    // Capturing begins before the worker exists, so its start line is included.
    test::LogCapture capture;
    PaymentLogSyncWorker worker(*log);
    worker.service().online = [this] { return online; };
    worker.start();
    ASSERT_TRUE(test::waitUntil([&] { return synced() == 3 && !worker.isRunning(); }));
    worker.stop();
    const QString lines = capture.all();
    EXPECT_TRUE(lines.contains(QLatin1String("[PAYMENTLOGSYNC] start (every 60s, batch 20, retention 24h, upload enabled)")))
        << lines.toStdString();
    // The check mark and the arrow lie outside Latin-1, so this text needs a UTF-16 literal,
    // unlike its neighbours.
    EXPECT_TRUE(lines.contains(QStringLiteral("[PAYMENTLOGSYNC] ✅ 3/3 acknowledged → SYNCED"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QLatin1String("[PAYMENTLOGSYNC] payment log sync: 3 row(s) uploaded"))) << lines.toStdString();
}

}  // namespace
