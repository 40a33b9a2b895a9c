#pragma once
// Orders a customer's past order again: each past line becomes a new, unplaced line of the
// open order at today's price for the order type, with its variation and options, its tax and
// its surcharge, as the add-item dialog would store it. The whole reorder is one transaction.

#include "core/database/db_result.h"
#include "features/customer/customer_controller.h"

#include <QCoro/QCoroTask>

namespace tabrune {

class ReorderService {
public:
    explicit ReorderService(CustomerController& owner) : owner_(owner) {}
    QCoro::Task<DbStatus> reorderFunction(MenuListController& cart, QString userUuid,
                                          std::optional<QString> overrideOrderType = std::nullopt);

private:
    CustomerController& owner_;
};

}  // namespace tabrune
