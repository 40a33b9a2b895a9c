#pragma once
// What the home screens use, made by the start order and handed to the screens by the route that
// builds them: the objects they read and change, and the screens and actions of areas that come
// after the home screen in the start order (the drawers, the cash drawer, the realtime events and
// the LAN, the cash-up's day cycle). An empty action does nothing.

#include "features/tables/table_switch.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tabrune {

class CustomerController;
class CustomerRequestService;
class LoginSlot;
class MenuListController;
class TableController;

namespace kds {
class ReceivedKdsOrders;
}

struct HomeServices {
    TableController& tables;              // floors, tables and order tabs
    CustomerRequestService& requests;     // the requests raised at tables
    MenuListController& menu;             // the cart the order entry opens with
    CustomerController& customers;        // the customer of a new order
    kds::ReceivedKdsOrders* kitchenLines = nullptr;  // the lines kitchen displays sent back (the bell)

    std::function<QWidget*(const QString& route)> createScreen;  // the order entry
    std::function<void(QWidget* context)> openDrawer;            // the navigation drawer
    std::function<void(QWidget* context)> openStatusDrawer;      // the order-status drawer
    std::function<void()> openCashDrawer;
    std::function<void()> startDayCycle;
    std::function<void()> stopDayCycle;
    std::function<void(const QString& restaurantUuid)> startRealtime;  // the 30-second polling, the LAN server
    std::function<void()> scanTills;                                   // one LAN scan for the other tills
    std::function<int()> kdsLineCount;  // lines the kitchen displays reported (empty: the LAN server's messages)
    // Calls `changed` (while `owner` lives) whenever the lines of `kdsLineCount` change: a message
    // came in, or the order-status drawer took an order away.
    std::function<void(QObject* owner, std::function<void()> changed)> watchKdsLines;
    OrderUpload uploadOrder;            // a table switch uploads the moved order at once
    LoginSlot* logins = nullptr;        // the sign-in controller of now (its compact layout flag)
};

}  // namespace tabrune
