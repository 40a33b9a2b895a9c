#include "features/customer/customer_controller.h"

#include "core/di/container.h"
#include "features/customer/customer_sync_service.h"
#include "features/customer/reorder_service.h"

namespace tabrune {

CustomerController::CustomerController() = default;
CustomerController::~CustomerController() = default;

CustomerController& CustomerController::shared()
{
    return *Container::instance().findOrCreate<CustomerController>();
}

void CustomerController::clearAll()
{
    for (TextController* field : {&mobileField, &nameField, &dateTimeField, &emailField, &instructionField,
                                  &addressLine1Field, &addressLine2Field, &addressLine3Field, &countryField,
                                  &stateField, &cityField, &pinCodeField, &otherTypeField})
        field->clear();
    foundCustomer.set(std::nullopt);
    addressList.set({});
    orderList.set({});
    addressType.set(QStringLiteral("Home"));
    CustomerOrderModel emptyOrder;
    selectedOrder.set(emptyOrder);
    AddressModel emptyAddress;
    selectedAddress.set(emptyAddress);
}

void CustomerController::clearAddress()
{
    for (TextController* field : {&addressLine1Field, &addressLine2Field, &addressLine3Field, &countryField,
                                  &stateField, &cityField, &pinCodeField, &otherTypeField})
        field->clear();
    addressType.set(QStringLiteral("Home"));
}

QCoro::Task<DbStatus> CustomerController::setCustomerData(CustomerResponse response)
{
    (void)response;
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CustomerController::saveTypedCustomer(bool lastNameEdited)
{
    (void)lastNameEdited;
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CustomerController::loadTypedCustomer() { co_return DbStatus{}; }

QCoro::Task<bool> CustomerController::getTokenPrefixList(QWidget* context) { return sync().getTokenPrefixList(context); }
QCoro::Task<bool> CustomerController::getIsdList(QWidget* context) { return sync().getIsdList(context); }

QCoro::Task<DbStatus> CustomerController::reorderFunction(MenuListController& cart, QString userUuid,
                                                          std::optional<QString> overrideOrderType)
{
    return reorder().reorderFunction(cart, std::move(userUuid), std::move(overrideOrderType));
}

CustomerSyncService& CustomerController::sync()
{
    if (!sync_)
        sync_ = std::make_unique<CustomerSyncService>(*this);
    return *sync_;
}

ReorderService& CustomerController::reorder()
{
    if (!reorder_)
        reorder_ = std::make_unique<ReorderService>(*this);
    return *reorder_;
}

}  // namespace tabrune
