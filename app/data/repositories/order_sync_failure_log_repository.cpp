/*
 * Reads, marks, counts, searches and purges the stored order sync failures, and strips personal
 * fields from JSON snapshots. Each row carries two separate states: Status for the order and
 * UploadStatus for the log entry itself. Rows handed out by pendingUpload come back to
 * markUploaded together with the acknowledged ids, and purgeExpired removes a row only once both
 * states are SYNCED. The statements run as jobs through the shared database helper.
 */
#include "data/repositories/order_sync_failure_log_repository.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/log_rows.h"

#include <QSet>

namespace tabrune::data {

namespace {

namespace fail = db::OrderSyncFailureLogs;
using records::logs::OrderStuckStatus;
using records::logs::OrderSyncFailureLog;
using Json = nlohmann::ordered_json;

// Both words are used for the Status and the UploadStatus column alike, so changing one affects
// the queries on both.
const QString kFailureLogPending = QStringLiteral("PENDING");
const QString kFailureLogSynced = QStringLiteral("SYNCED");

// Keys (lower case) that carry a person's name, phone, e-mail or address.
const QSet<QString>& personalKeys()
{
    static const QSet<QString> keys{
        "customername", "firstname", "lastname", "fullname", "name", "mobile", "mobilenumber", "customermobile",
        "phone", "phonenumber", "contactnumber", "isdcode", "email", "emailid", "customeremail", "address",
        "addressline1", "addressline2", "fulladdress", "street", "streetaddress", "housenumber", "flatnumber",
        "landmark", "city", "postcode", "pincode", "zipcode", "latitude", "longitude", "deliveryinstruction",
    };
    return keys;
}

// Asked for nested values only: a key such as "customerDetails" puts everything beneath it in
// person scope.
bool holdsPerson(const QString& lowerKey)
{
    return lowerKey.contains(QLatin1String("customer")) || lowerKey.contains(QLatin1String("address"));
}

// Ids survive inside a person scope so that a record can still be traced. The personal key list is
// checked first, so "emailId" is dropped although it ends in "id".
bool isIdKey(const QString& lowerKey) { return lowerKey.endsWith(QLatin1String("id")); }

// Removes personal fields in place, at every depth. Once personScope is set it stays set for all
// deeper levels, where plain fields other than ids are dropped too:
// {"customer":{"id":7,"note":"x","name":"A"}} becomes {"customer":{"id":7}}.
void scrub(Json& value, bool personScope)
{
    if (value.is_array()) {
        for (Json& element : value)
            scrub(element, personScope);
        return;
    }
    if (!value.is_object())
        return;
    // The object is rebuilt rather than erased from while iterating; the ordered JSON type keeps
    // the remaining keys in their original order.
    Json kept = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const QString lower = QString::fromStdString(it.key()).toLower();
        // A listed key goes with its whole value, so an "address" object is removed without being
        // descended into.
        if (personalKeys().contains(lower))
            continue;
        const bool structured = it->is_object() || it->is_array();
        if (personScope && !structured && !isIdKey(lower))
            continue;
        Json child = *it;
        scrub(child, personScope || (structured && holdsPerson(lower)));
        kept[it.key()] = std::move(child);
    }
    value = std::move(kept);
}

// The entries of the rows that read; a row that cannot be read is set aside (left off the screen).
std::vector<OrderSyncFailureLog> logsOf(const DbRows& rows)
{
    return readableLogRows<OrderSyncFailureLog>(rows, &OrderSyncFailureLog::fromMap, fail::LogId,
                                                QStringLiteral("OrderSyncFailureLogRepository.rows"));
}

// Expects a query whose first cell is the count; no row or no cell counts as 0, while a failed
// query stays an error.
DbResult<qint64> countOf(SqliteConnection& c, const QString& sql, const DbArgs& args)
{
    auto rows = c.query(sql, args);
    if (!rows)
        return rows.error();
    if (rows->empty() || rows->front().isEmpty())
        return qint64(0);
    return rows->front().cells().front().second.toInt(0);
}

}  // namespace

QString withoutPersonalData(const QString& snapshot)
{
    if (snapshot.isEmpty())
        return snapshot;
    // A bare JSON value such as 42 has no keys to scrub, so it takes the plain text path as well.
    JsonReadResult read = readBoundedJson(snapshot.toUtf8());
    if (!read || !(read->is_object() || read->is_array())) {
        // Not a document: kept only when it names none of the keys.
        const QString lower = snapshot.toLower();
        // Plain text has no fields to cut out, so a single hit empties all of it: "bad phone 123"
        // returns an empty string.
        for (const QString& key : personalKeys())
            if (key != QLatin1String("name") && lower.contains(key))
                return QString();
        return snapshot;
    }
    Json doc = std::move(*read);
    scrub(doc, false);
    // The document is written out again in compact form, so its spacing can change even when
    // nothing was removed.
    return QString::fromStdString(doc.dump());
}

QCoro::Task<DbResult<std::vector<OrderSyncFailureLog>>> OrderSyncFailureLogRepository::pendingUpload()
{
    // A row that cannot be read is set aside, and the rows after it still go up.
    auto job = [](SqliteConnection& c) {
        // The cast makes the order numeric; as text, "1000" would sort before "999". Id settles
        // equal times, which keeps the order fixed from one LIMIT/OFFSET page to the next.
        return firstReadableLogRows<OrderSyncFailureLog>(
            c,
            QStringLiteral("SELECT * FROM OrderSyncFailureLogs WHERE UploadStatus = ? "
                           "ORDER BY CAST(FirstFailedAt AS INTEGER) ASC, Id ASC LIMIT ? OFFSET ?"),
            {kFailureLogPending}, qint64(kPage), &OrderSyncFailureLog::fromMap, fail::LogId,
            QStringLiteral("OrderSyncFailureLogRepository.pendingUpload"));
    };
    co_return co_await runJob(helper_, job);
}

