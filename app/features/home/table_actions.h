#pragma once
// What staff do with a table on the home screen: a tap starts a tab on a free table (the start
// dialog) or lists an occupied table's orders ("Select Order": open, switch table, items, add a
// new order); an order's live lines with their kitchen state ("Item Details"); moving an order to
// another table (the switch dialog and its confirmation; the screen stays and shows the order at
// its new table); a long press raises or completes a table's service requests.

#include "features/home/home_services.h"
#include "features/tables/table_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPoint>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tabrune {

class DialogRoute;
class HomeLoading;
class OrderOpening;

class TableActions : public QObject {
    Q_OBJECT
public:
    // `screen`: the home screen the dialogs open over (and the owner); `phone`: its phone layout.
    TableActions(HomeServices services, bool phone, QWidget* screen, OrderOpening& opening, HomeLoading& loading);

    // A tap on a table tile: the start dialog on a free table, its orders on an occupied one.
    void tableTapped(const tables::FloorTableList& table);
    void openStartDialog(const tables::FloorTableList& table);
    // The tab information dialog for a new tab on a free table ("OK" opens the order).
    QCoro::Task<> startTabDialog(tables::FloorTableList table);
    // The phone's "Tab" dialog: tab name, mobile, covers (ten buttons and a two-digit field),
    // table and special instructions, "Ok" (covers "0" are refused: "Enter Valid Cover").
    DialogRoute* openPhoneTabDialog(const tables::FloorTableList& table);
    // The orders of the table that are not delivered ("Select Order"), or, when it has none, a
    // fresh cart and the screen read again; the dialog is open when this completes.
    QCoro::Task<> openTableOrders(tables::FloorTableList table);
    void openSwitchDialog(const QString& orderId, const QString& currentTableId);
    // The live lines of an order with their kitchen state ("Item Details").
    QCoro::Task<> getOrderItemList(QString orderId);
    // After the confirmation: moves the order and refreshes the screen (no new screen).
    QCoro::Task<TableSwitchOutcome> confirmSwitch(QString orderId, QString currentTableId, tables::FloorTableList target);
    QCoro::Task<> showRaiseMenu(tables::FloorTableList table, QPoint globalPos);
    // The delete confirmation of an order offered on this screen (only with the delete-order
    // right): the tablet asks with the order's own title, the phone with "Delete Order"; the
    // order leaves the list at once and the lists are read again after the deletion (1.5 s
    // later on the phone).
    void deleteOrder(const OrderRow& order);
    // Whether an order card or panel offers the deletion: the right, and on the phone only an
    // order worth nothing.
    bool offersDelete(const OrderRow& order) const;
    bool phone() const { return phone_; }

private:
    static constexpr qint64 kRefreshAfterDeletionMs = 1500;
    QCoro::Task<> refreshAfterDeletion();
    int width() const;
    // Opens an order of a table's list: no surcharge carried over, the table's number as the
    // cart's title.
    void openFromTable(const OrderRow& order, const QString& tableNumber);
    // The till's panel of one order in "Select Order": its ids, time and amount on the left; on
    // the right its covers and status above "Switch Table", the lines (an information icon, not
    // for an order worth nothing) and open (a forward arrow); the delete badge over its upper
    // right corner (with the delete right).
    QWidget* orderInfoWidget(const OrderRow& order, const QString& tableNumber, const QString& tableId, QWidget* body);
    // The phone's card of one order in "Select Order": ids, time and amount on the left; covers,
    // status, "Switch Table", the lines (not for a zero order) and open on the right; the delete
    // button over its corner for a zero order (with the delete right). Light red for a zero order.
    QWidget* phoneOrderCard(const OrderRow& order, const QString& tableNumber, const QString& tableId, QWidget* body);
    struct PhoneCardButtons {
        QPushButton* move = nullptr;
        QPushButton* info = nullptr;  // none on a zero order
        QPushButton* open = nullptr;
    };
    QWidget* phoneCardLeft(const OrderRow& order, QWidget* card);
    QHBoxLayout* phoneCardBoxes(const OrderRow& order, QWidget* right);
    QWidget* phoneCardRight(const OrderRow& order, bool zero, const QString& main, QWidget* card, PhoneCardButtons& buttons);
    void connectPhoneCard(const PhoneCardButtons& buttons, const OrderRow& order, const QString& tableNumber,
                          const QString& tableId, QWidget* body);
    void addPhoneCardDelete(QWidget* holder, QGridLayout* stack, const OrderRow& order, QWidget* body);
    void deleteOnTap(QPushButton* del, const OrderRow& order, QWidget* body);

    HomeServices services_;
    bool phone_;
    QWidget* screen_;
    OrderOpening& opening_;
    HomeLoading& loading_;
};

}  // namespace tabrune
