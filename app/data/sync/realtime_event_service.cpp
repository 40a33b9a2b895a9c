/*
 * Takes events from pushes, from the master till and from the background channel, and turns them
 * into print jobs, menu prompts, layout refreshes and order downloads; a timer polls orders and
 * tables besides. Every event goes through dispatch, which filters it, passes it on to other
 * tills, and acts at once or holds it under a key so that a push of the same event wins. Order
 * work runs through the queue downloads_, where startListening puts the full catch-up ahead of the
 * polls. The hooks of neighbours() do the outside work; an unset hook skips its step or falls back
 * to a default.
 */
#include "data/sync/realtime_event_service.h"

#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"
#include "data/repositories/server_repositories.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/peer_json.h"
#include "core/settings/shared_pref.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>

namespace tabrune {

// The threshold is warning, so the debug lines below, dropped events included, stay silent until a
// logging rule switches this category on.
Q_LOGGING_CATEGORY(lcRealtime, "tabrune.realtime", QtWarningMsg)

namespace {

// The source name of events relayed by the master till; dispatch compares with it to refuse
// device-addressed events and to avoid relaying a relayed event again.
const QString kMaster = QStringLiteral("master");
// Must keep the "FCM" prefix: dispatch recognises a push by it, so a replayed background event
// runs without being held.
const QString kBackgroundSource = QStringLiteral("FCM-background");
// Upper bound of closedCopiesRead_, which would otherwise grow for as long as the till runs;
// rememberCopiesRead empties the set when it would pass this.
constexpr qsizetype kClosedCopiesReadLimit = 5000;
// Copies made here a little before their order's creation time on another till's clock are
// still named.
constexpr qint64 kCopySinceMarginMs = 60000;

// The statuses that end an order. Every other text, an unknown one included, counts as active in
// the bulk sync, so that order is downloaded rather than removed.
const QSet<QString>& closedStatuses()
{
    static const QSet<QString> s{QStringLiteral("Delivered"), QStringLiteral("CancelByPos"),
                                 QStringLiteral("CancelByRestaurant"), QStringLiteral("CancelByAdmin"),
                                 QStringLiteral("CancelByCustomer")};
    return s;
}

// Print and force-order events are meant for particular devices: dispatch neither relays them to
// other tills nor accepts them from the master.
bool isDeviceAddressed(const QString& name)
{
    return PushPrintMessage::isPrintType(name) || ForceOrderUpdatedMessage::isForceOrderType(name);
}

// The two menu events are the ones that leave a "menu sync pending" mark when they cannot be acted
// on now; other events leave none.
bool isMenuEvent(const QString& name)
{
    return name == QLatin1String("ForceMenuUpdated") || name == QLatin1String("RequestMenuUpdated");
}

// Customer requests are applied ahead of the network gate, and are not buffered while the app is
// in the background.
bool isCustomerRequestType(const QString& name)
{
    return name == QLatin1String("CustomerRequest") || name == QLatin1String("CustomerRequestUpdated");
}

// Runs a hook and reports what it throws under `source` instead of passing it on, so a failing
// hook does not stop the steps of dispatch that follow it. It covers the call itself only; a
// result is discarded.
template <class F>
void guarded(const char* source, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        AppErrors::report(e, QString::fromLatin1(source), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, QString::fromLatin1(source), ErrorSeverity::recoverable);
    }
}

// Ids arrive as text or as numbers and are compared as text: "4711" and 4711 both give 4711, null
// gives an empty string.
QString idText(const EventMap& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return {};
    return QString::fromStdString(v.dump());
}

// The body that asks the back office for the copies of these orders.
EventMap orderIdsBody(const QStringList& ids)
{
    // For the ids 12 and 15 the body is {"orderIds":["12","15"]}; the array is created first, so
    // an empty list still sends an array and not a missing field.
    EventMap body = EventMap::object();
    body["orderIds"] = EventMap::array();
    for (const QString& id : ids)
        body["orderIds"].push_back(id.toStdString());
    return body;
}

}  // namespace

void RealtimeEventService::resetForTests()
{
    // Clears the timers, held events and buffers; the flags below are outside what stopListening
    // resets, because a prompt or layout fetch under way clears its own.
    stopListening();
    downloads_.resetForTests();
    foreground_ = true;
    layoutFetchRunning_ = false;
    layoutFetchAgain_ = false;
    menuPromptOpen_ = false;
    closedCopiesRead_.clear();
}

void RealtimeEventService::noteDropped(const QString& what)
{
    // Input that cannot be handled is dropped with a debug line: a peer's or the back office's
    // malformed event is no failure of the till.
    qCDebug(lcRealtime).noquote() << what;
}

// ---- listening ----

void RealtimeEventService::startListening(const QString& restaurantUuid)
{
    qCDebug(lcRealtime).noquote() << "Realtime listener for restaurant " + restaurantUuid +
                                         ": polling every 30 s for OrderUpdated and TableUpdated; ForceOrderUpdated, "
                                         "ForceMenuUpdated, RequestMenuUpdated, PrintKot/PrintBot and AccountEvent "
                                         "arrive only by push.";
    // Dropping the old timer first keeps a second call from leaving two polls running.
    pollTimer_.reset();
    // Queued before the timer is armed, so the sync from the beginning stands in the queue ahead
    // of the first polled one.
    enqueueFullOrderCatchUp(QStringLiteral("desktop-start"));
    armPoll();
    openBackgroundEventChannel();
    // The channel and this connection survive a repeated startListening; without the flag every
    // call would add a connection and each state change would be handled several times.
    if (!observing_) {
        observing_ = true;
        // With a plain QCoreApplication the cast gives null: no state changes arrive and
        // foreground_ keeps its value.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            lifecycleConnection_ = connect(app, &QGuiApplication::applicationStateChanged, this,
                                           [this](Qt::ApplicationState state) {
                                               // Hidden and suspended both become paused. For the
                                               // buffer only the difference between resumed and the
                                               // rest counts.
                                               didChangeAppLifecycleState(
                                                   state == Qt::ApplicationActive     ? AppLifecycleState::resumed
                                                   : state == Qt::ApplicationInactive ? AppLifecycleState::inactive
                                                                                      : AppLifecycleState::paused);
                                           });
        }
    }
}

void RealtimeEventService::armPoll()
{
    // Each timer is armed for one tick and pollTick arms the next, so assigning here replaces the
    // handle of the tick before.
    pollTimer_ = Clock::instance().startTimer(kPollMs, [this] { pollTick(); });
}

void RealtimeEventService::pollTick()
{
    armPoll();  // the next tick first: the work below must not delay it
    // The poll stands in for the two events whose content is not needed, OrderUpdated and
    // TableUpdated. It calls their handlers directly, past the gate, the suppression and the hold
    // of dispatch.
    enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    onTableUpdated();
}

void RealtimeEventService::stopListening()
{
    qCDebug(lcRealtime) << "Stopping realtime listener";
    pollTimer_.reset();
    // This also empties the background buffer, so events waiting for the foreground are not
    // replayed after a stop.
    closeBackgroundEventChannel();
    if (observing_) {
        observing_ = false;
        disconnect(lifecycleConnection_);
    }
    held_.clear();  // destroying a timer cancels it
    // Without the old entries, an event that comes again right after a restart is handled and not
    // taken for a repeat.
    handled_.clear();
    downloads_.clear();  // a bulk sync that was waiting is skipped with the others
    // Cleared together with the queue: an id left here after its job was skipped would block every
    // later force update of that order.
    pendingForceIds_.clear();
}

