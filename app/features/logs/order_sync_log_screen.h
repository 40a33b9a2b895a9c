#pragma once
// The order-sync log tab: the orders and order lines that failed to reach the back office (or to
// come back from it), newest first failure first, 100 at a time, with a search, a status filter,
// the counts of stuck and of not yet uploaded entries, and a detail dialog per entry. It reads
// only; nothing on it changes an entry.

#include "domain/entities/logs/order_sync_failure_log.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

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
    static OrderSyncLogSource local();
};

class OrderSyncLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    explicit OrderSyncLogScreen(OrderSyncLogSource source = OrderSyncLogSource::local(), QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    void setStatusFilter(std::optional<OrderStuckStatus> status);
    void setSearch(const QString& text);

    const std::vector<OrderSyncFailureLog>& rows() const { return rows_; }
    bool loading() const { return loading_; }
    bool hasMore() const { return hasMore_; }
    qint64 stuckCount() const { return stuck_; }
    qint64 notSyncedCount() const { return notSynced_; }
    QListWidget* list() const { return list_; }

    // The detail dialog of one entry, over the window of `context`.
    static void openDetail(const OrderSyncFailureLog& log, QWidget* context, const QString& currencySymbol = QString());
    // The entry as plain text (what "Copy" puts on the clipboard).
    static QString copyText(const OrderSyncFailureLog& log);

private:
    void showRows();
    void showCounts();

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
    QLabel* counts_ = nullptr;
    QToolButton* reload_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QTimer* debounce_ = nullptr;
    std::vector<QPushButton*> chips_;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
};

}  // namespace tabrune::logs
