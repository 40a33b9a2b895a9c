#include "features/card_payment_log/payment_log_controller.h"

#include "core/errors/app_errors.h"

namespace tabrune::paymentlog {

PaymentLogController::PaymentLogController(PaymentLogService& service, QObject* parent) : QObject(parent), service_(service) {}

PaymentLogController::~PaymentLogController() { *alive_ = false; }

QCoro::Task<> PaymentLogController::load()
{
    const std::shared_ptr<bool> alive = alive_;
    const quint64 generation = ++generation_;
    loading_ = true;
    Q_EMIT changed();
    auto reading = service_.recent(gateway_, search_, status_, 0);
    std::vector<PaymentTransactionLog> page = co_await std::move(reading);
    if (!*alive || generation != generation_)
        co_return;
    hasMore_ = static_cast<int>(page.size()) == PaymentLogService::kPageSize;
    logs_ = std::move(page);
    Q_EMIT changed();
    auto counting = service_.pendingCount();
    const DbResult<qint64> count = co_await std::move(counting);
    if (!*alive || generation != generation_)
        co_return;
    if (count)
        unsynced_ = *count;
    else
        AppErrors::report(count.error().message, {}, QStringLiteral("PaymentLogService.pendingCount"), ErrorSeverity::recoverable);
    loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<> PaymentLogController::loadMore()
{
    if (!hasMore_ || loadingMore_ || loading_)
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    const quint64 generation = generation_;
    loadingMore_ = true;
    Q_EMIT changed();
    auto reading = service_.recent(gateway_, search_, status_, static_cast<int>(logs_.size()));
    std::vector<PaymentTransactionLog> page = co_await std::move(reading);
    if (!*alive)
        co_return;
    loadingMore_ = false;
    if (generation == generation_) {
        hasMore_ = static_cast<int>(page.size()) == PaymentLogService::kPageSize;
        logs_.insert(logs_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    }
    Q_EMIT changed();
}

QCoro::Task<> PaymentLogController::setSearch(QString text)
{
    text = text.trimmed();
    if (text == search_)
        co_return;
    search_ = text;
    co_await load();
}

QCoro::Task<> PaymentLogController::setGateway(std::optional<PaymentGateway> gateway)
{
    if (gateway == gateway_)
        co_return;
    gateway_ = gateway;
    co_await load();
}

QCoro::Task<> PaymentLogController::setStatus(std::optional<PaymentLogStatusFilter> status)
{
    if (status == status_)
        co_return;
    status_ = status;
    co_await load();
}

QCoro::Task<> PaymentLogController::clearFilters()
{
    if (!isFiltered())
        co_return;
    gateway_.reset();
    status_.reset();
    search_.clear();
    co_await load();
}

}  // namespace tabrune::paymentlog