// ---- the dispatcher ----

void RealtimeEventService::handleEventMessage(const QString& eventText, const QString& source, bool deferred)
{
    // The text form of an event: parsed under the peer limits, then handed to the overload for
    // maps. Text that is too long, too deep or not an object ends here with a debug line.
    const auto parsed = readPeerJson(eventText.toUtf8());
    if (!parsed || !parsed->is_object()) {
        noteDropped(QStringLiteral("Failed to handle message from ") + source + QStringLiteral(": not a JSON object"));
        return;
    }
    handleEventMessage(*parsed, source, deferred);
}

// The outer barrier for one event: whatever dispatch throws, such as a JSON type error from an odd
// field, costs this event only and never reaches the caller.
void RealtimeEventService::handleEventMessage(const EventMap& event, const QString& source, bool deferred)
{
    try {
        dispatch(event, source, deferred);
    } catch (const std::exception& e) {
        noteDropped(QStringLiteral("Failed to handle message from ") + source + QStringLiteral(": ") +
                       QString::fromUtf8(e.what()));
    } catch (...) {
        noteDropped(QStringLiteral("Failed to handle message from ") + source);
    }
}

// The hook, when set, decides alone and may answer yes while the till has no direct access to the
// back office; that is why dispatch asks the network gate once more for menu events.
bool RealtimeEventService::canSyncNow() const
{
    return neighbours().canSyncNow ? neighbours().canSyncNow() : NetworkGate::allowsDirect();
}

// Prompts, layout fetches and the bulk sync need a running user interface; without the hook, an
// existing Navigator stands for it.
bool RealtimeEventService::hasNavigationContext() const
{
    return neighbours().hasNavigationContext ? neighbours().hasNavigationContext() : Navigator::instance() != nullptr;
}

// Remembers that a menu update is still to be done, for the cases where it is refused, cannot be
// shown or cannot be fetched now. Without the hook nothing is remembered.
void RealtimeEventService::markMenuSyncPending()
{
    if (neighbours().markMenuSyncPending)
        guarded("RealtimeEventService.markMenuSyncPending", [this] { neighbours().markMenuSyncPending(); });
}

// The order of the steps matters: an event is logged and relayed before this till judges whether
// it can act on it, and the repeat check comes after parsing because it needs the key. An event
// whose hold ran out passes all steps again, so the session and the gate are judged as they stand
// then, not as they stood on arrival.
void RealtimeEventService::dispatch(const EventMap& event, const QString& source, bool deferred)
{
    // 1. A map, and the time.
    if (!event.is_object()) {
        // The map overload is also called directly, without the check that the text overload
        // makes.
        noteDropped(QStringLiteral("Failed to handle message from ") + source + QStringLiteral(": not a JSON object"));
        return;
    }
    const qint64 now = Clock::instance().nowMs();

    // 2. The name.
    if (!event.contains("message"))
        return;
    // A map without "message" has been left silently just above; a name that is present but not a
    // text gets a debug line.
    if (!event["message"].is_string()) {
        noteDropped(QStringLiteral("Event from ") + source + QStringLiteral(" whose \"message\" is not a text"));
        return;
    }
    const QString name = eventName(event);

    // 3. The event log.
    if (neighbours().recordEvent)
        guarded("RealtimeEventService.recordEvent", [&] { neighbours().recordEvent(name); });

    // 4-5. Roads through the master.
    const bool addressed = isDeviceAddressed(name);
    // Tested before the relay and before all handling: such an event also reaches this till by its
    // own push, and taking both could print a ticket twice.
    if (source == kMaster && addressed) {
        qCDebug(lcRealtime).noquote() << name + " ignored — device-addressed, taken from this till's own push";
        return;
    }
    // The master relays before it looks at its own session and gate, so the other tills get the
    // event even when the master itself can do nothing with it. Events that came from a master are
    // not sent on, which keeps them from circling.
    if (neighbours().isMaster && neighbours().forwardToTills && source != kMaster && !addressed && neighbours().isMaster())
        guarded("RealtimeEventService.forwardToTills", [&] { neighbours().forwardToTills(event); });

    // Read once for steps 6 and 7; run reads it again for the events that get that far.
    const bool provisioned = Session::instance().isFullyProvisioned();

    // 6. The master till changed.
    if (name == QLatin1String("MasterPosUpdated")) {
        // Handled ahead of the gate, so a new master is taken over even while the back office
        // cannot be reached.
        if (provisioned) {
            // Only these two fields go on, as texts; anything else in the event stays out of the
            // packet.
            EventMap packet = EventMap::object();
            packet["masterPosDeviceId"] = eventText(event, "masterPosDeviceId").toStdString();
            packet["masterPosDeviceName"] = eventText(event, "masterPosDeviceName").toStdString();
            if (neighbours().applyMasterPos)
                guarded("RealtimeEventService.applyMasterPos", [&] { neighbours().applyMasterPos(packet); });
        } else {
            qCDebug(lcRealtime) << "MasterPosUpdated ignored — user not logged in.";
        }
        return;
    }

    // 7. Customer requests.
    if (isCustomerRequestType(name)) {
        // Handed on with its whole map and without repeat suppression, so a request that arrives
        // twice reaches the hook twice.
        if (provisioned && neighbours().applyCustomerRequest)
            guarded("RealtimeEventService.applyCustomerRequest", [&] { neighbours().applyCustomerRequest(event); });
        return;
    }

    // 8-9. The back office cannot be reached now.
    if (!canSyncNow()) {
        // Only a menu event leaves a mark here. Order and table changes need none, since the next
        // poll reads the state of the back office anyway.
        qCDebug(lcRealtime).noquote() << name + " ignored — network gate closed";
        if (isMenuEvent(name))
            markMenuSyncPending();
        return;
    }
    // canSyncNow can be true through its hook although direct access is closed. That is enough for
    // the order events, but a menu event then becomes a pending mark.
    if (isMenuEvent(name) && !NetworkGate::allowsDirect()) {
        qCDebug(lcRealtime).noquote() << name + " ignored — this till is offline; Sync Device badged";
        markMenuSyncPending();
        return;
    }

    // 10. Handled at once.
    if (PushPrintMessage::isPrintType(name)) {
        // The three kinds of step 10 pass neither suppression nor hold: prints go straight to
        // their hook, while order and table events are merged by the queue and the layout loop.
        handlePrintPush(event, source);
        return;
    }
    if (name == QLatin1String("OrderUpdated")) {
        // The event's own content is not used; the sync asks the back office for everything that
        // changed.
        enqueueOrderBulkSync(source);
        return;
    }
    if (name == QLatin1String("TableUpdated")) {
        onTableUpdated();
        return;
    }

    // 11. Parsing and the key.
    std::optional<ForceOrderUpdatedMessage> force;
    std::optional<AccountEventMessage> account;
    // The key decides what counts as the same event. Menu events and unknown names use the name
    // alone, so two menu updates close together are one; force and account events add their ids
    // below.
    QString key = name;
    if (ForceOrderUpdatedMessage::isForceOrderType(name)) {
        force = ForceOrderUpdatedMessage::tryParse(event);
        if (!force) {
            noteDropped(QStringLiteral("ForceOrderUpdated ignored — no usable orderId: ") +
                           QString::fromStdString(event.dump()));
            return;
        }
        // Checked before the key is built, so an event for another device neither occupies a place
        // in held_ nor suppresses a later one for this till.
        const QString mine = Session::instance().serverDeviceId;
        if (!force->appliesTo(mine)) {
            qCDebug(lcRealtime).noquote() << "ForceOrderUpdated for device '" + force->deviceId + "', this till is '" +
                                                 mine + "', skipping.";
            return;
        }
        // With the order in the key, ForceOrderUpdated:4711 does not suppress
        // ForceOrderUpdated:4712 arriving a moment later.
        key = name + QLatin1Char(':') + force->orderId;
    } else if (AccountEventMessage::isAccountEventType(name)) {
        account = AccountEventMessage::tryParse(event);
        if (!account) {
            noteDropped(QStringLiteral("AccountEvent ignored — no accountId: ") + QString::fromStdString(event.dump()));
            return;
        }
        // Time and status are part of the key: a second change of the same account has another key
        // and gets through, while the same change by a second road does not.
        key = name + QLatin1Char(':') + account->accountId + QLatin1Char(':') + account->updatedAt + QLatin1Char(':') +
              account->accountStatus;
    }

    // 12.1 Repeat suppression.
    if (auto it = handled_.find(key); it != handled_.end() && now - it->second.atMs < kSuppressMs) {
        // The age is counted from the first handling, because this return comes before the entry
        // is written; a stream of repeats therefore cannot extend the suppression. It also stops a
        // deferred event whose push was handled during the hold.
        qCDebug(lcRealtime).noquote() << "Skipping '" + name + "' from " + source + " — already handled from " +
                                             it->second.source + " " + QString::number(now - it->second.atMs) +
                                             "ms ago.";
        return;
    }

    // 12.2 A push, or an event whose hold ran out.
    const bool push = source.startsWith(QLatin1String("FCM"));
    if (push || deferred) {
        if (push) {
            if (auto held = held_.find(key); held != held_.end()) {
                // Erasing the handle cancels the timer, so the held copy does not run after the
                // push.
                held_.erase(held);
                qCDebug(lcRealtime).noquote() << "FCM claimed '" + name + "' — queued database event dropped.";
            }
        }
        // Written before run, so the event counts as handled even if run ignores it, for example
        // because nobody is logged in. A held event is not entered until its hold ends.
        handled_[key] = HandledEvent{source, now};
        // The division cuts to whole minutes: an entry aged 359999 ms gives 5 and stays, one aged
        // 360000 ms gives 6 and goes. Clearing old entries here keeps the map small without a
        // timer of its own.
        std::erase_if(handled_, [now](const auto& entry) { return (now - entry.second.atMs) / 60000 > 5; });
        run(event, name, key, source, force, account);
        return;
    }

    // 12.3 Hold it so that a push of the same event wins.
    if (held_.count(key)) {
        // The first copy keeps its timer and its content. Restarting the hold for each repeat
        // could put the event off without end.
        qCDebug(lcRealtime).noquote() << "'" + name + "' from " + source + " already queued behind FCM.";
        return;
    }
    qCDebug(lcRealtime).noquote() << "Holding '" + name + "' from " + source + " for " + QString::number(kHoldMs) +
                                         "ms in case FCM delivers it.";
    // A copy, because the caller's event is gone by the time the timer fires.
    const EventMap original = event;
    held_[key] = Clock::instance().startTimer(kHoldMs, [this, key, name, original, source] {
        // No entry means that a push claimed the event or listening stopped in the meantime, so
        // there is nothing left to do.
        auto it = held_.find(key);
        if (it == held_.end())
            return;
        // The timer's own handle goes last: it is running this callback.
        auto self = std::move(it->second);
        // The entry leaves the map before the event is handled, so the key is free for the next
        // hold.
        held_.erase(it);
        qCDebug(lcRealtime).noquote() << "FCM did not deliver '" + name + "' — falling back to " + source;
        // `deferred` is what carries the event past the hold this time; without it dispatch would
        // hold it again. The changed source, such as master-fallback, shows in the log which road
        // delivered it.
        handleEventMessage(original, source + QStringLiteral("-fallback"), true);
        // The queued call owns the handle until the event loop runs it, which is after this
        // callback has returned.
        QMetaObject::invokeMethod(this, [t = std::shared_ptr<ClockTimer>(std::move(self))] {}, Qt::QueuedConnection);
    });
}

