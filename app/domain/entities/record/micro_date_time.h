#pragma once
// A date and time to the microsecond that remembers whether it is UTC or local wall-clock
// time. QDateTime stops at milliseconds; the back office sends six-digit fractions.
//
// A UTC value is an instant (microseconds since the epoch). A local value is held as its
// wall-clock reading, so reading and writing it again never moves it through the time zone.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace tabrune::records {

class MicroDateTime {
public:
    // The years a value can hold: wider than any date the till meets, narrow enough that no
    // sum of a time, a zone offset and a day overflows. Readings beyond them are clamped to the
    // nearest end (a stored time of 2^63 reads as the last microsecond of year 200000), and
    // texts naming a year beyond them are not dates.
    static constexpr qint64 kMaxYear = 200000;
    static constexpr qint64 kMinMicros = -6373557619200000000;  // -200000-01-01T00:00:00
    static constexpr qint64 kMaxMicros = 6249254803199999999;   // +200000-12-31T23:59:59.999999

    // 1970-01-01T00:00:00.000Z
    MicroDateTime() = default;

    // `micros`: microseconds since the epoch for a UTC value, or the wall-clock reading
    // counted as if it were UTC for a local value.
    static MicroDateTime utc(qint64 microsSinceEpoch) { return MicroDateTime(microsSinceEpoch, true); }
    static MicroDateTime localWallClock(qint64 micros) { return MicroDateTime(micros, false); }
    static MicroDateTime fromDateTime(int year, int month, int day, int hour, int minute, int second,
                                      int microsecond, bool isUtc);
    static MicroDateTime fromQDateTime(const QDateTime& dt);

    // ISO-8601 in the forms the back office sends: "2024-03-05", "2024-03-05T10:15:30",
    // "2024-03-05 10:15:30.123456", with an optional "Z" or "+05:00"/"-0130" zone (a time
    // with a zone is held in UTC). Also the compact "20240305T101530". None when the text is
    // not such a date, or names a month, day or time out of range.
    static std::optional<MicroDateTime> parse(QStringView text);

    bool isUtc() const { return utc_; }
    // Microseconds of the wall-clock reading (UTC reading for UTC values).
    qint64 wallClockMicros() const { return micros_; }
    // The instant, in microseconds since the epoch (local values go through the time zone).
    qint64 microsecondsSinceEpoch() const;
    qint64 millisecondsSinceEpoch() const;

    QDateTime toQDateTime() const;  // to the millisecond
    MicroDateTime toUtc() const;

    // "2024-03-05T10:15:30.123" (".123456" when there are microseconds), "Z" for UTC.
    QString toIso8601() const;
    // "2024-03-05 10:15:30.123" with the same rules; the record text form.
    QString toString() const;

    friend bool operator==(const MicroDateTime& a, const MicroDateTime& b)
    {
        return a.utc_ == b.utc_ && a.micros_ == b.micros_;
    }

private:
    MicroDateTime(qint64 micros, bool utc);
    QString format(QChar separator) const;

    qint64 micros_ = 0;
    bool utc_ = true;
};

}  // namespace tabrune::records
