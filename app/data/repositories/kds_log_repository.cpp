/*
 * Keeps the KdsLogs table, from writing a row to its upload and removal. insert stores a row with
 * the order's numbers as they stand at that moment, and page and pendingUploadRows join the order
 * table again to add its current number beside them. Rows start as PENDING, are turned to SYNCED
 * by markSynced, and only then can a purge delete them. Column names come from the schema
 * constants, while values are bound as parameters in an order that must follow the placeholders.
 */
#include "data/repositories/kds_log_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/like_pattern.h"

namespace tabrune::data {

namespace {

namespace kl = db::KdsLogs;
namespace ot = db::OrderTable;
using column_text::n;

// The order's back-office number as it is now: the fiscal-year invoice number first when the
// store prefers it.
QString liveBackendOrderId(bool showYearInvoiceNumber)
{
    // NULLIF turns an empty string into NULL so that COALESCE moves on: an empty fyInvoiceNumber
    // with orderId1 "57" gives "57". The alias o must exist in the query that uses this
    // expression.
    if (showYearInvoiceNumber)
        return QStringLiteral("COALESCE(NULLIF(o.%1, ''), NULLIF(o.%2, ''))").arg(n(ot::fyInvoiceNumber), n(ot::orderId1));
    return QStringLiteral("NULLIF(o.%1, '')").arg(n(ot::orderId1));
}

// The left join keeps log rows whose order is gone or was never named; their LiveBackendOrderId is
// NULL. The text ends in a space because callers append WHERE or ORDER BY directly.
QString selectWithLiveOrder(bool showYearInvoiceNumber)
{
    return QStringLiteral("SELECT k.*, %1 AS LiveBackendOrderId FROM %2 k LEFT JOIN %3 o ON o.%4 = k.%5 ")
        .arg(liveBackendOrderId(showYearInvoiceNumber), n(kl::table), n(ot::table), n(ot::orderId), n(kl::OrderId));
}

// A stored value's trimmed text; none for null, empty or "null".
std::optional<QString> nonEmpty(const DbValue& v)
{
    // The word "null" is matched in lower case only and after trimming, so " null " gives none
    // while "NULL" is kept as text.
    if (v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

// The order's details copied into a log row; each is unset on its own when the order has no usable
// value for it.
struct OrderInfo {
    std::optional<QString> backendOrderId, posOrderId, tableId, tokenNo;
};

// An empty id or an order that is not found is no error: the result is empty and the log row is
// still written. Only a failed query stops the insert.
DbResult<OrderInfo> orderInfo(SqliteConnection& c, const QString& orderId, bool showYearInvoiceNumber)
{
    if (orderId.isEmpty())
        return OrderInfo{};
    auto rows = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? LIMIT 1")
                            .arg(n(ot::orderId1), n(ot::fyInvoiceNumber), n(ot::tillName), n(ot::sno), n(ot::tableUuid),
                                 n(ot::tokenNumber), n(ot::table), n(ot::orderId)),
                        {orderId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return OrderInfo{};
    const DbRow& r = rows->front();
    OrderInfo info;
    info.backendOrderId = nonEmpty(r.value(QLatin1String(ot::orderId1)));
    const auto fy = nonEmpty(r.value(QLatin1String(ot::fyInvoiceNumber)));
    // The same preference as in liveBackendOrderId, decided here in C++ and there in SQL; change
    // both together, or the stored and the live number will follow different rules.
    if (showYearInvoiceNumber && fy)
        info.backendOrderId = fy;
    const auto sno = nonEmpty(r.value(QLatin1String(ot::sno)));
    const auto till = nonEmpty(r.value(QLatin1String(ot::tillName)));
    // Till "T1" with sno "42" gives "T1-42", and without a till just "42". A till alone gives
    // nothing, since it does not identify an order.
    if (sno)
        info.posOrderId = till ? *till + QLatin1Char('-') + *sno : *sno;
    const auto table = nonEmpty(r.value(QLatin1String(ot::tableUuid)));
    // The value "default" stands for no table, so it is not logged as one.
    if (table && *table != QLatin1String("default"))
        info.tableId = table;
    info.tokenNo = nonEmpty(r.value(QLatin1String(ot::tokenNumber)));
    return info;
}

// Compares CreatedAt, not SyncedAt, so a row uploaded late can go at the very next purge. PENDING
// rows stay whatever their age.
DbResult<qint64> purgeIn(SqliteConnection& c, qint64 beforeMs)
{
    return c.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 'SYNCED' AND %3 < ?").arg(n(kl::table), n(kl::SyncStatus), n(kl::CreatedAt)),
                     {beforeMs});
}

}  // namespace

// The result is the number of old rows purged, not the id of the new one.
QCoro::Task<DbResult<qint64>> KdsLogRepository::insert(KdsLogWrite row, bool showYearInvoiceNumber, qint64 purgeBeforeMs)
{
    auto job = [row = std::move(row), showYearInvoiceNumber, purgeBeforeMs](SqliteConnection& c) -> DbResult<qint64> {
        // Read when the row is written, so a number the order gets later appears only through
        // LiveBackendOrderId, not in these stored columns.
        const auto info = orderInfo(c, row.orderId, showYearInvoiceNumber);
        if (!info)
            return info.error();
        DbValues v;
        v.set(QLatin1String(kl::LogId), row.logId);
        v.set(QLatin1String(kl::RestaurantId), row.restaurantId);
        v.set(QLatin1String(kl::PosId), row.posId);
        v.set(QLatin1String(kl::DeviceId), row.deviceId);
        v.set(QLatin1String(kl::DeviceName), row.deviceName);
        v.set(QLatin1String(kl::AppVersion), row.appVersion);
        v.set(QLatin1String(kl::OrderId), row.orderId);
        v.set(QLatin1String(kl::BackendOrderId), info->backendOrderId);
        v.set(QLatin1String(kl::PosOrderId), info->posOrderId);
        v.set(QLatin1String(kl::TableId), info->tableId);
        v.set(QLatin1String(kl::TableName), row.tableName);
        v.set(QLatin1String(kl::TokenNo), info->tokenNo);
        v.set(QLatin1String(kl::ActionType), row.actionType);
        v.set(QLatin1String(kl::MessageType), row.messageType);
        v.set(QLatin1String(kl::Status), row.status);
        v.set(QLatin1String(kl::KdsIp), row.kdsIp);
        v.set(QLatin1String(kl::KdsPort), row.kdsPort);
        v.set(QLatin1String(kl::KdsDevicesFound), row.kdsDevicesFound);
        v.set(QLatin1String(kl::HttpStatusCode), row.httpStatusCode);
        v.set(QLatin1String(kl::ErrorCode), row.errorCode);
        v.set(QLatin1String(kl::ErrorMessage), row.errorMessage);
        v.set(QLatin1String(kl::ItemCount), row.itemCount);
        v.set(QLatin1String(kl::Items), row.items);
        v.set(QLatin1String(kl::Payload), row.payload);
        v.set(QLatin1String(kl::PayloadSize), row.payloadSize);
        v.set(QLatin1String(kl::CreatedAt), row.createdAt);
        v.set(QLatin1String(kl::CompletedAt), row.completedAt);
        // Derived here rather than passed in: createdAt 1000 and completedAt 1250 store 250.
        v.set(QLatin1String(kl::DurationMs), row.completedAt - row.createdAt);
        v.set(QLatin1String(kl::CreatedBy), row.createdBy);
        v.set(QLatin1String(kl::EmployeeName), row.employeeName);
        v.set(QLatin1String(kl::Remarks), row.remarks);
        // pendingCount and pendingUploadRows look for exactly this text, so a row stored with
        // another value would never be uploaded.
        v.set(QLatin1String(kl::SyncStatus), QStringLiteral("PENDING"));
        qint64 purged = 0;
        // The job opens its own transaction, which is why it goes through runJob below. An error
        // from the purge is returned from inside it, so the insert does not stand alone, and
        // purged is set only once both steps have worked.
        const DbStatus done = c.transaction([&]() -> DbStatus {
            const auto inserted = c.insert(QLatin1String(kl::table), v);
            if (!inserted)
                return inserted.error();
            const auto gone = purgeIn(c, purgeBeforeMs);
            if (!gone)
                return gone.error();
            purged = *gone;
            return DbStatus::success();
        });
        if (!done)
            return done.error();
        return purged;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> KdsLogRepository::purgeSyncedBefore(qint64 beforeMs)
{
    auto job = [beforeMs](SqliteConnection& c) { return purgeIn(c, beforeMs); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> KdsLogRepository::page(KdsLogQuery query, int limit, bool showYearInvoiceNumber)
{
    // Conditions and arguments grow side by side. The placeholders are positional, so each value
    // must be added in the same order as its condition, and a new filter needs both.
    QStringList where;
    DbArgs args;
    if (query.status) {
        where << QStringLiteral("k.%1 = ?").arg(n(kl::Status));
        args.emplace_back(*query.status);
    }
    if (query.actionType) {
        where << QStringLiteral("k.%1 = ?").arg(n(kl::ActionType));
        args.emplace_back(*query.actionType);
    }
    if (query.kdsIp) {
        where << QStringLiteral("k.%1 = ?").arg(n(kl::KdsIp));
        args.emplace_back(*query.kdsIp);
    }
    if (query.sinceMs) {
        where << QStringLiteral("k.%1 >= ?").arg(n(kl::CreatedAt));
        args.emplace_back(*query.sinceMs);
    }
    // A search of spaces only counts as no search and adds no condition.
    const QString search = query.search.value_or(QString()).trimmed();
    if (!search.isEmpty()) {
        where << QStringLiteral("(k.%1 LIKE ? ESCAPE '\\' OR k.%2 LIKE ? ESCAPE '\\' OR o.%3 LIKE ? ESCAPE '\\' OR o.%4 LIKE ? ESCAPE '\\')")
                     .arg(n(kl::PosOrderId), n(kl::BackendOrderId), n(ot::orderId1), n(ot::fyInvoiceNumber));
        // The search covers the stored numbers and the order's current ones, so an order is also
        // found by a number it got after the row was logged. The ESCAPE clauses rely on the
        // pattern escaping with a backslash.
        const QString pattern = containsPattern(search);
        // One copy for each of the four LIKE placeholders above.
        for (int i = 0; i < 4; ++i)
            args.emplace_back(pattern);
    }
    if (query.after) {
        where << QStringLiteral("(k.%1 < ? OR (k.%1 = ? AND k.%2 < ?))").arg(n(kl::CreatedAt), n(kl::Id));
        // The cursor holds the CreatedAt and Id of the last row seen. After (1000, 7), a row with
        // time 1000 and Id 6 qualifies but Id 8 does not. The time is bound twice because it fills
        // two placeholders, and rows added meanwhile do not shift the next page.
        args.emplace_back(query.after->first);
        args.emplace_back(query.after->first);
        args.emplace_back(query.after->second);
    }
    QString sql = selectWithLiveOrder(showYearInvoiceNumber);
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    // This order must match the cursor comparison above, otherwise pages would skip or repeat
    // rows.
    sql += QStringLiteral("ORDER BY k.%1 DESC, k.%2 DESC LIMIT ?").arg(n(kl::CreatedAt), n(kl::Id));
    // Asks for one row more than the limit, so 51 for a limit of 50; the extra row shows that
    // another page exists and the caller has to drop it. Widening before adding keeps the largest
    // int from overflowing.
    args.emplace_back(qint64(limit) + 1);
    auto job = [sql, args = std::move(args)](SqliteConnection& c) { return c.query(sql, args); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<QStringList>> KdsLogRepository::kdsIps()
{
    auto job = [](SqliteConnection& c) -> DbResult<QStringList> {
        // The order is that of text, not of numbers, so an address ending in 10 comes before one
        // ending in 9.
        auto rows = c.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 != '' ORDER BY %1")
                                .arg(n(kl::KdsIp), n(kl::table)));
        if (!rows)
            return rows.error();
        QStringList out;
        for (const DbRow& r : *rows)
            out << r.value(QLatin1String(kl::KdsIp)).toString();
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<KdsDeviceCounts>> KdsLogRepository::countsFor(QString kdsIp)
{
    auto job = [kdsIp](SqliteConnection& c) -> DbResult<KdsDeviceCounts> {
        KdsDeviceCounts out;
        // Both counts come from one scan, and a status other than SENT or FAILED adds to neither.
        auto sums = c.query(QStringLiteral("SELECT SUM(CASE WHEN %1 = 'SENT' THEN 1 ELSE 0 END) AS sentCount, "
                                           "SUM(CASE WHEN %1 = 'FAILED' THEN 1 ELSE 0 END) AS failedCount FROM %2 WHERE %3 = ?")
                                .arg(n(kl::Status), n(kl::table), n(kl::KdsIp)),
                            {kdsIp});
        if (!sums)
            return sums.error();
        if (!sums->empty()) {
            out.sent = sums->front().value(QStringLiteral("sentCount")).toInt();
            out.failed = sums->front().value(QStringLiteral("failedCount")).toInt();
        }
        // The newest row whatever its status, with Id deciding between equal times; last stays
        // unset when nothing was logged for this address.
        auto last = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3 DESC, %4 DESC LIMIT 1")
                                .arg(n(kl::table), n(kl::KdsIp), n(kl::CreatedAt), n(kl::Id)),
                            {kdsIp});
        if (!last)
            return last.error();
        if (!last->empty())
            out.last = last->front();
        auto success = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1 DESC, %5 DESC LIMIT 1")
                                   .arg(n(kl::CreatedAt), n(kl::table), n(kl::KdsIp), n(kl::Status), n(kl::Id)),
                               {kdsIp, QStringLiteral("SENT")});
        if (!success)
            return success.error();
        // Takes the time the row was created, not when it completed, and is left unset when
        // nothing was ever SENT.
        if (!success->empty())
            out.lastSuccessAt = success->front().value(QLatin1String(kl::CreatedAt)).toInt();
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> KdsLogRepository::pendingCount()
{
    auto job = [](SqliteConnection& c) -> DbResult<qint64> {
        auto v = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(n(kl::table), n(kl::SyncStatus)),
                          {QStringLiteral("PENDING")});
        if (!v)
            return v.error();
        return v->toInt();
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> KdsLogRepository::pendingUploadRows(int limit, bool showYearInvoiceNumber)
{
    // Oldest first, so a backlog drains in the order it arose. The rows remain PENDING and come
    // back on the next call until markSynced names them.
    const QString sql = selectWithLiveOrder(showYearInvoiceNumber) +
                        QStringLiteral("WHERE k.%1 = ? ORDER BY k.%2 ASC, k.%3 ASC LIMIT ?").arg(n(kl::SyncStatus), n(kl::CreatedAt), n(kl::Id));
    auto job = [sql, limit](SqliteConnection& c) { return c.query(sql, {QStringLiteral("PENDING"), qint64(limit)}); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<qint64>> KdsLogRepository::markSynced(QStringList logIds, qint64 nowMs)
{
    // With no ids there is nothing to update, so the database is not touched.
    if (logIds.isEmpty())
        co_return qint64(0);
    // The two SET values go in before the ids, as their placeholders come first in the statement.
    DbArgs args{QStringLiteral("SYNCED"), QString::number(nowMs)};
    QStringList marks;
    for (const QString& id : logIds) {
        // Each id takes one bound parameter, and SQLite limits how many a statement may have, so
        // callers should pass ids in batches.
        marks << QStringLiteral("?");
        args.emplace_back(id);
    }
    // The status is not tested: a row that is already SYNCED gets a new SyncedAt and is counted
    // again. An id listed twice still counts once, and an unknown id counts for nothing.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 IN (%5)")
                            .arg(n(kl::table), n(kl::SyncStatus), n(kl::SyncedAt), n(kl::LogId), marks.join(QLatin1Char(',')));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) { return c.execute(sql, args); };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
