#pragma once
// Closes an order once it is fully paid and carries it to the back office: sends a pre-paid
// order to the kitchen, prints the bill, stores the closing status with the order's totals in one
// transaction, remembers the order as finished, starts its upload in the background (uploaded
// through the order outbox, then removed locally once accepted; offline it waits there), tells
// the other tills and leads the till on. A part-paid or changed open order is stamped and
// uploaded as it stands.

#include "core/database/db_result.h"
#include "features/settlement/order_upload.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

struct OrderRead;

class OrderSettlementService {
public:
    OrderSettlementService(payment::PaymentState& controller, OrderUpload upload)
        : pc_(controller), upload_(std::move(upload))
    {
    }

    // `read`: the order as the clearing tender's transaction read it; the pre-paid kitchen ticket's
    // check and the bill then work from it instead of reading the order again (none: they read it).
    QCoro::Task<> finalizeBillCleared(QString orderId, QString paymentType, bool isCardFlow, bool navigateToCashOut = true,
                                      std::shared_ptr<const OrderRead> read = {});
    // True when the open order was closed now.
    // `statusLogAction`: the status-log entries of the closing ("paymentProcess": "Ready", unless
    // the order has one, then "Delivered"; "undoSettlement": "Delivered" with its audit row); none:
    // the closing status alone. `unlessDeliveredLogged`: no entry at all when the order's log
    // already records a delivery.
    // `notifyKdsOnDelete` (none: true for a cancel, false for a delivery): a cancel's kitchen
    // cancel once the back office has it, and the kitchen-display log's "NOT_SENT" entries when
    // it cannot be uploaded. `drainUpSyncQueue` changes nothing: the background upload always
    // goes through the outbox's one drain of every finished order.
    QCoro::Task<bool> markOrderAsDelivered(QString orderId, bool navigateToCashOut = true,
                                           QString orderStatus = QStringLiteral("Delivered"),
                                           std::optional<QString> cancelNote = std::nullopt, QString statusLogAction = {},
                                           bool unlessDeliveredLogged = false, std::optional<bool> notifyKdsOnDelete = std::nullopt,
                                           bool drainUpSyncQueue = true);
    // The closing of a card sale (and of a late heal): no navigation from here, no drain of the
    // other orders, no kitchen cancel. `statusLogAction` as above.
    QCoro::Task<> markOrderAsDelivered1(QString orderId, QString statusLogAction = {}, bool unlessDeliveredLogged = false);
    // After a part payment: the order's times are stamped and the still open order is uploaded
    // (not awaited) when the till may sync; the other tills are told.
    QCoro::Task<> markOrderAsDelivered2(QString orderId);
    // Cancels the order ("CancelByPos") with its "orderDelete" status-log entry (the note and the
    // employee) in one transaction, and hands it to the order outbox, which uploads it and, once
    // the back office accepted it, removes it with the kitchen cancel. True when it was open and
    // is cancelled now; false when there was no open order of that id; an error as a value.
    QCoro::Task<DbResult<bool>> cancelOrder(QString orderId, std::optional<QString> cancelNote,
                                            std::optional<QString> employeeUuid);
    // An order fully paid but never closed (the till stopped between the last tender and the
    // closing) is closed now. True when it closed it.
    QCoro::Task<bool> healUnsettledPaidOrder(QString orderId);
    void announcePaymentLeft(bool isCardFlow);

    // The bill's label for the last tender.
    QString billPaymentLabel(const QString& paymentType, bool isCardFlow) const;

    // A pre-paid order (by its stored order type) goes to the kitchen now that it is paid; an
    // order paid after it was served had its kitchen ticket when it was placed. Failures are
    // reported and never stop the settlement.
    QCoro::Task<> sendPrePaidOrderToKitchen(QString orderId);

private:
    // Steps after the local close: the memo, the background upload (or the offline "NOT_SENT"
    // entry), the recount, the other tills.
    void afterClosed(const QString& orderId, const QString& orderStatus, bool notifyKds);
    // The kitchen ticket of an order paid now whose stored order type (`orderType`) is pre-paid.
    QCoro::Task<> sendIfPrePaid(QString orderId, QString orderType);

    payment::PaymentState& pc_;
    OrderUpload upload_;
};

}  // namespace tabrune::settlement
