/*
 * Keeps track of which till is the master, whether this till can reach it, and from both whether a
 * sync can go ahead now. All of it lives in one process-wide state: saved settings and incoming
 * packets set the master's id, probes over the LAN feed settle(), and recompute() publishes the
 * outcome to observers. load() restores the last known master, while watch() starts the listeners
 * and the repeating probe that keep the answer fresh. Probes are coroutines, so the master can
 * change while one is suspended, and they compare ids again before using an answer.
 */
#include "features/till_sync/master_pos.h"

#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "features/till_sync/till_sync_key.h"
#include "domain/entities/record/json_field_text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QSettings>

namespace tabrune::till_sync {

namespace {

constexpr char kIdKey[] = "master_pos_device_id";
constexpr char kNameKey[] = "master_pos_device_name";
constexpr char kIpKey[] = "master_pos_last_ip";
// The master the saved address belongs to; load() ignores the address if this differs from the
// saved master id.
constexpr char kIpDeviceKey[] = "master_pos_last_ip_device";

// The times in here are monotonic, so a change of the wall clock does not make the master look
// seen or lost.
struct State {
    Observable<QString> id;
    Observable<QString> name;
    Observable<bool> reachable{false};
    Observable<bool> canSync{false};
    std::optional<qint64> lastSeenAt;
    QString savedIp;
    std::unique_ptr<ClockTimer> probeTimer;
    bool probing = false;
    std::optional<qint64> lastRescanAt;  // monotonic
    // Counts settle() calls, not probe rounds: a miss followed by a rescan and a second probe can
    // add two.
    int settled = 0;
    bool watching = false;
    // The context of the watchers the last `watch` installed: replaced, they all go at once.
    std::unique_ptr<QObject> watchers;
};

State& state()
{
    static State s;
    return s;
}

// A null value removes the key, while an empty but non-null one is written.
void store(const char* key, const QString& value)
{
    if (QSettings* p = SharedPref::preferences())
        value.isNull() ? p->remove(QLatin1String(key)) : p->setValue(QLatin1String(key), value);
}

QString stored(const char* key)
{
    QSettings* p = SharedPref::preferences();
    return p ? p->value(QLatin1String(key)).toString() : QString();
}

// A field holding the text "null" counts as empty, so it cannot become a device id or name.
QString packetText(const nlohmann::ordered_json& packet, const char* key)
{
    const QString text = records::jsonFieldText(packet, key).trimmed();
    return text == QLatin1String("null") ? QString() : text;
}

}  // namespace

QString roleName(TillRole role)
{
    switch (role) {
    case TillRole::master: return QStringLiteral("master");
    case TillRole::slave: return QStringLiteral("slave");
    default: return QStringLiteral("none");
    }
}

Observable<QString>& MasterPos::masterDeviceId() { return state().id; }
Observable<QString>& MasterPos::masterDeviceName() { return state().name; }
Observable<bool>& MasterPos::masterReachable() { return state().reachable; }
Observable<bool>& MasterPos::canSyncRx() { return state().canSync; }

TillRole MasterPos::role()
{
    const QString master = state().id.get();
    if (master.isEmpty())
        return TillRole::none;
    // While this till's own id is still empty, any known master makes it a slave.
    const QString own = Session::instance().serverDeviceId;
    return !own.isEmpty() && own == master ? TillRole::master : TillRole::slave;
}

std::optional<NearbyTill> MasterPos::masterTill()
{
    if (!isSlave())
        return std::nullopt;
    auto* discovery = linkedDiscovery();
    return discovery ? discovery->find(state().id.get()) : std::nullopt;
}

// Needs two sources to agree: a recent answer to a probe, and an entry in the discovered list that
// says the master is online.
bool MasterPos::relayAvailable()
{
    if (!isSlave() || !state().reachable.get())
        return false;
    const auto master = masterTill();
    return master && master->online;
}

bool MasterPos::canSyncNow()
{
    // A slave with a reachable master depends on that master alone: if it reports itself offline
    // the result is false, even where the gate would allow a direct connection. Once the master is
    // unreachable, the gate decides.
    if (isSlave() && state().reachable.get())
        return relayAvailable();
    return NetworkGate::allowsDirect();
}

TillDiscoveryInputs masterTillDiscoveryInputs()
{
    TillDiscoveryInputs inputs;
    // Read at each call, so a change of role or a stopped watch shows without building the inputs
    // again.
    inputs.masterId = [] { return state().watching && MasterPos::isSlave() ? state().id.get() : QString(); };
    inputs.isMaster = [] { return state().watching && MasterPos::isMaster(); };
    return inputs;
}

logupload::SyncReach masterSyncReach()
{
    return logupload::SyncReach{[] { return NetworkGate::instance() != nullptr && MasterPos::canSyncNow(); },
                                &MasterPos::canSyncRx()};
}

void MasterPos::recompute()
{
    state().canSync.set(canSyncNow());
}

void MasterPos::load()
{
    State& s = state();
    s.name.set(stored(kNameKey));
    s.id.set(stored(kIdKey));
    const QString ip = stored(kIpKey);
    const QString ipDevice = stored(kIpDeviceKey);
    if (!ip.isEmpty() && !ipDevice.isEmpty() && ipDevice == s.id.get())
        s.savedIp = ip;
    recompute();
}

void MasterPos::applyFromPacket(const nlohmann::ordered_json& packet)
{
    // A packet without the field says nothing about the master and changes nothing; a field that
    // is present but empty means there is none.
    if (!packet.is_object() || !packet.contains("masterPosDeviceId"))
        return;
    State& s = state();
    const QString id = packetText(packet, "masterPosDeviceId");
    QString name;
    // Without a name in the packet, the known one is kept only for the same id, so a new master
    // never inherits the old one's name.
    if (!id.isEmpty())
        name = packet.contains("masterPosDeviceName") ? packetText(packet, "masterPosDeviceName")
                                                      : (id == s.id.get() ? s.name.get() : QString());
    if (name != s.name.get()) {
        s.name.set(name);
        store(kNameKey, name);
    }
    if (id != s.id.get()) {
        s.id.set(id);
        qDebug().noquote() << QStringLiteral("[MASTER-POS] master is now ") +
                                  (id.isEmpty() ? QStringLiteral("none") : name + QStringLiteral(" (") + id + QLatin1Char(')')) +
                                  QStringLiteral(" (this till: ") + roleName(role()) + QLatin1Char(')');
        // store() removes a key for a null string, so a null id is swapped for a non-null one and
        // the key stays.
        store(kIdKey, id.isNull() ? QString(QLatin1String("")) : id);
        // The master changed: what was known of the old one is gone.
        s.lastSeenAt.reset();
        s.savedIp.clear();
        store(kIpKey, QString());
        store(kIpDeviceKey, QString());
        s.reachable.set(false);
        if (s.watching)
            armProbe();
        recompute();
    }
}

// A probe still in flight is not cancelled; it finds the id changed and drops its answer.
void MasterPos::clear()
{
    State& s = state();
    s.id.set({});
    s.name.set({});
    s.savedIp.clear();
    s.lastSeenAt.reset();
    s.reachable.set(false);
    for (const char* key : {kIdKey, kNameKey, kIpKey, kIpDeviceKey})
        store(key, QString());
    s.probeTimer.reset();
    recompute();
}

// No value means the master has no say in the route: nothing is watched, this till is no slave, or
// its master is unreachable.
std::optional<bool> MasterPos::gateRoad()
{
    if (state().watching && isSlave() && state().reachable.get())
        return relayAvailable();
    return std::nullopt;
}

void MasterPos::watch()
{
    State& s = state();
    s.watching = true;
    // What the answer depends on besides the master itself: whether this till may reach the
    // back office on its own (the gate's open flag and its Online switch) and what the master
    // reports of itself in the discovered list. A network that comes back has a slave look for
    // its master at once.
    s.watchers = std::make_unique<QObject>();
    QObject* context = s.watchers.get();
    // Only a gate that exists by now is listened to; one created later needs another watch().
    if (NetworkGate* gate = NetworkGate::instance()) {
        gate->isOpen.listen(context, [](const bool&) { recompute(); });
        gate->manualOnline.listen(context, [](const bool&) { recompute(); });
    }
    if (TillDiscoveryService* discovery = linkedDiscovery())
        discovery->tills.listen(context, [](const std::vector<NearbyTill>&) { recompute(); });
    if (NetworkGate* gate = NetworkGate::instance())
        gate->hasNetwork.listen(context, [](const bool&) {
            if (isSlave())
                probeMaster();
        });
    s.reachable.listen(context, [](const bool&) { recompute(); });
    armProbe();
    recompute();
}

void MasterPos::unwatch()
{
    State& s = state();
    s.watching = false;
    s.watchers.reset();
    s.probeTimer.reset();
}

// Replaces the running timer and, on a slave, also probes at once, so each call starts a full new
// period.
void MasterPos::armProbe()
{
    State& s = state();
    s.probeTimer.reset();
    if (!isSlave())
        return;
    // The next period is armed from the event loop: a timer is never destroyed inside its own
    // callback.
    s.probeTimer = Clock::instance().startTimer(kProbePeriodMs, [] {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // unwatch() may have run since the timer fired; without this check the probe would
            // start again.
            if (state().watching)
                armProbe();
        });
    });
    probeMaster();
}

