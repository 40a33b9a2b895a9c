/*
 * Finds kitchen displays on the till's own subnet and keeps checking whether the known ones
 * answer. A scan goes from the till's address to its subnet, sweeps that for open ports, asks each
 * open host what it is and stores the accepted addresses in the cart's `kdsDevices`. The health
 * check reads that same list, probes its displays together and publishes a result per address; its
 * refresh scans first when the list is empty. Both wait on the network for seconds, so they test
 * whether the cart or the health object still exists before touching it again.
 */
#include "features/kds/kds_scan.h"
#include "core/reactive/next_emission.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/http_exchange.h"
#include "core/network/lan_sweep.h"
#include "features/cart/menu_list_controller.h"
#include "features/till_sync/till_sync_key.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace tabrune::kds {

namespace {

QString checkUrl(const QString& ip)
{
    return QStringLiteral("http://%1:%2/kds-check").arg(ip).arg(KdsScan::port);
}

// `KdsDeviceProbe::check` has no object that could own a manager, so its calls share this one,
// made on first use.
QNetworkAccessManager& probeNetwork()
{
    static QNetworkAccessManager manager;
    return manager;
}

QString ownRestaurantUuid(const MenuListController& cart) { return cart.restaurantDetail.get().uuid.value_or(QString()); }

}  // namespace

// A lighter test than `checkIfKDSDevice`: status 200 and the marker in the body are enough, with
// no look at type or restaurant. The latency covers the whole exchange and is set only for a
// reachable display.
QCoro::Task<KdsCheck> KdsDeviceProbe::check(QString ip)
{
    QElapsedTimer watch;
    watch.start();
    const HttpOutcome out = co_await httpExchange(probeNetwork(), "GET", checkUrl(ip), {}, {}, kTimeoutMs);
    KdsCheck result;
    result.isReachable = out.answered() && out.status == 200 && out.body.contains("KDS_DEVICE");
    if (result.isReachable)
        result.latencyMs = watch.elapsed();
    co_return result;
}

// The cart is held by reference; `cartAlive_` is what tells later whether that reference may still
// be used.
KdsScan::KdsScan(MenuListController& cart, std::function<std::optional<QString>()> ownAddress)
    : cart_(cart), cartAlive_(cart.liveness()), ownAddress_(std::move(ownAddress))
{
}
KdsScan::~KdsScan() = default;

// Awaiting this also awaits the scan, which starts as soon as an address is known.
QCoro::Task<> KdsScan::getLocalIP()
{
    if (ownAddress_) {
        // The address handed in is the one (tests, a screen that knows it).
        const std::optional<QString> address = ownAddress_();
        localIp = address ? *address : QStringLiteral("No IP");
        networkStatus = address ? QStringLiteral("Connected via Ethernet") : QStringLiteral("Not Connected");
    } else {
        // The Wi-Fi address and name first, then a private wired address.
        std::optional<till_sync::LanAddress::WifiLink> wifi;
        // A failed Wi-Fi lookup counts as no Wi-Fi, so the wired address still gets its turn.
        try {
            wifi = till_sync::LanAddress::wifi();
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("KDSNetworkManager.getLocalIP.wifi"), ErrorSeverity::expected);
        }
        const QString wifiAddress = wifi ? wifi->address : QString();
        localIp = wifiAddress.isEmpty() ? QStringLiteral("No IP") : wifiAddress;
        networkStatus = wifi && !wifi->name.isEmpty() ? QStringLiteral("Connected to ") + wifi->name : QStringLiteral("Not Connected");
        // An all-zero Wi-Fi address counts as none. A wired address then replaces both texts;
        // without one the address becomes "No IP".
        if (wifiAddress.isEmpty() || wifiAddress == QLatin1String("0.0.0.0")) {
            if (const auto wired = till_sync::LanAddress::wiredIPv4(QStringLiteral("KDS scan"))) {
                localIp = *wired;
                networkStatus = QStringLiteral("Connected via Ethernet");
            } else if (wifiAddress == QLatin1String("0.0.0.0")) {
                localIp = QStringLiteral("No IP");
            }
        }
    }
    qDebug().noquote() << QStringLiteral("Local IP: ") + localIp;
    qDebug().noquote() << QStringLiteral("Network Status: ") + networkStatus;
    // "No IP" is a marker compared as text, here and in `scanForKDSDevices`, so its wording must
    // stay the same in all places.
    if (localIp != QLatin1String("No IP"))
        co_await scanForKDSDevices();
}

