#pragma once
// Back-office calls of a slave till carried by its master over the LAN. The slave side decides
// which calls go through the master and posts them to "/pos-sync/relay"; the master side
// carries the calls one at a time, in arrival order, and answers the back office's status and
// body.
//
// A call (with the slave's token in its headers) goes only to a master whose last answer was
// signed with this restaurant's key less than 20 s ago, and the relay's own answer must be
// signed as well. A relayed refusal (401-403, or errorCode "100") is never taken on the
// master's word: this till checks with the back office itself when it can, and otherwise the
// call ends as not sent, so nothing is wiped or logged out on a peer's say-so.

#include "core/network/master_relay_port.h"
#include "core/network/network_gate.h"
#include "core/network/relay_policy.h"
#include "core/reactive/observable.h"
#include "features/till_sync/till_discovery.h"

#include <QObject>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune::till_sync {

class MasterRelay final : public MasterRelayPort {
public:
    // The calls go to the master over `discovery`'s connections; once it is gone none is relayed.
    explicit MasterRelay(TillDiscoveryService* discovery) : discovery_(discovery) {}

    static bool isRelayable(const QString& url, const QString& apiBase);
    static bool isRelayable(const QString& url);

    bool mustUseMaster(const QString& url) const override;
    bool wouldRelay(const QString& url) const override;
    QCoro::Task<RelayOutcome> tryRelay(QString method, QString url, HeaderList headers, QByteArray body) override;
    bool reachesMaster() const override;

    // Runs `operation` with its back-office calls sent straight to the back office, never
    // through the master (the floor plan's reloads).
    template <class T>
    static QCoro::Task<T> direct(std::function<QCoro::Task<T>()> operation)
    {
        return RelayPolicy::direct<T>(std::move(operation));
    }

    // True on a slave whose master answers but cannot carry calls now while this till could
    // call the back office itself: its reads then go direct.
    static bool readsGoDirect() { return RelayPolicy::readsGoDirect(); }
    // Runs a read of the back office: direct when `readsGoDirect`, else as any call (through
    // the master on a slave that reaches it).
    template <class T>
    static QCoro::Task<T> read(std::function<QCoro::Task<T>()> operation)
    {
        return RelayPolicy::read<T>(std::move(operation));
    }
    // Runs a payment call (card transactions, refunds): a read that goes out also while the till
    // is switched Offline.
    template <class T>
    static QCoro::Task<T> payment(std::function<QCoro::Task<T>()> operation)
    {
        return RelayPolicy::payment<T>(std::move(operation));
    }
    // Whether a read may reach the back office now: the gate's check, or on a slave whose
    // master answers, this till's own direct check.
    static QCoro::Task<bool> canRead() { return RelayPolicy::canRead(); }

    // Master side: queue and carry one relayed call; none when it cannot be carried.
    static QCoro::Task<std::optional<nlohmann::ordered_json>> carry(nlohmann::ordered_json request);
    static Observable<int>& queueLength();

    static constexpr qint64 kRelayTimeoutMs = 60'000;
    static constexpr qint64 kQueueExpiryMs = 20'000;
    static constexpr qint64 kBackOfficeTimeoutMs = 25'000;

private:
    static QCoro::Task<std::optional<nlohmann::ordered_json>> carryNow(nlohmann::ordered_json request);

    QPointer<TillDiscoveryService> discovery_;
};

// Serialises the master's carried calls.
class RelayQueueGate : public QObject {
    Q_OBJECT
public:
    QCoro::Task<> acquire();
    void release();

signals:
    void released();

private:
    bool busy_ = false;
};

}  // namespace tabrune::till_sync
