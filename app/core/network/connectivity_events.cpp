#include "core/network/connectivity_events.h"

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QHostAddress>
#include <QVariantMap>

namespace tabrune {

ConnectivityEvents& ConnectivityEvents::instance()
{
    static ConnectivityEvents events;
    return events;
}

QCoro::Task<std::optional<QStringList>> ConnectivityEvents::check()
{
    const auto reply = co_await PlatformChannels::instance().invoke(QString::fromLatin1(channels::kConnectivity),
                                                                    QStringLiteral("check"));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.value.toStringList();
}

bool ConnectivityEvents::lanUsable(const std::optional<QStringList>& results)
{
    if (!results || results->isEmpty())
        return true;
    for (const QString& r : *results)
        if (r != QLatin1String("mobile") && r != QLatin1String("none"))
            return true;
    return false;
}

QCoro::Task<bool> ConnectivityEvents::lanUp()
{
    const std::optional<QStringList> results = co_await check();
    co_return lanUsable(results);
}

bool ConnectivityEvents::needsLan(const QString& address)
{
    const QHostAddress parsed(address.trimmed());
    return parsed.isNull() || !parsed.isLoopback();
}

void ConnectivityEvents::ensureWatching()
{
    if (watching_)
        return;
    watching_ = true;
    watchLoop();  // runs for the process
}

void ConnectivityEvents::publish(const QVariant& event) { Q_EMIT changed(event); }

QCoro::Task<> ConnectivityEvents::watchLoop()
{
    QVariant since;  // none: the plug-in takes its current state as the starting point
    for (;;) {
        QVariantMap args;
        if (since.isValid())
            args.insert(QStringLiteral("since"), since);
        const auto reply = co_await PlatformChannels::instance().invoke(QString::fromLatin1(channels::kConnectivity),
                                                                        QStringLiteral("nextChange"), args);
        if (!reply.ok())
            break;  // no change stream on this platform
        since = reply.value;
        publish(reply.value);
    }
    watching_ = false;
}

}  // namespace tabrune