QCoro::Task<QStringList> KdsScan::sweep(QString subnet)
{
    // Every host 1 to 255 in one batch.
    QStringList open;
    co_await LanSweep::sweep(LanSweep::subnetHosts(subnet, port, 255), {}, 255, kConnectTimeoutMs,
                             [&open](const LanHost& host) { open << host.ip; });
    co_return open;
}

QCoro::Task<> KdsScan::scanForKDSDevices()
{
    if (localIp.isEmpty() || localIp == QLatin1String("No IP"))
        co_return;
    scanning.set(true);
    const QString subnet = LanSweep::prefixOf(localIp);
    qDebug().noquote() << QStringLiteral("[KDS-SCAN] Starting scan on subnet %1.* port %2").arg(subnet).arg(port);
    QStringList open;
    // A sweep that throws leaves `open` empty and the scan runs on to its end, where `scanning` is
    // set back to false.
    try {
        open = co_await sweep(subnet);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Unhandled scan error: ") + QString::fromUtf8(e.what());
    }
    QStringList found;
    // Hosts are asked one after another, so each silent one can add up to `kCheckTimeoutMs` to the
    // scan.
    for (const QString& ip : open) {
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] Port open on %1, checking if KDS...").arg(ip);
        const bool isKds = co_await checkIfKDSDevice(ip);
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] %1 isKDS=%2").arg(ip, isKds ? QStringLiteral("true") : QStringLiteral("false"));
        if (isKds)
            found << ip;
    }
    qDebug().noquote() << QStringLiteral("[KDS-SCAN] Scan done. hostsAlive=%1 found=%2").arg(open.size()).arg(found.size());
    // The sweep takes seconds: the session whose cart started it may have ended meanwhile.
    if (!cartAlive_.expired()) {
        MenuListController& menu = cart_;
        // An empty scan keeps the cart's known displays, while any find replaces the whole list:
        // with two known and one found, only the found one remains.
        if (!found.isEmpty())
            menu.kdsDevices.set(found);
        kdsDevices.set(menu.kdsDevices.get());
    }
    scanning.set(false);
}

// Accepts a host that answers 200 with the marker and a JSON object, does not call itself a POS
// and does not name another restaurant.
QCoro::Task<bool> KdsScan::checkIfKDSDevice(QString ip)
{
    // Read before the wait: the cart may be gone when the answer comes.
    const QString own = cartAlive_.expired() ? QString() : ownRestaurantUuid(cart_);
    HeaderList headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const HttpOutcome out = co_await httpExchange(network_, "GET", checkUrl(ip), headers, {}, kCheckTimeoutMs);
    if (!out.answered()) {
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] %1 check failed: %2").arg(ip, out.errorText);
        AppErrors::report(out.errorText, {}, QStringLiteral("KDSNetworkManager.checkIfKDSDevice(%1)").arg(ip), ErrorSeverity::expected);
        co_return false;
    }
    qDebug().noquote() << QStringLiteral("[KDS-SCAN] %1 responded status=%2 body=%3")
                              .arg(ip)
                              .arg(out.status)
                              .arg(QString::fromUtf8(out.body.left(512)));
    // The plain byte search comes before parsing, so answers from unrelated services on this port
    // are turned away early.
    if (out.status != 200 || !out.body.contains("KDS_DEVICE")) {
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] %1 rejected: bad status or no KDS_DEVICE in body").arg(ip);
        co_return false;
    }
    const JsonReadResult read = readBoundedJson(out.body, JsonLimits{16, 64 * 1024});
    if (!read || !read->is_object()) {
        const QString why = read ? QStringLiteral("not a JSON object") : read.error().message;
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] %1 check failed: %2").arg(ip, why);
        AppErrors::report(why, {}, QStringLiteral("KDSNetworkManager.checkIfKDSDevice(%1)").arg(ip), ErrorSeverity::expected);
        co_return false;
    }
    const auto& doc = *read;
    // A missing key or a value that is not text reads as empty, which the two tests below take as
    // not stated.
    auto text = [&doc](const char* key) {
        return doc.contains(key) && doc[key].is_string() ? QString::fromStdString(doc[key].get<std::string>()) : QString();
    };
    if (text("type") == QLatin1String("POS")) {
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] %1 rejected: type is POS, not KDS").arg(ip);
        co_return false;
    }
    const QString theirs = text("restaurantUuid");
    // Rejects only when both ids are known and differ; a display that names no restaurant, or a
    // till without an id yet, still passes.
    if (!own.isEmpty() && !theirs.isEmpty() && theirs != own) {
        qDebug().noquote() << QStringLiteral("[KDS-SCAN] KDS at %1 has different restaurant (%2 vs %3), skipping").arg(ip, theirs, own);
        co_return false;
    }
    co_return true;
}

