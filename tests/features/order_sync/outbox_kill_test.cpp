// A till killed while its outbox uploads loses nothing and, once restarted, delivers the order
// exactly once. The till is this test executable run again as a child process.
#include "order_sync_fixture.h"

#include "features/order_sync/order_sync_worker.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using namespace tabrune;
using namespace tabrune::order_sync;
using tabrune::test::BackOfficeStandIn;

namespace {

constexpr const char* kChildFolder = "TABRUNE_OUTBOX_CHILD_DB";
constexpr const char* kChildUrl = "TABRUNE_OUTBOX_CHILD_URL";

// The child: one outbox cycle of the till whose database is in the parent's folder.
class OutboxChild : public ChildTillFixture {
protected:
    void SetUp() override
    {
        startChildTill(kChildFolder, kChildUrl);
    }
};

TEST_F(OutboxChild, DISABLED_RunsOneCycle)
{
    if (qEnvironmentVariableIsEmpty(kChildFolder))
        GTEST_SKIP();
    OrderSyncWorker worker;
    QCoro::waitFor(worker.drainToEnd(false));
}

class OutboxKill : public OrderSyncFixture {
protected:
    // Runs the child once; `killAfterRequests` > 0 kills it (SIGKILL) once that many uploads
    // have reached the back office.
    int runChild(int killAfterRequests = 0)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildFolder), dataTestDatabaseFolder());
        env.insert(QString::fromLatin1(kChildUrl), backOffice.baseUrl());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=OutboxChild.DISABLED_RunsOneCycle"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(child.waitForStarted());
        if (killAfterRequests > 0) {
            EXPECT_TRUE(backOffice.server().waitForRequests(killAfterRequests, 60'000));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        // Serves the child's requests while it runs (real time, bounded).
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 120'000));
        return child.exitStatus() == QProcess::CrashExit ? -9 : child.exitCode();
    }
};

TEST_F(OutboxKill, AKilledUploadIsSentAgainAfterRestartAndStoredOnce)
{
    currency();
    order("order-k", "Delivered");
    line("order-k", 1, "K1", 12.0, 1.8);
    // The back office stand-in keeps orders by their local id, as the back office does; the
    // first upload never gets its answer (the till is killed while it waits).
    QSet<QString> stored;
    int accepted = 0;
    int seen = 0;
    backOffice.server().handle("POST", kSyncOrder, [&](const tabrune::test::RecordedRequest& r) {
        const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
        const QString id = QString::fromStdString(sent.value("localOrderId", std::string()));
        stored.insert(id);
        if (++seen == 1)
            return std::optional<ScriptedResponse>(ScriptedResponse::stalled());
        ++accepted;
        Json copy{{"localOrderId", id.toStdString()}, {"orderId", "srv-k"}, {"orderSyncedDateTimestamp", 1700000009000}};
        return std::optional<ScriptedResponse>(BackOfficeStandIn::envelope(copy));
    });

    EXPECT_EQ(runChild(1), -9);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = 'order-k'").toInt(), 1);  // nothing lost

    EXPECT_EQ(runChild(), 0);
    EXPECT_EQ(backOffice.count("POST", kSyncOrder), 2);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(stored.size(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderTable").toInt(), 0);  // delivered: removed

    EXPECT_EQ(runChild(), 0);  // nothing left to send
    EXPECT_EQ(backOffice.count("POST", kSyncOrder), 2);
}

}  // namespace
