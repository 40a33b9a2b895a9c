#pragma once
// The bill of a past order that this till does not hold, printed again from the order history:
// laid out from the back office's copy of the order. Every amount comes from that copy (its lines,
// their taxes and surcharges, its tip, round-off and card charge, the account discount of its own
// settlements), never from the open cart or the payment screen; what the till stores of the order
// (delivery provider and address, round-off, staff, account charge) is used when it has any.
// It prints the layout of the live bill with the differences of a reprint: the order's own
// date, the card charge of the order, the back office's tax total when the order has a
// fiscal-year invoice number.

#include "domain/entities/order/order_dtail_model.h"
#include "features/bill/bill_lookups.h"
#include "features/bill/bill_ticket_builder.h"
#include "shared/print/receipt_widget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tabrune::bill {

// What the till itself stores of the order (each empty or 0 when it stores nothing).
struct HistoryBillFacts {
    QString deliveryProvider;
    QString deliveryAddress;
    double roundOff = 0;  // currency units
    double accountDiscount = 0;  // currency units
    OrderStaff staff;
    std::shared_ptr<const AccountChargeLine> charge;
    QMap<QString, double> taxWiseTotal;  // the tax of the till's own stored lines by title, when it holds them
};

// What the encoder prints besides the receipt, fixed when the bill is laid out.
struct HistoryBillValues {
    QString currencySymbol;
    records::venue::RestaurentDetailModel restaurant;
    std::optional<double> tipPercentage;  // of the order, for the tip's tax
    // The card surcharge the payment screen's terminal reported for this very order's payment in
    // progress; 0 when the payment screen settles another order or none.
    double paymentCardSurcharge = 0;
};

struct HistoryBill {
    ReceiptWidget receipt;
    HistoryBillValues values;
    BillOrderInfo info;
    QStringList itemTexts;
};

// Lays out the bill of `order` (amounts in minor units, the back office's shape); `orderId` is the
// id the history knows it by.
HistoryBill layOutHistoryBill(const records::orderdetail::OrderDetailModel& order, const QString& orderId,
                              const QString& paymentMode, const BillSettings& settings, const HistoryBillFacts& facts,
                              const QString& key, const QDateTime& now);

// One history bill ticket: logo, duplicate mark, header with the order's date, items, totals,
// payment mode, account block, sign-off, job-id footer and cut.
QByteArray printHistoryBillFunction(const ReceiptWidget& receipt, const HistoryBillValues& values, const QString& jobId);

}  // namespace tabrune::bill
