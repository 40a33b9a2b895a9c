/*
 * Builds the logs hub and swaps log screens in and out below its tab row. `tillScreens` binds the
 * cart, payment log, upload worker and print queue into a factory, which the hub keeps and calls
 * for a tab's widget. The constructor lays out the bar, the tabs and an empty body, then opens the
 * first tab through `select`, the same path a click takes. One log screen is alive in the hub's
 * layout at a time: `select` retires the old one before it asks the factory for the next.
 */
#include "features/logs/logs_screen.h"

#include "core/database/database_helper.h"
#include "core/navigation/navigator.h"
#include "features/logs/account_log_screen.h"
#include "features/logs/cash_up_log_screen.h"
#include "features/logs/firebase_log_screen.h"
#include "features/logs/kds_log_widgets.h"
#include "features/logs/order_outbox_screen.h"
#include "features/logs/order_sync_log_screen.h"
#include "features/logs/payment_log_widgets.h"
#include "features/logs/refund_log_screen.h"
#include "features/cart/menu_list_controller.h"
#include "features/print_log/printer_history.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dimen.h"
#include "shared/ui/top_bars.h"
#include "shared/widgets/plain_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::logs {

// Returns a new widget without a parent, so the caller must give it one; `select` does so by
// adding it to the body's layout.
QWidget* LogsScreen::screenFor(const MenuListController& cart, LogTab tab, paymentlog::PaymentLogService& paymentLog,
                              order_sync::OrderSyncWorker* outbox, kitchen::PrintQueueManager* printQueue)
{
    // Captures the cart's address and reads the symbol at call time, so a currency changed later
    // is picked up at the next read. The cart must therefore outlive the screens that hold this
    // getter.
    const auto currencySymbol = [cart = &cart] { return cart->currencySymbol.get(); };
    switch (tab) {
    case LogTab::account:
        return new AccountLogScreen(nullptr, currencySymbol);
    case LogTab::firebase:
        return new FirebaseLogScreen();
    case LogTab::orderSync:
        return new OrderSyncLogScreen(OrderSyncLogSource::local(cart));
    case LogTab::orderOutbox:
        return new OrderOutboxScreen(OrderOutboxSource::local(cart, outbox));
    case LogTab::refund:
        return new RefundLogScreen();
    case LogTab::kds:
        return new KdsLogScreen(kdslog::KdsSendLog(DatabaseHelper::instance(), [cart = &cart] { return cart; }));
    case LogTab::cashUp:
        return new CashUpLogScreen(nullptr, currencySymbol);
    case LogTab::payment:
        return new PaymentLogScreen(paymentLog, currencySymbol);
    case LogTab::printer: {
        auto* screen = new printlog::PrinterHistoryScreen(data::PrintJobRepository(DatabaseHelper::instance()), printQueue);
        // Asked through the cart on each call rather than copied now. A store without the setting
        // counts as false.
        screen->controller().showInvoiceNumber = [cart = &cart] {
            return cart->restaurantDetail.get().showYearInvoiceNumber.value_or(false);
        };
        return screen;
    }
    // Catches any tab without a case above, so a new `LogTab` value yields a page with its label
    // instead of a null widget.
    default:
        return new RoutePlaceholderPage(logTabLabel(tab));
    }
}

LogsScreen::TabScreen LogsScreen::tillScreens(const MenuListController& cart, paymentlog::PaymentLogService& paymentLog,
                                              order_sync::OrderSyncWorker* outbox, kitchen::PrintQueueManager* printQueue)
{
    // The pointers in the closure are used at every tab change, not just now, so the cart and the
    // payment log service must live as long as the returned function does.
    return [cart = &cart, log = &paymentLog, outbox, printQueue](LogTab tab) {
        return screenFor(*cart, tab, *log, outbox, printQueue);
    };
}

