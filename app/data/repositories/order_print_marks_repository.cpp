/*
 * Writes the outcome of printing to the order tables on the connection the caller hands in.
 * Nothing here opens a transaction: a failed statement returns its error at once and leaves what
 * ran before it in place, so undoing that is up to the caller's transaction. The punch time that
 * stampPunch writes is also part of the key by which setKotPrint finds lines whose ids have
 * changed.
 */
#include "data/repositories/order_print_marks_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/order_entry_repository.h"

namespace tabrune::data {

namespace {

namespace marks_li = db::OrderItemTable;
namespace marks_ot = db::OrderTable;

using column_text::n;

}  // namespace

DbResult<KotPrintMarks> OrderPrintMarksRepository::setKotPrint(SqliteConnection& c, const QStringList& ids,
                                                        const std::vector<records::print::KotItemKey>& keys,
                                                        const QString& orderId, const QString& value, qint64 builtAtMs)
{
    // A line voided after the ticket was built keeps its mark: the ticket showed it as an order,
    // and the kitchen still has to hear of the void.
    const QString notVoidedSince = QStringLiteral("NOT (IFNULL(%1, '') = 'true' AND CAST(IFNULL(%2, '0') AS INTEGER) > ?)")
                                       .arg(n(marks_li::deleteFlag), n(marks_li::modifiedAt));
    qint64 byId = 0;
    if (!ids.isEmpty()) {
        QStringList marks;
        DbArgs args{value};
        for (const QString& id : ids) {
            marks << QStringLiteral("?");
            args.emplace_back(id);
        }
        // Bound last, for the ? inside notVoidedSince, which ends the statement. For a ticket
        // built at 1500, a line voided at 2000 is skipped and one voided at 1000 is marked; a
        // voided line without a change time counts as 0 and is marked too.
        args.emplace_back(builtAtMs);
        auto changed = c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (%4) AND %5")
                                     .arg(n(marks_li::table), n(marks_li::isKotPrint), n(marks_li::localItemId),
                                          marks.join(QStringLiteral(", ")), notVoidedSince),
                                 args);
        if (!changed)
            return changed.error();
        byId = *changed;
    }
    KotPrintMarks marks{byId, std::nullopt};
    // With 3 ids and 2 rows found, the keys are tried; one match gives byKey 1 and a total of 3.
    // The <> test on the value keeps lines already set by id, or by an equal key, from being
    // counted twice.
    if (byId < ids.size() && !keys.empty() && !orderId.isEmpty()) {
        marks.byKey = 0;
        for (const records::print::KotItemKey& k : keys) {
            auto changed = c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ? AND CAST(%5 AS INTEGER) = ? "
                                                    "AND (%2 IS NULL OR %2 <> ?) AND %6")
                                         .arg(n(marks_li::table), n(marks_li::isKotPrint), n(marks_li::orderId), n(marks_li::itemUuid),
                                              n(marks_li::punchAt), notVoidedSince),
                                     {value, orderId, k.itemUuid, k.punchAt, value, builtAtMs});
            if (!changed)
                return changed.error();
            *marks.byKey += *changed;
        }
    }
    return marks;
}

DbResult<QString> OrderPrintMarksRepository::countBillPrinted(SqliteConnection& c, const QString& orderId)
{
    // Counted first, because the number of rows changed also tells whether the order is kept here.
    auto counted = OrderEntryRepository::incrementOrderBillPrintCount(c, orderId);
    if (!counted)
        return counted.error();
    // An order that is not on this till counts nothing here; the back office still hears of the
    // print under the order's local id.
    if (*counted == 0)
        return orderId;
    auto serverId = c.scalar(QStringLiteral("SELECT TRIM(IFNULL(%1, '')) FROM %2 WHERE %3 = ? LIMIT 1")
                                 .arg(n(marks_ot::orderId1), n(marks_ot::table), n(marks_ot::orderId)),
                             {orderId});
    if (!serverId)
        return serverId.error();
    const QString known = serverId->toString();
    return known.isEmpty() ? orderId : known;
}

DbStatus OrderPrintMarksRepository::stampPunch(SqliteConnection& c, const QStringList& ids, const QString& stamp)
{
    // There is no test for an existing punch time: whatever the line holds is overwritten, so the
    // choice of lines is the caller's.
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(n(marks_li::table), n(marks_li::punchAt), n(marks_li::localItemId));
    for (const QString& id : ids)
        if (auto done = c.execute(sql, {stamp, id}); !done)
            return done.error();
    return DbStatus::success();
}

}  // namespace tabrune::data
