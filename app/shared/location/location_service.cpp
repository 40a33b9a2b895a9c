#include "shared/location/location_service.h"

#include "core/platform/channel_names.h"
#include "core/errors/app_errors.h"
#include "core/platform/platform_channels.h"

#include <QVariantList>

namespace tabrune {

namespace {

QCoro::Task<engine::ChannelReply> call(const char* method, QVariant arguments = {})
{
    const QString channel = QString::fromLatin1(channels::kGeolocation);
    const QString name = QString::fromLatin1(method);
    engine::ChannelReply reply = co_await PlatformChannels::instance().invoke(channel, name, std::move(arguments));
    co_return reply;
}

bool succeeded(const engine::ChannelReply& reply) { return reply.kind == engine::ChannelReply::Kind::Success; }

QString failureText(const engine::ChannelReply& reply, const char* fallback)
{
    if (reply.kind == engine::ChannelReply::Kind::Error && !reply.errorMessage.isEmpty())
        return reply.errorMessage;
    return QString::fromLatin1(fallback);
}

}  // namespace

QCoro::Task<LocationResult> LocationService::getLocation(bool fetchAddress)
{
    LocationResult result;
    for (const char* key : {"latitude", "longitude", "country", "state", "city"})
        result.location.insert(QString::fromLatin1(key), QVariant());

    const engine::ChannelReply enabled = co_await call("isLocationServiceEnabled");
    if (!succeeded(enabled) || !enabled.value.toBool()) {
        result.error = QString::fromLatin1(kServicesDisabled);
        co_return result;
    }

    engine::ChannelReply permission = co_await call("checkPermission");
    QString state = succeeded(permission) ? permission.value.toString() : QStringLiteral("denied");
    if (state == QLatin1String("deniedForever")) {
        result.error = QString::fromLatin1(kPermissionDeniedForever);
        co_return result;
    }
    if (state == QLatin1String("denied")) {
        permission = co_await call("requestPermission");
        state = succeeded(permission) ? permission.value.toString() : QStringLiteral("denied");
        if (state == QLatin1String("deniedForever")) {
            result.error = QString::fromLatin1(kPermissionDeniedForever);
            co_return result;
        }
        if (state == QLatin1String("denied")) {
            result.error = QString::fromLatin1(kPermissionDenied);
            co_return result;
        }
    }

    const engine::ChannelReply position = co_await call("getCurrentPosition");
    const QVariantMap coordinates = position.value.toMap();
    bool latOk = false;
    bool lonOk = false;
    const double latitude = coordinates.value(QStringLiteral("latitude")).toDouble(&latOk);
    const double longitude = coordinates.value(QStringLiteral("longitude")).toDouble(&lonOk);
    if (!succeeded(position) || !latOk || !lonOk) {
        result.error = failureText(position, "Current position unavailable");
        co_return result;
    }
    result.location.insert(QStringLiteral("latitude"), latitude);
    result.location.insert(QStringLiteral("longitude"), longitude);

    if (fetchAddress) {
        QVariantMap at;
        at.insert(QStringLiteral("latitude"), latitude);
        at.insert(QStringLiteral("longitude"), longitude);
        QVariant arguments(at);
        const engine::ChannelReply placemarks = co_await call("placemarkFromCoordinates", std::move(arguments));
        const QVariantList list = placemarks.value.toList();
        if (!succeeded(placemarks)) {
            AppErrors::report(failureText(placemarks, "No reverse geocoding on this platform"), QString(),
                              QStringLiteral("LocationService.fetchAddress"), ErrorSeverity::recoverable);
        } else if (!list.isEmpty()) {
            const QVariantMap first = list.first().toMap();
            auto text = [&first](const char* key) {
                const QVariant v = first.value(QString::fromLatin1(key));
                return v.isNull() ? QVariant() : QVariant(v.toString());
            };
            result.location.insert(QStringLiteral("country"), text("country"));
            result.location.insert(QStringLiteral("state"), text("administrativeArea"));
            result.location.insert(QStringLiteral("city"), text("locality"));
        }
    }
    co_return result;
}

}  // namespace tabrune