// The end of the road for events that are neither suppressed nor held. `force` and `account` were
// parsed by dispatch and at most one of them is set; the name decides for the menu events.
void RealtimeEventService::run(const EventMap&, const QString& name, const QString&, const QString& source,
                               const std::optional<ForceOrderUpdatedMessage>& force,
                               const std::optional<AccountEventMessage>& account)
{
    const bool provisioned = Session::instance().isFullyProvisioned();
    // A parsed force or account event is known by that alone. Unknown names are reported before
    // the session is looked at, so the log names them also when nobody is logged in.
    const bool known = name == QLatin1String("ForceMenuUpdated") || name == QLatin1String("RequestMenuUpdated") ||
                       force || account;
    if (!known) {
        qCDebug(lcRealtime).noquote() << "Unknown message type received: " + name;
        return;
    }
    if (!provisioned) {
        qCDebug(lcRealtime).noquote() << name + " ignored — user not logged in.";
        return;
    }
    if (name == QLatin1String("ForceMenuUpdated")) {
        // The forced menu update opens the sync screen without asking, unlike RequestMenuUpdated
        // below.
        if (neighbours().showSyncScreen)
            guarded("RealtimeEventService.ForceMenuUpdated", [this] { neighbours().showSyncScreen(); });
    } else if (name == QLatin1String("RequestMenuUpdated")) {
        auto prompting = promptMenuUpdateFrom(source);  // not awaited: the prompt waits for the user
        Q_UNUSED(prompting);
    } else if (force) {
        qCDebug(lcRealtime).noquote() << "ForceOrderUpdated for " + force->orderId + " (" +
                                             (force->deviceId.isEmpty() ? QStringLiteral("<broadcast>") : force->deviceId) +
                                             ")";
        // Not awaited: a QCoro task starts at once and goes on by itself when the returned task is
        // dropped, so the dispatcher does not wait for the download.
        processForceOrderUpdate(force->orderId);
    } else if (account) {
        if (neighbours().accountEvent)
            guarded("RealtimeEventService.AccountEvent", [&] { neighbours().accountEvent(*account); });
    }
}

void RealtimeEventService::handlePrintPush(const EventMap& event, const QString&)
{
    // Prints only what is addressed to this till. The device id comes from the session here,
    // whereas recordBackgroundEvent makes the same test against the stored settings.
    const auto message = PushPrintMessage::tryParse(event);
    if (!message) {
        noteDropped(QStringLiteral("print push ignored — no usable orderId: ") + QString::fromStdString(event.dump()));
        return;
    }
    const QString mine = Session::instance().serverDeviceId;
    if (!message->isAddressedTo(mine)) {
        qCDebug(lcRealtime).noquote() << message->messageType + " for device '" + message->deviceId +
                                             "', not this till '" + mine + "', not printing.";
        return;
    }
    // Without the hook the restaurant stays empty and the message is still handed to print.
    const QString uuid = neighbours().restaurantUuid ? neighbours().restaurantUuid() : QString();
    if (neighbours().print)
        guarded("RealtimeEventService._handlePrintPush", [&] { neighbours().print(uuid, message->toQMessage()); });
}

// ---- table layout: one refresh at a time, at most one more after it ----

