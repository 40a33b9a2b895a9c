#pragma once
// What the order-sync log tab shows and how it pages: the entries of the log, newest first
// failure first, 100 at a time, under a search and a status filter, with the counts of stuck and
// of not yet uploaded entries over the whole log. The tab builds a fresh one each time it opens.

#include "core/reactive/observable.h"
#include "domain/entities/logs/order_sync_failure_log.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tabrune {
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

class OrderSyncLogController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPage = 100;

    explicit OrderSyncLogController(OrderSyncLogSource source, QObject* parent = nullptr);

    // The entries shown; a full load replaces them (heard through `loading` ending), a further
    // page is appended (heard through `appended`).
    const std::vector<OrderSyncFailureLog>& rows() const { return rows_; }
    Observable<std::optional<OrderStuckStatus>> statusFilter;
    Observable<QString> search;  // the search in force, trimmed
    Observable<bool> loading{true};
    Observable<bool> loadingMore{false};
    Observable<qint64> stuckCount{0};
    Observable<qint64> notSyncedCount{0};
    Observable<bool> hasMore{true};

    // The first page and both counts again; a newer load supersedes one still running.
    QCoro::Task<> load();
    // The next page, unless a load or another page is running or the last page was short.
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString text);
    QCoro::Task<> setStatus(std::optional<OrderStuckStatus> status);
    // Drops the status filter and the search with one load.
    QCoro::Task<> clearFilters();
    bool isFiltered() const { return statusFilter.get().has_value() || !search.get().isEmpty(); }

    QString currencySymbol() const { return source_.currencySymbol ? source_.currencySymbol() : QString(); }

Q_SIGNALS:
    // Entries from index `from` on were appended by a further page.
    void appended(int from);

private:
    OrderSyncLogSource source_;
    std::vector<OrderSyncFailureLog> rows_;
    int generation_ = 0;
};

}  // namespace tabrune::logs
