/*
 * Pages through the log over an asynchronous source and publishes the result as observable values.
 * A load takes the first page and then the counts, and swaps both in together once they have
 * arrived; further pages are added at the end of the same rows. Both kinds of request check a
 * generation number that only a load raises, so an answer is dropped if a load has begun since it
 * was asked for. Changing the search or the filter stores the new value first and then loads,
 * because the load reads both.
 */
#include "features/logs/order_sync_log_controller.h"

#include "core/errors/app_errors.h"
#include "data/sync/order_sync_failure_log_service.h"
#include "features/cart/menu_list_controller.h"

#include <QPointer>

namespace tabrune::logs {

namespace {

QCoro::Task<std::vector<OrderSyncFailureLog>> localPage(QString search, std::optional<OrderStuckStatus> status, int offset)
{
    auto reading = data::OrderSyncFailureLogService().recent(std::move(search), status, offset);
    co_return co_await std::move(reading);
}

QCoro::Task<std::pair<qint64, qint64>> localCounts()
{
    data::OrderSyncFailureLogService log;
    auto counting = log.stuckCount();
    const qint64 stuck = co_await std::move(counting);
    auto countingUnsent = log.pendingUploadCount();
    const auto unsent = co_await std::move(countingUnsent);
    // A failed count of unsent entries is reported and passed on as 0, so the stuck count still
    // reaches the screen.
    if (!unsent)
        AppErrors::report(unsent.error().message, {}, QStringLiteral("OrderSyncLogController.load"), ErrorSeverity::recoverable);
    co_return std::make_pair(stuck, unsent ? *unsent : 0);
}

}  // namespace

OrderSyncLogSource OrderSyncLogSource::local(const MenuListController& cart)
{
    OrderSyncLogSource s;
    s.page = &localPage;
    s.counts = &localCounts;
    // Holds a pointer to the cart controller, which must outlive this source.
    s.currencySymbol = [cart = &cart] { return cart->currencySymbol.get(); };
    return s;
}

OrderSyncLogController::OrderSyncLogController(OrderSyncLogSource source, QObject* parent)
    : QObject(parent), source_(std::move(source))
{
}

QCoro::Task<> OrderSyncLogController::load()
{
    QPointer<OrderSyncLogController> self(this);
    const int generation = ++generation_;
    hasMore.set(true);
    loading.set(true);
    auto paging = source_.page(search.get(), statusFilter.get(), 0);
    std::vector<OrderSyncFailureLog> page = co_await std::move(paging);
    // Example: a filter change raises the generation from 1 to 2 while the first answer is
    // awaited; the first load then sees 1 != 2 and leaves without touching loading, which is left
    // to the newer load. The pointer self is tested first, as generation_ belongs to an object
    // that may be gone.
    if (!self || generation != generation_)
        co_return;  // a newer load (another filter or search) replaces this one
    auto counting = source_.counts();
    const std::pair<qint64, qint64> counts = co_await std::move(counting);
    if (!self || generation != generation_)
        co_return;
    // A full page means there may be more. Of 250 entries the third page brings 50 and ends the
    // paging; of exactly 200 it brings none and does the same.
    hasMore.set(static_cast<int>(page.size()) == kPage);
    rows_ = std::move(page);
    stuckCount.set(counts.first);
    notSyncedCount.set(counts.second);
    // Ending the load is what shows the new rows.
    if (!loading.set(false))
        loading.refresh();
}

QCoro::Task<> OrderSyncLogController::loadMore()
{
    if (loading.get() || loadingMore.get() || !hasMore.get())
        co_return;
    QPointer<OrderSyncLogController> self(this);
    const int generation = generation_;
    loadingMore.set(true);
    auto paging = source_.page(search.get(), statusFilter.get(), static_cast<int>(rows_.size()));
    std::vector<OrderSyncFailureLog> page = co_await std::move(paging);
    if (!self)
        co_return;
    if (generation == generation_) {
        // Set before loadingMore is cleared below, because the screen's footer listens to that and
        // reads hasMore.
        hasMore.set(static_cast<int>(page.size()) == kPage);
        const int from = static_cast<int>(rows_.size());
        for (auto& row : page)
            rows_.push_back(std::move(row));
        Q_EMIT appended(from);
    }
    // Cleared for a dropped page too, or no further page could start.
    loadingMore.set(false);
}

QCoro::Task<> OrderSyncLogController::setSearch(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == search.get())
        co_return;
    search.set(trimmed);
    co_await load();
}

QCoro::Task<> OrderSyncLogController::setStatus(std::optional<OrderStuckStatus> status)
{
    if (status == statusFilter.get())
        co_return;
    statusFilter.set(status);
    co_await load();
}

QCoro::Task<> OrderSyncLogController::clearFilters()
{
    if (!isFiltered())
        co_return;
    // One load for both: the search is dropped before the filter is heard of.
    search.set(QString());
    statusFilter.set(std::nullopt);
    co_await load();
}

}  // namespace tabrune::logs
