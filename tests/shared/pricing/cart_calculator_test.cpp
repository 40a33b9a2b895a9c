/*
 * Checks when a surcharge applies and how much it adds. The activity tests pass the moment and the
 * zone explicitly, so they don't depend on the machine's clock or zone; the last test covers the
 * variants that read the till's clock. Windows are compared by local time of day, holidays by
 * local calendar day. The amount tests use all-day surcharges so that only the arithmetic varies,
 * adding closed ones where skipping matters.
 */
#include "shared/pricing/cart_calculator.h"

#include "support/manual_clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tabrune;
using Surcharge = CartCalculator::SurchargeModel;

namespace {

const QTimeZone kLondon(QByteArrayLiteral("Europe/London"));

// Turns a wall-clock time in the zone into epoch milliseconds, so daylight saving is already
// accounted for in the stamps.
qint64 at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0, const QTimeZone& zone = kLondon)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), zone).toMSecsSinceEpoch();
}

// A surcharge limited to the hours of its two stamps; their dates are meant to have no effect. The
// all-day flag is cleared explicitly, or the times would not count.
Surcharge window(std::optional<qint64> start, std::optional<qint64> end, double percentage = 10,
                 std::optional<QString> id = QStringLiteral("s1"))
{
    Surcharge s;
    s.id = id;
    s.availableAllDay = false;
    s.startTimeStamp = start;
    s.endTimeStamp = end;
    s.percentage = percentage;
    return s;
}

Surcharge allDay(double percentage, std::optional<QString> id)
{
    Surcharge s = window(std::nullopt, std::nullopt, percentage, id);
    s.availableAllDay = true;
    return s;
}

