#pragma once
// The read model of an order's settlement rows ("OrderBillSettlement"), with the lenient readers
// every reader of that table shares: what counts as paid, what a row covers, and the encodings of
// the cart lines and units a tender paid for.

#include "core/database/db_value.h"
#include "domain/entities/payment/item_quantity_share.h"
#include "domain/entities/payment/payment_check_result.h"

#include <QDateTime>
#include <QMap>
#include <QVariantMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tabrune::settlement {

struct PaymentTenderLine {
    qint64 seqId = 0;
    QString label;  // the other payment type's name, "Comp (head)", the type, or "N/A"
    QString settlementType;
    double amount = 0.0;
    double cashOut = 0.0;
    QString settlementSection;
    bool paid = false;
    std::optional<QDateTime> createdAt;
    QStringList localOrderItemIds;
    QMap<QString, int> localOrderItemQuantities;

    // A row counts as paid when its status is "success" (any case) or it is an Account row.
    static bool countsAsPaid(const DbRow& row);
    // `amount`, plus a positive account discount on an Account row.
    static double coveredAmount(const DbRow& row);
    // Whether anything is paid on the order of these rows: the paid rows' amounts summed in row
    // order, and the section of the first paid row that names one; none without rows.
    static std::optional<records::payment::PaymentCheckResult> paymentCheck(const DbRows& rows);
    // Line ids from a comma list, a JSON array of ids or a JSON array of line objects.
    static QStringList parseItemIds(const QString& value);
    static std::optional<QDateTime> parseCreatedAt(const DbValue& value);
    static PaymentTenderLine fromRow(const DbRow& row);
};

// Units paid per cart line by an Item tender (the one reader and writer of their stored text).
using ItemQuantityShare = records::payment::ItemQuantityShare;

}  // namespace tabrune::settlement
