#pragma once
// A finished order of this till rebuilt in the shape the back office returns an order's detail
// in (`OrderDetailModel`, amounts in minor units), from its stored rows alone: the lines with
// their options and taxes, the totals of its live lines in the currency's minor units, its net
// tax (the tax the customer paid once the discounts are off, with the tip's), discount, tip,
// round-off, card surcharges and settlements. The history's detail pane and its bill read it
// like a server order's detail; nothing comes from the open cart.

#include "data/repositories/order_rows_repository.h"
#include "domain/entities/order/order_dtail_model.h"

#include <QString>

#include <optional>

namespace tabrune::history {

using records::orderdetail::OrderDetailModel;

struct LocalDetailContext {
    int unitSubdivision = 100;  // minor units per major unit (0 counts as 1)
    QString tillName;           // this till's name, for the POS number
    QString tipTaxTitle;        // the store's tip tax title
};

// A local order as the detail pane shows it: its rebuilt detail, settlement label and round-off
// (major units).
struct LocalOrderShown {
    OrderDetailModel detail;
    QString paymentMode;
    double roundOff = 0;
};

// The rebuild of a local order's detail and the two values shown beside it; nothing is held.
struct LocalOrderDetail {
    // The order as the pane shows it, from its rows: `apply`, `loadPaymentMode` and `roundOff`;
    // its `orderId` is `shownId` when that is given (the back office's entry of the order).
    static LocalOrderShown load(const data::OrderRows& rows, std::optional<QString> shownId, const LocalDetailContext& context);
    // The order's detail; its `posOrderId` is "<till>-<sno>", its `orderId` empty (the back office
    // has not numbered it), its `localOrderId` the order's local id.
    static OrderDetailModel apply(const data::OrderRows& rows, const LocalDetailContext& context);
    // The payment mode of the stored settlements: every kind of tender, in the order taken
    // (shared/format/payment_mode.h); "N/A" when there is none.
    static QString loadPaymentMode(const DbRows& settlements);
    // The account discount of the order's own settlements, in major units (2 decimals).
    static double loadAccountDiscount(const DbRows& settlements);
    // The stored round-off of the order row, in major units (the row keeps minor units).
    static double roundOff(const DbRow& order, int unitSubdivision);
};

}  // namespace tabrune::history
