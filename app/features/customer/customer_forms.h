#pragma once
// The decisions of the customer dialogs, apart from their widgets: the checks of "Checkout" in
// the takeaway and delivery dialog, and "Save" of the add-address dialog.

#include "core/database/db_result.h"
#include "features/customer/customer_controller.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tabrune {

// The refusal "Checkout" shows for a delivery (`delivery`) whose details are required, or none.
// A takeaway has no checks. A typed e-mail is checked with the domain's look-up, awaited.
QCoro::Task<std::optional<QString>> checkoutProblem(const CustomerController& form, bool delivery, bool detailsRequired);
// The same checks in two halves: the customer's own entries (number, name, e-mail, country
// code), then the addresses (none saved, none chosen). The form is read again after the e-mail's
// look-up: its caller keeps it alive across the await.
QCoro::Task<std::optional<QString>> customerProblem(const CustomerController& form, bool delivery, bool detailsRequired);
std::optional<QString> addressProblem(const CustomerController& form, bool delivery, bool detailsRequired);

// "Save" of the add-address dialog: the first empty required field's refusal, or the address
// stored (pending for the next push), appended to the list, selected, and the form emptied.
// The result is the refusal text, or none when the address was stored. The phone's form asks
// for an empty pin code as "Enter pincode", the till's as "Enter pin code".
QCoro::Task<DbResult<std::optional<QString>>> saveAddressFromForm(CustomerController& form, bool phone = false);

// One past order's row in the order history: its id, the app that took it and its type ("-" when
// missing), the currency and total with two decimals, and its time "d MMM yyyy, h:mm a" ("-").
QStringList pastOrderCells(const CustomerOrderModel& order, const QString& currencySymbol);
// One item of an unfolded past order: the sequence number, a space, the title and the titled
// customizations in brackets; "×" and the quantity with at least one decimal (2.0, 1.5); the
// currency and the price with two decimals.
QStringList pastItemCells(const records::customer::Item& item, const QString& currencySymbol);

}  // namespace tabrune
