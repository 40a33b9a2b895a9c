#pragma once
// The payment screen's card flow on a Windcave or Adyen terminal, once the back office has
// reserved the transaction id and the purchase went to the terminal: a 120-second count-down,
// a status query every 5 seconds, the operator's Cancel, the Windcave signature check, and the
// recording of an approval on the order the payment began on. All timing is on the till's
// clock.
//
// Money is safe at every step:
// - success is shown only after the tender is recorded; a recording that fails is reported,
//   written to the payment log and left to payment recovery;
// - an Adyen payment is never left behind: Cancel sends the abort and waits for the terminal's
//   answer; a time-out sends the abort too; in both cases the flow goes on asking the terminal
//   in the background until it knows the outcome, records an approval that still arrives (on
//   the order the payment began on), and until then refuses a new card tender on this till
//   (the terminal runs one payment at a time).
//
// The flow lives as long as its dialog or a running step holds it; the screen may close meanwhile.

#include "core/reactive/observable.h"
#include "features/payment/card_recording.h"
#include "features/settlement/interrupted_cards.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {
class ClockTimer;
}

namespace tabrune::card_terminal {
struct CardFlowState;
class PaymentGatewayService;
}  // namespace tabrune::card_terminal

namespace tabrune::payment {

enum class CardFlowStage {
    waiting,     // the dialog is open, the terminal works
    signature,   // Windcave asks the staff to check the customer's signature
    recording,   // approved; the tender is being recorded
    recorded,
    recordFailed,  // approved but not recorded: left to payment recovery
    declined,
    timedOut,
    cancelled,
};

struct CardStatusRequest {
    QString gateway;     // "WindCave" or "Adyen"
    QString orderId;     // the order the payment began on; an approval is recorded there
    int section = 3;     // the payment screen's section at the start
    double amountDue = 0.0;
    double cashIn = 0.0;
    double cashOut = 0.0;
};

// What the flow needs of the screen and the printer; the payment screen fills these, tests may
// hand in their own.
struct CardStatusPorts {
    std::function<QCoro::Task<CardRecordOutcome>(CardRecordRequest)> record;
    // The signature question of a Windcave payment (true: the signature matches).
    std::function<QCoro::Task<bool>()> askSignature;
    // Prints the signature receipt; true when it was queued.
    std::function<QCoro::Task<bool>()> printSignatureReceipt;
    std::function<void(const QString&)> toast;
    // After a recorded approval on the open order: "Payment successful!" or the remaining balance.
    std::function<void(const CardRecordOutcome&)> showSuccess;
};

class CardStatusFlow : public QObject, public std::enable_shared_from_this<CardStatusFlow> {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 120;
    static constexpr qint64 kTickMs = 1'000;
    static constexpr qint64 kPollIntervalMs = 5'000;
    static constexpr qint64 kReceiptWaitMs = 5'000;
    // How long an Adyen payment that timed out or was cancelled is followed in the background
    // before it is left to payment recovery.
    static constexpr qint64 kResolveLimitMs = 600'000;

    static inline const QString kBlockedMessage = QStringLiteral(
        "The last card payment is still being checked with the terminal. Please wait for its result before "
        "starting another card payment.");

    static std::shared_ptr<CardStatusFlow> create(CardStatusRequest request, CardStatusPorts ports,
                                                  card_terminal::PaymentGatewayService& front);
    ~CardStatusFlow() override;

    // Starts the count-down, the status queries and the watchers of the terminal's answers.
    void start();
    // The dialog's Cancel.
    void cancel();
    // The dialog went away: the flow ends once its running steps have ended.
    void dialogClosed();

    // The order of an Adyen payment whose outcome is still unknown, when there is one (a new
    // card tender waits for it).
    static std::optional<QString> unresolvedOrder();
    // `check`, except that an order whose card payment this run still follows (running, or an
    // Adyen answer awaited in the background) is unknown without asking: its own flow records it.
    static settlement::InterruptedCardCheck unlessItsFlowRuns(settlement::InterruptedCardCheck check);

    Observable<int> remainingSeconds{kCountdownSeconds};
    Observable<QString> statusText;
    Observable<QString> detailText;
    Observable<QString> problemText;
    Observable<CardFlowStage> stage{CardFlowStage::waiting};
    Observable<bool> isCancelRunning{false};

    const CardStatusRequest& request() const { return request_; }
    bool isFinished() const { return finished_; }
    bool isResolving() const { return resolving_; }
    QString txnId() const { return txnId_; }

Q_SIGNALS:
    void closeRequested();

private:
    CardStatusFlow(CardStatusRequest request, CardStatusPorts ports, card_terminal::PaymentGatewayService& front);
    bool isAdyen() const;
    bool isWindcave() const;
    void armCountdown();
    void armPoll();
    void tick();
    void pollOnce();
    void onStatus(const QString& status);
    void onDetail(const QString& detail);
    void onButton1(bool enabled);
    void cleanup();
    void closeDialog();
    void handleDeclined();
    void handleTimeout();
    QCoro::Task<> approved();
    QCoro::Task<> cancelInner();
    QCoro::Task<> signatureCheck();
    // Adyen after a time-out or a cancel: abort (unless done) and ask until the outcome is known.
    QCoro::Task<> resolveInBackground(bool abortFirst);
    QCoro::Task<> recordApproval(bool late);
    void logScreenStep(int event, int operation, const QString& text, bool isFailure);
    void settleBlock();
    void releaseIfDone();

    struct Running;

    CardStatusRequest request_;
    CardStatusPorts ports_;
    card_terminal::PaymentGatewayService& front_;
    card_terminal::CardFlowState& state_;
    QString txnId_;
    bool finished_ = false;
    bool dialogOpen_ = true;
    bool signatureRunning_ = false;
    bool resolving_ = false;
    bool recordedOnce_ = false;
    int running_ = 0;
    std::unique_ptr<ClockTimer> countdown_;
    std::unique_ptr<ClockTimer> poll_;
    std::shared_ptr<CardStatusFlow> selfWhileOpen_;
};

}  // namespace tabrune::payment
