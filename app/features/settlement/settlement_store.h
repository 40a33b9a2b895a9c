#pragma once
// The settlement's own reads and writes of the local order tables. Every write is one
// transaction together with the order's stored totals: a tender's rows and the order's totals,
// or the closing of an order and its totals, land together or not at all.

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "data/repositories/order_bill_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tabrune::settlement {

// What the remaining amount is computed from, read in one job.
struct OrderPayState {
    bool exists = false;
    QString orderType;
    QString orderStatus;
    QString paymentStatus;
    bool undoSettlement = false;
    double billTotal = 0.0;        // the live lines through money::orderTotalsOf: items and surcharges
                                   // line by line, their tax to the cent, as the bill adds them
    double couponDiscount = 0.0;   // the stored discount (0 when none)
    qint64 roundOffCents = 0;      // the order's cash round-off in minor units
    double tipAmount = 0.0;
    DbRows settlements;            // the order's settlement rows in seqId order
};

// One tender as it is written: rows of `rowAmounts` (one per share), each carrying the rest.
struct TenderWrite {
    QString orderId;
    QString settlementType;  // "Cash", "Card", "Account", "Complementary" or "Other"
    QString settlementSection;
    QString otherSettlementType;
    QList<double> rowAmounts;
    std::optional<QString> paymentTransactionId;
    std::optional<QString> complementaryHead;
    std::optional<QString> complementaryNote;
    QString localOrderItemIds;
    QString localOrderItemQuantities;
    double cashIn = 0.0;
    double cashOut = 0.0;
    QString employeeUuid;
    QString deviceId;
    qint64 createdAtMs = 0;
    qint64 roundOffDeltaCents = 0;  // added to the order's round-off in the same transaction
    double cardSurchargeAmount = 0.0;  // a card tender's surcharge, kept on its first row
};

struct CloseRequest {
    QString orderId;
    QString orderStatus = QStringLiteral("Delivered");
    qint64 settledAtMs = 0;
    double tipAmount = 0.0;
    std::optional<double> tipPercentage;
    int subdivision = 100;
    std::optional<QString> cancelNote;
    // The status-log entries of this action ("orderDelete": the cancel with its note and
    // employee) in place of the closing status alone.
    QString statusLogAction;
    std::optional<QString> employeeUuid;
    // An order closed late (paid in full earlier, never closed): no status-log entry at all when
    // its log already records a delivery, so it never shows two.
    bool unlessDeliveredLogged = false;
};

// The order as the tender's transaction left it, read once at its end: its settlement state and
// the rows its bill prints. What the payment does after the tender works from this.
struct OrderRead {
    OrderPayState state;
    data::StoredBill bill;
};

// What a tender wrote, and the order as it stands after it.
struct RecordedTender {
    DbRows rows;                             // the settlement rows written
    std::shared_ptr<const OrderRead> order;  // never null once recorded
};

struct CloseOutcome {
    bool closed = false;           // false: no open order of that id (missing or already finished)
    QString paymentStatus;         // "Completed" or "Pending"
};

class SettlementStore {
public:
    static bool isFinishedStatus(const QString& status);

    static QCoro::Task<DbResult<OrderPayState>> loadOrder(QString orderId, int subdivision);
    // Writes the tender's rows (seqIds after the order's largest), its round-off and payment
    // type, and the order's totals, in one transaction, at whose end the order is read once
    // (its amounts in minor units of `subdivision`).
    // Refused for a missing or finished order. Answers the rows as written and the order as read.
    static QCoro::Task<DbResult<RecordedTender>> recordTender(TenderWrite write, int subdivision = 100);
    // Stores the order's totals and closes it ("Completed" only when the stored settlements
    // are known to cover the bill, "Pending" otherwise), with a status-log entry, in one
    // transaction. An order that is missing or already finished is left alone.
    static QCoro::Task<DbResult<CloseOutcome>> closeOrder(CloseRequest request);
    // The sum the order's paid rows cover.
    static double paidOf(const DbRows& settlements);
};

}  // namespace tabrune::settlement
