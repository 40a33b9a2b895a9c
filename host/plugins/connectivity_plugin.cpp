/*
 * Answers which kinds of network link the machine has, and holds a "nextChange" call open until
 * that answer differs from the one its caller knows. Readings go through current(), which sorts
 * them so that two lists can be compared directly. A call with nothing new to hear becomes a
 * Waiter in the shared State, and the first such call starts a timer that runs pollConnectivityNow
 * every three seconds. A waiter is answered once and then dropped, so the caller has to ask again
 * for the following change.
 */
#include "plugins/connectivity_plugin.h"

#include "plugins/native_plugins.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QVariantMap>

#include <vector>

namespace tabrune::host {

namespace {
using engine::ChannelReply;
using engine::ReplyFn;

struct Waiter {
    QStringList since;
    ReplyFn reply;
};

struct State {
    std::function<QStringList()> reader;
    std::vector<Waiter> waiters;
    QTimer* poller = nullptr;
};

State& state()
{
    static State s;
    return s;
}

QStringList readInterfaces()
{
    QStringList kinds;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // One address outside the link-local range is enough. An interface that has only
        // link-local addresses, or none, is left out as not connected.
        bool hasAddress = false;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            hasAddress = hasAddress || !entry.ip().isLinkLocal();
        if (!hasAddress)
            continue;
        QString kind;
        switch (nic.type()) {
        case QNetworkInterface::Ethernet: kind = QStringLiteral("ethernet"); break;
        case QNetworkInterface::Wifi: kind = QStringLiteral("wifi"); break;
        case QNetworkInterface::Phonet:
        case QNetworkInterface::Ieee802154:
        case QNetworkInterface::SixLoWPAN: kind = QStringLiteral("mobile"); break;
        default: kind = QStringLiteral("other"); break;
        }
        // Two wired cards still give one "ethernet": the result lists kinds, not interfaces.
        if (!kinds.contains(kind))
            kinds << kind;
    }
    if (kinds.isEmpty())
        kinds << QStringLiteral("none");
    kinds.sort();
    return kinds;
}

QStringList current()
{
    QStringList kinds = state().reader ? state().reader() : readInterfaces();
    // A replaced reader may give any order, while the comparisons with "since" depend on it.
    kinds.sort();
    return kinds;
}

void ensurePoller()
{
    // The timer is made once and keeps running; a tick with no waiters returns before it reads the
    // interfaces.
    auto& s = state();
    if (s.poller)
        return;
    s.poller = new QTimer();
    s.poller->setInterval(3000);
    QObject::connect(s.poller, &QTimer::timeout, [] { pollConnectivityNow(); });
    s.poller->start();
}
}  // namespace

void setConnectivityReader(std::function<QStringList()> reader) { state().reader = std::move(reader); }

void pollConnectivityNow()
{
    auto& s = state();
    if (s.waiters.empty())
        return;
    const QStringList now = current();
    std::vector<Waiter> keep;
    // The shared list is emptied before any reply runs, because a reply may make a new
    // "nextChange" call at once and so add to s.waiters during the loop. Waiters added that way
    // stay, and the unanswered ones go back in behind them.
    auto waiters = std::move(s.waiters);
    s.waiters.clear();
    for (auto& w : waiters) {
        if (w.since != now)
            w.reply(ChannelReply::success(now));
        else
            keep.push_back(std::move(w));
    }
    for (auto& w : keep)
        s.waiters.push_back(std::move(w));
}

void registerConnectivityPlugin(engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(QString::fromLatin1(channels::kConnectivity),
                                [](const QString& method, const QVariant& arguments, ReplyFn reply) {
                                    if (method == QLatin1String("check")) {
                                        reply(ChannelReply::success(current()));
                                        return;
                                    }
                                    if (method == QLatin1String("nextChange")) {
                                        const QVariantMap args = arguments.toMap();
                                        // Without "since" the caller waits for a change from this
                                        // moment on.
                                        QStringList since = args.contains(QStringLiteral("since"))
                                                                ? args.value(QStringLiteral("since")).toStringList()
                                                                : current();
                                        since.sort();
                                        // A change that came between two calls is reported at
                                        // once. With since ["wifi"] and a reading of ["ethernet",
                                        // "wifi"] the reply is immediate; with since ["wifi",
                                        // "ethernet"] the sorted lists are equal and the call
                                        // waits.
                                        if (since != current()) {
                                            reply(ChannelReply::success(current()));
                                            return;
                                        }
                                        state().waiters.push_back({since, std::move(reply)});
                                        ensurePoller();
                                        return;
                                    }
                                    reply(ChannelReply::notImplemented());
                                });
}

}  // namespace tabrune::host
