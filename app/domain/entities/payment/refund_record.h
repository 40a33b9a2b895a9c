#pragma once
// One refund of one settlement of a past order as the till keeps it while it runs and after:
// which settlement, how much (whole minor units), where the money goes back (the terminal of
// the original card payment) and how far the refund got. The record is claimed before the back
// office is asked for anything, so a second tap, a retry or a restart finds it instead of
// refunding the same settlement again.

#include <QString>

#include <optional>

namespace tabrune::records::payment {

enum class RefundStatus {
    starting,             // claimed; the back office has not (yet) given a refund id
    atTerminal,           // the card refund went to the terminal; its verdict is not known yet
    approved,             // paid back; the back office has not confirmed the outcome yet
    done,                 // paid back and confirmed by the back office
    backendUpdateFailed,  // paid back; telling the back office failed and is retried
    failed,               // nothing was paid back (refused, declined)
    cancelled,            // nothing was paid back (cancelled)
};

QString refundStatusText(RefundStatus status);  // "STARTING", "AT_TERMINAL", ...
std::optional<RefundStatus> refundStatusFrom(const QString& text);
// Money went back to the customer (whether or not the back office knows yet).
inline bool refundPaidBack(RefundStatus s)
{
    return s == RefundStatus::approved || s == RefundStatus::done || s == RefundStatus::backendUpdateFailed;
}
// The record no longer holds its settlement: another refund of it may be claimed.
inline bool refundReleased(RefundStatus s) { return s == RefundStatus::failed || s == RefundStatus::cancelled; }

struct RefundRecord {
    qint64 id = 0;
    QString orderId;  // the back office's order id
    qint64 settlementSeqId = 0;
    QString settlementType;  // "Cash", "Card" or "Other"
    qint64 amountMinor = 0;
    qint64 paidMinor = 0;
    QString reason;
    QString originalTxnRef;  // the card payment's transaction id
    QString gateway;         // "WindCave" or "Sektor" for a card refund, else empty
    QString terminalId;      // the terminal of the original payment (Windcave id, Sektor "ip:port")
    QString refundTxnId;     // the back office's refund transaction id, empty until given
    RefundStatus status = RefundStatus::starting;
    QString gatewayResponse;  // JSON text of what the terminal said about an approved refund
    QString employeeUuid;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
};

}  // namespace tabrune::records::payment
