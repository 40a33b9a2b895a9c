/*
 * Decides what the customer dialogs refuse, stores a new address, and turns past orders into
 * display text. The checkout checks read the form and return the first refusal text found, or
 * none, without changing anything. Saving an address runs from the required fields through the
 * customer store to the form's list and selection, and empties the entries only after the store
 * has succeeded. The row builders at the end are pure formatting and touch neither the form nor
 * the database.
 */
#include "features/customer/customer_forms.h"

#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "data/repositories/customer_store.h"
#include "features/customer/customer_lookup_service.h"
#include "shared/format/format_utils.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace tabrune {

QCoro::Task<std::optional<QString>> checkoutProblem(const CustomerController& form, bool delivery, bool detailsRequired)
{
    // The address half runs only once the customer half has passed, so a customer with both a
    // missing name and no address hears about the name first.
    std::optional<QString> problem = co_await customerProblem(form, delivery, detailsRequired);
    if (problem)
        co_return problem;
    co_return addressProblem(form, delivery, detailsRequired);
}

QCoro::Task<std::optional<QString>> customerProblem(const CustomerController& form, bool delivery, bool detailsRequired)
{
    // With `detailsRequired` false, empty entries pass, but a typed e-mail is still checked.
    if (!delivery)
        co_return std::nullopt;
    if (detailsRequired && form.mobileField.text().isEmpty())
        co_return QStringLiteral("Please enter number");
    if (detailsRequired && form.nameField.text().isEmpty())
        co_return QStringLiteral("Please add name");
    // An empty e-mail is accepted and skips the awaited look-up; only typed text can be refused
    // here.
    if (const QString email = form.emailField.text(); !email.isEmpty()) {
        const bool valid = co_await Utils::isValidEmail1(email);
        if (!valid)
            co_return QStringLiteral("Please enter valid Email id");
    }
    // Tested after the e-mail, so a refused e-mail is reported before a missing country code.
    if (detailsRequired && form.selectedIsdCode.get().isEmpty())
        co_return QStringLiteral("Please select country code");
    co_return std::nullopt;
}

std::optional<QString> addressProblem(const CustomerController& form, bool delivery, bool detailsRequired)
{
    if (!delivery)
        return std::nullopt;
    // An empty list is told apart from a list with nothing chosen, because the user has to act
    // differently: add an address, or pick one.
    if (detailsRequired && form.addressList.get().isEmpty())
        return QStringLiteral("Please add address");
    if (detailsRequired && !form.selectedAddress.get())
        return QStringLiteral("Please select address");
    return std::nullopt;
}

namespace {

std::optional<QString> firstMissingAddressField(const CustomerController& form, bool phone)
{
    const std::pair<const TextController*, const char*> required[] = {
        {&form.addressLine1Field, "Enter address line 1"}, {&form.countryField, "Enter country"},
        {&form.stateField, "Enter state"},                 {&form.cityField, "Enter city"},
        {&form.pinCodeField, phone ? "Enter pincode" : "Enter pin code"},
    };
    for (const auto& [field, message] : required)
        if (field->text().isEmpty())
            return QString::fromLatin1(message);
    return std::nullopt;
}

// Puts the type back to "Home" as well, so the next address starts from that choice.
void emptyAddressForm(CustomerController& form)
{
    for (TextController* field : {&form.addressLine1Field, &form.addressLine2Field, &form.addressLine3Field,
                                  &form.cityField, &form.stateField, &form.countryField, &form.pinCodeField})
        field->clear();
    form.addressType.set(QStringLiteral("Home"));
}

}  // namespace

