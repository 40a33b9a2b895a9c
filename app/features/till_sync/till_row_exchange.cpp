/*
 * Turns rows this till has to pass on into JSON objects, and inserts rows from such JSON that the
 * local tables lack. The pending calls query through TillRowRepository, leave out the ids in
 * `skip` and build arrays of column-to-value objects. The apply calls wrap each received array in
 * a TableRows and hand it to applyParts, which runs insertMissing as one transaction job. Row
 * failures are collected inside that job and reported once it has ended, so callers get just the
 * ids that went in.
 */
#include "features/till_sync/till_row_exchange.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/till_row_repository.h"

#include <QDebug>

#include <set>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;
namespace cust = db::CustomerDetails;
namespace addr = db::CustomerAddress;
namespace acct = db::accountTable;

// A null column becomes JSON null, which insertMissing turns back into an empty DbValue, so a null
// survives the trip.
json cellJson(const DbValue& v)
{
    switch (v.type()) {
    case DbValue::Type::Integer: return *v.integer();
    case DbValue::Type::Real: return *v.real();
    case DbValue::Type::Text: return v.text()->toStdString();
    default: return nullptr;  // null; a blob does not travel
    }
}

json rowsJson(const DbRows& rows, const QString& key, const QSet<QString>& skip)
{
    json out = json::array();
    for (const DbRow& row : rows) {
        if (skip.contains(row.value(key).toString()))
            continue;
        json o = json::object();
        // A blob column is left out altogether instead of being sent as null, so the receiver's
        // insert does not name that column.
        for (const auto& [name, value] : row.cells())
            if (!value.isBlob())
                o[name.toStdString()] = cellJson(value);
        out.push_back(std::move(o));
    }
    return out;
}

// One table's part of a received payload: which rows to insert.
struct TableRows {
    QString table;
    QString key;
    // May be null or another JSON type when the payload lacked the list; insertMissing passes over
    // a part that is not an array.
    json rows;
};

struct InsertedRows {
    QStringList inserted;
    QStringList failures;  // "<table> <uuid>: <error>", reported on the caller's thread
};

