#include "core/network/link_quality.h"

#include <gtest/gtest.h>

using namespace tabrune;

TEST(LinkQualityBands, LatencyBoundaries)
{
    const std::pair<qint64, LinkQuality> cases[] = {
        {0, LinkQuality::good},         {299, LinkQuality::good}, {300, LinkQuality::littleSlow},
        {999, LinkQuality::littleSlow}, {1000, LinkQuality::slow}, {60000, LinkQuality::slow},
    };
    for (const auto& [ms, band] : cases)
        EXPECT_EQ(link_quality::forLatency(ms), band) << ms;
}

TEST(LinkQualityBands, FormatsLatency)
{
    EXPECT_EQ(link_quality::formatLatency(999), QStringLiteral("999 ms"));
    EXPECT_EQ(link_quality::formatLatency(1000), QStringLiteral("1.0 s"));
    EXPECT_EQ(link_quality::formatLatency(1500), QStringLiteral("1.5 s"));
    EXPECT_EQ(link_quality::formatLatency(1250), QStringLiteral("1.3 s"));
    EXPECT_EQ(link_quality::formatLatency(12), QStringLiteral("12 ms"));
}

TEST(LinkQualityBands, WireFormIsTheMemberName)
{
    for (auto q : {LinkQuality::good, LinkQuality::littleSlow, LinkQuality::slow, LinkQuality::noInternet,
                   LinkQuality::noNetwork, LinkQuality::switchedOff, LinkQuality::unknown})
        EXPECT_EQ(link_quality::fromWire(link_quality::toWire(q)), q);
    EXPECT_EQ(link_quality::toWire(LinkQuality::littleSlow), QStringLiteral("littleSlow"));
    EXPECT_FALSE(link_quality::fromWire(QStringLiteral("Good")).has_value());
    EXPECT_FALSE(link_quality::fromWire(QString()).has_value());
}
