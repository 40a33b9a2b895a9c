#pragma once
// The payment screen's card flow on a PAX terminal driven through the Sektor interface. Nothing
// is reserved with the back office: the flow makes its own correlation id, which the recorded
// Card settlement carries. Without a cash-out it starts an asynchronous purchase and follows it
// with a status poll (every second, every 250 ms around a signature, at most 180 s); with a
// cash-out it runs one synchronous purchase with cash-out.
//
// Money is safe at every step:
// - a cancel never discards an approval: after the terminal accepts a cancel the flow goes on
//   following the session in the background, and an approval that still arrives is recorded;
// - an attempt that ended without a verdict (no answer, an unreadable answer, the poll's time
//   limit) leaves its session "uncertain": Retry first asks the terminal about that session and
//   records an approval found there, resumes a running one, and starts a new purchase only once
//   the earlier one is known to have taken no money;
// - success is shown only after the tender is recorded; a recording that fails is reported,
//   written to the payment log and left to payment recovery; recordings wait for each other
//   (and for a tender being recorded by the screen) instead of being dropped.
//
// The flow lives as long as its dialog or a running step holds it; the screen may close meanwhile.

#include "core/reactive/observable.h"
#include "features/card_terminal/sektor_payment_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {
class IdleLockService;
}

namespace tabrune::paymentlog {
class PaymentLogService;
}

namespace tabrune::payment {

class PaymentController;

// What the flow is doing, for the dialog and for tests.
enum class SektorStage {
    connecting,
    processing,
    polling,
    checkingEarlier,  // a retry asks the terminal about the earlier, uncertain session
    approved,
    recorded,
    recordFailed,
    declined,
    failed,           // an error, a decline or no verdict: Retry and Cancel are offered
    cancelled,        // the cancel was accepted; an approval may still arrive and be recorded
    closed            // nothing runs any more (an outcome above stays as it was)
};

struct SektorPaymentRequest {
    QString ip;
    QString portText;
    double amountDue = 0.0;  // currency units
    double cashIn = 0.0;
    double cashOut = 0.0;
    QString orderId;    // the order the payment began on; it is recorded there
    int section = 3;    // the payment screen's section at the start
};

struct SektorRecordRequest {
    QString orderId;
    int section = 3;
    double amountDue = 0.0;
    double cashIn = 0.0;   // with the card surcharge added
    double cashOut = 0.0;
    double surchargeAmount = 0.0;
    QString txnReference;  // the correlation id the settlement carries
};

struct SektorRecordOutcome {
    bool recorded = false;
    QString error;               // why it was not recorded
    double remainingAfter = 0.0; // the amount still due after recording
};

// What the flow needs of the screen, the settlement and the printer; the payment screen fills
// these, tests hand in their own.
struct SektorFlowPorts {
    std::function<QCoro::Task<SektorRecordOutcome>(SektorRecordRequest)> record;
    // The signature question (true: approved); the base64 image may be empty.
    std::function<QCoro::Task<bool>(QString signatureBase64)> askSignature;
    std::function<void(const QString&)> toast;
    std::function<void()> showSuccess;  // "Payment successful!" (only after recording)
    // Prints the signature receipt of an approved signature transaction; not awaited.
    std::function<void(card_terminal::sektor::TransactionResponse)> printSignatureReceipt;
    // The till's idle lock, held while the terminal or the signature question waits (none:
    // nothing is held).
    IdleLockService* idleLock = nullptr;
    // The till's payment log, where the terminal's steps are written (none: nothing is written).
    paymentlog::PaymentLogService* paymentLog = nullptr;
};

class SektorCardFlow : public QObject, public std::enable_shared_from_this<SektorCardFlow> {
    Q_OBJECT
public:
    static constexpr qint64 kPollLimitMs = 180'000;
    static constexpr qint64 kPollIntervalMs = 1'000;
    static constexpr qint64 kSignaturePollIntervalMs = 250;
    static constexpr qint64 kApprovedPauseMs = 1'000;

    // Makes the flow (nothing is sent yet). `trust` is the terminal's certificate trust.
    // Without `trust` the till's configured trust is used.
    static std::shared_ptr<SektorCardFlow> create(SektorPaymentRequest request, SektorFlowPorts ports,
                                                  std::optional<card_terminal::sektor::SektorTrust> trust = std::nullopt);
    ~SektorCardFlow() override;

    // Starts the first attempt; false (and a toast and a log entry) when no terminal address is
    // configured.
    bool start();
    void retry();
    void cancel();
    // The dialog went away: the flow ends once its running steps have ended.
    void dialogClosed();

    Observable<QString> statusLine{QStringLiteral("Connecting to terminal...")};
    Observable<bool> isTerminalBusy{true};
    Observable<bool> hasFailed{false};
    Observable<bool> isCancelled{false};
    Observable<SektorStage> stage{SektorStage::connecting};

    // Results of the flow, for the payment controller's card-flow state.
    QString txnReferenceId() const;  // the current correlation id
    double cardSurchargeAmount() const { return surcharge_; }
    bool signatureReceiptPrinted() const { return signatureReceiptPrinted_; }
    std::optional<QString> uncertainSessionId() const { return uncertainSession_; }
    bool isRunning() const { return running_ > 0; }
    card_terminal::sektor::SectorPaymentService& client() { return *client_; }

    // Status line of a query status (the table the dialog shows).
    static QString statusTextFor(int status, const QString& terminalText);
    static qint64 intervalFor(int status, bool signatureStateSeen);

Q_SIGNALS:
    // The dialog should close (approval, a decline in a signature flow, an accepted cancel).
    void closeRequested();

private:
    SektorCardFlow(SektorPaymentRequest request, SektorFlowPorts ports, std::optional<card_terminal::sektor::SektorTrust> trust);
    QCoro::Task<> runAttempt();
    QCoro::Task<> retryInner();
    QCoro::Task<> cancelInner();
    QCoro::Task<> poll(QString sessionId);
    QCoro::Task<> completed(card_terminal::sektor::QueryTransactionResponse answer, bool signatureSeen, bool signatureHandled);
    QCoro::Task<> handleFinal(card_terminal::sektor::TransactionResponse answer, bool isSignatureFlow);
    QCoro::Task<> approval(card_terminal::sektor::TransactionResponse answer, bool isSignatureFlow);
    void fail(const QString& line, SektorStage stage = SektorStage::failed);
    void finishIfIdle();

    struct Running;  // counts a running step while it lives

    SektorPaymentRequest request_;
    SektorFlowPorts ports_;
    std::shared_ptr<card_terminal::sektor::SectorPaymentService> client_;
    qint64 purchaseCents_ = 0;
    qint64 cashOutCents_ = 0;
    bool isCancelling_ = false;
    bool retrying_ = false;
    bool dialogOpen_ = true;
    bool approvedOnce_ = false;  // an approval is recorded at most once per flow
    int running_ = 0;
    double surcharge_ = 0.0;
    bool signatureReceiptPrinted_ = false;
    std::optional<QString> uncertainSession_;
    std::shared_ptr<SektorCardFlow> selfWhileOpen_;  // the flow lives while its dialog is open
};

// The recording the payment screen uses: a Card tender of the order the payment began on,
// through the payment controller's record service, waiting while another tender is recorded.
QCoro::Task<SektorRecordOutcome> recordSektorTender(PaymentController& payments, SektorRecordRequest request);

}  // namespace tabrune::payment
