// The data sync's look at the master till against the back-office stand-in: the device check's
// master is adopted once the sync has stored its data, and a refused check, a till the back
// office does not know yet or a sync that fails keep the master the till had.
#include "data/data_fixture.h"
#include "features/store_data_sync/down_sync.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/master_pos_sync.h"
#include "support/async_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace tabrune;
using tabrune::test::BackOfficeStandIn;
using Json = nlohmann::ordered_json;

const QByteArray kCheck = "/pos/v1/restaurant-employee/check-device-is-active/pos-dev-7";

class MasterPosSyncTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        till_sync::MasterPos::clear();
        till_sync::MasterPos::applyFromPacket({{"masterPosDeviceId", "till-old"}, {"masterPosDeviceName", "Old"}});
        Session::instance().serverDeviceId = QStringLiteral("pos-dev-7");
    }
    void TearDown() override
    {
        till_sync::MasterPos::clear();
        DataFixture::TearDown();
    }

    sync::DownSyncOutcome run(std::vector<sync::DownSyncStep> steps)
    {
        auto started = test::start(sync::DownSync::run(nullptr, std::move(steps), {QStringLiteral("Fetching menu...")}, nullptr,
                                                       &DatabaseHelper::instance()));
        test::waitUntil([&] { return started.done(); }, 10000);
        return started.done() ? started.result() : sync::DownSyncOutcome{false, QStringLiteral("(hung)"), QStringLiteral("hung")};
    }
};

TEST_F(MasterPosSyncTest, TheMasterTheBackOfficeNamesIsAdoptedOnlyAfterASyncThatStoredItsData)
{
    backOffice.answer("GET", kCheck,
                      BackOfficeStandIn::envelope({{"posDeviceId", "pos-dev-7"}, {"masterPosDeviceId", "till-new"},
                                                   {"masterPosDeviceName", "Front"}}));
    // Another step of the same run fails: nothing changes, the master included.
    sync::DownSyncStep failing{QStringLiteral("storePrinter"), 1, [](QWidget*, std::shared_ptr<sync::DownSyncShared>) {
                                   return []() -> QCoro::Task<sync::StepDownload> {
                                       co_return sync::StepDownload::failed(QStringLiteral("Printers: boom"));
                                   }();
                               }};
    EXPECT_FALSE(run({till_sync::fetchMasterPosStep(), failing}).ok);
    EXPECT_EQ(till_sync::MasterPos::masterDeviceId().get(), QStringLiteral("till-old"));

    const auto outcome = run({till_sync::fetchMasterPosStep()});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(till_sync::MasterPos::masterDeviceId().get(), QStringLiteral("till-new"));
    EXPECT_EQ(till_sync::MasterPos::masterDeviceName().get(), QStringLiteral("Front"));
}

TEST_F(MasterPosSyncTest, ARefusedCheckOrAnUnknownTillKeepsTheMasterAndTheSyncGoesOn)
{
    struct Case {
        const char* name;
        QString deviceId;
        test::ScriptedResponse answer;
        int checks;  // calls the step makes
    };
    const Case cases[] = {
        {"refused", QStringLiteral("pos-dev-7"), BackOfficeStandIn::envelope(nullptr, 1, "No such device", 200), 1},
        {"no device of the back office yet", QString(), BackOfficeStandIn::envelope({{"masterPosDeviceId", "till-new"}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = backOffice.server().count("GET", kCheck);
        backOffice.answer("GET", kCheck, c.answer);
        Session::instance().serverDeviceId = c.deviceId;
        const auto outcome = run({till_sync::fetchMasterPosStep()});
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        EXPECT_EQ(till_sync::MasterPos::masterDeviceId().get(), QStringLiteral("till-old"));
        EXPECT_EQ(backOffice.server().count("GET", kCheck) - before, c.checks);
    }
}

TEST_F(MasterPosSyncTest, TheMenuOnlyRefreshAsksToo)
{
    auto& extra = sync::DownSync::extraFullSyncSteps();
    const auto kept = extra;
    extra.push_back(till_sync::fetchMasterPosStep());
    bool asked = false;
    for (const sync::DownSyncStep& step : sync::DownSync::menuSyncSteps())
        asked = asked || (step.name == QLatin1String("fetchMasterPos") && step.stage == 1);
    extra = kept;
    EXPECT_TRUE(asked);
}

}  // namespace
