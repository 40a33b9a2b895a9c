#pragma once
// A customer of the restaurant, as the back office lists it, as the local customer table
// keeps it (`fromJson1`), inside an order and as the upload body.

#include "domain/entities/record/record.h"

namespace tabrune::records::customer {

// Creation times: none for null and unreadable values; whole numbers as they are; a text
// of a whole number (decimal or 0x, blanks and sign allowed) as that number; a real gives
// none, even 1.7e12 (its text form holds a point), and so does a flag.
Whole flexibleInt(const Json& v);

struct CustomerModel {
    Text id;
    Text uuid;
    Whole createdAtTimeStamp;
    Text firstName;
    Text lastName;
    Text isdCode;
    Text mobile;
    Text email;

    // A local customer row or any map naming the id "customerId" and the uuid
    // "customerUUId": those columns, when not null, stand for "id" and "uuid".
    static CustomerModel fromJson1(const Json& row);
    static CustomerModel fromJson1(const DbRow& row);

    TABRUNE_RECORD_DECLARE(CustomerModel)
};

// Copies `row` and puts each alias column's value under its key where the alias is not
// null. The row passed in is not changed.
Json withAliases(const Json& row, std::initializer_list<std::pair<const char*, const char*>> keyAndAlias);

}  // namespace tabrune::records::customer
