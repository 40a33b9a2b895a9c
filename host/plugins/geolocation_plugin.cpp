/*
 * Answers whether a position source exists, which permission applies, and where the machine is.
 * Both the service check and the position request get their source from makeSource, so a factory
 * set through setPositionSourceFactory governs both. The check makes a source and drops it without
 * starting it. A position request keeps its source alive until the first signal arrives, replies
 * once, and then lets the event loop delete it, so it needs a running event loop.
 */
#include "plugins/geolocation_plugin.h"

#include "plugins/native_plugins.h"

#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QVariantMap>

#include <memory>

namespace tabrune::host {

namespace {
using engine::ChannelReply;
using engine::ReplyFn;

struct State {
    std::function<QGeoPositionInfoSource*(QObject*)> factory;
};

State& state()
{
    static State s;
    return s;
}

// Both callers pass a null parent, so no Qt parent deletes the source: they own the result and
// must dispose of it themselves. The result may be null.
QGeoPositionInfoSource* makeSource(QObject* parent)
{
    if (state().factory)
        return state().factory(parent);
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

QString errorText(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError: return QStringLiteral("Location access refused by the system");
    case QGeoPositionInfoSource::ClosedError: return QStringLiteral("Location service closed");
    case QGeoPositionInfoSource::UpdateTimeoutError: return QStringLiteral("No position within the time-out");
    default: return QStringLiteral("Current position unavailable");
    }
}

bool serviceAvailable()
{
    // The source lives only for this check. One that exists but supports no positioning method
    // counts as no service.
    std::unique_ptr<QGeoPositionInfoSource> source(makeSource(nullptr));
    return source && source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

// One position, answered once: the first update or the first error, then the source goes.
void currentPosition(ReplyFn reply)
{
    QGeoPositionInfoSource* source = makeSource(nullptr);
    if (!source) {
        reply(ChannelReply::error(QStringLiteral("LOCATION_SERVICES_DISABLED"), QStringLiteral("Location services are disabled.")));
        return;
    }
    // The two signal handlers below each hold a copy of finish, so the reply sits behind a shared
    // pointer: when one handler uses it up, the other sees it empty.
    auto answer = std::make_shared<ReplyFn>(std::move(reply));
    auto finish = [answer, source](ChannelReply r) {
        if (!*answer)
            return;
        // The reply is taken out and the shared one set to null before anything else runs, so a
        // second signal, even one raised from inside the reply, stops at the check above.
        const ReplyFn once = std::move(*answer);
        *answer = nullptr;
        // This code runs inside a signal of the source itself, so deleting it directly would
        // destroy the object while it is still emitting. Disconnecting stops further signals, and
        // deleteLater waits for the event loop.
        source->disconnect();
        source->deleteLater();
        once(std::move(r));
    };
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [finish](const QGeoPositionInfo& info) {
        const QGeoCoordinate at = info.coordinate();
        // An update can arrive without usable coordinates; it ends the request as an error instead
        // of waiting for a better one.
        if (!at.isValid()) {
            finish(ChannelReply::error(QStringLiteral("POSITION_UNAVAILABLE"), QStringLiteral("Current position unavailable")));
            return;
        }
        finish(ChannelReply::success(QVariantMap{{QStringLiteral("latitude"), at.latitude()},
                                                 {QStringLiteral("longitude"), at.longitude()}}));
    });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source, [finish](QGeoPositionInfoSource::Error e) {
        finish(ChannelReply::error(QStringLiteral("POSITION_UNAVAILABLE"), errorText(e)));
    });
    // Requested only after both handlers are connected, since a source may report an error during
    // this call and that signal would otherwise be lost, leaving the caller without a reply.
    source->requestUpdate();
}

}  // namespace

void setPositionSourceFactory(std::function<QGeoPositionInfoSource*(QObject*)> f) { state().factory = std::move(f); }

void registerGeolocationPlugin(engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(QString::fromLatin1(channels::kGeolocation),
                                [](const QString& method, const QVariant&, ReplyFn reply) {
                                    if (method == QLatin1String("isLocationServiceEnabled")) {
                                        reply(ChannelReply::success(serviceAvailable()));
                                        return;
                                    }
                                    // A desktop program may always ask for the position.
                                    if (method == QLatin1String("checkPermission") ||
                                        method == QLatin1String("requestPermission")) {
                                        reply(ChannelReply::success(QStringLiteral("whileInUse")));
                                        return;
                                    }
                                    if (method == QLatin1String("getCurrentPosition")) {
                                        currentPosition(std::move(reply));
                                        return;
                                    }
                                    reply(ChannelReply::notImplemented());
                                });
}

}  // namespace tabrune::host
