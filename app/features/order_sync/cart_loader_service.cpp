#include "features/order_sync/cart_loader_service.h"

#include "core/database/database_helper.h"
#include "data/repositories/order_deletion_repository.h"
#include "features/cart/local_cart_loader.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::order_sync {

QCoro::Task<DbResult<cartport::CartSnapshot>> CartLoaderService::loadCart(QString orderId)
{
    LocalCartLoader rows;  // the one reader of a cart's rows
    co_return co_await rows.loadCart(std::move(orderId));
}

QCoro::Task<DbStatus> CartLoaderService::clearOrderId()
{
    MenuListController* cart = controller_ ? controller_() : nullptr;
    if (!cart)
        co_return DbStatus();
    MenuListController& c = *cart;
    c.cartTaxTotal.set(0.0);
    const QString id = c.orderId.get();
    // Counted and deleted in one job, so a line or a payment added meanwhile keeps its order;
    // the order's own rows (taxes, history) go with it.
    auto dropped = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).deleteEmptyOrder(id);
    if (!dropped)
        co_return dropped.error();
    // The cart may hold another order by now (a screen opened meanwhile): that one is left alone.
    if (*dropped && c.orderId.get() == id) {
        c.cartItems.set(RowMaps{});
        if (c.orderSno.get() != 0 && !id.isEmpty())
            c.orderSno.set(0);
    }
    co_return DbStatus();
}

}  // namespace tabrune::order_sync
