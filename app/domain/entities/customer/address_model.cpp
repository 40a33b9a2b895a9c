#include "domain/entities/customer/address_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::customer {

TABRUNE_RECORD_DEFINE(AddressModel,
    field("id", &AddressModel::id),
    field("uuid", &AddressModel::uuid),
    field("createdAtTimeStamp", &AddressModel::createdAtTimeStamp).via(flexibleInt),
    field("userCustomerUuid", &AddressModel::userCustomerUuid),
    field("countryTitle", &AddressModel::countryTitle),
    field("stateTitle", &AddressModel::stateTitle),
    field("cityTitle", &AddressModel::cityTitle),
    field("latitude", &AddressModel::latitude).via(flexibleDouble),
    field("longitude", &AddressModel::longitude).via(flexibleDouble),
    field("addressLine1", &AddressModel::addressLine1),
    field("addressLine2", &AddressModel::addressLine2),
    field("addressLine3", &AddressModel::addressLine3),
    field("pinCode", &AddressModel::pinCode),
    field("addressType", &AddressModel::addressType))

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
