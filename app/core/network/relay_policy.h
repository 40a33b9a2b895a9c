#pragma once
// Which road a back-office call takes. A slave till sends through its master when the master
// relays the address; a call that belongs to the master but cannot go through it is not sent;
// everything else goes direct once the network gate lets it.

#include "core/network/http_exchange.h"
#include "core/network/master_relay_port.h"
#include "core/network/network_gate.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

#include <memory>
#include <optional>

namespace tabrune {

class RelayPolicy {
public:
    enum class Road { Offline, Direct, Master };

    // `ignoreSwitch`: the caller's switch-ignoring scope, taken when the call began;
    // `forcedDirect`: its direct scope, the same way.
    RelayPolicy(std::shared_ptr<MasterRelayPort> port, bool ignoreSwitch, bool forcedDirect = false);

    // Runs `body` with its back-office calls forced direct: none goes through the master, also
    // on a slave till. The flag holds while the body runs up to its first wait; a call started
    // in that stretch keeps it to its end.
    template <class T>
    static QCoro::Task<T> direct(std::function<QCoro::Task<T>()> body)
    {
        ++directDepth_;
        auto task = body();
        --directDepth_;
        co_return co_await std::move(task);
    }
    static bool forcedDirect() { return directDepth_ > 0 || directHolds_ > 0; }
    // While one lives, every back-office call started goes direct, across the waits of the flow
    // that holds it: a run of the data sync (its uploads and downloads never go through the
    // master, also on a slave till).
    class DirectHold {
    public:
        DirectHold() { ++directHolds_; }
        ~DirectHold() { --directHolds_; }
        DirectHold(const DirectHold&) = delete;
        DirectHold& operator=(const DirectHold&) = delete;
    };

    // True on a slave whose master answers but cannot carry calls now while this till could call
    // the back office itself: its reads then go direct.
    static bool readsGoDirect();
    // A read of the back office: direct when `readsGoDirect`, else as any call (through the
    // master on a slave that reaches it).
    template <class T>
    static QCoro::Task<T> read(std::function<QCoro::Task<T>()> operation)
    {
        if (readsGoDirect())
            return direct<T>(std::move(operation));
        return operation();
    }
    // A payment call: a read made even while the till is switched Offline, the switch ignored
    // also where it is decided whether the read goes direct.
    template <class T>
    static QCoro::Task<T> payment(std::function<QCoro::Task<T>()> operation)
    {
        std::function<QCoro::Task<T>()> asRead = [operation = std::move(operation)] { return read<T>(operation); };
        return NetworkGate::ignoringSwitch<T>(std::move(asRead));
    }
    // Whether a read may reach the back office now: the gate's check, or on a slave whose master
    // answers, this till's own direct check.
    static QCoro::Task<bool> canRead();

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
    bool forcedDirect_;
    static inline int directDepth_ = 0;
    static inline int directHolds_ = 0;
};

}  // namespace tabrune
