#pragma once
// The state of the KDS log screen: the filters chosen, the entries loaded so far (pages of 20,
// newest first, each continued after the last entry shown), the display addresses of the device
// filter, and the loading, paging and error flags. Setters reload only on a change; loads never
// throw: a failure ends in `error` and keeps the entries shown.

#include "core/database/database_helper.h"
#include "core/reactive/observable.h"
#include "features/kds_log/kds_send_log.h"

#include <QObject>

#include <memory>

namespace tabrune::kdslog {

class KdsLogController : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;

    explicit KdsLogController(KdsSendLog log, QObject* parent = nullptr);
    ~KdsLogController() override;

    Observable<std::vector<KdsLogEntry>> entries;
    Observable<QStringList> kdsIps;
    Observable<KdsLogStatusFilter> status{KdsLogStatusFilter::all};
    Observable<std::optional<KdsLogAction>> action;
    Observable<std::optional<QString>> kdsIp;
    Observable<HistoryTimeRange> timeRange{HistoryTimeRange::last1};
    Observable<QString> search;
    Observable<bool> loading{true};
    Observable<bool> loadingMore{false};
    Observable<bool> hasMore{false};
    Observable<std::optional<QString>> error;

    KdsLogFilter filter() const;
    bool isFiltered() const;

    QCoro::Task<> load();
    QCoro::Task<> refreshList();
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString text);
    QCoro::Task<> setTimeRange(HistoryTimeRange range);
    QCoro::Task<> setKdsIp(std::optional<QString> ip);
    QCoro::Task<> setAction(std::optional<KdsLogAction> value);
    QCoro::Task<> setStatus(KdsLogStatusFilter value);
    QCoro::Task<> clearFilters();

private:
    QCoro::Task<> loadIps();
    void report(const std::exception& error, const QString& what);

    KdsSendLog log_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::kdslog
