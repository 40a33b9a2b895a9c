#pragma once
// Times of the cash-up tests, in a zone with both clock changes (Europe/London: forward on
// 29 March 2026, back on 25 October 2026).

#include <QDateTime>
#include <QTimeZone>

namespace tabrune::test {

inline const QTimeZone& london()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/London"));
    return zone;
}
// A stamp whose local time of day is hh:mm (its date does not count).
inline qint64 stampAt(int h, int m) { return QDateTime(QDate(2026, 1, 15), QTime(h, m), london()).toMSecsSinceEpoch(); }
inline QDateTime londonTime(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), london());
}
inline qint64 londonMs(int y, int mo, int d, int h, int mi, int s = 0)
{
    return londonTime(y, mo, d, h, mi, s).toMSecsSinceEpoch();
}
inline QDateTime utcTime(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

}  // namespace tabrune::test
