#pragma once
// What the cart is read from. The start gives it to the cart as its loader, so the open order's
// reload (`MenuListController::fetchCartData`) reads through it, and the order screen drops an
// open order that never got a line through it. The other readers of an order's lines have their
// own: the deleted order's kitchen ticket reads the ticket builder's rows, and the history
// rebuilds an order's detail from its rows without touching the cart.

#include "core/database/db_result.h"
#include "features/cart/order_ports.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune {

class MenuListController;

namespace order_sync {

class CartLoaderService final : public cartport::CartLoaderPort {
public:
    explicit CartLoaderService(MenuListController& controller) : controller_([c = &controller] { return c; }) {}
    // The cart the start builds after its ports: asked for each time it is needed.
    explicit CartLoaderService(std::function<MenuListController*()> controller) : controller_(std::move(controller)) {}

    // The order's stored lines with their options and taxes, and its totals, in one read.
    QCoro::Task<DbResult<cartport::CartSnapshot>> loadCart(QString orderId) override;

    // When the open order has no line: the cart empties, the order's row is deleted and the
    // serial number goes back to 0. An order with lines stays as it is. The tax total is 0.
    QCoro::Task<DbStatus> clearOrderId();

private:
    std::function<MenuListController*()> controller_;
};

}  // namespace order_sync
}  // namespace tabrune
