#pragma once
// The back office's order JSON, for the order open on the order-entry and payment screens and
// for any other order.
//
// - `constructOrderJson1` builds the open order from its rows with the values its screens hold
//   and may not have stored yet (coupon, tip, special instruction, cancel note, holiday
//   surcharge, who settles it). Asked for any other order it builds that order from its rows
//   alone: the open order's screen values never reach another order.
// - `syncConstructOrderJson1` builds any order from its rows alone (the outbox, re-uploads).
// - `syncConstructAllOrdersJson` builds every finished order so (the sync screen's upload).
// Both first make the lines' discount shares match the order's coupon discount when no line
// carries a share yet.

#include "features/order_sync/stored_order_json.h"

namespace tabrune {
class MenuListController;
}

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::order_sync {

class OrderJsonBuilder {
public:
    // `cart`: the running start's cart, whose open order carries its screens' values (none: no
    // order is open). `payments`: the till's payment state, whose coupon and tip count while it
    // settles the open order (none: the stored values alone).
    static QCoro::Task<DbResult<std::optional<Json>>> constructOrderJson1(QString localOrderId, const MenuListController* cart,
                                                                          const payment::PaymentState* payments);
    static QCoro::Task<DbResult<std::optional<Json>>> syncConstructOrderJson1(QString localOrderId);
    // Every finished order, in the order they were stored, built one after the other; an order
    // without its row or a currency row is left out. One order that cannot be built ends the
    // whole build with its error.
    static QCoro::Task<DbResult<std::vector<Json>>> syncConstructAllOrdersJson();

    // The screens' values for the open order `localOrderId` (the payment screen's coupon and
    // tip only when it settles that order).
    static LiveOrderValues liveValuesFor(const QString& localOrderId, const MenuListController& cart,
                                         const payment::PaymentState* payments);

    // Spreads `discount` over the order's lines when none of its live lines carries a share.
    static QCoro::Task<DbStatus> ensureItemDiscountsMatchOrder(QString localOrderId, double discount);
};

}  // namespace tabrune::order_sync
