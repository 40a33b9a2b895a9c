// The cart line repository: the punch time the kitchen ticket gives an order's new lines.
#include "data/repositories/cart_line_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace Items = db::OrderItemTable;
namespace Orders = db::OrderTable;

using column_text::n;

}  // namespace

QCoro::Task<DbResult<qint64>> CartLineRepository::stampUnpunchedLines(QString orderId, PunchStamp how)
{
    // The lambda copies its inputs because the job is handed on to runTransaction. Check, stamp
    // choice, update and totals all use the one connection it is given.
    auto job = [orderId, how](SqliteConnection& c) -> DbResult<qint64> {
        if (how.requireOrder) {
            auto exists = c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(n(Orders::table), n(Orders::orderId)),
                                  {orderId});
            if (!exists)
                return exists.error();
            if (exists->empty())
                return DbError{0, QStringLiteral("The order has no stored row")};
        }
        qint64 stamp = how.now;
        // An order punched before lends its time to the lines added later. With punch cells "",
        // "0", "1700" and "1800" in itemId order the stamp becomes 1700, and how.now is used only
        // when no cell holds a positive number.
        if (how.keepFirstPunch) {
            auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                    .arg(n(Items::punchAt), n(Items::table), n(Items::orderId), n(Items::itemId)),
                                {orderId});
            if (!rows)
                return rows.error();
            for (const DbRow& row : *rows) {
                bool ok = false;
                const qint64 v = row.value(n(Items::punchAt)).toString().toLongLong(&ok);
                if (ok && v > 0) {
                    stamp = v;
                    break;
                }
            }
        }
        // Only lines with a null, blank or "0" punch time are written, so a punched line keeps its
        // own. Lines with a null localItemId are left out, and blank ones too when
        // skipBlankLineIds is set.
        TABRUNE_DB_TRY(c.update(n(Items::table), DbValues({{n(Items::punchAt), QString::number(stamp)}}),
                                QStringLiteral("%1 = ? AND %2 IS NOT NULL %4AND (%3 IS NULL OR TRIM(%3) = '' OR %3 = '0')")
                                    .arg(n(Items::orderId), n(Items::localItemId), n(Items::punchAt),
                                         how.skipBlankLineIds ? QStringLiteral("AND %1 != '' ").arg(n(Items::localItemId))
                                                              : QString()),
                                {orderId}));
        if (how.storeTotals)
            TABRUNE_DB_TRY(storeOrderTotalsIn(c, orderId));
        // The caller gets the time that was chosen, even when no line needed it.
        return stamp;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
