#pragma once
// The order history: pages of past orders from the back office, and entries built from
// local order rows so that local and server orders take one shape.

#include "domain/entities/common/parent_detail.h"
#include "domain/entities/order/bill_settlement.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::history {

// None for null and anything unreadable; whole numbers as they are; a text of decimal
// digits as that number; a real gives none, even 123.0, and so does the text "123.0".
Whole parseInt(const Json& v);
// None for null and anything unreadable or non-finite; numbers and numeric texts as reals.
Real parseDouble(const Json& v);

using Detail = common::Detail;

struct Datum {
    Whole createdAtTimestamp;
    Ref<Detail> posDeviceDetail;
    Whole modifiedAtTimestamp;
    Whole orderSyncedDateTimestamp;
    Text uuid;
    Text orderId;
    Text localOrderId;
    Text posOrderId;
    Text tableUuid;
    Ref<Detail> tableDetail;
    Text orderType;
    Text deliveryProvider;
    Text orderStatus;
    Text pointOfSell;
    Real orderTotal;
    Real orderTaxTotal;
    Real tipAmount;
    Whole orderSettledDateTimestamp;
    Text paymentStatus;
    Real discountValue;
    // The cash round-off the order took (minor units; negative when rounded down).
    Real orderRoundOffAmount;
    List<BillSettlementModel> settlementList;
    Flag schedule;
    Flag showYearInvoiceNumber;
    Text fyInvoiceNumber;
    Text orderId1;
    Whole sno;
    Text tokenNumber;

    // An entry from a local "OrderTable" row (or a map with its column names). Fails only
    // on a strict column of the wrong kind ("sno" not a whole number, a text column not text).
    static Datum fromMap(const Json& row);
    static Datum fromMap(const DbRow& row);
    // The entries of the rows of one query (rows of one layout are read by the positions of the
    // first); a row that cannot be read is left out.
    static std::vector<Datum> fromRows(const DbRows& rows);

    TABRUNE_COPY_WITH(Datum)

    TABRUNE_RECORD_DECLARE(Datum)
};

struct OrderHistoryModel {
    Whole currentPage;
    Whole pageSize;
    Whole totalPages;
    Whole totalItems;
    List<Datum> data;

    TABRUNE_RECORD_DECLARE(OrderHistoryModel)
};

}  // namespace tabrune::records::history
