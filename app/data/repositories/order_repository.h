#pragma once
// Removes one local order for good, in one transaction: the order cancelled on this till, an
// order dropped when its screen closes with nothing placed, and the never-placed orders swept
// away at start.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>

namespace tabrune::data {

class OrderRepository {
public:
    explicit OrderRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The order row and its lines with their options and taxes, its taxes and status history;
    // the settlements, the delivery address and the audit rows stay. All or nothing.
    QCoro::Task<DbStatus> deleteCascade(QString localOrderId);
    // The same inside the caller's transaction.
    static DbStatus deleteCascade(SqliteConnection& connection, const QString& localOrderId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
