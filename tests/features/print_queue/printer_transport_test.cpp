#include "features/print_queue/printer_transport.h"
#include "support/async_helpers.h"
#include "support/closed_port.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace tabrune::testing {
namespace {

using namespace kitchen;

// A send still waiting when its transport is destroyed ends at once with a cancelled outcome,
// whether it waits to connect again after a refusal or for a printer that stopped reading.
TEST(PrinterTransport, ASendStillWaitingEndsWhenItsTransportGoes)
{
    test::ManualClock clock;
    clock.install();

    // A port with nothing listening: the connect is refused and tried again after a pause.
    const quint16 refusedPort = test::closedPort();
    ASSERT_NE(refusedPort, 0);
    {
        auto transport = std::make_unique<TcpPrinterTransport>();
        auto sending = test::start(transport->send(QStringLiteral("127.0.0.1"), refusedPort, "ticket", 1, 0, {}));
        // The refusal arrives; the pause before the next try (1 s) runs on the clock.
        ASSERT_TRUE(test::waitUntil([&] { return clock.nextDueMs() == clock.nowMs() + 1000; }));
        EXPECT_FALSE(sending.done());
        transport.reset();
        ASSERT_TRUE(sending.done());
        EXPECT_EQ(sending.result().status, SendStatus::connectFailed);
        EXPECT_EQ(sending.result().code, QStringLiteral("E_CANCELLED"));
        EXPECT_FALSE(sending.result().socketConnected);
    }

    // A printer that accepts and never reads: the copy waits for its bytes to leave.
    QTcpServer stuck;
    ASSERT_TRUE(stuck.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> accepted;
    QObject::connect(&stuck, &QTcpServer::newConnection, [&] {
        if (QTcpSocket* s = stuck.nextPendingConnection()) {
            s->setReadBufferSize(1024);
            accepted << s;
        }
    });
    {
        auto transport = std::make_unique<TcpPrinterTransport>();
        int copiesDone = 0;
        std::function<QCoro::Task<>(qint64)> onCopy = [&copiesDone](qint64) -> QCoro::Task<> {
            ++copiesDone;
            co_return;
        };
        const QByteArray payload(48 * 1024 * 1024, 'x');
        auto sending = test::start(transport->send(QStringLiteral("127.0.0.1"), stuck.serverPort(), payload, 2, 0, onCopy));
        ASSERT_TRUE(test::waitUntil([&] { return !accepted.isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(sending.done());
        transport.reset();
        ASSERT_TRUE(test::waitUntil([&] { return sending.done(); }));
        EXPECT_EQ(sending.result().status, SendStatus::writeFailed);
        EXPECT_EQ(sending.result().code, QStringLiteral("E_CANCELLED"));
        EXPECT_TRUE(sending.result().socketConnected);
        EXPECT_EQ(sending.result().copiesFlushed, 0);
        EXPECT_EQ(copiesDone, 0);
    }
}

// What a failed send stores is the printer client's answer: a connect that failed reads as the
// client's time-out (its code still tells a refusal from a time-out), a copy on a connection the
// printer broke as "not connected", and an empty ticket is not printed.
TEST(PrinterTransport, AFailedSendCarriesThePrinterClientsAnswer)
{
    test::ManualClock clock;
    clock.install();
    const quint16 refusedPort = test::closedPort();
    ASSERT_NE(refusedPort, 0);
    test::TcpSink keeps;
    ASSERT_TRUE(keeps.listen());
    test::TcpSink hangsUp;
    ASSERT_TRUE(hangsUp.listen(test::TcpSink::Mode::CloseOnConnect));
    const struct {
        const char* name;
        quint16 port;
        QByteArray payload;
        qint64 copies;
        SendStatus status;
        const char* code;
        const char* message;
        bool connected;
    } cases[] = {
        {"refused", refusedPort, "ticket", 1, SendStatus::connectFailed, "E_CONNECT_REFUSED", "Error. Printer connection timeout", false},
        {"empty ticket", keeps.port(), QByteArray(), 2, SendStatus::writeFailed, "E_WRITE_FAILED", "copy 1/2: Error. Ticket is empty", true},
        {"hung up", hangsUp.port(), QByteArray(48 * 1024 * 1024, 'h'), 1, SendStatus::writeFailed, "E_WRITE_FAILED",
         "copy 1/1: Error. Printer not connected", true},
    };
    TransportConfig config;
    config.connectRetries = 0;
    for (const auto& c : cases) {
        TcpPrinterTransport transport(config);
        auto sending = test::start(transport.send(QStringLiteral("127.0.0.1"), c.port, c.payload, c.copies, 0, {}));
        ASSERT_TRUE(test::waitUntil([&] { return sending.done(); })) << c.name;
        const SendOutcome& out = sending.result();
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_EQ(out.code, QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(out.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(out.socketConnected, c.connected) << c.name;
        EXPECT_EQ(out.copiesFlushed, 0) << c.name;
    }
}

}  // namespace
}  // namespace tabrune::testing

namespace tabrune::kitchen {
namespace {

// A connect the printer answers at once is refused; one that took 2 s or more to fail is a
// time-out (and fails the job as CONNECT_TIMEOUT).
TEST(PrinterTransport, AFailedConnectIsRefusedOrTimedOutByHowLongItTook)
{
    const std::pair<qint64, const char*> cases[] = {{0, "E_CONNECT_REFUSED"}, {1999, "E_CONNECT_REFUSED"},
                                                    {2000, "E_CONNECT_TIMEOUT"}, {4400, "E_CONNECT_TIMEOUT"}};
    for (const auto& [ms, code] : cases)
        EXPECT_EQ(connectFailureCode(ms), QString::fromLatin1(code)) << ms;
    SendOutcome timedOut;
    timedOut.status = SendStatus::connectFailed;
    timedOut.code = connectFailureCode(2000);
    EXPECT_EQ(failureReasonFor(timedOut), records::print::FailureReason::connectTimeout);
}

}  // namespace
}  // namespace tabrune::kitchen
