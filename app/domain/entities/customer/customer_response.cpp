#include "domain/entities/customer/customer_response.h"

namespace tabrune::records::customer {

TABRUNE_RECORD_DEFINE(CustomerResponse,
    field("customerDetails", &CustomerResponse::customerDetails),
    field("customerAddressDetails", &CustomerResponse::customerAddressDetails),
    field("customerOrderDetails", &CustomerResponse::customerOrderDetails).key("orders"))

}  // namespace tabrune::records::customer
