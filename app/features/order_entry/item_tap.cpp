#include "features/order_entry/item_tap.h"

#include "features/item_entry/item_dialog.h"
#include "features/menu/menu_list_controller.h"

namespace tabrune::order_entry {

namespace {

item_entry::ItemHeader headerOf(const PlainItemContext& c)
{
    item_entry::ItemHeader h;
    h.tableUuid = c.tableUuid;
    h.covers = c.covers;
    h.customerName = c.customerName;
    h.userUuid = c.userUuid;
    h.tableInstruction = c.tableInstruction;
    h.mobileNumber = c.mobileNumber;
    h.cookingInstruction = c.cookingInstruction;
    return h;
}

}  // namespace

QCoro::Task<DbStatus> openItemDialogForTap(QWidget* context, RowMap item, PlainItemContext itemContext)
{
    MenuListController& menu = MenuListController::shared();
    auto open = item_entry::openItemDialog(context, menu, std::move(item), headerOf(itemContext));
    co_await std::move(open);
    co_return DbStatus();
}

}  // namespace tabrune::order_entry
