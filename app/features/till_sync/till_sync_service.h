#pragma once
// The change exchange between the tills of one store. `TillSyncService` pushes a changed order
// to the tills that need it and answers catch-up requests with a change set; `TillSyncInbox`
// stores what other tills send, one change after another.
//
// The catch-up cursor is this till's own change sequence (the order store numbers every local
// change), never a clock: a till asks another for "changes after sequence N" of that till, and
// keeps the sequence the other till answered as "now".

#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "features/till_sync/master_relay.h"
#include "features/till_sync/till_discovery.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tabrune {
class DatabaseHelper;
class OrderDownSyncQueue;
}

namespace tabrune::till_sync {

// What the exchange needs of the local order store (wired to the order repositories).
class TillOrderStore {
public:
    virtual ~TillOrderStore() = default;
    struct Page {
        std::vector<nlohmann::ordered_json> orders;  // order payloads changed after the cursor
        qint64 sequence = 0;                          // the store's change sequence now
        bool cut = false;  // the build took its time budget: later changes were left for the next set
    };
    // The order payload of a local order (its placed lines), or none.
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> orderPayload(QString localOrderId) = 0;
    virtual QCoro::Task<Page> changedSince(qint64 sequence) = 0;
    // Stores another till's copy of an order; false when it could not be stored.
    virtual QCoro::Task<bool> applyOrder(nlohmann::ordered_json payload, QString fromTill) = 0;
    // What another till's report that it finished an order did to the copy held here.
    enum class FinishTaken { unchanged, removed, finishedForUpload };
    // Another till finished the order with `status` at `finishedAtMs` (0: it does not say). The
    // open copy here goes, unless it changed here after that time or holds a line placed here
    // that the back office never numbered: then it stays as it is. A copy holding a payment
    // taken here that the back office has not got takes the finished status instead and waits
    // for its upload with that payment: it neither stays open nor loses the payment.
    virtual QCoro::Task<FinishTaken> takeFinish(QString localOrderId, QString status, qint64 finishedAtMs) = 0;
    // Of these local order ids, those held here (a store that cannot tell answers all of them).
    virtual QCoro::Task<QSet<QString>> heldAmong(QStringList localOrderIds)
    {
        co_return QSet<QString>(localOrderIds.begin(), localOrderIds.end());
    }
};

// The statuses an order ends in: delivered or cancelled by anyone.
const QStringList& terminalStatuses();
bool isTerminalStatus(const QString& status);

class TillSyncInbox : public QObject {
    Q_OBJECT
public:
    // Order work (a copy, a finished list) runs on `downloads`, the queue of the order downloads
    // from the back office, so a copy of the back office's fetched before another till's finish
    // is never stored after it (none: no order downloads run here, the work runs at once).
    explicit TillSyncInbox(TillOrderStore& store, OrderDownSyncQueue* downloads = nullptr);

    // Where received customers and accounts are stored (none: the till's own database).
    DatabaseHelper* database = nullptr;

    // Items of a known kind ("order", "customers", "accounts") taken, and who sent the last.
    Observable<int> receivedFromTills{0};
    Observable<QString> lastSender;

