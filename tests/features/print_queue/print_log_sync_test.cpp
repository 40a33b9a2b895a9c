/*
 * Runs the print log upload against the local back office's own route, without a network. The
 * fixture fills PrintJobs with finished jobs, and the service's post hook records each body,
 * passes it to the server and turns the answer back into an ApiResponse. Tests then compare the
 * pass's outcome with the SyncStatus of the rows. Some replace the hook to answer with a rejection
 * or a misleading body. Time comes from a manual clock, so retention and the next pass need no
 * real waiting.
 */
#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/session/session.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/repository_fixtures.h"
#include "features/print_queue/print_log_sync.h"
#include "features/print_queue/print_queue_manager.h"
#include "support/manual_clock.h"
#include "support/report_capture.h"
#include "support/async_helpers.h"

#include <QTemporaryDir>

namespace tabrune::testing {
namespace {

using namespace kitchen;
using namespace logupload;
using namespace records::print;

constexpr qint64 kNow = 1'765'000'000'000;

class PrintLogSyncTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock.install();
        server = std::make_unique<back_office::BackOfficeServer>(back_office::RestaurantData{});
        ASSERT_TRUE(server->start(dir.filePath("back_office.db")));
        // The same token is stored at the server, set in the session and sent in the request
        // header; the route is called with it as a signed-in till would.
        ASSERT_TRUE(await(server->store().saveToken("till-token", "access", kNow)).ok());
        Session::instance().isLoaded = true;
        Session::instance().authToken = QStringLiteral("till-token");
        service = std::make_unique<PrintLogSyncService>(helper());
        service->online = [] { return true; };
        // Reads the member at each call, so a test can set busy after the service is built.
        service->printWorkerBusy() = [this] { return busy; };
        // The till's upload, answered by the local back office's own route.
        service->post = [this](QString, Json body) -> QCoro::Task<ApiResponse> {
            // Kept before the change below, so bodies holds what the service sent and not the
            // damaged copy.
            bodies.push_back(body);
            // Spoils one row by dropping its completion time, which makes the back office leave
            // that row out. The index counts from 0, so 3 is the fourth row, and -1 spoils none.
            if (refuse >= 0 && body["logs"].size() > static_cast<size_t>(refuse)) {
                body["logs"][static_cast<size_t>(refuse)].erase("completedAtTimeStamp");
                refuse = -1;  // only in the first page
            }
            back_office::HttpRequest request;
            request.method = "POST";
            request.path = "/pos/v1/restaurant-employee/sync-bulk-printer-audit-log";
            request.target = request.path;
            request.headers = {{"Authorization", "till-token"}};
            request.body = QByteArray::fromStdString(body.dump());
            const back_office::HttpAnswer answer = co_await server->handle(request);
            ApiResponse response;
            response.statusCode = answer.status;
            // Parsing without exceptions: an unreadable body gives a value that is no object, and
            // the response then has a false status and null data.
            const Json envelope = Json::parse(answer.body.toStdString(), nullptr, false);
            // A missing errorCode counts as 1, so an answer must state 0 outright to be a success.
            response.status = envelope.is_object() && envelope.value("errorCode", Json(1)) == Json(0);
            response.data = envelope.is_object() ? envelope.value("responsePacket", Json()) : Json();
            co_return response;
        };
    }

    void TearDown() override
    {
        // The session is shared by the whole process, so the token would leak into later tests.
        Session::instance().resetForTests();
        RepositoryTest::TearDown();
    }

    // Stores jobs that are finished from the start: skipped for want of a printer, so no worker is
    // needed. Creation times rise by 1 ms, which gives the rows a definite order.
    void finishedJobs(int count, qint64 createdAt)
    {
        std::vector<PrintJob> jobs;
        for (int i = 0; i < count; ++i) {
            PrintJob::NewJob n;
            n.jobId = newUuid();
            n.now = records::MicroDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(createdAt + i));
            n.payload = QByteArray("ticket");
            n.printerId = "p1";
            n.printerIp = "10.0.0.1";
            n.printType = PrintType::bot;
            n.encoderName = "partial_payment_receipt";
            n.printedLines = records::List<QString>({"1 x Tea", "2 x Cake"});
            n.status = PrintJobStatus::skipped;
            n.failureReason = FailureReason::noPrinter;
            jobs.push_back(PrintJob::create(n));
        }
        ASSERT_TRUE(await(data::PrintJobRepository(helper()).enqueueAll(jobs)).ok());
    }
    qint64 count(const char* syncStatus)
    {
        return scalar("SELECT COUNT(*) FROM PrintJobs WHERE SyncStatus = ?", {QString::fromLatin1(syncStatus)}).toInt();
    }

    test::ManualClock clock{kNow};
    // Declared before the server, so the folder is removed after the server that keeps its
    // database there is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<back_office::BackOfficeServer> server;
    std::unique_ptr<PrintLogSyncService> service;
    std::vector<Json> bodies;
    bool busy = false;
    int refuse = -1;
};

