/*
 * Turns events of the trading day into CashUpLog rows, stores them, and feeds the stored rows to
 * the shared log upload. Each logging method starts a row with newRow(), fills in what its event
 * knows and ends in insert(), which reports a failed write and returns normally. Rows start as
 * pending; the upload source takes them from pending(), sends them as batches and passes the
 * acknowledged ids to markSynced(), after which purgeOldSynced() may delete them. A database
 * failure is reported and swallowed on the logging, listing and purging paths, but becomes an
 * exception inside the upload source.
 */
#include "features/cashup/cash_up_log.h"

#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "domain/entities/record/converters.h"

#include <QDebug>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace tabrune::cashup {

namespace {

using Json = nlohmann::ordered_json;
using records::logs::CashUpLogSource;
using records::logs::CashUpLogSyncStatus;

// A value read leniently: a number as it is, a text as the number it spells, else none.
std::optional<double> logNumber(const Json& v)
{
    return records::convert::realOrNone(v);
}

std::optional<double> logFigure(const Json& values, const char* key)
{
    // The tests come before the lookup because operator[] on a const Json must not be called with
    // a missing key.
    if (!values.is_object() || !values.contains(key))
        return std::nullopt;
    return logNumber(values[key]);
}

// Missing and null both give an empty text, so they compare equal to a day without a remark. Any
// other non-text value gives its JSON spelling: the number 12 becomes "12".
QString logText(const Json& values, const char* key)
{
    if (!values.is_object() || !values.contains(key) || values[key].is_null())
        return {};
    const Json& v = values[key];
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

}  // namespace

// Fills the fields common to all log rows: identity, author, device and time. Balances, day times,
// remark and detail are left for the calling method.
CashUpLog CashUpLogService::newRow(CashUpLogType type, bool bySystem, QString employeeName, QString employeeUuid)
{
    CashUpLog l;
    // The id is made on the till; the acknowledgement names rows by it and markSynced() takes it.
    l.logId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    l.logType = type;
    l.source = bySystem ? CashUpLogSource::system : CashUpLogSource::employee;
    l.createdAt = Clock::instance().nowMs();
    l.employeeUuid = std::move(employeeUuid);
    l.employeeName = std::move(employeeName);
    const Session& session = Session::instance();
    l.deviceId = session.serverDeviceId;
    l.deviceName = session.deviceName;
    l.syncStatus = CashUpLogSyncStatus::pending;
    return l;
}

QCoro::Task<> CashUpLogService::insert(CashUpLog log)
{
    // These texts are taken before the row is moved into the repository; afterwards `log` no
    // longer holds reliable values.
    const QString type = records::wireText(log.logType);
    const QString who = log.employeeName;
    const QString change = log.balanceChange().value_or(QStringLiteral("—"));
    // Tasks are built before they are awaited: GCC 12 mishandles temporaries inside a co_await.
    auto storing = repository_.insert(std::move(log));
    const DbStatus stored = co_await std::move(storing);
    // A failed insert ends here with a report, so callers awaiting a log method cannot tell it
    // from a stored row.
    if (!stored) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("CashUpLogService._insert(%1)").arg(type),
                          ErrorSeverity::recoverable);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("🧾 cash-up log: %1 (%2, %3)").arg(type, who, change);
}

QCoro::Task<> CashUpLogService::logAutoOpenDay(qint64 openedAt, QString employeeName, QString employeeUuid)
{
    CashUpLog l = newRow(CashUpLogType::autoOpenDay, true, std::move(employeeName), std::move(employeeUuid));
    l.dayOpeningAt = openedAt;
    l.oldBalance = 0.0;
    l.newBalance = 0.0;
    l.remark = QStringLiteral("Auto opened by system");
    auto inserting = insert(std::move(l));
    co_await std::move(inserting);
}

QCoro::Task<> CashUpLogService::logAutoCloseDay(QString dayUuid, qint64 closedAt, std::optional<qint64> openedAt,
                                                QString employeeName, QString employeeUuid)
{
    CashUpLog l = newRow(CashUpLogType::autoCloseDay, true, std::move(employeeName), std::move(employeeUuid));
    // An empty uuid leaves the field unset instead of storing an empty text as if it named a day.
    if (!dayUuid.isEmpty())
        l.cashUpUuid = dayUuid;
    l.dayOpeningAt = openedAt;
    l.dayClosingAt = closedAt;
    l.remark = QStringLiteral("Auto closed by system");
    auto inserting = insert(std::move(l));
    co_await std::move(inserting);
}

QCoro::Task<> CashUpLogService::logManualOpenDay(qint64 openedAt, QString employeeName, QString employeeUuid,
                                                 double openingBalance)
{
    CashUpLog l = newRow(CashUpLogType::manualOpenDay, false, std::move(employeeName), std::move(employeeUuid));
    l.dayOpeningAt = openedAt;
    l.oldBalance = 0.0;
    l.newBalance = openingBalance;
    auto inserting = insert(std::move(l));
    co_await std::move(inserting);
}

