#pragma once
// The order-sync log tab: the orders and order lines that failed to reach the back office (or to
// come back from it), newest first failure first, 100 at a time, with a search, a status filter,
// the counts of stuck and of not yet uploaded entries, and a detail dialog per entry. It reads
// only; nothing on it changes an entry.

#include "domain/entities/logs/order_sync_failure_log.h"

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

struct OrderSyncLogSource {
    // One page of at most 100 entries.
    std::function<QCoro::Task<std::vector<OrderSyncFailureLog>>(QString search, std::optional<OrderStuckStatus> status,
                                                                int offset)>
        page;
    // {stuck, not yet uploaded} over the whole log.
    std::function<QCoro::Task<std::pair<qint64, qint64>>()> counts;
    // The currency symbol put before an order's total in the detail dialog.
    std::function<QString()> currencySymbol;
    // This till's log, with the store's currency read from `cart`.
    static OrderSyncLogSource local(const MenuListController& cart);
};

class OrderSyncLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    // A list item's entry (its index in rows()) and its key ("order-sync-log-row-" and the log id).
    static constexpr int kEntryRole = Qt::UserRole;
    static constexpr int kKeyRole = Qt::UserRole + 1;
    // The pause in typing after which the search runs.
    static constexpr qint64 kSearchPauseMs = 350;
    explicit OrderSyncLogScreen(OrderSyncLogSource source, QWidget* parent = nullptr);
    ~OrderSyncLogScreen() override;

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    void setStatusFilter(std::optional<OrderStuckStatus> status);
    void setSearch(const QString& text);
    // Drops the status filter and the search with one load.
    void clearFilters();
    bool isFiltered() const { return status_.has_value() || !search_.isEmpty(); }

    const std::vector<OrderSyncFailureLog>& rows() const { return rows_; }
    bool loading() const { return loading_; }
    bool hasMore() const { return hasMore_; }
    qint64 stuckCount() const { return stuck_; }
    qint64 notSyncedCount() const { return notSynced_; }
    QString search() const { return search_; }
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
    void showFooter();
    void addRow(int index);
    QWidget* listHeader();

    OrderSyncLogSource source_;
    std::vector<OrderSyncFailureLog> rows_;
    std::optional<OrderStuckStatus> status_;
    QString search_;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool hasMore_ = true;
    qint64 stuck_ = 0;
    qint64 notSynced_ = 0;
    int generation_ = 0;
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
};

}  // namespace tabrune::logs
