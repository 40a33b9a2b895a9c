// The test helpers themselves: a temporary home folder and a TCP sink on loopback.
#include "support/tcp_sink.h"
#include "support/temp_home.h"

#include <QDir>
#include <QStandardPaths>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tabrune;

TEST(TestSupport, TempHomeRedirectsDocumentsAndTcpSinkKeepsBytes)
{
    // Declared outside the block, so the path is still known once TempHome is destroyed and its
    // folder must be gone.
    QString root;
    {
        test::TempHome home;
        root = home.path();
        EXPECT_TRUE(QDir::homePath().startsWith(root));
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(root));
    }
    EXPECT_FALSE(QDir(root).exists());

    test::TcpSink sink;
    ASSERT_TRUE(sink.listen());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sink.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // The hex escape ends at the @, which is no hex digit, so this sends 1 + 1 + 5 = 7 bytes, the
    // number awaited below.
    socket.write("\x1b@hello");
    socket.flush();
    ASSERT_TRUE(sink.waitForBytes(7));
    EXPECT_EQ(sink.allBytes(), QByteArray("\x1b@hello"));
    EXPECT_EQ(sink.connectionCount(), 1);
}