    // Stores one change (serially, after the ones before it); false on a change it refused or
    // could not store. A kind it does not know is passed over (true).
    QCoro::Task<bool> receive(QString fromName, QString id, QString kind, nlohmann::ordered_json payload);
    // The orders another till reports finished ({"localOrderId", "status", "at"} each): each is
    // remembered, and the store takes each finish (`TillOrderStore::takeFinish`). An order kept
    // is no failure; false only on an error.
    QCoro::Task<bool> receiveFinished(nlohmann::ordered_json entries, QString fromName);
    // Logout or full reset: the changes queued and not started yet are dropped (their result is
    // false); one being applied finishes. A pending screen refresh is dropped too.
    void reset();
    // (Re)starts the pause after which the open screens show what was stored here: one refresh
    // 400 ms after the last order stored or removed, however many came in between.
    void scheduleRefresh();
    static constexpr qint64 kRefreshPauseMs = 400;

signals:
    // The open screens reload the tables and an open cart among `localOrderIds` (the orders
    // stored or removed since the last refresh).
    void refreshScreens(const QStringList& localOrderIds);
    // An order from another till was stored or removed here (the home screen refreshes).
    void orderUpdated(const QString& localOrderId);
    // Customers or accounts from another till were stored here.
    void customersUpdated();
    void accountsUpdated();

private:
    QCoro::Task<bool> serially(QString fromName, QString id, QString kind, nlohmann::ordered_json payload);
    QCoro::Task<bool> apply(QString fromName, QString id, QString kind, nlohmann::ordered_json payload);
    // A finished list, on the queue of the order downloads: true once handled; throws on an error.
    QCoro::Task<bool> applyFinishedList(nlohmann::ordered_json entries, QString fromName);
    // One entry of a finished list, already remembered.
    QCoro::Task<> applyFinished(nlohmann::ordered_json entry);
    QCoro::Task<> refreshAfterPause(quint64 refreshGeneration);
    // Runs `work` on the queue of the order downloads under `label`: its answer, or its failure
    // thrown here; false when the queue was cleared before its turn (the work did not run).
    QCoro::Task<bool> inDownSyncQueue(QString label, std::function<QCoro::Task<bool>()> work);
    TillOrderStore& store_;
    OrderDownSyncQueue* downloads_;
    RelayQueueGate gate_;
    int generation_ = 0;
    quint64 refreshGeneration_ = 0;
    QStringList changedSinceRefresh_;
};

class TillSyncService : public QObject {
    Q_OBJECT
public:
    // The changes go to, and are fetched from, the tills `discovery` finds (none: no till is
    // reached).
    TillSyncService(TillOrderStore& store, TillSyncInbox& inbox, TillDiscoveryService* discovery)
        : store_(store), inbox_(inbox), discovery_(discovery)
    {
    }
    // Where what the other tills push is received (the LAN server hands it there).
    TillSyncInbox& inbox() const { return inbox_; }
    TillDiscoveryService* discovery() const { return discovery_; }

    Observable<int> sentToTills{0};
    // Where this till's customers and accounts are read (none: the till's own database).
    DatabaseHelper* database = nullptr;

    // Pushes the order to the tills of the audience, after the customers this till has not
    // passed on yet; completes when every post ended. The number of tills that took the order.
    QCoro::Task<int> orderChanged(QString localOrderId);
    // The accounts changed here: pushed 1 s after the last call (calls in between join it).
    void accountsChanged();
    // The customers and accounts a push or a change set carries (none / empty when nothing).
    QCoro::Task<std::optional<nlohmann::ordered_json>> pendingCustomers();
    QCoro::Task<nlohmann::ordered_json> pendingAccounts();
    // Logout or full reset: cursors forgotten, a pending account push dropped.
    void reset();
    // The change set after `since` (this till's sequence).
    QCoro::Task<nlohmann::ordered_json> buildChanges(qint64 since);
    // Fetches and stores the changes of one till after the cursor kept for it.
    QCoro::Task<bool> catchUpFrom(NearbyTill till);
    // On the master: passes a slave's change on to the other tills.
    void forwardFromTill(QString kind, QString id, nlohmann::ordered_json payload, QString senderDeviceId);
    // On the master: a realtime event of the back office to every till `discovery` found, at once
    // ("/pos-sync/event"; only its slaves take it). Completes when every post ended; the number
    // of tills that took it.
    static QCoro::Task<int> forwardEventToTills(TillDiscoveryService* discovery, nlohmann::ordered_json event);

    std::vector<NearbyTill> audience(const QString& except = {}, bool hub = false) const;
    qint64 cursorFor(const QString& tillKey) const;

    static constexpr qint64 kPushTimeoutMs = 6000;
    static constexpr qint64 kEventTimeoutMs = 6000;
    static constexpr qint64 kCatchUpTimeoutMs = 30000;
    static constexpr int kMaxOrdersPerSet = 500;
    // A change set stops taking orders once building it has taken this long, so that it reaches
    // the asker well within its time-out: a set the asker has given up on would be built again
    // at every retry and never be read.
    static constexpr qint64 kBuildBudgetMs = kCatchUpTimeoutMs / 3;
    // The sets one catch-up takes one after the other while the answer says more follow.
    static constexpr int kMaxSetsPerCatchUp = 200;
    static constexpr qint64 kAccountsDebounceMs = 1000;

private:
    QCoro::Task<int> push(std::vector<NearbyTill> tills, QString kind, QString id, nlohmann::ordered_json payload);
    QCoro::Task<> pushAccounts();
    std::map<QString, qint64>& cursors() const;
    void saveCursors() const;

    TillOrderStore& store_;
    TillSyncInbox& inbox_;
    TillDiscoveryService* discovery_;
    mutable std::optional<std::map<QString, qint64>> cursors_;
    std::set<QString> pulling_;
    std::unique_ptr<ClockTimer> accountsDebounce_;
};

}  // namespace tabrune::till_sync
