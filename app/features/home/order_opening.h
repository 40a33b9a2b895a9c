#pragma once
// The flows that open the order entry from the home screen: a new tab on a table, a quick,
// takeaway or delivery order on the default table, an outside-platform order with its
// provider's menu, an open or scheduled order. Each puts the order's values into the cart first,
// then opens the order-entry screen by its route; one order entry at a time (the navigating
// flag). `orderEntryClosed` follows the order entry leaving the stack, once.

#include "features/home/home_services.h"
#include "features/tables/table_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tabrune {

class OrderOpening : public QObject {
    Q_OBJECT
public:
    // `screen`: the home screen the flows start from (their context and owner).
    OrderOpening(HomeServices services, QWidget* screen);

    bool navigating() const { return navigating_; }

    // Prepares the cart for a new tab on `table` and opens the order entry.
    bool startTab(const tables::FloorTableList& table, const QString& name, const QString& covers,
                  const QString& mobile = {}, const QString& instruction = {}, const QString& specialInstruction = {});
    // The phone header's order kinds: "QSR Order" opens the order entry at once, "Takeaway" and
    // "Delivery" ask for the customer first (the order entry opens after "Checkout").
    void phoneOrderKind(const QString& kind);
    // A takeaway ("TakeAway") or delivery ("HomeDelivery") order on the default table, or with
    // an empty type a quick order of the till's default type (`QuickOrderService`); a delivery
    // asks for its customer first.
    void quickOrder(const QString& orderType, bool askCustomerFirst = false);
    // The fresh quick order the till leads to after a sale, without a word when there is none:
    // false when the till raises no quick orders (asked only with `askCanRaise`; a placed order's
    // follow-up asks for an order type the store sells instead) or the store has no quick-order
    // table.
    bool quickOrderMenu(bool askCanRaise = true);
    // Opens an existing order in the order entry, with its provider's menu when it has one.
    QCoro::Task<bool> openOrder(OrderRow order);
    // Opens a scheduled order as it is stored.
    void openScheduled(const OrderRow& order);
    // A platform order: the provider (and order type) first, then the order entry on the
    // default table with that provider's menu.
    QCoro::Task<> thirdPartyOrderTap();

Q_SIGNALS:
    void orderEntryClosed();

private:
    bool pushOrderEntry();
    // The customer form of a new takeaway or delivery order; the order entry opens after
    // "Checkout".
    QCoro::Task<> askCustomer(bool delivery);
    QCoro::Task<> restoreThirdParty(QString provider);

    HomeServices services_;
    QWidget* screen_;
    bool navigating_ = false;
};

}  // namespace tabrune
