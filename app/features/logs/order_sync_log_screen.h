#pragma once
// The order-sync log tab: the orders and order lines that failed to reach the back office (or to
// come back from it), newest first failure first, 100 at a time, with a search, a status filter,
// the counts of stuck and of not yet uploaded entries, and a detail dialog per entry. It reads
// only; nothing on it changes an entry.

#include "features/logs/order_sync_log_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace tabrune {
class ClockTimer;
class MenuListController;
}

namespace tabrune::logs {

using records::logs::OrderStuckStatus;
using records::logs::OrderSyncFailureLog;

class OrderSyncLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = OrderSyncLogController::kPage;
    // A list item's entry (its index in rows()) and its key ("order-sync-log-row-" and the log id).
    static constexpr int kEntryRole = Qt::UserRole;
    static constexpr int kKeyRole = Qt::UserRole + 1;
    // The pause in typing after which the search runs.
    static constexpr qint64 kSearchPauseMs = 350;
    explicit OrderSyncLogScreen(OrderSyncLogSource source, QWidget* parent = nullptr);
    ~OrderSyncLogScreen() override;

    OrderSyncLogController& controller() const { return *controller_; }
    QCoro::Task<> load() { return controller_->load(); }
    QCoro::Task<> loadMore() { return controller_->loadMore(); }
    void setStatusFilter(std::optional<OrderStuckStatus> status);
    void setSearch(const QString& text);
    // Drops the status filter and the search with one load.
    void clearFilters();
    bool isFiltered() const { return controller_->isFiltered(); }

    const std::vector<OrderSyncFailureLog>& rows() const { return controller_->rows(); }
    bool loading() const { return controller_->loading.get(); }
    bool hasMore() const { return controller_->hasMore.get(); }
    qint64 stuckCount() const { return controller_->stuckCount.get(); }
    qint64 notSyncedCount() const { return controller_->notSyncedCount.get(); }
    QString search() const { return controller_->search.get(); }
    QListWidget* list() const { return list_; }
    // The entries shown in the list (its last item is the footer).
    int rowCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSearchChanged();
    void openDetail(const OrderSyncFailureLog& log);
    void showRows();
    void showCounts();
    void showFilters();
    void showLoading();
    void showFooter();
    void addRow(int index);
    QWidget* listHeader();

    OrderSyncLogController* controller_;  // the screen's own, built afresh with it
    QLabel* stuckLabel_ = nullptr;
    QLabel* notSyncedLabel_ = nullptr;
    QToolButton* reload_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    std::unique_ptr<ClockTimer> searchPause_;
    std::vector<QPushButton*> chips_;
    QPushButton* clearAll_ = nullptr;
    QWidget* listHeader_ = nullptr;
    QListWidget* list_ = nullptr;
    QListWidgetItem* footer_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* firstLoad_ = nullptr;  // the spinner of a load with no rows to show yet
};

}  // namespace tabrune::logs
