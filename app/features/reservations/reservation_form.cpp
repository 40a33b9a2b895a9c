/*
 * Checks the texts of the booking form and converts them to moments and back. Nothing is stored,
 * and the present moment comes in as an argument. dateOf() and timeOf() do the reading,
 * chosenDateTime() joins their results, and the past check and the epoch value build on that.
 * dateTextOf() and timeTextOf() write the formats that the two readers expect, so these four have
 * to change together.
 */
#include "features/reservations/reservation_form.h"

#include <QLocale>

namespace tabrune::reservations {

namespace {

std::optional<QDate> dateOf(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd-MM-yyyy"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QTime> timeOf(const QString& text)
{
    // The English locale fixes AM and PM whatever language the system uses, and upper-casing lets
    // "7:30 pm" read as 19:30.
    const QTime time = QLocale(QLocale::English).toTime(text.trimmed().toUpper(), QStringLiteral("h:mm AP"));
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

}  // namespace

QString reservationValidation(const ReservationInput& input, const QDateTime& now)
{
    if (input.name.isEmpty())
        return QStringLiteral("Enter the name");
    if (input.mobile.isEmpty())
        return QStringLiteral("Enter the mobile number");
    if (input.mobile.size() < kMinMobileLength)
        return QStringLiteral("Enter valid mobile number");
    if (input.date.isEmpty())
        return QStringLiteral("Select the date");
    if (input.time.isEmpty())
        return QStringLiteral("Select the time");
    if (isPastDateTime(input.date, input.time, now))
        return QStringLiteral("Cannot book a reservation in the past");
    if (input.people.isEmpty())
        return QStringLiteral("Enter the people");
    bool whole = false;
    // toInt() clears whole for "2.5" as well as for a number beyond the int range, so both get the
    // same message as 0 or 1000.
    const int people = input.people.toInt(&whole);
    if (!whole || people < 1 || people > kMaxPeople)
        return QStringLiteral("Enter a number of people from 1 to %1").arg(kMaxPeople);
    return {};
}

std::optional<QDateTime> chosenDateTime(const QString& date, const QString& time)
{
    const auto day = dateOf(date);
    const auto clock = timeOf(time);
    if (!day || !clock)
        return std::nullopt;
    // The store's local time: on the day the clocks go forward, a time in the skipped hour is
    // moved on by the length of the gap, as the wall clock then reads.
    return QDateTime(*day, QTime(clock->hour(), clock->minute()), Qt::LocalTime);
}

bool isPastDateTime(const QString& date, const QString& time, const QDateTime& now)
{
    const auto chosen = chosenDateTime(date, time);
    // The chosen time has no seconds, hence the minute of grace: 12:30 picked at 12:30:45 lies 45
    // s back and passes, while at 12:31:01 it lies 61 s back and counts as past. An unreadable
    // date or time does not count as past.
    return chosen && chosen->toMSecsSinceEpoch() < now.toMSecsSinceEpoch() - 60'000;
}

std::optional<qint64> finalDateTime(const QString& date, const QString& time)
{
    const auto chosen = chosenDateTime(date, time);
    return chosen ? std::optional<qint64>(chosen->toMSecsSinceEpoch()) : std::nullopt;
}

std::optional<QDateTime> pickerInitialDateTime(const QString& date, const QString& time, const QDateTime& now)
{
    if (date.isEmpty() && time.isEmpty())
        return std::nullopt;
    const QDateTime local = now.toLocalTime();
    std::optional<QDate> day = date.isEmpty() ? std::optional<QDate>(local.date()) : dateOf(date);
    std::optional<QTime> clock = time.isEmpty() ? std::optional<QTime>(QTime(local.time().hour(), local.time().minute()))
                                                : timeOf(time);
    if (!day || !clock)
        return std::nullopt;
    // Only the day moves forward, not the hour: at 18:00 on the 10th, a choice of 15:00 on the 9th
    // opens the picker at 15:00 on the 10th.
    if (*day < local.date())
        day = local.date();
    return QDateTime(*day, QTime(clock->hour(), clock->minute()), Qt::LocalTime);
}

QString dateTextOf(const QDate& date) { return date.toString(QStringLiteral("dd-MM-yyyy")); }

// The same locale and pattern as in timeOf(), so the text can be read back on any system language.
QString timeTextOf(const QTime& time) { return QLocale(QLocale::English).toString(time, QStringLiteral("h:mm AP")); }

std::optional<records::reservation::SaveReservationBean> bookingOf(const ReservationInput& input)
{
    return records::reservation::saveReservationFromForm(input.name, input.email, input.mobile, input.people, input.occasion,
                                                         input.date, input.time, input.instruction);
}

}  // namespace tabrune::reservations
