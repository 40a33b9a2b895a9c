#pragma once
// A customer's delivery address, as the back office lists it, as the local address table
// keeps it (`fromJson1`), inside a home-delivery order and as the upload body.

#include "domain/entities/customer/customer_model.h"

namespace tabrune::records::customer {

// Degrees: 0 for null, unreadable or non-finite values; numbers and numeric texts as reals.
double flexibleDouble(const Json& v);

struct AddressModel {
    Text id;
    Text uuid;
    Whole createdAtTimeStamp;
    Text userCustomerUuid;
    Text countryTitle;
    Text stateTitle;
    Text cityTitle;
    double latitude = 0;
    double longitude = 0;
    Text addressLine1;
    Text addressLine2;
    Text addressLine3;
    Text pinCode;
    Text addressType;

    // A local address row: "addressId", "addressUUId", "customerUUId", "countryUuid",
    // "stateUuid" and "cityUuid", when not null, stand for "id", "uuid",
    // "userCustomerUuid", "countryTitle", "stateTitle" and "cityTitle".
    static AddressModel fromJson1(const Json& row);
    static AddressModel fromJson1(const DbRow& row);

    TABRUNE_COPY_WITH(AddressModel)

    TABRUNE_RECORD_DECLARE(AddressModel)
};

}  // namespace tabrune::records::customer