QCoro::Task<> CashUpLogService::logManualCloseDay(std::optional<double> closingBalance, std::optional<qint64> openedAt,
                                                  QString employeeName, QString employeeUuid, QString remark,
                                                  QString cashUpUuid, std::optional<qint64> closedAt)
{
    CashUpLog l = newRow(CashUpLogType::manualCloseDay, false, std::move(employeeName), std::move(employeeUuid));
    if (!cashUpUuid.isEmpty())
        l.cashUpUuid = cashUpUuid;
    l.dayOpeningAt = openedAt;
    // Without a closing time the row's own creation time is used, so both stamps are identical
    // rather than two clock readings a moment apart.
    l.dayClosingAt = closedAt.value_or(l.createdAt);
    l.newBalance = closingBalance;
    if (!remark.isEmpty())
        l.remark = remark;
    auto inserting = insert(std::move(l));
    co_await std::move(inserting);
}

QCoro::Task<> CashUpLogService::logOpeningEdit(std::optional<qint64> openedAt, QString employeeName, QString employeeUuid,
                                               double newBalance, double oldBalance)
{
    // The comparison is exact: 100.0 to 100.0 writes no row, 100.0 to 100.01 writes one.
    if (newBalance == oldBalance)
        co_return;
    CashUpLog l = newRow(CashUpLogType::editDayOpening, false, std::move(employeeName), std::move(employeeUuid));
    l.dayOpeningAt = openedAt;
    l.oldBalance = oldBalance;
    l.newBalance = newBalance;
    auto inserting = insert(std::move(l));
    co_await std::move(inserting);
}

// Compares seven figures and the remark of the stored day with the corrected values, and records
// just those that differ.
Json CashUpLogService::closingChanges(const records::cashup::CashUpListModel& day, const Json& values)
{
    // The keys double as lookup names in `values` and as names in the result. For the cash out,
    // the day's `cashOut` stands in when no counted figure was stored.
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"posCashupSummaryCount", day.posCashupSummaryCount},
        {"actualCashupSummaryCount", day.actualCashupSummaryCount},
        {"actualCashTakeCount", day.actualCashTakeCount},
        {"actualCardTakeCount", day.actualCardTakeCount},
        {"pettyCashReceiptCount", day.pettyCashReceiptCount},
        {"actualCashOut", day.actualCashOut ? day.actualCashOut : day.cashOut},
        {"nextDayOpeningBalance", day.nextDayOpeningBalance},
    };
    Json changes = Json::object();
    for (const auto& [key, old] : figures) {
        const std::optional<double> now = logFigure(values, key);
        if (!old && !now)
            continue;
        // A missing figure counts as zero: none against 0 is no change, while none against 12.5 is
        // recorded as from 0.0 to 12.5.
        if (old.value_or(0.0) == now.value_or(0.0))
            continue;
        changes[key] = Json{{"from", old.value_or(0.0)}, {"to", now.value_or(0.0)}};
    }
    const QString oldRemark = day.remark.value_or(QString());
    const QString newRemark = logText(values, "remark");
    if (oldRemark != newRemark)
        changes["remark"] = Json{{"from", oldRemark.toStdString()}, {"to", newRemark.toStdString()}};
    return changes;
}

// Records a correction of a closed day, with the counted summary before and after as its balances.
// The row is written even when closingChanges() finds nothing; its detail then stays unset.
QCoro::Task<> CashUpLogService::logClosingEdit(records::cashup::CashUpListModel day, QString employeeName,
                                               QString employeeUuid, Json values)
{
    CashUpLog l = newRow(CashUpLogType::editDayClosing, false, std::move(employeeName), std::move(employeeUuid));
    if (day.uuid && !day.uuid->isEmpty())
        l.cashUpUuid = day.uuid;
    l.dayOpeningAt = day.dayOpeningAtTimeStamp;
    l.dayClosingAt = day.dayClosingAtTimeStamp;
    l.oldBalance = day.actualCashupSummaryCount;
    l.newBalance = logFigure(values, "actualCashupSummaryCount");
    const Json changes = closingChanges(day, values);
    if (!changes.empty())
        l.detail = QString::fromStdString(changes.dump());
    if (values.is_object() && values.contains("remark") && !values["remark"].is_null())
        l.remark = logText(values, "remark");
    auto inserting = insert(std::move(l));
    co_await std::move(inserting);
}

QCoro::Task<DbResult<qint64>> CashUpLogService::markSynced(QStringList logIds)
{
    // Nothing was acknowledged, so the database is not touched and zero rows is the successful
    // answer.
    if (logIds.isEmpty())
        co_return qint64(0);
    auto marking = repository_.markSynced(logIds, Clock::instance().nowMs());
    auto marked = co_await std::move(marking);
    if (marked)
        qDebug().noquote() << QStringLiteral("🧾 cash-up log: %1 row(s) marked SYNCED").arg(*marked);
    // A failure goes back to the caller unreported; the upload source turns it into an exception.
    co_return marked;
}

