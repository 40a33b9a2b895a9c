#pragma once
// What the customer bill of an order prints, read from the order's stored rows in one job: the
// order's row (number, type, customer, discount, tip, round-off, bill print count), its live
// lines with their stored option texts, the tax rows of those lines and the order's settlement
// rows (card surcharges, account discounts). The bill is built from this alone, never from a
// screen's state, so a bill printed at any moment after the sale shows what was charged. The rows
// come from the one reader of an order's rows (data::readOrderRows), as the upload JSON's and the
// kitchen display's do.

#include "core/database/database_helper.h"
#include "data/repositories/order_rows_repository.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune::data {

// One tax row of a live line: its title and amount in currency units (0 when unreadable).
struct BillTaxRow {
    QString title;
    double amount = 0;
};

struct StoredBillLine {
    DbRow row;                // the line's OrderItemTable row
    QStringList optionTexts;  // the non-empty "optionItems" texts of its ItemCustomizationTable rows
};

struct StoredBill {
    DbRow order;                       // the order's OrderTable row
    std::vector<StoredBillLine> lines; // the lines not voided, in the order they were stored
    std::vector<BillTaxRow> taxes;     // the tax rows of those lines, in the order they were written
    DbRows settlements;                // the order's OrderBillSettlement rows, in seqId order
};

// The bill of an order from its rows as read (data::readOrderRows), for a caller that has just
// read them inside a job of its own.
StoredBill storedBillOf(const OrderRows& rows);

class OrderBillRepository {
public:
    explicit OrderBillRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The order `orderId` (its local id) as its bill prints it; none when there is no such order.
    QCoro::Task<DbResult<std::optional<StoredBill>>> read(QString orderId);
    // Only the tax rows of the order's live lines.
    QCoro::Task<DbResult<std::vector<BillTaxRow>>> taxRows(QString orderId);
    // The tax rows of the lines given, line after line: those naming the line's row id, and
    // those without a row id naming its local id.
    struct LineRef {
        DbValue itemId;
        QString localItemId;
    };
    QCoro::Task<DbResult<std::vector<BillTaxRow>>> taxRowsOfLines(std::vector<LineRef> lines);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
