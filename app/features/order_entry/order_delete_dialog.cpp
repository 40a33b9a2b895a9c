#include "features/order_entry/order_delete_dialog.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/access/drawer_access.h"
#include "features/cart/menu_list_controller.h"
#include "features/tables/table_controller.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tabrune::order_entry {

namespace {

// After the deletion the order screen gives way to the home screen (the stack is rebuilt
// with the home screen alone, as after a finished order).
void leaveToHome()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    const QString home = nav->layout() == LayoutKind::Phone ? routes::homeMobile : routes::home;
    if (QWidget* screen = RouteRegistry::create(home))
        nav->pushAndClear(screen, home);
    else
        nav->pop();
}

// While the deletion runs both buttons are off, "OK" spins and neither a tap outside nor the
// back key closes the box.
void setBusy(DialogRoute* route, bool busy)
{
    if (!route)
        return;
    for (QAbstractButton* button : route->findChildren<QAbstractButton*>())
        button->setEnabled(!busy);
    if (auto* ok = route->findChild<FilledButton*>(QStringLiteral("deleteOrderOk")))
        ok->setBusy(busy);
    route->setUserClosable(!busy, !busy);
}

// One deletion at a time per box.
struct DeletionState {
    bool running = false;
};

QCoro::Task<> deleteFromBox(std::shared_ptr<DeletionState> state, QPointer<DialogRoute> route, MenuListController* cart,
                            QString orderId, DeleteOrderOptions options)
{
    QString failure;
    try {
        auto deletion = OrderDeleteService::onYes(route, cart, orderId, std::move(options));
        (void)co_await std::move(deletion);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!failure.isEmpty()) {
        // The box stays for another try.
        qDebug().noquote() << QStringLiteral("[ORDER-DELETE] Error in onYes: ") + failure;
        Utils::showErrorToast(QStringLiteral("An error occurred. Please try again."));
        setBusy(route, false);
    }
    state->running = false;
}

QCoro::Task<> printMovedFor(MenuListController* menu) { co_await menu->printMovedToOrdersKot(); }

// The optimistic removal: every entry of the order leaves the open-order list at once.
void removeFromOpenOrders(TableController* tables, const QString& orderId)
{
    if (!tables)
        return;
    const OrderRows before = tables->openOrders.get();
    OrderRows after;
    for (const OrderRow& row : before)
        if (row.value(QStringLiteral("orderId")).toString() != orderId)
            after << row;
    tables->openOrders.set(after);
    qDebug().noquote() << QStringLiteral("[ORDER-DELETE] Optimistic UI: removed order from list (before=%1, after=%2)")
                              .arg(before.size())
                              .arg(after.size());
}

}  // namespace

bool mayDeleteOrders() { return DrawerAccess::currentAllowsAction(ActionPermission::deleteOrder); }

QString deleteRefusedText() { return QStringLiteral("You do not have permission to delete orders."); }

DeleteOrderOptions DeleteOrderOptions::forOrderScreen(MenuListController& cart)
{
    DeleteOrderOptions options;
    // The cart lives as long as the till.
    MenuListController* menu = &cart;
    options.onConfirmed = [menu] { return printMovedFor(menu); };
    return options;
}

QCoro::Task<bool> OrderDeleteService::deleteOrder(MenuListController& cart, QString orderId, QString cancelNote,
                                                  bool printDeletedKot, bool showToast)
{
    const std::shared_ptr<cartport::OrderSyncPort> sync = cart.ports().orderSync;
    if (!sync) {
        AppErrors::report(QStringLiteral("The order sync is not connected"), {}, QStringLiteral("OrderDeleteService.deleteOrder"),
                          ErrorSeverity::recoverable);
        if (showToast)
            Utils::showErrorToast(QStringLiteral("Failed to delete order. Please try again."));
        co_return false;
    }
    // The cancel writes the status log with the note, prints the order-deleted ticket and shows
    // its own toast, "Failed to delete order. Please try again." included.
    auto cancel = sync->cancelOrder(orderId, cancelNote, printDeletedKot, showToast);
    const DbResult<bool> done = co_await std::move(cancel);
    co_return done && *done;
}

