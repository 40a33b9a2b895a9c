#pragma once
// Which road a back-office call takes. A slave till sends through its master when the master
// relays the address; a call that belongs to the master but cannot go through it is not sent;
// everything else goes direct once the network gate lets it.

#include "core/network/http_exchange.h"
#include "core/network/master_relay_port.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tabrune {

class RelayPolicy {
public:
    enum class Road { Offline, Direct, Master };

    // `ignoreSwitch`: the caller's switch-ignoring scope, taken when the call began.
    RelayPolicy(std::shared_ptr<MasterRelayPort> port, bool ignoreSwitch);

    // Before anything is sent.
    QCoro::Task<Road> chooseRoad(QString url) const;

    // One attempt on the master road: the master's answer, or without one whether the call
    // may still go direct now (the master allows it, the call no longer belongs to the
    // master, and the gate lets it out). Neither: the call ends as offline.
    struct MasterAttempt {
        std::optional<RelayAnswer> answer;
        bool goDirect = false;
    };
    QCoro::Task<MasterAttempt> tryMaster(QString method, QString url, HeaderList headers, QByteArray payload) const;

private:
    std::shared_ptr<MasterRelayPort> port_;
    bool ignoreSwitch_;
};

}  // namespace tabrune
