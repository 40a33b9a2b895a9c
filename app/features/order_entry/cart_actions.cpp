#include "features/order_entry/cart_actions.h"

#include "core/errors/app_errors.h"
#include "data/repositories/order_entry_repository.h"
#include "features/access/drawer_access.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_entry_store.h"
#include "shared/ui/toasts.h"

namespace tabrune::order_entry {

namespace {

const QString kUndoRefusal = QStringLiteral("Add Item is not allowed in Undo Settlement Order");

bool undoBlocked(const CartActionContext& context)
{
    if (context.phone || context.undoSettlement != QLatin1String("true"))
        return false;
    Utils::showToast(kUndoRefusal);
    return true;
}

// The payment guard's total goes to the payment state ("has payment").
std::function<void(double)> paidTotalNote(MenuListController& menu)
{
    const std::shared_ptr<cartport::PaymentPort> port = menu.ports().payment;
    const QString orderId = menu.orderId.get();
    if (!port)
        return {};
    return [port, orderId](double total) { port->notePaidTotal(orderId, total); };
}

}  // namespace

QCoro::Task<> logOrderProcess(MenuListController& menu)
{
    if (menu.isUndoSettlement.get())
        co_return;
    data::OrderEntryRepository entries(DatabaseHelper::instance());
    // Nothing is logged for a visit that added no item.
    auto log = entries.insertOrderStatusLog(menu.orderId.get(), QStringLiteral("orderProcess"),
                                            !menu.addedItemTitles.get().isEmpty());
    const DbStatus logged = co_await std::move(log);
    if (!logged)
        AppErrors::report(logged.error().message, QString(), QStringLiteral("OrderEntry.insertOrderStatusLog"), ErrorSeverity::recoverable);
}

void lineTap(const CartActionContext& context, const RowMap& line)
{
    if (undoBlocked(context))
        return;
    // A line the kitchen has (a sequence number or a punch time) is voided or moved, never
    // edited as a new one.
    if (isPlacedItem(line) || isVoided(line)) {
        Utils::showToast(QStringLiteral("Edit not allowed"));
        return;
    }
    context.services->menu.searchText.set({});
    if (auto& edit = context.services->editLine)
        edit(context.screen, line);
}

QCoro::Task<> lineFirstAction(CartActionContext context, RowMap line)
{
    if (undoBlocked(context) || isVoided(line))
        co_return;
    MenuListController& menu = context.services->menu;
    const bool placed = isPlacedItem(line);
    menu.scrollCartToEnd.set(!placed);
    auto guard = isLinePaidFor(menu.orderId.get(), line, paidTotalNote(menu));
    const DbResult<bool> paid = co_await std::move(guard);
    if (!paid) {
        Utils::showErrorToast(paid.error().message);
        co_return;
    }
    if (*paid) {
        Utils::showToast1(placed ? QStringLiteral("Cannot void: payment already made for this item.")
                                 : QStringLiteral("Cannot delete: payment already made for this item."));
        co_return;
    }
    if (placed) {
        if (!DrawerAccess::currentAllowsAction(ActionPermission::voidItem))
            co_return;
        Utils::showToast1(QStringLiteral("item marked void"));
        // The services outlive the screen; the flag belongs to the till screen's visit.
        OrderActionState* actions = &context.services->actions;
        auto run = voidLine(menu, line);
        const DbStatus done = co_await std::move(run);
        if (!done) {
            AppErrors::report(done.error().message, QString(), QStringLiteral("MenuScreen.voidLine"), ErrorSeverity::recoverable);
            Utils::showErrorToast(done.error().message);
        } else if (!context.phone) {
            // Only a void that was stored is synced when the screen closes.
            actions->placedLineVoided = true;
        }
    } else {
        auto run = deleteLine(menu, line);
        const DbStatus done = co_await std::move(run);
        if (!done) {
            AppErrors::report(done.error().message, QString(), QStringLiteral("MenuScreen.deleteLine"), ErrorSeverity::recoverable);
            Utils::showErrorToast(done.error().message);
        }
    }
}

QCoro::Task<> lineMove(CartActionContext context, RowMap line)
{
    if (undoBlocked(context) || isVoided(line))
        co_return;
    auto guard = isLinePaidFor(context.services->menu.orderId.get(), line, paidTotalNote(context.services->menu));
    const DbResult<bool> paid = co_await std::move(guard);
    if (!paid) {
        // Without the order's payments the line may be one a payment covers: it stays.
        Utils::showErrorToast(paid.error().message);
        co_return;
    }
    if (*paid) {
        Utils::showToast1(QStringLiteral("Cannot move: payment already made for this item."));
        co_return;
    }
    if (auto& move = context.services->moveLine; move && context.screen)
        move(context.screen, line);
}

QCoro::Task<SaveOutcome> saveOrderAction(CartActionContext context)
{
    MenuListController& menu = context.services->menu;
    OrderActionState& state = context.services->actions;
    if (state.busy.get() || menu.cartItems.get().isEmpty())
        co_return SaveOutcome::ignored;
    state.busy.set(true);
    co_await logOrderProcess(menu);
    auto save = context.services->save(context.undoSettlement);
    const DbStatus saved = co_await std::move(save);
    state.busy.set(false);
    if (!saved) {
        AppErrors::report(saved.error().message, QString(), QStringLiteral("MenuScreen.saveOrder"), ErrorSeverity::recoverable);
        Utils::showErrorToast(QStringLiteral("The order could not be saved: ") + saved.error().message);
        co_return SaveOutcome::failed;
    }
    Utils::showToast(QStringLiteral("Order saved successfully"));
    co_return SaveOutcome::saved;
}

QCoro::Task<SaveOutcome> payOrderAction(CartActionContext context, bool prePaid, bool settleDirectly)
{
    MenuListController& menu = context.services->menu;
    OrderActionState& state = context.services->actions;
    if (state.busy.get() || menu.cartItems.get().isEmpty())
        co_return SaveOutcome::ignored;
    state.busy.set(true);
    co_await logOrderProcess(menu);
    auto pay = context.services->pay(context.screen, prePaid, settleDirectly, context.undoSettlement);
    const DbStatus paid = co_await std::move(pay);
    state.busy.set(false);
    if (!paid) {
        AppErrors::report(paid.error().message, QString(), QStringLiteral("MenuScreen.payOrder"), ErrorSeverity::recoverable);
        Utils::showErrorToast(QStringLiteral("The payment could not start: ") + paid.error().message);
        co_return SaveOutcome::failed;
    }
    co_return SaveOutcome::saved;
}

}  // namespace tabrune::order_entry
