/*
 * Drives one card payment on a terminal as a chain of coroutines over one client, publishing
 * progress through its stage, status line and flags. An attempt sends the purchase and then either
 * polls the session or waits for a single final answer; both ways meet in handleFinal, and an
 * approval is recorded from there. A session whose outcome is in doubt is kept, and a retry clears
 * that up before it may charge again. Cancel runs beside the attempt, so steps look at isCancelled
 * after resuming. Steps keep the flow alive, and its closing stage is set once none runs and the
 * dialog is gone.
 */
#include "features/payment/sektor_card_flow.h"

#include "features/payment/card_recording.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/card_terminal/sektor_log.h"
#include "features/lock/idle_lock_service.h"
#include "features/payment/payment_controller.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_record_service.h"

#include <QDebug>

namespace tabrune::payment {

using namespace card_terminal::sektor;
using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;

namespace {

// Amounts go to the terminal as whole cents: 12.30 becomes 1230, and unitsOf turns 1230 back into
// 12.3 for the log and the record.
qint64 centsOf(double units) { return money::scaled(units, 100, money::Rounding::decimal); }

double unitsOf(qint64 cents) { return static_cast<double>(cents) / 100.0; }

QString optText(const std::optional<QString>& t) { return t.value_or(QString()); }

}  // namespace

// Counts a running step of the flow and keeps the flow alive while the step runs.
struct SektorCardFlow::Running {
    std::shared_ptr<SektorCardFlow> flow;
    // Steps nest, so the count is often above one: runAttempt awaiting poll, which awaits
    // completed, makes three. Being a local of the coroutine, it is counted down on whichever
    // co_return ends the step.
    explicit Running(std::shared_ptr<SektorCardFlow> f) : flow(std::move(f)) { ++flow->running_; }
    ~Running()
    {
        // The flow member is released only after this body, so finishIfIdle still works on a live
        // object even when this was the last owner.
        --flow->running_;
        flow->finishIfIdle();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// The flow must belong to a shared_ptr before it starts, because its steps call shared_from_this.
std::shared_ptr<SektorCardFlow> SektorCardFlow::create(SektorPaymentRequest request, SektorFlowPorts ports, std::optional<SektorTrust> trust)
{
    return std::shared_ptr<SektorCardFlow>(new SektorCardFlow(std::move(request), std::move(ports), std::move(trust)));
}

SektorCardFlow::SektorCardFlow(SektorPaymentRequest request, SektorFlowPorts ports, std::optional<SektorTrust> trust)
    : request_(std::move(request)), ports_(std::move(ports))
{
    // Converted once, so a retry charges exactly the same cents as the first attempt.
    purchaseCents_ = centsOf(request_.amountDue);
    cashOutCents_ = centsOf(request_.cashOut);
    auto context = std::make_shared<paymentlog::PaymentLogContext>();
    context->service = ports_.paymentLog;
    context->gateway = PaymentGateway::sektor;
    // Ties the attempt's log steps together and also serves as the transaction reference of the
    // recorded tender. A retry that charges anew replaces it.
    context->correlationId = SectorPaymentService::newCorrelationId();
    context->orderId = request_.orderId;
    context->amount = request_.amountDue;
    const int port = SectorPaymentService::portFrom(request_.portText);
    context->terminalId = request_.ip + QLatin1Char(':') + QString::number(port);
    client_ = std::make_shared<SectorPaymentService>(request_.ip, port, context, std::move(trust), ports_.idleLock);
}

// Running steps own the flow, so this is reached only when none is left.
SektorCardFlow::~SektorCardFlow()
{
    if (client_)
        client_->dispose();
}

QString SektorCardFlow::txnReferenceId() const { return client_->logContext()->correlationId; }

// False means that no attempt was begun; the flow does not hold itself then and goes when the
// caller drops it.
bool SektorCardFlow::start()
{
    if (request_.ip.trimmed().isEmpty()) {
        if (ports_.toast)
            ports_.toast(QStringLiteral("Sektor terminal IP not configured"));
        SektorLogStep step{PaymentLogEvent::error, PaymentLogOperation::purchase};
        step.amount = request_.amountDue;
        step.failureReason = QStringLiteral("Sektor terminal IP not configured on this device");
        logWithoutCorrelation(ports_.paymentLog, PaymentGateway::sektor, request_.orderId, step);
        stage.set(SektorStage::closed);
        return false;
    }
    // The flow owns itself from here on, until dialogClosed breaks the cycle. A started flow that
    // is never told of its dialog's end would stay in memory.
    selfWhileOpen_ = shared_from_this();
    // A QCoro task starts at once and runs on after its handle is dropped, so the connecting stage
    // is already set when start returns.
    auto attempt = runAttempt();
    (void)attempt;
    return true;
}

// Leaves the flow in the state that retry accepts, since retry tests hasFailed. The stage is set
// last, so anyone who reacts to it finds the line and the flags in place. uncertainSession_ is not
// touched; callers settle it beforehand.
void SektorCardFlow::fail(const QString& line, SektorStage next)
{
    isTerminalBusy.set(false);
    statusLine.set(line);
    hasFailed.set(true);
    stage.set(next);
}

QCoro::Task<> SektorCardFlow::runAttempt()
{
    Running running(shared_from_this());
    isTerminalBusy.set(true);
    hasFailed.set(false);
    stage.set(SektorStage::connecting);
    statusLine.set(QStringLiteral("Connecting to terminal..."));
    const PaxResult<std::optional<QString>> merchant = co_await client_->resolveMerchantId();
    // A cancel during the lookup ends the attempt before any purchase is sent.
    if (isCancelled.get())
        co_return;
    if (!merchant) {
        fail(QStringLiteral("Connection Failed: ") + merchant.failure().message);
        co_return;
    }
    stage.set(SektorStage::processing);
    statusLine.set(QStringLiteral("Processing payment...\nPlease present card on terminal"));
    // Cash out below one cent takes the session path, which poll then follows. With 20.00 of cash
    // out, 2000 cents, one call waits for the final answer instead.
    if (cashOutCents_ < 1) {
        const PaxResult<QueryTransactionResponse> first = co_await client_->purchaseAsync(purchaseCents_, merchant.value());
        if (!first) {
            // The purchase may have reached the terminal: its session stays to be asked about.
            if (first.failure().outcomeUnknown())
                uncertainSession_ = client_->lastSessionId();
            // Checked only after the session has been kept, so a cancel does not lose track of a
            // purchase that may have gone through.
            if (isCancelled.get())
                co_return;
            fail(QStringLiteral("Connection Failed: ") + first.failure().message);
            co_return;
        }
        // In doubt from the moment the session exists until a transaction comes back for it, so a
        // timeout leaves something for a retry to ask about.
        uncertainSession_ = first->sessionId;
        co_await poll(first->sessionId);
        co_return;
    }
    const PaxResult<TransactionResponse> answer = co_await client_->purchaseAndCash(purchaseCents_, cashOutCents_, merchant.value());
    if (!answer && answer.failure().kind == PaxException::Kind::cancelled)
        co_return;  // the cancel the terminal accepted ended it, and closes the dialog
    if (!answer) {
        if (answer.failure().outcomeUnknown())
            uncertainSession_ = client_->lastSessionId();
        // After a cancel a failure is passed over in silence only if no session is in doubt.
        if (isCancelled.get() && !uncertainSession_)
            co_return;
        fail(QStringLiteral("Connection Failed: ") + answer.failure().message);
        co_return;
    }
    uncertainSession_.reset();  // the terminal has given its verdict
    isTerminalBusy.set(false);
    // The false says that no signature state was seen, so an approval gets its short pause and a
    // decline stays in the dialog for a retry.
    co_await handleFinal(answer.value(), false);
}

// A status without its own wording shows the terminal's text, or a general line when that text is
// empty.
QString SektorCardFlow::statusTextFor(int status, const QString& terminalText)
{
    switch (status) {
    case status::awaitingAction: return QStringLiteral("Awaiting action on terminal...");
    case status::waitingForCard: return QStringLiteral("Waiting for card...\nPlease present card on terminal");
    case status::cardProcessing: return QStringLiteral("Card processing...");
    case status::transactionProcessing: return QStringLiteral("Transaction processing...");
    case status::transactionProcessed: return QStringLiteral("Transaction processed, finalizing...");
    case status::verifyingSignature: return QStringLiteral("Verifying signature...");
    case status::signatureRequired: return QStringLiteral("Signature verification required...");
    case status::customerSigning: return QStringLiteral("Customer signing on terminal...");
    default: return terminalText.isEmpty() ? QStringLiteral("Processing payment...") : terminalText;
    }
}

// transactionProcessed occurs with and without a signature, so the status alone does not settle
// the pace: it takes the signature interval only if a signature state came earlier in the same
// poll.
qint64 SektorCardFlow::intervalFor(int s, bool signatureStateSeen)
{
    if (s == status::verifyingSignature || s == status::signatureRequired || s == status::customerSigning)
        return kSignaturePollIntervalMs;
    if (s == status::transactionProcessed && signatureStateSeen)
        return kSignaturePollIntervalMs;
    return kPollIntervalMs;
}

QCoro::Task<> SektorCardFlow::poll(QString sessionId)
{
    Running running(shared_from_this());
    if (!isCancelled.get())
        stage.set(SektorStage::polling);
    // Monotonic time, so setting the till's clock neither shortens nor stretches the limit.
    const qint64 began = Clock::instance().monotonicMs();
    qint64 interval = kPollIntervalMs;
    int counter = 0;
    bool signatureSeen = false;
    bool signatureHandled = false;
    while (Clock::instance().monotonicMs() - began < kPollLimitMs) {
        // The first query goes out without a wait; later ones wait for the interval that the last
        // answered status called for.
        if (counter > 0)
            co_await Clock::instance().delay(interval);
        // After an accepted cancel the session is still followed (quietly), so that an approval
        // the terminal gave before the cancel took effect is recorded, never thrown away.
        const PaxResult<QueryTransactionResponse> answer = co_await client_->queryTransaction(sessionId);
        ++counter;
        if (!answer) {
            qDebug().noquote() << "[PAX] query failed:" << answer.failure().message;
            // A failed query says nothing about the payment, so polling goes on until the limit.
            // Only a disposed client ends it, as no further answer can come.
            if (answer.failure().kind == PaxException::Kind::disposed)
                co_return;
            continue;
        }
        const QueryTransactionResponse& q = answer.value();
        // Remembered for the rest of the loop, because by the time the session completes its
        // status no longer shows that a signature was involved.
        if (q.status == status::verifyingSignature || q.status == status::signatureRequired || q.status == status::customerSigning)
            signatureSeen = true;
        interval = intervalFor(q.status, signatureSeen);
        if (q.completed()) {
            co_await completed(q, signatureSeen, signatureHandled);
            co_return;
        }
        // What follows concerns the operator's view only. Completion is tested above this, so a
        // cancelled flow still takes in a late verdict but changes no line and asks for no
        // signature.
        if (isCancelled.get())
            continue;
        if (q.status == status::signatureRequired) {
            // The terminal may report this status again after the answer has been sent; staff are
            // asked once in a poll.
            if (signatureHandled)
                continue;
            statusLine.set(statusTextFor(q.status, q.statusText));
            // Stays false when no signature port is set, so the terminal is then sent a rejection.
            bool approved = false;
            if (ports_.askSignature) {
                // A port may be a coroutine lambda whose captures live in the function object, so
                // a copy is kept in this frame until the answer arrives.
                auto ask = ports_.askSignature;
                const QString image = q.digitalSig;
                auto run = [ask, image]() { return ask(image); };
                approved = co_await whileIdleLockHeld<bool>(ports_.idleLock, QStringLiteral("signature-verification"), run);
            }
            statusLine.set(approved ? QStringLiteral("Signature approved, finalizing...") : QStringLiteral("Signature rejected"));
            const PaxResult<ApproveSignatureResponse> sent = co_await client_->approveSignature(approved, sessionId);
            if (!sent)
                AppErrors::report(sent.failure().message, {}, QStringLiteral("PaymentScreen.pax.signatureApproval"), ErrorSeverity::recoverable);
            signatureHandled = true;
            continue;
        }
        statusLine.set(statusTextFor(q.status, q.statusText));
    }
    if (isCancelled.get()) {
        // Cancelled and still no verdict: the session stays in the payment log for recovery.
        co_return;
    }
    // uncertainSession_ is still set here, so a retry begins by asking about this session instead
    // of charging again.
    SektorLogStep step{PaymentLogEvent::timeout, PaymentLogOperation::purchase};
    step.failureReason = QStringLiteral("No verdict after ") + QString::number(counter) +
                         QStringLiteral(" polls (~3 min) — transaction state on the terminal is unknown");
    fail(QStringLiteral("Transaction timed out"));
    co_await writeStep(client_->logContext(), step);
}

// signatureSeen decides how the result is shown, signatureHandled whether the merchant copy
// prints. If the terminal reports the customer signing but never asks staff to verify, the first
// is true and the second false: no pause after approval, and no slip.
QCoro::Task<> SektorCardFlow::completed(QueryTransactionResponse q, bool signatureSeen, bool signatureHandled)
{
    Running running(shared_from_this());
    isTerminalBusy.set(false);
    if (!q.transaction) {
        // Completed but nothing to settle against: the outcome stays unknown (pending), for a
        // retry's first query and for recovery.
        SektorLogStep step{PaymentLogEvent::error, PaymentLogOperation::purchase};
        step.gatewayTxnId = q.sessionId;
        step.failureReason = QStringLiteral("Terminal reported completed (status 1) with no transaction data — nothing to settle against");
        if (!isCancelled.get())
            fail(QStringLiteral("Payment completed but no transaction data"));
        co_await writeStep(client_->logContext(), step);
        co_return;
    }
    const TransactionResponse t = *q.transaction;
    // With a transaction in hand the outcome is known, so a later retry has nothing to ask about.
    uncertainSession_.reset();
    if (signatureHandled && t.success && ports_.printSignatureReceipt) {
        signatureReceiptPrinted_ = true;
        ports_.printSignatureReceipt(t);
    }
    SektorLogStep step{t.success ? PaymentLogEvent::approved : (t.isError() ? PaymentLogEvent::error : PaymentLogEvent::declined),
                       PaymentLogOperation::purchase};
    step.amount = unitsOf(t.lAuthorizedTotal);
    step.surchargeAmount = unitsOf(t.surchargeCents());
    step.gatewayTxnId = q.sessionId;
    step.authCode = t.approvalCode;
    step.stan = t.stan;
    Json payload = Json::object();
    payload["sessionId"] = q.sessionId.toStdString();
    payload["maskedCard"] = optText(t.maskedCard).toStdString();
    payload["cardLogo"] = optText(t.cardLogo).toStdString();
    payload["approvalCode"] = optText(t.approvalCode).toStdString();
    payload["stan"] = optText(t.stan).toStdString();
    payload["lAmount"] = t.lAmount;
    payload["lServiceFees"] = t.lServiceFees;
    payload["lSurChargeTax"] = t.lSurChargeTax;
    payload["lAuthorizedTotal"] = t.lAuthorizedTotal;
    step.responsePayload = QString::fromStdString(payload.dump());
    // The approval code serves as the result code when there is one, else the terminal's status
    // code.
    step.resultCode = t.approvalCode ? t.approvalCode : t.statusCode;
    step.resultText = t.responseText;
    // Takes the error message first, then a response text that is not empty, and the fixed wording
    // last.
    if (!t.success)
        step.failureReason = t.errMessage ? *t.errMessage
                                          : (t.responseText && !t.responseText->isEmpty() ? *t.responseText : QStringLiteral("Declined by terminal"));
    // Awaited before the tender is recorded, so the approval has been handed to the payment log
    // even if the recording then fails.
    co_await writeStep(client_->logContext(), step);
    co_await handleFinal(t, signatureSeen);
}

QCoro::Task<> SektorCardFlow::handleFinal(TransactionResponse t, bool isSignatureFlow)
{
    Running running(shared_from_this());
    // Success is tested before the cancel: money that was taken has to be recorded even though the
    // operator gave up.
    if (t.success) {
        co_await approval(t, isSignatureFlow);
        co_return;
    }
    uncertainSession_.reset();
    if (isCancelled.get()) {
        stage.set(SektorStage::cancelled);
        co_return;  // the operator cancelled and the terminal did not take the money
    }
    if (t.isError()) {
        fail(QStringLiteral("Payment Failed: ") + *t.errMessage);
        co_return;
    }
    const QString text = QStringLiteral("Payment Declined: ") + (t.responseText && !t.responseText->isEmpty() ? *t.responseText : QStringLiteral("Unknown"));
    // After a signature the decline closes the dialog and is told by toast. hasFailed stays unset,
    // so this flow offers no retry; without a signature, fail keeps the dialog open for one.
    if (isSignatureFlow) {
        stage.set(SektorStage::declined);
        isTerminalBusy.set(false);
        Q_EMIT closeRequested();
        if (ports_.toast)
            ports_.toast(text);
        co_return;
    }
    fail(text, SektorStage::failed);
}

QCoro::Task<> SektorCardFlow::approval(TransactionResponse t, bool isSignatureFlow)
{
    Running running(shared_from_this());
    if (approvedOnce_)
        co_return;
    // Set before the first co_await, so a second approval cannot get past the check while this one
    // is pausing or recording. cancelInner reads it too.
    approvedOnce_ = true;
    uncertainSession_.reset();
    const bool afterCancel = isCancelled.get();
    surcharge_ = unitsOf(t.surchargeCents());
    isTerminalBusy.set(false);
    hasFailed.set(false);
    stage.set(SektorStage::approved);
    statusLine.set(QStringLiteral("Payment Approved!"));
    // Gives staff time to read the approval. After a signature or a cancel there is no wait, and
    // in the cancelled case the dialog has already been asked to close.
    if (!isSignatureFlow && !afterCancel)
        co_await Clock::instance().delay(kApprovedPauseMs);
    Q_EMIT closeRequested();

    SektorRecordRequest record;
    record.orderId = request_.orderId;
    record.section = request_.section;
    record.amountDue = request_.amountDue;
    // The surcharge was paid by card on top of the tender, so it counts as money in: 50.00 with a
    // surcharge of 75 cents records 50.75 in, while the amount due stays as requested.
    record.cashIn = request_.cashIn + surcharge_;
    record.cashOut = request_.cashOut;
    record.surchargeAmount = surcharge_;
    record.txnReference = txnReferenceId();
    SektorRecordOutcome outcome;
    try {
        // A missing port is thrown so that it takes the same path as a failed recording; the card
        // has been charged in either case.
        if (!ports_.record)
            throw std::runtime_error("no recording is set up for card payments");
        outcome = co_await ports_.record(record);
    } catch (const std::exception& e) {
        outcome.recorded = false;
        outcome.error = QString::fromUtf8(e.what());
    }
    if (!outcome.recorded) {
        // Charged but not stored: reported, logged, and left to payment recovery, which books the
        // approved transaction that no settlement carries.
        AppErrors::report(outcome.error, {}, QStringLiteral("PaymentScreen.pax.paymentDbUpdate"), ErrorSeverity::critical, true);
        SektorLogStep step{PaymentLogEvent::error, PaymentLogOperation::purchase};
        step.amount = unitsOf(t.lAuthorizedTotal);
        step.failureReason = QStringLiteral("Terminal APPROVED but the POS failed to save the payment: ") + outcome.error;
        co_await writeStep(client_->logContext(), step);
        stage.set(SektorStage::recordFailed);
        if (ports_.toast)
            ports_.toast(QStringLiteral("Payment approved on terminal but failed to save: ") + outcome.error);
        co_return;
    }
    stage.set(SektorStage::recorded);
    if (afterCancel && ports_.toast)
        ports_.toast(QStringLiteral("The terminal approved the payment before the cancel took effect — it has been recorded"));
    // Less than ten cents left counts as paid: 0.05 remaining shows the success dialog, 5.00
    // remaining does not, as another tender is still due.
    if (outcome.remainingAfter < 0.1 && ports_.showSuccess)
        ports_.showSuccess();
}

// retrying_ stays set until the whole new attempt has ended, so repeated taps do not start a
// second one beside it.
void SektorCardFlow::retry()
{
    if (!hasFailed.get() || retrying_)
        return;
    auto run = retryInner();
    (void)run;
}

QCoro::Task<> SektorCardFlow::retryInner()
{
    Running running(shared_from_this());
    retrying_ = true;
    // Declared after running and therefore destroyed before it, so the flag is cleared while the
    // flow is certainly still alive.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{retrying_};
    hasFailed.set(false);
    isTerminalBusy.set(true);
    // Cleared for the new attempt, as its steps would otherwise stop at their first cancel check.
    isCancelled.set(false);
    statusLine.set(QStringLiteral("Retrying connection..."));
    if (uncertainSession_) {
        // The earlier attempt ended without a verdict: ask the terminal about it first, so that a
        // card is never charged twice.
        stage.set(SektorStage::checkingEarlier);
        statusLine.set(QStringLiteral("Checking the earlier payment on the terminal..."));
        const QString earlier = *uncertainSession_;
        const SektorVerdict verdict = co_await client_->verdictOf(earlier);
        switch (verdict.kind) {
        case SektorVerdict::Kind::approved: {
            // The verdict is dressed as a completed session so that it takes the same path as a
            // polled one: logged first, then recorded once.
            QueryTransactionResponse q;
            q.sessionId = earlier;
            q.status = status::completed;
            q.transaction = verdict.transaction;
            co_await completed(q, false, false);
            co_return;
        }
        // The earlier payment is still running, so it is followed to its end and no new purchase
        // is sent.
        case SektorVerdict::Kind::inProgress:
            isTerminalBusy.set(true);
            co_await poll(earlier);
            co_return;
        case SektorVerdict::Kind::declined:
        case SektorVerdict::Kind::cancelled:
        case SektorVerdict::Kind::notFound:
            // None of these verdicts is an approval, so the session is dropped and a new purchase
            // may follow.
            uncertainSession_.reset();
            break;
        case SektorVerdict::Kind::unknown:
            // The session is kept, so the next retry asks about it again and still does not
            // charge.
            fail(QStringLiteral("Connection Failed: the earlier payment's outcome is unknown (") + verdict.detail +
                 QStringLiteral(") — check the terminal before trying again"));
            co_return;
        }
    }
    auto context = client_->logContext();
    // Renewed only now: an earlier payment found approved above has to be recorded under the
    // reference it was logged with.
    context->correlationId = SectorPaymentService::newCorrelationId();
    context->gatewayTxnId.clear();
    {
        SektorLogStep step{PaymentLogEvent::initiated, PaymentLogOperation::purchase};
        step.resultText = QStringLiteral("Retry after failure");
        auto logged = writeStep(context, step);
        (void)logged;
    }
    co_await runAttempt();
}

// Ignored while a cancel is under way or once one has been accepted. After a refused or failed
// cancel, staff may try again.
void SektorCardFlow::cancel()
{
    if (isCancelling_ || isCancelled.get())
        return;
    auto run = cancelInner();
    (void)run;
}

QCoro::Task<> SektorCardFlow::cancelInner()
{
    Running running(shared_from_this());
    isCancelling_ = true;
    const QString before = statusLine.get();
    statusLine.set(QStringLiteral("Cancelling..."));
    {
        SektorLogStep step{PaymentLogEvent::initiated, PaymentLogOperation::cancel};
        step.resultText = QStringLiteral("Cancel requested by operator");
        // Not awaited, so the cancel request does not wait for the log.
        auto logged = writeStep(client_->logContext(), step);
        (void)logged;
    }
    const SektorCancelOutcome outcome = co_await client_->cancelTransaction();
    isCancelling_ = false;
    if (approvedOnce_)
        co_return;  // the approval arrived meanwhile and won
    switch (outcome) {
    case SektorCancelOutcome::accepted:
    // No active session is treated like an accepted cancel, since there is nothing left to stop.
    // Setting isCancelled does not end a running poll; it only makes it quiet.
    case SektorCancelOutcome::noActiveSession:
        isCancelled.set(true);
        stage.set(SektorStage::cancelled);
        Q_EMIT closeRequested();
        break;
    case SektorCancelOutcome::refused:
        // The payment goes on as if nothing had been asked: the earlier line returns and the
        // dialog stays open.
        statusLine.set(before);
        if (ports_.toast)
            ports_.toast(QStringLiteral("Terminal is processing — the payment cannot be cancelled now"));
        break;
    case SektorCancelOutcome::failed:
        statusLine.set(before);
        if (ports_.toast)
            ports_.toast(QStringLiteral("Could not reach the terminal to cancel — the payment may still be running"));
        break;
    }
}

// Gives up the flow's hold on itself. If a step is still running it keeps the flow alive, and the
// last one to end calls finishIfIdle again.
void SektorCardFlow::dialogClosed()
{
    dialogOpen_ = false;
    auto keep = std::move(selfWhileOpen_);  // released at the end of this call
    finishIfIdle();
}

void SektorCardFlow::finishIfIdle()
{
    // The outcomes stay readable; anything else ends as closed.
    const SektorStage now = stage.get();
    // Both conditions are needed: approval asks the dialog to close before it records, and the
    // running count keeps the stage from turning to closed in between. An attempt that failed ends
    // as closed once its dialog goes, while a recorded one stays recorded.
    if (running_ == 0 && !dialogOpen_ && now != SektorStage::closed && now != SektorStage::recorded &&
        now != SektorStage::recordFailed && now != SektorStage::declined)
        stage.set(SektorStage::closed);
}

// ---- recording ------------------------------------------------------------------------------

QCoro::Task<SektorRecordOutcome> recordSektorTender(PaymentController& payments, SektorRecordRequest request)
{
    // Request and outcome are copied field by field to and from the general card recording, so a
    // field added to either Sektor type has to be copied here as well or its value is lost.
    CardRecordRequest card;
    card.orderId = request.orderId;
    card.section = request.section;
    card.amountDue = request.amountDue;
    card.cashIn = request.cashIn;
    card.cashOut = request.cashOut;
    card.surchargeAmount = request.surchargeAmount;
    card.txnReference = request.txnReference;
    const CardRecordOutcome recorded = co_await recordCardTender(payments, std::move(card));
    SektorRecordOutcome outcome;
    outcome.recorded = recorded.recorded;
    outcome.error = recorded.error;
    outcome.remainingAfter = recorded.remainingAfter;
    co_return outcome;
}

}  // namespace tabrune::payment
