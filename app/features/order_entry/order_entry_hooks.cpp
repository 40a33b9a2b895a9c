/*
 * Sends the order screens' actions through the replaceable functions of one process-wide hooks
 * object. Each run function looks up its hook at the moment of the call, so a hook set later takes
 * effect from the next call. A set hook is awaited and its answer returned; an unset one leads to
 * a reported error, a local save, the network gate or nothing.
 */
#include "features/order_entry/order_entry_hooks.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "features/menu/menu_list_controller.h"

namespace tabrune::order_entry {

OrderEntryHooks& OrderEntryHooks::instance()
{
    static OrderEntryHooks hooks;
    return hooks;
}

// Dereferences the container's entry, so callers that go through here share one busy flag and one
// void mark.
OrderActionState& OrderActionState::shared() { return *Container::instance().findOrCreate<OrderActionState>(); }

QCoro::Task<DbStatus> runItemTap(QWidget* context, RowMap item, PlainItemContext itemContext)
{
    // Binds the stored function by reference. A lambda coroutine reads its captures from that
    // object, so do not replace a hook while its task is suspended.
    if (auto& hook = OrderEntryHooks::instance().openItemDialog)
        co_return co_await hook(context, std::move(item), std::move(itemContext));
    // The item dialog is the one writer of a tapped item; without it nothing is added.
    const QString message = QStringLiteral("No item dialog is joined to the order screen");
    AppErrors::report(message, {}, QStringLiteral("order_entry.itemTap"), ErrorSeverity::recoverable);
    co_return DbError{0, message};
}

QCoro::Task<DbStatus> runSave(QString undoSettlement)
{
    if (auto& hook = OrderEntryHooks::instance().saveOrder)
        co_return co_await hook(std::move(undoSettlement));
    co_return co_await saveOrderLocally(MenuListController::shared(), std::move(undoSettlement));
}

QCoro::Task<DbStatus> runPay(QWidget* context, bool prePaid, bool settleDirectly, QString undoSettlement)
{
    if (auto& hook = OrderEntryHooks::instance().payOrder)
        co_return co_await hook(context, prePaid, settleDirectly, std::move(undoSettlement));
    // The fallback only saves: context and both flags play no part in it.
    co_return co_await saveOrderLocally(MenuListController::shared(), std::move(undoSettlement));
}

QCoro::Task<> runSyncOrderDetailsChange(bool prePaid)
{
    if (auto& hook = OrderEntryHooks::instance().syncOrderDetailsChange)
        co_await hook(prePaid);
}

QCoro::Task<bool> runNetworkCheck()
{
    if (auto& hook = OrderEntryHooks::instance().networkCheck)
        co_return co_await hook();
    co_return co_await NetworkGate::check();
}

}  // namespace tabrune::order_entry
