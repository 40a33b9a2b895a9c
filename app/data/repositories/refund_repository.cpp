/*
 * Keeps the refund records that follow a refund from its claim to its end, and the audit entries
 * written about refunds. A refund starts with claim, which either inserts a row or hands back the
 * live one for the same settlement; update then moves that row on by its id, and unfinished finds
 * the rows that stopped in one of three intermediate states. Audit entries go to a separate table
 * in a separate job, so they are not tied to a status change by a transaction.
 */
#include "data/repositories/refund_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

using records::payment::RefundRecord;
using records::payment::RefundStatus;

namespace {

namespace r = db::RefundRecords;
namespace al = db::OrderAuditLogTable;
using column_text::n;

RefundRecord recordOf(const DbRow& row)
{
    RefundRecord rec;
    rec.id = row.value(n(r::id)).toInt();
    rec.orderId = row.value(n(r::orderId)).toString();
    rec.settlementSeqId = row.value(n(r::settlementSeqId)).toInt();
    rec.settlementType = row.value(n(r::settlementType)).toString();
    rec.amountMinor = row.value(n(r::amountMinor)).toInt();
    rec.paidMinor = row.value(n(r::paidMinor)).toInt();
    rec.reason = row.value(n(r::reason)).toString();
    rec.originalTxnRef = row.value(n(r::originalTxnRef)).toString();
    rec.gateway = row.value(n(r::gateway)).toString();
    rec.terminalId = row.value(n(r::terminalId)).toString();
    rec.refundTxnId = row.value(n(r::refundTxnId)).toString();
    // A status text that cannot be read becomes `starting` in the record only. The SQL filters
    // below compare the stored text, so they do not see this substitute.
    rec.status = records::payment::refundStatusFrom(row.value(n(r::status)).toString()).value_or(RefundStatus::starting);
    rec.gatewayResponse = row.value(n(r::gatewayResponse)).toString();
    rec.employeeUuid = row.value(n(r::employeeUuid)).toString();
    rec.createdAt = row.value(n(r::createdAt)).toInt();
    rec.updatedAt = row.value(n(r::updatedAt)).toInt();
    return rec;
}

// Live means any status text other than FAILED or CANCELLED, so an approved refund still blocks a
// new one for its settlement. An empty optional means the settlement is free to claim, which is
// distinct from a database error.
DbResult<std::optional<RefundRecord>> liveOf(SqliteConnection& c, const QString& orderId, qint64 seqId)
{
    auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? AND %4 NOT IN ('FAILED', 'CANCELLED') "
                                       "LIMIT 1")
                            .arg(n(r::table), n(r::orderId), n(r::settlementSeqId), n(r::status)),
                        {orderId, seqId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<RefundRecord>();
    return std::optional<RefundRecord>(recordOf(rows->front()));
}

}  // namespace