void RealtimeEventService::onTableUpdated()
{
    // However many events arrive during a fetch, they set one flag: five of them lead to one more
    // fetch, not five.
    if (layoutFetchRunning_) {
        layoutFetchAgain_ = true;
        qCDebug(lcRealtime) << "TableUpdated during a layout fetch — fetching again after it.";
        return;
    }
    // Set before the loop starts, because the loop runs at once up to its first wait and may
    // finish within this call.
    layoutFetchRunning_ = true;
    tableLayoutLoop();
}

QCoro::Task<> RealtimeEventService::tableLayoutLoop()
{
    try {
        do {
            // Cleared before the fetch, not after it: an event that arrives while the fetch waits
            // sets it again and causes another round, since the running fetch may have read the
            // older layout.
            layoutFetchAgain_ = false;
            if (!hasNavigationContext()) {
                qCDebug(lcRealtime) << "No context — the table layout cannot be fetched.";
            } else if (neighbours().refreshTableLayout) {
                // Caught inside the loop, so a failed fetch does not swallow the repeat that was
                // asked for during it.
                try {
                    auto refresh = neighbours().refreshTableLayout();
                    co_await std::move(refresh);
                } catch (const std::exception& e) {
                    AppErrors::report(e, QStringLiteral("RealtimeEventService.TableUpdated.fetch"),
                                      ErrorSeverity::recoverable);
                }
            }
        } while (layoutFetchAgain_);
    } catch (...) {
    }
    // Reached on every way out, the outer catch included. If the flag stayed set, onTableUpdated
    // would only note repeats and no layout would be fetched again.
    layoutFetchRunning_ = false;
}

// ---- one order replaced by force ----

QCoro::Task<> RealtimeEventService::processForceOrderUpdate(QString serverOrderId)
{
    // One waiting job per order is enough, since it fetches the order as it stands when its turn
    // comes. The id is taken by value because the caller's string need not outlive the first wait.
    if (pendingForceIds_.contains(serverOrderId)) {
        qCDebug(lcRealtime).noquote() << "ForceOrderUpdated for " + serverOrderId + " already queued — skipping.";
        co_return;
    }
    pendingForceIds_.insert(serverOrderId);
    OrderDownSyncQueue::Job job = [this, serverOrderId]() -> QCoro::Task<> {
        // Given free at the start of the job, not at its end: an update that arrives during the
        // download may concern a newer state and must be able to queue another job.
        pendingForceIds_.remove(serverOrderId);
        try {
            if (!neighbours().forceOrderReplace)
                co_return;
            auto replace = neighbours().forceOrderReplace(serverOrderId);
            const bool changed = co_await std::move(replace);
            // The screens are refreshed only when the replacement reports a change.
            if (changed && neighbours().refreshAfterForceOrder) {
                auto refresh = neighbours().refreshAfterForceOrder();
                co_await std::move(refresh);
            }
        } catch (const std::exception& e) {
            qCDebug(lcRealtime).noquote() << "ForceOrderUpdated failed for " + serverOrderId;
            // The exception ends here as a recoverable report, so it does not travel into the
            // queue or to the coroutine waiting for this job.
            AppErrors::report(e, QStringLiteral("RealtimeEventService._processForceOrderUpdate"),
                              ErrorSeverity::recoverable);
        }
    };
    auto queued = downloads_.run(QStringLiteral("ForceOrderUpdated ") + serverOrderId, std::move(job));
    co_await std::move(queued);
    pendingForceIds_.remove(serverOrderId);  // skipped by a clear: it never removed itself
}

// ---- the menu prompt: at most one at a time ----

QCoro::Task<> RealtimeEventService::promptMenuUpdateFrom(QString source)
{
    // The dispatcher has moved on by the time the prompt fails, so its own catch no longer
    // applies; the same debug lines are written here instead.
    try {
        co_await promptMenuUpdate();
    } catch (const std::exception& e) {
        noteDropped(QStringLiteral("Failed to handle message from ") + source + QStringLiteral(": ") +
                       QString::fromUtf8(e.what()));
    } catch (...) {
        noteDropped(QStringLiteral("Failed to handle message from ") + source);
    }
}

QCoro::Task<> RealtimeEventService::promptMenuUpdate()
{
    // The prompt stays open until the user answers, and RequestMenuUpdated may come again in that
    // time; without the flag prompts would pile up.
    if (menuPromptOpen_) {
        qCDebug(lcRealtime) << "Menu update prompt already open — ignoring repeat event.";
        co_return;
    }
    // Nobody can be asked, so the update is treated like a refused one: it stays marked as
    // pending.
    if (!hasNavigationContext() || !neighbours().askMenuUpdate) {
        qCDebug(lcRealtime) << "No context for the menu update prompt — flagging sync as pending.";
        markMenuSyncPending();
        co_return;
    }
    menuPromptOpen_ = true;
    bool accepted = false;
    try {
        auto ask = neighbours().askMenuUpdate();
        accepted = co_await std::move(ask);
    } catch (...) {
        // A prompt that could not be shown is the event's failure: it goes to the dispatcher.
        menuPromptOpen_ = false;
        // The flag is released first, otherwise one failed prompt would block all later ones;
        // promptMenuUpdateFrom catches what is thrown on.
        throw;
    }
    // Released before the answer is acted on, so a new request that arrives from here on gets its
    // own prompt.
    menuPromptOpen_ = false;
    if (accepted) {
        // The pending mark goes before the sync screen opens; each hook is guarded separately, so
        // a failure of the first does not keep the screen away.
        if (neighbours().clearMenuSyncPending)
            guarded("RealtimeEventService.clearMenuSyncPending", [this] { neighbours().clearMenuSyncPending(); });
        if (neighbours().showSyncScreen)
            guarded("RealtimeEventService.showSyncScreen", [this] { neighbours().showSyncScreen(); });
    } else {
        // A refusal is not forgotten: the mark keeps the update due.
        markMenuSyncPending();
    }
}

// ---- order down-sync ----

void RealtimeEventService::enqueueFullOrderCatchUp(const QString& reason)
{
    // Resets the cut-off to 0 and syncs, so the back office is asked from the beginning. It does
    // not set bulkSyncWaitingIn_, so an ordinary bulk sync can still be queued behind it.
    const QString label = QStringLiteral("Full order catch-up (") + reason + QLatin1Char(')');
    qCDebug(lcRealtime).noquote() << label + " — queued";
    downloads_.run(label, [this]() -> QCoro::Task<> {
        // The reset belongs inside the job: written when the job is queued, it could be
        // overwritten or used up by a sync still ahead in the queue.
        auto reset = SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("0"));
        const PrefResult written = co_await std::move(reset);
        // A failed write is reported but does not stop the job; the sync then works from the
        // cut-off that is still stored.
        if (!written.ok)
            AppErrors::report(written.error, {}, QStringLiteral("RealtimeEventService.enqueueFullOrderCatchUp"),
                              ErrorSeverity::recoverable);
        co_await processOrderBulkSync();
    });
}

void RealtimeEventService::enqueueOrderBulkSync(const QString& source)
{
    auto& queue = downloads_;
    // One bulk sync waiting is enough: it reads the back office as it stands when its turn
    // comes. A back office slower than the 30-second poll would otherwise have one more queued
    // at every poll, and every order job behind them would wait longer and longer.
    if (bulkSyncWaitingIn_ == queue.generation()) {
        qCDebug(lcRealtime).noquote() << "Bulk order sync from " + source + " — one is already waiting";
        return;
    }
    qCDebug(lcRealtime).noquote() << "Bulk order sync from " + source + " — " + QString::number(queue.waiting()) +
                                         " ahead" + (queue.running() ? " + 1 running" : "");
    // The mark is the queue's generation and not a plain flag. If the queue is cleared while the
    // job waits, the job never runs to reset it, but the mark no longer fits a new generation and
    // so cannot block later syncs.
    bulkSyncWaitingIn_ = queue.generation();
    queue.run(QStringLiteral("OrderUpdated bulk sync"), [this]() -> QCoro::Task<> {
        bulkSyncWaitingIn_.reset();  // from here on, a change at the back office needs the next one
        co_await processOrderBulkSync();
    });
}

