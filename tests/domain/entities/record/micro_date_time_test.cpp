/*
 * Checks that a date-time with microseconds stays within the years -200000 to 200000, whichever
 * way it is made. Text outside that span is rejected by parse, while numbers, calendar fields and
 * Qt dates are held at the nearest end. The range test fixes both ends first, and the later tests
 * measure against them.
 */
#include "domain/entities/record/micro_date_time.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>

namespace micro_date_time_test {

using tabrune::records::MicroDateTime;

namespace {
// Year 200000 lies near 6.2e18 microseconds and the 64-bit limit near 9.2e18, so both constants
// fall outside the range.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
}  // namespace

TEST(MicroDateTimeRange, TheEndsOfTheRangeAreTheFirstAndLastMicrosecondOfItsYears)
{
    EXPECT_EQ(MicroDateTime::fromDateTime(-200000, 1, 1, 0, 0, 0, 0, true).wallClockMicros(), MicroDateTime::kMinMicros);
    EXPECT_EQ(MicroDateTime::fromDateTime(200000, 12, 31, 23, 59, 59, 999999, true).wallClockMicros(),
              MicroDateTime::kMaxMicros);
    EXPECT_EQ(MicroDateTime::utc(MicroDateTime::kMaxMicros).toIso8601(), QStringLiteral("+200000-12-31T23:59:59.999999Z"));
    // A zero fraction is written with three digits, any microseconds with six.
    EXPECT_EQ(MicroDateTime::utc(MicroDateTime::kMinMicros).toIso8601(), QStringLiteral("-200000-01-01T00:00:00.000Z"));
}

TEST(MicroDateTimeRange, TextsBeyondTheRangeAreNotDates)
{
    // The last two texts are the near misses: the day after the range ends and the second before
    // it starts.
    for (const char* text : {"+999999-12-31T23:59:59.999999+23:59", "-999999-01-01T00:00:00-23:59", "+200001-01-01",
                             "-200001-12-31T23:59:59Z"})
        EXPECT_FALSE(MicroDateTime::parse(QString::fromLatin1(text)).has_value()) << text;
    // The last day of the range with a zone behind UTC still reads, held at the range's end.
    const auto edge = MicroDateTime::parse(u"+200000-12-31T23:59:59.999999-05:00");
    // Five hours behind UTC means 04:59:59.999999 on the first day of year 200001, just past the
    // end, so the instant is held there.
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->wallClockMicros(), MicroDateTime::kMaxMicros);
    // The offset is applied and not kept: 10:15:30 at +05:00 becomes 05:15:30 UTC.
    EXPECT_EQ(MicroDateTime::parse(u"2024-03-05T10:15:30.123456+05:00")->toIso8601(),
              QStringLiteral("2024-03-05T05:15:30.123456Z"));
}

TEST(MicroDateTimeRange, ReadingsBeyondTheRangeAreHeldAtItsEnds)
{
    // Stored times of +-2^63 (a damaged row) and huge Qt dates are clamped, never overflowed.
    EXPECT_EQ(MicroDateTime::utc(kMax).wallClockMicros(), MicroDateTime::kMaxMicros);
    EXPECT_EQ(MicroDateTime::utc(kMin).wallClockMicros(), MicroDateTime::kMinMicros);
    EXPECT_EQ(MicroDateTime::localWallClock(kMin).wallClockMicros(), MicroDateTime::kMinMicros);
    EXPECT_EQ(MicroDateTime::fromDateTime(std::numeric_limits<int>::max(), 12, 31, 23, 59, 59, 0, false).wallClockMicros(),
              MicroDateTime::kMaxMicros);
    const QDateTime far = QDateTime::fromMSecsSinceEpoch(kMax / 4, QTimeZone::utc());
    // Qt dates carry milliseconds, so the held value ends in .999000 rather than .999999.
    EXPECT_EQ(MicroDateTime::fromQDateTime(far).wallClockMicros(), MicroDateTime::kMaxMicros / 1000 * 1000);
    // Turning local time into an instant shifts it by the machine's offset, which could push the
    // end value out again. The offset varies, so only the bounds are checked.
    const qint64 localInstant = MicroDateTime::localWallClock(kMax).microsecondsSinceEpoch();
    EXPECT_GE(localInstant, MicroDateTime::kMinMicros);
    EXPECT_LE(localInstant, MicroDateTime::kMaxMicros);
    EXPECT_FALSE(MicroDateTime::utc(kMin).toString().isEmpty());
}

}  // namespace micro_date_time_test
