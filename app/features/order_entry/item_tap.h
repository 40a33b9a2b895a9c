#pragma once
// A tap on a menu item as the till runs it: the item dialog of the open order, carrying the
// order's header from the screen. The start order hands it to the order screens' services.

#include "features/item_entry/item_entry_service.h"
#include "features/order_entry/order_entry_store.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tabrune::order_entry {

// Opens the item dialog of `menu`'s open order for `item` and completes when it has closed (the
// dialog stores the line).
QCoro::Task<DbStatus> openItemDialogForTap(MenuListController* menu, QWidget* context, RowMap item, PlainItemContext itemContext);
// The header a tap carries, as the item dialogs take it.
item_entry::ItemHeader itemHeaderOf(const PlainItemContext& header);
// The same as the opener the cart controller's `menuItemTap` takes.
ItemDialogOpener itemDialogOpener(MenuListController& menu);

}  // namespace tabrune::order_entry
