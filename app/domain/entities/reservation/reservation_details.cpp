/*
 * Ties the fields of a reservation page and of the reservations on it to their record names, so
 * the shared record machinery can handle both types without further code here. The page holds its
 * reservations in `data` as a list of Datum.
 */
#include "domain/entities/reservation/reservation_details.h"

namespace tabrune::records::reservation {

// The quoted name is a string apart from the C++ member: after renaming a member, keep the string,
// since it is what the record is known by outside the code.
TABRUNE_RECORD_DEFINE(Datum,
    field("uuid", &Datum::uuid),
    field("active", &Datum::active),
    field("deleted", &Datum::deleted),
    field("restaurantDetail", &Datum::restaurantDetail),
    field("reservationId", &Datum::reservationId),
    field("reservedForName", &Datum::reservedForName),
    field("reservedForEmail", &Datum::reservedForEmail),
    field("reservedForMobile", &Datum::reservedForMobile),
    field("numberOfPeople", &Datum::numberOfPeople),
    field("occasion", &Datum::occasion),
    field("reservationDateTimeStamp", &Datum::reservationDateTimeStamp),
    field("bookingStatus", &Datum::bookingStatus),
    field("specialInstruction", &Datum::specialInstruction),
    field("paid", &Datum::paid),
    field("pointOfSell", &Datum::pointOfSell))

TABRUNE_RECORD_DEFINE(ReservationDetails,
    field("currentPage", &ReservationDetails::currentPage),
    field("pageSize", &ReservationDetails::pageSize),
    field("totalPages", &ReservationDetails::totalPages),
    field("totalItems", &ReservationDetails::totalItems),
    field("data", &ReservationDetails::data))

}  // namespace tabrune::records::reservation
