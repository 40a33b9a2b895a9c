/*
 * Talks to an Adyen card terminal over HTTPS with JSON messages: it starts a payment, asks to
 * abort it, and asks what became of it. sendPayment, sendAbort and queryStatus work on the
 * CardFlowState of the running payment, while queryOutcome works from a stored log row and the
 * till's settings. Each of them builds its request, sends it through post and reads the result.
 * sendPayment must come first, because it stores the ServiceID by which the abort and status
 * requests name the payment. A verdict of approved or declined comes from readStatus alone, which
 * both query methods share.
 */
#include "features/card_terminal/adyen_terminal_client.h"

#include "core/settings/shared_pref.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/http_exchange.h"
#include "core/time/clock.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/card_transaction_service.h"
#include "features/card_terminal/terminal_log.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/lock/idle_lock_service.h"
#include "domain/entities/record/json_field_text.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrl>

#include <cmath>

namespace tabrune::card_terminal {

using Json = nlohmann::ordered_json;
using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;

// Applies trust_ to each https request made through this manager. With no certificates set, or for
// another scheme, the request passes through unchanged and Qt's default trust applies.
QNetworkReply* PinnedAccessManager::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (trust_.isEmpty() || request.url().scheme() != QStringLiteral("https"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The incoming request is const, so the TLS settings go on a copy; they hold for this one
    // request and leave the process-wide default configuration alone.
    QNetworkRequest pinned(request);
    QSslConfiguration tls = pinned.sslConfiguration();
    // This replaces the list of accepted issuers and does not add to it: once a certificate is
    // set, a terminal whose chain ends at a public authority outside trust_ is refused.
    tls.setCaCertificates(trust_);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    pinned.setSslConfiguration(tls);
    return QNetworkAccessManager::createRequest(op, pinned, outgoingData);
}

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// Milliseconds since the epoch as UTC text with milliseconds: 1500 gives
// "1970-01-01T00:00:01.500Z". The Z is appended by hand because the format string carries no zone,
// so the toUTC() before it must stay.
QString isoUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

// The text at a path of object keys, or none when a step is missing or of another kind.
const Json* at(const Json& root, std::initializer_list<const char*> path)
{
    // The result points into root and is not a copy, so root must outlive it. Arrays are not
    // entered: a step into anything but an object gives null.
    const Json* node = &root;
    for (const char* key : path) {
        if (!node->is_object())
            return nullptr;
        auto it = node->find(key);
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node;
}

// Reads a string or a number as text, so an id the terminal sends as a bare number is still found.
// A missing path, null, a boolean, an object and an empty string all come back as empty text;
// callers cannot tell them apart.
QString textAt(const Json& root, std::initializer_list<const char*> path)
{
    const Json* node = at(root, path);
    if (!node)
        return {};
    return node->is_string() || node->is_number() ? records::jsonFieldText(*node) : QString();
}

// Fills the log fields that all steps share from the state as it is at the moment of the call.
// After a co_await the state may already belong to the next transaction, which is why queryStatus
// overwrites correlationId with the id it saved before waiting.
TerminalStep adyenStep(PaymentLogEvent event, PaymentLogOperation op, const CardFlowState& state)
{
    TerminalStep st;
    st.event = event;
    st.gateway = PaymentGateway::adyen;
    st.operation = op;
    st.correlationId = state.cardTxnId.get();
    st.orderId = state.cardOrderId.get();
    st.terminalId = state.terminalSerial.get();
    return st;
}

// What a status answer says, read from its JSON.
struct StatusReading {
    // The defaults mean "nothing decided": each early return of readStatus leaves cardStatus
    // unknown and result empty. Callers test result for emptiness to learn whether there is a
    // verdict.
    QString cardStatus = card_status::unknown;
    QString result;      // "Success" / "Failure" when it decides
    QString reference;   // echoed TransactionID
    bool inProgress = false;
    QString problem;
    QString authCode;
    QString poiTransactionId;
    std::optional<double> amount;
};

// Reads the payment's own response, which sits nested inside the status response. The outer
// Response only tells how the status request fared, so its Result is not consulted; its
// ErrorCondition matters only when no payment response is present.
StatusReading readStatus(const Json& answer, const QString& expectedTxnId)
{
    StatusReading r;
    const Json* tsr = at(answer, {"SaleToPOIResponse", "TransactionStatusResponse"});
    const Json* payment =
        tsr ? at(*tsr, {"RepeatedMessageResponse", "RepeatedResponseMessageBody", "PaymentResponse"}) : nullptr;
    if (!payment || !payment->is_object()) {
        const QString condition = tsr ? textAt(*tsr, {"Response", "ErrorCondition"}) : QString();
        // A payment still running is a normal state, so it gets no problem text. Any other answer
        // without a payment response does, with the condition in brackets when the terminal gave
        // one.
        r.inProgress = condition == QStringLiteral("InProgress");
        r.problem = r.inProgress ? QString()
                                 : QStringLiteral("The terminal's status answer holds no payment response%1")
                                       .arg(condition.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(condition));
        return r;
    }
    const QString result = textAt(*payment, {"Response", "Result"});
    // The reference is read before the checks below, so that a reading without a verdict can still
    // tell which transaction the terminal spoke of.
    r.reference = textAt(*payment, {"SaleData", "SaleTransactionID", "TransactionID"});
    if (result != QStringLiteral("Success") && result != QStringLiteral("Failure")) {
        r.problem = QStringLiteral("Unknown result \"%1\" from the terminal").arg(result);
        return r;
    }
    // An answer about another transaction decides nothing about this one.
    if (!r.reference.isEmpty() && !expectedTxnId.isEmpty() && r.reference != expectedTxnId) {
        r.problem = QStringLiteral("The terminal answered about transaction %1").arg(r.reference);
        return r;
    }
    // An answer that echoes no transaction id gets this far too and counts as a verdict here.
    // queryStatus accepts that, having named the payment by its ServiceID; queryOutcome asks for
    // the echo in addition.
    r.result = result;
    r.cardStatus = result == QStringLiteral("Success") ? card_status::approved : card_status::declined;
    r.authCode = textAt(*payment, {"PaymentResult", "PaymentAcquirerData", "ApprovalCode"});
    r.poiTransactionId = textAt(*payment, {"POIData", "POITransactionID", "TransactionID"});
    // The amount is taken only when it is a JSON number. Otherwise it stays empty, which means
    // "not stated" and must not be read as zero.
    if (const Json* amount = at(*payment, {"PaymentResult", "AmountsResp", "AuthorizedAmount"}); amount && amount->is_number())
        r.amount = amount->get<double>();
    return r;
}

}  // namespace

// Gives the reading of an answer already in hand, without network, log or state. answered is true
// whatever the content, because the caller holds an answer; whether it decides anything shows in
// result and inProgress.
AdyenStatusOutcome AdyenTerminalClient::readStatusAnswer(const Json& answer, const QString& expectedTxnId)
{
    const StatusReading r = readStatus(answer, expectedTxnId);
    AdyenStatusOutcome outcome;
    outcome.answered = true;
    outcome.cardStatus = r.cardStatus;
    outcome.result = r.result;
    outcome.reference = r.reference;
    outcome.inProgress = r.inProgress;
    return outcome;
}

// Ten characters out of 36 (A to Z, 0 to 9). queryOutcome recognises a stored payment ServiceID by
// exactly this shape, so a change of length or alphabet here must be made in its pattern as well.
QString AdyenTerminalClient::generateServiceId()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString id;
    for (int i = 0; i < 10; ++i)
        id += alphabet.at(static_cast<int>(RandomSource::instance().nextBounded(static_cast<quint32>(alphabet.size()))));
    return id;
}

// Builds the message from its arguments alone; the time is passed in, so equal input gives an
// equal message. The ordered JSON type keeps keys in the order they are assigned, which puts
// MessageHeader ahead of the body in the text sent.
Json AdyenTerminalClient::paymentRequest(const CardFlowState& state, const QString& serviceId, double amount, qint64 nowMs)
{
    Json header = Json::object();
    header["ProtocolVersion"] = "3.0";
    header["MessageClass"] = "Service";
    header["MessageCategory"] = "Payment";
    header["MessageType"] = "Request";
    header["ServiceID"] = s(serviceId);
    header["SaleID"] = s(state.cardSaleId.get());
    header["POIID"] = s(state.terminalSerial.get());
    Json saleTxn = Json::object();
    saleTxn["TransactionID"] = s(state.cardTxnId.get());
    saleTxn["TimeStamp"] = s(isoUtc(nowMs));
    Json amounts = Json::object();
    // The terminal's currency (the store's when the terminal names none: `TerminalSettings::fill`).
    amounts["Currency"] = s(state.adyenCurrency.get());
    // The amount goes out as it was passed, not scaled to minor units: 12.5 is sent as 12.5, not
    // 1250.
    amounts["RequestedAmount"] = amount;
    Json body = Json::object();
    body["SaleData"] = Json::object({{"SaleTransactionID", saleTxn}});
    body["PaymentTransaction"] = Json::object({{"AmountsReq", amounts}});
    Json request = Json::object();
    request["MessageHeader"] = header;
    request["PaymentRequest"] = body;
    return Json::object({{"SaleToPOIRequest", request}});
}

// Two ServiceIDs appear here: the header's is new and names the abort itself, while the one in
// MessageReference is the payment's, from cardServiceId. Swapping them would make the abort point
// at itself.
Json AdyenTerminalClient::abortRequest(const CardFlowState& state, const QString& serviceId)
{
    Json header = Json::object();
    header["ProtocolVersion"] = "3.0";
    header["MessageClass"] = "Service";
    header["MessageCategory"] = "Abort";
    header["MessageType"] = "Request";
    header["ServiceID"] = s(serviceId);
    header["SaleID"] = s(state.cardSaleId.get());
    header["POIID"] = s(state.terminalSerial.get());
    Json reference = Json::object();
    reference["MessageCategory"] = "Payment";
    reference["SaleID"] = s(state.cardSaleId.get());
    reference["ServiceID"] = s(state.cardServiceId.get());
    Json abort = Json::object();
    abort["MessageReference"] = reference;
    abort["AbortReason"] = "MerchantAbort";
    Json request = Json::object();
    request["MessageHeader"] = header;
    request["AbortRequest"] = abort;
    return Json::object({{"SaleToPOIRequest", request}});
}

// Takes plain ids instead of a CardFlowState, so that queryStatus can use it for the running
// payment and queryOutcome for a stored row.
Json AdyenTerminalClient::statusRequest(const QString& saleId, const QString& poiId, const QString& serviceId,
                                        const QString& referencedServiceId)
{
    Json header = Json::object();
    header["ProtocolVersion"] = "3.0";
    header["MessageClass"] = "Service";
    header["MessageCategory"] = "TransactionStatus";
    header["MessageType"] = "Request";
    header["ServiceID"] = s(serviceId);
    header["SaleID"] = s(saleId);
    header["POIID"] = s(poiId);
    Json reference = Json::object();
    reference["MessageCategory"] = "Payment";
    reference["SaleID"] = s(saleId);
    // Without a known payment ServiceID the key is left out altogether, since an empty one would
    // be sent as a reference to a payment with an empty id.
    if (!referencedServiceId.isEmpty())
        reference["ServiceID"] = s(referencedServiceId);
    Json request = Json::object();
    request["MessageHeader"] = header;
    request["TransactionStatusRequest"] = Json::object({{"MessageReference", reference}});
    return Json::object({{"SaleToPOIRequest", request}});
}

// Sends one request and tells three endings apart: sent false means it was refused here and
// nothing went out; sent true with status 0 means no HTTP answer came; any other status is the
// terminal's answer. The parameters are taken by value because the coroutine still needs them
// after it suspends.
QCoro::Task<AdyenTerminalClient::Sent> AdyenTerminalClient::post(QString url, QString user, QString password,
                                                                 QByteArray body, qint64 timeoutMs, QString holdTag)
{
    Sent sent;
    // The credentials travel in the clear inside the request: never over plain HTTP.
    const QUrl target(url);
    if (target.scheme() != QStringLiteral("https") || target.host().isEmpty()) {
        sent.error = QStringLiteral("The Adyen terminal address must be an https:// address");
        co_return sent;
    }
    QList<QSslCertificate> trust;
    QByteArray pem = trustPem_;
    if (pem.trimmed().isEmpty()) {
        // The till's setting: the terminal's certificate (or its issuer) as PEM.
        const PrefRead<QString> configured = co_await SharedPref::getSharedData(SharedPref::adyenTerminalCertificates());
        // A certificate handed to the client wins over the setting. If neither gives one, trust
        // stays empty and createRequest leaves Qt's default trust in place.
        if (configured.ok())
            pem = configured.value.toUtf8();
    }
    if (!pem.trimmed().isEmpty()) {
        trust = QSslCertificate::fromData(pem, QSsl::Pem);
        // A certificate that was configured but cannot be parsed stops the request. Going on with
        // an empty list would quietly switch to the default trust.
        if (trust.isEmpty()) {
            sent.error = QStringLiteral("The Adyen terminal's certificate setting is not a PEM certificate");
            co_return sent;
        }
    }
    // Must come before the exchange, since createRequest reads the list when the request is made.
    manager_.setTrust(trust);
    const QByteArray credentials = (user + QLatin1Char(':') + password).toUtf8().toBase64();
    HeaderList headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                       {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Basic ") + credentials}};
    // The pointer refers to a member of this client, so the client must stay alive until the
    // exchange has ended. Everything else in the lambda is a copy.
    QNetworkAccessManager* manager = &manager_;
    std::function<QCoro::Task<HttpOutcome>()> call = [manager, url, headers, body, timeoutMs] {
        return httpExchange(*manager, QByteArrayLiteral("POST"), url, headers, body, timeoutMs);
    };
    // Measured on the monotonic clock, so a change of the system time during a long payment cannot
    // distort the duration.
    const qint64 started = Clock::instance().monotonicMs();
    const HttpOutcome out = co_await whileIdleLockHeld<HttpOutcome>(idleLock_, holdTag, std::move(call));
    // Set even when no answer came, because the terminal may have received the request.
    // sendPayment relies on this to report notSent only for requests that did not leave the till.
    sent.sent = true;
    sent.durationMs = Clock::instance().monotonicMs() - started;
    if (out.answered()) {
        sent.status = out.status;
        sent.body = out.body;
    } else {
        sent.error = out.errorText;
        sent.timedOut = out.kind == HttpOutcome::Kind::Timeout;
    }
    co_return sent;
}

// Sends the purchase and logs how it went, but leaves approved or declined to the status requests.
// The state is held by reference across several waits, so the caller must keep it alive until the
// task ends.
QCoro::Task<> AdyenTerminalClient::sendPayment(CardFlowState& state, double amount)
{
    const QString serviceId = generateServiceId();
    // Stored before the first wait, so that an abort or a status request made while the terminal
    // is still busy can already name this payment.
    state.cardServiceId.set(serviceId);
    const Json request = paymentRequest(state, serviceId, amount, Clock::instance().nowMs());
    state.adyenRequest = request;
    const QString requestText = QString::fromStdString(request.dump());

    TerminalStep asked = adyenStep(PaymentLogEvent::request, PaymentLogOperation::purchase, state);
    asked.amount = amount;
    asked.gatewayTxnId = serviceId;
    asked.requestPayload = requestText;
    // Logged before sending: if the till stops while the customer is at the terminal, the log
    // already holds the ServiceID, which queryOutcome later uses to ask about this payment.
    co_await logTerminalStep(paymentLog_, asked);

    const Sent sent = co_await post(state.adyenUrl.get(), state.adyenUser.get(), state.adyenPassword.get(),
                                    requestText.toUtf8(), kPaymentTimeoutMs,
                                    QStringLiteral("adyen-purchase"));
    TerminalStep answered = adyenStep(PaymentLogEvent::response, PaymentLogOperation::purchase, state);
    answered.amount = amount;
    answered.gatewayTxnId = serviceId;
    answered.durationMs = sent.durationMs;
    if (!sent.sent) {
        // Refused here: the terminal never saw the payment.
        state.cardStatus.set(card_status::notSent);
        state.cardProblem.set(sent.error);
        answered.event = PaymentLogEvent::error;
        answered.failureReason = QStringLiteral("Not sent: ") + sent.error;
        co_await logTerminalStep(paymentLog_, answered);
        AppErrors::report(sent.error, {}, QStringLiteral("PaymentGatewayService.sendAdyenPayment"), ErrorSeverity::critical,
                          true);
        co_return;
    }
    // cardStatus is left as it was, since silence does not say whether the card was charged.
    if (sent.status == 0) {
        // No answer to the payment request: its verdict comes from the status requests.
        answered.event = PaymentLogEvent::timeout;
        answered.failureReason = sent.error;
        co_await logTerminalStep(paymentLog_, answered);
        co_return;
    }
    answered.httpStatus = sent.status;
    // At most 64 KiB (65,536 bytes) of the answer goes to the log. The JSON check below reads the
    // whole body, not this shortened text.
    answered.responsePayload = QString::fromUtf8(sent.body.left(64 * 1024));
    // The verdict is taken from the status answers alone: this step never settles anything.
    if (sent.status == 200) {
        const JsonReadResult read = readBoundedJson(sent.body);
        if (!read.ok()) {
            answered.failureReason = QStringLiteral("Unreadable payment answer: ") + read.error().message;
            AppErrors::report(answered.failureReason, {}, QStringLiteral("PaymentGatewayService.sendAdyenPayment"),
                              ErrorSeverity::critical, true);
        }
    } else {
        answered.failureReason = QStringLiteral("HTTP %1 from terminal").arg(sent.status);
    }
    co_await logTerminalStep(paymentLog_, answered);
}

// Asks the terminal to stop the running payment. True means that the terminal took the request
// (HTTP 200 to 299), not that the payment was cancelled: the customer may have been approved just
// before, so the status must still be queried.
QCoro::Task<bool> AdyenTerminalClient::sendAbort(CardFlowState& state)
{
    const Json request = abortRequest(state, generateServiceId());
    state.adyenRequest = request;
    const QString requestText = QString::fromStdString(request.dump());
    TerminalStep asked = adyenStep(PaymentLogEvent::request, PaymentLogOperation::cancel, state);
    asked.requestPayload = requestText;
    co_await logTerminalStep(paymentLog_, asked);
    const Sent sent = co_await post(state.adyenUrl.get(), state.adyenUser.get(), state.adyenPassword.get(),
                                    requestText.toUtf8(), kAbortTimeoutMs, QStringLiteral("adyen-abort"));
    // The answer to an abort is never the payment's verdict.
    TerminalStep answered = adyenStep(PaymentLogEvent::response, PaymentLogOperation::cancel, state);
    answered.durationMs = sent.durationMs;
    answered.resultText = QStringLiteral("Abort");
    if (sent.status != 0) {
        answered.httpStatus = sent.status;
        answered.responsePayload = QString::fromUtf8(sent.body.left(16 * 1024));
    }
    const bool accepted = sent.status >= 200 && sent.status < 300;
    if (!accepted) {
        answered.event = PaymentLogEvent::error;
        answered.failureReason = sent.status ? QStringLiteral("Abort refused: HTTP %1").arg(sent.status)
                                             : QStringLiteral("Abort not answered: ") + sent.error;
    }
    co_await logTerminalStep(paymentLog_, answered);
    co_return accepted;
}

// One poll of the running payment. It copies a usable answer into the state and returns the same
// reading to the caller; outcome.answered stays false when there was no HTTP 200, no JSON object,
// or the state has moved on to another transaction.
QCoro::Task<AdyenStatusOutcome> AdyenTerminalClient::queryStatus(CardFlowState& state)
{
    AdyenStatusOutcome outcome;
    // Saved before the wait, because the state may hold the next transaction by the time the
    // answer arrives. The comparison, the log entries and the verdict below use this copy.
    const QString txnId = state.cardTxnId.get();
    const QString sid = QStringLiteral("SID") + QString::number(RandomSource::instance().nextBounded(999999));
    const Json request = statusRequest(state.cardSaleId.get(), state.terminalSerial.get(), sid, state.cardServiceId.get());
    state.adyenRequest = request;
    outcome.requestText = QString::fromStdString(request.dump());

    const Sent sent = co_await post(state.adyenUrl.get(), state.adyenUser.get(), state.adyenPassword.get(),
                                    outcome.requestText.toUtf8(), kStatusTimeoutMs,
                                    QStringLiteral("adyen-status"));
    TerminalStep polled = adyenStep(PaymentLogEvent::response, PaymentLogOperation::status, state);
    polled.correlationId = txnId;
    polled.durationMs = sent.durationMs;
    // A failed poll says nothing about the payment, so cardStatus keeps its value and a later poll
    // can still decide.
    if (!sent.sent || sent.status != 200) {
        polled.event = PaymentLogEvent::error;
        polled.httpStatus = sent.status ? std::optional<int>(sent.status) : std::nullopt;
        polled.failureReason = sent.status ? QStringLiteral("HTTP %1 from terminal").arg(sent.status) : sent.error;
        co_await logTerminalPoll(paymentLog_, polled, QStringLiteral("error|") + polled.failureReason);
        if (!sent.sent)
            state.cardProblem.set(sent.error);
        co_return outcome;
    }
    // A poll of an earlier transaction that answers after the next one began changes nothing.
    if (state.cardTxnId.get() != txnId)
        co_return outcome;
    outcome.responseText = QString::fromUtf8(sent.body);
    const JsonReadResult read = readBoundedJson(sent.body);
    if (!read.ok() || !read->is_object()) {
        const QString why = read.ok() ? QStringLiteral("not a JSON object") : read.error().message;
        polled.event = PaymentLogEvent::error;
        polled.httpStatus = sent.status;
        polled.responsePayload = QString::fromUtf8(sent.body.left(16 * 1024));
        polled.failureReason = QStringLiteral("Unreadable status answer: ") + why;
        co_await logTerminalPoll(paymentLog_, polled, QStringLiteral("unreadable"));
        state.cardProblem.set(polled.failureReason);
        AppErrors::report(polled.failureReason, {}, QStringLiteral("PaymentGatewayService.getAdyenPaymentStatus"),
                          ErrorSeverity::critical, true);
        co_return outcome;
    }
    outcome.answered = true;
    state.cardResponseBody.set(outcome.responseText);
    QString modelError;
    auto model = records::payment::CardResponseDataModel::tryFromJson(*read, &modelError);
    state.cardResponse = model;

    // The verdict is read from the raw JSON and not from the model built above, so it does not
    // depend on how well the model fits the answer.
    const StatusReading r = readStatus(*read, txnId);
    outcome.cardStatus = r.cardStatus;
    outcome.result = r.result;
    outcome.reference = r.reference;
    outcome.inProgress = r.inProgress;
    polled.httpStatus = sent.status;
    polled.responsePayload = outcome.responseText;
    polled.resultText = r.result.isEmpty() ? (r.inProgress ? QStringLiteral("InProgress") : r.problem) : r.result;
    co_await logTerminalPoll(paymentLog_, polled, r.cardStatus + QLatin1Char('|') + polled.resultText);

    if (!r.result.isEmpty()) {
        state.txnReferenceId.set(r.reference);
        // The verdict goes to the log as a purchase step once per remembered transaction, however
        // often the terminal is polled afterwards. The id is inserted before the wait on the log,
        // so a second poll answering meanwhile finds it and does not log the verdict again.
        if (!verdictLogged_.contains(txnId)) {
            // Bounds the memory of a till that runs for a long time. Clearing forgets all ids at
            // once, so a transaction polled again after that gets its verdict logged a second
            // time.
            if (verdictLogged_.size() >= kVerdictMemory)
                verdictLogged_.clear();
            verdictLogged_.insert(txnId);
            TerminalStep verdict = adyenStep(r.cardStatus == card_status::approved ? PaymentLogEvent::approved
                                                                                    : PaymentLogEvent::declined,
                                             PaymentLogOperation::purchase, state);
            verdict.correlationId = txnId;
            verdict.amount = r.amount;
            verdict.authCode = r.authCode;
            // From here the log entry carries the terminal's own transaction id in place of the
            // payment's ServiceID, so queryOutcome must not assume that a row's gateway id is a
            // ServiceID.
            verdict.gatewayTxnId = r.poiTransactionId;
            verdict.resultCode = r.result;
            verdict.responsePayload = outcome.responseText;
            if (r.cardStatus != card_status::approved)
                verdict.failureReason = textAt(*read, {"SaleToPOIResponse", "TransactionStatusResponse",
                                                       "RepeatedMessageResponse", "RepeatedResponseMessageBody",
                                                       "PaymentResponse", "Response", "ErrorCondition"});
            co_await logTerminalStep(paymentLog_, verdict);
        }
        state.cardProblem.set({});
    } else {
        state.cardProblem.set(r.problem);
    }
    // Set last, after the response, reference and problem text, so that code reacting to the
    // status finds the fields that go with it already filled.
    state.cardStatus.set(r.cardStatus);
    co_return outcome;
}

// Asks about a payment known only from its log row, for example after a restart. It reads and
// writes no CardFlowState, so it does not disturb a payment on screen. Whatever prevents a clear
// answer (no such device, no id, no connection, unreadable JSON) ends as an unknown verdict with
// its reason, not as a decline.
QCoro::Task<TerminalVerdict> AdyenTerminalClient::queryOutcome(records::logs::PaymentTransactionLog row)
{
    const auto device = TerminalSettings::find(kAdyenGateway, row.terminalId.value_or(QString()));
    if (!device || !device->otherPaymentOptionMap)
        co_return unknownVerdict(
            QStringLiteral("No Adyen terminal with serial \"%1\" in this till's settings").arg(row.terminalId.value_or(QString())));
    if (row.txnId.isEmpty())
        co_return unknownVerdict(QStringLiteral("No transaction id"));
    const auto& o = *device->otherPaymentOptionMap;
    // The sale id is worked out again from the transaction id; it has to equal the one the payment
    // was sent with for the terminal to find it.
    const QString saleId = CardTransactionService::saleIdOf(row.txnId);
    // The row keeps the payment request's ServiceID as its gateway id until a verdict replaces
    // it; without it the terminal answers about its last payment of this sale id, which is
    // accepted only when it echoes this transaction.
    static const QRegularExpression serviceIdShape(QStringLiteral("^[A-Z0-9]{10}$"));
    // "K7Q2M9X4B1" fits the shape and is sent as the reference. A value of another length, or one
    // with lower-case letters or punctuation, is dropped and the request goes out without a
    // ServiceID.
    const QString referenced = serviceIdShape.match(row.gatewayTxnId.value_or(QString())).hasMatch() ? row.gatewayTxnId.value_or(QString()) : QString();
    const QString sid = QStringLiteral("SID") + QString::number(RandomSource::instance().nextBounded(999999));
    const Json request = statusRequest(saleId, device->serialNumber, sid, referenced);
    const Sent sent = co_await post(o.Url.value_or(QString()), o.user.value_or(QString()), o.Password.value_or(QString()),
                                    QByteArray::fromStdString(request.dump()), kStatusTimeoutMs,
                                    QStringLiteral("adyen-status"));
    if (!sent.sent || sent.status == 0)
        co_return unknownVerdict(sent.error);
    if (sent.status != 200)
        co_return unknownVerdict(QStringLiteral("HTTP %1 from terminal").arg(sent.status));
    const JsonReadResult read = readBoundedJson(sent.body);
    if (!read.ok() || !read->is_object())
        co_return unknownVerdict(read.ok() ? QStringLiteral("Status answer is not a JSON object")
                                                            : read.error().message);
    const StatusReading r = readStatus(*read, row.txnId);
    TerminalVerdict v;
    // Tested before the result, because a payment in progress also has an empty result and would
    // otherwise come out as unknown.
    if (r.inProgress) {
        v.kind = TerminalVerdictKind::inProgress;
        co_return v;
    }
    // A Failure that names this transaction is the terminal's decline; only an explicit echo
    // counts here, since the request may not name the payment.
    if (r.result.isEmpty() || r.reference != row.txnId)
        co_return unknownVerdict(r.problem.isEmpty() ? QStringLiteral("The answer does not name this transaction")
                                                                      : r.problem);
    // readStatus leaves only "Success", "Failure" or an empty result, and the empty one has
    // returned above, so whatever is not a success here is a stated decline.
    v.kind = r.result == QStringLiteral("Success") ? TerminalVerdictKind::approved : TerminalVerdictKind::declined;
    v.reference = r.poiTransactionId;
    v.authCode = r.authCode;
    // Stays empty when the terminal named no amount, so the caller has to handle an approval
    // without one.
    v.amount = r.amount;
    v.detail = r.result;
    co_return v;
}

}  // namespace tabrune::card_terminal
