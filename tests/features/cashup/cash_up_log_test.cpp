#include "features/cashup/cash_up_log.h"

#include "support/log_batches.h"
#include "support/log_capture.h"

#include <nlohmann/json.hpp>

namespace cash_up_log_test {

using namespace tabrune;
using namespace tabrune::cashup;
using namespace tabrune::logupload;
using tabrune::test::ScriptedResponse;
using Json = nlohmann::ordered_json;
using records::logs::CashUpLogSyncStatus;

// The fixture is set up on this path and the upload test looks up recorded requests under it, so
// it has to match the path the service posts to.
constexpr const char* kCashUpLogPath = "/pos/v1/restaurant-employee/sync-bulk-cashup-audit-log";

// Binds the shared upload fixture to the cash-up log: its writer, its uploader, the path posted to
// and the table that holds the rows.
class CashUpLogTest : public test::LogUploadFixture<CashUpLogService, CashUpLogSyncService> {
protected:
    CashUpLogTest() : LogUploadFixture(kCashUpLogPath, QStringLiteral("CashUpLogs")) {}

    std::vector<CashUpLog> all()
    {
        // nullopt means no type filter, so rows of every type come back, newest first.
        auto page = QCoro::waitFor(log->recent(std::nullopt));
        return page;
    }
    // `count` manual openings, one millisecond apart, oldest first.
    void openings(int count)
    {
        for (int i = 0; i < count; ++i) {
            QCoro::waitFor(log->logManualOpenDay(1000 + i, QStringLiteral("Maya"), QStringLiteral("emp-1"), 100));
            // Gives each row a write time of its own, which the oldest-first order rests on.
            clock.advance(1);
        }
    }
};

TEST_F(CashUpLogTest, EachWriterLeavesItsRow)
{
    QCoro::waitFor(log->logAutoOpenDay(5000, QStringLiteral("Maya"), QStringLiteral("emp-1")));
    // A step between writers keeps their rows from sharing a time, so the newest-first checks
    // below have one right answer.
    clock.advance(1);
    QCoro::waitFor(log->logManualOpenDay(6000, QStringLiteral("Maya"), QStringLiteral("emp-1"), 150.5));
    clock.advance(1);
    // The same float again writes nothing; a changed one writes old → new.
    QCoro::waitFor(log->logOpeningEdit(6000, QStringLiteral("Maya"), QStringLiteral("emp-1"), 50, 50));
    // The new float is passed before the old one: 80 and 150.5 read back as "150.50 → 80.00".
    QCoro::waitFor(log->logOpeningEdit(6000, QStringLiteral("Maya"), QStringLiteral("emp-1"), 80, 150.5));
    clock.advance(1);
    // An empty remark stores none.
    QCoro::waitFor(log->logManualCloseDay(12.5, 6000, QStringLiteral("Maya"), QStringLiteral("emp-1"), QString(),
                                          QStringLiteral("day-1"), 9000));
    clock.advance(1);
    QCoro::waitFor(log->logAutoCloseDay(QStringLiteral("day-2"), 9500, 6000, QStringLiteral("Maya"), QStringLiteral("emp-1")));

    const auto rows = all();
    // Six writer calls leave five rows, because the edit from 50 to 50 stores none. The indexing
    // below needs all five, hence ASSERT.
    ASSERT_EQ(rows.size(), 5u);
    // Newest first.
    EXPECT_EQ(rows[0].logType, CashUpLogType::autoCloseDay);
    EXPECT_EQ(rows[0].remark, QStringLiteral("Auto closed by system"));
    EXPECT_EQ(rows[0].cashUpUuid, QStringLiteral("day-2"));
    // An automatic closing carries no balance change at all, unlike the automatic opening, which
    // reports "0.00 → 0.00".
    EXPECT_FALSE(rows[0].balanceChange());
    EXPECT_EQ(rows[1].logType, CashUpLogType::manualCloseDay);
    EXPECT_FALSE(rows[1].remark);
    EXPECT_EQ(rows[1].dayClosingAt, 9000);
    EXPECT_EQ(rows[1].newBalance, 12.5);
    EXPECT_EQ(rows[2].logType, CashUpLogType::editDayOpening);
    EXPECT_EQ(rows[2].balanceChange(), QStringLiteral("150.50 → 80.00"));
    EXPECT_EQ(rows[3].logType, CashUpLogType::manualOpenDay);
    EXPECT_EQ(rows[3].balanceChange(), QStringLiteral("0.00 → 150.50"));
    EXPECT_EQ(rows[3].source, records::logs::CashUpLogSource::employee);
    EXPECT_EQ(rows[4].logType, CashUpLogType::autoOpenDay);
    EXPECT_EQ(rows[4].balanceChange(), QStringLiteral("0.00 → 0.00"));
    EXPECT_EQ(rows[4].source, records::logs::CashUpLogSource::system);
    // These hold whoever caused the row, system or employee: each one starts out pending and so is
    // due for upload.
    for (const CashUpLog& row : rows) {
        EXPECT_EQ(row.deviceId, QStringLiteral("pos-dev-3"));
        EXPECT_EQ(row.syncStatus, CashUpLogSyncStatus::pending);
        EXPECT_EQ(row.logId.size(), 36);
    }
    // One type only.
    const auto closings = QCoro::waitFor(log->recent(CashUpLogType::manualCloseDay));
    ASSERT_EQ(closings.size(), 1u);
    // The type filter narrows only what is read: all five rows still wait for upload.
    EXPECT_EQ(*QCoro::waitFor(log->pendingCount()), 5);
}

TEST_F(CashUpLogTest, AClosingEditRecordsWhatChanged)
{
    struct Case {
        const char* name;
        std::optional<double> oldCounted;
        // Json rather than double, so that a case can send an integer or a text as well.
        Json newCounted;
        const char* oldRemark;
        const char* newRemark;
        const char* detail;  // none: no change
    };
    // Counts are compared as numbers: 120.0 against the integer 120 is no change, an absent count
    // stands for 0, and the text "130.5" is read as 130.5. The result is written as a double, so
    // 15 comes out as 15.0.
    const Case cases[] = {
        {"same figure", 120.0, 120.0, "", "", nullptr},
        {"absent then 0", std::nullopt, 0, "", "", nullptr},
        {"absent then 15", std::nullopt, 15, "", "", R"({"actualCashupSummaryCount":{"from":0.0,"to":15.0}})"},
        {"as text", 120.0, "130.5", "", "", R"({"actualCashupSummaryCount":{"from":120.0,"to":130.5}})"},
        {"remark only", 120.0, 120, "old", "new", R"({"remark":{"from":"old","to":"new"}})"},
    };
    for (const Case& c : cases) {
        records::cashup::CashUpListModel day;
        day.actualCashupSummaryCount = c.oldCounted;
        day.remark = QString::fromLatin1(c.oldRemark);
        Json values = Json::object();
        values["actualCashupSummaryCount"] = c.newCounted;
        values["remark"] = c.newRemark;
        // Both keys are sent in every case, so closingChanges itself has to leave out the ones
        // that did not change.
        const Json changes = CashUpLogService::closingChanges(day, values);
        // The change map is compared as text, so key order counts. ordered_json keeps insertion
        // order, which fixes "from" before "to".
        if (c.detail)
            EXPECT_EQ(changes.dump(), c.detail) << c.name;
        else
            EXPECT_TRUE(changes.empty()) << c.name;
    }
    // The row: the day's ids and times, old and new balance, the change map as detail.
    records::cashup::CashUpListModel day;
    day.uuid = QStringLiteral("day-9");
    day.dayOpeningAtTimeStamp = 1000;
    day.dayClosingAtTimeStamp = 2000;
    day.actualCashupSummaryCount = 100.0;
    // Equal to the actualCashOut sent below, so cash out is absent from the expected detail.
    day.cashOut = 4.0;
    QCoro::waitFor(log->logClosingEdit(day, QStringLiteral("Maya"), QStringLiteral("emp-1"),
                                       Json{{"actualCashupSummaryCount", 90}, {"actualCashOut", 4}, {"remark", "recount"}}));
    const auto rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].logType, CashUpLogType::editDayClosing);
    EXPECT_EQ(rows[0].cashUpUuid, QStringLiteral("day-9"));
    EXPECT_EQ(rows[0].dayClosingAt, 2000);
    EXPECT_EQ(rows[0].balanceChange(), QStringLiteral("100.00 → 90.00"));
    EXPECT_EQ(rows[0].remark, QStringLiteral("recount"));
    // The day was given no remark, and the change map shows that as an empty "from".
    EXPECT_EQ(rows[0].detail.value_or(QString()),
              QStringLiteral(R"({"actualCashupSummaryCount":{"from":100.0,"to":90.0},"remark":{"from":"","to":"recount"}})"));
}