// The lookup and the insert share one transaction, so no other write can come between finding no
// live refund and storing the new one. For settlement 2 of an order, the first claim inserts and
// returns true; a second returns that same row with false; once the row is FAILED, a third inserts
// a new row.
QCoro::Task<DbResult<RefundRepository::Claim>> RefundRepository::claim(RefundRecord record)
{
    // `mutable` lets the job complete its own copy of the record with the new id; the caller sees
    // these changes only through the returned Claim.
    auto job = [record](SqliteConnection& c) mutable -> DbResult<Claim> {
        auto live = liveOf(c, record.orderId, record.settlementSeqId);
        if (!live)
            return live.error();
        if (*live)
            return Claim{**live, false};
        DbValues values;
        values.set(n(r::orderId), record.orderId);
        values.set(n(r::settlementSeqId), record.settlementSeqId);
        values.set(n(r::settlementType), record.settlementType);
        values.set(n(r::amountMinor), record.amountMinor);
        values.set(n(r::paidMinor), record.paidMinor);
        values.set(n(r::reason), record.reason);
        values.set(n(r::originalTxnRef), record.originalTxnRef);
        values.set(n(r::gateway), record.gateway);
        values.set(n(r::terminalId), record.terminalId);
        values.set(n(r::refundTxnId), record.refundTxnId);
        // The status is fixed here whatever the caller put in the record, and updatedAt starts
        // equal to createdAt. The gateway response is not written, as it arrives later through
        // update.
        values.set(n(r::status), records::payment::refundStatusText(RefundStatus::starting));
        values.set(n(r::employeeUuid), record.employeeUuid);
        values.set(n(r::createdAt), record.createdAt);
        values.set(n(r::updatedAt), record.createdAt);
        auto id = c.insert(n(r::table), values);
        if (!id)
            return id.error();
        // Brings the copy in line with the inserted row, so the caller has the id that update
        // needs without reading the row back.
        record.id = *id;
        record.status = RefundStatus::starting;
        record.updatedAt = record.createdAt;
        return Claim{record, true};
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<RefundRecord>>> RefundRepository::byId(qint64 id)
{
    auto job = [id](SqliteConnection& c) -> DbResult<std::optional<RefundRecord>> {
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(n(r::table), n(r::id)), {id});
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<RefundRecord>();
        return std::optional<RefundRecord>(recordOf(rows->front()));
    };
    co_return co_await runJob(helper_, std::move(job));
}

// Writes by id alone and does not look at the present status, so the order of status changes is up
// to the caller. Leaving out `refundTxnId` or `gatewayResponse` keeps the stored value, while
// passing an empty string overwrites it.
QCoro::Task<DbStatus> RefundRepository::update(qint64 id, RefundStatus status, qint64 nowMs,
                                               std::optional<QString> refundTxnId,
                                               std::optional<QString> gatewayResponse)
{
    QString sets = QStringLiteral("%1 = ?, %2 = ?").arg(n(r::status), n(r::updatedAt));
    DbArgs args{records::payment::refundStatusText(status), nowMs};
    // Each optional column must extend `sets` and `args` together, because the placeholders are
    // bound by position. With only a gateway response given, the values are status, time, response
    // and id; the id is added last since its placeholder stands in the WHERE clause.
    if (refundTxnId) {
        sets += QStringLiteral(", %1 = ?").arg(n(r::refundTxnId));
        args.emplace_back(*refundTxnId);
    }
    if (gatewayResponse) {
        sets += QStringLiteral(", %1 = ?").arg(n(r::gatewayResponse));
        args.emplace_back(*gatewayResponse);
    }
    args.emplace_back(id);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(n(r::table), sets, n(r::id));
    auto job = [sql, args = std::move(args)](SqliteConnection& c) -> DbStatus { return c.execute(sql, args); };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::vector<RefundRecord>>> RefundRepository::unfinished()
{
    auto job = [](SqliteConnection& c) -> DbResult<std::vector<RefundRecord>> {
        // Selects by stored text and returns the lowest id first. This is narrower than the test
        // in liveOf: a refund in another status can still block a claim without being listed here.
        auto rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN ('AT_TERMINAL', 'APPROVED', "
                                           "'BACKEND_UPDATE_FAILED') ORDER BY %3 ASC")
                                .arg(n(r::table), n(r::status), n(r::id)));
        if (!rows)
            return rows.error();
        std::vector<RefundRecord> out;
        for (const DbRow& row : *rows)
            out.push_back(recordOf(row));
        return out;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbStatus> RefundRepository::insertAudit(QString orderId, QString action, QString employeeUuid, QString note,
                                                    qint64 nowMs)
{
    DbValues values;
    values.set(n(al::orderId), orderId);
    // The one order id given fills both order columns.
    values.set(n(al::localOrderId), orderId);
    // auditPage picks entries by this text, so an action has to begin with "refund" to appear
    // there.
    values.set(n(al::action), action);
    values.set(n(al::orderStatus), QStringLiteral("Refund"));
    values.set(n(al::employeeUuid), employeeUuid);
    values.set(n(al::note), note);
    values.set(n(al::timestamp), nowMs);
    auto job = [values](SqliteConnection& c) -> DbStatus {
        auto id = c.insert(n(al::table), values);
        if (!id)
            return id.error();
        return {};
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<DbRows>> RefundRepository::auditPage(int offset, int limit)
{
    auto job = [offset, limit](SqliteConnection& c) -> DbResult<DbRows> {
        // The % after refund is followed by a quote, not a digit, so arg leaves it in place as the
        // LIKE wildcard. The id settles the order of entries with equal timestamps, which keeps
        // pages from overlapping on ties.
        return c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 LIKE 'refund%' ORDER BY %3 DESC, %4 DESC LIMIT ? OFFSET ?")
                           .arg(n(al::table), n(al::action), n(al::timestamp), n(al::id)),
                       {limit, offset});
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
