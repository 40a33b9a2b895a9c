#include "features/order_entry/order_delete_dialog.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "data/repositories/order_entry_repository.h"
#include "features/menu/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/toasts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::order_entry {

namespace {

QPushButton* button(const QString& text, const QColor& fill, const QColor& ink)
{
    auto* b = new QPushButton(text);
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %1;border-radius:8px;font-size:16px;"
                                    "font-weight:600;padding:0 16px;}QPushButton:disabled{background:#BDBDBD;border-color:#BDBDBD;}")
                         .arg(AppColor::css(fill), AppColor::css(ink)));
    return b;
}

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

}  // namespace

DeleteOrderPanel::DeleteOrderPanel(QString orderId, bool phone) : orderId_(std::move(orderId))
{
    setObjectName(QStringLiteral("deleteOrderDialog"));
    auto* panel = new DialogPanel(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    const int width = std::min(Dimen::dynamicScreenWidth() - 24, phone ? 360 : 440);
    panel->setFixedWidth(width);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Delete this order?"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:#212121;"));
    column->addWidget(title);
    MenuListController& menu = MenuListController::shared();
    menu.cancelNoteController.clear();
    QWidget* note = Utils::customTextField(&menu.cancelNoteController, QColor(0xF5, 0xF5, 0xF5), width - 40);
    note->setObjectName(QStringLiteral("cancelNote"));
    column->addWidget(note);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    cancel_ = button(QStringLiteral("Cancel"), Qt::white, QColor(0x42, 0x42, 0x42));
    cancel_->setStyleSheet(cancel_->styleSheet() + QStringLiteral("QPushButton{border-color:#424242;}"));
    ok_ = button(QStringLiteral("OK"), QColor(0xD3, 0x2F, 0x2F), Qt::white);
    ok_->setObjectName(QStringLiteral("confirmDelete"));
    row->addWidget(cancel_, 1);
    row->addWidget(ok_, 1);
    column->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            Q_EMIT cancelled();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
}

void DeleteOrderPanel::setBusy(bool busy)
{
    busy_ = busy;
    ok_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    ok_->setText(busy ? QStringLiteral("…") : QStringLiteral("OK"));
}

QCoro::Task<bool> DeleteOrderPanel::confirm()
{
    if (busy_ || orderId_.isEmpty())
        co_return false;
    QPointer<DeleteOrderPanel> self(this);
    setBusy(true);
    MenuListController& menu = MenuListController::shared();
    const QString orderId = orderId_;
    const QString note = menu.cancelNoteController.text().trimmed();
    // The tickets of orders that took lines moved out of this one print before it goes; a
    // failure there does not stop the deletion.
    auto moved = menu.printMovedToOrdersKot();
    co_await std::move(moved);
    auto log = data::OrderEntryRepository::instance().insertOrderStatusLog(
        orderId, QStringLiteral("orderDelete"), false, note.isEmpty() ? std::nullopt : std::optional<QString>(note),
        menu.employeeUuid.get().isEmpty() ? std::nullopt : std::optional<QString>(menu.employeeUuid.get()));
    const DbStatus logged = co_await std::move(log);
    if (!logged)
        AppErrors::report(logged.error().message, {}, QStringLiteral("OrderDeleteService.statusLog"), ErrorSeverity::recoverable);
    DbResult<bool> cancelled = DbError{0, QStringLiteral("The order sync is not connected")};
    if (const auto sync = menu.ports().orderSync) {
        auto cancel = sync->cancelOrder(orderId, true, true);
        cancelled = co_await std::move(cancel);
    }
    if (!cancelled || !*cancelled) {
        if (!cancelled)
            AppErrors::report(cancelled.error().message, {}, QStringLiteral("OrderDeleteService.deleteOrder"),
                              ErrorSeverity::recoverable);
        Utils::showToast(QStringLiteral("Failed to delete order. Please try again."));
        if (self)
            self->setBusy(false);
        co_return false;
    }
    if (self) {
        self->busy_ = false;
        Q_EMIT self->deleted();
    }
    co_return true;
}

DialogRoute* showDeleteOrderConfirmation(QWidget* screen, const QString& orderId)
{
    if (!screen || orderId.isEmpty())
        return nullptr;
    const bool phone = Navigator::instance() && Navigator::instance()->layout() == LayoutKind::Phone;
    auto* panel = new DeleteOrderPanel(orderId, phone);
    DialogRoute::Options options;
    options.barrierDismissible = false;
    options.canPop = false;
    options.insetHorizontal = 12;
    options.insetVertical = 12;
    QPointer<DialogRoute> route = DialogRoute::open(screen, panel, options);
    QObject::connect(panel, &DeleteOrderPanel::cancelled, route, [route] {
        if (route)
            route->dismiss();
    });
    QObject::connect(panel, &DeleteOrderPanel::deleted, route, [route] {
        if (route)
            route->closeWith(true);
        // After the dialog has gone: the home screen.
        QTimer::singleShot(0, [] { leaveToHome(); });
    });
    return route;
}

}  // namespace tabrune::order_entry
