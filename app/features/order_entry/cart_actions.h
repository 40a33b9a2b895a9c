#pragma once
// What the cart's rows and order buttons do, shared by the till screen and the phone cart page:
// the line tap, void and delete with their guards, and the save and pay of the order. Each
// action is guarded against a second tap by the shared busy flag (the buttons) or by the
// line's own state (the rows).

#include "features/order_entry/order_entry_rules.h"
#include "features/order_entry/order_entry_services.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace tabrune::order_entry {

struct CartActionContext {
    OrderEntryServices* services = nullptr;  // the order screen's, never null
    QPointer<QWidget> screen;
    QString undoSettlement;  // "true" for an order reopened by undoing its settlement
    bool phone = false;
};

// A tap on a line: refused for an undo-settlement order (till) and for a placed line.
void lineTap(const CartActionContext& context, const RowMap& line);
// "Void" of a placed line or "Delete" of an unplaced one, after the payment guard.
QCoro::Task<> lineFirstAction(CartActionContext context, RowMap line);
// "Move": after the payment guard, the move dialog.
QCoro::Task<> lineMove(CartActionContext context, RowMap line);

// Appends "orderProcess" to the open order's status log, as a save or a pay does before it
// starts (not for an undo-settlement order, nor for a visit that added no item).
QCoro::Task<> logOrderProcess(MenuListController& menu);

enum class SaveOutcome { ignored, saved, failed };
// The save of the order buttons: nothing while busy or with an empty cart; "Order saved
// successfully" only once the save succeeded; the busy flag is cleared whatever happens.
QCoro::Task<SaveOutcome> saveOrderAction(CartActionContext context);
// The pay: nothing while busy; the busy flag is cleared also when the pay fails.
QCoro::Task<SaveOutcome> payOrderAction(CartActionContext context, bool prePaid, bool settleDirectly);

}  // namespace tabrune::order_entry
