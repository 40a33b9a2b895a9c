#pragma once
// The booking form's rules: what it checks before a booking is sent, the date and time as staff
// see them ("dd-MM-yyyy", "h:mm AM"), the moment they name in the store's local time, and the
// booking request made of the form.

#include "domain/entities/reservation/save_reservation_bean.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tabrune::reservations {

struct ReservationInput {
    QString name;
    QString mobile;
    QString email;
    QString date;  // "dd-MM-yyyy", empty when not chosen
    QString time;  // "h:mm AM", empty when not chosen
    QString people;
    QString instruction;
    QString occasion;
};

inline constexpr int kMinMobileLength = 7;
inline constexpr int kMaxMobileLength = 15;
inline constexpr int kMaxPeople = 999;

// The message of the first check the input fails, in the form's order; empty when it may be sent.
QString reservationValidation(const ReservationInput& input, const QDateTime& now);
// The chosen date and time as a local moment (seconds zero); none when either is missing or
// unreadable.
std::optional<QDateTime> chosenDateTime(const QString& date, const QString& time);
// True when the chosen moment lies more than a minute before `now`.
bool isPastDateTime(const QString& date, const QString& time, const QDateTime& now);
// The chosen moment in milliseconds since the epoch.
std::optional<qint64> finalDateTime(const QString& date, const QString& time);
// Where the picker starts: none when nothing is chosen; otherwise the chosen date (today when it
// has passed or is missing) at the chosen time (the present time when missing).
std::optional<QDateTime> pickerInitialDateTime(const QString& date, const QString& time, const QDateTime& now);
// "dd-MM-yyyy" and "h:mm AM" of a picked moment (12:05 AM for 00:05, 12:30 PM for 12:30).
QString dateTextOf(const QDate& date);
QString timeTextOf(const QTime& time);
// The booking request: status "Approved", the people as a whole number, empty texts for an
// empty e-mail, occasion or instruction. None when the date or time cannot be read.
std::optional<records::reservation::SaveReservationBean> bookingOf(const ReservationInput& input);

}  // namespace tabrune::reservations
