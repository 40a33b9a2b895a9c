#include "core/network/lan_sweep.h"
#include "core/reactive/next_emission.h"

#include "core/reactive/observable.h"
#include "core/time/clock.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

namespace tabrune {

QString LanSweep::prefixOf(const QString& ipv4)
{
    const qsizetype dot = ipv4.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : ipv4.left(dot);
}

std::vector<LanHost> LanSweep::subnetHosts(const QString& prefix, quint16 port, int last)
{
    std::vector<LanHost> hosts;
    hosts.reserve(std::size_t(std::max(last, 0)));
    for (int n = 1; n <= last; ++n)
        hosts.push_back({prefix + QLatin1Char('.') + QString::number(n), port});
    return hosts;
}

namespace {

struct Batch {
    int pending = 0;
    ObservableNotifier ended;
};

// One batch: every attempt at once; ends when each has connected, failed or timed out.
QCoro::Task<> sweepBatch(std::vector<LanHost> hosts, qint64 connectTimeoutMs,
                         const std::function<void(const LanHost&)>& onOpen)
{
    auto batch = std::make_shared<Batch>();
    std::vector<QPointer<QTcpSocket>> sockets;
    std::vector<std::unique_ptr<ClockTimer>> timers;
    for (const LanHost& host : hosts) {
        auto* socket = new QTcpSocket;
        QPointer<QTcpSocket> guard(socket);
        ++batch->pending;
        auto finish = [batch, guard, host, onOpen](bool open) {
            if (!guard || guard->property("swept").toBool())
                return;
            guard->setProperty("swept", true);
            if (open && onOpen) {
                try {
                    onOpen(host);
                } catch (...) {
                }
            }
            if (guard)
                guard->abort();
            if (--batch->pending == 0) {
                // Resumes the sweep from the event loop, never inside a socket's or timer's callback.
                QMetaObject::invokeMethod(&batch->ended, [batch] { Q_EMIT batch->ended.changed(); }, Qt::QueuedConnection);
            }
        };
        QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [finish] { finish(false); });
        timers.push_back(Clock::instance().startTimer(connectTimeoutMs, [finish] { finish(false); }));
        sockets.push_back(guard);
        socket->connectToHost(host.ip, host.port);
    }
    while (batch->pending > 0)
        co_await nextEmission(&batch->ended, &ObservableNotifier::changed);
    timers.clear();
    for (const QPointer<QTcpSocket>& socket : sockets)
        if (socket)
            socket->deleteLater();
}

}  // namespace

QCoro::Task<> LanSweep::sweep(std::vector<LanHost> hosts, std::set<QString> skip, std::size_t batchSize,
                              qint64 connectTimeoutMs, std::function<void(const LanHost&)> onOpen)
{
    std::vector<LanHost> candidates;
    for (LanHost& host : hosts)
        if (!skip.contains(host.key()))
            candidates.push_back(std::move(host));
    batchSize = std::max<std::size_t>(batchSize, 1);
    for (std::size_t at = 0; at < candidates.size(); at += batchSize) {
        const auto end = candidates.begin() + qsizetype(std::min(at + batchSize, candidates.size()));
        std::vector<LanHost> batch(candidates.begin() + qsizetype(at), end);
        co_await sweepBatch(std::move(batch), connectTimeoutMs, onOpen);
    }
}

}  // namespace tabrune
