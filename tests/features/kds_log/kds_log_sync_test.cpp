// The KDS send log upload through the one log-upload mechanism, against the back-office
// stand-in: batches of 50 oldest first, only the acknowledgement list of an errorCode 0 answer
// marks rows synced, a partial answer leaves the rest pending, a rejection keeps them all.

#include "features/kds_log/kds_log_sync.h"

#include "core/database/database_fixtures.h"
#include "support/async_helpers.h"
#include "support/log_batches.h"
#include "support/log_capture.h"

#include <nlohmann/json.hpp>

namespace {

using namespace tabrune;
using namespace tabrune::kdslog;
using namespace tabrune::logupload;
using tabrune::test::ScriptedResponse;
using Json = nlohmann::ordered_json;

constexpr const char* kPath = "/pos/v1/restaurant-employee/sync-bulk-kds-audit-log";

class KdsLogSyncTest : public test::LogUploadFixture<KdsSendLog, KdsLogSyncService> {
protected:
    KdsLogSyncTest()
        : LogUploadFixture(kPath, QStringLiteral("KdsLogs"), [](DatabaseHelper& helper) {
              auto log = std::make_unique<KdsSendLog>(helper, nullptr);
              log->menu = [] { return static_cast<MenuListController*>(nullptr); };
              return log;
          })
    {
    }

    void pending(int count)
    {
        for (int i = 0; i < count; ++i) {
            const qint64 at = clock.nowMs() + i;
            QCoro::waitFor(log->recordAttempt({KdsLogAction::cartPay, KdsLogMessage::newItems, QStringLiteral("L-%1").arg(i)},
                                              QStringLiteral("10.0.0.1"), 28082, Json{{"posId", i}}, at, at + 3, std::nullopt,
                                              std::nullopt, 200));
        }
    }
};

TEST_F(KdsLogSyncTest, UploadsInBatchesOfFiftyFiveBatchesARun)
{
    pending(300);
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(r.uploaded, 250);
    EXPECT_EQ(batches.sizes(), (std::vector<std::size_t>{50, 50, 50, 50, 50}));
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.uploaded, 50);
    EXPECT_EQ(synced(), 300);
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::idle);
    // The upload form of a row.
    const auto sent = backOffice.server().requestsTo("POST", kPath);
    const Json first = Json::parse(sent.front().body.toStdString())["logs"][0];
    EXPECT_EQ(first["orderId"], "L-0");
    EXPECT_EQ(first["status"], "SENT");
    EXPECT_EQ(first["kdsIp"], "10.0.0.1");
    EXPECT_EQ(first["httpStatusCode"], 200);
    EXPECT_EQ(first["payloadBase64"], QByteArray(R"({"posId":0})").toBase64().toStdString());
    EXPECT_EQ(first["items"], Json::array());
    EXPECT_TRUE(first["errorCode"].is_null());
    EXPECT_EQ(sent.front().header("Authorization"), "tok-1");
}

TEST_F(KdsLogSyncTest, APartialAcknowledgementMarksOnlyTheNamedRows)
{
    pending(3);
    // Two ids in the acknowledgement list; the third only mentioned elsewhere counts for nothing.
    batches.answer = [](const std::vector<std::string>& ids) {
        return test::BackOfficeStandIn::envelope(Json{{"acceptedLogIds", Json::array({ids[0], ids[1]})}, {"seen", Json::array({ids[2]})}});
    };
    LogUploadResult r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::partial);
    EXPECT_EQ(r.uploaded, 2);
    EXPECT_EQ(r.attempted, 3);
    EXPECT_EQ(synced(), 2);
    // An answer whose errorCode is not 0 acknowledges nothing, whatever it names.
    batches.answer = [](const std::vector<std::string>& ids) {
        return test::BackOfficeStandIn::envelope(Json{{"acceptedLogIds", ids}}, 3, "Refused");
    };
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_NE(r.outcome, LogUploadOutcome::uploaded);
    EXPECT_EQ(synced(), 2);
    // A rejection keeps the rows.
    batches.answer = [](const std::vector<std::string>&) { return ScriptedResponse::json(409, R"({"message": "conflict"})"); };
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::permanent);
    EXPECT_EQ(synced(), 2);
    online = false;
    r = QCoro::waitFor(sync->runOnce());
    EXPECT_EQ(r.outcome, LogUploadOutcome::offline);
}

// The upload's debug lines name the KDS log as its own: its start with the send log's batch and
// retention, each acknowledged batch, and a pass's result in words.
TEST_F(KdsLogSyncTest, ItsDebugLinesNameTheKdsLogWithItsBatchAndRetention)
{
    pending(2);
    test::LogCapture lines;
    KdsLogSyncWorker worker(*helper, [] { return static_cast<const MenuListController*>(nullptr); },
                            SyncReach{[] { return true; }, nullptr});
    worker.start();
    ASSERT_TRUE(test::waitUntil([&] { return lines.all().contains(QLatin1String("KDS log sync: ")); }));
    worker.stop();
    const QString all = lines.all();
    EXPECT_TRUE(all.contains(QLatin1String("[KDSLOGSYNC] start (every 60s, batch 50, retention 48h, upload enabled)"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("[KDSLOGSYNC] ✅ 2/2 acknowledged → SYNCED"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("[KDSLOGSYNC] KDS log sync: 2 row(s) uploaded"))) << all.toStdString();
    EXPECT_EQ(synced(), 2);
}

}  // namespace