// Failures have two levels. If a table's columns cannot be read, the error ends the whole job; if
// one row cannot be looked up or inserted, it becomes a line in `failures` and the loop goes on
// with the next row.
DbResult<InsertedRows> insertMissing(SqliteConnection& c, const std::vector<TableRows>& parts)
{
    InsertedRows applied;
    for (const TableRows& part : parts) {
        if (!part.rows.is_array())
            continue;
        auto info = data::TillRowRepository::columnsOf(c, part.table);
        if (!info)
            return info.error();
        const std::set<QString>& columns = *info;
        int seen = 0;
        for (const json& element : part.rows) {
            // The type test comes first, so elements that are not objects do not count towards the
            // limit, while rows already held do. With 2001 objects the last one is ignored.
            if (!element.is_object() || ++seen > TillRowExchange::kMaxRowsPerTable)
                continue;
            // The key may arrive as text or as an integer: 42 and "42" both give the uuid "42". A
            // missing key, or one of another type, gives an empty uuid and the row is skipped.
            const json& keyValue = element.contains(part.key.toStdString()) ? element[part.key.toStdString()] : json();
            const QString uuid = keyValue.is_string()          ? QString::fromStdString(keyValue.get<std::string>())
                                 : keyValue.is_number_integer() ? QString::number(keyValue.get<qint64>())
                                                                : QString();
            if (uuid.isEmpty())
                continue;
            // Looked up row by row inside the transaction, so an id listed twice in one payload is
            // normally found on its second turn and not inserted again.
            auto present = data::TillRowRepository::holdsKey(c, part.table, part.key, uuid);
            if (!present) {
                applied.failures << part.table + QLatin1Char(' ') + uuid + QStringLiteral(": ") + present.error().message;
                continue;
            }
            if (*present)
                continue;
            std::vector<std::pair<QString, DbValue>> cells;
            for (const auto& [name, value] : element.items()) {
                const QString column = QString::fromStdString(name);
                // The sender's autoId is never written here. Names this till's table does not have
                // are dropped too, so a row from a till with extra columns can still be stored,
                // and only known column names reach the insert.
                if (column == QLatin1String("autoId") || !columns.count(column))
                    continue;
                // Booleans are stored as the texts "true" and "false". The integer test must
                // precede the general number test, which is also true for integers and would turn
                // 5 into the real 5.0. Nested arrays and objects match no branch, so their column
                // is left out of the insert.
                if (value.is_null())
                    cells.emplace_back(column, DbValue());
                else if (value.is_string())
                    cells.emplace_back(column, DbValue(QString::fromStdString(value.get<std::string>())));
                else if (value.is_boolean())
                    cells.emplace_back(column, DbValue(value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false")));
                else if (value.is_number_integer())
                    cells.emplace_back(column, DbValue(value.get<qint64>()));
                else if (value.is_number())
                    cells.emplace_back(column, DbValue(value.get<double>()));
            }
            auto inserted = data::TillRowRepository::insert(c, part.table, DbValues(std::move(cells)));
            if (!inserted) {
                applied.failures << part.table + QLatin1Char(' ') + uuid + QStringLiteral(": ") + inserted.error().message;
                continue;
            }
            applied.inserted << uuid;
        }
    }
    return applied;
}

QCoro::Task<QStringList> applyParts(DatabaseHelper& db, std::vector<TableRows> parts)
{
    // The job and its task are locals: GCC 12 mishandles temporaries inside a co_await.
    auto job = [parts = std::move(parts)](SqliteConnection& c) -> DbResult<InsertedRows> { return insertMissing(c, parts); };
    auto running = data::runTransaction(db, std::move(job));
    auto result = co_await std::move(running);
    // An error here concerns the job as a whole, so no id is returned, not even for rows the job
    // had already gone through.
    if (!result) {
        AppErrors::report(result.error().message, {}, QStringLiteral("TillSyncInbox.applyCustomerRows"), ErrorSeverity::recoverable);
        co_return QStringList();
    }
    // The part before the first colon names the table and row, so "t 42: disk full" is reported
    // under "TillSyncInbox.applyCustomerRows(t 42)". Account rows come through here too and carry
    // the same label.
    for (const QString& failure : result->failures)
        AppErrors::report(failure, {}, QStringLiteral("TillSyncInbox.applyCustomerRows(%1)").arg(failure.section(QLatin1Char(':'), 0, 0)),
                          ErrorSeverity::recoverable);
    co_return result->inserted;
}

}  // namespace

QCoro::Task<std::optional<json>> TillRowExchange::pendingCustomers(qint64 windowStart, QSet<QString> skip)
{
    data::TillRowRepository rows(db_);
    // The limit asked for is the same constant the receiver applies per table in insertMissing.
    auto pending = co_await rows.pendingCustomers(windowStart, kMaxRowsPerTable);
    if (!pending) {
        AppErrors::report(pending.error().message, {}, QStringLiteral("TillSyncService.pendingCustomers"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    const DbRows* customers = &pending->first;
    const DbRows* addresses = &pending->second;
    // One `skip` set serves both tables: customers are matched by customer uuid, addresses by
    // address uuid.
    json c = rowsJson(*customers, QLatin1String(cust::customerUUId), skip);
    json a = rowsJson(*addresses, QLatin1String(addr::addressUUId), skip);
    if (c.empty() && a.empty())
        co_return std::nullopt;
    json out = json::object();
    out["customers"] = std::move(c);
    out["addresses"] = std::move(a);
    co_return out;
}

QCoro::Task<json> TillRowExchange::pendingAccounts(qint64 windowStart, QSet<QString> skip)
{
    data::TillRowRepository repository(db_);
    auto rows = co_await repository.pendingAccounts(windowStart, kMaxRowsPerTable);
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("TillSyncService.pendingAccounts"), ErrorSeverity::recoverable);
        // A failed query looks like an empty result to the caller; the difference shows only in
        // the error report.
        co_return json::array();
    }
    co_return rowsJson(*rows, QLatin1String(acct::localAccountId), skip);
}

QCoro::Task<QStringList> TillRowExchange::applyCustomerRows(json payload)
{
    if (!payload.is_object())
        co_return QStringList();
    std::vector<TableRows> parts;
    // `contains` is asked first because operator[] on a non-const object would add the missing
    // name. Customers are placed before addresses, and insertMissing keeps that order.
    parts.push_back(TableRows{QLatin1String(cust::table), QLatin1String(cust::customerUUId),
                              payload.contains("customers") ? payload["customers"] : json()});
    parts.push_back(TableRows{QLatin1String(addr::table), QLatin1String(addr::addressUUId),
                              payload.contains("addresses") ? payload["addresses"] : json()});
    co_return co_await applyParts(db_, std::move(parts));
}

QCoro::Task<QStringList> TillRowExchange::applyAccountRows(json accounts)
{
    // Leaves early so that an empty list does not start a transaction.
    if (!accounts.is_array() || accounts.empty())
        co_return QStringList();
    std::vector<TableRows> parts;
    parts.push_back(TableRows{QLatin1String(acct::table), QLatin1String(acct::localAccountId), std::move(accounts)});
    co_return co_await applyParts(db_, std::move(parts));
}

}  // namespace tabrune::till_sync
