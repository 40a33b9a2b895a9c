#pragma once
// What the cart is read from. The start gives it to the cart as its loader, so the open order's
// reload (`MenuListController::fetchCartData`) reads through it; besides: an order's lines for a
// ticket without touching the cart, dropping an open order that never got a line, and an order of
// the history, from its stored lines or, when the till holds none, from the back office's detail
// of it.

#include "core/database/db_result.h"
#include "domain/entities/order/order_dtail_model.h"
#include "features/menu/cart_line.h"
#include "features/menu/order_ports.h"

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

    // The order's lines as cart lines (with "customizations" and "itemTotalTax"); the cart is
    // not touched. An empty id gives an empty list without a query.
    QCoro::Task<DbResult<RowMaps>> loadOrderItems(QString orderId);

    // When the open order has no line: the cart empties, the order's row is deleted and the
    // serial number goes back to 0. An order with lines stays as it is. The tax total is 0.
    QCoro::Task<DbStatus> clearOrderId();

    // Shows an order of the history in the cart: its stored lines when the till holds any,
    // otherwise the lines of `detail` (the back office's copy) when it is that order; else an
    // empty cart.
    QCoro::Task<DbStatus> fetchOfflineCartData(QString orderId,
                                               std::optional<records::orderdetail::OrderDetailModel> detail = std::nullopt);

    // Fills the cart from the back office's detail when `orderId` names it (its orderId or
    // localOrderId) and it has lines; true when it did.
    bool fillCartFromOrderDetail(const QString& orderId, const records::orderdetail::OrderDetailModel& detail);

    // The detail's lines as cart lines; its amounts are minor units of `unitDivision` (100 when
    // below 1).
    static RowMaps cartLinesFromOrderDetail(const records::orderdetail::OrderDetailModel& detail, int unitDivision);

private:
    std::function<MenuListController*()> controller_;
};

}  // namespace order_sync
}  // namespace tabrune
