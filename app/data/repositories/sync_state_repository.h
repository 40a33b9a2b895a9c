#pragma once
// What the data-sync screens ask of the stored master data: how many menu items and staff the
// till holds, and the stored restaurant detail; and the seed of the local order numbering.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::data {

struct StoredMasterCounts {
    qint64 items = 0;  // rows of the menu item table
    qint64 staff = 0;  // rows of the staff list
};

class SyncStateRepository {
public:
    explicit SyncStateRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The rows of the menu item table.
    QCoro::Task<DbResult<qint64>> menuItemCount();
    // The menu items and staff the till holds.
    QCoro::Task<DbResult<StoredMasterCounts>> masterCounts();
    // The restaurant detail's JSON of the first stored row; none without a row.
    QCoro::Task<DbResult<std::optional<QString>>> restaurantDetailJson();
    // Stores the row that seeds the local order numbering (a new uuid, number 1), replacing one
    // with the same uuid.
    QCoro::Task<DbStatus> seedOrderNumbering(QString uuid);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