int MasterPos::probesSettled()
{
    return state().settled;
}

bool MasterPos::probing()
{
    return state().probing;
}

// One round at a time: `probing` stays set through the rescan and second probe, and calls made
// meanwhile return at once.
QCoro::Task<> MasterPos::probeMaster()
{
    State& s = state();
    if (s.probing || !isSlave())
        co_return;
    auto* discovery = linkedDiscovery();
    if (!discovery)
        co_return;
    s.probing = true;
    const QString id = s.id.get();
    const auto known = masterTill();
    // The discovered address wins over the saved one, which has no port of its own and so uses the
    // default.
    const QString address = known ? known->ip : s.savedIp;
    bool reached = false;
    const quint16 port = known ? known->port : tillPort;
    if (!address.isEmpty()) {
        const auto answer = co_await discovery->probeOne(address, port);
        // Another till may now hold this address, so an answer counts only with the master's id.
        reached = answer && answer->deviceId == id;
    }
    // The answer belongs to the former master and must not mark the new one reachable.
    if (state().id.get() != id) {
        state().probing = false;
        co_return;
    }
    settle(reached, address);
    // Missed: the master may have moved. A full LAN scan, at most every 120 s, then its new address.
    const qint64 now = Clock::instance().monotonicMs();
    if (!reached && !TillSyncKey::current().isEmpty() &&
        (!state().lastRescanAt || now - *state().lastRescanAt >= kRescanEveryMs)) {
        // Set before the scan is awaited, so the interval runs from its start, whatever it finds.
        state().lastRescanAt = now;
        if (auto* service = linkedDiscovery())
            co_await service->scan();
        const auto again = masterTill();
        auto* service = linkedDiscovery();
        // The same address and port have just failed, so only a changed one is worth a second
        // probe.
        if (service && again && (again->ip != address || again->port != port)) {
            const auto answer = co_await service->probeOne(again->ip, again->port);
            if (state().id.get() == id)
                settle(answer && answer->deviceId == id, again->ip);
        }
    }
    state().probing = false;
}

// One miss does not drop the master: it stays reachable while its last answer is younger than
// kReachableForMs. After an answer at 1,000 ms, a miss at 1,000 + kReachableForMs - 1 changes
// nothing, and one a millisecond later makes it unreachable.
void MasterPos::settle(bool reached, const QString& address)
{
    State& s = state();
    ++s.settled;
    const qint64 now = Clock::instance().monotonicMs();
    if (reached) {
        s.lastSeenAt = now;
        if (!address.isEmpty() && address != s.savedIp) {
            s.savedIp = address;
            store(kIpKey, address);
            store(kIpDeviceKey, s.id.get());
        }
    }
    const bool reachable = s.lastSeenAt && now - *s.lastSeenAt < kReachableForMs;
    if (reachable != s.reachable.get())
        qDebug().noquote() << QStringLiteral("[MASTER-POS] master ") +
                                  (reachable ? QStringLiteral("REACHABLE — this till is connected to it")
                                             : QStringLiteral("UNREACHABLE — this till works independently"));
    s.reachable.set(reachable);
    // The listener on `reachable` exists only while watching, so the result is also updated here.
    recompute();
}

}  // namespace tabrune::till_sync
