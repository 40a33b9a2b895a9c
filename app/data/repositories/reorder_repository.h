#pragma once
// What ordering a customer's past order again reads and writes: the menu rows of the past
// lines' items and option groups, and the new lines with their options, tax rows and the
// order's totals, written as one transaction.

#include "core/database/database_helper.h"
#include "data/repositories/menu_repository.h"
#include "data/repositories/order_entry_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace tabrune::data {

struct ReorderMenuRows {
    QHash<QString, DbRow> items;                        // by item uuid
    QHash<QString, ItemCategoryTitles> categoryTitles;  // by item uuid: its own category's titles
    QHash<QString, std::vector<DbRow>> options;         // by option group uuid, in table order
};

// One line of the reorder as it is written.
struct ReorderedLine {
    NewOrderLine line;
    QVariant quantity;       // a fraction stays a fraction
    QString taxUuids;
    double amount = 0.0;
    double aggregateTaxPercentage = 0.0;
    QString optionItems;     // the chosen options as stored JSON; empty for none
};

class ReorderRepository {
public:
    explicit ReorderRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The items `itemIds` (with their category titles) and the options of the groups `groupIds`.
    QCoro::Task<DbResult<ReorderMenuRows>> menuRows(QStringList itemIds, QStringList groupIds);

    // Writes the line's tax rows inside the reorder's transaction, given the new line's row id.
    using LineTaxWrite = std::function<DbStatus(SqliteConnection&, const ReorderedLine&, qint64 itemId)>;

    // Adds `lines` to the order `orderId` with their options and tax rows, then stores the order's
    // totals from all its live lines (the reordered ones included), modified at `modifiedAt`;
    // all of it or nothing.
    QCoro::Task<DbStatus> addLines(QString orderId, std::vector<ReorderedLine> lines, LineTaxWrite writeTax,
                                   QString modifiedAt);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
