#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/repository_fixtures.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "support/async_helpers.h"
#include "support/closed_port.h"
#include "support/connectivity_answer.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <signal.h>

namespace tabrune::testing {
namespace {

using namespace kitchen;
using namespace records::print;

constexpr qint64 kWorkerNow = 1'765'000'000'000;

class PrintWorkerTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock.install();
    }

    // A queued kitchen ticket for 127.0.0.1:`port` with `lineId` on it.
    QString queueJob(quint16 port, const QByteArray& payload, qint64 copies = 1, const QString& lineId = {},
                     PrintAction action = PrintAction::cartPlaceOrder)
    {
        PrintJob::NewJob n;
        n.jobId = newUuid();
        n.parentJobId = newUuid();
        n.now = records::MicroDateTime::fromQDateTime(clock.now());
        n.payload = payload;
        n.printerId = "p1";
        n.printerIp = "127.0.0.1";
        n.printerPort = port;
        n.printType = PrintType::kot;
        n.orderId = "order-1";
        n.copies = copies;
        n.action = action;
        n.itemIds = records::List<QString>({lineId.isEmpty() ? QStringLiteral("none") : lineId});
        n.kotId = "1";
        auto done = await(data::PrintJobRepository(helper()).enqueueAll({PrintJob::create(n)}));
        EXPECT_TRUE(done.ok());
        return n.jobId;
    }
    DbRow job(const QString& id) { return rows("SELECT * FROM PrintJobs WHERE JobId = ?", {id}).front(); }
    QString status(const QString& id) { return job(id).value("Status").toString(); }
    bool finished(const QString& id)
    {
        const QString s = status(id);
        return s == "PRINTED" || s == "FAILED";
    }
    // Moves the clock on in steps while waiting, for waits that run on the till's clock.
    bool advanceUntil(const std::function<bool()>& done, qint64 stepMs, int steps)
    {
        for (int i = 0; i < steps && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.advance(stepMs);
        }
        return test::waitUntil(done, 3000);
    }

    test::ManualClock clock{kWorkerNow};
    QStringList toasts;
    // The till's print notices, toasted into `toasts`.
    PrintFailureToast notice{[this](const QString& t) { toasts << t; }, [] { return true; }};
};

TEST_F(PrintWorkerTest, CopiesArriveInOneConnectionAndACountOfZeroPrintsOne)
{
    test::TcpSink sink;
    ASSERT_TRUE(sink.listen());
    const QString three = queueJob(sink.port(), "ticket-A|", 3);
    PrintQueueWorker worker(helper(), {}, &notice);
    test::start(worker.start());
    ASSERT_TRUE(test::waitUntil([&] { return finished(three); }));
    EXPECT_EQ(status(three), "PRINTED");
    EXPECT_EQ(job(three).value("CopiesPrinted").toInt(), 3);
    EXPECT_EQ(job(three).value("BytesSent").toInt(), 27);
    ASSERT_TRUE(sink.waitForBytes(27));
    EXPECT_EQ(sink.connections().front(), QByteArray("ticket-A|ticket-A|ticket-A|"));

    // A batch handed over with no copies still prints once.
    PrintQueueManager queue(helper(), &notice);
    queue.kickWorker = [&] { worker.kick(); };
    KotBatch batch;
    batch.copies = 0;
    batch.orderId = "order-9";
    batch.suppressDuplicates = false;
    batch.encode = &KOTBuilder::printKOTFunction;
    PreparedTicket t;
    t.receipt = std::make_shared<ReceiptWidget>("Maya", "", false, QStringList{"1 x Tea\n"}, "9", 0, 0, 0, "", QStringList{},
                                                "", "", "", "", "k", "", "", ReceiptWidget::TaxWiseTotal{}, "");
    t.printerId = "p1";
    t.ipAddress = "127.0.0.1";
    t.port = sink.port();
    batch.tickets = {t};
    const EnqueueResult stored = await(queue.enqueueKotTickets(batch));
    ASSERT_EQ(stored.queued.size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return finished(stored.queued.front()); }));
    EXPECT_EQ(job(stored.queued.front()).value("Copies").toInt(), 1);
    EXPECT_EQ(status(stored.queued.front()), "PRINTED");
    worker.stop();
}

