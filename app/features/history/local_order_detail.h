#pragma once
// A finished order of this till rebuilt in the shape the back office returns an order's detail
// in (`OrderDetailModel`, amounts in minor units), from its stored rows alone: the lines with
// their options and taxes, the totals of its live lines (money::orderTotalsOf), its discount, tip,
// round-off, card surcharges and settlements. The history's detail pane and its bill read it
// like a server order's detail; nothing comes from the open cart.

#include "data/repositories/order_rows_repository.h"
#include "domain/entities/order/order_dtail_model.h"

#include <QString>

namespace tabrune::history {

using records::orderdetail::OrderDetailModel;

struct LocalDetailContext {
    int unitSubdivision = 100;  // minor units per major unit (0 counts as 1)
    QString tillName;           // this till's name, for the POS number
    QString tipTaxTitle;        // the store's tip tax title
};

// The order's detail; its `posOrderId` is "<till>-<sno>", its `orderId` empty (the back office has
// not numbered it), its `localOrderId` the order's local id.
OrderDetailModel localOrderDetail(const data::OrderRows& rows, const LocalDetailContext& context);

// The settlement label of the stored settlements (the first by id): its type, its other type for
// "Other"; "N/A" when there is none or it is empty.
QString localPaymentMode(const DbRows& settlements);
// The account discount of the order's own settlements, in major units (2 decimals).
double localAccountDiscount(const DbRows& settlements);
// The stored round-off of the order row, in major units (the row keeps minor units).
double localRoundOff(const DbRow& order, int unitSubdivision);

}  // namespace tabrune::history