QStringList KdsHealth::devices() const { return cart_.kdsDevices.get(); }

void KdsHealth::arm()
{
    // One-shot timers: the next tick is armed from the event loop, never inside the callback.
    timer_ = Clock::instance().startTimer(kPeriodMs, [this] {
        // Not awaited: the next period is counted from this tick, not from the end of the checks.
        checkAll();
        QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = alive_] {
            // This runs later with the application as context, so the object may be gone by then.
            // The shared flag is read before any member, and the watcher count again because the
            // last watcher may have left in between.
            if (*alive && watchers_ > 0)
                arm();
        });
    });
}

void KdsHealth::beginWatching()
{
    // Only the first watcher starts the timer, and the first check comes one period later. With
    // two watchers, the timer runs until both have left.
    if (watchers_++ == 0)
        arm();
}

void KdsHealth::endWatching()
{
    // A surplus call is ignored, as the count must not fall below zero.
    if (watchers_ == 0)
        return;
    if (--watchers_ == 0)
        timer_.reset();
}

QCoro::Task<> KdsHealth::checkAll()
{
    if (running_) {
        const quint64 seen = runsEnded_;
        // A call during a run waits for that run to end and then makes its own, so its results are
        // not older than the call. The counter is tested again after each wake-up, since a change
        // of `isChecking` alone does not prove that the run ended.
        while (runsEnded_ == seen)
            co_await nextEmission(isChecking.notifier(), &ObservableNotifier::changed);
    }
    co_await runChecks();
}

QCoro::Task<> KdsHealth::runChecks()
{
    const QStringList list = devices();
    // Without displays there is no run: `isChecking` and `lastCheckedAt` stay as they are.
    if (list.isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    running_ = true;
    isChecking.set(true);
    // All at once; each display's answer is shown as it comes, not after slower ones before it.
    std::vector<QCoro::Task<>> probes;
    // A QCoro task starts when it is called, so all requests are under way before the first is
    // awaited, and the run lasts about as long as its slowest probe.
    for (const QString& ip : list)
        probes.push_back(probe(ip, alive));
    for (auto& p : probes)
        co_await std::move(p);
    // The local copy of the flag outlives the object; past this point members are used again.
    if (!*alive)
        co_return;
    lastCheckedAt.set(Clock::instance().nowMs());
    // Both are updated before `isChecking` changes, because that change wakes the callers waiting
    // in `checkAll`, and they must find the new count.
    running_ = false;
    ++runsEnded_;
    isChecking.set(false);
}

QCoro::Task<> KdsHealth::probe(QString ip, std::shared_ptr<bool> alive)
{
    const KdsCheck check = co_await KdsDeviceProbe::check(ip);
    if (!*alive)
        co_return;
    // The map is read after the wait, not before, so that answers other probes stored meanwhile
    // are kept.
    std::map<QString, KdsCheck> map = results.get();
    map[ip] = check;
    results.set(std::move(map));
}

QCoro::Task<> KdsHealth::refresh()
{
    const std::shared_ptr<bool> alive = alive_;
    if (devices().isEmpty()) {
        // The scan writes its finds to the cart's list, which `devices()` reads, so the check
        // below already covers them.
        KdsScan scan(cart_);
        co_await scan.getLocalIP();
        if (!*alive)
            co_return;
    }
    co_await checkAll();
}

}  // namespace tabrune::kds
