#include "features/print_queue/printer_transport.h"
#include "core/reactive/next_emission.h"

#include "core/time/clock.h"

#include <QDebug>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace tabrune::kitchen {

using records::print::FailureReason;

namespace {

struct SocketCloser {
    void operator()(QTcpSocket* s) const
    {
        if (!s)
            return;
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
};
using SocketPtr = std::unique_ptr<QTcpSocket, SocketCloser>;

}  // namespace

// Waits until `ready()`, a socket error, or the clock's time-out.
QCoro::Task<SocketWaiter::Result> awaitSocket(QTcpSocket* socket, std::function<bool()> ready, qint64 timeoutMs,
                                              const QObject* owner)
{
    if (ready())
        co_return SocketWaiter::Result::ready;
    if (socket->error() != QAbstractSocket::UnknownSocketError && socket->state() == QAbstractSocket::UnconnectedState)
        co_return SocketWaiter::Result::failed;
    auto waiter = std::make_unique<SocketWaiter>();
    SocketWaiter* w = waiter.get();
    auto result = std::make_shared<std::optional<SocketWaiter::Result>>();
    auto settle = [w, result](SocketWaiter::Result r) {
        if (*result)
            return;
        *result = r;
        Q_EMIT w->settled();
    };
    auto check = [socket, ready, settle] {
        if (ready())
            settle(SocketWaiter::Result::ready);
    };
    QObject::connect(socket, &QAbstractSocket::connected, w, check);
    QObject::connect(socket, &QIODevice::bytesWritten, w, check);
    QObject::connect(socket, &QAbstractSocket::stateChanged, w, check);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, w,
                     [settle](QAbstractSocket::SocketError) { settle(SocketWaiter::Result::failed); });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, w, [settle] { settle(SocketWaiter::Result::failed); });
    auto timer = Clock::instance().startTimer(timeoutMs, [settle] { settle(SocketWaiter::Result::timedOut); });
    co_await nextEmission(w, &SocketWaiter::settled);
    co_return result->value_or(SocketWaiter::Result::timedOut);
}

QString SendOutcome::toString() const
{
    static const char* names[] = {"ok", "connectFailed", "writeFailed"};
    return QStringLiteral("SendOutcome(%1, flushed=%2, code=%3)")
        .arg(QLatin1String(names[static_cast<int>(status)]))
        .arg(copiesFlushed)
        .arg(code.value_or(QStringLiteral("null")));
}

QString socketErrorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("E_CONNECT_REFUSED");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("E_CONNECT_TIMEOUT");
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
        return QStringLiteral("E_HOST_UNREACHABLE");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("E_CONNECT_RESET");
    default:
        return QStringLiteral("E_SOCKET_ERROR");
    }
}

QString connectFailureCode(qint64 elapsedMs)
{
    return elapsedMs >= 2000 ? QStringLiteral("E_CONNECT_TIMEOUT") : QStringLiteral("E_CONNECT_REFUSED");
}

FailureReason failureReasonFor(const std::optional<SendOutcome>& outcome)
{
    if (!outcome)
        return FailureReason::socketError;
    if (outcome->status == SendStatus::writeFailed)
        return FailureReason::writeFailed;
    if (outcome->status == SendStatus::connectFailed && outcome->code == QLatin1String("E_CONNECT_TIMEOUT"))
        return FailureReason::connectTimeout;
    return FailureReason::socketError;
}

