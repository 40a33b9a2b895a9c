#include "data/repositories/order_history_repository.h"

#include "core/database/schema/columns.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace hist_ot = db::OrderTable;
namespace hist_st = db::OrderBillSettlement;

}  // namespace

QCoro::Task<DbResult<LocalHistoryRows>> OrderHistoryRepository::localHistory()
{
    auto job = [](SqliteConnection& c) -> DbResult<LocalHistoryRows> {
        using column_text::n;
        LocalHistoryRows rows;
        auto orders = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(n(hist_ot::table), n(hist_ot::orderStatus)),
                              {QStringLiteral("Delivered")});
        if (!orders)
            return orders.error();
        rows.orders = std::move(*orders);
        auto settlements = c.query(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(n(hist_st::table), n(hist_st::orderBillSettlementId)));
        if (!settlements)
            return settlements.error();
        rows.settlements = std::move(*settlements);
        return rows;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<std::optional<OrderRows>>> OrderHistoryRepository::orderByEitherId(QString id)
{
    auto job = [id](SqliteConnection& c) -> DbResult<std::optional<OrderRows>> {
        if (id.isEmpty())
            return std::optional<OrderRows>();
        auto row = readOrderRowByEitherId(c, id);
        if (!row)
            return row.error();
        if (!*row)
            return std::optional<OrderRows>();
        return readOrderRows(c, (*row)->value(column_text::n(hist_ot::orderId)).toString());
    };
    co_return co_await runJob(helper_, std::move(job));
}

}  // namespace tabrune::data