QCoro::Task<int> CashUpLogService::purgeOldSynced()
{
    auto purged = co_await repository_.purgeOldSynced(Clock::instance().nowMs());
    if (!purged) {
        AppErrors::report(purged.error().message, {}, QStringLiteral("CashUpLogService.purgeOldSynced"),
                          ErrorSeverity::recoverable);
        co_return 0;
    }
    if (*purged > 0)
        qDebug().noquote() << QStringLiteral("🧾 cash-up log: purged %1 synced row(s)").arg(*purged);
    co_return static_cast<int>(*purged);
}

QCoro::Task<std::vector<CashUpLog>> CashUpLogService::recent(std::optional<CashUpLogType> type, int offset)
{
    auto page = co_await repository_.recent(type, offset);
    if (!page) {
        AppErrors::report(page.error().message, {}, QStringLiteral("CashUpLogService.recent"), ErrorSeverity::recoverable);
        co_return {};
    }
    co_return std::move(*page);
}

// ---- the upload ------------------------------------------------------------------------

namespace {

using LogRows = std::vector<CashUpLog>;

// Adapts CashUpLogService to the three steps the shared upload asks for. It keeps its own service
// value, so it does not depend on the lifetime of the one passed in.
class CashUpLogUploadSource final : public logupload::LogUploadSource {
public:
    explicit CashUpLogUploadSource(CashUpLogService log) : log_(log) {}

    QCoro::Task<int> purge() override { co_return co_await log_.purgeOldSynced(); }

    QCoro::Task<logupload::LogBatch> nextBatch() override
    {
        auto due = co_await log_.pending();
        // LogBatch has no error channel here, so a failed read is thrown; an empty batch would
        // look like an empty queue.
        if (!due)
            throw std::runtime_error(due.error().message.toStdString());
        co_return logupload::batchOf(std::move(*due), [](const CashUpLog& row) { return row.toJson(); });
    }

    // The batch itself is not needed: the acknowledged ids identify the rows. The result is the
    // number of rows marked.
    QCoro::Task<qint64> markUploaded(const logupload::LogBatch&, QStringList ids) override
    {
        auto marking = log_.markSynced(std::move(ids));
        auto done = co_await std::move(marking);
        if (!done)
            throw std::runtime_error(done.error().message.toStdString());
        co_return *done;
    }

private:
    CashUpLogService log_;
};

}  // namespace

const QString CashUpLogSyncService::kSummaryLabel = QStringLiteral("cash-up log sync");

logupload::LogUploadMember CashUpLogSyncService::member()
{
    logupload::LogUploadMember m;
    m.tag = QStringLiteral("[CASHUPLOGSYNC]");
    m.errorTag = QStringLiteral("CashUpLogSync");
    m.endpoint = &AppUrl::syncCashUpLogs;
    // First the answer's field listing the accepted ids, then the row field those ids are matched
    // with.
    m.acknowledgement = {"acceptedLogIds", "logId"};
    // With batches of 100, five batches let one pass send up to 500 rows; the remainder waits for
    // another pass.
    m.batchesPerPass = kBatchesPerRun;
    m.disabledText = QStringLiteral("DISABLED — no endpoint");
    m.summaryLabel = kSummaryLabel;
    m.typeStem = QStringLiteral("CashUpLogSync");
    m.endpointMissing = QStringLiteral("cash-up log endpoint not set");
    m.marksSynced = true;
    return m;
}

// member() can run before the base is constructed because it is static and touches no object
// state.
CashUpLogSyncService::CashUpLogSyncService(CashUpLogService log)
    : LogUploadService(member(), std::make_unique<CashUpLogUploadSource>(log))
{
}

CashUpLogSyncWorker::CashUpLogSyncWorker(DatabaseHelper& helper, logupload::SyncReach reach)
    : LogUploadWorker(std::make_unique<CashUpLogSyncService>(CashUpLogService(helper)), logupload::LogUploadTiming{}, std::move(reach))
{
}

QCoro::Task<logupload::LogUploadResult> CashUpLogSyncWorker::flushBeforeLogout(CashUpLogSyncWorker* running)
{
    // Going through the running worker's service keeps two uploads from sending the same pending
    // rows side by side.
    if (running)
        co_return co_await running->service().flushAll();
    // The temporary service lives in this coroutine's frame, so it must be awaited here and lasts
    // until flushAll() has finished.
    CashUpLogSyncService service{CashUpLogService(DatabaseHelper::instance())};
    co_return co_await service.flushAll();
}

}  // namespace tabrune::cashup
