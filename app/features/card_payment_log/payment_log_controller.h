#pragma once
// The state of the payment log screen: the gateway and status filters, the applied search, the
// transactions loaded so far (pages of 60, newest first) and how many the upload still owes the
// back office. Setters reload only on a change. A load that a later one overtook writes
// nothing, so the rows shown always belong to the latest filters.

#include "features/card_payment_log/payment_log_service.h"

#include <QObject>

#include <memory>

namespace tabrune::paymentlog {

class PaymentLogController : public QObject {
    Q_OBJECT
public:
    explicit PaymentLogController(PaymentLogService& service, QObject* parent = nullptr);
    ~PaymentLogController() override;

    const std::vector<PaymentTransactionLog>& logs() const { return logs_; }
    std::optional<PaymentGateway> gatewayFilter() const { return gateway_; }
    std::optional<PaymentLogStatusFilter> statusFilter() const { return status_; }
    QString searchText() const { return search_; }
    bool isLoading() const { return loading_; }
    bool isLoadingMore() const { return loadingMore_; }
    bool hasMore() const { return hasMore_; }
    qint64 unsyncedCount() const { return unsynced_; }
    bool isFiltered() const { return gateway_ || status_ || !search_.isEmpty(); }

    // The first page with the current filters, and the unsynced count.
    QCoro::Task<> load();
    // The next page, when one may exist and no load runs.
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString text);
    QCoro::Task<> setGateway(std::optional<PaymentGateway> gateway);
    QCoro::Task<> setStatus(std::optional<PaymentLogStatusFilter> status);
    QCoro::Task<> clearFilters();

signals:
    // Anything shown changed.
    void changed();

private:
    PaymentLogService& service_;
    std::vector<PaymentTransactionLog> logs_;
    std::optional<PaymentGateway> gateway_;
    std::optional<PaymentLogStatusFilter> status_;
    QString search_;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool hasMore_ = false;
    qint64 unsynced_ = 0;
    quint64 generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::paymentlog
