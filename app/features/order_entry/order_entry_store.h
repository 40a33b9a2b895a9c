#pragma once
// What the order-entry screens write and read of the open order: the cart reload, the header
// edits (order type, tab name, token, table), line delete and void with the order's totals kept
// in step, the payment guard, the local save and a plain add of a menu item. Every edit sets the
// cart controller's values first, then writes the rows, so the screens redraw at once.
//
// The cart state's own operations take these over as they land; until then the screens call
// these thin versions.

#include "core/database/db_result.h"
#include "data/repositories/cart_line_repository.h"
#include "domain/entities/order/order_info_model.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_entry_rules.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

namespace tabrune::order_entry {

// Reloads the open order's lines (with their options under "customizations"), the tax total of
// the live lines and their surcharge into the controller.
QCoro::Task<DbStatus> loadCart(MenuListController& menu);

// Sets the order type (and the customer when given), rewrites every line's serve type, reloads.
QCoro::Task<DbStatus> applyOrderType(MenuListController& menu, QString type, std::optional<QString> customerName = {},
                                     std::optional<QString> mobileNo = {});
// Clears the dine-in details a new order type does not keep: instructions, covers, table.
QCoro::Task<DbStatus> clearDetailsOnOrderTypeChange(MenuListController& menu);
QCoro::Task<DbStatus> applyTabName(MenuListController& menu, QString name);
// A token that is not empty takes the order off its table.
QCoro::Task<DbStatus> applyTokenNumber(MenuListController& menu, QString token);
// Seats the order at a table and clears its token.
QCoro::Task<DbStatus> applyTable(MenuListController& menu, QString tableId, QString tableNumber);
// The phone's "Counter Order" save: token, tab name and order type, nothing else.
QCoro::Task<DbStatus> saveCounterOrder(MenuListController& menu, QString token, QString name, QString type);

// The tab information stored on the order's row (covers, customer name, mobile number, cooking
// and table instructions); none without a row.
QCoro::Task<DbResult<std::optional<records::OrderInfoModel>>> getOrderInfo(QString orderId);
// What the tab information dialog opens with: each text the stored one when it is not blank,
// else the cart controller's when that is not blank, else the screen's own; the covers the stored
// number when above 0, else the controller's when it reads as a whole number above 0, else the
// screen's.
data::TabInfoValues tabInfoShown(const std::optional<records::OrderInfoModel>& stored, const MenuListController& menu,
                                 const data::TabInfoValues& screen);

// Whether a payment already covers the line: something was paid and the line is older than
// the latest settlement. `totalPaid` hears what the order's settlements add up to (the payment
// state's "has payment" follows it).
QCoro::Task<DbResult<bool>> isLinePaidFor(QString orderId, RowMap line, std::function<void(double)> totalPaid = {});

// Deletes an unplaced line with its options and taxes, and stores the order's totals again
// from the lines that remain (so the line's tax leaves the total with it). Refuses a placed line.
QCoro::Task<DbStatus> deleteLine(MenuListController& menu, RowMap line);
// Voids a placed line: it stays, marked deleted; its taxes go and the totals are stored again.
QCoro::Task<DbStatus> voidLine(MenuListController& menu, RowMap line);

// Saves the order on this till: stores its totals from its lines and stamps the lines that have
// no punch time; nothing leaves the till here (the outbox sends the order later).
QCoro::Task<DbStatus> saveOrderLocally(MenuListController& menu, QString undoSettlement);

// The order's header a tap on a menu item carries to the item dialog.
using PlainItemContext = ItemTapHeader;

// The footer's "Schedule" box: the order row's isOrderSchedule ("true"/"false") and its
// scheduleDateTimestamp (milliseconds, empty without a time).
QCoro::Task<DbStatus> storeScheduleChoice(QString orderId, bool scheduled, std::optional<QDateTime> at);
// The phone cart page's "Schedule" box: the order row's isOrderSchedule alone; the time is
// asked for when the order is paid.
QCoro::Task<DbStatus> storeScheduleTick(QString orderId, bool scheduled);
// When an order screen opens: the order row's schedule flag (ticked and chosen) and time back
// into the controller; then, for a store that schedules orders with a schedule chosen (from the
// row, or as the tables screen left it for an order without a row), the box stays ticked and
// both columns are written back; otherwise the tick and the time are cleared. Applied only
// while `orderId` is still the open order.
QCoro::Task<DbStatus> loadOrderSchedule(MenuListController& menu, QString orderId);
// The phone menu page's: the row's tick and any whole-number time; then a time the tables
// screen chose for this order wins and is written back ticked. The store's schedule setting
// is not asked and the chosen flag stays as it was.
QCoro::Task<DbStatus> loadPhoneOrderSchedule(MenuListController& menu, QString orderId);
// The phone cart page's, which writes nothing: the row's tick and any whole-number time; in a
// store that schedules orders a time the tables screen chose comes back when the row holds none;
// in a store that does not, no tick and no time.
QCoro::Task<DbStatus> loadCartPageSchedule(MenuListController& menu, QString orderId);

// Opens an order in the controller through the cart's own opening (header, categories, cart);
// the cart shows as loading until its lines (none for a new order) are in.
QCoro::Task<DbStatus> openOrder(MenuListController& menu, OpenOrderRequest opening);

// The item's price for the order type (its "availabilityPrices"), 0 when none.
double itemPriceFor(const RowMap& item, const QString& orderType);

}  // namespace tabrune::order_entry
