#include "features/order_entry/order_close.h"

#include "core/errors/app_errors.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/order_entry/order_entry_services.h"

#include <QDebug>
#include <QPointer>

namespace tabrune::order_entry {

QCoro::Task<bool> closeOrderRoutine(QWidget* screen, OrderEntryServices* services)
{
    QPointer<QWidget> guard(screen);
    MenuListController& menu = services->menu;
    const QString orderId = menu.orderId.get();
    // Read now: the flag belongs to this visit of the screen.
    const bool voidedOnThisVisit = services->actions.placedLineVoided;
    auto cleanup = menu.cleanupOnClose();
    const DbResult<MenuCloseOutcome> outcome = co_await std::move(cleanup);
    if (!outcome) {
        AppErrors::report(outcome.error().message, {}, QStringLiteral("MenuScreen.closeMenu"), ErrorSeverity::recoverable);
        co_return false;
    }
    if (*outcome == MenuCloseOutcome::allVoided) {
        if (guard)
            OrderDeleteService::showDeleteConfirmation(guard, menu, orderId, DeleteOrderOptions::forOrderScreen(menu));
        co_return false;
    }
    auto moved = menu.printMovedToOrdersKot();
    co_await std::move(moved);
    if (*outcome != MenuCloseOutcome::discarded) {
        auto voids = menu.printVoidedItemsKotOnClose();
        co_await std::move(voids);
        if (voidedOnThisVisit) {
            auto sync = menu.syncVoidsOnClose();
            co_await std::move(sync);
        }
        if (services->queueUpload)
            services->queueUpload(orderId);
    }
    qDebug().noquote() << "✅ Closing cart view (" + toString(*outcome) + ")";
    co_return true;
}

}  // namespace tabrune::order_entry
