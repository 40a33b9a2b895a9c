/*
 * Drives the log upload service and its worker against an in-memory log and a scripted back
 * office, checking which rows get marked, which outcome is reported and when the next pass is due.
 * A pass takes a page from the log, posts it to the handler installed in SetUp and marks the ids
 * the answer acknowledges. Tests steer this through the answer function, the online flag and the
 * log's own flags, then read the recorded batches and the rows still pending. Timeouts and pauses
 * run on the fixture's clock, so a test has to advance it.
 */
#include "features/log_upload/log_upload.h"

#include "core/network/network_fixture.h"

#include <map>
#include <set>

namespace {

using namespace tabrune;
using namespace tabrune::logupload;
using tabrune::test::BackOfficeStandIn;
using tabrune::test::RecordedRequest;
using tabrune::test::ScriptedResponse;
using Json = nlohmann::ordered_json;

constexpr const char* kPath = "/pos/v1/restaurant-employee/sync-bulk-test-log";
constexpr int kPage = 10;

// A log kept in memory: rows "r01".."rNN", pending until marked; the purge drops uploaded rows.
class MemoryLog final : public LogUploadSource {
public:
    // Ids are padded to three digits, so 7 becomes r007. The map sorts by text, and the padding
    // makes that the numeric order too, so pages come out from r001 upwards.
    explicit MemoryLog(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            uploaded[QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'))] = false;
    }

    // Rows are dropped only when purgeUploaded is set, and pending rows never. erase() returns the
    // next iterator, so the loop advances by itself only when it keeps a row.
    QCoro::Task<int> purge() override
    {
        ++purges;
        int n = 0;
        for (auto it = uploaded.begin(); it != uploaded.end();)
            if (it->second && purgeUploaded) {
                it = uploaded.erase(it);
                ++n;
            } else
                ++it;
        co_return n;
    }

    // Returns the first ten pending rows without changing their state: until markUploaded() is
    // called, the same rows come back on the next call. An empty batch means nothing is left to
    // send.
    QCoro::Task<LogBatch> nextBatch() override
    {
        // Thrown inside a coroutine, the exception is kept in the task and reaches the caller when
        // it awaits the result.
        if (failRead)
            throw std::runtime_error("the log could not be read");
        LogBatch batch;
        for (const auto& [id, done] : uploaded)
            if (!done && batch.ids.size() < kPage) {
                batch.ids << id;
                batch.logs.push_back(Json{{"logId", id.toStdString()}, {"eventCount", 1}});
            }
        co_return batch;
    }

    // Marks the ids passed in and ignores the batch, since the service may acknowledge fewer rows
    // than it sent.
    QCoro::Task<qint64> markUploaded(const LogBatch&, QStringList ids) override
    {
        for (const QString& id : ids)
            uploaded[id] = true;
        co_return ids.size();
    }

    int pending() const
    {
        int n = 0;
        for (const auto& [id, done] : uploaded)
            n += done ? 0 : 1;
        return n;
    }

    std::map<QString, bool> uploaded;
    int purges = 0;
    // Off by default, so uploaded rows stay in the map and passes report purged 0.
    bool purgeUploaded = false;
    bool failRead = false;
};

class LogUploadTest : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        signIn();
        auto source = std::make_unique<MemoryLog>(rows);
        // The raw pointer is taken before ownership moves into the service. It lets tests reach
        // the log, and is valid only as long as the service lives.
        log = source.get();
        LogUploadMember member;
        member.tag = QStringLiteral("[TESTLOG]");
        member.errorTag = QStringLiteral("TestLogSync");
        member.endpoint = [this] { return url(kPath); };
        // With pages of ten, one pass sends at most 20 rows, fewer than the 25 the log starts
        // with.
        member.batchesPerPass = 2;
        service = std::make_unique<LogUploadService>(member, std::move(source));
        // Reads the member on each call, so a test can go offline after the service is built.
        service->online = [this] { return online; };
        // The back office takes every row unless the test scripts its answer.
        backOffice.server().handle("POST", kPath, [this](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
            // With exceptions turned off, a body that does not parse gives a discarded value
            // instead of throwing inside the handler.
            const Json body = Json::parse(r.body.toStdString(), nullptr, false);
            std::vector<std::string> ids;
            for (const Json& row : body["logs"])
                ids.push_back(row["logId"].get<std::string>());
            // Recorded before the answer is made, so an answer function that looks at batches
            // already finds its own batch counted there.
            batches.push_back(ids);
            if (answer)
                return answer(ids);
            return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}});
        });
    }

    void TearDown() override
    {
        // The service goes while the network it posts to still exists; the log goes with it.
        service.reset();
        NetworkFixture::TearDown();
    }

    std::vector<std::size_t> sizes() const
    {
        std::vector<std::size_t> out;
        for (const auto& b : batches)
            out.push_back(b.size());
        return out;
    }

    int rows = 25;
    MemoryLog* log = nullptr;
    std::unique_ptr<LogUploadService> service;
    bool online = true;
    std::vector<std::vector<std::string>> batches;
    // Left empty, the handler accepts every id it was sent. A test may replace it between passes.
    std::function<ScriptedResponse(const std::vector<std::string>&)> answer;
};

