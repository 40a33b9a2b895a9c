#pragma once
// The change exchange between the tills of one store. `TillSyncService` pushes a changed order
// to the tills that need it and answers catch-up requests with a change set; `TillSyncInbox`
// stores what other tills send, one change after another.
//
// The catch-up cursor is this till's own change sequence (the order store numbers every local
// change), never a clock: a till asks another for "changes after sequence N" of that till, and
// keeps the sequence the other till answered as "now".

#include "core/reactive/observable.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/till_discovery.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tabrune::till_sync {

// What the exchange needs of the local order store (wired to the order repositories).
class TillOrderStore {
public:
    virtual ~TillOrderStore() = default;
    struct Page {
        std::vector<nlohmann::ordered_json> orders;  // order payloads changed after the cursor
        qint64 sequence = 0;                          // the store's change sequence now
    };
    // The order payload of a local order (its placed lines), or none.
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> orderPayload(QString localOrderId) = 0;
    virtual QCoro::Task<Page> changedSince(qint64 sequence) = 0;
    // Stores another till's copy of an order; false when it could not be stored.
    virtual QCoro::Task<bool> applyOrder(nlohmann::ordered_json payload, QString fromTill) = 0;
    // A payment taken on this till for that order that the back office has not received yet.
    virtual QCoro::Task<bool> hasUnsentPayment(QString localOrderId) = 0;
    // Removes an order that another till finished.
    virtual QCoro::Task<bool> removeFinished(QString localOrderId) = 0;
};

bool isTerminalStatus(const QString& status);

class TillSyncInbox : public QObject {
    Q_OBJECT
public:
    explicit TillSyncInbox(TillOrderStore& store) : store_(store) {}
    static TillSyncInbox* instance();

    // Stores one change (serially, after the ones before it); false on a change it refused.
    QCoro::Task<bool> receive(QString fromName, QString id, QString kind, nlohmann::ordered_json payload);

signals:
    // An order from another till was stored or removed here (the home screen refreshes).
    void orderUpdated(const QString& localOrderId);

private:
    QCoro::Task<bool> apply(QString fromName, QString id, QString kind, nlohmann::ordered_json payload);
    TillOrderStore& store_;
    RelayQueueGate gate_;
};

class TillSyncService : public QObject {
    Q_OBJECT
public:
    TillSyncService(TillOrderStore& store, TillSyncInbox& inbox) : store_(store), inbox_(inbox) {}
    static TillSyncService* instance();

    Observable<int> sentToTills{0};

    // Pushes the order to the tills of the audience; completes when every post ended.
    QCoro::Task<int> orderChanged(QString localOrderId);
    // The change set after `since` (this till's sequence).
    QCoro::Task<nlohmann::ordered_json> buildChanges(qint64 since);
    // Fetches and stores the changes of one till after the cursor kept for it.
    QCoro::Task<bool> catchUpFrom(NearbyTill till);
    // On the master: passes a slave's change on to the other tills.
    void forwardFromTill(QString kind, QString id, nlohmann::ordered_json payload, QString senderDeviceId);
    // On the master: a realtime event of the back office to every discovered till at once
    // ("/pos-sync/event"; only its slaves take it). Completes when every post ended; the number
    // of tills that took it.
    static QCoro::Task<int> forwardEventToTills(nlohmann::ordered_json event);

    std::vector<NearbyTill> audience(const QString& except = {}, bool hub = false) const;
    qint64 cursorFor(const QString& tillKey) const;

    static constexpr qint64 kPushTimeoutMs = 6000;
    static constexpr qint64 kEventTimeoutMs = 6000;
    static constexpr qint64 kCatchUpTimeoutMs = 15000;
    static constexpr int kMaxOrdersPerSet = 500;

private:
    QCoro::Task<int> push(std::vector<NearbyTill> tills, QString kind, QString id, nlohmann::ordered_json payload);
    std::map<QString, qint64>& cursors() const;
    void saveCursors() const;

    TillOrderStore& store_;
    TillSyncInbox& inbox_;
    mutable std::optional<std::map<QString, qint64>> cursors_;
    std::set<QString> pulling_;
};

}  // namespace tabrune::till_sync