// Has three outcomes: a database error, a refusal text inside a successful result, or a successful
// result holding none. Callers must test the result before the text. The form is written again
// after the await, so it has to outlive the call.
QCoro::Task<DbResult<std::optional<QString>>> saveAddressFromForm(CustomerController& form, bool phone)
{
    const std::optional<QString> missing = firstMissingAddressField(form, phone);
    if (missing)
        co_return missing;
    // "Other" is only the choice in the form; what gets stored is the text typed beside it. With
    // "Other" chosen and "Cabin" typed, the type is "Cabin".
    const QString type = form.addressType.get() == QStringLiteral("Other") ? form.otherTypeField.text() : form.addressType.get();
    const std::optional<CustomerModel> customer = form.foundCustomer.get();
    data::NewAddress address;
    address.addressLine1 = form.addressLine1Field.text();
    address.addressLine2 = form.addressLine2Field.text();
    address.addressLine3 = form.addressLine3Field.text();
    address.addressType = type;
    address.city = form.cityField.text();
    address.country = form.countryField.text();
    // Without a found customer the address is stored with an empty customer uuid.
    address.customerUuid = customer ? customer->uuid.value_or(QString()) : QString();
    address.latitude = form.latitude.get();
    address.longitude = form.longitude.get();
    address.postCode = form.pinCodeField.text();
    address.state = form.stateField.text();
    // An address made on the till is stamped in whole seconds since the epoch.
    const qint64 createdAtSeconds = Clock::instance().nowMs() / 1000;
    data::CustomerStore store(DatabaseHelper::instance());
    auto stored = co_await store.insertCustomerAddress(address, createdAtSeconds);
    // Leaves the list, the selection and the typed entries as they were, so the same entries can
    // be saved again.
    if (!stored)
        co_return stored.error();
    // Built from the values just stored plus the uuid the store returned, so the list shows the
    // new address without reading it back.
    AddressModel model;
    model.uuid = *stored;
    model.createdAtTimeStamp = createdAtSeconds;
    model.userCustomerUuid = address.customerUuid;
    model.countryTitle = address.country;
    model.stateTitle = address.state;
    model.cityTitle = address.city;
    // Coordinates go to the store as the form holds them but are numbers in the model; text that
    // is no number becomes 0.
    model.latitude = address.latitude.toDouble();
    model.longitude = address.longitude.toDouble();
    model.addressLine1 = address.addressLine1;
    model.addressLine2 = address.addressLine2;
    model.addressLine3 = address.addressLine3;
    model.pinCode = address.postCode;
    model.addressType = type;
    // The list is copied, extended and set as a whole, before the selection, so the selected
    // address is already listed.
    QList<AddressModel> list = form.addressList.get();
    list.push_back(model);
    form.addressList.set(list);
    form.selectedAddress.set(model);
    emptyAddressForm(form);
    co_return std::optional<QString>{};
}

namespace {

// A missing value and an empty one both give the dash; the dereference is reached only when there
// is a non-empty value.
QString orDash(const std::optional<QString>& value) { return value.value_or(QString()).isEmpty() ? QStringLiteral("-") : *value; }

// Infinity and NaN show as "0.00" and never reach the rounding.
QString amount(double value)
{
    return std::isfinite(value) ? money::fixed(value, 2, money::Rounding::decimal) : QStringLiteral("0.00");
}

// At least one digit after the point: 2 is "2.0", one and a half "1.5".
QString quantityText(double q)
{
    if (!std::isfinite(q))
        return QStringLiteral("0.0");
    // Six decimals are written, then trailing zeros cut: 1.5 goes from "1.500000" to "1.5", and 10
    // from "10.000000" to "10.", where the point stops the loop before the zero of the ten. The
    // step below then makes it "10.0".
    QString s = QString::number(q, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('0');
    return s;
}

}  // namespace

QStringList pastOrderCells(const CustomerOrderModel& order, const QString& currencySymbol)
{
    // Order times are read as milliseconds, unlike the whole seconds stamped on a new address. The
    // English locale keeps month names and AM/PM the same whatever the system language.
    const QString date = order.createdAtTimeStamp
                             ? QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(*order.createdAtTimeStamp),
                                                                  QStringLiteral("d MMM yyyy, h:mm AP"))
                             : QStringLiteral("-");
    return {orDash(order.orderId), orDash(order.pointOfSell), orDash(order.orderType),
            currencySymbol + amount(order.orderTotal), date};
}

QStringList pastItemCells(const records::customer::Item& item, const QString& currencySymbol)
{
    // Customizations without a title are left out, and with none left the brackets go too.
    // Sequence number 3, "Burger", "Large" and "Cheese" give "3 Burger (Large, Cheese)".
    QStringList options;
    for (const auto& c : item.customizations)
        if (!c.itemCustomizationTitle.value_or(QString()).isEmpty())
            options << *c.itemCustomizationTitle;
    // The space is added even without a sequence number, so such a title starts with a blank.
    QString title = (item.sequenceNumber ? QString::number(*item.sequenceNumber) : QString()) + QLatin1Char(' ')
                    + item.itemTitle.value_or(QString());
    if (!options.isEmpty())
        title += QStringLiteral(" (") + options.join(QStringLiteral(", ")) + QLatin1Char(')');
    return {title, QStringLiteral("\u00D7") + quantityText(item.quantity), currencySymbol + amount(item.itemTotalPrice)};
}

}  // namespace tabrune
