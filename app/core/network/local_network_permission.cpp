#include "core/network/local_network_permission.h"

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QDebug>

namespace tabrune {

QCoro::Task<bool> LocalNetworkPermission::ensureGranted() { co_return true; }

QCoro::Task<> LocalNetworkPermission::openSettings()
{
    const auto reply = co_await PlatformChannels::instance().invoke(QString::fromLatin1(channels::kPermissions),
                                                                    QStringLiteral("openAppSettings"));
    if (!reply.ok())
        qDebug().noquote() << "LocalNetworkPermission.openSettings failed:"
                           << (reply.errorMessage.isEmpty() ? QStringLiteral("not available") : reply.errorMessage);
}

}  // namespace tabrune
