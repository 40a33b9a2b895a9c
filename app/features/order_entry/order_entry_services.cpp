/*
 * Carries out the order buttons' steps with the controllers and functions one services object was
 * built with. Taps go through the cart controller, while save, pay and header sync prefer their
 * supplied function and otherwise save locally or do nothing. The controllers are held by
 * reference, so they must outlive this object, and the object must outlive the tasks it starts.
 */
#include "features/order_entry/order_entry_services.h"

#include "core/network/network_gate.h"
#include "features/customer/customer_controller.h"
#include "features/item_entry/dialog_parts.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::order_entry {

QCoro::Task<DbStatus> OrderEntryServices::tapItem(QWidget* context, MenuItemTap tap)
{
    // The phone's add path asks first whether another till closed the order; the till's own
    // add-item dialog opens at once.
    auto run = item_entry::isPhoneWindow(context) ? menu.menuItemTap(context, std::move(tap), openItemDialog)
                                                  : menu.showItemDialog(context, std::move(tap), openItemDialog);
    co_return co_await std::move(run);
}

QCoro::Task<DbStatus> OrderEntryServices::save(QString undoSettlement)
{
    if (saveOrder)
        co_return co_await saveOrder(std::move(undoSettlement));
    co_return co_await saveOrderLocally(menu, std::move(undoSettlement));
}

QCoro::Task<DbStatus> OrderEntryServices::pay(QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement)
{
    if (payOrder)
        co_return co_await payOrder(context, prePaid, settleDirectly, std::move(undoSettlement));
    // Without a pay function the order is just saved, whatever the two flags say.
    co_return co_await saveOrderLocally(menu, std::move(undoSettlement));
}

QCoro::Task<> OrderEntryServices::syncDetails(bool prePaid)
{
    if (syncOrderDetailsChange)
        co_await syncOrderDetailsChange(prePaid);
}

QCoro::Task<bool> OrderEntryServices::checkNetwork() { co_return co_await NetworkGate::check(); }

QStringList OrderEntryServices::prefixes() const { return customers.tokenPrefixList.get(); }

// Calling an empty std::function throws, hence the test first.
QList<FloorChoice> OrderEntryServices::floorChoices() const { return floors ? floors() : QList<FloorChoice>(); }

}  // namespace tabrune::order_entry
