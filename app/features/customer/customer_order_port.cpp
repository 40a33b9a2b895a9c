/*
 * Copies the customer form's state into a new order's context, and puts an opened order's mobile
 * number into that form. Both methods ask the stored getter for the form on each call and do
 * nothing when it gives none.
 */
#include "features/customer/customer_order_port.h"

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/customer_store.h"
#include "features/customer/customer_controller.h"
#include "shared/format/format_utils.h"

namespace tabrune {

void CustomerOrderPort::fillNewOrder(data::OrderEntryContext& context)
{
    CustomerController* form = form_ ? form_() : nullptr;
    if (!form)
        return;
    if (const std::optional<CustomerModel> customer = form->foundCustomer.get())
        context.customerUuid = customer->uuid.value_or(QString());
    context.specialInstruction = form->instructionField.text();
    const std::optional<AddressModel> address = form->selectedAddress.get();
    // An address without a uuid is not taken, and the check also makes the dereference of uuid
    // below valid.
    if (address && !address->uuid.value_or(QString()).isEmpty()) {
        context.address = data::SelectedAddress{*address->uuid, address->addressLine1.value_or(QString()),
                                                address->addressLine2.value_or(QString()),
                                                address->addressLine3.value_or(QString()), address->pinCode.value_or(QString())};
    }
    // Captures nothing: the order id and address come as arguments, so it can run after this
    // method has returned and the form has changed.
    context.saveDeliveryAddress = [](const QString& orderId, const data::SelectedAddress& chosen) {
        const QString text = Utils::formatDeliveryAddress(chosen.addressLine1, chosen.addressLine2, chosen.addressLine3,
                                                          chosen.pinCode);
        auto saving = data::CustomerStore(DatabaseHelper::instance())
                          .saveOrderDeliveryAddress(text, orderId, std::nullopt, Clock::instance().nowMs());
        (void)saving;  // reports its own failures
    };
}

void CustomerOrderPort::takeOpenedMobile(const QString& mobile)
{
    CustomerController* form = form_ ? form_() : nullptr;
    // A number already in the form wins over the opened order's one.
    if (form && form->mobileField.text().isEmpty())
        form->mobileField.setText(mobile);
}

}  // namespace tabrune
