#pragma once
// A tap on a menu item as the till runs it: the item dialog of the open order, carrying the
// order's header from the screen. The entry sets it as the order screens' item hook.

#include "features/order_entry/order_entry_store.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tabrune::order_entry {

// Opens the item dialog for `item` and completes when it has closed (the dialog stores the line).
QCoro::Task<DbStatus> openItemDialogForTap(QWidget* context, RowMap item, PlainItemContext itemContext);

}  // namespace tabrune::order_entry
