#pragma once
// The body of the request that books a new reservation. Sent, never read: it has a writer and
// no reader.

#include "domain/entities/record/record.h"

#include <QDate>
#include <QTime>

namespace tabrune::records::reservation {

struct SaveReservationBean {
    Text pointOfSell;
    Text reservedForName;
    Text reservedForEmail;
    Text reservedForMobile;
    qint64 numberOfPeople = 0;
    Text occasion;
    Loose reservationDateTimeStamp;
    Text bookingStatus;
    Text specialInstruction;
    Loose paid;
    Loose charges;

    Json toJson() const;

    TABRUNE_VALUE_RECORD_DECLARE(SaveReservationBean)
};

// The booking form's values as a request: the number of people read as a whole number (an
// empty or unreadable field gives 0), the date "dd-MM-yyyy" and time "h:mm a" as the local
// instant in milliseconds since the epoch, status "Approved". None when the date or time
// does not parse.
std::optional<SaveReservationBean> saveReservationFromForm(const QString& name, const QString& email,
                                                           const QString& mobile, const QString& people,
                                                           const QString& occasion, const QString& date,
                                                           const QString& time, const QString& instruction);

}  // namespace tabrune::records::reservation
