#pragma once
// The customer lookup answer: the customer, the saved addresses and the past orders.

#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/customer/customer_order_model.h"

namespace tabrune::records::customer {

struct CustomerResponse {
    Ref<CustomerModel> customerDetails;
    List<AddressModel> customerAddressDetails;
    List<CustomerOrderModel> customerOrderDetails;

    TABRUNE_RECORD_DECLARE(CustomerResponse)
};

}  // namespace tabrune::records::customer