// The parameter `screenFor` hides the static method of that name here, so the hub uses whatever
// factory it is given. The tab list is read once; a change in what is available shows only in a
// newly built hub.
LogsScreen::LogsScreen(TabScreen screenFor, std::function<void(QWidget*)> openMenu, QWidget* parent)
    : QWidget(parent), screenFor_(std::move(screenFor)),
      tabs_(available())
{
    setObjectName(QStringLiteral("logs"));
    // Without the auto fill a plain widget would not paint the window colour set in the palette
    // below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: the drawer's menu button, the title and a close control.
    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background: white;"));
    bar->setMinimumHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(openMenu ? 4 : 16, 4, 8, 4);
    if (openMenu) {
        const QColor ink = QColor::fromRgba(AppColor::darkText);
        // The icon at 5 % of the screen height, 2 % of its width before the title.
        const int side = std::clamp(Dimen::dynamicScreenHeight() * 5 / 100, 24, 40);
        // `side` is held between 24 and 40: a height of 600 gives 30, 1080 would give 54 and is
        // cut to 40, and 400 would give 20 and is raised to 24.
        auto* menu = Utils::iconButton("menu", side, ink, QStringLiteral("logs-menu"));
        menu->setToolTip(QStringLiteral("Menu"));
        menu->setAccessibleName(QStringLiteral("Menu"));
        // `openMenu` is moved into the handler, so nothing after this line may test or call the
        // parameter; the left margin above has already used it.
        connect(menu, &QToolButton::clicked, this, [this, openMenu = std::move(openMenu)] { openMenu(this); });
        barRow->addWidget(menu);
        // The row's own spacing is taken off the 2 %: a width of 1280 gives 25, less a spacing of
        // 6 leaves 19. Narrow screens keep at least 4.
        barRow->addSpacing(std::max(4, Dimen::dynamicScreenWidth() * 2 / 100 - barRow->spacing()));
    }
    auto* title = new QLabel(QStringLiteral("Logs"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: %1;").arg(AppColor::css(QColor::fromRgba(AppColor::darkText))));
    barRow->addWidget(title);
    barRow->addStretch(1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("logs-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(48, 48);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 22px; }"));
    connect(close, &QToolButton::clicked, this, [] {
        if (Navigator* nav = Navigator::instance())
            nav->pop();
    });
    barRow->addWidget(close);
    column->addWidget(bar);

    // Tab bar: scrolls sideways when wider than the screen.
    auto* strip = new QWidget;
    strip->setStyleSheet(QStringLiteral("background: white;"));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 0, 8, 0);
    stripRow->setSpacing(4);
    // Each pass adds one button, so `buttons_[i]` belongs to `tabs_[i]`. `select` and
    // `restyleTabs` rely on that shared index; neither list may be reordered or filtered alone.
    for (LogTab tab : tabs_) {
        auto* button = new QPushButton(logTabLabel(tab));
        button->setObjectName(QStringLiteral("logs-tab-") + logTabName(tab));
        button->setMinimumHeight(48);
        button->setCursor(Qt::PointingHandCursor);
        // A click on the open tab does nothing, which keeps its screen and scroll position.
        // Calling `select` directly with the same tab does rebuild it.
        connect(button, &QPushButton::clicked, this, [this, tab] {
            if (selected_ != tab)
                select(tab);
        });
        stripRow->addWidget(button);
        buttons_.push_back(button);
    }
    stripRow->addStretch(1);
    auto* tabScroll = new QScrollArea;
    tabScroll_ = tabScroll;
    tabScroll->setWidget(strip);
    tabScroll->setWidgetResizable(true);
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(tabScroll->viewport(), QScroller::LeftMouseButtonGesture);  // swiped sideways
    // Measured after the buttons are in, so that the fixed height covers them.
    tabScroll->setFixedHeight(strip->sizeHint().height());
    column->addWidget(tabScroll);

    auto* body = new QWidget;
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);

    if (tabs_.empty()) {
        auto* none = new QLabel(QStringLiteral("No logs are available on this device"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: grey; font-size: 16px;"));
        body_->addWidget(none);
    } else {
        // Must stay last: `select` uses `body_`, `tabScroll_` and the finished `buttons_`.
        select(tabs_.front());
    }
}

void LogsScreen::select(LogTab tab)
{
    selected_ = tab;
    if (current_) {
        // The old tab's screen goes at once, also from the layout, before the new one is shown.
        current_->hide();
        body_->removeWidget(current_);
        // Deletion waits for the event loop, so a handler of the old screen that is still running
        // can return first.
        current_->deleteLater();
    }
    // The factory must hand out a fresh widget each time, because the previous one is already due
    // for deletion.
    current_ = screenFor_(tab);
    body_->addWidget(current_);
    restyleTabs();
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i] == tab) {
            // The timer below may fire after the button is gone, hence the guarded pointer;
            // passing `this` as the timer's context drops the call if the hub itself goes.
            QPointer<QPushButton> button(buttons_[i]);
            tabScroll_->ensureWidgetVisible(button, 24, 0);
            QTimer::singleShot(0, this, [this, button] {  // again once the strip has its size
                if (button)
                    tabScroll_->ensureWidgetVisible(button, 24, 0);
            });
        }
}

void LogsScreen::restyleTabs()
{
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // `selected_` is optional and equals no tab while it is empty, so every button would then
        // be drawn as unselected.
        const bool on = selected_ == tabs_[i];
        buttons_[i]->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 0 14px; font-weight: bold; font-size: 15px; color: %1;"
                           " border-bottom: 3px solid %2; background: white; }")
                .arg(on ? QStringLiteral("#212121") : QStringLiteral("#9E9E9E"), on ? QStringLiteral("#212121") : QStringLiteral("white")));
    }
}

}  // namespace tabrune::logs
