#pragma once
// Brings changes made elsewhere (back office, other tills, kitchen) to this till. Events reach
// the one dispatcher `handleEventMessage` from the master till over the local network (source
// "master") and, where a platform delivers pushes, from the background push channel
// ("FCM-background"). A 30 s poll runs the order bulk sync and the table layout refresh.
//
// One instance for the whole process, built once by the start (`AppEntry::realtimeEvents`) and
// handed to what feeds it (the LAN server's master events, the reconnect catch-up) and what
// starts and stops it (the home screen, the reset). What the dispatcher does in other areas (screens, table
// and cart controllers, master till, account sync, printing) it reaches through hooks that the
// application entry and those areas set; an absent hook means that area is not present.

#include "core/lifecycle/scoped_link.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/realtime_messages.h"
#include "data/sync/server_order_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tabrune {

enum class AppLifecycleState { resumed, inactive, paused };

class RealtimeEventService : public QObject {
    Q_OBJECT
public:
    RealtimeEventService() = default;

    // What the events ask of the areas above the data layer; the start builds the `Link` with
    // them and owns it (a test builds its own). An unset one is skipped.
    struct Neighbours {
        std::function<void(const QString& name)> recordEvent;        // the event log
        std::function<bool()> isMaster;                               // this till is the master
        std::function<bool()> canSyncNow;                             // absent: the gate allows direct use
        std::function<void(const EventMap& event)> forwardToTills;   // the master forwards to the others
        std::function<void(const EventMap& packet)> applyMasterPos;  // {"masterPosDeviceId", "masterPosDeviceName"}
        std::function<void(const EventMap& event)> applyCustomerRequest;
        std::function<void()> markMenuSyncPending;
        std::function<void()> clearMenuSyncPending;
        std::function<void()> showSyncScreen;                        // replaces the whole stack
        // Shows the "Sync Device" prompt; true when the user chose "Sync".
        std::function<QCoro::Task<bool>()> askMenuUpdate;
        std::function<QCoro::Task<>()> refreshTableLayout;           // download the floors, rebuild home
        // Downloads one order and replaces (or deletes) the local copy; true when it did.
        std::function<QCoro::Task<bool>(QString serverOrderId)> forceOrderReplace;
        std::function<QCoro::Task<>()> refreshAfterForceOrder;
        std::function<QString()> restaurantUuid;
        std::function<void(const QString& restaurantUuid, const QMessage& message)> print;
        std::function<void(const AccountEventMessage& message)> accountEvent;
        std::function<bool()> hasNavigationContext;                  // absent: a navigator exists
        std::shared_ptr<ServerOrderStore> orderStore;                // absent: no order sync
    };
    using Link = ScopedLink<Neighbours>;

    static constexpr qint64 kPollMs = 30000;
    static constexpr qint64 kHoldMs = 3000;
    static constexpr qint64 kSuppressMs = 10000;
    static constexpr const char* kChannelName = "tabrune.fcm.background.events";

    void startListening(const QString& restaurantUuid);
    void stopListening();
    void onClose() { stopListening(); }
    bool listening() const { return pollTimer_ != nullptr; }

    // The one dispatcher. Never throws; bad input is reported and dropped.
    void handleEventMessage(const EventMap& event, const QString& source, bool deferred = false);
    void handleEventMessage(const QString& eventText, const QString& source, bool deferred = false);

    // ---- order down-sync (serial queue) ----
    // The one queue of order downloads; linked for the order down-sync while this service lives.
    OrderDownSyncQueue& orderDownloads() { return downloads_; }
    void enqueueFullOrderCatchUp(const QString& reason);
    void enqueueOrderBulkSync(const QString& source);
    QCoro::Task<> processOrderBulkSync();
    QCoro::Task<QStringList> liveOrdersMissingLocally(QStringList knownIds);
    // The live orders against what this till holds: those it lacks, and those it holds (by
    // back-office id) that the back office no longer lists as live; both leave out `knownIds`.
    // Both empty when the live list cannot be had.
    struct LiveComparison {
        QStringList missing;
        QStringList heldNotLive;
        std::optional<QSet<QString>> held;  // the back-office ids held here, when they were read
    };
    QCoro::Task<LiveComparison> compareWithLiveOrders(QStringList knownIds);
    // The back office's status of each of these orders, from their copies (those it returns).
    QCoro::Task<QList<QPair<QString, QString>>> statusesOf(QStringList backendIds);
    // One order as the back office's copy names it.
    struct ServerCopyStatus {
        QString backendId;
        QString localOrderId;
        QString status;
    };
    // The copies of these orders (those the back office returns), asked for a batch at a time;
    // nullopt when it did not answer.
    QCoro::Task<std::optional<QList<ServerCopyStatus>>> copyStatusesOf(QStringList backendIds);
    static constexpr qsizetype kCopiesPerAsk = 100;

