/*
 * Checks that bad input from a peer is reported once for each combination of peer, kind and
 * source, however often it arrives. A handler on the kPushCore channel takes the plug-in's place
 * and keeps the arguments of each recordError call. report() tells at once whether it reported,
 * while the tests run pending events before they read the records. The memory of peers and the
 * channels are process-wide, so both are cleared before and after each test.
 */
#include "core/errors/peer_input_reports.h"

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

class PeerInputReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PeerInputReports::forgetForTests();
        PlatformChannels::instance().clear();
        PlatformChannels::instance().setMethodHandler(
            QString::fromLatin1(channels::kPushCore), [this](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
                if (method == QLatin1String("recordError"))
                    records << arguments.toMap();
                // Every method is answered, also those that are not kept, so no caller is left
                // waiting for a reply.
                reply(engine::ChannelReply::success());
            });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        PlatformChannels::instance().clear();
        PeerInputReports::forgetForTests();
    }
    QList<QVariantMap> records;
};

TEST_F(PeerInputReportsTest, AHundredThousandBadInputsFromOnePeerMakeOneRecoverableReportPerKind)
{
    int reported = 0;
    // Each true adds 1, so the sum is the number of reports made. The message differs in every
    // round and the sum is still 1: the message is not part of what is remembered.
    for (int i = 0; i < 100'000; ++i)
        reported += PeerInputReports::report(QStringLiteral("192.168.1.40"), QStringLiteral("malformed"),
                                             QStringLiteral("Malformed JSON at %1").arg(i), QStringLiteral("Route.read"));
    EXPECT_EQ(reported, 1);
    struct Case {
        const char* peer;
        const char* kind;
        const char* source;
        bool reported;
    };
    // The first case repeats the loop's combination and is refused; the others change the kind,
    // the peer or the source alone, and each is new. With the loop's one report that makes 4
    // records.
    for (const Case& c : {Case{"192.168.1.40", "malformed", "Route.read", false}, Case{"192.168.1.40", "too deep", "Route.read", true},
                          Case{"192.168.1.41", "malformed", "Route.read", true},
                          Case{"192.168.1.40", "malformed", "Other.read", true}})
        EXPECT_EQ(PeerInputReports::report(QString::fromLatin1(c.peer), QString::fromLatin1(c.kind), QStringLiteral("bad"),
                                           QString::fromLatin1(c.source)),
                  c.reported)
            << c.peer << ' ' << c.kind << ' ' << c.source;
    QCoreApplication::processEvents();
    ASSERT_EQ(records.size(), 4);
    for (const QVariantMap& r : records)
        EXPECT_EQ(r.value(QStringLiteral("severity")).toString(), QStringLiteral("ErrorSeverity.recoverable"));
    const QString first = records[0].value(QStringLiteral("error")).toString();
    // The report that went out is the one from i = 0, with the peer's address added to its
    // message.
    EXPECT_TRUE(first.startsWith(QStringLiteral("Malformed JSON at 0 (from 192.168.1.40"))) << first.toStdString();
    EXPECT_EQ(records[0].value(QStringLiteral("reason")).toString(), QStringLiteral("Route.read"));
}

TEST_F(PeerInputReportsTest, APeersLongTextIsCutAndTheMemoryOfPeersIsBounded)
{
    PeerInputReports::report(QStringLiteral("10.0.0.9"), QStringLiteral("malformed"), QString(1'000'000, QLatin1Char('x')),
                             QStringLiteral("Route.read"));
    QCoreApplication::processEvents();
    ASSERT_EQ(records.size(), 1);
    // The bound covers the whole text, with the peer's address in it, out of a message of a
    // million characters.
    EXPECT_LT(records[0].value(QStringLiteral("error")).toString().size(), 600);
    // Past the number of pairs remembered the memory starts again: a first pair is told again.
    for (int i = 0; i < PeerInputReports::kMaxRemembered; ++i)
        PeerInputReports::report(QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256), QStringLiteral("malformed"),
                                 QStringLiteral("bad"), QStringLiteral("Route.read"));
    EXPECT_TRUE(PeerInputReports::report(QStringLiteral("10.0.0.9"), QStringLiteral("malformed"), QStringLiteral("bad"),
                                         QStringLiteral("Route.read")));
}

}  // namespace