// Brings the local orders in line with the back office: reads the status map since the cut-off,
// compares with the live list, finds orders that ended elsewhere, closes those and downloads the
// active ones. Closing and downloading start only after the questions they rest on are answered;
// an early return leaves the rest to a later sync.
QCoro::Task<> RealtimeEventService::processOrderBulkSync()
{
    try {
        // Taken before the first request and handed to downloadAndStore at the end, so it lies
        // before any change made while this sync was asking.
        const qint64 startMs = Clock::instance().nowMs();
        if (!hasNavigationContext()) {
            qCDebug(lcRealtime) << "No context — the bulk order sync cannot run.";
            co_return;
        }
        // An own shared pointer, so the store lives through all the waits below even if the hook's
        // pointer is replaced meanwhile.
        std::shared_ptr<ServerOrderStore> store = neighbours().orderStore;
        if (!store) {
            qCDebug(lcRealtime) << "No order store — the bulk order sync cannot run.";
            co_return;
        }

        auto read = SharedPref::getSharedData(SharedPref::lastOrderDownSyncTimestamp());
        const PrefRead<QString> cutOffText = co_await std::move(read);
        // An empty or unreadable value counts as 0 and asks from the beginning, which is more work
        // but does not skip changes.
        bool numeric = false;
        qint64 cutOff = cutOffText.value.trimmed().toLongLong(&numeric);
        if (!numeric)
            cutOff = 0;

        auto statusCall = OrderSyncApi::getLiveOrderStatusMap(nullptr, cutOff);
        const ApiResponse statusMap = co_await std::move(statusCall);
        // Without the map nothing is known about closed orders, so the sync ends before it has
        // touched the local ones.
        if (statusMap.statusCode != 200 || !statusMap.data.is_object()) {
            qCDebug(lcRealtime).noquote() << "Live order status map API failed: " + statusMap.message;
            co_return;
        }

        // `closed` and `active` divide the orders by status; `all` also keeps ids whose status is
        // unusable, so the comparison below knows them and does not report them as missing.
        QList<QPair<QString, QString>> closed;
        QStringList active;
        QStringList all;
        for (const auto& [id, status] : statusMap.data.items()) {
            const QString orderId = QString::fromStdString(id);
            all << orderId;
            if (!status.is_string()) {
                noteDropped(QStringLiteral("Live order status of ") + orderId + QStringLiteral(" is not a text"));
                continue;
            }
            const QString text = QString::fromStdString(status.get<std::string>());
            if (closedStatuses().contains(text))
                closed.append({orderId.trimmed(), text});
            else
                active << orderId;
        }
        // Fills the gaps of the map: a live order that is neither held here nor named by the map
        // is downloaded too. If the live list cannot be had, the result is empty and the sync goes
        // on with the map alone.
        auto compareCall = compareWithLiveOrders(all);
        const LiveComparison live = co_await std::move(compareCall);
        active << live.missing;
        // Asked from the beginning, the map names the live orders only: an order another till
        // finished while this one was stopped is named by no map, now or later (their cut-off is
        // past its finish). Each order held here that the back office no longer counts as live
        // is asked for its copy, which says how it ended.
        QStringList endedAsk;
        if (cutOff <= 0 && !live.heldNotLive.isEmpty()) {
            // An order holding work of this till not yet sent (finished here and not yet
            // accepted, among others) is not asked for: the outbox sends it first.
            auto unsentCall = store->withUnsentWork(live.heldNotLive);
            // Say 15 and 19 are held here but not live, and 15 has an unsent payment: only 19 is
            // asked for, and if its copy says Delivered it joins `closed`.
            const QStringList unsent = co_await std::move(unsentCall);
            for (const QString& id : live.heldNotLive)
                if (!unsent.contains(id))
                    endedAsk << id;
        }
        if (!endedAsk.isEmpty()) {
            auto endedCall = statusesOf(endedAsk);
            // A failed request gives an empty list here, so no order is closed on a guess.
            const QList<QPair<QString, QString>> ended = co_await std::move(endedCall);
            for (const auto& [orderId, text] : ended) {
                // Not being in the live list is no proof of an end: an order whose copy still has
                // an open status is downloaded instead of closed.
                if (closedStatuses().contains(text))
                    closed.append({orderId, text});
                else if (!active.contains(orderId))
                    active << orderId;
            }
        }

        QSet<QString> held;
        if (live.held) {
            // The comparison has already read the local ids; they are read again only when the
            // live list failed and left this unset.
            held = *live.held;
        } else {
            auto heldCall = store->localBackendOrderIds();
            held = co_await std::move(heldCall);
        }

        // Asked from the beginning, the map names no closed order at all, so a copy held here
        // without a server id whose order another till finished and uploaded while this one was
        // stopped would stay open for good. The orders changed since the earliest of those
        // copies was made name it, whenever it was uploaded; of those, only the ones held here
        // by server id are closed by that id, the others only through their copies below.
        QList<QPair<QString, QString>> closedNotHeld;
        if (cutOff <= 0) {
            auto earliestCall = store->earliestCreatedWithoutBackendId();
            // No value means that no copy without a server id is held, so the second map is not
            // asked for.
            const std::optional<qint64> earliest = co_await std::move(earliestCall);
            if (earliest) {
                // At least 1, because 0 would ask from the beginning again, where closed orders
                // are not named. An earliest copy made at 1000000 asks from 940000; one made at
                // 30000 would give -30000 and asks from 1.
                auto sinceCall = OrderSyncApi::getLiveOrderStatusMap(nullptr, std::max<qint64>(1, *earliest - kCopySinceMarginMs));
                const ApiResponse since = co_await std::move(sinceCall);
                if (since.statusCode != 200 || !since.data.is_object()) {
                    // The cut-off stays at the beginning: the next sync asks again.
                    qCDebug(lcRealtime).noquote() << "Order status map since the earliest copy failed: " + since.message;
                    co_return;
                }
                // Orders already in `closed` are left out, so none is noted and deleted twice.
                QSet<QString> named;
                for (const auto& entry : closed)
                    named.insert(entry.first);
                for (const auto& [id, status] : since.data.items()) {
                    const QString orderId = QString::fromStdString(id).trimmed();
                    if (!status.is_string() || named.contains(orderId))
                        continue;
                    const QString text = QString::fromStdString(status.get<std::string>());
                    if (!closedStatuses().contains(text))
                        continue;
                    named.insert(orderId);
                    // A held server id can be closed by that id further down; an id not held here
                    // is only a lead to the till's own order id.
                    if (held.contains(orderId))
                        closed.append({orderId, text});
                    else
                        closedNotHeld.append({orderId, text});
                }
            }
        }

        // An order another till uploaded only once it was finished is held here as the copy that
        // till sent over the LAN, without a server id, so the map's server id names nothing here.
        // The back office's copy of a closed order this till does not hold by server id names the
        // till's own order id; each copy is read once.
        if (!closed.isEmpty() || !closedNotHeld.isEmpty()) {
            // Left out are orders held by server id, which need no copy, and those whose copy was
            // read before.
            QStringList unread;
            for (const auto& entry : closed + closedNotHeld)
                if (!held.contains(entry.first) && !closedCopiesRead_.contains(entry.first))
                    unread << entry.first;
            if (!unread.isEmpty()) {
                // Copies are whole orders and costly to fetch; when no local order lacks a server
                // id, none could match and they are not asked for.
                auto withoutCall = store->localOrdersWithoutBackendId();
                const QSet<QString> withoutId = co_await std::move(withoutCall);
                if (!withoutId.isEmpty()) {
                    auto copiesCall = copyStatusesOf(unread);
                    const std::optional<QList<ServerCopyStatus>> copies = co_await std::move(copiesCall);
                    if (!copies) {
                        // Asked again at the next sync: the cut-off stays where it is.
                        qCDebug(lcRealtime) << "Closed orders' copies unavailable — the bulk order sync ends here";
                        co_return;
                    }
                    // Remembered only once the answer is there, so a failed request is repeated at
                    // the next sync.
                    rememberCopiesRead(unread);
                    // A copy closes a local order only if it names a local id, that order is held
                    // here without a server id, and its status is a closing one. A copy with order
                    // 88, local id T2-17 and Delivered closes T2-17 if it is among those.
                    QList<QPair<QString, QString>> byLocalId;
                    for (const ServerCopyStatus& copy : *copies)
                        if (!copy.localOrderId.isEmpty() && withoutId.contains(copy.localOrderId) &&
                            closedStatuses().contains(copy.status))
                            byLocalId.append({copy.localOrderId, copy.status});
                    if (!byLocalId.isEmpty()) {
                        qCDebug(lcRealtime).noquote() << "Closing " + QString::number(byLocalId.size()) +
                                                             " orders held without a server id";
                        // The store itself picks out the orders that must stay and returns them,
                        // while the closing by server id below asks withUnsentWork first.
                        auto closing = store->closeByLocalIds(byLocalId);
                        const QStringList kept = co_await std::move(closing);
                        if (!kept.isEmpty())
                            AppErrors::report(QStringLiteral("Orders closed elsewhere kept, they hold unsent work: ") +
                                                  kept.join(QStringLiteral(", ")),
                                              {}, QStringLiteral("RealtimeEventService._processOrderBulkSync.keepUnsent"),
                                              ErrorSeverity::recoverable);
                    }
                }
            }
        }

        if (!closed.isEmpty()) {
            QStringList ids;
            for (const auto& entry : closed)
                ids << entry.first;
            // An order that still holds a payment or lines not yet uploaded stays: the outbox
            // sends it first.
            auto unsentCall = store->withUnsentWork(ids);
            const QStringList kept = co_await std::move(unsentCall);
            if (!kept.isEmpty())
                AppErrors::report(QStringLiteral("Orders closed elsewhere kept, they hold unsent work: ") +
                                      kept.join(QStringLiteral(", ")),
                                  {}, QStringLiteral("RealtimeEventService._processOrderBulkSync.keepUnsent"),
                                  ErrorSeverity::recoverable);
            // Two views of the same orders: pairs with the status for the note, bare ids for the
            // deletion.
            QList<QPair<QString, QString>> deleting;
            QStringList deleteIds;
            for (const auto& entry : closed)
                if (!kept.contains(entry.first)) {
                    deleting.append(entry);
                    deleteIds << entry.first;
                }
            if (!deleting.isEmpty()) {
                qCDebug(lcRealtime).noquote() << "Batch deleting " + QString::number(deleting.size()) +
                                                     " delivered/cancelled orders";
                // The close is noted, with its status, while the orders are still there;
                // deleteOrders gets only the ids and could not tell how they ended.
                auto note = store->noteRemoteClose(deleting);
                co_await std::move(note);
                auto remove = store->deleteOrders(deleteIds);
                co_await std::move(remove);
                rememberCopiesRead(deleteIds);  // gone from here: the map's next naming asks no copy
            }
        }

        if (!active.isEmpty()) {
            qCDebug(lcRealtime).noquote() << "Bulk order sync — " + QString::number(active.size()) +
                                                 " active orders to process";
            // Closed orders are dealt with before this, so a failing download does not hold back
            // their removal.
            auto download = store->downloadAndStore(active, orderIdsBody(active), startMs);
            co_await std::move(download);
        } else {
            qCDebug(lcRealtime) << "No active orders to sync";
        }

        // One refresh after both steps instead of one for each; it is left out when neither list
        // has an entry.
        if (!closed.isEmpty() || !active.isEmpty()) {
            auto refresh = store->refreshAfterSync();
            co_await std::move(refresh);
        }
    } catch (const std::exception& e) {
        qCDebug(lcRealtime) << "Bulk order sync failed: " << e.what();
        // Reported and not thrown on, so the queue can go on. Whatever was closed or stored before
        // the failure stays as it is.
        AppErrors::report(e, QStringLiteral("RealtimeEventService._processOrderBulkSync"), ErrorSeverity::recoverable);
    }
}