QCoro::Task<SendOutcome> TcpPrinterTransport::send(QString ip, quint16 port, QByteArray payload, qint64 copies,
                                                   qint64 startCopy, std::function<QCoro::Task<>(qint64)> onCopy,
                                                   std::function<QCoro::Task<>()> onProgress)
{
    // The clock is looked up again after every wait, never kept across one: the process's clock
    // may be replaced meanwhile (tests do), and a send may outlive it. The transport itself is
    // not touched after a wait either: its settings are copied here, and `alive` tells whether
    // it is still there.
    const TransportConfig config = config_;
    const QPointer<QObject> alive(lifetime_.get());
    SendOutcome outcome;
    const auto cancelled = [&outcome] {
        outcome.status = outcome.socketConnected ? SendStatus::writeFailed : SendStatus::connectFailed;
        outcome.code = QStringLiteral("E_CANCELLED");
        outcome.message = QStringLiteral("the sender stopped");
        return outcome;
    };
    SocketPtr socket;
    const qint64 connectStart = Clock::instance().monotonicMs();
    for (int attempt = 0;; ++attempt) {
        socket = SocketPtr(new QTcpSocket);
        QTcpSocket* s = socket.get();
        const qint64 attemptStart = Clock::instance().monotonicMs();
        s->connectToHost(ip, port);
        std::function<bool()> connected = [s] { return s->state() == QAbstractSocket::ConnectedState; };
        const qint64 connectTimeout = config.connectTimeoutMs;
        const auto waited = co_await awaitSocket(s, connected, connectTimeout, alive.data());
        if (!alive)
            co_return cancelled();
        if (waited == SocketWaiter::Result::ready)
            break;
        outcome.status = SendStatus::connectFailed;
        outcome.connectionTimeMs = Clock::instance().monotonicMs() - connectStart;
        if (waited == SocketWaiter::Result::timedOut) {
            outcome.code = QStringLiteral("E_CONNECT_TIMEOUT");
            outcome.message = QStringLiteral("connect() exceeded %1ms").arg(config.connectTimeoutMs);
        } else {
            outcome.code = connectFailureCode(Clock::instance().monotonicMs() - attemptStart);
            // The client answers a connect that failed, however it failed, with its time-out.
            outcome.message = QString::fromLatin1(kPrinterTimeoutText);
        }
        socket.reset();
        // Nothing reached the printer: a refused or lost connect is tried again.
        if (attempt >= config.connectRetries)
            co_return outcome;
        qDebug().noquote() << QStringLiteral("[WORKER] connect to %1:%2 failed (%3) — trying again")
                                  .arg(ip).arg(port).arg(*outcome.code);
        const qint64 pauseMs = config.connectRetryPauseMs * (attempt + 1);
        const bool paused = co_await Clock::instance().delayWhile(alive.data(), pauseMs);
        if (!paused)
            co_return cancelled();
    }
    outcome = SendOutcome{};
    outcome.socketConnected = true;
    outcome.connectionTimeMs = Clock::instance().monotonicMs() - connectStart;
    const qint64 sendStart = Clock::instance().monotonicMs();
    QTcpSocket* s = socket.get();
    qint64 copy = startCopy;
    for (; copy < copies; ++copy) {
        if (payload.isEmpty()) {
            // The client prints no empty ticket.
            outcome.status = SendStatus::writeFailed;
            outcome.copiesFlushed = copy;
            outcome.code = QStringLiteral("E_WRITE_FAILED");
            outcome.message = QStringLiteral("copy %1/%2: %3").arg(copy + 1).arg(copies).arg(QLatin1String(kTicketEmptyText));
            outcome.sendTimeMs = Clock::instance().monotonicMs() - sendStart;
            co_return outcome;
        }
        s->write(payload);
        // Waits for the copy to leave, in slices: each slice that moved bytes reports progress.
        qint64 waitedMs = 0;
        SocketWaiter::Result waited = SocketWaiter::Result::timedOut;
        while (true) {
            const qint64 before = s->bytesToWrite();
            const qint64 slice = std::min(config.progressEveryMs, config.writeTimeoutMs - waitedMs);
            std::function<bool()> flushed = [s] { return s->bytesToWrite() == 0; };
            const qint64 sliceMs = std::max<qint64>(slice, 1);
            waited = co_await awaitSocket(s, flushed, sliceMs, alive.data());
            if (!alive) {
                outcome.copiesFlushed = copy;
                co_return cancelled();
            }
            waitedMs += slice;
            if (waited != SocketWaiter::Result::timedOut || waitedMs >= config.writeTimeoutMs)
                break;
            if (s->bytesToWrite() < before) {
                waitedMs = 0;  // the printer is taking bytes: a slow printer, not a stalled one
                if (onProgress)
                    co_await onProgress();
                if (!alive) {
                    outcome.copiesFlushed = copy;
                    co_return cancelled();
                }
            }
        }
        if (waited != SocketWaiter::Result::ready) {
            outcome.status = SendStatus::writeFailed;
            outcome.copiesFlushed = copy;
            outcome.code = QStringLiteral("E_WRITE_FAILED");
            // A printer that took nothing for the write time-out answers as one timed out; a
            // connection that broke, as one no longer connected.
            const QLatin1String why(waited == SocketWaiter::Result::timedOut ? kPrinterTimeoutText : kPrinterNotConnectedText);
            outcome.message = QStringLiteral("copy %1/%2: %3").arg(copy + 1).arg(copies).arg(why);
            outcome.sendTimeMs = Clock::instance().monotonicMs() - sendStart;
            co_return outcome;  // the socket closes with `socket`
        }
        if (onCopy)
            co_await onCopy(copy + 1);
        if (!alive) {
            outcome.copiesFlushed = copy + 1;
            co_return cancelled();
        }
    }
    s->disconnectFromHost();
    outcome.status = SendStatus::ok;
    outcome.copiesFlushed = copies;
    outcome.sendTimeMs = Clock::instance().monotonicMs() - sendStart;
    co_return outcome;
}

}  // namespace tabrune::kitchen