TEST_F(CashUpLogTest, UploadsInBatchesOfAHundredAtMostFiveARun)
{
    // 250 rows split into 100 + 100 + 50, so a single run sends them all.
    openings(250);
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(r.summary(CashUpLogSyncService::kSummaryLabel), "cash-up log sync: 250 row(s) uploaded");
    EXPECT_EQ(batches.sizes(), (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(synced(), 250);
    const auto sent = backOffice.server().requestsTo("POST", kCashUpLogPath);
    ASSERT_FALSE(sent.isEmpty());
    // The token is sent bare, with no scheme word in front of it.
    EXPECT_EQ(sent.front().header("Authorization"), "tok-1");
    const Json body = Json::parse(sent.front().body.toStdString());
    EXPECT_EQ(body["logs"][0]["logType"], "MANUAL_OPEN_DAY");
    EXPECT_EQ(body["logs"][0]["newBalance"], 100.0);
    // Acknowledged rows go a day after they were written.
    clock.advance(86'400'001);
    // The clock now stands more than a day past even the newest row, so all 250 qualify. The purge
    // happens although the run has nothing to upload.
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(CashUpLogSyncService::kSummaryLabel), "cash-up log sync: nothing pending, purged 250");
}

TEST_F(CashUpLogTest, OnlyTheStructuredAcknowledgementCounts)
{
    // Created before the first run so that it catches the messages checked below.
    test::LogCapture debug;
    openings(100);
    // 60 named in the list: those are synced, the run ends partial, the rest go first next time.
    batches.answer = [](const std::vector<std::string>& ids) {
        return test::BackOfficeStandIn::envelope(Json{{"acceptedLogIds", std::vector<std::string>(ids.begin(), ids.begin() + 60)}});
    };
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(CashUpLogSyncService::kSummaryLabel), "cash-up log sync: 60/100 row(s) accepted — rest left PENDING");
    EXPECT_EQ(synced(), 60);
    EXPECT_TRUE(debug.all().contains(QStringLiteral("[CASHUPLOGSYNC] ✅ 60/100 acknowledged → SYNCED")));

    // Ids only as keys, or with an errorCode other than 0: nothing is taken.
    batches.answer = [](const std::vector<std::string>& ids) {
        Json packet = Json::object();
        for (const auto& id : ids)
            packet[id] = true;
        return test::BackOfficeStandIn::envelope(packet);
    };
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::retryable);
    // The 40 are the rows the first answer left over: 100 written less 60 synced.
    EXPECT_TRUE(debug.all().contains(
        QStringLiteral("[CASHUPLOGSYNC] HTTP 200 but the response named none of the 40 log id(s) sent — nothing marked SYNCED")));
    batches.answer = [](const std::vector<std::string>& ids) {
        return test::BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}}, 3, "Refused");
    };
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_NE(r.outcome, LogUploadOutcome::uploaded);
    // Still the 60 from the first answer: neither of the two later replies added a row.
    EXPECT_EQ(synced(), 60);

    // A 4xx rejects for good: rows stay pending.
    batches.answer = [](const std::vector<std::string>&) { return ScriptedResponse::json(422, "{}"); };
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::permanent);
    EXPECT_TRUE(debug.all().contains(
        QStringLiteral("[CASHUPLOGSYNC] ❌ HTTP 422 — batch rejected, backing off hard. Rows stay PENDING. Body: ")));
    EXPECT_EQ(CashUpLogSyncResult(r).toString(), "cash-up log sync rejected: HTTP 422 — rows kept");
    EXPECT_EQ(CashUpLogSyncResponse::permanent(QStringLiteral("HTTP 422")).toString(QStringLiteral("CashUpLogSync")),
              "CashUpLogSyncResponse(accepted: 0, retryable: false, HTTP 422)");
    EXPECT_EQ(synced(), 60);

    // Offline: nothing is attempted.
    online = false;
    batches.answer = {};
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::offline);
    online = true;
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(synced(), 100);
}