TEST(CartCalculatorActive, WindowsOfTheDayIncludeBothEnds)
{
    // Without time zone data on the machine the stamps below would mean nothing, so the test stops
    // here.
    ASSERT_TRUE(kLondon.isValid());
    // 09:00 to 17:00, set on some other day.
    const Surcharge day = window(at(2025, 3, 3, 9, 0), at(2025, 3, 3, 17, 0));
    // Both ends count to the millisecond: 17:00:00.000 is still active and 17:00:00.001 is not,
    // just as 08:59:59.999 is too early.
    const struct {
        int h, m, s, ms;
        bool active;
    } cases[] = {{9, 0, 0, 0, true},   {17, 0, 0, 0, true},  {17, 0, 0, 1, false},
                 {8, 59, 59, 999, false}, {12, 30, 0, 0, true}, {0, 0, 0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CartCalculator::isSurchargeActiveAt(day, at(2026, 1, 14, c.h, c.m, c.s, c.ms), kLondon), c.active)
            << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
}

TEST(CartCalculatorActive, AWindowOverMidnightRunsFromItsStartToItsEndOnly)
{
    // A start later than the end means the window wraps: a time matches from 22:00 on or up to
    // 02:00. Requiring both conditions at once would never match.
    const Surcharge night = window(at(2025, 3, 3, 22, 0), at(2025, 3, 3, 2, 0));
    const struct {
        int h, m;
        bool active;
    } cases[] = {{22, 0, true}, {23, 30, true}, {0, 0, true}, {1, 59, true}, {2, 0, true},
                 {2, 1, false}, {12, 0, false}, {21, 59, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CartCalculator::isSurchargeActiveAt(night, at(2026, 1, 14, c.h, c.m), kLondon), c.active)
            << c.h << ":" << c.m;
}

TEST(CartCalculatorActive, MissingTimesOrAllDayMeanTheWholeDay)
{
    const qint64 noon = at(2026, 1, 14, 12, 0);
    EXPECT_TRUE(CartCalculator::isSurchargeActiveAt(window(std::nullopt, std::nullopt), noon, kLondon));
    // One missing end is enough to open the whole day; the 9:00 start alone does not limit
    // anything.
    EXPECT_TRUE(CartCalculator::isSurchargeActiveAt(window(at(2025, 1, 1, 9, 0), std::nullopt), noon, kLondon));
    Surcharge morning = window(at(2025, 1, 1, 6, 0), at(2025, 1, 1, 7, 0));
    EXPECT_FALSE(CartCalculator::isSurchargeActiveAt(morning, noon, kLondon));
    // The flag wins over the stored times, so the 6:00 to 7:00 window that was closed at noon is
    // now open.
    morning.availableAllDay = true;
    EXPECT_TRUE(CartCalculator::isSurchargeActiveAt(morning, noon, kLondon));
}

TEST(CartCalculatorActive, AHolidayAppliesOnItsLocalCalendarDayOnly)
{
    Surcharge holiday = allDay(10, QStringLiteral("h"));
    // Only 21 hours before the checked noon, yet on another calendar day. A test for "within 24
    // hours" would wrongly accept it.
    holiday.holidayDateTimeStamp = at(2026, 1, 13, 15, 0);  // yesterday
    EXPECT_FALSE(CartCalculator::isSurchargeActiveAt(holiday, at(2026, 1, 14, 12, 0), kLondon));
    holiday.holidayDateTimeStamp = at(2026, 1, 14, 0, 0);
    EXPECT_TRUE(CartCalculator::isSurchargeActiveAt(holiday, at(2026, 1, 14, 23, 59, 59, 999), kLondon));
    EXPECT_FALSE(CartCalculator::isSurchargeActiveAt(holiday, at(2026, 1, 15, 0, 0), kLondon));
}

TEST(CartCalculatorActive, DaylightSavingDoesNotMoveDaysOrWindows)
{
    // A holiday stored as local midnight in summer time, checked after the clocks went back.
    Surcharge holiday = allDay(10, QStringLiteral("h"));
    holiday.holidayDateTimeStamp = at(2026, 10, 25, 0, 0);  // 24 Oct 23:00 UTC
    EXPECT_TRUE(CartCalculator::isSurchargeActiveAt(holiday, at(2026, 10, 25, 12, 0), kLondon));
    // 23:30 on the 24th is 22:30 UTC, the same UTC date as the stored stamp. Comparing UTC dates
    // would therefore match here and miss the real holiday above.
    EXPECT_FALSE(CartCalculator::isSurchargeActiveAt(holiday, at(2026, 10, 24, 23, 30), kLondon));

    // An evening window set in winter keeps its local hours in summer.
    const Surcharge evening = window(at(2026, 1, 10, 18, 0), at(2026, 1, 10, 20, 0));
    // 18:30 in July is 17:30 UTC, before the window's 18:00 UTC start, and 20:30 is 19:30 UTC,
    // inside it. Both answers would be wrong if hours were compared in UTC.
    EXPECT_TRUE(CartCalculator::isSurchargeActiveAt(evening, at(2026, 7, 10, 18, 30), kLondon));
    EXPECT_FALSE(CartCalculator::isSurchargeActiveAt(evening, at(2026, 7, 10, 20, 30), kLondon));
    EXPECT_EQ(CartCalculator::timeOfDayMs(at(2026, 1, 10, 18, 0), kLondon), 18 * 3'600'000LL);
    EXPECT_EQ(CartCalculator::timeOfDayMs(at(2026, 7, 10, 18, 0, 5, 7), kLondon), 18 * 3'600'000LL + 5'007);
}

TEST(CartCalculatorAmount, RoundsPerUnitToWholeCents)
{
    const qint64 now = at(2026, 1, 14, 12, 0);
    // The amount is split by quantity, the surcharge rounded for one unit and then multiplied
    // back. For 3 units at 10.00 that is 33.33 cents, rounded to 33, times 3 = 0.99, not 1.00.
    const std::vector<Surcharge> ten{allDay(10, QStringLiteral("s10"))};
    const struct {
        qint64 quantity;
        double amount;
        double expected;
    } cases[] = {
        {1, 10.05, 1.01},   // 100.50000000000001 cents per unit: 101
        {3, 10.00, 0.99},   // 3.333... per unit: 33 cents, three times
        {0, 10.00, 1.00},   // no quantity counts as one
        {-4, 10.00, 1.00},
        {2, 0.05, 0.00},    // a quarter cent per unit rounds to nothing
        {1, 0.0, 0.0},
        {1, -10.05, -1.01},
    };
    for (const auto& c : cases) {
        const auto [total, id] = CartCalculator::surchargeAmountAt(c.quantity, ten, c.amount, now, kLondon);
        EXPECT_DOUBLE_EQ(total, c.expected) << c.quantity << " x " << c.amount;
        // The id is reported even where the total rounds to nothing or the amount is zero; being
        // active with a percentage is enough.
        EXPECT_EQ(id, QStringLiteral("s10"));
    }
}

TEST(CartCalculatorAmount, AddsEveryActiveSurchargeOnTheSameAmount)
{
    const qint64 now = at(2026, 1, 14, 12, 0);
    // Each percentage is taken of the original 100.00, giving 5 + 10 = 15.00; compounding would
    // give 15.50. The id is that of the last one that counted.
    const std::vector<Surcharge> two{allDay(5, QStringLiteral("five")), allDay(10, QStringLiteral("ten"))};
    const auto [total, id] = CartCalculator::surchargeAmountAt(1, two, 100.0, now, kLondon);
    EXPECT_DOUBLE_EQ(total, 15.00);
    EXPECT_EQ(id, QStringLiteral("ten"));

    // Skipped: not active now, no percentage, 0 %; a contributing one without id keeps the last id.
    Surcharge closed = window(at(2025, 1, 1, 6, 0), at(2025, 1, 1, 7, 0), 50, QStringLiteral("closed"));
    Surcharge none = allDay(0, QStringLiteral("zero"));
    Surcharge missing = allDay(0, QStringLiteral("missing"));
    missing.percentage = std::nullopt;
    Surcharge anonymous = allDay(1, std::nullopt);
    // Only the first and the last count, 5 + 1 = 6.00. If the closed one were added, the total
    // would be 56.00.
    const std::vector<Surcharge> mixed{allDay(5, QStringLiteral("five")), closed, none, missing, anonymous};
    const auto [mixedTotal, mixedId] = CartCalculator::surchargeAmountAt(1, mixed, 100.0, now, kLondon);
    EXPECT_DOUBLE_EQ(mixedTotal, 6.00);
    EXPECT_EQ(mixedId, QStringLiteral("five"));

    const auto [nothing, noId] = CartCalculator::surchargeAmountAt(2, {closed, none}, 100.0, now, kLondon);
    EXPECT_EQ(nothing, 0.0);
    EXPECT_TRUE(noId.isEmpty());
}

TEST(CartCalculatorAmount, BadAmountsGiveNoSurcharge)
{
    const qint64 now = at(2026, 1, 14, 12, 0);
    const std::vector<Surcharge> ten{allDay(10, QStringLiteral("s"))};
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const auto [total, id] = CartCalculator::surchargeAmountAt(1, ten, bad, now, kLondon);
        // Only the total is pinned for bad amounts; the id is left open.
        EXPECT_TRUE(std::isfinite(total));
        EXPECT_EQ(total, 0.0);
    }
}

TEST(CartCalculatorNow, ReadsTheTillClock)
{
    // The calls below take no zone, so the clock is set to noon in the machine's own zone, well
    // away from a change of date.
    test::ManualClock clock(QDateTime(QDate(2026, 1, 14), QTime(12, 0)).toMSecsSinceEpoch());
    clock.install();
    Surcharge today = allDay(10, QStringLiteral("t"));
    today.holidayDateTimeStamp = clock.nowMs();
    EXPECT_TRUE(CartCalculator::isSurchargeActiveNow(today));
    // Two full days back stays on another local date even if the clocks change by an hour in
    // between.
    today.holidayDateTimeStamp = clock.nowMs() - 2 * 86'400'000LL;
    EXPECT_FALSE(CartCalculator::isSurchargeActiveNow(today));
    const auto [total, id] = CartCalculator::surchargeAmount(1, {allDay(10, QStringLiteral("t"))}, 20.0);
    EXPECT_DOUBLE_EQ(total, 2.0);
}

}  // namespace
