/*
 * Fills the customer controller for a typed number, asking the back office first and using the
 * till's own tables when that gives no readable record. The first look-up may register the typed
 * customer locally, while the reload after a new address only reads. Database failures come back
 * as a status, except in the order query, which logs them and yields an empty list.
 */
#include "features/customer/customer_lookup_service.h"

#include "core/database/database_helper.h"
#include "data/repositories/customer_local_repository.h"
#include "data/repositories/server_repositories.h"

#include <QDebug>

namespace tabrune {

using records::customer::Item;

// The code and number are taken by value, so they stay valid across the awaits; `context` and
// `controller` are not copied and must outlive the call.
QCoro::Task<DbStatus> CustomerLookupService::getCustomerDetail(QWidget* context, QString isdCode, QString mobile,
                                                               CustomerController& controller, int unitSubdivision)
{
    const ApiResponse answer = co_await CustomerRepository::getCustomerDetail(context, isdCode, mobile);
    if (answer.statusCode == 200) {
        if (answer.data.is_object() && !answer.data.empty()) {
            QString error;
            const std::optional<CustomerResponse> response = CustomerResponse::tryFromJson(answer.data, &error);
            if (response)
                co_return co_await controller.setCustomerData(*response, unitSubdivision);
            // An unreadable record is only logged; control then leaves the block and goes on to
            // the local tables, as for a status other than 200.
            qDebug().noquote() << "Customer lookup answer unreadable: " + error;
        } else {
            // A 200 with no record in it counts as a definite answer: the old customer's entries
            // are cleared, and the local tables are neither read nor written.
            controller.orderList.set({});
            controller.addressList.set({});
            controller.nameField.clear();
            controller.emailField.clear();
            controller.instructionField.clear();
            co_return DbStatus{};
        }
    }
    const DbStatus local = co_await checkCustomerAllReadyRegisterOrNotAndDetails(controller);
    if (!local.ok())
        co_return local;
    const QList<CustomerOrderModel> orders = co_await getLocalOrders(mobile);
    // An empty result, which may also stand for a failed read, leaves the controller's order list
    // as it is.
    if (!orders.isEmpty())
        controller.orderList.set(orders);
    co_return DbStatus{};
}

// Loading has to come first, since `foundCustomer` is judged after it. A customer found without a
// uuid counts as not registered and is saved.
QCoro::Task<DbStatus> CustomerLookupService::checkCustomerAllReadyRegisterOrNotAndDetails(CustomerController& controller)
{
    const DbStatus loaded = co_await controller.loadTypedCustomer();
    if (!loaded.ok())
        co_return loaded;
    const std::optional<CustomerModel> found = controller.foundCustomer.get();
    if (found && !found->uuid.value_or(QString()).isEmpty())
        co_return DbStatus{};
    co_return co_await controller.saveTypedCustomer();
}

QCoro::Task<DbStatus> CustomerLookupService::reloadAfterNewAddress(QWidget* context, CustomerController& controller,
                                                                   int unitSubdivision)
{
    auto ask = CustomerRepository::getCustomerDetail(context, controller.selectedIsdCode.get(), controller.mobileField.text());
    const ApiResponse answer = co_await std::move(ask);
    // An empty 200 is treated differently from the first look-up: it goes to the local tables
    // instead of clearing the form, which would lose the address just added.
    if (answer.statusCode == 200 && answer.data.is_object() && !answer.data.empty()) {
        QString error;
        const std::optional<CustomerResponse> response = CustomerResponse::tryFromJson(answer.data, &error);
        if (response) {
            const DbStatus filled = co_await controller.setCustomerData(*response, unitSubdivision);
            // The list must be non-empty before its last entry is taken. With three addresses the
            // third becomes the selected one; after a failed fill the selection is not touched
            // here.
            if (filled.ok() && !controller.addressList.get().isEmpty())
                controller.selectedAddress.set(controller.addressList.get().back());
            co_return filled;
        }
        qDebug().noquote() << "Customer lookup answer unreadable: " + error;
    }
    // Not on the back office yet (or no answer): the customer as this till holds it, with the
    // address just added still chosen.
    co_return co_await controller.loadTypedCustomer();
}

QCoro::Task<QList<CustomerOrderModel>> CustomerLookupService::getLocalOrders(QString mobile)
{
    data::CustomerLocalRepository repository(DatabaseHelper::instance());
    auto orders = co_await repository.deliveredOrders(mobile);
    if (!orders) {
        qDebug().noquote() << "Error fetching local orders: " + orders.error().message;
        co_return QList<CustomerOrderModel>{};
    }
    co_return *orders;
}

// Judges length alone, both limits included: 6 characters are refused, 7 and 15 pass, 16 are
// refused. Empty input gets its own text before the length tests.
std::optional<QString> mobileNumberProblem(const QString& mobile)
{
    if (mobile.isEmpty())
        return QStringLiteral("Please enter the number");
    if (mobile.size() < 7)
        return QStringLiteral("Number must be at least 7 digits");
    if (mobile.size() > 15)
        return QStringLiteral("Number must not exceed 15 digits");
    return std::nullopt;
}

}  // namespace tabrune
