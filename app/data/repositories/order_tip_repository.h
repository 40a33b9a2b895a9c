#pragma once
// The voluntary tip stored on an order (`OrderTable.tipAmount`, tax included). A tip changes
// only while the order has no settlement row: once it has one, the stored tip is part of
// what was paid and a change is refused.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>

namespace tabrune::data {

enum class TipWrite { stored, unchanged, paid, missing };

class OrderTipRepository {
public:
    explicit OrderTipRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Stores `tip` (0 or above, to the cent) with modifiedAt `nowMs`, in one transaction with
    // the check that the order has no settlement row yet; the tip it already has writes nothing.
    QCoro::Task<DbResult<TipWrite>> storeTip(QString orderId, double tip, qint64 nowMs);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