// Notes orders whose copy need not be fetched again. The bound is checked before inserting: 4990
// entries plus 20 new ones pass 5000, so the set is emptied and holds the 20. Forgetting costs
// only a repeated request.
void RealtimeEventService::rememberCopiesRead(const QStringList& backendIds)
{
    if (closedCopiesRead_.size() + backendIds.size() > kClosedCopiesReadLimit)
        closedCopiesRead_.clear();
    for (const QString& id : backendIds)
        closedCopiesRead_.insert(id);
}

// Gives just the missing ids of the comparison. An empty list can also mean that the live list was
// unavailable.
QCoro::Task<QStringList> RealtimeEventService::liveOrdersMissingLocally(QStringList knownIds)
{
    auto compare = compareWithLiveOrders(std::move(knownIds));
    const LiveComparison live = co_await std::move(compare);
    co_return live.missing;
}

// Pairs of server id and status for the copies the back office returned. A failure and an answer
// without copies both give an empty list, so a missing id must not be read as a closed order.
QCoro::Task<QList<QPair<QString, QString>>> RealtimeEventService::statusesOf(QStringList backendIds)
{
    QList<QPair<QString, QString>> out;
    auto call = copyStatusesOf(std::move(backendIds));
    const std::optional<QList<ServerCopyStatus>> copies = co_await std::move(call);
    if (copies)
        for (const ServerCopyStatus& copy : *copies)
            out.append({copy.backendId, copy.status});
    co_return out;
}