TEST_F(PrintWorkerTest, ARefusedConnectIsTriedAgainBeforeTheTicketFails)
{
    // A port with nothing listening.
    const quint16 port = test::closedPort();
    ASSERT_NE(port, 0);
    insertRow("OrderItemTable", values({{"localItemId", "line-1"}, {"orderId", "order-1"}, {"isKotPrint", "true"}}));
    const QString refused = queueJob(port, "ticket", 1, "line-1");
    PrintQueueWorker worker(helper(), {}, &notice);
    test::start(worker.start());
    ASSERT_TRUE(advanceUntil([&] { return finished(refused); }, 500, 40));
    const DbRow row = job(refused);
    EXPECT_EQ(row.value("Status").toString(), "FAILED");
    EXPECT_EQ(row.value("ErrorCode").toString(), "E_CONNECT_REFUSED");
    EXPECT_EQ(row.value("FailureReason").toString(), "SOCKET_ERROR");
    EXPECT_EQ(row.value("Remarks").toString(), "0/1 copies printed");
    EXPECT_EQ(row.value("SocketConnected").toInt(), 0);
    // The line did not reach the kitchen: the next ticket run picks it up again.
    ASSERT_TRUE(test::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = 'line-1'").toString(), "false");
    EXPECT_EQ(toasts, QStringList{"KOT not printed"});

    // The printer comes up during the retries: the ticket prints.
    QTcpServer late;
    const QString second = queueJob(port, "second", 1);
    worker.kick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost, port));
    QByteArray got;
    QObject::connect(&late, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = late.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [&got, s] { got += s->readAll(); });
    });
    ASSERT_TRUE(advanceUntil([&] { return finished(second); }, 500, 40));
    EXPECT_EQ(status(second), "PRINTED");
    ASSERT_TRUE(test::waitUntil([&] { return got == "second"; }));
    worker.stop();
}

TEST_F(PrintWorkerTest, AStalledPrinterFailsTheCopyAndTheReaperLeavesLiveSendsAlone)
{
    // A printer that accepts and then stops reading: its buffers fill and stay full.
    QTcpServer stuck;
    ASSERT_TRUE(stuck.listen(QHostAddress::LocalHost));
    QObject::connect(&stuck, &QTcpServer::newConnection, [&stuck] {
        if (QTcpSocket* s = stuck.nextPendingConnection())
            s->setReadBufferSize(1024);
    });
    const QString stalled = queueJob(stuck.serverPort(), QByteArray(48 * 1024 * 1024, 'x'), 2);
    PrintWorkerConfig config;
    PrintQueueWorker worker(helper(), config, &notice);
    test::start(worker.start());
    ASSERT_TRUE(test::waitUntil([&] { return status(stalled) == "PROCESSING"; }));
    // The heartbeat's reaper at 60 s does not touch a job whose send is within its time-out.
    ASSERT_TRUE(advanceUntil([&] { return finished(stalled); }, 1000, 40));
    const DbRow row = job(stalled);
    EXPECT_EQ(row.value("Status").toString(), "FAILED");
    EXPECT_EQ(row.value("ErrorCode").toString(), "E_WRITE_FAILED");
    EXPECT_TRUE(row.value("ErrorMessage").toString().startsWith("copy 1/2: ")) << row.value("ErrorMessage").toString().toStdString();
    EXPECT_EQ(row.value("FailureReason").toString(), "WRITE_FAILED");
    EXPECT_EQ(row.value("CopiesPrinted").toInt(), 0);

    // The reaper judges by the last update: a job claimed long ago but still moving stays.
    const QString slow = queueJob(9, "slow");
    const QString dead = queueJob(9, "dead");
    worker.stop();
    const qint64 now = clock.nowMs();
    exec("UPDATE PrintJobs SET Status = 'PROCESSING', ProcessingAt = ?, UpdatedAt = ? WHERE JobId = ?", {now - 200000, now - 1000, slow});
    exec("UPDATE PrintJobs SET Status = 'PROCESSING', ProcessingAt = ?, UpdatedAt = ? WHERE JobId = ?", {now - 200000, now - 91000, dead});
    EXPECT_EQ(await(worker.reap()), 1);
    EXPECT_EQ(status(slow), "PROCESSING");
    EXPECT_EQ(job(dead).value("ErrorCode").toString(), "E_STALE");
    EXPECT_EQ(job(dead).value("ErrorMessage").toString(), "abandoned mid-send (app killed or crashed); outcome unknown");
}

// ---- a till killed mid-send ----

const char* kChildDb = "TABRUNE_PRINT_CHILD_DB";
const char* kChildPort = "TABRUNE_PRINT_CHILD_PORT";

// Run only as the child of the test below: sends one large job to a printer that reads slowly,
// until it is killed.
TEST(PrintQueueChild, SendsUntilKilled)
{
    if (qEnvironmentVariableIsEmpty(kChildDb))
        GTEST_SKIP() << "runs only as the child of KilledMidSend";
    DatabaseHelper helper(qEnvironmentVariable(kChildDb));
    PrintQueueWorker worker(helper);
    test::start(worker.start());
    test::waitUntil([] { return false; }, 60000);
}

