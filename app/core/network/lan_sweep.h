#pragma once
// A TCP connect sweep over the hosts of a /24 subnet for one open port: the way this till finds
// kitchen displays and the other tills on the LAN. The sweep itself sends nothing; the caller
// decides what to ask a host whose port opened.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace tabrune {

struct LanHost {
    QString ip;
    quint16 port = 0;

    // "ip:port": how a sweep's skip set names a host.
    QString key() const { return ip + QLatin1Char(':') + QString::number(port); }
    bool operator==(const LanHost&) const = default;
};

class LanSweep {
public:
    // The part of an IPv4 address before its last "." (the /24 prefix).
    static QString prefixOf(const QString& ipv4);
    // prefix + ".1" up to prefix + "." + last, ascending, all on `port`.
    static std::vector<LanHost> subnetHosts(const QString& prefix, quint16 port, int last = 254);

    // Tries the hosts not named in `skip` in consecutive batches of `batchSize`: all of a batch
    // at once, each with `connectTimeoutMs` to connect on the clock; the next batch starts when
    // every attempt of the current one has ended. `onOpen` runs for every host that accepted
    // the connection (an exception it throws is swallowed); refusals, failures and time-outs
    // are silent.
    static QCoro::Task<> sweep(std::vector<LanHost> hosts, std::set<QString> skip, std::size_t batchSize,
                               qint64 connectTimeoutMs, std::function<void(const LanHost&)> onOpen);
};

}  // namespace tabrune
