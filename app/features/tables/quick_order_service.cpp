/*
 * Starts a quick order by writing straight into the observables of the menu and customer
 * controllers, which hold the order being taken; the class keeps no state of its own.
 */
#include "features/tables/quick_order_service.h"

#include "features/customer/customer_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/tables/table_controller.h"
#include "features/tables/table_rules.h"

#include <QUuid>

namespace tabrune {

bool QuickOrderService::seed(TableController& tables, MenuListController& menu, CustomerController& customers)
{
    // The search comes before the first write, so a store without this table keeps its current
    // cart.
    const auto table = tables::findDefaultTable(tables.allFloorList.get());
    if (!table)
        return false;
    menu.defaultTableUuid.set(table->tableId.value_or(QString()));
    customers.clearAll();
    menu.orderId.set(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A new order starts from nothing of the one before: its menu screen never shows, even for a
    // moment, the lines of the order paid last.
    menu.clearCart();
    menu.isUndoSettlement.set(false);
    menu.openedOrderId.set(QString());
    menu.tokenNumber.set(QString());
    menu.customerName.set(QString());
    menu.mobileNumber.set(QString());
    menu.covers.set(QString());
    menu.cookingInstruction.set(QString());
    menu.tableInstruction.set(QString());
    menu.isOrderScheduled.set(false);
    menu.clearThirdPartyProvider();
    menu.orderType.set(menu.defaultOrderType());
    // Reads back the order type set just above; in the other order it would take the previous
    // order's type.
    menu.serveType.set(menu.orderType.get());
    menu.tableTitle.set(QString());
    menu.tableUuid.set(QString());
    return true;
}

bool QuickOrderService::canRaise(const MenuListController& menu)
{
    const auto& detail = menu.restaurantDetail.get();
    if (!detail.qsr.value_or(false))
        return false;
    // Other tills pass without the two flags. A captain till with dine-in allowed but takeaway not
    // gets false.
    return !menu.isCaptainTill() || (detail.allowCaptainDineInPostpaid && detail.allowCaptainTakeawayPostpaid);
}

}  // namespace tabrune