// The flush before a logout goes through the running worker's own upload: it waits for the pass
// in progress, so no row is posted twice.
TEST_F(CashUpLogTest, AFlushBeforeLogoutWaitsForTheWorkersPassAndPostsEachRowOnce)
{
    openings(250);
    auto worker = std::make_unique<CashUpLogSyncWorker>(*helper);  // the start's worker
    // The worker uploads through a service of its own, not the fixture's `sync`, so its online
    // check is set separately.
    worker->service().online = [] { return true; };
    // Started without waiting for it, so that the flush on the next line is requested while this
    // pass is still under way.
    auto pass = test::start(worker->service().runOnce());
    auto flush = test::start(CashUpLogSyncWorker::flushBeforeLogout(worker.get()));
    // Both tasks must have finished before their results are read, so a timeout ends the test
    // here.
    ASSERT_TRUE(test::waitUntil([&] { return pass.done() && flush.done(); }, 20000));
    EXPECT_EQ(pass.result().summary(CashUpLogSyncService::kSummaryLabel), "cash-up log sync: 250 row(s) uploaded");
    // By the flush's turn the pass has synced everything, so it finds nothing to send and reports
    // idle rather than uploaded.
    EXPECT_EQ(flush.result().outcome, LogUploadOutcome::idle)
        << flush.result().summary(CashUpLogSyncService::kSummaryLabel).toStdString();
    // A row posted twice would show up here as an extra or larger batch, which the synced count
    // alone would not reveal.
    EXPECT_EQ(batches.sizes(), (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(synced(), 250);
}

}  // namespace cash_up_log_test
