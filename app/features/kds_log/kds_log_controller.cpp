/*
 * Keeps the filters and the loaded pages of the send log and turns each change of a filter into a
 * new read. The setters write their observable and then run `refreshList`, which replaces the
 * entries; `loadMore` appends the page after the last one. Reads may end after the controller is
 * gone, so each holds its own copy of the log and of the `alive_` flag and checks the flag before
 * it touches a member.
 */
#include "features/kds_log/kds_log_controller.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"

namespace tabrune::kdslog {

KdsLogController::KdsLogController(KdsSendLog log, QObject* parent) : QObject(parent), log_(std::move(log)) {}

// Suspended reads share ownership of the flag, so they can still read it after this object is
// destroyed.
KdsLogController::~KdsLogController() { *alive_ = false; }

KdsLogFilter KdsLogController::filter() const
{
    KdsLogFilter f;
    f.status = status.get();
    f.action = action.get();
    f.kdsIp = kdsIp.get();
    const QString s = search.get().trimmed();
    if (!s.isEmpty())
        f.search = s;
    // The start of the window is worked out at each call and so moves with the clock: the last
    // hour is now minus 3,600,000 ms.
    if (const auto window = windowMsOf(timeRange.get()))
        f.sinceMs = Clock::instance().nowMs() - *window;
    return f;
}

bool KdsLogController::isFiltered() const
{
    // The last hour is the starting choice, so it counts as unfiltered, while the wider "all"
    // counts as a filter.
    return status.get() != KdsLogStatusFilter::all || action.get().has_value() || kdsIp.get().has_value() ||
           !search.get().trimmed().isEmpty() || timeRange.get() != HistoryTimeRange::last1;
}

void KdsLogController::report(const std::exception& e, const QString& what)
{
    error.set(QStringLiteral("Could not load ") + what + QLatin1Char('.'));
    AppErrors::report(e, QStringLiteral("KdsLogController.") + what, ErrorSeverity::recoverable);
}

QCoro::Task<> KdsLogController::load()
{
    error.set(std::nullopt);
    // QCoro tasks start when called, so both reads are under way before the first wait.
    auto ips = loadIps();
    auto list = refreshList();
    co_await std::move(ips);
    co_await std::move(list);
}

QCoro::Task<> KdsLogController::loadIps()
{
    const std::shared_ptr<bool> alive = alive_;
    try {
        KdsSendLog log = log_;  // a copy in this frame: the read may outlive the owner
        QStringList found = co_await log.kdsIps();
        if (*alive)
            kdsIps.set(std::move(found));
    } catch (const std::exception& e) {
        if (*alive)
            report(e, QStringLiteral("KDS devices"));
    }
}

QCoro::Task<> KdsLogController::refreshList()
{
    const std::shared_ptr<bool> alive = alive_;
    loading.set(true);
    try {
        KdsSendLog log = log_;  // a copy in this frame: the read may outlive the owner
        KdsLogPage page = co_await log.page(filter(), pageSize);
        // The flags are members too, so a read that outlived the controller leaves without
        // resetting `loading`.
        if (!*alive)
            co_return;
        // When `set` reports no change, `refresh` is called instead, so a reload that finds equal
        // entries still goes through the observable.
        if (!entries.set(std::move(page.entries)))
            entries.refresh();
        hasMore.set(page.hasMore);
        error.set(std::nullopt);
    } catch (const std::exception& e) {
        if (!*alive)
            co_return;
        report(e, QStringLiteral("KDS log"));
    }
    loading.set(false);
}

QCoro::Task<> KdsLogController::loadMore()
{
    // The empty check also protects `back()` below, which needs at least one entry.
    if (loading.get() || loadingMore.get() || !hasMore.get() || entries.get().empty())
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    loadingMore.set(true);
    try {
        KdsSendLog log = log_;  // a copy in this frame: the read may outlive the owner
        KdsLogPage page = co_await log.page(filter(), pageSize, entries.get().back());
        if (!*alive)
            co_return;
        std::vector<KdsLogEntry> all = entries.get();
        all.insert(all.end(), page.entries.begin(), page.entries.end());
        entries.set(std::move(all));
        hasMore.set(page.hasMore);
    } catch (const std::exception& e) {
        if (!*alive)
            co_return;
        report(e, QStringLiteral("KDS log"));
    }
    loadingMore.set(false);
}

QCoro::Task<> KdsLogController::setSearch(QString text)
{
    text = text.trimmed();
    // Both sides are compared trimmed, so a blank typed after "12" causes no reload.
    if (text == search.get().trimmed())
        co_return;
    search.set(text);
    co_await refreshList();
}

QCoro::Task<> KdsLogController::setTimeRange(HistoryTimeRange range)
{
    if (timeRange.set(range))
        co_await refreshList();
}

QCoro::Task<> KdsLogController::setKdsIp(std::optional<QString> ip)
{
    if (kdsIp.set(std::move(ip)))
        co_await refreshList();
}

QCoro::Task<> KdsLogController::setAction(std::optional<KdsLogAction> value)
{
    if (action.set(value))
        co_await refreshList();
}

QCoro::Task<> KdsLogController::setStatus(KdsLogStatusFilter value)
{
    if (status.set(value))
        co_await refreshList();
}

QCoro::Task<> KdsLogController::clearFilters()
{
    // The observables are written directly rather than through the setters, so five changes cost
    // one read; that read runs even if nothing was set.
    status.set(KdsLogStatusFilter::all);
    action.set(std::nullopt);
    kdsIp.set(std::nullopt);
    search.set(QString());
    timeRange.set(HistoryTimeRange::last1);
    co_await refreshList();
}

}  // namespace tabrune::kdslog
