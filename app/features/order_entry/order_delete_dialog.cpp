#include "features/order_entry/order_delete_dialog.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "data/repositories/order_entry_repository.h"
#include "features/menu/menu_list_controller.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QPushButton>
#include <QTimer>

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

void setButtonsEnabled(DialogRoute* route, bool enabled)
{
    if (!route)
        return;
    for (QPushButton* button : route->findChildren<QPushButton*>())
        button->setEnabled(enabled);
}

// One deletion at a time per box.
struct DeletionState {
    bool running = false;
};

QCoro::Task<> deleteFromBox(std::shared_ptr<DeletionState> state, QPointer<DialogRoute> route, QString orderId);

}  // namespace

QCoro::Task<bool> runOrderDeletion(QPointer<DialogRoute> route, QString orderId)
{
    if (orderId.isEmpty())
        co_return false;
    setButtonsEnabled(route, false);
    MenuListController& menu = MenuListController::shared();
    const QString note = menu.cancelNoteController.text().trimmed();
    const QString employee = menu.employeeUuid.get();
    const std::shared_ptr<cartport::OrderSyncPort> sync = menu.ports().orderSync;
    // The tickets of orders that took lines moved out of this one print before it goes; a
    // failure there does not stop the deletion.
    auto moved = menu.printMovedToOrdersKot();
    co_await std::move(moved);
    auto log = data::OrderEntryRepository::instance().insertOrderStatusLog(
        orderId, QStringLiteral("orderDelete"), false, note.isEmpty() ? std::nullopt : std::optional<QString>(note),
        employee.isEmpty() ? std::nullopt : std::optional<QString>(employee));
    const DbStatus logged = co_await std::move(log);
    if (!logged)
        AppErrors::report(logged.error().message, {}, QStringLiteral("OrderDeleteService.statusLog"), ErrorSeverity::recoverable);
    DbResult<bool> cancelled = DbError{0, QStringLiteral("The order sync is not connected")};
    if (sync) {
        auto cancel = sync->cancelOrder(orderId, true, true);
        cancelled = co_await std::move(cancel);
    }
    if (!cancelled || !*cancelled) {
        if (!cancelled)
            AppErrors::report(cancelled.error().message, {}, QStringLiteral("OrderDeleteService.deleteOrder"),
                              ErrorSeverity::recoverable);
        Utils::showToast(QStringLiteral("Failed to delete order. Please try again."));
        setButtonsEnabled(route, true);
        co_return false;
    }
    if (route)
        route->closeWith(true);
    // After the box has gone: the home screen.
    QTimer::singleShot(0, [] { leaveToHome(); });
    co_return true;
}

namespace {

QCoro::Task<> deleteFromBox(std::shared_ptr<DeletionState> state, QPointer<DialogRoute> route, QString orderId)
{
    auto deletion = runOrderDeletion(route, orderId);
    (void)co_await std::move(deletion);
    state->running = false;
}

}  // namespace

DialogRoute* showDeleteOrderConfirmation(QWidget* screen, const QString& orderId)
{
    if (!screen || orderId.isEmpty())
        return nullptr;
    MenuListController& menu = MenuListController::shared();
    menu.cancelNoteController.clear();
    auto state = std::make_shared<DeletionState>();
    return Utils::showCommonPOSDialog(
        screen, &menu.cancelNoteController,
        [state](DialogRoute& route) {
            if (!state->running)
                route.dismiss();
        },
        [state, orderId](DialogRoute& route) {
            if (state->running)
                return;
            state->running = true;
            auto task = deleteFromBox(state, QPointer<DialogRoute>(&route), orderId);
            Q_UNUSED(task);
        });
}

}  // namespace tabrune::order_entry
