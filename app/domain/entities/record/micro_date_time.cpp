/*
 * Turns dates into one signed microsecond count and back. Calendar fields and parsed text meet in
 * fromDateTime, which builds the count, and format takes it apart again for both text forms. The
 * flag beside the count decides its reading: a UTC count is already an instant, while a local one
 * goes through the time zone when an instant or a QDateTime is asked for. The private constructor
 * clamps each count it receives, which keeps later sums inside 64 bits.
 */
#include "domain/entities/record/micro_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace tabrune::records {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kMicrosPerDay = 86400 * kMicrosPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last. 2024-03-05 gives era 5, year 24 and day 4, which is day 8770 of the era: 5 *
    // 146097 + 8770 - 719468 = 19787.
    y -= m <= 2;
    // Shifting negative years by 399 makes the division round down, so yoe stays in 0..399: year
    // -1 is year 399 of era -1.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// Inverse of daysFromCivil: 19787 comes back as day 8770 of era 5, then year 24 and day 4 counted
// from March, so 2024-03-05.
void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(qint64 y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// C++ division cuts toward zero, but times before 1970 need rounding down: floorDiv(-1, 1000) is
// -1, leaving a remainder of 999.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Clamps before multiplying, since a far-off millisecond count times 1000 would overflow.
qint64 clampedMillisToMicros(qint64 ms)
{
    return std::clamp(ms, MicroDateTime::kMinMicros / 1000, MicroDateTime::kMaxMicros / 1000) * 1000;
}

}  // namespace


MicroDateTime::MicroDateTime(qint64 micros, bool utc) : micros_(std::clamp(micros, kMinMicros, kMaxMicros)), utc_(utc)
{
}

MicroDateTime MicroDateTime::fromDateTime(int year, int month, int day, int hour, int minute, int second,
                                          int microsecond, bool isUtc)
{
    // A year beyond the range is held at its end; the fields are within a day's reach.
    if (year < -kMaxYear)
        return MicroDateTime(kMinMicros, isUtc);
    if (year > kMaxYear)
        return MicroDateTime(kMaxMicros, isUtc);
    // The year checks above must come first: an unbounded int year would overflow the product with
    // kMicrosPerDay.
    const qint64 days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const qint64 micros = days * kMicrosPerDay
        + ((static_cast<qint64>(hour) * 60 + minute) * 60 + second) * kMicrosPerSecond + microsecond;
    return MicroDateTime(micros, isUtc);
}

MicroDateTime MicroDateTime::fromQDateTime(const QDateTime& dt)
{
    // These kinds name an instant and become UTC, losing their own offset; a local QDateTime keeps
    // its wall-clock fields instead.
    if (dt.timeSpec() == Qt::UTC || dt.timeSpec() == Qt::OffsetFromUTC || dt.timeSpec() == Qt::TimeZone)
        return utc(clampedMillisToMicros(dt.toMSecsSinceEpoch()));
    const QDate date = dt.date();
    const QTime time = dt.time();
    return fromDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                        time.msec() * 1000, false);
}

std::optional<MicroDateTime> MicroDateTime::parse(QStringView text)
{
    // Group 8 is the whole zone, group 9 the sign of a numeric offset only. In "20240305" the year
    // first takes six digits, then backs off to four because month and day need the rest.
    thread_local const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                 // date
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"  // time
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));      // zone
    const QString input = text.toString();
    if (input.size() > 64)
        return std::nullopt;
    const auto m = re.match(input);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 year = m.captured(1).toLongLong();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    int micro = 0;
    // The fraction is padded or cut, never rounded: "5" gives 500000 and "1234567" gives 123456.
    if (!m.captured(7).isEmpty()) {
        QString fraction = m.captured(7).left(6);
        while (fraction.size() < 6)
            fraction += QLatin1Char('0');
        micro = fraction.toInt();
    }
    // Refused here because fromDateTime would clamp such a year instead.
    if (year < -kMaxYear || year > kMaxYear)
        return std::nullopt;
    // The month is tested first, so daysInMonth never indexes outside its table.
    if (month < 1 || month > 12 || day < 1 || day > static_cast<int>(daysInMonth(year, static_cast<unsigned>(month)))
        || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const bool hasZone = !m.captured(8).isEmpty();
    MicroDateTime result = fromDateTime(static_cast<int>(year), month, day, hour, minute, second, micro, hasZone);
    if (hasZone && !m.captured(9).isEmpty()) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const qint64 offset = (static_cast<qint64>(offsetHours) * 60 + offsetMinutes) * 60 * kMicrosPerSecond;
        // 10:00+05:00 is 05:00 UTC.
        result = utc(result.micros_ + (m.captured(9) == QLatin1String("+") ? -offset : offset));
    }
    return result;
}

