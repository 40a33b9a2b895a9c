/*
 * Holds the state of the customer form and fills it from two sources: a back-office look-up result
 * and the till's local tables. Saving writes the typed fields and then loads the customer again,
 * so the form shows what was stored. Screens follow the observables, so each set call here can
 * redraw them at once. The code and prefix lists and the reorder are passed on to two helper
 * services that are built on first use.
 */
#include "features/customer/customer_controller.h"

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/customer_local_repository.h"
#include "data/repositories/customer_store.h"
#include "features/cart/menu_list_controller.h"
#include "features/customer/customer_sync_service.h"
#include "features/customer/reorder_service.h"

namespace tabrune {

// Both are defined here and not in the header, because destroying the unique_ptr members needs the
// complete service types, which the header only declares.
CustomerController::CustomerController() = default;
CustomerController::~CustomerController() = default;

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
    // The choice becomes an empty order, not none, so code that looks for a chosen order has to
    // test its items as well.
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

namespace {

// None for a text that is blank after the cut, which makes the store leave that field as it was.
// The blanks around a real text are kept: " Ann " comes back unchanged.
std::optional<QString> givenText(const QString& text)
{
    const QString cut = text.left(kMaxCustomerTextLength);
    if (cut.trimmed().isEmpty())
        return std::nullopt;
    return cut;
}

// A past order's amounts from minor units into currency units.
CustomerOrderModel inCurrencyUnits(const CustomerOrderModel& order, double divisor)
{
    // With a divisor of 100 an amount of 1250 becomes 12.5; the order passed in is left as it was.
    CustomerOrderModel converted = order;
    converted.orderTotal = order.orderTotal / divisor;
    std::vector<records::customer::Item> items = order.items.toVector();
    for (records::customer::Item& item : items)
        item.itemTotalPrice = item.itemTotalPrice / divisor;
    converted.items = records::List<records::customer::Item>(std::move(items));
    return converted;
}

}  // namespace

QCoro::Task<DbStatus> CustomerController::setCustomerData(CustomerResponse response, int unitSubdivision)
{
    std::optional<CustomerModel> customer;
    if (response.customerDetails)
        customer = *response.customerDetails;
    foundCustomer.set(customer);
    QList<AddressModel> addresses(response.customerAddressDetails.begin(), response.customerAddressDetails.end());
    // Without a uuid no local address can be matched to the customer, and the list stays as the
    // response gave it.
    const QString uuid = customer ? customer->uuid.value_or(QString()) : QString();
    if (!uuid.isEmpty()) {
        data::CustomerLocalRepository repository(DatabaseHelper::instance());
        auto rows = co_await repository.addressesOf(uuid);
        if (!rows)
            co_return rows.error();
        // For the same uuid the response's address wins over the local row. Addresses A and B with
        // local rows B and C give A, B, C; a local row without a uuid is left out. Local ones go
        // to the end, where the choice below picks its address.
        QSet<QString> known;
        for (const AddressModel& a : addresses)
            known.insert(a.uuid.value_or(QString()));
        for (const DbRow& row : *rows) {
            AddressModel local = AddressModel::fromJson1(row);
            const QString id = local.uuid.value_or(QString());
            if (!id.isEmpty() && !known.contains(id)) {
                known.insert(id);
                addresses.push_back(std::move(local));
            }
        }
    }
    addressList.set(addresses);
    // With no address from either side the local tables are asked by the number in the form. A
    // customer found there replaces foundCustomer, which is why the fields further down are filled
    // from foundCustomer and not from the response.
    if (addresses.isEmpty()) {
        const DbStatus loaded = co_await loadTypedCustomer();
        if (!loaded.ok())
            co_return loaded;
    }
    // The newest address of the list is the one chosen for the order.
    if (!addressList.get().isEmpty())
        selectedAddress.set(addressList.get().back());
    const int subdivision = unitSubdivision;
    // A subdivision below 1 would divide by zero or turn the signs round, so 100 is used instead.
    const double divisor = subdivision < 1 ? 100.0 : static_cast<double>(subdivision);
    QList<CustomerOrderModel> orders;
    for (const CustomerOrderModel& order : response.customerOrderDetails)
        orders.push_back(inCurrencyUnits(order, divisor));
    orderList.set(orders);
    const std::optional<CustomerModel> shown = foundCustomer.get();
    if (shown) {
        mobileField.setText(shown->mobile.value_or(QString()));
        nameField.setText(shown->firstName.value_or(QString()).left(kMaxCustomerTextLength));
        emailField.setText(shown->email.value_or(QString()).left(kMaxCustomerTextLength));
    }
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CustomerController::saveTypedCustomer(bool lastNameEdited)
{
    // The store writes only the fields given and never touches the last name, so a name
    // typed here never blanks a stored last name (`lastNameEdited` is for a form that edits it).
    (void)lastNameEdited;
    const QString mobile = mobileField.text().trimmed();
    if (mobile.isEmpty())
        co_return DbError{1, QStringLiteral("Please enter the number")};
    data::CustomerStore store(DatabaseHelper::instance());
    auto saved = co_await store.insertOrUpdateCustomer(
        givenText(emailField.text()), givenText(nameField.text()), selectedIsdCode.get(), mobile, Clock::instance().nowMs());
    if (!saved)
        co_return saved.error();
    // The reload brings the stored customer's uuid into foundCustomer; the dialog for a new
    // address opens only when it is there.
    co_return co_await loadTypedCustomer();
}

QCoro::Task<DbStatus> CustomerController::loadTypedCustomer()
{
    const QString mobile = mobileField.text().trimmed();
    data::CustomerStore store(DatabaseHelper::instance());
    auto found = co_await store.getCustomerDataFromDb(selectedIsdCode.get(), mobile);
    if (!found)
        co_return found.error();
    // An unknown number is not an error: the status is ok and the form stays as it was, so callers
    // have to look at foundCustomer to tell.
    if (!*found)
        co_return DbStatus{};
    const data::StoredCustomer& stored = **found;
    foundCustomer.set(stored.customer);
    mobileField.setText(stored.customer.mobile.value_or(QString()));
    nameField.setText(stored.customer.firstName.value_or(QString()));
    emailField.setText(stored.customer.email.value_or(QString()));
    addressList.set(QList<AddressModel>(stored.addresses.begin(), stored.addresses.end()));
    // Read before selectedAddress is replaced, because the store takes the earlier choice into
    // account when it picks the address.
    std::optional<QString> previous;
    if (selectedAddress.get())
        previous = selectedAddress.get()->uuid;
    selectedAddress.set(data::CustomerStore::addressToSelect(stored.addresses, previous));
    co_return DbStatus{};
}

QCoro::Task<DbResult<bool>> CustomerController::getTokenPrefixList(QWidget* context) { return sync().getTokenPrefixList(context); }
QCoro::Task<DbResult<bool>> CustomerController::getIsdList(QWidget* context) { return sync().getIsdList(context); }

QCoro::Task<DbStatus> CustomerController::reorderFunction(MenuListController& cart, QString userUuid,
                                                          std::optional<QString> overrideOrderType)
{
    return reorder().reorderFunction(cart, std::move(userUuid), std::move(overrideOrderType));
}

CustomerSyncService& CustomerController::sync()
{
    // The service is given this controller by reference and lives as long as it does, so the
    // reference returned must not be kept beyond the controller.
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
