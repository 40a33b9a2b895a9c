// The soak's stand-ins themselves: what a till is told of them must hold whatever fault the
// schedule has them in at that moment.

#include "support/tcp_sink.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

// A till started while the kitchen printer refuses connections still stores the printer's
// address, and prints there once the printer listens again (a till set up then would otherwise
// keep an empty address for good, and none of its tickets would ever reach the printer).
TEST(SoakStandIns, APrinterRefusingConnectionsIsStillNamedWhereItListensAgain)
{
    test::TcpSink printer;
    ASSERT_TRUE(printer.listenOnOwnLoopback(9100)) << "no loopback address free for the printer";
    const QString address = printer.address();
    ASSERT_FALSE(address.isEmpty());

    printer.close();
    EXPECT_EQ(printer.address(), address);
    EXPECT_EQ(printer.port(), 9100);
    QTcpSocket refused;
    refused.connectToHost(printer.address(), printer.port());
    EXPECT_FALSE(refused.waitForConnected(2000));

    ASSERT_TRUE(printer.relisten());
    QTcpSocket till;
    till.connectToHost(printer.address(), printer.port());
    ASSERT_TRUE(till.waitForConnected(2000));
    till.write("KITCHEN");
    ASSERT_TRUE(till.waitForBytesWritten(2000));
    EXPECT_TRUE(printer.waitForBytes(7));
    EXPECT_EQ(printer.allBytes(), QByteArray("KITCHEN"));
}

}  // namespace
