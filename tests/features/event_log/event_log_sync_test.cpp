/*
 * Uploads recorded event rows to a back office server running in the same process and checks what
 * the till's database keeps afterwards. Rows go in through the repository, runOnce() sends the
 * pending ones and purges old acknowledged ones, and the server's store shows the bodies that
 * arrived. The server has to be started before the base address is set, because the address
 * contains its port.
 */
#include "features/event_log/event_log_sync.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "data/data_fixture.h"

#include <QTemporaryDir>

namespace {

using namespace tabrune;
using namespace tabrune::logupload;
using tabrune::eventlog::FirebaseEventLogSyncService;
using Json = nlohmann::ordered_json;

constexpr qint64 kDay = 24LL * 3600 * 1000;

class EventLogSyncTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signIn();
        emptyDatabase();
        ASSERT_TRUE(server.start(boDir.filePath(QStringLiteral("back_office.db"))));
        ASSERT_TRUE(QCoro::waitFor(server.store().saveToken("tok-1", "access", clock.nowMs())).ok());
        AppUrl::baseLive = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        sync = std::make_unique<FirebaseEventLogSyncService>();
        // The service asks this callback whether the till is online; a fixed answer keeps the
        // network state out of runOnce().
        sync->online = [] { return true; };
    }

    void TearDown() override
    {
        // The service must go before the base fixture takes down what it set up; left to the
        // member's destructor it would still be alive during that.
        sync.reset();
        DataFixture::TearDown();
    }

    // A failed ASSERT returns from this helper only, and the calling test goes on.
    void record(const char* type)
    {
        ASSERT_TRUE(QCoro::waitFor(data::EventLogRepository().record(QString::fromLatin1(type), clock.nowMs())).ok());
    }

    QTemporaryDir boDir;
    back_office::BackOfficeServer server{back_office::RestaurantData{}};
    std::unique_ptr<FirebaseEventLogSyncService> sync;
};

TEST_F(EventLogSyncTest, ReceivedEventsAreRecordedUploadedAndOnlyAcknowledgedOnesExpire)
{
    record("   ");  // a blank type records nothing
    record("OrderUpdated");
    // The first row becomes two days old while the second is new, so a single run meets both sides
    // of the one-day limit.
    clock.advance(2 * kDay);
    record("TableUpdated");
    ASSERT_TRUE(test::waitUntil([&] { return rowCount(QStringLiteral("FirebaseEventLogs")) == 2; }));

    // A pending row two days old is neither purged nor hidden from the upload, but is not recent.
    auto recent = QCoro::waitFor(eventlog::FirebaseEventLog::recent());
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent.front().eventType, "TableUpdated");
    EXPECT_FALSE(recent.front().synced);

    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(FirebaseEventLogSyncService::kSummaryLabel), "Firebase log sync: 2 row(s) uploaded");
    // A failed read becomes an empty list and is caught by the size check. Both rows travel in one
    // body, the older one first.
    const QStringList kept = QCoro::waitFor(server.store().uploadBodies(QStringLiteral("log:event"))).valueOr(QStringList());
    ASSERT_EQ(kept.size(), 1);
    const Json body = Json::parse(kept.front().toStdString());
    EXPECT_EQ(body["logs"][0]["eventType"], "OrderUpdated");
    EXPECT_EQ(body["logs"][0]["deviceId"], "pos-dev-3");  // the till's device in the account

    // Now acknowledged, the old row goes with the next purge; the new one stays a day.
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.summary(FirebaseEventLogSyncService::kSummaryLabel), "Firebase log sync: nothing pending, purged 1");
    EXPECT_EQ(rowCount(QStringLiteral("FirebaseEventLogs")), 1);
}

TEST_F(EventLogSyncTest, AFlushWithTheBackOfficeUnreachableKeepsEveryRowPending)
{
    record("OrderUpdated");
    // This replaces the address set in SetUp() with a port where no back office listens.
    AppUrl::baseLive = QStringLiteral("http://127.0.0.1:1");
    auto flushing = test::start(eventlog::FirebaseEventLogSyncWorker::flushBeforeLogout(nullptr));
    // The clock moves one second per poll, so waits the flush makes on the test clock can run out.
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(1000);
        return flushing.done();
    }));
    EXPECT_EQ(flushing.result().outcome, LogUploadOutcome::retryable);
    // A failed read gives -1, which cannot be taken for a count of rows.
    EXPECT_EQ(QCoro::waitFor(data::EventLogRepository().pendingCount()).valueOr(-1), 1);
}

}  // namespace
