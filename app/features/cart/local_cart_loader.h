#pragma once
// The cart as stored: an order's "OrderItemTable" rows in line order, each with its options
// ("customizations", decoded from its "ItemCustomizationTable" rows) and its tax
// ("itemTotalTax", the sum of its "ItemTaxTable" rows); the tax total of the live lines and the
// surcharge total of all lines. Read in one job, so the lines and totals agree.

#include "features/cart/order_ports.h"

namespace tabrune {

class LocalCartLoader final : public cartport::CartLoaderPort {
public:
    QCoro::Task<DbResult<cartport::CartSnapshot>> loadCart(QString orderId) override;
};

}  // namespace tabrune
