#include "domain/entities/customer/address_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::customer {

double flexibleDouble(const Json& v) { return convert::realOrNone(v).value_or(0.0); }

AddressModel AddressModel::fromJson1(const Json& row)
{
    return fromJson(withAliases(row, {{"id", "addressId"},
                                      {"uuid", "addressUUId"},
                                      {"userCustomerUuid", "customerUUId"},
                                      {"countryTitle", "countryUuid"},
                                      {"stateTitle", "stateUuid"},
                                      {"cityTitle", "cityUuid"}}));
}

AddressModel AddressModel::fromJson1(const DbRow& row) { return fromJson1(jsonFromDbRow(row)); }

}  // namespace tabrune::records::customer
