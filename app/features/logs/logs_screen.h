#pragma once
// The logs hub: a row of tabs, one per log this till may see, and below them the chosen log's
// screen, built afresh (and so loaded again) whenever its tab is chosen. A log whose screen this
// build does not have shows a plain page naming it.

#include "features/logs/log_tabs.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tabrune::kitchen {
class PrintQueueManager;
}
namespace tabrune::order_sync {
class OrderSyncWorker;
}
namespace tabrune::paymentlog {
class PaymentLogService;
}
namespace tabrune {
class MenuListController;
}

namespace tabrune::logs {

class LogsScreen : public QWidget {
    Q_OBJECT
public:
    using TabScreen = std::function<QWidget*(LogTab)>;
    // `screenFor` builds a tab's screen (the till's own: `tillScreens`); `openMenu` opens the
    // navigation drawer over the hub (no menu button without it).
    explicit LogsScreen(TabScreen screenFor, std::function<void(QWidget*)> openMenu = {}, QWidget* parent = nullptr);

    std::optional<LogTab> selected() const { return selected_; }
    void select(LogTab tab);
    QWidget* tabScreen() const { return current_; }

    // The till's screen of a log (a plain page for a log whose screen is not in this build), with
    // the store's currency and settings read from `cart`; the payment log's reads `paymentLog`, the
    // outbox tab shows `outbox`'s runs and starts its uploads, the printer log reprints a failed
    // kitchen ticket on `printQueue`.
    static QWidget* screenFor(const MenuListController& cart, LogTab tab, paymentlog::PaymentLogService& paymentLog,
                              order_sync::OrderSyncWorker* outbox = nullptr, kitchen::PrintQueueManager* printQueue = nullptr);
    // The till's screens of its logs, each as `screenFor` builds it.
    static TabScreen tillScreens(const MenuListController& cart, paymentlog::PaymentLogService& paymentLog,
                                 order_sync::OrderSyncWorker* outbox, kitchen::PrintQueueManager* printQueue = nullptr);

private:
    void restyleTabs();

    TabScreen screenFor_;
    std::vector<LogTab> tabs_;
    std::vector<QPushButton*> buttons_;
    std::optional<LogTab> selected_;
    QVBoxLayout* body_ = nullptr;
    QScrollArea* tabScroll_ = nullptr;
    QPointer<QWidget> current_;
};

}  // namespace tabrune::logs
