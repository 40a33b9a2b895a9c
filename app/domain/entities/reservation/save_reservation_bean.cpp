/*
 * Turns the texts of a booking form into the request that books a reservation, and writes that
 * request as JSON. Date and time are parsed first, since without both there is no request at all;
 * the other texts are taken over without a check.
 */
#include "domain/entities/reservation/save_reservation_bean.h"

#include <QDateTime>
#include <QLocale>

namespace tabrune::records::reservation {

TABRUNE_VALUE_RECORD_DEFINE(SaveReservationBean,
    field("pointOfSell", &SaveReservationBean::pointOfSell),
    field("reservedForName", &SaveReservationBean::reservedForName),
    field("reservedForEmail", &SaveReservationBean::reservedForEmail),
    field("reservedForMobile", &SaveReservationBean::reservedForMobile),
    field("numberOfPeople", &SaveReservationBean::numberOfPeople),
    field("occasion", &SaveReservationBean::occasion),
    field("reservationDateTimeStamp", &SaveReservationBean::reservationDateTimeStamp),
    field("bookingStatus", &SaveReservationBean::bookingStatus),
    field("specialInstruction", &SaveReservationBean::specialInstruction),
    field("paid", &SaveReservationBean::paid),
    field("charges", &SaveReservationBean::charges))

Json SaveReservationBean::toJson() const { return writeRecord(*this); }

std::optional<SaveReservationBean> saveReservationFromForm(const QString& name, const QString& email,
                                                           const QString& mobile, const QString& people,
                                                           const QString& occasion, const QString& date,
                                                           const QString& time, const QString& instruction)
{
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("dd-MM-yyyy"));
    // The English locale fixes the AM and PM marks whatever language the machine uses. " 7:05 pm"
    // is trimmed and raised to "7:05 PM", which gives 19:05.
    const QTime clock = QLocale(QLocale::English).toTime(time.trimmed().toUpper(), QStringLiteral("h:mm AP"));
    if (!day.isValid() || !clock.isValid())
        return std::nullopt;
    // pointOfSell, paid and charges are not set here; a caller that needs them fills them in on
    // the result.
    SaveReservationBean bean;
    bean.reservedForName = name;
    bean.reservedForEmail = email;
    bean.reservedForMobile = mobile;
    bean.numberOfPeople = parseWholeText(people).value_or(0);
    bean.occasion = occasion;
    // Day and clock are joined in the machine's own time zone, so the same form gives different
    // instants in different zones. Seconds are left at zero.
    bean.reservationDateTimeStamp =
        static_cast<std::int64_t>(QDateTime(day, QTime(clock.hour(), clock.minute()), Qt::LocalTime).toMSecsSinceEpoch());
    bean.bookingStatus = QStringLiteral("Approved");
    bean.specialInstruction = instruction;
    return bean;
}

}  // namespace tabrune::records::reservation
