#pragma once
// The client of one PAX terminal driven through its Sektor interface: a small JSON API over
// HTTPS on the terminal itself, at "https://<ip>:<port>/v1/sessions/<session id>/<operation>",
// with a fresh random session id per transaction.
//
// One client serves one payment or refund flow. Every call holds the idle lock under a named
// hold ("sektor-purchase", "sektor-status", ...), writes its request and answer to the payment
// log through the flow's log context, and ends in a value: the answer, or a `PaxException` whose
// message the screens show. Every request has a time-out; the terminal's certificate is checked
// against the trust configured for the terminal and a certificate that does not verify fails the
// call (the trust's own certificates are pinned: a pinned certificate is accepted for the
// terminal's address even when it names another host, and nothing else is ever waived).
//
// A cancel the terminal accepted ends the session: a purchase with cash-out or a refund still
// waiting for its answer is cut off at once (it fails as cancelled), so its caller closes its
// dialog instead of waiting for the terminal or the time-out. A cancel the terminal refused
// changes nothing: the transaction waits for its answer.

#include "features/card_terminal/sektor_responses.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tabrune::paymentlog {
class PaymentLogContext;
class PaymentLogService;
}

namespace tabrune {
class IdleLockService;
}

namespace tabrune::card_terminal::sektor {

// The certificates a terminal's TLS answer must verify against: the terminal's own (pinned) or
// the authority that issued it. Empty: the system's trusted authorities.
struct SektorTrust {
    QList<QSslCertificate> certificates;
    static SektorTrust fromPem(const QByteArray& pem);
    // The trust set on this till (the setting "sektorTerminalCertificates", PEM text).
    static QCoro::Task<SektorTrust> configured();
    bool isEmpty() const { return certificates.isEmpty(); }
};

class SectorPaymentService {
public:
    static constexpr int kDefaultPort = 5643;
    static constexpr qint64 kAsyncPurchaseTimeoutMs = 30'000;
    static constexpr qint64 kTransactionTimeoutMs = 120'000;
    static constexpr qint64 kShortCallTimeoutMs = 15'000;

    // `logContext` is the flow's; when its correlation id is empty it gets one of
    // `newCorrelationId`. Without `trust` the till's configured trust is read before the first
    // request. `idleLock`: the till's, held while a request waits on the terminal (none: nothing
    // is held).
    SectorPaymentService(QString ip, int port, std::shared_ptr<paymentlog::PaymentLogContext> logContext,
                         std::optional<SektorTrust> trust = std::nullopt, IdleLockService* idleLock = nullptr);
    ~SectorPaymentService();
    SectorPaymentService(const SectorPaymentService&) = delete;
    SectorPaymentService& operator=(const SectorPaymentService&) = delete;

    // "SEK-" and the first 8 characters of a random UUID, upper-cased.
    static QString newCorrelationId();
    // The port a settings text names: a whole number from 1 to 65535, else 5643.
    static int portFrom(const QString& text);

    QString ip() const { return ip_; }
    int port() const { return port_; }
    QString baseUrl() const;
    QString terminalKey() const;  // "<ip>:<port>"
    const std::shared_ptr<paymentlog::PaymentLogContext>& logContext() const { return log_; }

    // Starts a purchase on a new session and gives the terminal's first status of it.
    QCoro::Task<PaxResult<QueryTransactionResponse>> purchaseAsync(qint64 amountCents, std::optional<QString> merchantId);
    // A purchase with cash-out, answered when the terminal has finished it.
    QCoro::Task<PaxResult<TransactionResponse>> purchaseAndCash(qint64 amountCents, qint64 cashOutCents,
                                                               std::optional<QString> merchantId);
    QCoro::Task<PaxResult<TransactionResponse>> refund(qint64 amountCents, std::optional<QString> merchantId, QString txnRef);
    QCoro::Task<PaxResult<QueryTransactionResponse>> queryTransaction(QString sessionId);
    QCoro::Task<PaxResult<ApproveSignatureResponse>> approveSignature(bool approve, QString sessionId);
    // Never fails: an unreachable terminal gives `failed`.
    QCoro::Task<SektorCancelOutcome> cancelTransaction();
    QCoro::Task<PaxResult<MerchantListResponse>> getMerchants();
    // This terminal's cached merchant id, else the first one the terminal lists (none when it
    // lists none).
    QCoro::Task<PaxResult<std::optional<QString>>> resolveMerchantId();
    void forgetCachedMerchantId();
    static void forgetAllCachedMerchantIds();  // tests

    // The session the terminal is working on, or none.
    std::optional<QString> activeSessionId() const { return activeSessionId_; }
    // The last session a purchase was sent on (kept after the transaction ends).
    std::optional<QString> lastSessionId() const { return lastSessionId_; }

    // Closes the client: later calls fail at once. Requests still running end by their own
    // time-outs, so an answer on its way is still read and logged.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // The terminal's verdict on an earlier session, for a retry and for recovery: `terminalId`
    // is "<ip>:<port>", `sessionId` the session (the log row's gateway transaction id),
    // `txnId` the log row's transaction id (the query is logged under it).
    static QCoro::Task<SektorVerdict> queryOutcome(QString terminalId, QString sessionId, QString txnId,
                                                   std::optional<SektorTrust> trust = std::nullopt,
                                                   IdleLockService* idleLock = nullptr,
                                                   paymentlog::PaymentLogService* paymentLog = nullptr);
    // The verdict of one session through this client.
    QCoro::Task<SektorVerdict> verdictOf(QString sessionId);

private:
    struct Call;
    QString buildUrl(const QString& sessionId, const QString& operation) const;
    // Through `client` (none: the reusable client).
    QCoro::Task<Call> send(QByteArray method, QString url, QByteArray body, qint64 timeoutMs, bool jsonOnly,
                           QNetworkAccessManager* client = nullptr);
    std::unique_ptr<QNetworkAccessManager> makeClient();
    QCoro::Task<PaxResult<TransactionResponse>> sendTransaction(Json body, qint64 amountCents);
    QCoro::Task<PaxResult<QueryTransactionResponse>> purchaseAsyncInner(qint64 amountCents, std::optional<QString> merchantId);
    QCoro::Task<PaxResult<TransactionResponse>> sendTransactionInner(Json body, qint64 amountCents);
    QCoro::Task<PaxResult<QueryTransactionResponse>> queryInner(QString sessionId);
    QCoro::Task<PaxResult<ApproveSignatureResponse>> approveInner(bool approve, QString sessionId);
    QCoro::Task<SektorCancelOutcome> cancelInner();
    QCoro::Task<PaxResult<MerchantListResponse>> merchantsInner();
    void setSession(const QString& sessionId);
    QSslConfiguration tlsConfiguration() const;
    bool isPinned(const QSslCertificate& certificate) const;

    QString ip_;
    int port_;
    std::shared_ptr<paymentlog::PaymentLogContext> log_;
    std::optional<SektorTrust> trust_;
    std::unique_ptr<QNetworkAccessManager> http_;
    // The client of the synchronous transaction waiting for its answer; an accepted cancel
    // aborts its request.
    std::unique_ptr<QNetworkAccessManager> activeClient_;
    std::optional<QString> cutOffSessionId_;  // the session an accepted cancel ended
    IdleLockService* idleLock_ = nullptr;
    std::optional<QString> activeSessionId_;
    std::optional<QString> lastSessionId_;
    bool disposed_ = false;
};

}  // namespace tabrune::card_terminal::sektor
