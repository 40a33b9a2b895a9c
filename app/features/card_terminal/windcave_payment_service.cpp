/*
 * Posts purchases, refunds, status checks and button presses as XML to a Windcave terminal's
 * endpoint and turns the answers into screen state and log rows. The calls that drive a live
 * payment build a WindcavePost, send it through postXml and hand a readable answer to
 * applyWindcaveStatus. They share the CardFlowState, which must hold the terminal's settings and
 * outlive the task, and its cardTxnId, which ties messages, log rows and answers together.
 * pollStatus also records the final verdict and updates the back office. queryOutcome stands
 * apart: it works from a stored log row and changes no CardFlowState.
 */
#include "features/card_terminal/windcave_payment_service.h"

#include "core/errors/app_errors.h"
#include "core/network/http_exchange.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "domain/entities/payment/wind_cave.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/terminal_log.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/lock/idle_lock_service.h"

#include <cmath>

namespace tabrune::card_terminal {

using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;
using records::payment::DeviceItem;
using records::payment::PaymentRequest;
using records::payment::xmlEscaped;

// Everything postXml needs for one exchange, copied out of the state beforehand, so a state that
// changes during the wait cannot alter a message under way. The operation decides both the
// time-out and the way the exchange is logged.
struct WindcavePost {
    QString cookie;
    QString correlationId;
    PaymentLogOperation operation = PaymentLogOperation::status;
    QString url;
    QString xml;
    std::optional<double> amount;
    // The event under which a readable answer is logged; unset means a plain response. Status
    // posts ignore it.
    std::optional<PaymentLogEvent> successEvent;
    QString terminalId;
};

namespace {

QString opWire(PaymentLogOperation op) { return records::wireText(op); }


QString text(const std::optional<QString>& v) { return v.value_or(QString()); }

// Purchase and refund messages take their settings from the terminal itself.
std::optional<PaymentRequest> paymentRequest(const WindcavePaymentService::Devices& devices, bool refund,
                                             const QString& txnRef, const QString& mRef, double amount,
                                             QString* why)
{
    // Each refusal fills why before returning nothing, since the caller puts that text into the
    // message for staff and the log.
    if (devices.empty()) {
        *why = QStringLiteral("no Windcave terminal configured");
        return std::nullopt;
    }
    const DeviceItem& d = devices.front();
    if (!d.otherPaymentOptionMap) {
        *why = QStringLiteral("the terminal has no settings");
        return std::nullopt;
    }
    // NaN and infinity are stopped here, before they can be written into a payment message.
    if (!std::isfinite(amount)) {
        *why = QStringLiteral("the amount is not a number");
        return std::nullopt;
    }
    // The request is built from the first device in the list; the others are not considered.
    const auto& o = *d.otherPaymentOptionMap;
    PaymentRequest r;
    r.user = text(o.user);
    r.key = o.windcaveRequestKey();
    r.amount = amount;
    r.currency = text(o.CurrencyCode);
    r.txnType = refund ? QStringLiteral("Refund") : QStringLiteral("Purchase");
    r.station = text(o.station);
    r.txnRef = txnRef;
    r.deviceId = text(d.id);
    r.posName = Session::instance().deviceName;
    r.posVersion = text(o.posVersion);
    r.vendorId = text(o.vendorId);
    r.mRef = mRef;
    return r;
}

// A status question carries the reference of the transaction it asks about and no amount, currency
// or device id.
QString statusXml(const QString& user, const QString& key, const QString& station, const QString& txnRef)
{
    PaymentRequest r;
    r.user = user;
    r.key = key;
    r.txnType = QStringLiteral("Status");
    r.station = station;
    r.txnRef = txnRef;
    return r.toXml();
}

// Answers a prompt on the terminal as if its button were pressed: name says which button
// (cancelTransaction sends B2), value what it is labelled. The values are escaped because a label
// or key may hold characters such as & or <. They go through one arg call with six arguments,
// which substitutes in a single pass, so a value that itself contains %1 stays as it is.
QString buttonXml(const CardFlowState& state, const QString& name, const QString& value)
{
    return QStringLiteral("<Scr action=\"doScrHIT\" user=\"%1\" key=\"%2\"><Station>%3</Station><TxnType>UI</TxnType>"
                          "<UiType>Bn</UiType><Name>%4</Name><Val>%5</Val><TxnRef>%6</TxnRef></Scr>")
        .arg(xmlEscaped(state.windcaveUser.get()), xmlEscaped(state.windcaveKey.get()),
             xmlEscaped(state.windcaveStation.get()), xmlEscaped(name), xmlEscaped(value),
             xmlEscaped(state.cardTxnId.get()));
}

// Sets what the log steps here have in common; callers add amounts, payloads and results as they
// know them.
TerminalStep step(PaymentLogEvent event, PaymentLogOperation op, QString correlationId)
{
    TerminalStep s;
    s.event = event;
    s.gateway = PaymentGateway::windcave;
    s.operation = op;
    s.correlationId = std::move(correlationId);
    return s;
}

// Joins the two display lines; trimming removes the joining space when one is empty, so "APPROVED"
// and "" give "APPROVED".
QString resultTextOf(const WindcaveResponse& r) { return (r.displayLine1 + QLatin1Char(' ') + r.displayLine2).trimmed(); }

}  // namespace

// Brings the screen state in line with one answer. The outcome sets the status; messages and
// buttons are then overwritten whatever the outcome, so a button the terminal no longer offers
// loses its text and is disabled. Receipt and surcharge are replaced only when the answer brings
// new ones.
void applyWindcaveStatus(const WindcaveResponse& r, CardFlowState& state)
{
    switch (windcaveOutcome(r)) {
    case WindcaveOutcome::approved:
        state.cardStatus.set(card_status::approved);
        state.cardProblem.set({});
        break;
    case WindcaveOutcome::declined:
        state.cardStatus.set(card_status::declined);
        state.cardProblem.set({});
        break;
    case WindcaveOutcome::undecided:
        if (r.reCo.isEmpty()) {
            // Complete without a response code: the terminal's prompt tells what it does.
            state.cardStatus.set(r.displayLine1);
        } else {
            // A response code is present but does not fit the rest of the answer. Neither approved
            // nor declined may be shown, so staff are sent to the terminal itself.
            state.cardStatus.set(card_status::unknown);
            state.cardProblem.set(QStringLiteral("The terminal's answer contradicts itself (ReCo %1): check the terminal")
                                      .arg(r.reCo));
        }
        break;
    case WindcaveOutcome::running:
        // While the transaction runs, the terminal's first display line serves as the status text.
        state.cardStatus.set(r.displayLine1);
        break;
    }
    state.terminalMessage.set(r.displayLine2);
    // Later answers may come without the receipt; an empty one must not wipe the receipt already
    // received.
    if (!r.receipt.isEmpty()) {
        state.terminalReceipt.set(r.receipt);
        if (r.receiptWidth > 0)
            state.terminalReceiptWidth.set(r.receiptWidth);
    }
    state.button1Text.set(r.button1Text);
    state.button1Enabled.set(r.button1Enabled);
    state.button2Text.set(r.button2Text);
    state.button2Enabled.set(r.button2Enabled);
    if (r.result) {
        state.txnReferenceId.set(r.result->txnRef);
        // The terminal counts in cents, the state in currency units: 150 becomes 1.50. A surcharge
        // of 0 leaves the state's value alone.
        if (r.result->amountSurcharge > 0)
            state.cardSurchargeAmount.set(static_cast<double>(r.result->amountSurcharge) / 100.0);
    }
}

// Sends one message and returns the parsed answer, or nothing when there was no answer, a status
// other than 200, or unreadable XML. An empty result therefore means the outcome is not known, not
// that the card was refused. Each path writes its own log step before returning. The card-flow
// state is not touched here; that is left to the caller.
QCoro::Task<std::optional<WindcaveResponse>> WindcavePaymentService::postXml(WindcavePost post)
{
    const QString tag = QStringLiteral("windcave-") + opWire(post.operation);
    HeaderList headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml")}};
    if (!post.cookie.isEmpty())
        headers.append({QByteArrayLiteral("Cookie"), post.cookie.toUtf8()});
    const bool isStatus = post.operation == PaymentLogOperation::status;
    // Requests other than status checks are logged before they are sent, so a trace of the attempt
    // exists even if no answer follows. Status polls repeat often and get no request step.
    if (!isStatus) {
        TerminalStep s = step(PaymentLogEvent::request, post.operation, post.correlationId);
        s.amount = post.amount;
        s.terminalId = post.terminalId;
        s.requestPayload = post.xml;
        co_await logTerminalStep(paymentLog_, std::move(s));
    }
    const qint64 timeoutMs = isStatus ? kStatusTimeoutMs : kRequestTimeoutMs;
    const QByteArray body = post.xml.toUtf8();
    const QString url = post.url;
    QNetworkAccessManager* manager = &manager_;
    // The call captures copies of its data and a pointer to the network manager, not the
    // coroutine's locals by reference. The manager belongs to the service, which must outlive the
    // exchange.
    std::function<QCoro::Task<HttpOutcome>()> call = [manager, url, headers, body, timeoutMs] {
        return httpExchange(*manager, QByteArrayLiteral("POST"), url, headers, body, timeoutMs);
    };
    // A monotonic clock keeps the duration right when the system time is changed during the wait.
    const qint64 started = Clock::instance().monotonicMs();
    const HttpOutcome out = co_await whileIdleLockHeld<HttpOutcome>(idleLock_, tag, std::move(call));
    const qint64 duration = Clock::instance().monotonicMs() - started;

    if (out.answered() && out.status == 200) {
        auto read = WindcaveResponse::fromXml(out.body);
        if (auto* r = std::get_if<WindcaveResponse>(&read)) {
            if (isStatus) {
                // Polls go to logTerminalPoll, which can leave out a repeat, so a terminal showing
                // the same prompt for a minute does not fill the log.
                TerminalStep s = step(PaymentLogEvent::response, post.operation, post.correlationId);
                s.durationMs = duration;
                s.httpStatus = out.status;
                s.responsePayload = QString::fromUtf8(out.body);
                s.resultCode = r->reCo;
                s.resultText = resultTextOf(*r);
                // The key covers what the screen shows and whether the transaction is complete,
                // for example "PRESENT CARD||false". The same display with complete turned true
                // gives a new key and so counts as a change.
                const QString key = r->displayLine1 + QLatin1Char('|') + r->displayLine2 + QLatin1Char('|') +
                                    (r->complete ? QStringLiteral("true") : QStringLiteral("false"));
                co_await logTerminalPoll(paymentLog_, std::move(s), key);
            } else {
                // A button press names its own event here; purchases, refunds and cancels fall
                // back to a plain response.
                TerminalStep s = step(post.successEvent.value_or(PaymentLogEvent::response), post.operation, post.correlationId);
                s.amount = post.amount;
                s.terminalId = post.terminalId;
                s.responsePayload = QString::fromUtf8(out.body);
                s.httpStatus = out.status;
                s.durationMs = duration;
                s.resultCode = r->reCo;
                s.resultText = resultTextOf(*r);
                co_await logTerminalStep(paymentLog_, std::move(s));
            }
            co_return std::move(*r);
        }
        // A cut-off, malformed or foreign answer: logged, reported, and it decides nothing.
        const QString why = std::get<QString>(read);
        TerminalStep s = step(PaymentLogEvent::error, post.operation, post.correlationId);
        s.amount = post.amount;
        s.terminalId = post.terminalId;
        // An answer that could not be parsed may be of any size, so at most its first 16384 bytes
        // go into the log; parsed answers are logged in full.
        s.responsePayload = QString::fromUtf8(out.body.left(16 * 1024));
        s.httpStatus = out.status;
        s.durationMs = duration;
        s.failureReason = QStringLiteral("Unreadable terminal answer: ") + why;
        co_await logTerminalStep(paymentLog_, std::move(s));
        AppErrors::report(s.failureReason, {}, QStringLiteral("WindcavePaymentService._postXml"), ErrorSeverity::critical);
        co_return std::nullopt;
    }
    // From here on there was no usable HTTP 200 answer. The failure is logged directly, for status
    // checks too, without the repeat check that readable polls go through.
    TerminalStep s = step(PaymentLogEvent::error, post.operation, post.correlationId);
    s.amount = post.amount;
    s.terminalId = post.terminalId;
    s.durationMs = duration;
    // An answer with another status keeps its code and the start of its body, which may hold the
    // endpoint's explanation. It stays an error event, unlike a time-out.
    if (out.answered()) {
        s.httpStatus = out.status;
        s.responsePayload = QString::fromUtf8(out.body.left(16 * 1024));
        s.failureReason = QStringLiteral("HTTP %1 from terminal").arg(out.status);
    } else {
        // No answer: the terminal may still be working, so a settling step says time-out,
        // never a decline.
        if (out.kind == HttpOutcome::Kind::Timeout)
            s.event = PaymentLogEvent::timeout;
        s.failureReason = out.errorText;
        AppErrors::report(out.errorText, {}, QStringLiteral("WindcavePaymentService._postXml"), ErrorSeverity::critical);
    }
    co_await logTerminalStep(paymentLog_, std::move(s));
    co_return std::nullopt;
}

// Shared path of purchase and refund: build the request, post it, apply the answer. User, key and
// station in the message come from the first device, while address and cookie come from the state,
// so the state must have been filled from that same device. An empty result leaves the status at
// timeout.
QCoro::Task<std::optional<WindcaveResponse>> WindcavePaymentService::sendPayment(Devices devices, CardFlowState& state,
                                                                                 double amount, bool refund,
                                                                                 QString refundedReference)
{
    // Copied once, so the message, its log steps and its reference all carry the same id.
    const QString txnId = state.cardTxnId.get();
    const PaymentLogOperation op = refund ? PaymentLogOperation::refund : PaymentLogOperation::purchase;
    QString why;
    // A refund refers to the payment it gives back when that reference is known: with txnId "R2"
    // and refundedReference "P1", mRef is "P1"; with an empty reference it is "R2". A purchase
    // refers to itself.
    const QString mRef = refund ? (refundedReference.isEmpty() ? txnId : refundedReference) : txnId;
    const auto request = paymentRequest(devices, refund, txnId, mRef, amount, &why);
    if (!request) {
        // Nothing was sent in this case. The status is the same as for a missing answer;
        // cardProblem carries the actual reason.
        state.cardStatus.set(card_status::timeout);
        const QString reason = (refund ? QStringLiteral("Could not build refund request: ")
                                       : QStringLiteral("Could not build purchase request: ")) + why;
        state.cardProblem.set(reason);
        TerminalStep s = step(PaymentLogEvent::error, op, txnId);
        s.amount = amount;
        s.failureReason = reason;
        co_await logTerminalStep(paymentLog_, std::move(s));
        AppErrors::report(reason, {}, refund ? QStringLiteral("WindcavePaymentService.sendRefund")
                                             : QStringLiteral("WindcavePaymentService.sendPurchase"),
                          ErrorSeverity::critical, true);
        co_return std::nullopt;
    }
    WindcavePost post;
    post.cookie = state.windcaveCookie.get();
    post.correlationId = txnId;
    post.operation = op;
    post.url = state.windcaveUrl.get();
    post.xml = request->toXml();
    post.amount = amount;
    // front() is valid here: paymentRequest returns no request for an empty device list.
    post.terminalId = text(devices.front().id);
    const auto answer = co_await postXml(std::move(post));
    // postXml has already logged the cause; what remains is to show that the terminal gave no
    // usable answer.
    if (!answer) {
        state.cardStatus.set(card_status::timeout);
        co_return std::nullopt;
    }
    applyWindcaveStatus(*answer, state);
    co_return answer;
}

// The caller must have put the new transaction id into state.cardTxnId beforehand; it is not set
// here.
QCoro::Task<std::optional<WindcaveResponse>> WindcavePaymentService::sendPurchase(Devices devices, CardFlowState& state,
                                                                                  double amount)
{
    return sendPayment(std::move(devices), state, amount, false, {});
}

QCoro::Task<std::optional<WindcaveResponse>> WindcavePaymentService::sendRefund(Devices devices, QString refundedReference,
                                                                                CardFlowState& state, QString refundTxnId,
                                                                                double amount)
{
    // Must precede sendPayment, which reads the id from the state; otherwise the refund would go
    // out under the previous transaction's id.
    state.cardTxnId.set(refundTxnId);
    return sendPayment(std::move(devices), state, amount, true, std::move(refundedReference));
}

// Asks once how the current transaction stands; repeating the question is up to the caller. On a
// decision it logs the verdict and, for a purchase with a result, tells the back office.
// Exceptions end here and give an empty result, as a failed exchange does, so one bad poll need
// not end the caller's polling.
QCoro::Task<std::optional<WindcaveResponse>> WindcavePaymentService::pollStatus(QWidget* context, CardFlowState& state)
{
    try {
        // Kept from before the wait, to be compared with the state's id once the answer is in.
        const QString txnId = state.cardTxnId.get();
        WindcavePost post;
        post.cookie = state.windcaveCookie.get();
        post.correlationId = txnId;
        post.operation = PaymentLogOperation::status;
        post.url = state.windcaveUrl.get();
        post.xml = statusXml(state.windcaveUser.get(), state.windcaveKey.get(), state.windcaveStation.get(), txnId);
        auto answer = co_await postXml(std::move(post));
        if (!answer)
            co_return std::nullopt;
        // A poll of an earlier transaction that answers after the next one began changes nothing.
        if (state.cardTxnId.get() != txnId)
            co_return answer;
        applyWindcaveStatus(*answer, state);
        // One verdict for the screen, the log and the back office: the answer's outcome.
        const WindcaveOutcome outcome = windcaveOutcome(*answer);
        // Running and undecided answers change the screen but produce no verdict, so the
        // transaction stays open for further polls.
        const bool decided = outcome == WindcaveOutcome::approved || outcome == WindcaveOutcome::declined;
        if (decided) {
            // Polls can go on after the decision, and each would log the verdict again. The set of
            // ids already logged prevents that.
            if (!verdictLoggedTxnIds_.contains(txnId)) {
                // Keeps the set from growing without bound. After clearing, an older transaction
                // that is polled again would have its verdict logged once more.
                if (verdictLoggedTxnIds_.size() >= kVerdictMemory)
                    verdictLoggedTxnIds_.clear();
                // Inserted before the wait below: another poll that resumes while the log is being
                // written already finds the id and skips the verdict.
                verdictLoggedTxnIds_.insert(txnId);
                co_await logVerdict(*answer, state);
            }
            // This stands outside the guard above, so a further decided poll of the same purchase
            // sends the update again. Refunds are not sent, nor are decisions without a result,
            // which have no card details to report.
            if (answer->result && !state.isCardRefund.get())
                co_await updateTransactionOnServer(context, *answer->result, outcome == WindcaveOutcome::approved, txnId, state);
        }
        co_return answer;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("WindcavePaymentService.pollStatus"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
}

// Writes the final step of a purchase or refund. The caller has established that the answer is
// decided, so whatever is neither approved nor cancelled counts as declined.
QCoro::Task<> WindcavePaymentService::logVerdict(const WindcaveResponse& r, CardFlowState& state)
{
    // An answer without a result gets an empty one, which lets the text fields below be copied
    // without a check for each.
    const WindcaveResult res = r.result.value_or(WindcaveResult{});
    PaymentLogEvent event = PaymentLogEvent::declined;
    if (windcaveOutcome(r) == WindcaveOutcome::approved)
        event = PaymentLogEvent::approved;
    else if (r.isCancelled())
        event = PaymentLogEvent::cancelled;
    TerminalStep s = step(event, state.isCardRefund.get() ? PaymentLogOperation::refund : PaymentLogOperation::purchase,
                          state.cardTxnId.get());
    // Only a result tells the amounts: an answer without one leaves the purchase's as logged.
    if (r.result) {
        s.amount = static_cast<double>(res.amountAuthorised) / 100.0;
        s.surchargeAmount = static_cast<double>(res.amountSurcharge) / 100.0;
    }
    s.gatewayTxnId = res.txnRef;
    s.authCode = res.authCode;
    s.stan = res.stan;
    s.responsePayload = QString::fromUtf8(r.raw);
    s.resultCode = res.rc;
    s.resultText = res.rt;
    // The reason is taken from the best source at hand: the result's text, then its code, then the
    // display lines.
    if (event != PaymentLogEvent::approved) {
        if (!res.rt.isEmpty())
            s.failureReason = res.rt;
        else if (r.result)
            s.failureReason = QStringLiteral("Declined by terminal (RC %1)").arg(res.rc);
        else
            s.failureReason = resultTextOf(r);  // a screen without a result: what the terminal shows
    }
    co_await logTerminalStep(paymentLog_, std::move(s));
}

// Reports the decided purchase to the back office and logs how that went. A failure is recorded
// but not passed on, since the terminal's decision stands whether or not the server heard of it.
QCoro::Task<> WindcavePaymentService::updateTransactionOnServer(QWidget* context, WindcaveResult res, bool approved, QString txnId,
                                                                CardFlowState& state)
{
    nlohmann::ordered_json response = nlohmann::ordered_json::object();
    response["RC"] = res.rc.toStdString();
    response["RT"] = res.rt.toStdString();
    response["cardType"] = res.cardType.toStdString();
    response["maskedCard"] = res.maskedCard.toStdString();
    response["authCode"] = res.authCode.toStdString();
    response["rrn"] = res.rrn.toStdString();
    // Amounts go out in cents as the terminal gave them, unlike the currency units in the log.
    response["amountAuthorised"] = res.amountAuthorised;
    response["amountSurcharge"] = res.amountSurcharge;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["txnReferenceId"] = txnId.toStdString();
    body["paymentStatus"] = approved ? "Success" : "Failure";
    body["requestData"] = "";
    // The terminal's details travel as JSON text inside a string field, not as a nested object.
    body["responseData"] = response.dump();
    // applyWindcaveStatus had put the terminal's reference here; the id sent to the server
    // replaces it. The comparison keeps a newer transaction's reference from being overwritten.
    if (state.cardTxnId.get() == txnId)
        state.txnReferenceId.set(txnId);
    const QString bodyText = QString::fromStdString(body.dump());
    // Carries the error text out of the catch block: co_await is not allowed inside a handler, so
    // the failure step is written after it.
    QString thrown;
    try {
        const ApiResponse answer = co_await OrderSyncApi::updateCardTransaction(context, body, false);
        TerminalStep s = step(answer.statusCode == 200 ? PaymentLogEvent::response : PaymentLogEvent::error,
                              PaymentLogOperation::backendUpdate, txnId);
        s.requestPayload = bodyText;
        s.httpStatus = answer.statusCode;
        s.resultText = answer.message;
        if (answer.statusCode != 200)
            s.failureReason = QStringLiteral("Terminal approved but our server was not updated: %1 %2")
                                  .arg(answer.statusCode)
                                  .arg(answer.message);
        co_await logTerminalStep(paymentLog_, std::move(s));
        co_return;
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
        AppErrors::report(e, QStringLiteral("WindcavePaymentService._updateTransactionOnServer"), ErrorSeverity::recoverable);
    }
    TerminalStep s = step(PaymentLogEvent::error, PaymentLogOperation::backendUpdate, txnId);
    s.failureReason = QStringLiteral("Terminal approved but our server was not updated: ") + thrown;
    co_await logTerminalStep(paymentLog_, std::move(s));
}

// Sends staff's answer to a terminal prompt, such as accepting or refusing a signature, and
// applies the reply. The approving flag affects only the logged event; the terminal itself acts on
// name and value. The screen's status still comes from the reply, so approving does not by itself
// mark the payment approved.
QCoro::Task<std::optional<WindcaveResponse>> WindcavePaymentService::pressButton(bool approving, QString name, QString value,
                                                                                 CardFlowState& state)
{
    try {
        WindcavePost post;
        post.cookie = state.windcaveCookie.get();
        post.correlationId = state.cardTxnId.get();
        post.operation = PaymentLogOperation::signature;
        post.url = state.windcaveUrl.get();
        post.xml = buttonXml(state, name, value);
        post.successEvent = approving ? PaymentLogEvent::approved : PaymentLogEvent::declined;
        auto answer = co_await postXml(std::move(post));
        if (answer)
            applyWindcaveStatus(*answer, state);
        co_return answer;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("WindcavePaymentService.pressButton"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
}

// Asks the terminal to cancel by pressing its second button. True means a readable answer came
// back, not that the transaction was cancelled: the card may have been charged just before, so
// callers must look at the status or keep polling.
QCoro::Task<bool> WindcavePaymentService::cancelTransaction(CardFlowState& state)
{
    const QString txnId = state.cardTxnId.get();
    try {
        // The button state comes from the last applied answer. While B2 is disabled nothing is
        // posted, and the refusal is logged with its reason.
        if (!state.button2Enabled.get()) {
            TerminalStep s = step(PaymentLogEvent::error, PaymentLogOperation::cancel, txnId);
            s.failureReason = QStringLiteral("Cancel not available — terminal has no enabled B2 button (mid-transaction)");
            co_await logTerminalStep(paymentLog_, std::move(s));
            co_return false;
        }
        const QString label = state.button2Text.get().trimmed();
        WindcavePost post;
        post.cookie = state.windcaveCookie.get();
        post.correlationId = txnId;
        post.operation = PaymentLogOperation::cancel;
        post.url = state.windcaveUrl.get();
        // The press sends the label the terminal last showed; CANCEL stands in when that label is
        // blank.
        post.xml = buttonXml(state, QStringLiteral("B2"), label.isEmpty() ? QStringLiteral("CANCEL") : label);
        auto answer = co_await postXml(std::move(post));
        if (answer)
            applyWindcaveStatus(*answer, state);
        // The polls after a cancel start their bookkeeping afresh (the purchase's and the
        // refund's alike, answered or not): an answer repeating the one before the cancel is
        // written again.
        if (paymentLog_)
            paymentLog_->forgetPollState(txnId);
        co_return answer.has_value();
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("WindcavePaymentService.cancelTransaction"), ErrorSeverity::recoverable);
        co_return false;
    }
}

// Answers recovery about an interrupted payment. Settings come from the terminal the row names,
// not from the card-flow state, which may by now belong to another payment. Whatever prevents a
// readable answer becomes the verdict unknown with a reason, so a network failure cannot be
// mistaken for a decline. It writes no payment-log step.
QCoro::Task<TerminalVerdict> WindcavePaymentService::queryOutcome(records::logs::PaymentTransactionLog row)
{
    const auto device = TerminalSettings::find(kWindcaveGateway, row.terminalId.value_or(QString()));
    if (!device || !device->otherPaymentOptionMap)
        co_return unknownVerdict(
            QStringLiteral("No Windcave terminal with id \"%1\" in this till's settings").arg(row.terminalId.value_or(QString())));
    // Without an id the status message could not say which transaction is meant.
    if (row.txnId.isEmpty())
        co_return unknownVerdict(QStringLiteral("No transaction id"));
    const auto& o = *device->otherPaymentOptionMap;
    // A status check needs the endpoint, the account and the station; without one of them the
    // terminal is not asked at all.
    if (text(o.Url).isEmpty() || text(o.user).isEmpty() || o.windcaveRequestKey().isEmpty() || text(o.station).isEmpty())
        co_return unknownVerdict(QStringLiteral("The Windcave terminal's settings are incomplete"));
    HeaderList headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml")}};
    const QString cookie = o.cookieHeaderValue();
    if (!cookie.isEmpty())
        headers.append({QByteArrayLiteral("Cookie"), cookie.toUtf8()});
    // The row's id is the reference the purchase or refund was sent under, so the terminal can
    // find that transaction again.
    const QByteArray body = statusXml(text(o.user), o.windcaveRequestKey(), text(o.station), row.txnId).toUtf8();
    const QString url = text(o.Url);
    QNetworkAccessManager* manager = &manager_;
    std::function<QCoro::Task<HttpOutcome>()> call = [manager, url, headers, body] {
        return httpExchange(*manager, QByteArrayLiteral("POST"), url, headers, body, kStatusTimeoutMs);
    };
    // Uses the status time-out and holds the idle lock as postXml does, but skips postXml's
    // logging.
    const HttpOutcome out = co_await whileIdleLockHeld<HttpOutcome>(idleLock_, QStringLiteral("windcave-STATUS"), std::move(call));
    if (!out.answered())
        co_return unknownVerdict(out.errorText);
    if (out.status != 200)
        co_return unknownVerdict(QStringLiteral("HTTP %1 from terminal").arg(out.status));
    auto read = WindcaveResponse::fromXml(out.body);
    if (auto* why = std::get_if<QString>(&read))
        co_return unknownVerdict(*why);
    const WindcaveResponse& r = std::get<WindcaveResponse>(read);
    TerminalVerdict v;
    // Set for all outcomes, so an undecided answer still carries the terminal's own words.
    v.detail = resultTextOf(r);
    switch (windcaveOutcome(r)) {
    case WindcaveOutcome::running:
        v.kind = TerminalVerdictKind::inProgress;
        break;
    case WindcaveOutcome::undecided:
        v.kind = TerminalVerdictKind::unknown;
        break;
    case WindcaveOutcome::declined:
        // The shared outcome counts a cancellation as declined; recovery is told the two apart.
        v.kind = r.isCancelled() ? TerminalVerdictKind::cancelled : TerminalVerdictKind::declined;
        break;
    case WindcaveOutcome::approved:
        v.kind = TerminalVerdictKind::approved;
        // An approval may come without a result. The verdict is then still approved, with amounts
        // left unset so that recovery does not take them for 0.
        if (r.result) {
            v.reference = r.result->txnRef;
            v.authCode = r.result->authCode;
            v.amount = static_cast<double>(r.result->amountAuthorised) / 100.0;
            v.surchargeAmount = static_cast<double>(r.result->amountSurcharge) / 100.0;
        }
        break;
    }
    co_return v;
}

}  // namespace tabrune::card_terminal
