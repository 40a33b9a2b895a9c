#include "features/order_entry/item_tap.h"

#include "features/item_entry/item_dialog.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::order_entry {

item_entry::ItemHeader itemHeaderOf(const PlainItemContext& c)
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

QCoro::Task<DbStatus> openItemDialogForTap(MenuListController* menu, QWidget* context, RowMap item, PlainItemContext itemContext)
{
    auto open = item_entry::MobileItemDialog::menuItemTap(context, *menu, std::move(item), itemHeaderOf(itemContext));
    co_await std::move(open);
    co_return DbStatus();
}

ItemDialogOpener itemDialogOpener(MenuListController& menu)
{
    MenuListController* controller = &menu;
    return [controller](QWidget* context, RowMap item, ItemTapHeader header) {
        return openItemDialogForTap(controller, context, std::move(item), std::move(header));
    };
}

}  // namespace tabrune::order_entry
