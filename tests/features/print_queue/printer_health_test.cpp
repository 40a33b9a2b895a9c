/*
 * Checks how printers are tested for reachability and how the outcome is stored, from a single TCP
 * probe up to the running worker. The probe tests use real loopback sockets. The service tests
 * seed PrinterTable and PrinterHealth, replace the service's probe function to record or redirect
 * its calls, run one cycle and compare its counters with the stored rows. The worker tests start
 * the same service behind a worker and pump Qt's event loop until a result appears. Where waiting
 * times matter, a manual clock is installed before the service or worker is built, so back-off
 * moves only when a test advances it.
 */
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "data/repositories/repository_fixtures.h"
#include "features/print_queue/printer_health.h"
#include "features/print_queue/printer_transport.h"
#include "support/connectivity_answer.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

namespace tabrune::testing {
namespace {

using namespace kitchen;

TEST(PrinterHealthProbe, NamesTheFailureByQtsSocketErrorKind)
{
    QTcpServer up;
    ASSERT_TRUE(up.listen(QHostAddress::LocalHost));
    const HealthProbeResult reachable = await(TcpPrinterHealthProbe::probe("127.0.0.1", up.serverPort(), 2000));
    EXPECT_TRUE(reachable.reachable);
    // The port has to be read before close(), because a QTcpServer that is not listening reports
    // port 0. Once closed, the port has no listener, so loopback refuses the connect at once
    // instead of running into the 2000 ms limit.
    quint16 closed = up.serverPort();
    up.close();
    const HealthProbeResult refused = await(TcpPrinterHealthProbe::probe("127.0.0.1", closed, 2000));
    EXPECT_FALSE(refused.reachable);
    EXPECT_EQ(refused.errorCode, QStringLiteral("E_CONNECT_REFUSED"));
    // These kinds are hard to provoke on loopback, so the mapping from socket error to stored code
    // is checked directly.
    EXPECT_EQ(socketErrorCode(QAbstractSocket::NetworkError), "E_HOST_UNREACHABLE");
    EXPECT_EQ(socketErrorCode(QAbstractSocket::RemoteHostClosedError), "E_CONNECT_RESET");
    EXPECT_EQ(socketErrorCode(QAbstractSocket::SocketTimeoutError), "E_CONNECT_TIMEOUT");
}

// Adds nothing to the repository fixture; it gives these tests a suite name of their own.
class PrinterHealthTest : public RepositoryTest {};

// Four printers cover the address cases: two share one address, one is offline and one has no
// address. The fake probe answers only for 10.0.0.1.
TEST_F(PrinterHealthTest, ProbesEachAddressOnceAndBacksOffOfflinePrinters)
{
    test::ManualClock clock(1'765'000'000'000);
    clock.install();
    insertRow("PrinterTable", values({{"id", "a"}, {"name", "A"}, {"defaultPrinter", 1}, {"ipAddress", "10.0.0.1"}}));
    // The padding is deliberate: the address must be trimmed before it is compared, or this
    // printer would cause a second probe of 10.0.0.1.
    insertRow("PrinterTable", values({{"id", "b"}, {"name", "B"}, {"defaultPrinter", 0}, {"ipAddress", " 10.0.0.1 "}}));
    insertRow("PrinterTable", values({{"id", "c"}, {"name", "C"}, {"defaultPrinter", 0}, {"ipAddress", "10.0.0.2"}}));
    insertRow("PrinterTable", values({{"id", "d"}, {"name", "D"}, {"defaultPrinter", 0}, {"ipAddress", ""}}));
    PrinterHealthService service(helper());
    QStringList probed;
    service.probe = [&probed](QString ip, quint16) -> QCoro::Task<HealthProbeResult> {
        probed << ip;
        HealthProbeResult r;
        r.reachable = ip == "10.0.0.1";
        r.elapsedMs = 3;
        if (!r.reachable)
            r.errorCode = QStringLiteral("E_CONNECT_TIMEOUT");
        co_return r;
    };
    const HealthCycleResult first = await(service.runOnce());
    EXPECT_EQ(probed, (QStringList{"10.0.0.1", "10.0.0.2"}));
    // The counters count printers, not connections: two probes cover a, b and c, so probed is 3,
    // and the shared address makes up 2. Printer d, with a blank address, is counted as unroutable
    // and not among the 3 rows written.
    EXPECT_EQ(first.probed, 3);
    EXPECT_EQ(first.up, 2);
    EXPECT_EQ(first.unroutable, 1);
    EXPECT_EQ(first.written, 3);
    EXPECT_EQ(scalar("SELECT ConsecutiveFailureCount FROM PrinterHealth WHERE PrinterId = 'c'").toInt(), 1);

    // 30 s later nothing is due; after 60 s the offline printer is probed again.
    clock.advance(30000);
    EXPECT_EQ(await(service.runOnce()).outcome, HealthCycleOutcome::idle);
    // The wait grows with the failures in a row but has a ceiling. Doubling from 60 s gives 240 s
    // at three failures; at seven it would give 3840 s, yet the expected wait is 900 s.
    EXPECT_EQ(PrinterHealthConfig::dueAt(3, 0), 240000);
    EXPECT_EQ(PrinterHealthConfig::dueAt(7, 0), 900000);
}

TEST_F(PrinterHealthTest, WithoutWifiOrEthernetTheCycleEndsNoLanWithoutProbing)
{
    // The handler sits on a process-wide instance, so it is removed as soon as the cycle has
    // ended, before the checks; left in place, it would report no network to later tests too.
    PlatformChannels::instance().setMethodHandler(QString::fromLatin1(channels::kConnectivity),
                                                  [](const QString& method, const QVariant&, engine::ReplyFn reply) {
                                                      if (method == QLatin1String("check"))
                                                          return reply(engine::ChannelReply::success(QStringList{"none"}));
                                                      reply(engine::ChannelReply::notImplemented());
                                                  });
    insertRow("PrinterTable", values({{"id", "a"}, {"name", "A"}, {"defaultPrinter", 1}, {"ipAddress", "10.0.0.1"}}));
    PrinterHealthService service(helper());
    int probes = 0;
    service.probe = [&probes](QString, quint16) -> QCoro::Task<HealthProbeResult> {
        ++probes;
        co_return HealthProbeResult{};
    };
    const HealthCycleResult result = await(service.runOnce(true));
    PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kConnectivity));
    EXPECT_EQ(result.outcome, HealthCycleOutcome::noLan);
    // The outcome alone would not show that the printer was left alone, hence the separate count
    // of probe calls.
    EXPECT_EQ(probes, 0);
}

