/*
 * Cleans a tip to a whole-cent amount, then compares, checks for settlements and writes it in one
 * transaction, so no settlement can slip in between the check and the update. The outcomes other
 * than a database error come back as a TipWrite value.
 */
#include "data/repositories/order_tip_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_store_support.h"
#include "data/repositories/settlement_repository.h"
#include "domain/entities/money/decimal_rounding.h"

#include <cmath>

namespace tabrune::data {

namespace {
namespace ot = db::OrderTable;
using column_text::n;
}  // namespace

QCoro::Task<DbResult<TipWrite>> OrderTipRepository::storeTip(QString orderId, double tip, qint64 nowMs)
{
    // NaN, infinity and negative tips become 0.0; a tip of 4.999 is stored as 5.00.
    const double amount = std::isfinite(tip) && tip > 0 ? money::rounded(tip, 2, money::Rounding::decimal) : 0.0;
    auto job = [orderId, amount, nowMs](SqliteConnection& c) -> DbResult<TipWrite> {
        auto stored = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(n(ot::tipAmount), n(ot::table), n(ot::orderId)),
                              {orderId});
        if (!stored)
            return stored.error();
        if (stored->empty())
            return TipWrite::missing;
        // The tip it already has: nothing is written (the order's modifiedAt stays).
        const double before = stored->front().value(n(ot::tipAmount)).toDouble(0.0);
        // Whole cents are compared, so 5.001 equals 5.00. This test precedes the settlement check:
        // resubmitting the same tip on a paid order answers unchanged, not paid.
        if (std::llround(before * 100) == std::llround(amount * 100))
            return TipWrite::unchanged;
        auto paid = SettlementRepository::paidOf(c, orderId);
        if (!paid)
            return paid.error();
        if (paid->rows > 0)
            return TipWrite::paid;
        TABRUNE_DB_TRY(c.update(n(ot::table), DbValues({{n(ot::tipAmount), amount}, {n(ot::modifiedAt), QString::number(nowMs)}}),
                                QStringLiteral("%1 = ?").arg(n(ot::orderId)), {orderId}));
        return TipWrite::stored;
    };
    co_return co_await runTransaction(helper_, std::move(job));
}

}  // namespace tabrune::data
