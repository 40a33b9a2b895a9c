#include "core/network/network_controller.h"

#include "core/errors/app_errors.h"
#include "core/network/connectivity_events.h"

#include <QPointer>

namespace tabrune {

void NetworkController::onInit()
{
    if (!subscription_) {
        auto& events = ConnectivityEvents::instance();
        subscription_ = connect(&events, &ConnectivityEvents::changed, this, [this](const QVariant& e) { onEvent(e); });
        events.ensureWatching();
    }
    checkInitialConnectivity();
}

void NetworkController::onClose()
{
    try {
        if (subscription_)
            disconnect(subscription_);
    } catch (...) {
        AppErrors::report(QStringLiteral("cancel failed"), {}, QStringLiteral("NetworkController.cancelSubscription"),
                          ErrorSeverity::expected);
    }
    subscription_ = {};
}

QCoro::Task<> NetworkController::checkInitialConnectivity()
{
    QPointer<NetworkController> self(this);
    const auto results = co_await ConnectivityEvents::check();
    if (self && results && !results->isEmpty())
        self->updateState(*results);
}

void NetworkController::onEvent(const QVariant& event)
{
    if (event.typeId() == QMetaType::QVariantList || event.typeId() == QMetaType::QStringList)
        updateState(event.toStringList());
    else if (event.typeId() == QMetaType::QString)
        updateState(QStringList{event.toString()});
}

void NetworkController::updateState(const QStringList& results)
{
    int level = 0;
    if (results.contains(QLatin1String("wifi")) || results.contains(QLatin1String("ethernet")))
        level = 2;
    else if (results.contains(QLatin1String("mobile")))
        level = 1;
    else if (results.contains(QLatin1String("none")))
        level = 0;
    else
        return;
    connectionLevel.set(level);
    Q_EMIT updated();
}

}  // namespace tabrune