// Without the shop network a printer on this machine (a loopback address) is still checked:
// it answers and shows online; the printer on the LAN is not probed and keeps its row, and no
// row is pruned.
TEST_F(PrinterHealthTest, WithoutWifiOrEthernetAPrinterOnThisMachineIsStillChecked)
{
    test::ConnectivityAnswer link(QStringList{"none"});
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    const quint16 port = printer.serverPort();
    insertRow("PrinterTable", values({{"id", "lan"}, {"name", "Bar"}, {"defaultPrinter", 0}, {"ipAddress", "10.0.0.1"}}));
    insertRow("PrinterTable", values({{"id", "here"}, {"name", "Kitchen"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
    // The timestamp 5 is a marker: a cycle that wrote this row would replace it with the current
    // time.
    insertRow("PrinterHealth", values({{"PrinterId", "lan"}, {"Online", 1}, {"ConsecutiveFailureCount", 0},
                                       {"LastSeen", qint64(5)}, {"LastCheckedAt", qint64(5)}, {"UpdatedAt", qint64(5)}}));
    // No printer has the id 'gone', which makes this row the one a prune would remove.
    insertRow("PrinterHealth", values({{"PrinterId", "gone"}, {"Online", 0}, {"ConsecutiveFailureCount", 1},
                                       {"LastCheckedAt", qint64(5)}, {"UpdatedAt", qint64(5)}}));
    PrinterHealthService service(helper());
    QStringList probed;
    // The port handed in by the service is ignored, since the test printer listens on whatever
    // free port the system gave it.
    service.probe = [&probed, port](QString ip, quint16) {
        probed << ip;
        return TcpPrinterHealthProbe::probe(ip, port, 2000);
    };
    const HealthCycleResult result = await(service.runOnce(true));
    EXPECT_EQ(result.outcome, HealthCycleOutcome::completed) << result.toString().toStdString();
    EXPECT_EQ(probed, QStringList{"127.0.0.1"});
    EXPECT_EQ(result.up, 1);
    EXPECT_EQ(result.pruned, 0);
    EXPECT_EQ(scalar("SELECT Online FROM PrinterHealth WHERE PrinterId = 'here'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT LastCheckedAt FROM PrinterHealth WHERE PrinterId = 'lan'").toInt(), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrinterHealth WHERE PrinterId = 'gone'").toInt(), 1);
}

// Started, the worker shows what is stored at once and checks the printers without waiting for
// its first minute.
TEST_F(PrinterHealthTest, AStartedWorkerPublishesTheStoredRowsAndChecksAtOnce)
{
    test::ManualClock clock(1'765'000'000'000);
    clock.install();
    insertRow("PrinterTable", values({{"id", "bar"}, {"name", "Bar"}, {"defaultPrinter", 0}, {"ipAddress", "10.0.0.8"}}));
    insertRow("PrinterTable", values({{"id", "p"}, {"name", "Kitchen"}, {"defaultPrinter", 1}, {"ipAddress", "10.0.0.9"}}));
    // Checked 5 s ago and online, so bar is not due; p has no health row and is due immediately.
    insertRow("PrinterHealth", values({{"PrinterId", "bar"}, {"Online", 1}, {"LastSeen", qint64(1'765'000'000'000 - 5'000)},
                                       {"LastCheckedAt", qint64(1'765'000'000'000 - 5'000)},
                                       {"UpdatedAt", qint64(1'765'000'000'000 - 5'000)}}));
    PrinterHealthWorker worker(helper());
    // Answers for the network itself, so the result does not depend on the interfaces of the
    // machine running the test.
    worker.service().lanAvailable = []() -> QCoro::Task<bool> { co_return true; };
    int probes = 0;
    worker.service().probe = [&probes](QString, quint16) -> QCoro::Task<HealthProbeResult> {
        ++probes;
        co_return HealthProbeResult{true, 12, std::nullopt, std::nullopt};
    };
    await(worker.start());
    EXPECT_TRUE(worker.healthById.get().contains("bar"));
    // This deadline runs on real time while the manual clock stands still, so the check of p
    // cannot come from a minute having passed.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !worker.healthById.get().contains("p"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(worker.healthById.get().contains("p"));
    EXPECT_TRUE(worker.healthById.get().value("p").online);
    EXPECT_EQ(probes, 1);  // the printer checked 5 s ago is not due again
    worker.stop();
}

// A screen showing printer status has a forced check every 10 s: an offline printer still
// backing off (3 failures: due 240 s after its last check) is probed and shows online again as
// soon as it answers.
TEST_F(PrinterHealthTest, AWatchingScreenSeesAnOfflinePrinterComeBackWithinTenSeconds)
{
    test::ManualClock clock(1'765'000'000'000);
    clock.install();
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    const quint16 port = printer.serverPort();
    insertRow("PrinterTable", values({{"id", "p"}, {"name", "Kitchen"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
    // With three failures the next ordinary check is due 240 s after the last one, which was 20 s
    // ago. Advancing by the 10 s watching interval reaches only 30 s, so an unforced cycle would
    // still skip this printer.
    insertRow("PrinterHealth", values({{"PrinterId", "p"}, {"Online", 0}, {"ConsecutiveFailureCount", 3},
                                       {"LastCheckedAt", qint64(1'765'000'000'000 - 20'000)},
                                       {"LastErrorCode", "E_CONNECT_REFUSED"}, {"UpdatedAt", qint64(1'765'000'000'000 - 20'000)}}));
    PrinterHealthWorker worker(helper());
    worker.service().lanAvailable = []() -> QCoro::Task<bool> { co_return true; };
    worker.service().probe = [port](QString ip, quint16) { return TcpPrinterHealthProbe::probe(ip, port, 2000); };
    await(worker.start());
    // Watching must begin before the clock is advanced, so that the interval passes while a screen
    // is watching.
    worker.beginWatching();
    clock.advance(PrinterHealthWorker::kWatchedIntervalMs);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && scalar("SELECT Online FROM PrinterHealth WHERE PrinterId = 'p'").toInt() != 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(scalar("SELECT Online FROM PrinterHealth WHERE PrinterId = 'p'").toInt(), 1);
    // One success clears the count from 3 to 0, so a later failure starts again from the shortest
    // wait.
    EXPECT_EQ(scalar("SELECT ConsecutiveFailureCount FROM PrinterHealth WHERE PrinterId = 'p'").toInt(), 0);
    worker.endWatching();
    worker.stop();
}

}  // namespace
}  // namespace tabrune::testing
