#include "core/network/network_gate.h"

#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "core/network/connectivity_events.h"
#include "core/network/connectivity_service.h"
#include "core/network/http_exchange.h"
#include "core/settings/shared_pref.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QPointer>

namespace tabrune {

NetworkGate::NetworkGate(std::function<std::optional<bool>()> viaMaster, ConnectivityService* connectivity)
    : viaMaster_(std::move(viaMaster)), connectivity_(connectivity)
{
    lostInternetTimer_.setSingleShot(true);
    lostInternetTimer_.setInterval(0);
    connect(&lostInternetTimer_, &QTimer::timeout, this, [this] {
        if (manualOnline.get() && !isOpen.get() && autoSwitch.get())
            runHook("onInternetLost", [this] {
                if (onInternetLost)
                    onInternetLost(lostReason());
            });
    });
}

NetworkGate::~NetworkGate() { onClose(); }

namespace {

QPointer<NetworkGate>& installedGate()
{
    static QPointer<NetworkGate> gate;
    return gate;
}

}  // namespace

NetworkGate* NetworkGate::instance() { return installedGate().data(); }

void NetworkGate::install(NetworkGate* gate) { installedGate() = gate; }

bool NetworkGate::readBool(const char* key, bool fallback) const
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs)
        return fallback;
    const QVariant v = prefs->value(QLatin1String(key));
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

QCoro::Task<NetworkGate*> NetworkGate::init()
{
    QPointer<NetworkGate> self(this);
    if (!SharedPref::preferences())
        qDebug().noquote() << "[NETWORK-GATE] switch read failed, treating as Online: preferences not loaded";
    manualOnline.set(readBool(kManualOnlineKey, true));
    autoSwitch.set(readBool(kAutoSwitchKey, false));
    autoOffline.set(autoSwitch.get() && !manualOnline.get() ? readBool(kAutoOfflineKey, false) : false);
    const bool connected = co_await currentlyConnected();
    if (!self)
        co_return nullptr;
    hasNetwork.set(connected || backOfficeOnThisMachine_);
    if (ConnectivityService* service = connectivity_.data()) {
        connectivitySubscription_ =
            service->isOnline.listen(this, [this](const bool& online) { onConnectivity(online); });
    }
    const QString type = co_await currentLinkType();
    if (!self)
        co_return nullptr;
    linkType.set(type);
    recompute();
    if (hasNetwork.get())
        probe();  // not awaited
    scheduleMeasure();
    co_return this;
}

void NetworkGate::onClose()
{
    closed_ = true;
    measureTimer_.reset();
    retryTimer_.reset();
    lostInternetTimer_.stop();
    if (connectivitySubscription_)
        disconnect(connectivitySubscription_);
    connectivitySubscription_ = {};
}

AutoOfflineReason NetworkGate::lostReason() const
{
    return hasNetwork.get() ? AutoOfflineReason::noInternet : AutoOfflineReason::noNetwork;
}

void NetworkGate::recompute()
{
    const bool open = manualOnline.get() && hasNetwork.get() && serverReachable.get();
    LinkQuality quality;
    if (!manualOnline.get() && !autoOffline.get())
        quality = LinkQuality::switchedOff;
    else if (!hasNetwork.get())
        quality = LinkQuality::noNetwork;
    else if (!serverReachable.get())
        quality = LinkQuality::noInternet;
    else if (!latencyMs.get())
        quality = LinkQuality::unknown;
    else
        quality = link_quality::forLatency(*latencyMs.get());
    linkQuality.set(quality);
    const bool wasOpen = isOpen.get();
    isOpen.set(open);
    watchForLostInternet(open);
    if (!wasOpen && open && onOpened) {
        try {
            onOpened();
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("NetworkGate.onOpened"), ErrorSeverity::recoverable);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("NetworkGate.onOpened"),
                              ErrorSeverity::recoverable);
        }
    }
}

void NetworkGate::watchForLostInternet(bool open)
{
    if (!open && manualOnline.get() && autoSwitch.get()) {
        if (!lostInternetTimer_.isActive() && !closed_)
            lostInternetTimer_.start();
    } else {
        lostInternetTimer_.stop();
    }
}

void NetworkGate::runHook(const char* name, const std::function<void()>& hook)
{
    const QString source = QStringLiteral("NetworkGate.") + QLatin1String(name);
    try {
        hook();
    } catch (const std::exception& e) {
        AppErrors::report(e, source, ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, source, ErrorSeverity::recoverable);
    }
}

QCoro::Task<bool> NetworkGate::probe()
{
    QPointer<NetworkGate> self(this);
    auto work = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->runProbe();
    };
    const bool reached = co_await probeFlight_.join(work);
    co_return reached;
}

