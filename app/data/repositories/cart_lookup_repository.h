#pragma once
// Small look-ups the cart and its item dialogs make in the menu and printer tables: an item's
// condiments, the labels of diet keys and the configured printers as rows.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace tabrune::data {

class CartLookupRepository {
public:
    explicit CartLookupRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The stored condiment list of a menu item ("" when blank); none when the item is gone.
    QCoro::Task<DbResult<std::optional<QString>>> condimentListText(QString itemUuid);
    // The same inside the caller's job: the stored text, none without the item.
    static DbResult<std::optional<QString>> condimentListTextIn(SqliteConnection& c, const QString& itemUuid);
    // The labels of the given diet keys, in the table's order.
    QCoro::Task<DbResult<QStringList>> dietLabels(QStringList keys);
    // Every configured printer row (all its columns), in the table's order.
    QCoro::Task<DbResult<DbRows>> getAllPrinters();

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
