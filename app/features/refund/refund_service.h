#pragma once
// Giving back the money of one settlement of a past order. The order history's refund dialog
// hands a `RefundRequest` to `RefundService::processRefund`; the refund is booked at the back
// office (which hands out the refund transaction id and hears the outcome), the money goes back
// in cash at once or on the card terminal that took the original card payment, and every step
// is a row of the refund audit trail ("OrderAuditLogTable", actions beginning with "refund").
//
// Nothing is refunded twice: the refund is claimed as a record of its settlement before anything
// is started (one live refund per settlement, in one transaction), so a second tap, a retry or a
// restart finds the record and carries it on instead of starting again; a refund never exceeds
// what the settlement paid less what was already refunded. A refund is reported done only when
// the back office confirmed it; a refund paid back whose report failed is kept as such and
// reported again by `recoverPending`, which also asks the terminal about card refunds whose
// verdict was not known (a time-out, a cancel, a till stopped in between).
//
//   refund::RefundRequest r{.orderId = id, .settlementSeqId = 2, .settlementType = "Card", ...};
//   const refund::RefundOutcome out = co_await services.refunds->processRefund(screen, r);

#include "domain/entities/payment/refund_record.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tabrune::card_terminal {
struct CardFlowState;
struct TerminalClients;
class WindcavePaymentService;
}  // namespace tabrune::card_terminal

namespace tabrune::paymentlog {
class PaymentLogService;
}

namespace tabrune::data {
class RefundRepository;
}

namespace tabrune {
class ClockTimer;
class IdleLockService;
class DialogRoute;
}

namespace tabrune::refund {

using records::payment::RefundRecord;
using records::payment::RefundStatus;

// What to refund: one settlement of a back-office order, in minor units.
struct RefundRequest {
    QString orderId;            // the back office's order id
    qint64 settlementSeqId = 0;  // the settlement's "seqId"
    QString settlementType;     // "Cash", "Card" or "Other"
    qint64 amountMinor = 0;     // to give back
    qint64 paidMinor = 0;       // what the settlement paid
    qint64 alreadyRefundedMinor = 0;  // of it, refunded already (the order's refund settlements)
    int minorUnitFactor = 100;  // minor units per currency unit
    QString originalTxnRef;     // the card payment's "paymentTransactionId"
    QString reason;
};

enum class RefundResult {
    done,            // paid back and confirmed by the back office
    notConfirmed,    // paid back; the back office has not confirmed it yet (reported again later)
    pending,         // the terminal's verdict is not known yet (asked again later)
    declined,        // the terminal declined: nothing paid back
    cancelled,       // cancelled: nothing paid back
    refused,         // nothing was started (bad input, no internet, no terminal, back office refused)
    alreadyRefunded  // the settlement was refunded before
};

struct RefundOutcome {
    RefundResult result = RefundResult::refused;
    QString message;  // what staff are told
    std::optional<RefundRecord> record;
};

class RefundService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTerminalWindowMs = 120'000;
    static constexpr qint64 kPollEveryMs = 5'000;
    static constexpr qint64 kRecoveryEveryMs = 60'000;

    // `clients`: the till's terminal clients (Windcave is used for refunds; Adyen refunds are not
    // offered). `repository`: the till's refund records and audit trail.
    RefundService(card_terminal::TerminalClients clients, std::shared_ptr<data::RefundRepository> repository,
                  QObject* parent = nullptr);
    ~RefundService() override;

    // The whole refund of `request`, shown over `context` (null: no dialogs or messages, for the
    // recovery and tests). Completes when the refund has reached an outcome.
    QCoro::Task<RefundOutcome> processRefund(QWidget* context, RefundRequest request);

    // Carries on the refunds left unfinished: reports again the outcomes the back office has not
    // confirmed and asks the terminals about refunds whose verdict is not known. The number of
    // refunds that reached an outcome.
    QCoro::Task<int> recoverPending();
    // Runs `recoverPending` now and every 60 s until the service goes.
    void startRecovery();

    // Asks the card refund running now to stop (the dialog's Cancel). The terminal may still
    // approve it; that approval is then recorded.
    void cancelRunning();
    bool isRunning() const { return running_; }

    // Staff messages (toasts by default).
    std::function<void(const QString&)> notice;

    // "Refund Successful!" with "$14.30 refunded" (`amountText`) and one OK; neither a tap
    // outside nor the back action closes it.
    static DialogRoute* showRefundSuccessDialog(QWidget* context, const QString& amountText);

private:
    struct Road;
    QCoro::Task<RefundOutcome> run(QPointer<QWidget> context, RefundRecord record, bool fresh);
    QCoro::Task<RefundOutcome> initiate(QPointer<QWidget> context, RefundRecord record);
    QCoro::Task<RefundOutcome> cashOrOther(QPointer<QWidget> context, RefundRecord record);
    QCoro::Task<RefundOutcome> windcave(QPointer<QWidget> context, RefundRecord record);
    QCoro::Task<RefundOutcome> sektor(QPointer<QWidget> context, RefundRecord record);
    QCoro::Task<RefundOutcome> askTerminal(RefundRecord record);
    QCoro::Task<RefundOutcome> approved(QPointer<QWidget> context, RefundRecord record, QString gatewayResponse);
    QCoro::Task<RefundOutcome> reportOutcome(QPointer<QWidget> context, RefundRecord record);
    // Ends a refund that paid nothing back. `told`: whether the back office hears of the decline or
    // cancel (a Sektor terminal error, connection failure or cancel is not reported to it).
    QCoro::Task<RefundOutcome> ended(RefundRecord record, RefundStatus status, QString action, QString note,
                                     QString message, bool told = true, QString gatewayResponse = {});
    QCoro::Task<> audit(QString orderId, QString action, QString note);
    QCoro::Task<> setStatus(RefundRecord& record, RefundStatus status, std::optional<QString> gatewayResponse = {});
    void tell(const QString& message) const;

    card_terminal::WindcavePaymentService& windcave_;
    IdleLockService* idleLock_;  // the till's, held while a Sektor refund waits on the terminal
    paymentlog::PaymentLogService* paymentLog_;  // the till's, where a Sektor refund's steps go
    std::unique_ptr<card_terminal::CardFlowState> card_;
    std::shared_ptr<data::RefundRepository> repository_;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool recovering_ = false;
    std::function<void()> cancelTerminal_;
    std::unique_ptr<ClockTimer> recoveryTimer_;  // the next recovery; gone with the service
};

// The amount of `minor` units in currency units.
double refundUnits(qint64 minor, int factor);

// The first problem with a request before anything is started; none when it may go ahead.
std::optional<QString> refundRequestProblem(const RefundRequest& request);

}  // namespace tabrune::refund