// None means that at least one batch failed, even if earlier ones were answered; an incomplete
// result would make the caller remember orders as read that never were.
QCoro::Task<std::optional<QList<RealtimeEventService::ServerCopyStatus>>> RealtimeEventService::copyStatusesOf(
    QStringList backendIds)
{
    QList<ServerCopyStatus> out;
    try {
        // mid cuts the last batch to what is left: with a batch size of 50, 120 ids would be asked
        // for as 50, 50 and 20.
        for (qsizetype from = 0; from < backendIds.size(); from += kCopiesPerAsk) {
            // Copies are whole orders: a batch at a time keeps each answer small.
            const QStringList batch = backendIds.mid(from, kCopiesPerAsk);
            auto call = OrderSyncApi::getOrdersForDownSync(nullptr, orderIdsBody(batch));
            const ApiResponse answer = co_await std::move(call);
            if (answer.statusCode != 200 || !answer.data.is_array()) {
                qCDebug(lcRealtime).noquote() << "Order copies unavailable (" + answer.message + ")";
                co_return std::nullopt;
            }
            const QSet<QString> asked(batch.begin(), batch.end());
            for (const EventMap& copy : answer.data) {
                // The fields are tested before they are read, because operator[] on a constant
                // JSON object requires the key to exist. A copy without an id or a text status is
                // passed over, and the others still count.
                if (!copy.is_object() || !copy.contains("orderId") || !copy.contains("orderStatus") ||
                    !copy["orderStatus"].is_string())
                    continue;
                const QString id = idText(copy["orderId"]).trimmed();
                if (!asked.contains(id))
                    continue;  // never one this till did not ask for
                // An empty local id is a valid result: the status can still be used by server id,
                // while the matching by local id skips it.
                const QString localId = copy.contains("localOrderId") ? idText(copy["localOrderId"]).trimmed() : QString();
                out.append({id, localId, QString::fromStdString(copy["orderStatus"].get<std::string>())});
            }
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("RealtimeEventService.statusesOf"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    co_return out;
}

// Compares the live list with the orders held here and the ids already known. The live list 12,
// 15, 19 with 12 and 30 held and 15 known gives 19 as missing and 30 as held but not live.
QCoro::Task<RealtimeEventService::LiveComparison> RealtimeEventService::compareWithLiveOrders(QStringList knownIds)
{
    LiveComparison out;
    QStringList& missing = out.missing;
    try {
        auto call = SyncRepository::fetchLiveOrders(nullptr);
        const ApiResponse live = co_await std::move(call);
        if (live.statusCode != 200 || !live.data.is_array()) {
            qCDebug(lcRealtime).noquote() << "Live order list unavailable (" + live.message + ") — delta sync only";
            // `held` stays unset, which tells the caller to read the local ids itself; empty lists
            // mean no additions and no orders to check.
            co_return out;
        }
        std::shared_ptr<ServerOrderStore> store = neighbours().orderStore;
        QSet<QString> local;
        // Without a store nothing counts as held, so every live id that is not known is reported
        // as missing.
        if (store) {
            auto localCall = store->localBackendOrderIds();
            local = co_await std::move(localCall);
            out.held = local;
        }
        QSet<QString> known;
        for (const QString& id : knownIds)
            known.insert(id.trimmed());
        QSet<QString> seen;
        for (const EventMap& item : live.data) {
            if (item.is_null())
                continue;
            // Trimmed on both sides, here and for the known ids, so stray spaces do not make an
            // order look missing.
            const QString id = idText(item).trimmed();
            if (id.isEmpty() || seen.contains(id))
                continue;
            // `seen` drops repeated ids and afterwards serves as the set of live orders for the
            // reverse comparison.
            seen.insert(id);
            if (!local.contains(id) && !known.contains(id))
                missing << id;
        }
        for (const QString& id : local)
            if (!seen.contains(id) && !known.contains(id))
                out.heldNotLive << id;
        // A QSet has no fixed order; sorting makes requests and logs the same for the same orders.
        out.heldNotLive.sort();
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("RealtimeEventService._liveOrdersMissingLocally"), ErrorSeverity::recoverable);
        // Discards what was collected before the failure: a half-read live list would make live
        // orders look ended.
        out = LiveComparison{};
    }
    co_return out;
}

// ---- background push channel ----

namespace {
// One registered receiver. The QPointer turns null when the context object is destroyed, and send
// then answers false instead of calling into it.
struct Port {
    QPointer<QObject> context;
    BackgroundEventChannel::Receiver receiver;
};
// Guards ports(): every access takes this lock, so registering and sending may happen on different
// threads.
QMutex& portMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, Port>& ports()
{
    static QHash<QString, Port> p;
    return p;
}
}  // namespace

// A later registration under the same name replaces the earlier one.
void BackgroundEventChannel::registerPort(const QString& name, QObject* context, Receiver receiver)
{
    QMutexLocker lock(&portMutex());
    ports().insert(name, Port{context, std::move(receiver)});
}

void BackgroundEventChannel::removeMapping(const QString& name)
{
    QMutexLocker lock(&portMutex());
    ports().remove(name);
}

// Says only that the name is registered; whether the context still lives is tested by send.
bool BackgroundEventChannel::isRegistered(const QString& name)
{
    QMutexLocker lock(&portMutex());
    return ports().contains(name);
}

bool BackgroundEventChannel::send(const QString& name, const QString& envelope)
{
    // Copied under the lock and used after it is released, so the posting does not hold up other
    // users of the map.
    Port port;
    {
        QMutexLocker lock(&portMutex());
        auto it = ports().find(name);
        if (it == ports().end() || !it->context)
            return false;
        port = *it;
    }
    // Queued, so the receiver runs later on the context's own thread and not on the sender's. True
    // therefore means posted, not handled.
    QMetaObject::invokeMethod(
        port.context.data(), [receiver = port.receiver, envelope] { receiver(envelope); }, Qt::QueuedConnection);
    return true;
}

void RealtimeEventService::openBackgroundEventChannel()
{
    if (channelOpen_)
        return;
    const QString name = QString::fromLatin1(kChannelName);
    BackgroundEventChannel::removeMapping(name);
    BackgroundEventChannel::registerPort(name, this, [this](const QString& envelope) { onBackgroundEnvelope(envelope); });
    // Set after the registration; onBackgroundEnvelope refuses envelopes while it is false.
    channelOpen_ = true;
    qCDebug(lcRealtime) << "Background FCM event channel open.";
}

void RealtimeEventService::closeBackgroundEventChannel()
{
    // Unregistering stops new envelopes, but some already posted may still arrive; the cleared
    // flag makes onBackgroundEnvelope ignore them.
    BackgroundEventChannel::removeMapping(QString::fromLatin1(kChannelName));
    channelOpen_ = false;
    backgroundBuffer_.clear();
}

void RealtimeEventService::onBackgroundEnvelope(const QString& envelope)
{
    if (!channelOpen_ || envelope.isEmpty())
        return;
    const QString trimmed = envelope.trimmed();
    // The short form sent by recordBackgroundEvent: text that does not begin with a brace is the
    // event's name, and OrderUpdated becomes {"message":"OrderUpdated"}.
    if (!trimmed.startsWith(QLatin1Char('{'))) {
        EventMap event = EventMap::object();
        event["message"] = envelope.toStdString();
        bufferBackgroundEvent(event);
        return;
    }
    QString unreadable;
    const auto decoded = readPeerJson(envelope.toUtf8(), &unreadable);
    if (!decoded) {
        noteDropped(QStringLiteral("Unreadable background envelope: ") + unreadable);
        return;
    }
    // The long form carries the event in "data". The "type" beside it is not read; the name is
    // taken from the event itself.
    if (!decoded->is_object() || !decoded->contains("data") || !(*decoded)["data"].is_object())
        return;
    const EventMap event = (*decoded)["data"];
    const QString name = eventName(event);
    // These act even while the app is in the background, such as a ticket that must print now. The
    // others wait in the buffer for the foreground.
    if (AccountEventMessage::isAccountEventType(name) || isCustomerRequestType(name) || PushPrintMessage::isPrintType(name)) {
        handleEventMessage(event, kBackgroundSource);
        return;
    }
    bufferBackgroundEvent(event);
}

// Decides which buffered events are the same. Force updates differ by order, so each order keeps
// its own; for the rest one event per name is enough.
QString RealtimeEventService::backgroundBufferKey(const EventMap& event)
{
    const QString name = eventText(event, "message");
    if (ForceOrderUpdatedMessage::isForceOrderType(name))
        return name + QLatin1Char(':') + eventText(event, "orderId").trimmed();
    return name;
}

void RealtimeEventService::bufferBackgroundEvent(const EventMap& event)
{
    const QString key = backgroundBufferKey(event);
    // The first event of a key stays and later ones are dropped: ten OrderUpdated in the
    // background lead to one replay.
    const bool present = std::any_of(backgroundBuffer_.begin(), backgroundBuffer_.end(),
                                     [&](const EventMap& e) { return backgroundBufferKey(e) == key; });
    if (!present)
        backgroundBuffer_.append(event);
    qCDebug(lcRealtime).noquote() << "Background FCM event buffered: " + key;
    // In the foreground the buffer is only passed through: the event is replayed at once.
    if (foreground_)
        replayBackgroundEvents();
}

// The keys in order of arrival, which is also the order of the replay.
QStringList RealtimeEventService::bufferedKeys() const
{
    QStringList keys;
    for (const EventMap& e : backgroundBuffer_)
        keys << backgroundBufferKey(e);
    return keys;
}

void RealtimeEventService::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Inactive counts as background too, so a window without focus collects events until it is
    // active again.
    foreground_ = state == AppLifecycleState::resumed;
    if (foreground_)
        replayBackgroundEvents();
}

void RealtimeEventService::replayBackgroundEvents()
{
    if (backgroundBuffer_.isEmpty())
        return;
    // Emptied before the first event is handled, so an event buffered during the replay goes into
    // a fresh list and none is replayed twice.
    const QList<EventMap> events = std::exchange(backgroundBuffer_, {});
    QStringList keys;
    for (const EventMap& event : events)
        keys << backgroundBufferKey(event);
    qCDebug(lcRealtime).noquote() << "Replaying " + QString::number(events.size()) + " background FCM event(s): [" +
                                         keys.join(QStringLiteral(", ")) + "]";
    // The source begins with FCM, so these run without a hold, yet an event already handled by
    // another road a moment ago is still suppressed.
    for (const EventMap& event : events)
        handleEventMessage(event, kBackgroundSource);
}

// Finds the event's name in raw push data without throwing. A text "message" settles it alone,
// either as the name itself or as JSON that has its own "message"; only without one are data, body
// and payload tried in turn. A data field holding {"message":"OrderUpdated"} gives OrderUpdated.
std::optional<QString> RealtimeEventService::messageTypeOf(const EventMap& pushData)
{
    try {
        if (!pushData.is_object() || pushData.empty())
            return std::nullopt;
        if (pushData.contains("message") && pushData["message"].is_string()) {
            const QString message = QString::fromStdString(pushData["message"].get<std::string>());
            if (!message.trimmed().startsWith(QLatin1Char('{')))
                return message;
            const auto decoded = readPeerJson(message.toUtf8());
            if (decoded && decoded->is_object() && decoded->contains("message") && (*decoded)["message"].is_string())
                return QString::fromStdString((*decoded)["message"].get<std::string>());
            return std::nullopt;
        }
        for (const char* field : {"data", "body", "payload"}) {
            if (!pushData.contains(field) || !pushData[field].is_string())
                continue;
            const QString text = QString::fromStdString(pushData[field].get<std::string>());
            if (!text.trimmed().startsWith(QLatin1Char('{')))
                continue;
            // A field that cannot be read or names no event is passed over and the next one tried,
            // unlike an unreadable "message" above, which ends the search.
            const auto decoded = readPeerJson(text.toUtf8());
            if (decoded && decoded->is_object() && decoded->contains("message") && (*decoded)["message"].is_string())
                return QString::fromStdString((*decoded)["message"].get<std::string>());
        }
    } catch (...) {
    }
    return std::nullopt;
}

// Looks in the same places as messageTypeOf but returns the event's whole map, and accepts an
// object that has no "message".
std::optional<EventMap> RealtimeEventService::payloadOf(const EventMap& pushData)
{
    try {
        if (!pushData.is_object() || pushData.empty())
            return std::nullopt;
        if (pushData.contains("message") && pushData["message"].is_string()) {
            const QString message = QString::fromStdString(pushData["message"].get<std::string>());
            // With a plain name in "message", the push data is already the event, with its other
            // fields beside the name.
            if (!message.trimmed().startsWith(QLatin1Char('{')))
                return pushData;
            const auto decoded = readPeerJson(message.toUtf8());
            if (decoded && decoded->is_object())
                return *decoded;
            return std::nullopt;
        }
        for (const char* field : {"data", "body", "payload"}) {
            if (!pushData.contains(field) || !pushData[field].is_string())
                continue;
            const QString text = QString::fromStdString(pushData[field].get<std::string>());
            if (!text.trimmed().startsWith(QLatin1Char('{')))
                continue;
            const auto decoded = readPeerJson(text.toUtf8());
            if (decoded && decoded->is_object())
                return *decoded;
        }
    } catch (...) {
    }
    return std::nullopt;
}

// Takes a raw push and passes it to the running service through the channel, as an envelope or as
// a bare name. The data is taken by value because the coroutine waits on settings; failures end
// silently at the last catch.
QCoro::Task<> RealtimeEventService::recordBackgroundEvent(EventMap pushData)
{
    try {
        const QString channel = QString::fromLatin1(kChannelName);
        const std::optional<EventMap> payload = payloadOf(pushData);
        QString name = payload ? eventText(*payload, "message") : QString();
        // Second try through messageTypeOf when the payload gives no name; a push without any name
        // is dropped.
        if (name.isEmpty())
            name = messageTypeOf(pushData).value_or(QString());
        if (name.isEmpty())
            co_return;
        // Captures by reference, which holds because it is called only within this coroutine,
        // whose frame keeps the name alive.
        auto envelopeOf = [&](const EventMap& data) {
            EventMap envelope = EventMap::object();
            envelope["type"] = name.toStdString();
            envelope["data"] = data;
            return QString::fromStdString(envelope.dump());
        };
        // A print push needs its full payload, since the address is tested before sending; one
        // that cannot be parsed or is meant for another device goes no further.
        if (PushPrintMessage::isPrintType(name)) {
            const auto message = payload ? PushPrintMessage::tryParse(*payload) : std::nullopt;
            if (!message)
                co_return;
            auto warm = SharedPref::warmUp(QString());
            co_await std::move(warm);
            // The address is tested against the device id in the stored settings, which are warmed
            // up first, and not against the session.
            auto read = SharedPref::getSharedData(SharedPref::isDeviceFound());
            const PrefRead<QString> deviceId = co_await std::move(read);
            if (!message->isAddressedTo(deviceId.value))
                co_return;
            BackgroundEventChannel::send(channel, envelopeOf(*payload));
            co_return;
        }
        // Without a registered listener the event is dropped; nothing is stored for a later start.
        if (!BackgroundEventChannel::isRegistered(channel))
            co_return;
        // These kinds need their fields, such as an order or account id, so the data travels
        // along. The rest is fully described by its name and goes as bare text.
        const bool asEnvelope = ForceOrderUpdatedMessage::isForceOrderType(name) ||
                                AccountEventMessage::isAccountEventType(name) || isCustomerRequestType(name);
        if (asEnvelope) {
            // Without a readable payload the envelope still carries the name, so the receiver can
            // tell the kind of event.
            EventMap data = payload ? *payload : EventMap::object();
            if (!payload)
                data["message"] = name.toStdString();
            BackgroundEventChannel::send(channel, envelopeOf(data));
        } else {
            BackgroundEventChannel::send(channel, name);
        }
    } catch (...) {
    }
}

}  // namespace tabrune
