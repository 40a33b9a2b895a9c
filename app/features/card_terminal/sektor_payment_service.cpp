/*
 * Runs payments, status queries, signature decisions, cancels and merchant listings as HTTPS
 * exchanges with one terminal, under the idle lock's hold. The public operations wrap inner
 * coroutines that build the request, pass it through send, sort the result into a failure or a
 * parsed answer, and write log steps. A payment opens a session under a fresh UUID, by which later
 * calls address it. A cancel can change the active session and abort the waiting client while a
 * transaction is suspended, so that state is compared again after the await.
 */
#include "features/card_terminal/sektor_payment_service.h"

#include "core/json/bounded_json.h"
#include "core/network/http_exchange.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "features/card_terminal/sektor_log.h"
#include "features/lock/idle_lock_service.h"

#include <QDebug>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QUuid>

namespace tabrune::card_terminal::sektor {

using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;

namespace {

// The first merchant id of each terminal, kept for the life of the process.
QHash<QString, QString>& merchantIdCache()
{
    // Shared by all instances and keyed by terminalKey's "ip:port", so a new client for the same
    // terminal finds the id without asking again. There is no lock around it, so its users must
    // stay on one thread.
    static QHash<QString, QString> cache;
    return cache;
}

// Compact JSON on a single line, used for the log; the terminal gets the same dump as bytes.
QString jsonText(const Json& body) { return QString::fromStdString(body.dump()); }

// Decodes the whole body as UTF-8; nothing is shortened here.
QString cutText(const QByteArray& body) { return QString::fromUtf8(body); }

// The terminal is given cents and the payment log whole currency units: 1250 becomes 12.5.
double unitsOf(qint64 cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace

// One exchange with the terminal: what came back and how long it took.
struct SectorPaymentService::Call {
    HttpOutcome outcome;
    qint64 durationMs = 0;
    // Set when send refused to start because the client was disposed. No exchange took place then,
    // so callers test this before they look at the outcome.
    bool disposed = false;
    // The answer as JSON when it is a readable object.
    std::optional<Json> json() const
    {
        // A body such as [1] is valid JSON but no object, and counts as unreadable just like
        // broken text. The fromJson parsers therefore receive objects only.
        JsonReadResult read = readBoundedJson(outcome.body);
        if (!read.ok() || !read.value().is_object())
            return std::nullopt;
        return std::move(read).value();
    }
};

SektorTrust SektorTrust::fromPem(const QByteArray& pem)
{
    SektorTrust trust;
    // Reads every certificate in the PEM text. Empty or unreadable input gives an empty list, with
    // which isPinned matches nothing and tlsConfiguration keeps the default authorities.
    trust.certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    return trust;
}

QCoro::Task<SektorTrust> SektorTrust::configured()
{
    const PrefRead<QString> pem = co_await SharedPref::getSharedData(SharedPref::sektorTerminalCertificates());
    // A failed read of the setting is treated like an empty one: the result is an empty trust, not
    // an error.
    co_return fromPem(pem.ok() ? pem.value.toUtf8() : QByteArray());
}

SectorPaymentService::SectorPaymentService(QString ip, int port, std::shared_ptr<paymentlog::PaymentLogContext> logContext,
                                           std::optional<SektorTrust> trust, IdleLockService* idleLock)
    : ip_(std::move(ip)), port_(port), log_(std::move(logContext)), trust_(std::move(trust)), idleLock_(idleLock)
{
    // The other methods dereference log_ without a check, so it must be set from here on. A
    // caller's context is shared, not copied: the ids filled in below, and later the session id,
    // are visible to the caller too.
    if (!log_)
        log_ = std::make_shared<paymentlog::PaymentLogContext>();
    // An id the caller brought is kept, so that several clients or a recovery query can write
    // under the same payment.
    if (log_->correlationId.isEmpty())
        log_->correlationId = newCorrelationId();
    if (log_->terminalId.isEmpty())
        log_->terminalId = terminalKey();
    http_ = makeClient();
}

SectorPaymentService::~SectorPaymentService() = default;

std::unique_ptr<QNetworkAccessManager> SectorPaymentService::makeClient()
{
    auto client = std::make_unique<QNetworkAccessManager>();
    // A pinned certificate stands for the terminal whatever host name it carries: the one error
    // waived is the name mismatch of a certificate that is byte for byte one of the trust's.
    QObject::connect(client.get(), &QNetworkAccessManager::sslErrors, client.get(),
                     [this](QNetworkReply* reply, const QList<QSslError>& errors) {
                         // Errors are collected first and waived together at the end. If a
                         // waivable name mismatch is followed by an expired certificate, the early
                         // return leaves both standing and the connection fails.
                         QList<QSslError> waived;
                         for (const QSslError& e : errors) {
                             if (e.error() != QSslError::HostNameMismatch || !isPinned(e.certificate()))
                                 return;  // anything else fails the handshake
                             waived << e;
                         }
                         if (!waived.isEmpty())
                             reply->ignoreSslErrors(waived);
                     });
    return client;
}

QString SectorPaymentService::newCorrelationId()
{
    // The first eight characters of a UUID are the hex digits before its first dash, so
    // 3f2a91bc-... gives "SEK-3F2A91BC".
    return QStringLiteral("SEK-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

int SectorPaymentService::portFrom(const QString& text)
{
    bool ok = false;
    // Text that is no number and numbers outside 1 to 65535 fall back to the default port: " 8443
    // " gives 8443, while "", "abc" and "70000" give kDefaultPort.
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : kDefaultPort;
}

QString SectorPaymentService::baseUrl() const { return QStringLiteral("https://") + ip_ + QLatin1Char(':') + QString::number(port_); }

// Serves both as the log's terminal id and as the cache key. queryOutcome splits this "ip:port"
// form again, so the two must change together.
QString SectorPaymentService::terminalKey() const { return ip_ + QLatin1Char(':') + QString::number(port_); }

QString SectorPaymentService::buildUrl(const QString& sessionId, const QString& operation) const
{
    return baseUrl() + QStringLiteral("/v1/sessions/") + sessionId + QLatin1Char('/') + operation;
}

bool SectorPaymentService::isPinned(const QSslCertificate& certificate) const
{
    // Compares whole certificates, not names or issuers. Without a loaded trust, or for a null
    // certificate, nothing is pinned and no TLS error is waived.
    return trust_ && !certificate.isNull() && trust_->certificates.contains(certificate);
}

QSslConfiguration SectorPaymentService::tlsConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The peer must present a certificate that verifies; the sslErrors handler in makeClient is
    // the one place that relaxes this, and just for a name mismatch.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // The configured certificates replace the default authorities instead of joining them, so with
    // a trust in place a certificate from a public authority no longer verifies by itself. With an
    // empty trust the defaults stay.
    if (trust_ && !trust_->isEmpty())
        config.setCaCertificates(trust_->certificates);
    return config;
}

void SectorPaymentService::setSession(const QString& sessionId)
{
    // The active id is what a cancel addresses, and it is cleared once the session is known to
    // have ended. The last id is kept past that point.
    activeSessionId_ = sessionId;
    lastSessionId_ = sessionId;
    // Must happen before the request step is written, so that the log row carries the session id
    // by which the outcome can be queried later.
    log_->gatewayTxnId = sessionId;
}

QCoro::Task<SectorPaymentService::Call> SectorPaymentService::send(QByteArray method, QString url, QByteArray body,
                                                                     qint64 timeoutMs, bool jsonOnly, QNetworkAccessManager* client)
{
    Call call;
    // A disposed client sends nothing more. The outcome is filled in as a failed one, so that code
    // which reads only the outcome, such as the cancel's error text, still finds a message.
    if (disposed_) {
        call.disposed = true;
        call.outcome.kind = HttpOutcome::Kind::Client;
        call.outcome.errorText = QStringLiteral("Terminal client closed");
        co_return call;
    }
    // A constructor cannot await the settings, so a client built without a trust loads it on its
    // first exchange. The result is kept even when empty, so later changes to the setting do not
    // reach this client.
    if (!trust_)
        trust_ = co_await SektorTrust::configured();
    HeaderList headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    if (!jsonOnly) {
        headers.append(qMakePair(QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*")));
        headers.append(qMakePair(QByteArrayLiteral("Connection"), QByteArrayLiteral("keep-alive")));
    }
    // The monotonic clock keeps the duration right when the wall clock is adjusted. Measuring
    // starts after the trust is loaded, so the time covers the exchange alone.
    const qint64 started = Clock::instance().monotonicMs();
    // A synchronous transaction brings its own client, which can be aborted alone; the other calls
    // share http_.
    call.outcome = co_await httpExchange(client ? *client : *http_, method, url, headers, body, timeoutMs, tlsConfiguration());
    call.durationMs = Clock::instance().monotonicMs() - started;
    co_return call;
}

namespace {

// The failure an exchange without a usable answer stands for.
PaxException failureOf(const HttpOutcome& o, const QString& timeoutText, const QString& tlsText, const QString& otherPrefix)
{
    // The timeout is tested first, so an exchange that ran out of time is reported as a timeout
    // even if a TLS failure is flagged as well. What is left becomes a connection failure, for
    // example "Connection failed: " followed by the network's own error text.
    if (o.kind == HttpOutcome::Kind::Timeout)
        return PaxException{PaxException::Kind::timeout, timeoutText, 0};
    if (o.tlsFailure)
        return PaxException{PaxException::Kind::tls, tlsText, 0};
    return PaxException{PaxException::Kind::connection, otherPrefix + o.errorText, 0};
}

PaxException httpFailure(int status) { return PaxException{PaxException::Kind::http, QStringLiteral("HTTP ") + QString::number(status), status}; }

PaxException malformed(const QString& what) { return PaxException{PaxException::Kind::malformed, what, 0}; }

PaxException disposedFailure() { return PaxException{PaxException::Kind::disposed, QStringLiteral("Terminal client closed"), 0}; }

}  // namespace

// ---- asynchronous purchase -------------------------------------------------------------

QCoro::Task<PaxResult<QueryTransactionResponse>> SectorPaymentService::purchaseAsync(qint64 amountCents,
                                                                                    std::optional<QString> merchantId)
{
    // The lambda captures by value and the inner coroutine copies its arguments again, so nothing
    // in it refers to the caller's variables. `this` is captured bare: the service must outlive
    // the running call.
    auto run = [this, amountCents, merchantId]() { return purchaseAsyncInner(amountCents, merchantId); };
    co_return co_await whileIdleLockHeld<PaxResult<QueryTransactionResponse>>(idleLock_, QStringLiteral("sektor-purchase"), run);
}

QCoro::Task<PaxResult<QueryTransactionResponse>> SectorPaymentService::purchaseAsyncInner(qint64 amountCents,
                                                                                         std::optional<QString> merchantId)
{
    // The till picks the session id itself, so it is known before the terminal has answered and
    // remains usable when the answer is lost.
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setSession(sessionId);
    Json body = Json::object();
    body["TxnType"] = "P";
    body["Amount"] = amountCents;
    if (merchantId)
        body["Merchant"] = merchantId->toStdString();
    body["EnableTip"] = "0";
    body["EnableSurcharge"] = "1";
    // With this mode the answer is a transaction status and not the final result. The session
    // stays active afterwards until queryTransaction sees it completed or the terminal accepts a
    // cancel.
    body["AsyncMode"] = "1";
    body["WithReceiptImageData"] = "1";
    body["ReceiptType"] = 2;
    const QString url = buildUrl(sessionId, QStringLiteral("transaction"));
    const QString request = QStringLiteral("POST ") + url + QLatin1Char('\n') + jsonText(body);
    const double amount = unitsOf(amountCents);
    {
        SektorLogStep step{PaymentLogEvent::request, PaymentLogOperation::purchase};
        step.amount = amount;
        step.requestPayload = request;
        // Awaited before the POST goes out, so the attempt and its session id are handed to the
        // log before the terminal can start charging.
        co_await writeStep(log_, step);
    }
    const Call call = co_await send("POST", url, QByteArray::fromStdString(body.dump()), kAsyncPurchaseTimeoutMs, true);
    // The chain below sets exactly one of the two. Its last condition also does the parsing:
    // `answer` is assigned inside the test, and an empty result turns into a malformed failure.
    // When `failure` is empty, `answer` therefore holds a value.
    std::optional<PaxException> failure;
    std::optional<QueryTransactionResponse> answer;
    if (call.disposed)
        failure = disposedFailure();
    else if (!call.outcome.answered())
        failure = failureOf(call.outcome, QStringLiteral("Async purchase failed: Request timeout - terminal did not respond"),
                            QStringLiteral("Async purchase failed: SSL error - check terminal certificate"),
                            QStringLiteral("Async purchase failed: "));
    else if (call.outcome.status != 200)
        failure = httpFailure(call.outcome.status);
    else if (const auto json = call.json(); !json || !(answer = QueryTransactionResponse::fromJson(*json, sessionId)))
        failure = malformed(QStringLiteral("Async purchase failed: unreadable terminal answer"));
    if (failure) {
        // The cached merchant id may be what the terminal objected to, so the next
        // resolveMerchantId asks for the list again. The active session is left in place, because
        // after a timeout the terminal may still be working on it and a cancel needs the id.
        forgetCachedMerchantId();
        // The HTTP status is passed only when there was an answer, so the log does not show a
        // number the terminal never sent.
        co_await logFailure(*log_, PaymentLogOperation::purchase, call.durationMs, failure->message, request,
                            call.outcome.answered() ? std::optional<int>(call.outcome.status) : std::nullopt,
                            cutText(call.outcome.body));
        co_return *failure;
    }
    {
        SektorLogStep step{PaymentLogEvent::response, PaymentLogOperation::purchase};
        step.amount = amount;
        step.responsePayload = cutText(call.outcome.body);
        step.httpStatus = call.outcome.status;
        step.durationMs = call.durationMs;
        step.resultCode = QString::number(answer->status);
        step.resultText = answer->statusText;
        co_await writeStep(log_, step);
    }
    co_return *answer;
}

// ---- synchronous transactions ----------------------------------------------------------

QCoro::Task<PaxResult<TransactionResponse>> SectorPaymentService::purchaseAndCash(qint64 amountCents, qint64 cashOutCents,
                                                                                 std::optional<QString> merchantId)
{
    Json body = Json::object();
    body["TxnType"] = "PC";
    body["Amount"] = amountCents;
    // The cash-out travels in its own field. The logged amount is amountCents alone; the cash part
    // shows in the logged request text.
    body["AmtCash"] = cashOutCents;
    if (merchantId)
        body["Merchant"] = merchantId->toStdString();
    body["EnableSurcharge"] = "1";
    body["AsyncMode"] = "0";
    body["WithReceiptImageData"] = "1";
    body["ReceiptType"] = 2;
    // The type "PC" is not "R", so the shared path logs this as a purchase and holds the idle lock
    // under the purchase tag.
    co_return co_await sendTransaction(std::move(body), amountCents);
}

QCoro::Task<PaxResult<TransactionResponse>> SectorPaymentService::refund(qint64 amountCents, std::optional<QString> merchantId,
                                                                        QString txnRef)
{
    Json body = Json::object();
    body["TxnType"] = "R";
    body["Amount"] = amountCents;
    if (merchantId)
        body["Merchant"] = merchantId->toStdString();
    // Names the transaction to be refunded and is sent even when empty, unlike the merchant, which
    // is left out when absent.
    body["TxnRef"] = txnRef.toStdString();
    body["AsyncMode"] = "0";
    body["WithReceiptImageData"] = "1";
    body["ReceiptType"] = 2;
    co_return co_await sendTransaction(std::move(body), amountCents);
}

QCoro::Task<PaxResult<TransactionResponse>> SectorPaymentService::sendTransaction(Json body, qint64 amountCents)
{
    // A body without a TxnType reads as an empty string and is handled as a purchase.
    const bool isRefund = body.value("TxnType", std::string()) == "R";
    const QString tag = isRefund ? QStringLiteral("sektor-refund") : QStringLiteral("sektor-purchase");
    auto run = [this, body, amountCents]() { return sendTransactionInner(body, amountCents); };
    co_return co_await whileIdleLockHeld<PaxResult<TransactionResponse>>(idleLock_, tag, run);
}

QCoro::Task<PaxResult<TransactionResponse>> SectorPaymentService::sendTransactionInner(Json body, qint64 amountCents)
{
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Makes the session cancellable from here on, before the long wait for the answer begins.
    setSession(sessionId);
    const bool isRefund = body.value("TxnType", std::string()) == "R";
    const PaymentLogOperation op = isRefund ? PaymentLogOperation::refund : PaymentLogOperation::purchase;
    const double amount = unitsOf(amountCents);
    const QString url = buildUrl(sessionId, QStringLiteral("transaction"));
    const QString request = QStringLiteral("POST ") + url + QLatin1Char('\n') + jsonText(body);
    {
        SektorLogStep step{PaymentLogEvent::request, op};
        step.amount = amount;
        step.requestPayload = request;
        co_await writeStep(log_, step);
    }
    // A client of its own, so that an accepted cancel can end this request alone.
    activeClient_ = makeClient();
    // The raw pointer is kept to recognise this call's client after the await; activeClient_ may
    // hold a different one by then.
    QNetworkAccessManager* client = activeClient_.get();
    const Call call = co_await send("POST", url, QByteArray::fromStdString(body.dump()), kTransactionTimeoutMs, true, client);
    // The answer ends the session whatever it says.
    if (activeSessionId_ == sessionId)
        activeSessionId_.reset();
    // The client is released only if it is still the one this call made, so that a newer
    // transaction does not lose its own.
    if (activeClient_.get() == client)
        activeClient_.release()->deleteLater();  // its reply is still being let go of
    // Both conditions matter: the session must be the one the cancel cut off, and no answer may
    // have arrived. An answer that came in before the abort took effect is still evaluated below,
    // since it tells what really happened to the money.
    if (cutOffSessionId_ == sessionId && !call.outcome.answered()) {
        // Ended by the cancel the terminal accepted: nothing was charged or refunded.
        cutOffSessionId_.reset();
        forgetCachedMerchantId();
        SektorLogStep step{PaymentLogEvent::cancelled, op};
        step.amount = amount;
        step.requestPayload = request;
        step.durationMs = call.durationMs;
        step.failureReason = QStringLiteral("Transaction failed: cancelled on the terminal");
        co_await writeStep(log_, step);
        co_return PaxException{PaxException::Kind::cancelled, QStringLiteral("Transaction failed: cancelled on the terminal"), 0};
    }
    // Sorted as in the asynchronous purchase. An unreadable answer with status 200 is a failure
    // too, but its text says that the outcome is unknown, because the terminal may have charged
    // the card.
    std::optional<PaxException> failure;
    std::optional<TransactionResponse> answer;
    if (call.disposed)
        failure = disposedFailure();
    else if (!call.outcome.answered())
        failure = failureOf(call.outcome, QStringLiteral("Transaction timeout - terminal did not respond"),
                            QStringLiteral("SSL error - check terminal certificate"), QStringLiteral("Transaction failed: "));
    else if (call.outcome.status != 200)
        failure = httpFailure(call.outcome.status);
    else if (const auto json = call.json(); !json || !(answer = TransactionResponse::fromJson(*json)))
        failure = malformed(QStringLiteral("Transaction failed: unreadable terminal answer - the payment's outcome is unknown"));
    if (failure) {
        // As with the asynchronous purchase, any failure makes the next payment look the merchant
        // up again.
        forgetCachedMerchantId();
        // The log names the transaction's failure; the caller gets the terminal's status as it is.
        const QString logged = failure->kind == PaxException::Kind::http ? QStringLiteral("Transaction failed: ") + failure->message
                                                                        : failure->message;
        // A status of 500 is logged as "Transaction failed: HTTP 500", while the caller receives
        // "HTTP 500" with the number in httpStatus.
        co_await logFailure(*log_, op, call.durationMs, logged, request,
                            call.outcome.answered() ? std::optional<int>(call.outcome.status) : std::nullopt,
                            cutText(call.outcome.body));
        co_return *failure;
    }
    {
        const TransactionResponse& t = *answer;
        // Three ways to end: success is approved, an answer that reports an error is logged as
        // error, and the rest is declined. A decline is still a usable answer and goes back to the
        // caller as a value, not as a failure.
        SektorLogStep step{t.success ? PaymentLogEvent::approved : (t.isError() ? PaymentLogEvent::error : PaymentLogEvent::declined), op};
        step.amount = amount;
        // The surcharge arrives in cents like the amount: 18 is logged as 0.18.
        step.surchargeAmount = unitsOf(t.surchargeCents());
        step.authCode = t.approvalCode;
        step.stan = t.stan;
        step.responsePayload = cutText(call.outcome.body);
        step.httpStatus = call.outcome.status;
        step.durationMs = call.durationMs;
        // The approval code takes precedence; the status code stands in when there is none.
        step.resultCode = t.approvalCode ? t.approvalCode : t.statusCode;
        step.resultText = t.responseText;
        // The reason is the terminal's error message if present, else its response text if that is
        // not empty, else a fixed sentence, so an unsuccessful step does not lack a reason field.
        if (!t.success)
            step.failureReason = t.errMessage ? *t.errMessage
                                              : (t.responseText && !t.responseText->isEmpty() ? *t.responseText : QStringLiteral("Declined by terminal"));
        co_await writeStep(log_, step);
    }
    co_return *answer;
}

// ---- query ------------------------------------------------------------------------------

QCoro::Task<PaxResult<QueryTransactionResponse>> SectorPaymentService::queryTransaction(QString sessionId)
{
    // Takes the session as an argument instead of using the active one, so an earlier payment can
    // be queried too.
    auto run = [this, sessionId]() { return queryInner(sessionId); };
    co_return co_await whileIdleLockHeld<PaxResult<QueryTransactionResponse>>(idleLock_, QStringLiteral("sektor-status"), run);
}

QCoro::Task<PaxResult<QueryTransactionResponse>> SectorPaymentService::queryInner(QString sessionId)
{
    const QString url = buildUrl(sessionId, QStringLiteral("querytransaction"));
    const Call call = co_await send("GET", url, {}, kShortCallTimeoutMs, false);
    if (call.disposed)
        co_return disposedFailure();
    if (!call.outcome.answered()) {
        const bool timedOut = call.outcome.kind == HttpOutcome::Kind::Timeout;
        const QString error = call.outcome.tlsFailure ? QStringLiteral("SSL error - check terminal certificate") : call.outcome.errorText;
        // The second field is the key by which the log recognises repeated polls. Timeouts share
        // one key and errors are keyed by their text, so ten polls failing for the same reason
        // carry the same key, while a new reason brings a new one.
        SektorStatusStep step{timedOut ? PaymentLogEvent::timeout : PaymentLogEvent::error,
                              timedOut ? QStringLiteral("POLL_TIMEOUT") : QStringLiteral("POLL_ERROR:") + error};
        step.durationMs = call.durationMs;
        step.failureReason = timedOut ? QStringLiteral("Query timeout (polling ") + url + QLatin1Char(')') : QStringLiteral("Query failed: ") + error;
        // Not awaited, unlike the transaction steps: a slow log must not delay the polling. The
        // merchant cache is left alone here as well, since a missed poll says nothing about the
        // merchant.
        writeStatusStep(*log_, step);
        if (timedOut)
            co_return PaxException{PaxException::Kind::timeout, QStringLiteral("Query timeout"), 0};
        co_return PaxException{call.outcome.tlsFailure ? PaxException::Kind::tls : PaxException::Kind::connection,
                             QStringLiteral("Query failed: ") + error, 0};
    }
    std::optional<QueryTransactionResponse> answer;
    std::optional<PaxException> failure;
    if (call.outcome.status != 200)
        failure = httpFailure(call.outcome.status);
    else if (const auto json = call.json(); !json || !(answer = QueryTransactionResponse::fromJson(*json, sessionId)))
        failure = malformed(QStringLiteral("Query failed: unreadable terminal answer"));
    if (failure) {
        // For a status of 404 the key becomes "POLL_ERROR:HTTP 404". The number also goes to the
        // caller in httpStatus, where verdictOf uses it to tell an unknown session from other
        // failures.
        SektorStatusStep step{PaymentLogEvent::error, QStringLiteral("POLL_ERROR:") + failure->message};
        step.durationMs = call.durationMs;
        step.httpStatus = call.outcome.status;
        step.responsePayload = cutText(call.outcome.body);
        step.failureReason = failure->message;
        writeStatusStep(*log_, step);
        co_return *failure;
    }
    // Only a completed transaction ends the session, and only if it is the active one. Querying an
    // older session leaves the running payment cancellable.
    if (answer->completed() && activeSessionId_ == sessionId)
        activeSessionId_.reset();
    // The key is the bare status number, so two polls answering 1 share the key "1" although their
    // durations differ.
    SektorStatusStep step{PaymentLogEvent::response, QString::number(answer->status)};
    step.durationMs = call.durationMs;
    step.httpStatus = call.outcome.status;
    step.responsePayload = cutText(call.outcome.body);
    step.resultCode = QString::number(answer->status);
    step.resultText = answer->statusText;
    writeStatusStep(*log_, step);
    co_return *answer;
}

// ---- signature decision --------------------------------------------------------------------

QCoro::Task<PaxResult<ApproveSignatureResponse>> SectorPaymentService::approveSignature(bool approve, QString sessionId)
{
    auto run = [this, approve, sessionId]() { return approveInner(approve, sessionId); };
    co_return co_await whileIdleLockHeld<PaxResult<ApproveSignatureResponse>>(idleLock_, QStringLiteral("sektor-signature"), run);
}

QCoro::Task<PaxResult<ApproveSignatureResponse>> SectorPaymentService::approveInner(bool approve, QString sessionId)
{
    Json body = Json::object();
    // The decision is sent as text, "1" to accept the signature and "0" to reject it. Both are
    // valid decisions the terminal can confirm.
    body["Approval"] = approve ? "1" : "0";
    const QString url = buildUrl(sessionId, QStringLiteral("approvesignature"));
    const QString request = QStringLiteral("POST ") + url + QLatin1Char('\n') + jsonText(body);
    const Call call = co_await send("POST", url, QByteArray::fromStdString(body.dump()), kShortCallTimeoutMs, true);
    std::optional<PaxException> failure;
    std::optional<ApproveSignatureResponse> answer;
    if (call.disposed)
        failure = disposedFailure();
    else if (!call.outcome.answered())
        failure = failureOf(call.outcome, QStringLiteral("Approve signature timeout"),
                            QStringLiteral("Approve signature failed: SSL error - check terminal certificate"),
                            QStringLiteral("Approve signature failed: "));
    else if (call.outcome.status != 200)
        failure = httpFailure(call.outcome.status);
    else if (const auto json = call.json(); !json || !(answer = ApproveSignatureResponse::fromJson(*json)))
        failure = malformed(QStringLiteral("Approve signature failed: unreadable terminal answer"));
    if (failure) {
        // No separate request step was written before the call, so the request text travels with
        // the failure or answer step.
        co_await logFailure(*log_, PaymentLogOperation::signature, call.durationMs, failure->message, request,
                            call.outcome.answered() ? std::optional<int>(call.outcome.status) : std::nullopt,
                            cutText(call.outcome.body));
        co_return *failure;
    }
    // Success means that the terminal took the decision, not that the signature was accepted: a
    // confirmed "0" is logged as declined. Without success the event is error, whichever decision
    // was sent.
    SektorLogStep step{answer->success ? (approve ? PaymentLogEvent::approved : PaymentLogEvent::declined) : PaymentLogEvent::error,
                       PaymentLogOperation::signature};
    step.requestPayload = request;
    step.responsePayload = cutText(call.outcome.body);
    step.httpStatus = call.outcome.status;
    step.durationMs = call.durationMs;
    step.resultText = answer->responseText;
    if (!answer->success)
        step.failureReason = QStringLiteral("Signature approval rejected by terminal");
    co_await writeStep(log_, step);
    co_return *answer;
}

// ---- cancel ----------------------------------------------------------------------------------

QCoro::Task<SektorCancelOutcome> SectorPaymentService::cancelTransaction()
{
    auto run = [this]() { return cancelInner(); };
    co_return co_await whileIdleLockHeld<SektorCancelOutcome>(idleLock_, QStringLiteral("sektor-cancel"), run);
}

QCoro::Task<SektorCancelOutcome> SectorPaymentService::cancelInner()
{
    // Without an active session the terminal is not contacted. The attempt is still logged, so a
    // cancel pressed too late leaves a trace.
    if (!activeSessionId_) {
        SektorLogStep step{PaymentLogEvent::error, PaymentLogOperation::cancel};
        step.failureReason = QStringLiteral("Cancel requested but no active terminal session");
        co_await writeStep(log_, step);
        co_return SektorCancelOutcome::noActiveSession;
    }
    // Copied, because the awaits below give a finishing transaction the chance to clear
    // activeSessionId_. The copy is compared with it again before anything is ended.
    const QString sessionId = *activeSessionId_;
    const QString url = buildUrl(sessionId, QStringLiteral("canceltransaction"));
    {
        SektorLogStep step{PaymentLogEvent::request, PaymentLogOperation::cancel};
        step.requestPayload = QStringLiteral("POST ") + url;
        co_await writeStep(log_, step);
    }
    const Call call = co_await send("POST", url, {}, kShortCallTimeoutMs, false);
    // The terminal's decision is unknown here, so the session stays active and the cancel can be
    // tried again.
    if (!call.outcome.answered() || call.disposed) {
        const QString error = call.outcome.kind == HttpOutcome::Kind::Timeout ? QStringLiteral("Request timeout - terminal did not respond")
                                                                              : call.outcome.errorText;
        co_await logFailure(*log_, PaymentLogOperation::cancel, call.durationMs, QStringLiteral("Cancel failed: ") + error,
                            QStringLiteral("POST ") + url, std::nullopt, QString());
        co_return SektorCancelOutcome::failed;
    }
    // Stays false unless a 200 answer is readable and reports success. A 200 with an unreadable
    // body therefore counts as refused, and the transaction is taken to be still running.
    bool accepted = false;
    std::optional<QString> note;
    if (call.outcome.status == 200) {
        if (const auto json = call.json()) {
            if (const auto answer = ApproveSignatureResponse::fromJson(*json)) {  // same {"Success", "ResponseText"} shape
                accepted = answer->success;
                note = answer->responseText;
            }
        }
    }
    // With status 200 the terminal's own word decides between accepted and refused; any other
    // status, such as 500, is failed.
    const SektorCancelOutcome outcome =
        accepted ? SektorCancelOutcome::accepted : (call.outcome.status == 200 ? SektorCancelOutcome::refused : SektorCancelOutcome::failed);
    SektorLogStep step{accepted ? PaymentLogEvent::cancelled : PaymentLogEvent::error, PaymentLogOperation::cancel};
    step.responsePayload = cutText(call.outcome.body);
    step.httpStatus = call.outcome.status;
    step.durationMs = call.durationMs;
    // The terminal's text is added in brackets if it gave one. An accepted cancel carries no
    // failure reason.
    if (outcome == SektorCancelOutcome::refused)
        step.failureReason = QStringLiteral("Terminal REFUSED the cancel — transaction still live") +
                             (note && !note->isEmpty() ? QStringLiteral(" (") + *note + QLatin1Char(')') : QString());
    else if (outcome == SektorCancelOutcome::failed)
        step.failureReason = QStringLiteral("Terminal refused the cancel (HTTP ") + QString::number(call.outcome.status) + QLatin1Char(')');
    co_await writeStep(log_, step);
    // An accepted cancel ends the session, and a transaction still waiting for its answer with it.
    if (accepted && activeSessionId_ == sessionId) {
        // Reached only if the session did not end or change during the request. A refused or
        // failed cancel leaves it in place, so that it can still be queried and cancelled.
        activeSessionId_.reset();
        if (activeClient_) {
            // Must be set before the abort: aborting can finish the reply and resume the waiting
            // transaction, which uses this id to tell a cancel from a lost connection. An
            // asynchronous purchase has no waiting client, so clearing the session is enough
            // there.
            cutOffSessionId_ = sessionId;
            for (QNetworkReply* reply : activeClient_->findChildren<QNetworkReply*>())
                reply->abort();
        }
    }
    co_return outcome;
}

// ---- merchants ------------------------------------------------------------------------------

QCoro::Task<PaxResult<MerchantListResponse>> SectorPaymentService::getMerchants()
{
    auto run = [this]() { return merchantsInner(); };
    co_return co_await whileIdleLockHeld<PaxResult<MerchantListResponse>>(idleLock_, QStringLiteral("sektor-merchantlist"), run);
}

QCoro::Task<PaxResult<MerchantListResponse>> SectorPaymentService::merchantsInner()
{
    // The listing gets a throwaway session id and does not call setSession, so asking for
    // merchants during a payment changes neither the active session nor the log's transaction id.
    const QString url = buildUrl(QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("merchantlist"));
    const Call call = co_await send("GET", url, {}, kShortCallTimeoutMs, false);
    // The HTTP failure is built by hand to include the reason phrase, as in "HTTP 503: Service
    // Unavailable"; the other calls report the number alone.
    std::optional<PaxException> failure;
    std::optional<MerchantListResponse> answer;
    if (call.disposed)
        failure = disposedFailure();
    else if (!call.outcome.answered())
        failure = failureOf(call.outcome, QStringLiteral("Request timeout - terminal did not respond"),
                            QStringLiteral("SSL Handshake failed - terminal may use self-signed certificate"),
                            QStringLiteral("Connection failed: "));
    else if (call.outcome.status != 200)
        failure = PaxException{PaxException::Kind::http,
                               QStringLiteral("HTTP ") + QString::number(call.outcome.status) + QStringLiteral(": ") + call.outcome.reasonPhrase,
                               call.outcome.status};
    else if (const auto json = call.json(); !json || !(answer = MerchantListResponse::fromJson(*json)))
        failure = malformed(QStringLiteral("Connection failed: unreadable merchant list"));
    if (failure) {
        co_await logFailure(*log_, PaymentLogOperation::merchantList, call.durationMs, failure->message, QStringLiteral("GET ") + url,
                            call.outcome.answered() ? std::optional<int>(call.outcome.status) : std::nullopt,
                            cutText(call.outcome.body));
        co_return *failure;
    }
    // The first merchant in the terminal's order is the one cached. An empty list is a valid
    // answer and stores nothing.
    if (!answer->merchants.empty())
        merchantIdCache().insert(terminalKey(), answer->merchants.front().id);
    SektorLogStep step{PaymentLogEvent::response, PaymentLogOperation::merchantList};
    step.requestPayload = QStringLiteral("GET ") + url;
    step.responsePayload = cutText(call.outcome.body);
    step.httpStatus = call.outcome.status;
    step.durationMs = call.durationMs;
    step.resultText = QString::number(answer->merchants.size()) + QStringLiteral(" merchant(s)");
    co_await writeStep(log_, step);
    co_return *answer;
}

QCoro::Task<PaxResult<std::optional<QString>>> SectorPaymentService::resolveMerchantId()
{
    // A cached id is returned without any network traffic; this is why the failed payments above
    // drop the entry.
    if (const auto it = merchantIdCache().constFind(terminalKey()); it != merchantIdCache().constEnd())
        co_return std::optional<QString>(*it);
    // getMerchants fills the cache as a side effect, so after a successful listing the id is read
    // from there and not from the list.
    const PaxResult<MerchantListResponse> listed = co_await getMerchants();
    if (!listed)
        co_return listed.failure();
    if (const auto it = merchantIdCache().constFind(terminalKey()); it != merchantIdCache().constEnd())
        co_return std::optional<QString>(*it);
    // The terminal answered but has no merchants. This is a success with an empty value, distinct
    // from a failed listing, and the payment calls then leave the "Merchant" field out.
    co_return std::optional<QString>();
}

// Affects just this terminal's entry, but for all clients that talk to it. Removing an absent
// entry does nothing.
void SectorPaymentService::forgetCachedMerchantId() { merchantIdCache().remove(terminalKey()); }

void SectorPaymentService::forgetAllCachedMerchantIds() { merchantIdCache().clear(); }

void SectorPaymentService::dispose()
{
    if (disposed_)
        return;
    // Only the flag is set: an exchange already running goes on to its end, while later calls to
    // send return the closed-client failure at once.
    disposed_ = true;
}

// ---- verdict of an earlier session -------------------------------------------------------

QCoro::Task<SektorVerdict> SectorPaymentService::verdictOf(QString sessionId)
{
    SektorVerdict verdict;
    verdict.sessionId = sessionId;
    // An empty id would build a URL without a session, so the question ends here with an
    // explanation and the verdict's default kind.
    if (sessionId.isEmpty()) {
        verdict.detail = QStringLiteral("No terminal session to query");
        co_return verdict;
    }
    const PaxResult<QueryTransactionResponse> answer = co_await queryTransaction(sessionId);
    if (!answer) {
        // A 404 means the terminal answered and does not know the session. Timeouts, TLS errors,
        // other statuses and unreadable answers settle nothing about the payment and give unknown.
        verdict.kind = answer.failure().kind == PaxException::Kind::http && answer.failure().httpStatus == 404 ? SektorVerdict::Kind::notFound
                                                                                                              : SektorVerdict::Kind::unknown;
        verdict.detail = answer.failure().message;
        co_return verdict;
    }
    // Qualified because the member of the same name hides the free function that judges a parsed
    // answer.
    co_return sektor::verdictOf(answer.value());
}

QCoro::Task<SektorVerdict> SectorPaymentService::queryOutcome(QString terminalId, QString sessionId, QString txnId,
                                                               std::optional<SektorTrust> trust, IdleLockService* idleLock,
                                                               paymentlog::PaymentLogService* paymentLog)
{
    // Splits at the last colon: "counter-1:8443" gives "counter-1" and 8443. Without a colon the
    // whole text is the host and the default port is used.
    const int colon = terminalId.lastIndexOf(QLatin1Char(':'));
    const QString ip = colon > 0 ? terminalId.left(colon) : terminalId;
    const int port = portFrom(colon > 0 ? terminalId.mid(colon + 1) : QString());
    if (ip.trimmed().isEmpty()) {
        SektorVerdict verdict;
        verdict.sessionId = sessionId;
        verdict.detail = QStringLiteral("No terminal address in the log row");
        co_return verdict;
    }
    // A context of its own, so that the query does not alter the log context of a payment in
    // progress.
    auto context = std::make_shared<paymentlog::PaymentLogContext>();
    context->service = paymentLog;
    context->gateway = records::logs::PaymentGateway::sektor;
    // The query's steps are filed under the earlier payment's id. If that is empty, the
    // constructor puts a new "SEK-" id in its place.
    context->correlationId = txnId;
    // Rebuilt from the parsed parts, so a row stored without a usable port is logged with the port
    // that is really queried.
    context->terminalId = ip + QLatin1Char(':') + QString::number(port);
    context->gatewayTxnId = sessionId;
    // Held by this coroutine until the verdict is there; the query runs on the client's members
    // and needs it alive throughout.
    auto client = std::make_shared<SectorPaymentService>(ip, port, context, std::move(trust), idleLock);
    SektorVerdict verdict = co_await client->verdictOf(sessionId);
    co_return verdict;
}

}  // namespace tabrune::card_terminal::sektor
