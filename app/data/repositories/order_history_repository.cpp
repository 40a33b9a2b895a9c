#include "data/repositories/order_history_repository.h"

#include "core/database/schema/columns.h"
#include "core/database/schema/tables.h"
#include "data/repositories/column_text.h"
#include "data/repositories/db_jobs.h"

namespace tabrune::data {

namespace {

namespace hist_ot = db::OrderTable;
namespace hist_st = db::OrderBillSettlement;

}  // namespace

namespace {

using column_text::n;

// Only the columns a list entry shows: an order row has well over a hundred.
QString historyOrderColumns()
{
    const QStringList columns = {n(hist_ot::orderId),         n(hist_ot::orderId1),        n(hist_ot::sno),
                                 n(hist_ot::orderType),       n(hist_ot::deliveryProvider), n(hist_ot::orderStatus),
                                 n(hist_ot::tableUuid),       n(hist_ot::isOrderSchedule), n(hist_ot::discountValue),
                                 n(hist_ot::createdAt),       n(hist_ot::orderSyncedAtTimestamp),
                                 n(hist_ot::orderSettledDateTime), n(hist_ot::modifiedAt), n(hist_ot::orderTotal),
                                 n(hist_ot::orderTaxTotal),   n(hist_ot::tipAmount),       n(hist_ot::pointOfSale),
                                 n(hist_ot::tokenNumber),     n(hist_ot::orderRoundOffAmount)};
    return columns.join(QStringLiteral(", "));
}

QString historySettlementColumns()
{
    const QStringList columns = {
        n(hist_st::orderBillSettlementId), n(hist_st::seqId),          n(hist_st::createdAt),
        n(hist_st::settlementSection),     n(hist_st::settlementType), n(hist_st::otherSettlementType),
        n(hist_st::paymentTransactionId),  n(hist_st::accountId),      n(hist_st::accountTransactionId),
        n(hist_st::complementaryHead),     n(hist_st::complementaryNote), n(hist_st::paymentStatus),
        n(hist_st::orderId),               n(hist_st::cashIn),         n(hist_st::cashOut),
        n(hist_st::amount)};
    return columns.join(QStringLiteral(", "));
}

}  // namespace

QCoro::Task<DbResult<LocalHistoryRows>> OrderHistoryRepository::localHistory()
{
    auto job = [](SqliteConnection& c) -> DbResult<LocalHistoryRows> {
        LocalHistoryRows rows;
        auto orders = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(historyOrderColumns(), n(hist_ot::table), n(hist_ot::orderStatus)),
                              {QStringLiteral("Delivered")});
        if (!orders)
            return orders.error();
        rows.orders = std::move(*orders);
        auto settlements = c.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(historySettlementColumns(), n(hist_st::table), n(hist_st::orderBillSettlementId)));
        if (!settlements)
            return settlements.error();
        rows.settlements = std::move(*settlements);
        return rows;
    };
    co_return co_await runJob(helper_, std::move(job));
}

QCoro::Task<DbResult<LocalHistoryRows>> OrderHistoryRepository::newestLocalHistory(int limit)
{
    auto job = [limit](SqliteConnection& c) -> DbResult<LocalHistoryRows> {
        LocalHistoryRows rows;
        // Sorted by the text of the status-and-settle-time index, so SQLite walks that index from
        // its newest end and stops at `limit` rows instead of sorting every finished order.
        const QString key = schema::orderHistoryKeySql();
        auto orders = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 DESC LIMIT ?")
                                  .arg(historyOrderColumns(), n(hist_ot::table), n(hist_ot::orderStatus), key),
                              {QStringLiteral("Delivered"), qint64(limit)});
        if (!orders)
            return orders.error();
        rows.orders = std::move(*orders);
        DbArgs ids;
        QStringList marks;
        for (const DbRow& order : rows.orders) {
            ids.push_back(order.value(n(hist_ot::orderId)));
            marks << QStringLiteral("?");
        }
        if (ids.empty())
            return rows;
        auto settlements = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4) ORDER BY %5")
                                       .arg(historySettlementColumns(), n(hist_st::table), n(hist_st::orderId),
                                            marks.join(QStringLiteral(", ")), n(hist_st::orderBillSettlementId)),
                                   ids);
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