TEST_F(LogUploadTest, APassPostsAFewPagesAndTheNextPassGoesOn)
{
    // The 25 rows go out as 10 and 10, then 5 in the second pass. The third finds nothing pending
    // and is idle without posting, hence three requests in all.
    LogUploadResult r = QCoro::waitFor(service->runOnce());
    EXPECT_EQ(r.toString(), "LogUploadResult(uploaded, uploaded 20/20 in 2 batch(es), purged 0)");
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{10, 10}));
    EXPECT_EQ(batches[0][0], "r001");
    r = QCoro::waitFor(service->runOnce());
    EXPECT_EQ(r.toString(), "LogUploadResult(uploaded, uploaded 5/5 in 1 batch(es), purged 0)");
    r = QCoro::waitFor(service->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::idle);
    EXPECT_EQ(log->pending(), 0);
    // What went out: {"logs": [...]} with the till's headers.
    const auto sent = backOffice.server().requestsTo("POST", kPath);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.front().header("Authorization"), "tok-1");
    EXPECT_EQ(Json::parse(sent.front().body.toStdString())["logs"][0]["logId"], "r001");
}

// Every answer to a batch of ten, and what it leaves marked: each form a back office names the
// rows it took in counts, only with errorCode 0 and only for ids that were sent.
TEST_F(LogUploadTest, EveryFormOfAcknowledgementWithErrorCodeZeroMarksTheNamedRows)
{
    // A null answer means the handler's default, which accepts everything. marked is how many of
    // the ten rows must end up uploaded, and a null message leaves the message unchecked.
    struct Case {
        const char* name;
        std::function<ScriptedResponse(const std::vector<std::string>&)> answer;
        LogUploadOutcome outcome;
        int marked;
        const char* message;
    };
    auto firstSix = [](const std::vector<std::string>& ids) { return std::vector<std::string>(ids.begin(), ids.begin() + 6); };
    const Case cases[] = {
        {"all named", nullptr, LogUploadOutcome::uploaded, 10, nullptr},
        {"six named", [&](const auto& ids) { return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", firstSix(ids)}}); },
         LogUploadOutcome::partial, 6, nullptr},
        {"objects carrying logId",
         [](const auto& ids) {
             Json list = Json::array();
             for (const auto& id : ids)
                 list.push_back(Json{{"logId", id}, {"status", "ok"}});
             return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", list}});
         },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"a bare list in the packet", [](const auto& ids) { return BackOfficeStandIn::envelope(Json(ids)); },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"a bare list of objects carrying logId or id",
         [](const auto& ids) {
             // Rows at odd positions carry only id; the others carry both keys, with an id that
             // was never sent. All ten are marked only if logId is preferred and id is the
             // fallback.
             Json list = Json::array();
             for (std::size_t i = 0; i < ids.size(); ++i)
                 list.push_back(i % 2 ? Json{{"id", ids[i]}} : Json{{"logId", ids[i]}, {"id", "ignored"}});
             return BackOfficeStandIn::envelope(list);
         },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"objects carrying id",
         [](const auto& ids) {
             Json list = Json::array();
             for (const auto& id : ids)
                 list.push_back(Json{{"id", id}});
             return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", list}});
         },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"under accepted", [](const auto& ids) { return BackOfficeStandIn::envelope(Json{{"accepted", ids}}); },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"under acceptedIds", [](const auto& ids) { return BackOfficeStandIn::envelope(Json{{"acceptedIds", ids}}); },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"under logIds, six of them", [&](const auto& ids) { return BackOfficeStandIn::envelope(Json{{"logIds", firstSix(ids)}}); },
         LogUploadOutcome::partial, 6, nullptr},
        {"beside the packet",
         [](const auto& ids) { return ScriptedResponse::json(200, QByteArray::fromStdString(Json{{"errorCode", 0}, {"acceptedLogIds", ids}}.dump())); },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"under data",
         [](const auto& ids) {
             return ScriptedResponse::json(200, QByteArray::fromStdString(Json{{"errorCode", 0}, {"data", Json{{"accepted", ids}}}}.dump()));
         },
         LogUploadOutcome::uploaded, 10, nullptr},
        {"a partial bare list with ids that were not sent",
         [&](const auto& ids) {
             // Eight entries in all: one unknown id, six sent ones and a repeat of the first. Only
             // the six distinct sent ids count, so the outcome is partial.
             Json list = Json::array({"x1"});
             for (const auto& id : firstSix(ids))
                 list.push_back(id);
             list.push_back(ids[0]);  // named twice, counted once
             return BackOfficeStandIn::envelope(list);
         },
         LogUploadOutcome::partial, 6, nullptr},
        {"the first list that names a sent id wins",
         [&](const auto& ids) {
             // The list under acceptedLogIds holds no sent id and is passed over. The one under
             // accepted then decides with its six, and the full list under logIds is not added, or
             // ten would be marked.
             return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", Json::array({"x1"})}, {"accepted", firstSix(ids)}, {"logIds", ids}});
         },
         LogUploadOutcome::partial, 6, nullptr},
        {"a bare list with an error code",
         [](const auto& ids) { return BackOfficeStandIn::envelope(Json(ids), 2, "Logs not stored"); },
         LogUploadOutcome::retryable, 0, "Logs not stored"},
        {"garbage", [](const auto&) { return ScriptedResponse::text(200, "}{ not json r001 r002", "application/json"); },
         LogUploadOutcome::retryable, 0, nullptr},
        {"empty body", [](const auto&) { return ScriptedResponse::json(200, ""); }, LogUploadOutcome::retryable, 0, nullptr},
        {"no packet", [](const auto&) { return BackOfficeStandIn::envelope(nullptr); }, LogUploadOutcome::retryable, 0,
         "HTTP 200 acknowledged no log ids"},
        {"list of the wrong shape",
         [](const auto& ids) { return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids[0]}}); },
         LogUploadOutcome::retryable, 0, "HTTP 200 acknowledged no log ids"},
        {"unknown ids only",
         [](const auto&) { return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", Json::array({"x1", "x2"})}}); },
         LogUploadOutcome::retryable, 0, "HTTP 200 acknowledged no log ids"},
        {"ids only mentioned in the text",
         [](const auto& ids) {
             // Neither form counts: "took r001" is not equal to an id, and the exact ids sit under
             // received, a key that is not taken as an acknowledgement.
             Json echo = Json::array();
             for (const auto& id : ids)
                 echo.push_back("took " + id);
             return BackOfficeStandIn::envelope(Json{{"received", ids}, {"notes", echo}});
         },
         LogUploadOutcome::retryable, 0, "HTTP 200 acknowledged no log ids"},
        {"named with an error code",
         [](const auto& ids) { return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}}, 1, "Try later"); },
         LogUploadOutcome::retryable, 0, "Try later"},
        {"401", [](const auto&) { return BackOfficeStandIn::unauthorized(); }, LogUploadOutcome::permanent, 0, "HTTP 401"},
        {"422", [](const auto&) { return ScriptedResponse::json(422, R"({"message": "bad rows"})"); },
         LogUploadOutcome::permanent, 0, "HTTP 422"},
        {"503", [](const auto&) { return ScriptedResponse::json(503, R"({"message": "down"})"); },
         LogUploadOutcome::retryable, 0, "HTTP 503"},
        {"connection closed", [](const auto&) { return ScriptedResponse::closed(); }, LogUploadOutcome::retryable, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from ten pending rows, exactly one page, so a full acknowledgement
        // leaves nothing for a second batch.
        log->uploaded.clear();
        for (int i = 1; i <= 10; ++i)
            log->uploaded[QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'))] = false;
        answer = c.answer;
        const LogUploadResult r = QCoro::waitFor(service->runOnce());
        EXPECT_EQ(outcomeName(r.outcome), outcomeName(c.outcome)) << c.name;
        EXPECT_EQ(10 - log->pending(), c.marked) << c.name;
        // After six of ten, four rows are still pending and the pass could send another batch, but
        // it must stop. A failed post counts as one batch too.
        if (c.marked < 10) {
            EXPECT_EQ(r.batches, 1) << c.name;  // no further batch after an incomplete acknowledgement
        }
        if (c.message) {
            EXPECT_EQ(r.message.value_or(QString()), QLatin1String(c.message)) << c.name;
        }
        // Lets request loops left from this case end before the next one swaps the answer. The
        // result of the wait is not checked, so running out of time does not fail the test.
        test::waitUntil([] { return AttemptLoop::running() == 0; }, 3000);
    }
}

