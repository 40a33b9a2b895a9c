#pragma once
// An order's money figures from its stored rows: whether its tenders cover it. (The stored
// totals are recalculated through the cart's order-sync port, `recalcAndPersistOrderTotals`.)

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune {

class OrderCalculationsService {
public:
    // True when what the order's live lines come to is covered to within 0.1 (see
    // data::orderFullyPaid); none without an order row or when the read fails (reported).
    // `unitSubdivision`: the minor units of one currency unit, 100 when not positive.
    static QCoro::Task<std::optional<bool>> isOrderFullyPaid(QString orderId, int unitSubdivision = 100,
                                                             DatabaseHelper& helper = DatabaseHelper::instance());
};

}  // namespace tabrune
