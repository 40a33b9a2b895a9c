// The up-sync of the sync screen: customers, the finished orders, then the logs; an order the back
// office keeps refusing ends it with the number left, never with success.
#include "order_sync_fixture.h"

#include "data/repositories/event_log_repository.h"
#include "data/sync/sync_json_log.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/order_sync/outbox_up_sync.h"
#include "features/store_data_sync/sync_controller.h"

#include <QSet>

using namespace tabrune;
using namespace tabrune::order_sync;
using tabrune::test::BackOfficeStandIn;

namespace {

constexpr const char* kEventLogPath = "/pos/v1/restaurant-employee/sync-bulk-firebase-event-log";
constexpr const char* kFailureLogPath = "/pos/v1/restaurant-employee/sync-bulk-order-sync-failure-log";

class OutboxUpSyncTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        currency();
        backOffice.server().handle("POST", kEventLogPath, [](const tabrune::test::RecordedRequest& r) {
            const Json body = Json::parse(r.body.toStdString(), nullptr, false);
            Json ids = Json::array();
            for (const Json& row : body["logs"])
                ids.push_back(row["logId"]);
            return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}}));
        });
        syncState.statusText.listen(&watch, [this](const QString& text) { texts << text; });
    }

    // Starts the up-sync; `failure` gets the failure's text when it stops.
    tabrune::test::StartedVoid startRun(QString* failure)
    {
        auto task = [](QString* out, SyncController* state) -> QCoro::Task<> {
            try {
                OutboxUpSync upSync;
                co_await upSync.run(nullptr, *state);
            } catch (const std::exception& e) {
                *out = QString::fromUtf8(e.what());
            }
        };
        return tabrune::test::start(task(failure, &syncState));
    }
    // Runs the up-sync; the failure's text when it stops.
    QString run()
    {
        QString failure;
        auto started = startRun(&failure);
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return started.done(); }, 20000));
        return failure;
    }

    SyncController syncState;  // the sync runs' state, as the start builds it
    SyncJsonLogService payloads;      // the sync payload log the start keeps, linked as it links it
    const SyncJsonLogService::Link payloadsLink{&payloads};
    QObject watch;
    QStringList texts;
};

TEST_F(OutboxUpSyncTest, UploadsTheOrdersThenFlushesTheLogsButNotTheFailureLog)
{
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-1"}, {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy));
    });
    order("done-1", "Delivered");
    ASSERT_TRUE(QCoro::waitFor(data::EventLogRepository().record(QStringLiteral("OrderUpdated"), clock.nowMs())).ok());
    EXPECT_EQ(run(), QString());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 0);
    EXPECT_EQ(scalar("SELECT SyncStatus FROM FirebaseEventLogs").toString(), "SYNCED");
    EXPECT_EQ(backOffice.count("POST", kFailureLogPath), 0);
    // The sync payload log kept what went out.
    ASSERT_FALSE(payloads.entries.get().empty());
    EXPECT_EQ(payloads.entries.get().front().label, "orderSync • done-1");
    // The stages in their order: the data, the orders and accounts, then the six logs.
    QStringList stages = texts;
    stages.removeDuplicates();
    EXPECT_EQ(stages, (QStringList{"UpSyncing data...", "UpSyncing orders & accounts...", "UpSyncing printer logs...",
                                   "UpSyncing cash up logs...", "UpSyncing account logs...", "UpSyncing Firebase logs...",
                                   "UpSyncing KDS logs...", "UpSyncing payment logs..."}));
}

TEST_F(OutboxUpSyncTest, AnOrderLeftUnsentEndsTheUpSyncWithHowManyAndTheLogsStillGoUp)
{
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest&) {
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(nullptr, 7, "Refused"));
    });
    order("refused-1", "Delivered");
    order("refused-2", "CancelByPos");
    ASSERT_TRUE(QCoro::waitFor(data::EventLogRepository().record(QStringLiteral("TableUpdated"), clock.nowMs())).ok());
    EXPECT_EQ(run(), "2 finished order(s) could not be uploaded");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 2);
    EXPECT_EQ(scalar("SELECT SyncStatus FROM FirebaseEventLogs").toString(), "SYNCED");
}

// Every finished order is built first and goes up three at a time, in the order they were stored
// (not the outbox's oldest-settled-first); each one accepted is removed.
TEST_F(OutboxUpSyncTest, TheFinishedOrdersGoUpThreeAtATimeInTheOrderTheyWereStored)
{
    QStringList arrived;
    backOffice.server().handle("POST", kSyncOrder, [&arrived](const tabrune::test::RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        arrived << QString::fromStdString(sent.value("localOrderId", ""));
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-" + sent.value("localOrderId", "")},
                  {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy).after(1000));
    });
    order("d-1", "Delivered", {{"orderSettledDateTime", "1700000004000"}});
    order("d-2", "Delivered", {{"orderSettledDateTime", "1700000003000"}});
    order("d-3", "CancelByPos", {{"orderSettledDateTime", "1700000002000"}});
    order("d-4", "Delivered", {{"orderSettledDateTime", "1700000001000"}});
    QString failure;
    auto started = startRun(&failure);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return arrived.size() >= 3; }, 10000));
    tabrune::test::waitUntil([] { return false; }, 200);  // a fourth would have arrived by now
    QStringList first = arrived;
    first.sort();
    EXPECT_EQ(first, (QStringList{"d-1", "d-2", "d-3"}));
    for (int i = 0; i < 20 && !started.done(); ++i) {
        clock.advance(1000);
        tabrune::test::waitUntil([&] { return started.done(); }, 100);
    }
    ASSERT_TRUE(started.done());
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(arrived.size(), 4);
    EXPECT_EQ(arrived.value(3), "d-4");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 0);
}

// An order that cannot be built keeps none of the others back: they go one by one, and the run
// ends with the one left.
TEST_F(OutboxUpSyncTest, AnOrderThatCannotBeBuiltLeavesTheOthersToGoOneByOne)
{
    backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-1"}, {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy));
    });
    order("good-1", "Delivered");
    order("bad-1", "Delivered", {{"tipAmount", "no number"}});
    order("good-2", "CancelByPos");
    EXPECT_EQ(run(), "1 finished order(s) could not be uploaded");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 1);
    EXPECT_EQ(scalar("SELECT orderId FROM OrderTable").toString(), "bad-1");
    EXPECT_EQ(backOffice.count("POST", kSyncOrder), 2);
}

}  // namespace
