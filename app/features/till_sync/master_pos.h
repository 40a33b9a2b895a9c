#pragma once
// The master till that the back office names, this till's role, and whether the master
// answers on the LAN. A slave probes its master every 8 s; the master counts as reachable for
// 20 s after its last genuine answer (signed with this restaurant's key).

#include "core/lifecycle/scoped_link.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "features/log_upload/log_upload.h"
#include "features/till_sync/till_discovery.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace tabrune::till_sync {

enum class TillRole { none, master, slave };
QString roleName(TillRole role);

class MasterPos {
public:
    // The discovery of the other tills the master is found and probed in: the LAN's services
    // (`LanServices`) build this link with theirs and own it; while none lives there is no master
    // till to reach (the network gate and the log uploads consult the rule before the LAN is built).
    using Link = ScopedLink<TillDiscoveryService*>;

    static Observable<QString>& masterDeviceId();
    static Observable<QString>& masterDeviceName();
    static Observable<bool>& masterReachable();
    static Observable<bool>& canSyncRx();

    static TillRole role();
    static bool isMaster() { return role() == TillRole::master; }
    static bool isSlave() { return role() == TillRole::slave; }
    static bool isConnected() { return isSlave() && masterReachable().get(); }
    static std::optional<NearbyTill> masterTill();
    static bool relayAvailable();
    // The network gate's road through the master while the role is watched: a slave whose
    // master answers goes through it when the relay is available; otherwise none (direct).
    static std::optional<bool> gateRoad();
    static bool canSyncNow();

    static void load();
    static void applyFromPacket(const nlohmann::ordered_json& packet);
    static void clear();
    // Installs the network gate's hook and arms the probe (slaves only). Again: replaces.
    static void watch();
    static void unwatch();
    static QCoro::Task<> probeMaster();
    static bool probing();
    // Probes that ended with a verdict since the process started.
    static int probesSettled();
    // The port the master's till server listens on (28083; tests choose theirs).
    static inline quint16 tillPort = 28083;

    static constexpr qint64 kProbePeriodMs = 8000;
    static constexpr qint64 kReachableForMs = 20000;
    static constexpr qint64 kRescanEveryMs = 120000;  // a missed master starts a LAN scan at most this often

private:
    static TillDiscoveryService* linkedDiscovery() { return Link::current(); }
    static void settle(bool reached, const QString& address);
    static void recompute();
    static void armProbe();
};

// The master-till logic as the discovery takes it: the master's device id while this till is a
// slave and whether it is the master, both answered while the master is watched (`watch`; else ""
// and false).
TillDiscoveryInputs masterTillDiscoveryInputs();

// The master-till rule as the log uploads take it: a network gate is registered and
// `MasterPos::canSyncNow`; passes start again when `MasterPos::canSyncRx` turns true.
logupload::SyncReach masterSyncReach();

}  // namespace tabrune::till_sync
