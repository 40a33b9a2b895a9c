#pragma once
// One send of a print job to a network printer: connect to its address and port, write the
// payload once per copy, close. Every wait is bounded on the till's clock (the connect, and
// each copy's write), and the socket is closed on every path.

#include "domain/entities/print/print_enums.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QTcpSocket;

namespace tabrune::kitchen {

enum class SendStatus { ok, connectFailed, writeFailed };

struct SendOutcome {
    SendStatus status = SendStatus::ok;
    qint64 copiesFlushed = 0;
    bool socketConnected = false;
    qint64 connectionTimeMs = 0;
    std::optional<qint64> sendTimeMs;
    std::optional<QString> code;
    std::optional<QString> message;
    QString toString() const;
};

// Thrown by a copy callback when the job is no longer this sender's.
class OwnershipLostException : public std::runtime_error {
public:
    explicit OwnershipLostException(const QString& jobId)
        : std::runtime_error(("OwnershipLostException(" + jobId + ")").toStdString()), jobId(jobId) {}
    QString jobId;
};

// What the printer client answers when a connect or a copy fails; the job's message carries it
// as it is ("copy 2/3: Error. Printer not connected").
inline constexpr const char* kPrinterTimeoutText = "Error. Printer connection timeout";
inline constexpr const char* kPrinterNotConnectedText = "Error. Printer not connected";
inline constexpr const char* kTicketEmptyText = "Error. Ticket is empty";

struct TransportConfig {
    qint64 connectTimeoutMs = 4000;
    // A copy that is not taken by the printer within this time fails the job. Shorter than the
    // reaper's 90 s, so a live send is never reaped.
    qint64 writeTimeoutMs = 20000;
    // A connect that fails before anything was sent is tried again this many more times,
    // after these pauses.
    int connectRetries = 2;
    qint64 connectRetryPauseMs = 1000;
    // While a copy is being written, progress is reported at most this often.
    qint64 progressEveryMs = 5000;
};

// The codes of socket failures, from Qt's socket error kinds (the printer health probe's).
QString socketErrorCode(QAbstractSocket::SocketError error);

// The code of a connect the socket reported failed after `elapsedMs`: refused when it answered
// within 2 s, a time-out when it took longer (no route to the printer, an address nobody holds).
QString connectFailureCode(qint64 elapsedMs);

records::print::FailureReason failureReasonFor(const std::optional<SendOutcome>& outcome);

class TcpPrinterTransport {
public:
    explicit TcpPrinterTransport(TransportConfig config = {}) : config_(config) {}

    // `onCopy` is called with the new copy count after each copy (and awaited); `onProgress`
    // while a long write is still moving. Errors thrown by them pass through after the socket
    // is closed. A send still running when the transport is destroyed ends with a failed
    // outcome ("E_CANCELLED") and touches the transport no more.
    QCoro::Task<SendOutcome> send(QString ip, quint16 port, QByteArray payload, qint64 copies, qint64 startCopy,
                                  std::function<QCoro::Task<>(qint64)> onCopy,
                                  std::function<QCoro::Task<>()> onProgress = {});

    const TransportConfig& config() const { return config_; }

private:
    TransportConfig config_;
    // The sends' waits end when this goes (with the transport).
    std::unique_ptr<QObject> lifetime_ = std::make_unique<QObject>();
};

// Settles when the socket's state answers `ready`, when it fails, or when `timeoutMs` of the
// till's clock has passed.
class SocketWaiter : public QObject {
    Q_OBJECT
public:
    enum class Result { ready, failed, timedOut };
Q_SIGNALS:
    void settled();
};

// Waits until `ready()` holds (checked on every signal of the socket), the socket fails, or
// `timeoutMs` of the till's clock passed. With an `owner`, its destruction fails the wait.
QCoro::Task<SocketWaiter::Result> awaitSocket(QTcpSocket* socket, std::function<bool()> ready, qint64 timeoutMs,
                                              const QObject* owner = nullptr);

}  // namespace tabrune::kitchen
