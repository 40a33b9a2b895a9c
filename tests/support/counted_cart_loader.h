#pragma once
// The till's cart loader (`CartLoaderService` on the cart installed last), counting the reads of
// an order's lines: what a test or a benchmark hands the cart's ports to see how often a flow
// reads the order it works on.

#include "features/order_sync/cart_loader_service.h"
#include "support/installed_cart.h"

namespace tabrune::test {

class CountedCartLoader final : public cartport::CartLoaderPort {
public:
    QCoro::Task<DbResult<cartport::CartSnapshot>> loadCart(QString orderId) override
    {
        ++reads;
        co_return co_await loader_.loadCart(std::move(orderId));
    }
    int reads = 0;

private:
    order_sync::CartLoaderService loader_{[] { return &cart(); }};
};

}  // namespace tabrune::test
