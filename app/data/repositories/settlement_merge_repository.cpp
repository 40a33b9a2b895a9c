/*
 * Works out in memory how an order's server settlements and the local rows correspond, then writes
 * the outcome in a fixed order: new sequence numbers, missing payment statuses, upload marks and
 * finally the inserts. mergeServerSettlements does this on a connection whose transaction the
 * caller owns. mergeServerSettlementsOnly supplies such a transaction, adds two values of the
 * order's own row and, once that has succeeded, raises a process-wide counter that screens can
 * observe. Server rows whose section or type is outside two fixed lists are left out, but their
 * sequence numbers stay reserved.
 */
#include "data/repositories/settlement_merge_repository.h"

#include "data/repositories/column_text.h"
#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/payment/item_quantity_share.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <set>

namespace tabrune::data {

using records::BillSettlementModel;
using records::order::OrderDetails;

namespace {

namespace ot = db::OrderTable;
namespace st = db::OrderBillSettlement;

using column_text::n;

const QSet<QString>& sections()
{
    static const QSet<QString> s{QStringLiteral("Split"), QStringLiteral("Item"), QStringLiteral("Partial"),
                                 QStringLiteral("Remainder")};
    return s;
}

const QSet<QString>& types()
{
    static const QSet<QString> s{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Account"),
                                 QStringLiteral("Complementary"), QStringLiteral("Other")};
    return s;
}

// Both values must match exactly, including case, so "Cash" is mergeable and "cash" is not. A
// missing section or type becomes an empty string, which neither set holds, so the row is skipped.
bool isMergeable(const BillSettlementModel& s)
{
    return sections().contains(s.settlementSection.value_or(QString())) &&
           types().contains(s.settlementType.value_or(QString()));
}

// Allows for rounding noise below half of 0.01: 12.50 and 12.504 are the same amount, 12.50 and
// 12.51 are not.
bool sameAmount(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

// The part of a stored settlement that pairing and renumbering need. A createdAt or seqId below 1
// counts as not set, and status is trimmed on reading so that a blank one is seen as empty.
struct LocalRow {
    qint64 id = 0;
    qint64 seqId = 0;
    qint64 createdAt = 0;
    QString type;
    double amount = 0.0;
    QString status;
    bool uploaded = false;
};

// The server's line ids trimmed, without empty ones and without the text "null".
QString lineIdsText(const records::List<QString>& ids)
{
    QStringList kept;
    for (const QString& id : ids) {
        const QString t = id.trimmed();
        if (!t.isEmpty() && t.toLower() != QLatin1String("null"))
            kept << t;
    }
    return kept.join(QLatin1Char(','));
}

// The quantity entries as the till keeps its own: read and written back by the one reader and
// writer of that text (entries with a line id and more than 0 units; "" when none remains).
QString quantitiesText(const records::List<Json>& entries)
{
    Json list = Json::array();
    for (const Json& entry : entries)
        list.push_back(entry);
    return records::payment::ItemQuantityShare::encode(
        records::payment::ItemQuantityShare::parse(QString::fromStdString(list.dump())));
}

}  // namespace

Observable<int>& SettlementMergeRepository::settlementsRevision()
{
    static Observable<int> revision(0);
    return revision;
}

void SettlementMergeRepository::raiseSettlementsRevision()
{
    settlementsRevision().set(settlementsRevision().get() + 1);
}

// The type alone is enough for account payments, so an account row with an empty status counts.
// The status is compared as given; the merge passes it already trimmed.
bool SettlementMergeRepository::countsAsPaid(const QString& paymentStatus, const QString& settlementType)
{
    return paymentStatus.toLower() == QLatin1String("success") || settlementType.toLower() == QLatin1String("account");
}

DbResult<SettlementMergeResult> SettlementMergeRepository::mergeServerSettlements(SqliteConnection& c,
                                                                                  const OrderDetails& order,
                                                                                  const QString& localOrderId,
                                                                                  const MinorUnits& rule, CopySource source)
{
    const bool atBackOffice = source == CopySource::backOffice;
    if (localOrderId.isEmpty())
        return SettlementMergeResult{};

    // Row id order makes the outcome repeatable: where several local rows would fit, the lowest id
    // goes first, both in pairing and in deciding which row keeps a sequence number.
    auto read = c.query(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %9 FROM %7 WHERE %8 = ? ORDER BY %1")
                            .arg(n(st::orderBillSettlementId), n(st::seqId), n(st::createdAt), n(st::settlementType),
                                 n(st::amount), n(st::paymentStatus), n(st::table), n(st::orderId), n(st::uploaded)),
                        {localOrderId});
    if (!read)
        return read.error();
    std::vector<LocalRow> local;
    local.reserve(read->size());
    for (const DbRow& row : *read)
        local.push_back(LocalRow{row.value(n(st::orderBillSettlementId)).toInt(),
                                 wholeOf(row.value(n(st::seqId))),
                                 wholeOf(row.value(n(st::createdAt))),
                                 row.value(n(st::settlementType)).toString(),
                                 numberOf(row.value(n(st::amount))),
                                 row.value(n(st::paymentStatus)).toString().trimmed(),
                                 wholeOf(row.value(n(st::uploaded))) == 1});

    // These hold pointers into order.settlementList, so they are valid only while the caller's
    // order is neither changed nor destroyed.
    std::vector<const BillSettlementModel*> server;
    std::vector<const BillSettlementModel*> skipped;
    for (const auto& s : order.settlementList)
        (isMergeable(s) ? server : skipped).push_back(&s);
    // A missing number sorts as 0 and equal numbers stay in list order; pairing and inserts both
    // follow this order.
    std::stable_sort(server.begin(), server.end(),
                     [](const auto* a, const auto* b) { return a->seqId.value_or(0) < b->seqId.value_or(0); });
    if (!skipped.empty()) {
        QStringList what;
        for (const auto* s : skipped)
            what << QStringLiteral("%1:%2/%3")
                        .arg(s->seqId.value_or(0))
                        .arg(s->settlementSection.value_or(QString()), s->settlementType.value_or(QString()));
        qDebug().noquote() << "[SETTLEMENT-MERGE]" << localOrderId << ": skipped" << skipped.size()
                           << "row(s) this table cannot hold:" << what.join(QStringLiteral(", "));
    }

    // Pairing, one local row per server row: first by equal creation times, then the rows
    // without a time on one side by sequence number, type and amount.
    std::vector<int> partner(server.size(), -1);
    std::vector<bool> matched(local.size(), false);
    // This pass has to finish for every server row before the looser one starts; otherwise a row
    // without a time could claim a local row whose creation time belongs to a later server row.
    for (size_t i = 0; i < server.size(); ++i) {
        const qint64 ts = server[i]->createdAtTimestamp;
        if (ts < 1)
            continue;
        for (size_t j = 0; j < local.size(); ++j)
            if (!matched[j] && local[j].createdAt >= 1 && local[j].createdAt == ts) {
                partner[i] = static_cast<int>(j);
                matched[j] = true;
                break;
            }
    }
    for (size_t i = 0; i < server.size(); ++i) {
        if (partner[i] >= 0)
            continue;
        const auto* s = server[i];
        const qint64 ts = s->createdAtTimestamp;
        const double amount = rule.real(s->amount);
        for (size_t j = 0; j < local.size(); ++j) {
            const LocalRow& l = local[j];
            // If both sides have a creation time, the first pass has already found them different,
            // so equal number, type and amount must not join them: two cash payments of 10.00 made
            // at different times remain two payments.
            if (matched[j] || (ts >= 1 && l.createdAt >= 1))
                continue;
            if (l.seqId == s->seqId.value_or(0) && l.type == s->settlementType.value_or(QString()) &&
                sameAmount(l.amount, amount)) {
                partner[i] = static_cast<int>(j);
                matched[j] = true;
                break;
            }
        }
    }

    std::vector<std::pair<qint64, qint64>> renumber;  // row id -> new seqId
    std::vector<std::pair<qint64, QString>> repairs;  // row id -> status
    std::vector<qint64> heldThere;                    // row ids the back office's copy holds
    std::vector<const BillSettlementModel*> queued;
    for (size_t i = 0; i < server.size(); ++i) {
        const auto* s = server[i];
        if (partner[i] < 0) {
            queued.push_back(s);
            continue;
        }
        const LocalRow& p = local[static_cast<size_t>(partner[i])];
        // Only a back-office copy shows that the payment arrived there; a match with another
        // till's copy leaves the mark as it is.
        if (atBackOffice && !p.uploaded)
            heldThere.push_back(p.id);
        QString status = s->paymentStatus.value_or(QString()).trimmed();
        // A server row without a status is read as successful, except for an account payment,
        // which countsAsPaid accepts by its type.
        if (status.isEmpty() && s->settlementType.value_or(QString()) != QLatin1String("Account"))
            status = QStringLiteral("Success");
        // Only an empty local status is filled; one that is already set stays, even where the
        // server's differs.
        if (p.status.isEmpty() && !status.isEmpty() && p.type != QLatin1String("Account"))
            repairs.emplace_back(p.id, status);
        const qint64 seq = s->seqId.value_or(0);
        if (seq >= 1 && p.seqId != seq)
            renumber.emplace_back(p.id, seq);
    }

    // Collects numbers from the full server list, including the rows skipped above, so that no
    // unmatched local row keeps the number of a settlement that is not stored here.
    std::set<qint64> taken;
    for (const auto& s : order.settlementList)
        if (s.seqId.value_or(0) >= 1)
            taken.insert(*s.seqId);
    qint64 highest = taken.empty() ? 0 : *taken.rbegin();
    for (const LocalRow& l : local)
        highest = std::max(highest, l.seqId);
    // Starts above the numbers in use on either side. With server rows 1 and 2, and local rows 1
    // (matched) and 2 (unmatched), next is 3: the unmatched row moves to 3 and the server's 2 is
    // inserted as 2.
    qint64 next = highest + 1;

    int localOnly = 0;
    std::set<qint64> kept;
    for (size_t j = 0; j < local.size(); ++j) {
        if (matched[j])
            continue;
        const LocalRow& l = local[j];
        if (countsAsPaid(l.status, l.type))
            ++localOnly;
        // The first unmatched row with a free number keeps it; a row without a number, or with one
        // used by the server or by an earlier row here, moves to a new one.
        if (l.seqId >= 1 && !taken.count(l.seqId) && !kept.count(l.seqId))
            kept.insert(l.seqId);
        else
            renumber.emplace_back(l.id, next++);
    }

    const QString byRowId = QStringLiteral("%1 = ?").arg(n(st::orderBillSettlementId));
    // Renumbering runs before the inserts, so a local row has given up a number the server uses by
    // the time the server's row arrives.
    for (const auto& [id, seq] : renumber)
        TABRUNE_DB_TRY(c.update(n(st::table), DbValues({{n(st::seqId), seq}}), byRowId, {id}));
    for (const auto& [id, status] : repairs)
        TABRUNE_DB_TRY(c.update(n(st::table), DbValues({{n(st::paymentStatus), status}}), byRowId, {id}));
    for (qint64 id : heldThere)
        TABRUNE_DB_TRY(c.update(n(st::table), DbValues({{n(st::uploaded), qint64(1)}}), byRowId, {id}));

    for (const auto* s : queued) {
        // Continues the counter the renumbering used, so a server row without a number cannot
        // collide with a local row just moved.
        const qint64 seq = s->seqId.value_or(0) >= 1 ? *s->seqId : next++;
        DbValue status;
        const QString trimmed = s->paymentStatus.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            status = trimmed;
        else if (s->settlementType.value_or(QString()) == QLatin1String("Account"))
            status = textOrNull(s->paymentStatus);
        else
            status = QStringLiteral("Success");
        const QString device = s->deviceId.value_or(QString());
        DbValues row({
            {n(st::seqId), seq},
            {n(st::createdAt), QString::number(s->createdAtTimestamp)},
            {n(st::settlementSection), textOrNull(s->settlementSection)},
            {n(st::settlementType), textOrNull(s->settlementType)},
            {n(st::otherSettlementType), textOrNull(s->otherSettlementType)},
            {n(st::amount), rule.real(s->amount)},
            {n(st::paymentTransactionId), textOrNull(s->paymentTransactionId)},
            {n(st::accountId), textOrNull(s->accountId)},
            {n(st::accountTransactionId), textOrNull(s->accountTransactionId)},
            {n(st::complementaryHead), textOrNull(s->complementaryHead)},
            {n(st::complementaryNote), textOrNull(s->complementaryNote)},
            {n(st::localOrderItemIds), lineIdsText(s->localOrderItemIds)},
            {n(st::localOrderItemQuantities), quantitiesText(s->localOrderItemQuantities)},
            {n(st::orderId), localOrderId},
            {n(st::paymentStatus), status},
            {n(st::cashIn), rule.whole(s->cashIn)},
            {n(st::cashOut), rule.whole(s->cashOut)},
            {n(st::accountDiscountAmount),
             s->accountDiscountAmount ? DbValue(rule.real(s->accountDiscountAmount)) : DbValue()},
            {n(st::employeeUuid), textOrNull(s->employeeUuid)},
            {n(st::deviceId), device.trimmed().isEmpty() ? QStringLiteral("remote") : device},
            {n(st::uploaded), qint64(atBackOffice ? 1 : 0)},
        });
        TABRUNE_DB_TRY(c.insert(n(st::table), row));
    }

    if (!queued.empty() || !repairs.empty() || !renumber.empty() || localOnly > 0)
        qDebug().noquote() << "[SETTLEMENT-MERGE]" << localOrderId << ": server=" << server.size()
                           << "local=" << local.size() << "inserted=" << queued.size()
                           << "statusRepaired=" << repairs.size() << "renumbered=" << renumber.size()
                           << "localOnly=" << localOnly;
    // The first figure includes repairs, so a repaired status alone also leads to a raised
    // revision; renumbering or upload marks alone do not.
    return SettlementMergeResult{static_cast<int>(queued.size() + repairs.size()), localOnly};
}

QCoro::Task<DbResult<SettlementMergeResult>> SettlementMergeRepository::mergeServerSettlementsOnly(
    OrderDetails order, OrderStoreContext context)
{
    const QString localId = order.localOrderId.value_or(QString());
    if (localId.isEmpty())
        co_return SettlementMergeResult{};
    const MinorUnits rule(context.divisor());
    auto job = [order = std::move(order), localId,
                                            rule](SqliteConnection& c) -> DbResult<SettlementMergeResult> {
        // No source is passed, so the order counts as a back-office copy and its payments are
        // marked uploaded.
        auto result = mergeServerSettlements(c, order, localId, rule);
        if (!result)
            return result;
        DbValues header;
        // A zero or missing value is left out of the update, so it cannot overwrite the stored
        // one.
        if (order.splitCount.value_or(0) > 0)
            header.set(n(ot::splitCount), *order.splitCount);
        if (order.orderSyncedDateTimestamp > 0)
            header.set(n(ot::orderSyncedAtTimestamp), QString::number(order.orderSyncedDateTimestamp));
        if (!header.isEmpty())
            TABRUNE_DB_TRY(c.update(n(ot::table), header, QStringLiteral("%1 = ?").arg(n(ot::orderId)), {localId}));
        return result;
    };
    auto merged = co_await runTransaction(helper_, std::move(job));
    // Raised only after the transaction has been awaited, so observers that read the rows again
    // find the finished merge; a failed merge raises nothing.
    if (merged && merged->inserted > 0)
        raiseSettlementsRevision();
    co_return merged;
}

}  // namespace tabrune::data
