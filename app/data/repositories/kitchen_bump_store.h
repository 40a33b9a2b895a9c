#pragma once
// What kitchen displays report back about an order: a line bumped (ready) or un-bumped, the
// whole order bumped, served, or recalled to the kitchen. Orders are matched by the till's own
// order id, which every order has from the start; an empty id matches nothing.

#include "core/database/database_helper.h"

namespace tabrune::data {

class KitchenBumpStore {
public:
    explicit KitchenBumpStore(DatabaseHelper& helper) : helper_(helper) {}

    // Sets the line's itemBumped to "true" or "false"; the number of lines changed, 0 when the
    // order is not here. A failure is reported ("DatabaseHelper.updateItemBumped") and gives 0.
    QCoro::Task<qint64> updateItemBumped(bool bumped, QString localItemId, QString orderId);
    // True when the order exists and none of its lines is still to bump (a line whose
    // itemBumped is NULL does not count as waiting; an order without lines is all bumped).
    QCoro::Task<DbResult<bool>> areAllItemsBumped(QString orderId);
    // Marks the order as bumped by the kitchen (orderStatusViaKDS "true"); the rows changed.
    QCoro::Task<DbResult<qint64>> updateOrderStatus(QString orderId);
    // "Served", and the display's address when one is given.
    QCoro::Task<DbStatus> updateKdsServedStatus(QString displayAddress, QString orderId);
    // Back to the kitchen: every line un-bumped (empty text), the order "Ready" again.
    QCoro::Task<DbStatus> resetOrderBumpStatus(QString orderId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