QCoro::Task<bool> NetworkGate::runProbe()
{
    QPointer<NetworkGate> self(this);
    QNetworkAccessManager client;
    const QString url = AppUrl::baseLive;
    const qint64 firstTimeout = autoOffline.get() ? 3000 : 5000;
    const qint64 started = Clock::instance().monotonicMs();
    const HttpOutcome first = co_await httpExchange(client, "HEAD", url, HeaderList(), QByteArray(), firstTimeout);
    if (!self)
        co_return false;
    if (!first.answered() || first.status <= 0) {
        measured_ = true;
        markReachable(false);
        co_return false;
    }
    const qint64 firstMs = Clock::instance().monotonicMs() - started;
    measured_ = true;
    latencyMs.set(firstMs);
    markReachable(true);

    const qint64 secondStarted = Clock::instance().monotonicMs();
    const HttpOutcome second = co_await httpExchange(client, "HEAD", url, HeaderList(), QByteArray(), 5000);
    if (!self)
        co_return true;
    const qint64 secondMs = Clock::instance().monotonicMs() - secondStarted;
    if (second.answered() && secondMs < firstMs && serverReachable.get()) {
        latencyMs.set(secondMs);
        recompute();
    }
    co_return true;
}

void NetworkGate::markReachable(bool reachable)
{
    lastCheckedAt.set(Clock::instance().nowMs());
    if (reachable != serverReachable.get())
        qDebug().noquote() << "[NETWORK-GATE] backend" << (reachable ? "reachable" : "UNREACHABLE");
    serverReachable.set(reachable);
    if (!reachable)
        latencyMs.set(std::nullopt);
    retryTimer_.reset();
    if (reachable)
        retryDelayMs_ = 5000;
    if (!reachable && hasNetwork.get() && !closed_) {
        const qint64 delay = autoOffline.get() ? 2000 : retryDelayMs_;
        QPointer<NetworkGate> self(this);
        retryTimer_ = Clock::instance().startTimer(delay, [self] {
            if (self)
                self->probe();
        });
        retryDelayMs_ = std::min<qint64>(retryDelayMs_ * 2, 60000);
    }
    recompute();
    if (reachable && autoOffline.get() && !manualOnline.get() && hasNetwork.get())
        runHook("onInternetBack", [this] {
            if (onInternetBack)
                onInternetBack();
        });
}

void NetworkGate::onConnectivity(bool online)
{
    online = online || backOfficeOnThisMachine_;
    hasNetwork.set(online);
    refreshLinkType();
    if (online) {
        probe();
    } else {
        retryTimer_.reset();
        latencyMs.set(std::nullopt);
        recompute();
    }
}

void NetworkGate::scheduleMeasure()
{
    if (closed_)
        return;
    const qint64 period = watchers_ > 0 ? 10000 : 60000;
    QPointer<NetworkGate> self(this);
    measureTimer_ = Clock::instance().startTimer(period, [self] {
        if (!self)
            return;
        if (self->hasNetwork.get() && (self->manualOnline.get() || self->autoOffline.get()))
            self->probe();
        self->scheduleMeasure();
    });
}

QCoro::Task<> NetworkGate::refreshLinkType()
{
    QPointer<NetworkGate> self(this);
    const QString type = co_await currentLinkType();
    if (self)
        self->linkType.set(type);
}

QCoro::Task<QString> NetworkGate::currentLinkType()
{
    const auto results = co_await ConnectivityEvents::check();
    if (!results)
        co_return QString();
    if (results->contains(QLatin1String("ethernet")))
        co_return QStringLiteral("Cable");
    if (results->contains(QLatin1String("wifi")))
        co_return QStringLiteral("Wi-Fi");
    if (results->contains(QLatin1String("mobile")))
        co_return QStringLiteral("Mobile data");
    co_return QString();
}

QCoro::Task<bool> NetworkGate::currentlyConnected()
{
    const auto results = co_await ConnectivityEvents::check();
    if (!results)
        co_return true;  // cannot tell: counted as connected
    if (results->isEmpty())
        co_return false;
    co_return std::any_of(results->begin(), results->end(), [](const QString& r) { return r != QLatin1String("none"); });
}

QCoro::Task<> NetworkGate::setManualOnline(bool value, bool automatic)
{
    QPointer<NetworkGate> self(this);
    manualOnline.set(value);
    autoOffline.set(automatic && !value);
    qDebug().noquote() << "[NETWORK-GATE]" << (automatic ? "auto" : "manual") << "switch \u2192"
                       << (value ? "Online" : "Offline");
    recompute();
    if (QSettings* prefs = SharedPref::preferences()) {
        prefs->setValue(QLatin1String(kManualOnlineKey), value);
        prefs->setValue(QLatin1String(kAutoOfflineKey), autoOffline.get());
        prefs->sync();
        if (prefs->status() != QSettings::NoError)
            AppErrors::report(QStringLiteral("Preferences store could not be written"), {},
                              QStringLiteral("NetworkGate.setManualOnline"), ErrorSeverity::recoverable);
    } else {
        AppErrors::report(QString::fromLatin1(SharedPref::kWarmUpMessage), {}, QStringLiteral("NetworkGate.setManualOnline"),
                          ErrorSeverity::recoverable);
    }
    if (!automatic && value && hasNetwork.get())
        co_await probe();
    (void)self;
}

