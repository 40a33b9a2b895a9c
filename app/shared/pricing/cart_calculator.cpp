/*
 * Decides whether a surcharge applies at a given moment and adds up the surcharges on an amount.
 * The "now" variants only supply the till's clock and system zone to the "At" variants, which hold
 * the rules and depend on nothing but their arguments. surchargeAmountAt asks isSurchargeActiveAt
 * about each surcharge, using one moment for the whole list.
 */
#include "shared/pricing/cart_calculator.h"

#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"

#include <QDateTime>

#include <cmath>

namespace tabrune {

namespace {

QDateTime inZone(qint64 epochMs, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toTimeZone(zone);
}

// The double's exact binary value rounded to a whole number, a tie going away from zero.
double roundHalfAway(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return money::fixed(value, 0, money::Rounding::binary).toDouble();
}

}  // namespace

qint64 CartCalculator::timeOfDayMs(qint64 epochMs, const QTimeZone& zone)
{
    const QTime t = inZone(epochMs, zone).time();
    return t.hour() * 3'600'000LL + t.minute() * 60'000LL + t.second() * 1'000LL + t.msec();
}

bool CartCalculator::isSurchargeActiveNow(const SurchargeModel& surcharge)
{
    return isSurchargeActiveAt(surcharge, Clock::instance().nowMs(), QTimeZone::systemTimeZone());
}

bool CartCalculator::isSurchargeActiveAt(const SurchargeModel& surcharge, qint64 nowMs, const QTimeZone& zone)
{
    // The date is tested first, so it also limits all-day surcharges. A holiday window from 22:00
    // to 02:00 therefore covers the early hours and the late evening of that one date.
    if (surcharge.holidayDateTimeStamp && inZone(*surcharge.holidayDateTimeStamp, zone).date() != inZone(nowMs, zone).date())
        return false;
    if (surcharge.availableAllDay.value_or(false))
        return true;
    // With either end missing there is no window to test, so the surcharge applies all day.
    if (!surcharge.startTimeStamp || !surcharge.endTimeStamp)
        return true;
    // Only the time of day of the two timestamps counts; their dates are ignored.
    const qint64 start = timeOfDayMs(*surcharge.startTimeStamp, zone);
    const qint64 end = timeOfDayMs(*surcharge.endTimeStamp, zone);
    const qint64 now = timeOfDayMs(nowMs, zone);
    if (end < start)
        return now >= start || now <= end;
    // Both ends are included.
    return start <= now && now <= end;
}

std::pair<double, QString> CartCalculator::surchargeAmount(qint64 quantity, const std::vector<SurchargeModel>& surcharges,
                                                           double amount)
{
    return surchargeAmountAt(quantity, surcharges, amount, Clock::instance().nowMs(), QTimeZone::systemTimeZone());
}

std::pair<double, QString> CartCalculator::surchargeAmountAt(qint64 quantity,
                                                             const std::vector<SurchargeModel>& surcharges,
                                                             double amount, qint64 nowMs, const QTimeZone& zone)
{
    const double divisor = quantity > 0 ? static_cast<double>(quantity) : 1.0;
    const double unitAmount = std::isfinite(amount) ? amount / divisor : 0.0;
    double total = 0.0;
    QString id;
    for (const SurchargeModel& surcharge : surcharges) {
        if (!isSurchargeActiveAt(surcharge, nowMs, zone))
            continue;
        const double percentage = surcharge.percentage.value_or(0.0);
        if (percentage == 0.0 || !std::isfinite(percentage))
            continue;
        // Each percentage is taken of the plain unit amount, never of earlier surcharges. For
        // 10.00, quantity 3 and 10 %, the unit is 3.33..., giving 33 cents and a total of 0.99,
        // not 1.00.
        const double unitCents = roundHalfAway(percentage / 100 * unitAmount * 100);
        // Rounding the running total to cents again keeps binary fractions from building up over
        // several surcharges.
        total = roundHalfAway((total + unitCents / 100 * divisor) * 100) / 100;
        if (surcharge.id)
            id = *surcharge.id;
    }
    return {total, id};
}

}  // namespace tabrune
