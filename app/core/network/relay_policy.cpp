/*
 * Settles a call's road before sending and, when the master gives no answer, whether it may still
 * go direct. For a call the port is asked first and the gate second, so one that must use the
 * master ends without a gate check, unless forced direct.
 */
#include "core/network/relay_policy.h"

#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"

namespace tabrune {

// A null port becomes a NoMasterRelay, so `port_` is used below without a check.
RelayPolicy::RelayPolicy(std::shared_ptr<MasterRelayPort> port, bool ignoreSwitch, bool forcedDirect)
    : port_(port ? std::move(port) : std::make_shared<NoMasterRelay>()), ignoreSwitch_(ignoreSwitch), forcedDirect_(forcedDirect)
{
}

bool RelayPolicy::readsGoDirect()
{
    return NetworkingManager::relay().reachesMaster() && !NetworkGate::allows() && NetworkGate::allowsDirect();
}

QCoro::Task<bool> RelayPolicy::canRead()
{
    if (co_await NetworkGate::check())
        co_return true;
    if (NetworkingManager::relay().reachesMaster())
        co_return co_await NetworkGate::checkDirect();
    co_return false;
}

QCoro::Task<RelayPolicy::Road> RelayPolicy::chooseRoad(QString url) const
{
    // The port stays with this call even if the relay is replaced meanwhile.
    const std::shared_ptr<MasterRelayPort> port = port_;
    // Comes before `mustUseMaster`: an address for which both hold goes to Master, while the
    // reverse order would end it as Offline.
    if (!forcedDirect_ && port->wouldRelay(url))
        co_return Road::Master;
    if (!forcedDirect_ && port->mustUseMaster(url))
        co_return Road::Offline;
    const bool open = co_await NetworkGate::checkDirect(ignoreSwitch_);
    co_return open ? Road::Direct : Road::Offline;
}

QCoro::Task<RelayPolicy::MasterAttempt> RelayPolicy::tryMaster(QString method, QString url, HeaderList headers,
                                                               QByteArray payload) const
{
    const std::shared_ptr<MasterRelayPort> port = port_;
    // Copied so that nothing after the wait reads this object.
    const bool ignoreSwitch = ignoreSwitch_;
    const RelayOutcome outcome = co_await port->tryRelay(method, url, std::move(headers), std::move(payload));
    MasterAttempt attempt;
    if (outcome.answer) {
        attempt.answer = outcome.answer;
        co_return attempt;
    }
    // Asked after the wait, when the port's view may have changed: `directAllowed` true with
    // `mustUseMaster` true leaves `goDirect` false.
    bool direct = outcome.directAllowed && !port->mustUseMaster(url);
    if (direct)
        direct = co_await NetworkGate::checkDirect(ignoreSwitch);
    attempt.goDirect = direct;
    co_return attempt;
}

}  // namespace tabrune
