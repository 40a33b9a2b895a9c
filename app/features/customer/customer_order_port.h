#pragma once
// A new order's customer: the customer found in the order screens' customer form and the
// address chosen for it (an address only for an order that is not dine-in: a takeaway or a
// delivery). A new delivery order also keeps that address, formatted, for its bill.

#include "features/cart/order_ports.h"

#include <functional>

namespace tabrune {

class CustomerController;

class CustomerOrderPort : public cartport::OrderCustomerPort {
public:
    // `form`: the start's customer form (null: none yet; the order gets no customer).
    explicit CustomerOrderPort(std::function<CustomerController*()> form) : form_(std::move(form)) {}
    void fillNewOrder(data::OrderEntryContext& context) override;
    void takeOpenedMobile(const QString& mobile) override;

private:
    std::function<CustomerController*()> form_;
};

}  // namespace tabrune