TEST_F(PrintLogSyncTest, UploadsInPagesOfFiftyAndMarksWhatTheBackOfficeTook)
{
    finishedJobs(120, kNow - 1000);
    const LogUploadResult r = await(service->runOnce());
    // 120 rows in pages of 50, 50 and 20. Nothing is purged yet, since the rows have just been
    // synced.
    EXPECT_EQ(r.toString(), "LogUploadResult(uploaded, uploaded 120/120 in 3 batch(es), purged 0)");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0]["logs"].size(), 50u);
    EXPECT_EQ(bodies[2]["logs"].size(), 20u);
    const Json& first = bodies[0]["logs"][0];
    EXPECT_EQ(first["printType"], "Payment Receipt");
    EXPECT_EQ(first["printedLines"], Json::array({"1 x Tea", "2 x Cake"}));
    // The ticket's bytes (which may print a customer's name and phone) never leave the till.
    EXPECT_TRUE(first["payloadBase64"].is_null());
    // The size is still reported: "ticket" is 6 bytes.
    EXPECT_EQ(first["payloadSize"], 6);
    for (const Json& row : bodies[0]["logs"])
        EXPECT_FALSE(row.dump().find(QByteArray("ticket").toBase64().toStdString()) != std::string::npos);
    EXPECT_EQ(count("SYNCED"), 120);

    // 48 hours later the synced rows go.
    clock.advance(PrintLogSyncService::kRetentionMs + 1000);
    // Nothing is left to upload, so this pass shows that purging does not depend on new rows.
    EXPECT_EQ(await(service->runOnce()).purged, 120);
}

TEST_F(PrintLogSyncTest, ARowTheBackOfficeDidNotTakeStaysPendingAndGoesWithTheNextPass)
{
    finishedJobs(60, kNow - 1000);
    refuse = 3;  // the back office refuses the fourth row of the first page
    const LogUploadResult first = await(service->runOnce());
    EXPECT_EQ(first.outcome, LogUploadOutcome::partial);
    // Of the first page's 50 rows 49 are taken, and the pass stops there. Pending are the refused
    // row and the 10 of the second page that were not sent: 11.
    EXPECT_EQ(count("SYNCED"), 49);
    EXPECT_EQ(count("PENDING"), 11);
    // The next pass sends it again with the rest, and this time it is taken.
    const LogUploadResult next = await(service->runOnce());
    EXPECT_EQ(next.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(bodies.back()["logs"].size(), 11u);
    EXPECT_EQ(count("SYNCED"), 60);
}

TEST_F(PrintLogSyncTest, ARejectedBatchIsReportedAsThePrintLogsAndItsRowsStayPending)
{
    finishedJobs(2, kNow - 1000);
    // Set up before the pass so that the report it raises is caught.
    test::ReportCapture capture;
    service->post = [](QString, Json) -> QCoro::Task<ApiResponse> {
        ApiResponse refused;
        refused.statusCode = 400;
        co_return refused;
    };
    // HTTP 400 is permanent for the pass, yet the rows are neither marked nor dropped.
    EXPECT_EQ(await(service->runOnce()).outcome, LogUploadOutcome::permanent);
    EXPECT_EQ(count("PENDING"), 2);
    ASSERT_TRUE(test::waitUntil([&] { return !capture.reports.isEmpty(); }));
    const QVariantMap report = capture.reports.back().toMap();
    EXPECT_EQ(report.value("reason").toString(), "PrintLogSyncService.permanentRejection");
    EXPECT_EQ(report.value("error").toString(), "print-log upload permanently rejected: HTTP 400");
}

TEST_F(PrintLogSyncTest, TheWorkerUploadsAtOnceWhenItStarts)
{
    finishedJobs(3, kNow - 1000);
    PrintLogSyncWorker worker(helper(), logupload::SyncReach{[] { return true; }, nullptr});
    // The worker has a service of its own, so it needs the hook too, and before start(), which
    // uploads at once.
    worker.service().post = service->post;
    worker.start();
    // Waits for the pass to end as well as for the rows, because the next due time is read right
    // after.
    ASSERT_TRUE(test::waitUntil([&] { return count("SYNCED") == 3 && !worker.isRunning(); }));
    EXPECT_EQ(bodies.size(), 1u);
    EXPECT_EQ(clock.nextDueMs() - clock.nowMs(), 60'000);  // the next pass a minute on
    worker.stop();
}

TEST_F(PrintLogSyncTest, OnlyTheAnswersOwnFieldsAcknowledgeAJob)
{
    finishedJobs(2, kNow - 1000);
    const DbRows pending = rows("SELECT JobId FROM PrintJobs");
    const QString id = pending.front().value("JobId").toString();
    // A body that merely mentions a job id, or an answer with an error code, acknowledges nothing.
    service->post = [id](QString, Json) -> QCoro::Task<ApiResponse> {
        ApiResponse echo;
        echo.statusCode = 200;
        echo.status = true;
        // The id appears as a list entry and as a key, but not under acceptedJobIds, the field
        // that the next answer uses.
        echo.data = Json{{"echo", Json::array({id.toStdString()})}, {id.toStdString(), "ok"}};
        co_return echo;
    };
    EXPECT_EQ(await(service->runOnce()).outcome, LogUploadOutcome::retryable);
    service->post = [id](QString, Json) -> QCoro::Task<ApiResponse> {
        ApiResponse failed;
        failed.statusCode = 200;
        failed.status = false;
        // Now the field is right but the status is false, so the id still must not be marked.
        failed.data = Json{{"acceptedJobIds", Json::array({id.toStdString()})}};
        co_return failed;
    };
    EXPECT_EQ(await(service->runOnce()).outcome, LogUploadOutcome::retryable);
    EXPECT_EQ(count("SYNCED"), 0);

    // A busy print worker puts the upload off before anything else is decided, even though two
    // rows are pending.
    busy = true;
    EXPECT_EQ(await(service->runOnce()).outcome, LogUploadOutcome::deferred);
    // The first retry delay is checked as a range, from 30 to 60 seconds, so the exact value may
    // vary within it.
    EXPECT_GE(PrintLogSyncWorker::backoffMs(1), 30000);
    EXPECT_LE(PrintLogSyncWorker::backoffMs(1), 60000);
}

}  // namespace
}  // namespace tabrune::testing
