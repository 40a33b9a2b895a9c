// How long the upload JSON of a 100-line order takes to build from its stored rows, against
// nlohmann dumping the same document in the same run. Prints the medians of 30 rounds.
#include "order_sync_fixture.h"

#include "data/repositories/db_jobs.h"
#include "features/order_sync/stored_order_json.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

class OrderJsonBenchmark : public OrderSyncFixture {};

// The list comes in by value, so the sort leaves the caller's measurements in their order. For an
// even count it returns the upper of the two middle values: with 30 rounds that is index 15, the
// 16th smallest. The list must not be empty.
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST_F(OrderJsonBenchmark, AHundredLineOrderBuildsFromItsRowsNearTheSpeedOfDumpingIt)
{
    currency();
    order("order-1", "Delivered", {{"customerName", "Ana"}});
    insert("customizationTable", {{"uuid", "grp-1"}, {"title", "Sauce"}});
    // The id "L1" to "L100" ties the tax and customization rows to their line, so the build has
    // rows of several tables to join for each line.
    for (int i = 1; i <= 100; ++i) {
        const QString id = QStringLiteral("L%1").arg(i);
        line("order-1", i, id, 10.0 + i, 1.5, {{"removeItemIngredientList", "[\"Onion\"]"}});
        insert("ItemTaxTable", {{"itemId", qint64(i)}, {"localItemId", id}, {"taxUuid", "tax-svc"}, {"taxTitle", "Service"},
                                {"taxPercentage", 5.0}, {"taxAmount", 0.5}, {"taxDiscountAmount", 0.0}});
        insert("ItemCustomizationTable",
               {{"itemId", qint64(i)}, {"localItemId", id},
                {"optionItems", R"([{"customizationUuid":"grp-1","title":"Mayo","price":0.5,"active":1}])"}});
    }
    constexpr int kRounds = 30;
    const StoredOrderContext context;
    // The timer runs inside the job around the build call alone, so the wait for the job to be
    // scheduled and handed back stays out of the figures.
    auto job = [context](SqliteConnection& c) -> DbResult<std::pair<std::vector<qint64>, Json>> {
        std::vector<qint64> builds;
        Json last;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            auto built = buildStoredOrderJson(c, QStringLiteral("order-1"), context);
            builds.push_back(timer.nsecsElapsed());
            if (!built)
                return built.error();
            last = std::move(**built);
        }
        return std::make_pair(std::move(builds), std::move(last));
    };
    auto measured = QCoro::waitFor(data::runJob(DatabaseHelper::instance(), std::move(job)));
    ASSERT_TRUE(measured.ok()) << measured.error().message.toStdString();
    const Json& document = measured->second;
    // Guards the comparison: a build that left lines out would look fast and still give a ratio.
    ASSERT_EQ(document["itemRequestList"].size(), 100u);

    std::vector<qint64> dumps;
    size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The size is printed below, so the result of the dump is really used.
        bytes = document.dump().size();
        dumps.push_back(timer.nsecsElapsed());
    }
    const qint64 build = median(measured->first);
    const qint64 dump = median(dumps);
    // The floor of 1 ns keeps the division defined if the clock reads zero. A build of 6,000,000
    // ns against a dump of 1,000,000 ns gives 6.0.
    const double ratio = static_cast<double>(build) / static_cast<double>(std::max<qint64>(dump, 1));
    std::printf("[BENCH] order JSON of 100 lines (%zu bytes): build from rows %.3f ms, nlohmann dump %.3f ms, ratio %.2f\n",
                bytes, build / 1e6, dump / 1e6, ratio);
    RecordProperty("buildNs", static_cast<int>(build));
    RecordProperty("dumpNs", static_cast<int>(dump));
    // A regression guard well above the goal, so a loaded machine does not fail the run.
    EXPECT_LT(ratio, 40.0);
}

}  // namespace
