#include "core/network/network_fixture.h"

#include "features/device/device_detail_update_worker.h"

#include "support/async_helpers.h"

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

const QByteArray kPath = "/pos/v1/device-detail/update";

class DeviceDetailUpdateWorkerTest : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        backOffice.answer("PUT", kPath, test::BackOfficeStandIn::envelope(Json::object()));
        signIn();
        // send() is silent while the session is not logged in, so the tests that expect a report
        // depend on this flag.
        QCoro::waitFor(Session::instance().setLoggedIn(true));
    }
    // The worker as the start builds it, running version "4.10".
    static DeviceDetailUpdateWorker::Sources sources(std::function<QCoro::Task<QString>()> deviceId = nullptr)
    {
        // With the default null source the worker has nobody to ask for a machine id, which the
        // "no machine id" case relies on.
        return {[] { return QStringLiteral("4.10"); }, std::move(deviceId)};
    }
    int reportsSent() const { return backOffice.count("PUT", kPath); }
    Json lastBody()
    {
        const auto sent = backOffice.server().requestsTo("PUT", kPath);
        // QList::last() must not be called on an empty list, so a null Json stands for "nothing
        // sent".
        return sent.isEmpty() ? Json() : Json::parse(sent.last().body.toStdString());
    }
    // Waits until `n` reports arrived (bounded real time); the loopback answers need events.
    bool waitForReports(int n) { return test::waitUntil([&] { return reportsSent() >= n; }); }
};

TEST_F(DeviceDetailUpdateWorkerTest, TheFirstReportGoesOutOneIntervalAfterTheStartWithTheTillsDetails)
{
    DeviceDetailUpdateWorker worker(sources());
    worker.start();
    worker.start();  // once
    // One millisecond short of the interval shows that start() sends nothing by itself and that
    // the timer is not early.
    clock.advance(DeviceDetailUpdateWorker::kIntervalMs - 1);
    // A tick would be under way (busy until its answer) from the timer's call.
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(reportsSent(), 0);
    clock.advance(1);
    ASSERT_TRUE(waitForReports(1));
    const Json body = lastBody();
    EXPECT_EQ(body.dump(), R"({"deviceId":"machine-42","platform":"Android","appVersion":"4.10",)"
                           R"("deviceSetupUuid":"pos-dev-3","online":true})");
    EXPECT_EQ(backOffice.server().requestsTo("PUT", kPath).last().header("Authorization"), QByteArray("tok-1"));

    // The first answer has to be in before the clock moves on: a tick that fires while the worker
    // is busy is skipped, and the second report would not come.
    ASSERT_TRUE(test::waitUntil([&] { return !worker.isBusy(); }));
    clock.advance(DeviceDetailUpdateWorker::kIntervalMs);
    ASSERT_TRUE(waitForReports(2));
    worker.stop();
    clock.advance(10 * DeviceDetailUpdateWorker::kIntervalMs);
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(reportsSent(), 2);
}

TEST_F(DeviceDetailUpdateWorkerTest, SwitchedOfflineTheTickStopsButTheSwitchItselfIsReported)
{
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    DeviceDetailUpdateWorker worker(sources());
    worker.start();
    clock.advance(DeviceDetailUpdateWorker::kIntervalMs);
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(reportsSent(), 0);

    // Unlike the tick, this call is not held back by the closed gate, and its argument becomes
    // "online" in the body.
    worker.reportNetworkMode(false);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(lastBody()["online"], false);
}

TEST_F(DeviceDetailUpdateWorkerTest, ATillSignedOutOfItsAccountSendsNothing)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"logged out", [] { QCoro::waitFor(Session::instance().setLoggedIn(false)); }},
        {"no token", [] { QCoro::waitFor(Session::instance().setAuthToken({})); }},
        {"no device in the account", [] { QCoro::waitFor(Session::instance().setServerDeviceId({})); }},
        {"no machine id", [] { QCoro::waitFor(Session::instance().setDeviceId({})); }},
    };
    for (const auto& c : cases) {
        // The cases each take one thing out of the session, so it is filled again at the start of
        // a round. Otherwise a later case would pass because of what an earlier one removed.
        signIn();
        QCoro::waitFor(Session::instance().setLoggedIn(true));
        c.change();
        QCoro::waitFor(DeviceDetailUpdateWorker(sources()).send(true, QStringLiteral("tick")));
        EXPECT_EQ(reportsSent(), 0) << c.name;
    }
}

TEST_F(DeviceDetailUpdateWorkerTest, AMissingMachineIdIsAskedOfTheSignInArea)
{
    QCoro::waitFor(Session::instance().setDeviceId({}));
    // The session's own machine id was emptied above, so "m-new" in the body can only have come
    // from this source.
    const DeviceDetailUpdateWorker worker(sources([]() -> QCoro::Task<QString> { co_return QStringLiteral("m-new"); }));
    QCoro::waitFor(worker.send(true, QStringLiteral("tick")));
    ASSERT_EQ(reportsSent(), 1);
    EXPECT_EQ(lastBody()["deviceId"], "m-new");
}

TEST_F(DeviceDetailUpdateWorkerTest, ATickWhileTheLastOneIsOnItsWayIsSkipped)
{
    // The answer is held back for 5000 ms of the test clock, which keeps the first tick under way
    // until the clock is advanced below.
    backOffice.answer("PUT", kPath, test::BackOfficeStandIn::envelope(Json::object()).after(5000));
    DeviceDetailUpdateWorker worker(sources());
    worker.start();
    auto first = test::start(worker.runTick());
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(worker.isBusy());
    auto second = test::start(worker.runTick());
    // The skipped tick is finished as soon as it is started, with no event loop turn in between.
    EXPECT_TRUE(second.done());
    clock.advance(5000);
    ASSERT_TRUE(test::waitUntil([&] { return first.done(); }));
    EXPECT_FALSE(worker.isBusy());
    EXPECT_EQ(reportsSent(), 1);
}

TEST_F(DeviceDetailUpdateWorkerTest, AFailedAnswerIsNeitherRetriedNorReported)
{
    backOffice.answer("PUT", kPath, test::BackOfficeStandIn::serverError(500, "down"));
    QCoro::waitFor(DeviceDetailUpdateWorker(sources()).send(true, QStringLiteral("tick")));
    // Work still queued after the send gets its turn here, so that a repeat or an error report
    // posted by the failure would show in the checks below.
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(reportsSent(), 1);
    EXPECT_TRUE(reports().isEmpty());
}

}  // namespace
