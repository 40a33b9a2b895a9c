#pragma once
// The back office's copies of orders charged to customer accounts, kept on this till so that a
// statement can show an order's lines after the till deleted the order itself, also offline.
// One row per order: its detail as the back office sent it (JSON text) and when it was saved.

#include "core/database/database_helper.h"
#include "core/database/db_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::data {

struct SavedAccountOrder {
    QString orderJson;
    qint64 savedAt = 0;  // ms since the epoch; 0 when not stored as a whole number
};

class AccountOrderCacheStore {
public:
    explicit AccountOrderCacheStore(DatabaseHelper& helper) : helper_(helper) {}

    // The saved copy of `orderId`, none when there is no row.
    QCoro::Task<DbResult<std::optional<SavedAccountOrder>>> read(QString orderId);
    // Saves `orderJson` as the copy of `orderId` (replacing an older one), stamped `savedAt`.
    QCoro::Task<DbStatus> save(QString orderId, QString orderJson, qint64 savedAt);
    // Deletes the copies saved before `cutoffMs`; the number deleted.
    QCoro::Task<DbResult<qint64>> purgeSavedBefore(qint64 cutoffMs);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
