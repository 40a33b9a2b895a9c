#include "core/network/connectivity_service.h"

#include "core/errors/app_errors.h"
#include "core/network/connectivity_events.h"

namespace tabrune {

ConnectivityService* ConnectivityService::init()
{
    if (!subscription_) {
        auto& events = ConnectivityEvents::instance();
        subscription_ = connect(&events, &ConnectivityEvents::changed, this, [this](const QVariant& e) { onEvent(e); });
        events.ensureWatching();
    }
    return this;
}

void ConnectivityService::onClose()
{
    if (subscription_)
        disconnect(subscription_);
    subscription_ = {};
}

void ConnectivityService::onEvent(const QVariant& event)
{
    bool online = false;
    if (event.typeId() == QMetaType::QVariantList || event.typeId() == QMetaType::QStringList) {
        const QStringList results = event.toStringList();
        online = std::any_of(results.begin(), results.end(), [](const QString& r) { return r != QLatin1String("none"); });
    } else if (event.typeId() == QMetaType::QString) {
        online = event.toString() != QLatin1String("none");
    } else {
        return;
    }
    if (online == last_) {
        isOnline.set(online);
        return;
    }
    last_ = online;
    isOnline.set(online);
    if (!online && onConnectionLost_) {
        try {
            onConnectionLost_();
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("ConnectivityService.resetMenuUpdateFlag"), ErrorSeverity::expected);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("ConnectivityService.resetMenuUpdateFlag"),
                              ErrorSeverity::expected);
        }
    }
}

}  // namespace tabrune
