#pragma once
// "Edit" of an order that is not dine-in: the takeaway/delivery customer dialog filled from the
// open order's name and number (and the stored customer of that number), and on "Checkout" the
// order type, name and number written to the order and the edit synced.

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

namespace tabrune {
class CustomerController;
class MenuListController;
}

namespace tabrune::order_entry {

// True when the dialog's "Checkout" ran.
QCoro::Task<bool> openCustomerDialog(QWidget* screen, MenuListController* menu, CustomerController* customers, QString orderType);

}  // namespace tabrune::order_entry