TEST_F(PrintWorkerTest, ATillKilledMidSendFindsTheJobStaleAndNeverPrintsItTwiceUnmarked)
{
    test::TcpSink sink;
    ASSERT_TRUE(sink.listen(test::TcpSink::Mode::Silent));
    const QString jobId = queueJob(sink.port(), QByteArray(48 * 1024 * 1024, 'k'), 1);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDb, path());
    env.insert(kChildPort, QString::number(sink.port()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PrintQueueChild.SendsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] { return sink.connectionCount() == 1 && status(jobId) == "PROCESSING"; }, 20000));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));

    // The restarted till: within 90 s of the last update the job is left alone, then reaped.
    clock.setNow(QDateTime::currentMSecsSinceEpoch());
    PrintQueueWorker worker(helper(), {}, &notice);
    test::start(worker.start());
    EXPECT_EQ(status(jobId), "PROCESSING");
    clock.advance(91000);
    ASSERT_TRUE(advanceUntil([&] { return status(jobId) == "FAILED"; }, 15000, 3));
    EXPECT_EQ(job(jobId).value("ErrorCode").toString(), "E_STALE");
    EXPECT_EQ(job(jobId).value("ErrorMessage").toString(), "abandoned mid-send (app killed or crashed); outcome unknown");
    EXPECT_EQ(sink.connectionCount(), 1);  // not sent again

    // A reprint is possible, and it carries the duplicate banner.
    insertRow("PrinterTable", values({{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
    PrintQueueManager queue(helper(), &notice);
    queue.kickWorker = [] {};
    const ReprintOutcome again = await(queue.reprintKotJob(jobId));
    ASSERT_TRUE(again.jobId);
    EXPECT_TRUE(job(*again.jobId).value("Payload").blob()->startsWith(
        QByteArray("\x1b\x74\x00", 3)));
    EXPECT_TRUE(payloadHasDuplicateKotBanner(*job(*again.jobId).value("Payload").blob()));
    EXPECT_EQ(job(*again.jobId).value("Remarks").toString(), "reprint of " + jobId);
    worker.stop();
}

}  // namespace
}  // namespace tabrune::testing

namespace tabrune::testing {
namespace {

TEST_F(PrintWorkerTest, APrinterThatHangsUpMidJobFailsItAndTheWorkerGoesOn)
{
    test::TcpSink rude;
    ASSERT_TRUE(rude.listen(test::TcpSink::Mode::CloseOnConnect));
    test::TcpSink good;
    ASSERT_TRUE(good.listen());
    const QString hungUp = queueJob(rude.port(), QByteArray(16 * 1024 * 1024, 'r'));
    const QString next = [&] {
        QString id = queueJob(good.port(), "next");
        exec("UPDATE PrintJobs SET PrinterIP = 'localhost', PrinterId = 'p2' WHERE JobId = ?", {id});
        return id;
    }();
    PrintQueueWorker worker(helper(), {}, &notice);
    test::start(worker.start());
    ASSERT_TRUE(advanceUntil([&] { return finished(hungUp) && finished(next); }, 1000, 40));
    EXPECT_EQ(status(next), "PRINTED");
    EXPECT_NE(status(hungUp), "PROCESSING");
    worker.stop();
}

// At the till's end the worker stops claiming and gives the tickets on their way to a printer up
// to 2 s to be recorded; a printer still taking its ticket after that is left to the reaper.
TEST_F(PrintWorkerTest, AStopLetsTheTicketBeingSentBeRecordedForTwoSecondsAndClaimsNothingFurther)
{
    // A printer that stops reading until it is told to go on.
    QTcpServer slow;
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> accepted;
    QByteArray got;
    QObject::connect(&slow, &QTcpServer::newConnection, [&] {
        if (QTcpSocket* s = slow.nextPendingConnection()) {
            s->setReadBufferSize(1024);
            accepted << s;
        }
    });
    const QByteArray ticket(24 * 1024 * 1024, 'k');
    for (const bool printerGoesOn : {true, false}) {
        const QString sending = queueJob(slow.serverPort(), ticket);
        const QString next = queueJob(slow.serverPort(), "next");
        PrintQueueWorker worker(helper(), {}, &notice);
        test::start(worker.start());
        ASSERT_TRUE(test::waitUntil([&] { return !accepted.isEmpty() && status(sending) == "PROCESSING"; }));
        auto stopping = test::start(worker.stopAndFinishSending());
        QCoreApplication::processEvents();
        EXPECT_FALSE(stopping.done());
        if (printerGoesOn) {
            QTcpSocket* s = accepted.front();
            s->setReadBufferSize(0);
            QObject::connect(s, &QTcpSocket::readyRead, s, [&got, s] { got += s->readAll(); });
            got += s->readAll();
            // No time of the till passes meanwhile: the stop is still waiting when the job is
            // recorded, and ends at its next look.
            ASSERT_TRUE(test::waitUntil([&] { return status(sending) == "PRINTED" && worker.activeLanes() == 0; }, 20000));
            EXPECT_FALSE(stopping.done());
        }
        // Within the grace the wait ends when the lane has recorded its job; after it, regardless.
        ASSERT_TRUE(advanceUntil([&] { return stopping.done(); }, 50, 40));
        EXPECT_EQ(worker.activeLanes(), printerGoesOn ? 0 : 1);
        EXPECT_EQ(status(sending), printerGoesOn ? "PRINTED" : "PROCESSING");
        EXPECT_EQ(status(next), "QUEUED");
        exec("DELETE FROM PrintJobs");
        for (QTcpSocket* s : accepted)
            s->abort();
        accepted.clear();
    }
    EXPECT_EQ(got.size(), ticket.size());
}

TEST(PrintFailureToast, ARemoteKitchenTicketThatFailedStaysUntilSeen)
{
    QStringList shown;
    PrintFailureToast notice([&shown](const QString& t) { shown << t; }, [] { return true; });
    PrintJob remote;
    remote.jobId = "j1";
    remote.parentJobId = QStringLiteral("r1");
    remote.printType = PrintType::kot;
    remote.actionType = PrintAction::onlineKot;
    remote.posOrderId = QStringLiteral("Front-7");
    notice.notify(remote);
    notice.notify(remote);  // one request, one notice
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(notice.unseen.get(), QStringList{"KOT not printed (order Front-7)"});
    notice.markSeen();
    EXPECT_TRUE(notice.unseen.get().isEmpty());

    PrintJob drawer = remote;
    drawer.actionType = PrintAction::openDrawer;
    drawer.printType = PrintType::drawer;
    notice.notify(drawer);
    PrintJob local = remote;
    local.parentJobId = QStringLiteral("r2");
    local.actionType = PrintAction::cartPlaceOrder;
    notice.notify(local);
    notice.notify(local);
    EXPECT_EQ(shown, QStringList{"KOT not printed"});
}

using test::ConnectivityAnswer;

// A printer on the shop network waits on Wi-Fi or Ethernet; one on a loopback address is on
// this machine and prints whatever the network (a till whose only interface is loopback).
TEST_F(PrintWorkerTest, WithoutWifiOrEthernetTheJobFailsNoNetworkAndThePrinterIsNotContacted)
{
    const QString lan = QStringLiteral("192.0.2.10");  // never routed: a send to it would not print
    const struct {
        QStringList results;
        QString address;
        const char* status;
    } cases[] = {
        {{"none"}, lan, "FAILED"},
        {{"mobile"}, lan, "FAILED"},
        {{"none"}, "127.0.0.1", "PRINTED"},
        {{"mobile"}, "127.0.0.1", "PRINTED"},
        {{"ethernet"}, "127.0.0.1", "PRINTED"},
        {{"mobile", "wifi"}, "127.0.0.1", "PRINTED"},
    };
    for (const auto& c : cases) {
        const std::string name = c.results.join(',').toStdString() + " " + c.address.toStdString();
        ConnectivityAnswer answer(c.results);
        test::TcpSink sink;
        ASSERT_TRUE(sink.listen());
        const QString id = queueJob(sink.port(), "ticket|");
        exec("UPDATE PrintJobs SET PrinterIP = ? WHERE JobId = ?", {c.address, id});
        PrintQueueWorker worker(helper(), {}, &notice);
        test::start(worker.start());
        ASSERT_TRUE(test::waitUntil([&] { return finished(id); })) << name;
        EXPECT_EQ(status(id), c.status) << name;
        if (QLatin1String(c.status) == QLatin1String("FAILED")) {
            EXPECT_EQ(job(id).value("ErrorCode").toString(), "E_NO_NETWORK") << name;
            EXPECT_TRUE(job(id).value("SocketConnected").isNull()) << name;  // no connect was tried
            EXPECT_EQ(sink.connectionCount(), 0) << name;
        } else {
            EXPECT_EQ(sink.connectionCount(), 1) << name;
        }
    }
}

}  // namespace
}  // namespace tabrune::testing