    // ---- background push channel ----
    void didChangeAppLifecycleState(AppLifecycleState state);
    void replayBackgroundEvents();
    static QString backgroundBufferKey(const EventMap& event);
    // Runs where pushes arrive in the background: forwards the push's data fields to the
    // running application over the named channel. Never throws.
    static QCoro::Task<> recordBackgroundEvent(EventMap pushData);
    static std::optional<QString> messageTypeOf(const EventMap& pushData);
    static std::optional<EventMap> payloadOf(const EventMap& pushData);
    bool backgroundChannelOpen() const { return channelOpen_; }
    QStringList bufferedKeys() const;

    // Observable in tests.
    int heldCount() const { return static_cast<int>(held_.size()); }
    bool isHeld(const QString& key) const { return held_.count(key) > 0; }
    QSet<QString> pendingForceOrderIds() const { return pendingForceIds_; }
    bool layoutFetchRunning() const { return layoutFetchRunning_; }
    bool menuPromptOpen() const { return menuPromptOpen_; }

    // Tests: back to a fresh, idle service with no hooks.
    void resetForTests();

private:
    struct HandledEvent {
        QString source;
        qint64 atMs = 0;
    };

    void dispatch(const EventMap& event, const QString& source, bool deferred);
    void run(const EventMap& event, const QString& name, const QString& key, const QString& source,
             const std::optional<ForceOrderUpdatedMessage>& force, const std::optional<AccountEventMessage>& account);
    bool canSyncNow() const;
    bool hasNavigationContext() const;
    void markMenuSyncPending();
    void handlePrintPush(const EventMap& event, const QString& source);
    void onTableUpdated();
    QCoro::Task<> tableLayoutLoop();
    QCoro::Task<> processForceOrderUpdate(QString serverOrderId);
    // Throws what showing the prompt threw (the open mark cleared); the `From` form ends there,
    // as the dispatcher ends an event that failed.
    QCoro::Task<> promptMenuUpdate();
    QCoro::Task<> promptMenuUpdateFrom(QString source);
    void armPoll();
    void pollTick();
    void openBackgroundEventChannel();
    void closeBackgroundEventChannel();
    void onBackgroundEnvelope(const QString& envelope);
    void bufferBackgroundEvent(const EventMap& event);
    void noteDropped(const QString& what);
    void rememberCopiesRead(const QStringList& backendIds);

    static const Neighbours& neighbours() { return Link::current(); }
    OrderDownSyncQueue downloads_;
    // The queue's generation in which a bulk sync is queued and has not begun: a clear of the
    // queue, whoever asks for it, drops that one and so ends the wait.
    std::optional<int> bulkSyncWaitingIn_;
    OrderDownSyncQueue::Link downloadsLink_{&downloads_};
    std::unique_ptr<ClockTimer> pollTimer_;
    bool observing_ = false;
    QMetaObject::Connection lifecycleConnection_;
    bool foreground_ = true;
    std::map<QString, HandledEvent> handled_;
    std::map<QString, std::unique_ptr<ClockTimer>> held_;
    QSet<QString> pendingForceIds_;
    bool layoutFetchRunning_ = false;
    bool layoutFetchAgain_ = false;
    bool menuPromptOpen_ = false;
    bool channelOpen_ = false;
    QList<EventMap> backgroundBuffer_;
    // Server ids of closed orders whose copy was already read for the till's own order id (an
    // order another till uploaded only once finished); bounded.
    QSet<QString> closedCopiesRead_;
};

// The named in-process channel between the background push handler and the running
// application. Sending finds the receiver by name; a name nobody registered drops the text.
class BackgroundEventChannel {
public:
    using Receiver = std::function<void(const QString& envelope)>;
    // Registers `receiver` under `name`, replacing an earlier mapping. The receiver runs on the
    // thread of `context`.
    static void registerPort(const QString& name, QObject* context, Receiver receiver);
    static void removeMapping(const QString& name);
    static bool isRegistered(const QString& name);
    // False when no port is registered under `name`.
    static bool send(const QString& name, const QString& envelope);
};

}  // namespace tabrune