TEST_F(LogUploadTest, ATimedOutPostLeavesTheRowsPending)
{
    answer = [](const auto&) { return ScriptedResponse::stalled(); };
    auto pass = test::start(service->runOnce());
    // The request must have arrived before the clock moves, so that the timeout being measured is
    // already running.
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    clock.advance(29999);  // the upload client waits 30 s for its one attempt
    EXPECT_FALSE(pass.done());
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return pass.done(); }));
    EXPECT_EQ(pass.result().outcome, LogUploadOutcome::retryable);
    EXPECT_EQ(log->pending(), rows);
    // One batch in total shows that the timed-out post was not repeated within the pass.
    EXPECT_EQ(batches.size(), 1u);
}

TEST_F(LogUploadTest, ARejectionPausesAnHourAndFailuresBackOffOnTheClock)
{
    answer = [](const auto&) { return ScriptedResponse::json(404, R"({"message": "no such route"})"); };
    LogUploadWorker worker(*service);
    worker.start();
    // Waiting for the batch alone is not enough: the next pass is scheduled when the running one
    // has ended, so the timer is read only after isRunning() turns false.
    ASSERT_TRUE(test::waitUntil([&] { return batches.size() == 1 && !worker.isRunning(); }));
    EXPECT_EQ(worker.attempt(), 1);
    // A rejection such as 404 waits a fixed hour, not the back-off for attempt 1, but it still
    // raises the attempt count.
    EXPECT_EQ(clock.nextDueMs() - clock.nowMs(), 3'600'000);
    EXPECT_EQ(log->pending(), rows);

    // Then the back office fails: the waits follow the raised count (FixedRandom 0.5 of the span).
    answer = [](const auto&) { return BackOfficeStandIn::serverError(500, "down"); };
    clock.advance(3'600'000);
    for (int attempt = 2; attempt <= 3; ++attempt) {
        ASSERT_TRUE(test::waitUntil([&] { return batches.size() == static_cast<std::size_t>(attempt) && !worker.isRunning(); }));
        EXPECT_EQ(worker.attempt(), attempt);
        const qint64 wait = clock.nextDueMs() - clock.nowMs();
        EXPECT_EQ(wait, logUploadBackoffMs(attempt));
        // The wait lies between half the span and the whole of it: 60 to 120 s for attempt 2, 120
        // to 240 s for attempt 3.
        EXPECT_GE(wait, 15000LL << attempt);
        EXPECT_LE(wait, 30000LL << attempt);
        // Changed before the clock moves on, so the pass that this last wait releases is the first
        // to succeed.
        if (attempt == 3)
            answer = nullptr;
        clock.advance(wait);
    }
    // Three failed batches plus the two of the successful pass make five. Success resets the
    // attempt count, and with five rows still pending the next pass is due after a minute.
    ASSERT_TRUE(test::waitUntil([&] { return batches.size() == 5 && !worker.isRunning(); }));
    EXPECT_EQ(worker.attempt(), 0);
    EXPECT_EQ(clock.nextDueMs() - clock.nowMs(), 60'000);
    worker.stop();
    // Stopping also cancels the pass that was already scheduled.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(LogUploadTest, TheBackOffIsCappedAndHalfOfItIsRandom)
{
    for (int attempt : {1, 5, 6, 30, 400}) {
        // The span doubles per attempt up to 30 minutes: attempt 5 gives 960 s, while attempt 6
        // would give 1920 s and is cut to 1800 s. Limiting the shift to 16 keeps it from
        // overflowing for counts such as 400.
        const qint64 full = std::min<qint64>(30'000LL << std::min(attempt, 16), 1'800'000);
        const qint64 wait = logUploadBackoffMs(attempt);
        EXPECT_GE(wait, full / 2) << attempt;
        EXPECT_LE(wait, full) << attempt;
    }
}

TEST_F(LogUploadTest, OfflineAPassPurgesButSendsNothing)
{
    // One uploaded row is added to the 25 pending ones, so the purge has exactly one row to
    // remove, even though the pass then stops for being offline.
    log->purgeUploaded = true;
    log->uploaded[QStringLiteral("old")] = true;
    online = false;
    const LogUploadResult r = QCoro::waitFor(service->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::offline);
    EXPECT_EQ(r.purged, 1);
    EXPECT_TRUE(batches.empty());
    // A flush does not ask the online test of this member: it posts.
    const LogUploadResult flushed = QCoro::waitFor(service->flushAll());
    EXPECT_EQ(flushed.outcome, LogUploadOutcome::uploaded);
    // All 25 rows go in one call, so a flush is not bound by the two batches of a pass.
    EXPECT_EQ(flushed.uploaded, rows);
}

TEST_F(LogUploadTest, ARowThatCannotBeReadEndsThePassRetryable)
{
    log->failRead = true;
    // The exception from nextBatch() does not reach the caller: the pass turns it into a retryable
    // result that carries its text, and nothing is posted.
    const LogUploadResult r = QCoro::waitFor(service->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::retryable);
    EXPECT_EQ(r.message, "the log could not be read");
    EXPECT_TRUE(batches.empty());
}

TEST_F(LogUploadTest, AFlushDuringARunningPassNeverPostsTheSameRowsTwice)
{
    // The pass's first batch is held at the back office until the clock moves.
    answer = [this](const std::vector<std::string>& ids) {
        ScriptedResponse ok = BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}});
        // Only the first batch is delayed; it is already in the list when this runs, so a size of
        // 1 means the first.
        if (batches.size() == 1)
            ok.after(5000);
        return ok;
    };
    auto pass = test::start(service->runOnce());
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    // Started while the pass is still waiting for its answer, when the first ten rows are posted
    // but not yet marked. Reading the log now would return the same rows again.
    auto flush = test::start(service->flushAll());
    // Until the held batch is answered the flush posts nothing.
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(batches.size(), 1u);
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return pass.done() && flush.done(); }));
    // The pass finishes its two batches before the flush reads the log, which leaves the flush the
    // last five rows.
    EXPECT_EQ(pass.result().uploaded, 20);
    EXPECT_EQ(flush.result().uploaded, 5);
    std::set<std::string> seen;
    // insert() reports false for an id that is already in the set, which exposes a row sent in two
    // batches.
    for (const auto& batch : batches)
        for (const auto& id : batch)
            EXPECT_TRUE(seen.insert(id).second) << id << " posted twice";
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(log->pending(), 0);

    // A pass that arrives while a flush posts is deferred, not run beside it.
    log->uploaded[QStringLiteral("late")] = false;
    answer = [](const std::vector<std::string>& ids) {
        return BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}}).after(5000);
    };
    const std::size_t before = batches.size();
    auto flush2 = test::start(service->flushAll());
    // The pass below has to arrive while the flush's post is still open, so the test first waits
    // until the back office has the batch.
    ASSERT_TRUE(test::waitUntil([&] { return batches.size() == before + 1; }));
    // This returns although the clock has not moved, so the pass does not wait for the flush. A
    // flush behind a pass waits; a pass behind a flush gives up as deferred.
    const LogUploadResult during = QCoro::waitFor(service->runOnce());
    EXPECT_EQ(during.outcome, LogUploadOutcome::deferred);
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return flush2.done(); }));
    // The deferred pass left the late row alone, and the flush still uploads it.
    EXPECT_EQ(flush2.result().uploaded, 1);
}

}  // namespace
