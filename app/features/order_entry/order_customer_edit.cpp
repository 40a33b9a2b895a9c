#include "features/order_entry/order_customer_edit.h"

#include "features/customer/customer_dialog.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_entry_store.h"

#include <QPointer>

#include <memory>

namespace tabrune::order_entry {

namespace {

// "Checkout" of the dialog: the order takes the chosen type, the typed name and the number;
// the edit is then synced with the pre-paid flag read before the change.
QCoro::Task<> applyCheckout(std::shared_ptr<bool> ran, MenuListController* controller, CustomerController* form, QString orderType,
                            QString mobile)
{
    *ran = true;
    MenuListController& menu = *controller;
    const bool prePaid = menu.isPrePaidOrder();
    auto apply = applyOrderType(menu, orderType, form->nameField.text().trimmed(), mobile);
    const DbStatus applied = co_await std::move(apply);
    if (!applied)
        co_return;
    auto sync = menu.syncOrderDetailsChange(prePaid);
    co_await std::move(sync);
}

}  // namespace

QCoro::Task<bool> openCustomerDialog(QWidget* screen, MenuListController* controller, CustomerController* customers, QString orderType)
{
    QPointer<QWidget> guard(screen);
    MenuListController& menu = *controller;
    CustomerController& form = *customers;
    const QString mobile = menu.mobileNumber.get().trimmed();
    const QString name = menu.customerName.get().trimmed();
    if (!mobile.isEmpty())
        form.mobileField.setText(mobile);
    if (form.nameField.text().trimmed().isEmpty() && !name.isEmpty())
        form.nameField.setText(name);
    if (!form.mobileField.text().trimmed().isEmpty()) {
        auto load = form.loadTypedCustomer();
        (void)co_await std::move(load);
        if (form.nameField.text().trimmed().isEmpty() && !name.isEmpty())
            form.nameField.setText(name);
    }
    if (!guard || !guard->isVisible())
        co_return false;
    CustomerDialogRequest request;
    request.delivery = orderType == QLatin1String("HomeDelivery");
    request.detailsRequired = menu.thirdPartyProviderUuid.get().isEmpty();
    request.userUuid = menu.employeeUuid.get();
    request.resetCountryCode = false;
    auto ran = std::make_shared<bool>(false);
    auto show = showTakeawayDeliveryDialog(guard, menu, form, request, [ran, controller, customers](QString type, QString number) {
        return applyCheckout(ran, controller, customers, std::move(type), std::move(number));
    });
    (void)co_await std::move(show);
    co_return *ran;
}

}  // namespace tabrune::order_entry
