#pragma once
// What the order history reads of the till's own orders: the finished ("Delivered") orders with
// every settlement row, in one job, and one order's rows for its detail pane and its bill. An
// order's rows come from the one reader (data::readOrderRows).

#include "core/database/database_helper.h"
#include "data/repositories/order_rows_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::data {

struct LocalHistoryRows {
    DbRows orders;       // the OrderTable rows whose status is "Delivered", the columns a list entry reads
    DbRows settlements;  // every OrderBillSettlement row, by orderBillSettlementId, the columns a list entry reads
};

class OrderHistoryRepository {
public:
    explicit OrderHistoryRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The finished orders and the settlement rows, read in one job.
    QCoro::Task<DbResult<LocalHistoryRows>> localHistory();
    // The newest `limit` finished orders (by settle time, else creation time) and their settlement
    // rows: what the history's first page needs, read before the whole history.
    QCoro::Task<DbResult<LocalHistoryRows>> newestLocalHistory(int limit);
    // The order whose local or back-office id is `id`, with all its rows; none when the till
    // does not hold it.
    QCoro::Task<DbResult<std::optional<OrderRows>>> orderByEitherId(QString id);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