QCoro::Task<bool> OrderDeleteService::onYes(QPointer<DialogRoute> route, MenuListController* cart, QString orderId,
                                            DeleteOrderOptions options)
{
    if (orderId.isEmpty() || !cart)
        co_return false;
    // The right is checked again at the moment of deleting: a box left open across a sign-out
    // deletes nothing.
    if (!mayDeleteOrders()) {
        Utils::showErrorToast(deleteRefusedText());
        if (route)
            route->dismiss();
        co_return false;
    }
    setBusy(route, true);
    MenuListController& menu = *cart;
    qDebug().noquote() << QStringLiteral("[ORDER-DELETE] User confirmed. cancelNote=\"%1\"")
                              .arg(menu.cancelNoteController.text().trimmed().isEmpty()
                                       ? QStringLiteral("(empty)")
                                       : menu.cancelNoteController.text().trimmed());
    removeFromOpenOrders(options.removeFromList, orderId);
    const QString note = menu.cancelNoteController.text().trimmed();
    if (options.onConfirmed) {
        QString failure;
        try {
            auto confirmed = options.onConfirmed();
            co_await std::move(confirmed);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            qDebug().noquote() << QStringLiteral("[ORDER-DELETE] onConfirmed failed (delete continues): ") + failure;
    }
    auto deletion = deleteOrder(menu, orderId, note);
    const bool cancelled = co_await std::move(deletion);
    if (options.afterDelete) {
        // The caller refreshes after the box has gone, whatever the deletion answered.
        if (route)
            route->closeWith(cancelled);
        QTimer::singleShot(0, [after = options.afterDelete, cancelled] { after(cancelled); });
        co_return cancelled;
    }
    if (!cancelled) {
        setBusy(route, false);
        co_return false;
    }
    if (route)
        route->closeWith(true);
    // After the box has gone: the home screen.
    QTimer::singleShot(0, [] { leaveToHome(); });
    co_return true;
}

DialogRoute* OrderDeleteService::showDeleteConfirmation(QWidget* screen, MenuListController& cart, const QString& orderId,
                                                       DeleteOrderOptions options)
{
    if (!screen || orderId.isEmpty())
        return nullptr;
    if (!mayDeleteOrders()) {
        Utils::showErrorToast(deleteRefusedText());
        return nullptr;
    }
    qDebug().noquote() << QStringLiteral("[ORDER-DELETE] orderId=") + orderId;
    qDebug().noquote() << QStringLiteral("[ORDER-DELETE] dialogTitle=") + options.title;
    // One box serves every screen, under the title the screen asks its question with.
    qDebug().noquote() << QStringLiteral("[ORDER-DELETE] usePOSDialog1=%1, removeFromList=%2")
                              .arg(options.titled ? QStringLiteral("true") : QStringLiteral("false"),
                                   options.removeFromList ? QStringLiteral("true") : QStringLiteral("false"));
    MenuListController& menu = cart;
    menu.cancelNoteController.clear();
    auto state = std::make_shared<DeletionState>();
    auto routeHolder = std::make_shared<QPointer<DialogRoute>>();

    // The shared deletion box under the screen's own question ("Delete this order?" on the order
    // screen, whether items remain on the home screen's, "Delete Order" on the phone's), the
    // cancellation note bound to the cart's note field, "Cancel" and "OK"; OK spins while the
    // deletion runs, which nothing can close.
    const QString title = options.title;
    DialogRoute* route = Utils::showCommonPOSDialog(
        screen, &menu.cancelNoteController,
        [routeHolder, state](DialogRoute&) {
            if (*routeHolder && !state->running)
                (*routeHolder)->dismiss();
        },
        [routeHolder, state, cart = &cart, orderId, options](DialogRoute&) {
            if (!*routeHolder || state->running)
                return;
            state->running = true;
            auto task = deleteFromBox(state, *routeHolder, cart, orderId, options);
            Q_UNUSED(task);
        },
        title);
    *routeHolder = route;
    return route;
}

}  // namespace tabrune::order_entry