// Returns how many rows really changed, which can be lower than the number of ids. An acknowledged
// id that is not among the sent rows is ignored.
QCoro::Task<DbResult<qint64>> OrderSyncFailureLogRepository::markUploaded(std::vector<OrderSyncFailureLog> sent,
                                                                          QStringList ids, qint64 nowMs)
{
    const QSet<QString> acknowledged(ids.begin(), ids.end());
    auto job = [sent = std::move(sent), acknowledged, nowMs](SqliteConnection& c) -> DbResult<qint64> {
        qint64 marked = 0;
        for (const OrderSyncFailureLog& row : sent) {
            if (!acknowledged.contains(row.logId))
                continue;
            DbValues values;
            values.set(QString::fromLatin1(fail::UploadStatus), DbValue(kFailureLogSynced));
            values.set(QString::fromLatin1(fail::UploadedAt), DbValue(QString::number(nowMs)));
            // The row must still be as it was sent. If it went up with 3 attempts and has since
            // reached 4, nothing matches and it stays PENDING, so the newer state is uploaded
            // later instead of being marked as delivered.
            auto n = c.update(QString::fromLatin1(fail::table), values,
                              QStringLiteral("LogId = ? AND UploadStatus = ? AND Attempts = ? AND Status = ?"),
                              {row.logId, kFailureLogPending, row.attempts, records::wireText(row.status)});
            if (!n)
                return n.error();
            marked += *n;
        }
        return marked;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

// Counts by UploadStatus, so a row whose order is already SYNCED still counts until its own upload
// is acknowledged.
QCoro::Task<DbResult<qint64>> OrderSyncFailureLogRepository::pendingUploadCount()
{
    auto job = [](SqliteConnection& c) {
        return countOf(c, QStringLiteral("SELECT COUNT(*) c FROM OrderSyncFailureLogs WHERE UploadStatus = ?"), {kFailureLogPending});
    };
    co_return co_await runJob(helper_, job);
}

// Counts by Status alone, whether or not the entry has been uploaded.
QCoro::Task<DbResult<qint64>> OrderSyncFailureLogRepository::stuckCount()
{
    auto job = [](SqliteConnection& c) {
        return countOf(c, QStringLiteral("SELECT COUNT(*) c FROM OrderSyncFailureLogs WHERE Status = ?"), {kFailureLogPending});
    };
    co_return co_await runJob(helper_, job);
}

QCoro::Task<DbResult<qint64>> OrderSyncFailureLogRepository::purgeExpired(qint64 nowMs)
{
    const qint64 cutoff = nowMs - kRetentionMs;
    auto job = [cutoff](SqliteConnection& c) -> DbResult<qint64> {
        // Age alone never deletes a row: one still PENDING in either column stays however old it
        // is. The comparison is strict, so a row exactly at the cutoff is kept too.
        return c.execute(QStringLiteral("DELETE FROM OrderSyncFailureLogs WHERE CAST(FirstFailedAt AS INTEGER) < ? "
                                        "AND Status = ? AND UploadStatus = ?"),
                         {cutoff, kFailureLogSynced, kFailureLogSynced});
    };
    co_return co_await runJob(helper_, job);
}

// Builds the statement and its arguments side by side. Placeholders are bound by position, so
// arguments must be added in the order their conditions appear: status, search, limit, offset.
// With both filters set that makes 1 + 6 + 2 = 9 arguments.
QCoro::Task<DbResult<std::vector<OrderSyncFailureLog>>> OrderSyncFailureLogRepository::recent(
    QString search, std::optional<OrderStuckStatus> status, int offset)
{
    QStringList where;
    DbArgs args;
    if (status) {
        where << QStringLiteral("Status = ?");
        args.push_back(DbValue(records::wireText(*status)));
    }
    // A search of blanks only counts as no search.
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty()) {
        where << QStringLiteral("(LocalOrderId LIKE ? OR ServerOrderId LIKE ? OR FyInvoiceNumber LIKE ? OR "
                                "TableNumber LIKE ? OR ItemTitle LIKE ? OR Reason LIKE ?)");
        const QString like = QLatin1Char('%') + trimmed + QLatin1Char('%');
        // One argument for each LIKE above; adding or removing a searched column means changing
        // this count as well.
        for (int i = 0; i < 6; ++i)
            args.push_back(DbValue(like));
    }
    QString sql = QStringLiteral("SELECT * FROM OrderSyncFailureLogs");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY CAST(FirstFailedAt AS INTEGER) DESC, Id DESC LIMIT ? OFFSET ?");
    args.push_back(DbValue(qint64(kPage)));
    // A negative offset starts at the first row.
    args.push_back(DbValue(qint64(std::max(0, offset))));
    auto job = [sql, args](SqliteConnection& c) -> DbResult<std::vector<OrderSyncFailureLog>> {
        auto rows = c.query(sql, args);
        if (!rows)
            return rows.error();
        // Unreadable rows are dropped after the limit was applied, so a page shorter than kPage
        // does not prove that no rows follow.
        return logsOf(*rows);
    };
    co_return co_await runJob(helper_, job);
}

}  // namespace tabrune::data
