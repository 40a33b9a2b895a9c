#pragma once
// The Adyen terminal client: SaleToPOIRequest messages as JSON over HTTPS with basic
// authentication. A payment request starts the purchase; transaction-status requests, repeated
// by the payment screen, bring the verdict. Only a status answer with a result the till knows
// ("Success", "Failure") that echoes this transaction decides; anything else leaves the
// payment open ("UNKNOWN"). Requests go over HTTPS only, with the terminal's certificate as
// the only trust when one is configured, and each has a time-out. Every step is written to the
// payment log.

#include "features/card_terminal/terminal_outcome.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <nlohmann/json.hpp>

namespace tabrune {
class IdleLockService;
}

namespace tabrune::paymentlog {
class PaymentLogService;
}

namespace tabrune::card_terminal {

struct CardFlowState;

// An access manager that trusts only the given certificates for HTTPS (when any are given).
class PinnedAccessManager : public QNetworkAccessManager {
public:
    void setTrust(QList<QSslCertificate> certificates) { trust_ = std::move(certificates); }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    QList<QSslCertificate> trust_;
};

// What one status answer meant.
struct AdyenStatusOutcome {
    bool answered = false;     // a 200 answer that could be read
    QString cardStatus;        // "APPROVED", "DECLINED" or "UNKNOWN" when answered
    QString result;            // "Success" or "Failure" when the answer decides, else empty
    QString reference;         // the echoed TransactionID
    QString requestText;       // the status request as sent
    QString responseText;      // the raw answer
    bool inProgress = false;   // the terminal said it still works on it
};

class AdyenTerminalClient {
public:
    // The payment request waits for the shopper; the screen's own countdown is 120 s.
    static constexpr qint64 kPaymentTimeoutMs = 150'000;
    static constexpr qint64 kStatusTimeoutMs = 15'000;
    static constexpr qint64 kAbortTimeoutMs = 15'000;
    static constexpr int kVerdictMemory = 200;

    // The start builds the till's one, with the till's idle lock (held while a request waits on
    // the terminal; none: nothing is held) and payment log (where each step is written; none:
    // nothing is written), and hands it to the payment state's gateway.
    explicit AdyenTerminalClient(IdleLockService* idleLock = nullptr, paymentlog::PaymentLogService* paymentLog = nullptr)
        : idleLock_(idleLock), paymentLog_(paymentLog)
    {
    }
    AdyenTerminalClient(const AdyenTerminalClient&) = delete;
    AdyenTerminalClient& operator=(const AdyenTerminalClient&) = delete;

    // Ten characters of A-Z and 0-9.
    static QString generateServiceId();
    // The request bodies (exposed for tests and the log).
    static nlohmann::ordered_json paymentRequest(const CardFlowState& state, const QString& serviceId, double amount,
                                                 qint64 nowMs);
    static nlohmann::ordered_json abortRequest(const CardFlowState& state, const QString& serviceId);
    static nlohmann::ordered_json statusRequest(const QString& saleId, const QString& poiId, const QString& serviceId,
                                                const QString& referencedServiceId);

    // What a status answer says about the transaction `expectedTxnId` (empty: any), read as
    // queryStatus and queryOutcome read it; no request or response text is filled in.
    static AdyenStatusOutcome readStatusAnswer(const nlohmann::ordered_json& answer, const QString& expectedTxnId);

    // Sends the payment request; stores its ServiceID in `cardServiceId`.
    QCoro::Task<> sendPayment(CardFlowState& state, double amount);
    // Asks the terminal to abort the running payment (the one whose ServiceID is in
    // `cardServiceId`) and waits for its answer: true when the terminal accepted the request.
    // An abort decides nothing: the terminal may still approve, and the status requests tell.
    QCoro::Task<bool> sendAbort(CardFlowState& state);
    // Sends one status request and applies the answer to the state.
    QCoro::Task<AdyenStatusOutcome> queryStatus(CardFlowState& state);

    // Recovery: asks the terminal the payment used (the row's terminal id is its serial
    // number) about the transaction. The row's gateway id is the payment request's ServiceID.
    QCoro::Task<TerminalVerdict> queryOutcome(records::logs::PaymentTransactionLog row);

    // The certificates (PEM) an Adyen terminal's HTTPS answer must chain to, replacing the
    // system's trust store (the terminals present certificates of the provider's own root).
    // Empty: the till's setting "adyenTerminalCertificates" (PEM; a certificate is public, so it
    // is a plain setting), and without that the system's trust store. Certificate errors are
    // never ignored either way.
    void setTrustedCertificates(QByteArray pem) { trustPem_ = std::move(pem); }

    void resetForTests()
    {
        verdictLogged_.clear();
        trustPem_.clear();
    }

private:
    struct Sent {
        bool sent = false;   // false: refused before it left the till
        int status = 0;      // HTTP status, 0 without an answer
        QByteArray body;
        QString error;       // why there is no answer
        bool timedOut = false;
        qint64 durationMs = 0;
    };
    QCoro::Task<Sent> post(QString url, QString user, QString password, QByteArray body, qint64 timeoutMs,
                           QString holdTag);

    PinnedAccessManager manager_;
    IdleLockService* idleLock_;
    paymentlog::PaymentLogService* paymentLog_;
    QSet<QString> verdictLogged_;
    QByteArray trustPem_;
};

}  // namespace tabrune::card_terminal