QCoro::Task<> NetworkGate::setAutoSwitch(bool value)
{
    autoSwitch.set(value);
    qDebug().noquote() << "[NETWORK-GATE] auto switch" << (value ? "on" : "off");
    if (!value)
        autoOffline.set(false);
    recompute();
    if (QSettings* prefs = SharedPref::preferences()) {
        prefs->setValue(QLatin1String(kAutoSwitchKey), value);
        prefs->setValue(QLatin1String(kAutoOfflineKey), autoOffline.get());
        prefs->sync();
        if (prefs->status() != QSettings::NoError)
            AppErrors::report(QStringLiteral("Preferences store could not be written"), {},
                              QStringLiteral("NetworkGate.setAutoSwitch"), ErrorSeverity::recoverable);
    } else {
        AppErrors::report(QString::fromLatin1(SharedPref::kWarmUpMessage), {}, QStringLiteral("NetworkGate.setAutoSwitch"),
                          ErrorSeverity::recoverable);
    }
    co_return;
}

// ---- static operations ----

std::optional<bool> NetworkGate::viaMaster()
{
    NetworkGate* gate = instance();
    if (!gate || !gate->viaMaster_)
        return std::nullopt;
    try {
        return gate->viaMaster_();
    } catch (...) {
        return std::nullopt;
    }
}

bool NetworkGate::allows()
{
    if (!instance())
        return true;
    if (const auto via = viaMaster())
        return *via;
    return allowsDirect();
}

bool NetworkGate::allowsDirect()
{
    NetworkGate* gate = instance();
    if (!gate)
        return true;
    if (switchIgnored())
        return gate->hasNetwork.get() && gate->serverReachable.get();
    return gate->isOpen.get();
}

QCoro::Task<bool> NetworkGate::check()
{
    if (!instance())
        co_return true;
    if (const auto via = viaMaster())
        co_return *via;
    co_return co_await checkDirect(switchIgnored());
}

QCoro::Task<bool> NetworkGate::checkDirect() { return checkDirect(switchIgnored()); }

QCoro::Task<bool> NetworkGate::checkDirect(bool ignoreSwitch)
{
    QPointer<NetworkGate> gate(instance());
    if (!gate)
        co_return true;
    if (ignoreSwitch) {
        if (gate->hasNetwork.get() && !gate->measured_)
            co_await gate->probe();
        if (!gate)
            co_return true;
        co_return gate->hasNetwork.get() ? gate->serverReachable.get() : false;
    }
    if (gate->manualOnline.get() && gate->hasNetwork.get()) {
        if (!gate->measured_)
            co_await gate->probe();
        if (!gate)
            co_return true;
        co_return gate->isOpen.get();
    }
    co_return false;
}

QCoro::Task<bool> NetworkGate::checkInternet()
{
    QPointer<NetworkGate> gate(instance());
    if (!gate)
        co_return true;
    if (!gate->hasNetwork.get())
        co_return false;
    if (gate->manualOnline.get() && gate->measured_)
        co_return gate->serverReachable.get();
    co_return co_await gate->probe();
}

std::optional<qint64> NetworkGate::currentLatencyMs()
{
    NetworkGate* gate = instance();
    if (!gate || !gate->manualOnline.get())
        return std::nullopt;
    return gate->latencyMs.get();
}

LinkQuality NetworkGate::currentLinkQuality()
{
    NetworkGate* gate = instance();
    return gate ? gate->linkQuality.get() : LinkQuality::unknown;
}

void NetworkGate::reportSuccess()
{
    NetworkGate* gate = instance();
    if (!gate)
        return;
    gate->markReachable(true);
    if (!gate->latencyMs.get() && gate->manualOnline.get())
        gate->probe();
}

void NetworkGate::reportFailure()
{
    NetworkGate* gate = instance();
    if (gate && gate->hasNetwork.get())
        gate->probe();
}

QCoro::Task<> NetworkGate::refreshNow()
{
    QPointer<NetworkGate> gate(instance());
    if (!gate)
        co_return;
    co_await gate->refreshLinkType();
    if (gate && gate->manualOnline.get() && gate->hasNetwork.get())
        co_await gate->probe();
}

void NetworkGate::beginWatching()
{
    NetworkGate* gate = instance();
    if (!gate)
        return;
    ++gate->watchers_;
    gate->scheduleMeasure();
    if (gate->manualOnline.get() && gate->hasNetwork.get())
        gate->probe();
}

void NetworkGate::endWatching()
{
    NetworkGate* gate = instance();
    if (!gate)
        return;
    if (gate->watchers_ > 0)
        --gate->watchers_;
    gate->scheduleMeasure();
}

QCoro::Task<> NetworkGate::ignoringSwitchVoid(std::function<QCoro::Task<>()> body)
{
    ++ignoreDepth_;
    auto task = body();
    --ignoreDepth_;
    co_await std::move(task);
}

}  // namespace tabrune
