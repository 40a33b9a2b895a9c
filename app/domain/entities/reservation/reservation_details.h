/*
 * Holds one page of reservations: ReservationDetails carries the paging numbers and, in `data`,
 * the Datum entries of that page. The restaurant reference is the shared common::Detail under a
 * local name, not the separate RestaurantDetail type that the staff records declare for
 * themselves.
 */
#pragma once
// A page of the back office's reservation list and its reservations.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::reservation {

using RestaurantDetail = common::Detail;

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

    TABRUNE_RECORD_DECLARE(Datum)
};

struct ReservationDetails {
    Whole currentPage;
    Whole pageSize;
    Whole totalPages;
    Whole totalItems;
    List<Datum> data;

    TABRUNE_RECORD_DECLARE(ReservationDetails)
};

}  // namespace tabrune::records::reservation
