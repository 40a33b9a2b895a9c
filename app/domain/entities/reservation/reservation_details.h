#pragma once
// A page of the back office's reservation list and its reservations.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::reservation {

using RestaurantDetail = common::ParentDetail;

struct Datum {
    Text uuid;
    Flag active;
    Flag deleted;
    Ref<RestaurantDetail> restaurantDetail;
    Text reservationId;
    Text reservedForName;
    Text reservedForEmail;
    Text reservedForMobile;
    Whole numberOfPeople;
    Text occasion;
    Whole reservationDateTimeStamp;
    Text bookingStatus;
    Text specialInstruction;
    Flag paid;
    Text pointOfSell;

    TABRUNE_RECORD(Datum,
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
};

struct ReservationDetails {
    Whole currentPage;
    Whole pageSize;
    Whole totalPages;
    Whole totalItems;
    List<Datum> data;

    TABRUNE_RECORD(ReservationDetails,
        field("currentPage", &ReservationDetails::currentPage),
        field("pageSize", &ReservationDetails::pageSize),
        field("totalPages", &ReservationDetails::totalPages),
        field("totalItems", &ReservationDetails::totalItems),
        field("data", &ReservationDetails::data))
};

}  // namespace tabrune::records::reservation
