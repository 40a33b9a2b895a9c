#pragma once
// The order row the order screens edit while an order is open: its header (type, tab name,
// token, table, schedule), the reads the cart and its dialogs make of it (status, header
// values, table, payments taken), and the rows a kitchen-display message of the order is built
// from. Lines and their taxes are the cart line repository's.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune::data {

// An order's row with its lines (by itemId) and, per line, its option rows (localItemId,
// optionItems, in the order they were written).
struct OrderWithLines {
    std::optional<DbRow> order;
    DbRows lines;
    std::vector<DbRows> optionRows;  // one entry per line, empty when not asked for
};

class OpenOrderRepository {
public:
    explicit OpenOrderRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Writes the given columns (names of core/database/schema/columns.h) of the order's row; the
    // number of rows changed.
    QCoro::Task<DbResult<qint64>> setOrderColumns(QString orderId, DbValues values);
    // Writes the given columns of the order's row and the serve type of every line of it; the
    // number of order rows and of lines changed. One transaction.
    QCoro::Task<DbResult<std::pair<qint64, qint64>>> setOrderTypeWithLines(QString orderId, DbValues values,
                                                                          QString serveType);
    // The order row's covers, customerName, mobileNumber, cookingInstruction and
    // tableInstruction; none without a row.
    QCoro::Task<DbResult<std::optional<DbRow>>> orderInfoRow(QString orderId);
    // The order row's orderType, tableUuid, customerName, mobileNumber, tokenNumber,
    // tableInstruction and cookingInstruction; none without a row.
    QCoro::Task<DbResult<std::optional<DbRow>>> headerRow(QString orderId);
    // The order row's isOrderSchedule and scheduleDateTimestamp; none without a row.
    QCoro::Task<DbResult<std::optional<DbRow>>> scheduleRow(QString orderId);
    QCoro::Task<DbStatus> storeSchedule(QString orderId, QString flag, QString timestamp);
    // The order's status; none without a row.
    QCoro::Task<DbResult<std::optional<QString>>> orderStatus(QString orderId);
    QCoro::Task<DbResult<bool>> orderExists(QString orderId);
    // The table the order sits at ("" when none); none without a row.
    QCoro::Task<DbResult<std::optional<QString>>> tableUuidOf(QString orderId);
    // The payments taken for the order (amount, createdAt), in the table's order.
    QCoro::Task<DbResult<DbRows>> paymentsOf(QString orderId);
    // The order's row and its lines, in course order (`courseOrder`) or in the table's order, in
    // one job; with `withOptions` each line's option rows too.
    QCoro::Task<DbResult<OrderWithLines>> orderWithLines(QString orderId, bool withOptions, bool courseOrder = true);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
