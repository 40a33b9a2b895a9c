#pragma once
// The one owner of placing the open order ("Place Order", "Update Order", the phone's Save, the
// close of a tab): the screens call `place`, and nothing else stamps a save's lines or sends
// them to the kitchen.
//
// The steps run in this order, each once, because each needs the one before: the new lines are
// stamped and the order's totals stored in one transaction (the ticket and the upload carry the
// stamp); the order is read once, shown, and its ticket built from the lines read; the cart is
// read again once the ticket has marked its lines; the displays hear of them; the order joins the
// upload; the payment state takes the bill from the cart.

#include "core/database/db_result.h"
#include "features/cart/cart_line.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tabrune {

class MenuListController;

enum class PlaceOutcome {
    placed,  // stamped, stored, and handed to the kitchen and the upload
    failed,  // nothing left the till: the stamp or the read failed (`status` says why)
};

struct PlaceResult {
    PlaceOutcome outcome = PlaceOutcome::placed;
    DbStatus status;
};

class OrderPlacement {
public:
    // `cart`: the cart controller holding the open order, with its ports.
    explicit OrderPlacement(MenuListController& cart) : cart_(cart) {}

    // Places the cart's open order. `undoSettlement` "true": an order reopened by undoing its
    // settlement keeps its stored totals. Refused for an order without a stored row.
    QCoro::Task<PlaceResult> place(QString undoSettlement);

    // The steps after the stamp, for an order whose new lines are stamped: the kitchen ticket and
    // the displays (or, with tickets not printing by themselves, the skipped send logged with
    // `shown`'s unsent lines), the upload, the remaining amount and the bill.
    QCoro::Task<> sendStamped(QString orderId, QStringList movedToOrderIds, RowMaps shown);

private:
    MenuListController& cart_;
};

}  // namespace tabrune
