/*
 * Runs one card payment from the moment the terminal has it until its outcome is settled. Timers
 * send status queries whose answers land in the shared card-flow state; watchers on that state
 * turn them into an approval, a decline or a time-out, and the operator's cancel is the fourth way
 * out. Each ending sets finished_ first, so a later verdict finds the flow closed, then stops
 * timers and watchers and closes the dialog. An approval goes on to recording, and a stopped Adyen
 * payment goes on being queried in the background. The flow owns itself from start() until dialog,
 * steps and background queries have ended.
 */
#include "features/payment/card_status_flow.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/terminal_log.h"
#include "features/card_terminal/terminal_settings.h"

#include <QDebug>

namespace tabrune::payment {

using card_terminal::TerminalStep;
using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;
namespace card_status = card_terminal::card_status;

namespace {

// The flow started last. The pointer is weak, so remembering a flow here does not prolong its
// life, and one that is gone blocks nothing.
std::weak_ptr<CardStatusFlow>& blocker()
{
    static std::weak_ptr<CardStatusFlow> flow;
    return flow;
}

}  // namespace

// Counts a running step; the flow stays alive while one runs.
struct CardStatusFlow::Running {
    // Holding a shared pointer here keeps the flow valid through the destructor body, even when
    // releaseIfDone() drops the flow's own reference; the member is destroyed only after that.
    std::shared_ptr<CardStatusFlow> flow;
    explicit Running(std::shared_ptr<CardStatusFlow> f) : flow(std::move(f)) { ++flow->running_; }
    ~Running()
    {
        --flow->running_;
        flow->releaseIfDone();
    }
};

std::shared_ptr<CardStatusFlow> CardStatusFlow::create(CardStatusRequest request, CardStatusPorts ports,
                                                       card_terminal::PaymentGatewayService& front)
{
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared_ptr from the start because start() and the coroutines call shared_from_this().
    return std::shared_ptr<CardStatusFlow>(new CardStatusFlow(std::move(request), std::move(ports), front));
}

CardStatusFlow::CardStatusFlow(CardStatusRequest request, CardStatusPorts ports, card_terminal::PaymentGatewayService& front)
    : request_(std::move(request)), ports_(std::move(ports)), front_(front), state_(front.state())
{
    // A snapshot, so create() has to come after the transaction id is in the state.
    // resolveInBackground() compares against it later to notice that the state has moved on to
    // another payment.
    txnId_ = state_.cardTxnId.get();
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete the timers.
CardStatusFlow::~CardStatusFlow() = default;

bool CardStatusFlow::isAdyen() const { return request_.gateway == card_terminal::kAdyenGateway; }
bool CardStatusFlow::isWindcave() const { return request_.gateway == card_terminal::kWindcaveGateway; }

std::optional<QString> CardStatusFlow::unresolvedOrder()
{
    const std::shared_ptr<CardStatusFlow> flow = blocker().lock();
    // A running flow counts whatever its gateway; a finished one counts only while resolving_ is
    // set.
    if (flow && (flow->resolving_ || !flow->finished_))
        return flow->request_.orderId;
    return std::nullopt;
}

// The frame keeps its own copy of the check: the caller holds no lambda that must outlive it.
static QCoro::Task<settlement::InterruptedCards> askUnlessFollowed(
    std::function<QCoro::Task<settlement::InterruptedCards>(QString)> ask, QString orderId)
{
    // Only the followed order is answered without asking. With order A followed, a question about
    // order B still goes to the real check.
    if (const std::optional<QString> followed = CardStatusFlow::unresolvedOrder(); followed && *followed == orderId)
        co_return settlement::InterruptedCards::unknown;
    // Without a check to ask, the order counts as having no interrupted cards.
    if (!ask)
        co_return settlement::InterruptedCards::none;
    co_return co_await ask(std::move(orderId));
}

settlement::InterruptedCardCheck CardStatusFlow::unlessItsFlowRuns(settlement::InterruptedCardCheck check)
{
    settlement::InterruptedCardCheck guarded;
    guarded.ask = [ask = std::move(check.ask)](QString orderId) { return askUnlessFollowed(ask, std::move(orderId)); };
    return guarded;
}

void CardStatusFlow::start()
{
    // The flow refers to itself, so it survives when the caller drops its pointer. releaseIfDone()
    // breaks this cycle; a new ending that never reaches it would leak the flow.
    selfWhileOpen_ = shared_from_this();
    blocker() = weak_from_this();
    statusText.set(state_.cardStatus.get());
    detailText.set(state_.terminalMessage.get());
    problemText.set(state_.cardProblem.get());
    // The watchers: what the status queries leave in the card-flow state decides.
    state_.cardStatus.listen(this, [this](const QString& s) {
        if (finished_)
            return;
        statusText.set(s);
        onStatus(s);
    });
    state_.terminalMessage.listen(this, [this](const QString& d) {
        if (finished_)
            return;
        detailText.set(d);
        onDetail(d);
    });
    state_.cardProblem.listen(this, [this](const QString& p) {
        if (!finished_)
            problemText.set(p);
    });
    // Only Windcave has the signature question, so an Adyen flow never reacts to this button.
    if (isWindcave())
        state_.button1Enabled.listen(this, [this](bool enabled) { onButton1(enabled); });
    armCountdown();
    armPoll();
    qDebug().noquote() << "CARD_FLOW: waiting for" << request_.gateway << "transaction" << txnId_;
    // A verdict that arrived before the dialog opened.
    if (!state_.cardStatus.get().isEmpty())
        onStatus(state_.cardStatus.get());
}

void CardStatusFlow::armCountdown()
{
    // One tick per timer: tick() arms the next one, so ending the chain only takes not arming
    // again.
    countdown_ = Clock::instance().startTimer(kTickMs, [this] { tick(); });
}

void CardStatusFlow::armPoll()
{
    poll_ = Clock::instance().startTimer(kPollIntervalMs, [this] { pollOnce(); });
}

void CardStatusFlow::tick()
{
    if (finished_)
        return;
    // The zero stays visible for one tick: from 120, the 120th tick sets 0 and the 121st calls
    // handleTimeout().
    if (remainingSeconds.get() <= 0) {
        handleTimeout();
        return;
    }
    remainingSeconds.set(remainingSeconds.get() - 1);
    armCountdown();
}

void CardStatusFlow::pollOnce()
{
    if (finished_)
        return;
    // Armed before the query is sent, so the 5-second rhythm does not depend on how long the
    // terminal takes to answer.
    armPoll();
    // Not awaited: a slow answer may overlap the next query; each is applied as it arrives.
    if (isWindcave()) {
        // The result is dropped on purpose: the verdict arrives through the watchers set in
        // start().
        auto polled = front_.getWindCavePaymentStatus(nullptr);
        (void)polled;
    } else if (isAdyen()) {
        auto polled = front_.getAdyenPaymentStatus(nullptr);
        (void)polled;
    }
}

// Only these three values end the flow; any other status has merely updated the text shown in the
// dialog.
void CardStatusFlow::onStatus(const QString& status)
{
    if (finished_)
        return;
    if (status == card_status::approved) {
        auto run = approved();
        (void)run;
    } else if (status == card_status::declined) {
        handleDeclined();
    } else if (status == card_status::timeout) {
        handleTimeout();
    }
}

// On Windcave a cancellation shows up in the detail text; it ends the flow the same way as a
// decline.
void CardStatusFlow::onDetail(const QString& detail)
{
    if (!finished_ && isWindcave() && detail == QLatin1String("CANCELLED"))
        handleDeclined();
}

void CardStatusFlow::onButton1(bool enabled)
{
    if (finished_ || !enabled || signatureRunning_ || state_.button1Text.get().isEmpty())
        return;
    // Never set back, so the signature is asked at most once per flow, however often the button is
    // enabled again.
    signatureRunning_ = true;
    // The count-down pauses while staff compare the signature. The status queries go on, so a
    // verdict can still end the flow during the check.
    countdown_.reset();
    stage.set(CardFlowStage::signature);
    auto run = signatureCheck();
    (void)run;
}

QCoro::Task<> CardStatusFlow::signatureCheck()
{
    Running hold(shared_from_this());
    try {
        if (ports_.printSignatureReceipt) {
            // The receipt is waited for at most 5 s; its print goes on in the background.
            auto done = std::make_shared<bool>(false);
            // The lambda captures nothing and takes the port and the flag as parameters: those
            // live in the coroutine's own frame, which may outlast both this lambda and
            // signatureCheck(). The flag is also set after a failed print, so a failure ends the
            // wait early.
            auto print = [](std::function<QCoro::Task<bool>()> port, std::shared_ptr<bool> flag) -> QCoro::Task<> {
                try {
                    co_await port();
                } catch (const std::exception& e) {
                    qDebug().noquote() << "[Windcave] signature receipt failed:" << e.what();
                }
                *flag = true;
            };
            auto printing = print(ports_.printSignatureReceipt, done);
            (void)printing;
            const qint64 until = Clock::instance().monotonicMs() + kReceiptWaitMs;
            // Looks every 100 ms, so at most about 50 times within the 5,000 ms limit.
            while (!*done && Clock::instance().monotonicMs() < until)
                co_await Clock::instance().delay(100);
        }
        // Stays false when no question can be asked, which presses B2 and so refuses the
        // signature.
        bool approvedSignature = false;
        if (ports_.askSignature)
            approvedSignature = co_await ports_.askSignature();
        // A verdict may have arrived while the question was open; then no button is pressed any
        // more.
        if (!finished_) {
            if (approvedSignature) {
                const QString text = state_.button1Text.get().isEmpty() ? QStringLiteral("YES") : state_.button1Text.get();
                co_await front_.pressWindCaveButton(QStringLiteral("B1"), text, true);
            } else {
                const QString text = state_.button2Text.get().isEmpty() ? QStringLiteral("NO") : state_.button2Text.get();
                co_await front_.pressWindCaveButton(QStringLiteral("B2"), text, false);
            }
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentScreen.windcave.signatureVerification"), ErrorSeverity::recoverable);
    }
    // Also reached after an exception. The wait resumes with the full 120 seconds, not with what
    // was left before the check, and the verdict comes from the queries.
    if (!finished_) {
        stage.set(CardFlowStage::waiting);
        remainingSeconds.set(kCountdownSeconds);
        armCountdown();
    }
}

void CardStatusFlow::cleanup()
{
    // Coroutines already running are not stopped here, which is why they test finished_ again
    // after waiting.
    countdown_.reset();
    poll_.reset();
    // The watchers end with the flow's verdict: later terminal states are not the dialog's.
    QObject::disconnect(state_.cardStatus.notifier(), nullptr, this, nullptr);
    QObject::disconnect(state_.terminalMessage.notifier(), nullptr, this, nullptr);
    QObject::disconnect(state_.cardProblem.notifier(), nullptr, this, nullptr);
    QObject::disconnect(state_.button1Enabled.notifier(), nullptr, this, nullptr);
}

void CardStatusFlow::closeDialog()
{
    if (!dialogOpen_)
        return;
    // Cleared before the signal, so a second call emits nothing. A slot may call dialogClosed()
    // straight away and release the flow, so the caller must hold a reference across this call.
    dialogOpen_ = false;
    Q_EMIT closeRequested();
}

void CardStatusFlow::dialogClosed()
{
    dialogOpen_ = false;
    // A dialog closed from outside (the screen went away) leaves the flow running to its end.
    releaseIfDone();
}

// Can destroy the flow when its own reference is the last one. Callers without another reference
// must not touch a member afterwards.
void CardStatusFlow::releaseIfDone()
{
    // The last of the dialog, the running steps and the background questions lets go of the flow.
    if (finished_ && !dialogOpen_ && running_ == 0 && !resolving_)
        selfWhileOpen_.reset();
}

// `event` and `operation` are log enumerators passed as int and cast back unchecked, so pass only
// values cast from those enums. The write is not awaited: the flow does not wait for the log.
void CardStatusFlow::logScreenStep(int event, int operation, const QString& text, bool isFailure)
{
    TerminalStep step;
    step.event = static_cast<PaymentLogEvent>(event);
    step.operation = static_cast<PaymentLogOperation>(operation);
    step.gateway = isAdyen() ? PaymentGateway::adyen : PaymentGateway::windcave;
    step.correlationId = txnId_;
    step.orderId = request_.orderId;
    step.terminalId = state_.terminalSerial.get();
    if (isFailure)
        step.failureReason = text;
    else
        step.resultText = text;
    auto logged = card_terminal::logTerminalStep(front_.clients().paymentLog, std::move(step));
    (void)logged;
}

// Call it last in an ending and with finished_ already set: from then on unresolvedOrder() no
// longer names this order, and the flow may be released.
void CardStatusFlow::settleBlock()
{
    resolving_ = false;
    releaseIfDone();
}

void CardStatusFlow::handleDeclined()
{
    // Closing the dialog may let go of the flow: it lives to the end of this step.
    const std::shared_ptr<CardStatusFlow> keep = shared_from_this();
    if (finished_)
        return;
    finished_ = true;
    cleanup();
    closeDialog();
    stage.set(CardFlowStage::declined);
    if (ports_.toast)
        ports_.toast(QStringLiteral("Payment Declined"));
    settleBlock();
}

void CardStatusFlow::handleTimeout()
{
    // Closing the dialog may let go of the flow: it lives to the end of this step.
    const std::shared_ptr<CardStatusFlow> keep = shared_from_this();
    if (finished_)
        return;
    finished_ = true;
    // Reached both from the count-down and from the terminal's own status; the log text keeps the
    // two apart.
    const bool terminalSaid = state_.cardStatus.get() == card_status::timeout;
    cleanup();
    closeDialog();
    stage.set(CardFlowStage::timedOut);
    logScreenStep(static_cast<int>(PaymentLogEvent::timeout), static_cast<int>(PaymentLogOperation::purchase),
                  terminalSaid ? QStringLiteral("Terminal reported TIMEOUT")
                               : QStringLiteral("POS dialog countdown expired after 120s with no verdict"),
                  true);
    if (ports_.toast)
        ports_.toast(QStringLiteral("Payment Timeout"));
    if (isAdyen()) {
        // The terminal may still be waiting for the card: abort it and learn the outcome.
        resolving_ = true;
        auto run = resolveInBackground(true);
        (void)run;
        return;
    }
    settleBlock();
}

void CardStatusFlow::cancel()
{
    // Further presses are ignored while the terminal's answer to the first one is awaited.
    if (finished_ || isCancelRunning.get())
        return;
    auto run = cancelInner();
    (void)run;
}

QCoro::Task<> CardStatusFlow::cancelInner()
{
    Running hold(shared_from_this());
    isCancelRunning.set(true);
    logScreenStep(static_cast<int>(PaymentLogEvent::initiated), static_cast<int>(PaymentLogOperation::cancel),
                  QStringLiteral("Cancel requested by operator"), false);
    bool accepted = false;
    if (isWindcave())
        accepted = co_await front_.cancelWindCaveTransaction();
    else if (isAdyen())
        accepted = co_await front_.abortAdyenPayment();
    isCancelRunning.set(false);
    // A verdict that came while the cancel was under way wins, and its own ending has done the
    // closing.
    if (finished_)
        co_return;
    // The timers and watchers were never stopped, so after a refused cancel the flow simply goes
    // on waiting.
    if (!accepted) {
        if (ports_.toast)
            ports_.toast(QStringLiteral("Terminal is processing — the payment cannot be cancelled now"));
        co_return;
    }
    finished_ = true;
    cleanup();
    closeDialog();
    stage.set(CardFlowStage::cancelled);
    logScreenStep(static_cast<int>(PaymentLogEvent::cancelled), static_cast<int>(PaymentLogOperation::cancel),
                  QStringLiteral("Cancelled by operator"), false);
    if (ports_.toast)
        ports_.toast(QStringLiteral("Payment Cancelled"));
    if (isAdyen()) {
        // An approval may have slipped in before the abort: ask until the outcome is known.
        resolving_ = true;
        // The abort has just been accepted, so it is not sent again.
        auto run = resolveInBackground(false);
        (void)run;
        co_return;
    }
    settleBlock();
}

QCoro::Task<> CardStatusFlow::resolveInBackground(bool abortFirst)
{
    Running hold(shared_from_this());
    if (abortFirst) {
        const bool aborted = co_await front_.abortAdyenPayment();
        qDebug().noquote() << "CARD_FLOW: abort after time-out" << (aborted ? "accepted" : "not accepted") << txnId_;
    }
    // 600,000 ms is ten minutes; with a 5-second pause before each query that makes about 120
    // queries at most.
    const qint64 until = Clock::instance().monotonicMs() + kResolveLimitMs;
    while (true) {
        co_await Clock::instance().delay(kPollIntervalMs);
        if (state_.cardTxnId.get() != txnId_)
            break;  // the state went to another transaction: recovery settles this one
        // Awaited, unlike in pollOnce(), so queries do not overlap here. The transaction is
        // compared again afterwards because the state may have changed hands during the wait, and
        // its status would then belong to another payment.
        co_await front_.getAdyenPaymentStatus(nullptr);
        if (state_.cardTxnId.get() != txnId_)
            break;
        // Read directly, as cleanup() has removed the watchers. A time-out status does not end the
        // loop; only an approval, a decline, another transaction or the limit does.
        const QString status = state_.cardStatus.get();
        if (status == card_status::approved) {
            co_await recordApproval(true);
            break;
        }
        if (status == card_status::declined)
            break;
        if (Clock::instance().monotonicMs() >= until) {
            logScreenStep(static_cast<int>(PaymentLogEvent::error), static_cast<int>(PaymentLogOperation::status),
                          QStringLiteral("No verdict from the terminal after the payment was stopped: left for recovery"),
                          true);
            break;
        }
    }
    settleBlock();
}

QCoro::Task<> CardStatusFlow::approved()
{
    // Taken before the dialog closes, so the flow outlives the recording even if the screen goes
    // away.
    Running hold(shared_from_this());
    finished_ = true;
    cleanup();
    closeDialog();
    co_await recordApproval(false);
    settleBlock();
}

QCoro::Task<> CardStatusFlow::recordApproval(bool late)
{
    if (recordedOnce_)
        co_return;
    // Set before the first wait, so a second call cannot record the tender twice. It also stays
    // set after a failure: this flow does not try again.
    recordedOnce_ = true;
    stage.set(CardFlowStage::recording);
    CardRecordRequest r;
    r.orderId = request_.orderId;
    r.section = request_.section;
    r.amountDue = request_.amountDue;
    r.cashIn = request_.cashIn;
    r.cashOut = request_.cashOut;
    r.surchargeAmount = state_.cardSurchargeAmount.get();
    // Falls back to the reserved transaction id when the terminal gave no reference.
    r.txnReference = state_.txnReferenceId.get().isEmpty() ? txnId_ : state_.txnReferenceId.get();
    CardRecordOutcome outcome;
    try {
        if (ports_.record)
            outcome = co_await ports_.record(r);
        else
            outcome.error = QStringLiteral("no recording");
    } catch (const std::exception& e) {
        // An exception, a missing port and a refused recording all take the same failure path
        // below.
        outcome.recorded = false;
        outcome.error = QString::fromUtf8(e.what());
    }
    if (!outcome.recorded) {
        stage.set(CardFlowStage::recordFailed);
        AppErrors::report(QStringLiteral("Card approved but not recorded: ") + outcome.error, {},
                          QStringLiteral("PaymentScreen.cardApproved.record"), ErrorSeverity::recoverable);
        logScreenStep(static_cast<int>(PaymentLogEvent::error), static_cast<int>(PaymentLogOperation::purchase),
                      QStringLiteral("Approved by the terminal but not recorded: ") + outcome.error, true);
        if (ports_.toast)
            ports_.toast(QStringLiteral("The card was charged but the payment could not be saved. It will be recorded "
                                        "automatically; do not charge the card again."));
        co_return;
    }
    stage.set(CardFlowStage::recorded);
    // Cleared only after a successful recording; on failure the approved status stays in the
    // state.
    state_.cardStatus.set({});
    // The success display is for the order still open on the screen. A late approval, or one whose
    // order is no longer open, gets only a message.
    if (late || !outcome.onOpenOrder) {
        if (ports_.toast)
            ports_.toast(QStringLiteral("A card payment approved late was recorded on its order"));
        co_return;
    }
    if (ports_.showSuccess)
        ports_.showSuccess(outcome);
}

}  // namespace tabrune::payment