qint64 MicroDateTime::microsecondsSinceEpoch() const
{
    if (utc_)
        return micros_;
    // QDateTime holds only milliseconds, so the remainder, 0 to 999 even before 1970, is set aside
    // and added back after the zone conversion.
    const qint64 millis = floorDiv(micros_, 1000);
    const qint64 rest = micros_ - millis * 1000;
    // The wall-clock reading as a QDateTime in local time gives the zone's offset.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    return clampedMillisToMicros(local.toMSecsSinceEpoch()) + rest;
}

qint64 MicroDateTime::millisecondsSinceEpoch() const { return floorDiv(microsecondsSinceEpoch(), 1000); }

QDateTime MicroDateTime::toQDateTime() const
{
    if (utc_)
        return QDateTime::fromMSecsSinceEpoch(floorDiv(micros_, 1000), QTimeZone::utc());
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(floorDiv(micros_, 1000), QTimeZone::utc());
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

MicroDateTime MicroDateTime::toUtc() const { return utc_ ? *this : utc(microsecondsSinceEpoch()); }

QString MicroDateTime::format(QChar separator) const
{
    // Rounding down keeps inDay positive or zero before 1970: -1 is day -1 with 86399999999 left,
    // printed as 1969-12-31 23:59:59.999999.
    const qint64 days = floorDiv(micros_, kMicrosPerDay);
    qint64 inDay = micros_ - days * kMicrosPerDay;
    qint64 y;
    unsigned mo, d;
    civilFromDays(days, y, mo, d);
    const qint64 micro = inDay % kMicrosPerSecond;
    inDay /= kMicrosPerSecond;
    const int second = static_cast<int>(inDay % 60);
    const int minute = static_cast<int>((inDay / 60) % 60);
    const int hour = static_cast<int>(inDay / 3600);
    QString year;
    // Other years get a sign and six digits, such as -000044 or +012024, which parse reads back.
    if (y >= 0 && y <= 9999)
        year = QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    else
        year = (y < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QStringLiteral("%1").arg(qAbs(y), 6, 10, QLatin1Char('0'));
    QString out = QStringLiteral("%1-%2-%3%4%5:%6:%7.")
                      .arg(year)
                      .arg(mo, 2, 10, QLatin1Char('0'))
                      .arg(d, 2, 10, QLatin1Char('0'))
                      .arg(separator)
                      .arg(hour, 2, 10, QLatin1Char('0'))
                      .arg(minute, 2, 10, QLatin1Char('0'))
                      .arg(second, 2, 10, QLatin1Char('0'));
    if (micro % 1000 == 0)
        out += QStringLiteral("%1").arg(micro / 1000, 3, 10, QLatin1Char('0'));
    else
        out += QStringLiteral("%1").arg(micro, 6, 10, QLatin1Char('0'));
    if (utc_)
        out += QLatin1Char('Z');
    return out;
}

QString MicroDateTime::toIso8601() const { return format(QLatin1Char('T')); }

QString MicroDateTime::toString() const { return format(QLatin1Char(' ')); }

}  // namespace tabrune::records
