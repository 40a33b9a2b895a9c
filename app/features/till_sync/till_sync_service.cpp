#include "features/till_sync/till_sync_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "data/sync/order_down_sync_queue.h"
#include "features/accounts/voucher_controller.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/message_text.h"
#include "features/till_sync/till_row_exchange.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_memos.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>
#include <QPointer>
#include <QSettings>

#include <optional>
#include <utility>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;
constexpr char kCursorKey[] = "till_sync_catch_up_cursor";

// A value read as a whole number: an integer, or a text that parses as one; 0 otherwise (a
// fraction, a missing key).
qint64 intOf(const json& doc, const char* key)
{
    if (!doc.is_object() || !doc.contains(key))
        return 0;
    const json& v = doc[key];
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

QByteArray dumpJson(const json& value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Runs `work` and keeps what became of it: its answer (none while it never ran), or its failure
// for the caller to throw.
QCoro::Task<> runKept(std::function<QCoro::Task<bool>()> work, std::shared_ptr<std::optional<bool>> answer,
                      std::shared_ptr<std::exception_ptr> failure)
{
    try {
        *answer = co_await work();
    } catch (...) {
        *failure = std::current_exception();
    }
}

}  // namespace

const QStringList& terminalStatuses()
{
    static const QStringList terminal{QStringLiteral("Delivered"), QStringLiteral("CancelByPos"),
                                      QStringLiteral("CancelByRestaurant"), QStringLiteral("CancelByAdmin"),
                                      QStringLiteral("CancelByCustomer")};
    return terminal;
}

bool isTerminalStatus(const QString& status) { return terminalStatuses().contains(status); }

QCoro::Task<bool> TillSyncInbox::receive(QString fromName, QString id, QString kind, json payload)
{
    static const QStringList known{QStringLiteral("order"), QStringLiteral("customers"), QStringLiteral("accounts")};
    if (!known.contains(kind)) {
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] \"%1\" from %2 — ignored").arg(kind.left(64), fromName.left(128));
        co_return true;
    }
    receivedFromTills.set(receivedFromTills.get() + 1);
    lastSender.set(fromName);
    auto applying = serially(std::move(fromName), std::move(id), std::move(kind), std::move(payload));
    co_return co_await std::move(applying);
}

TillSyncInbox::TillSyncInbox(TillOrderStore& store, OrderDownSyncQueue* downloads)
    : store_(store), downloads_(downloads)
{
    connect(this, &TillSyncInbox::orderUpdated, this, [this](const QString& localOrderId) {
        if (!changedSinceRefresh_.contains(localOrderId))
            changedSinceRefresh_ << localOrderId;
        scheduleRefresh();
    });
}

void TillSyncInbox::reset()
{
    ++generation_;
    ++refreshGeneration_;
    changedSinceRefresh_.clear();
}

void TillSyncInbox::scheduleRefresh()
{
    auto waiting = refreshAfterPause(++refreshGeneration_);  // not awaited: a later change restarts the pause
    Q_UNUSED(waiting);
}

QCoro::Task<> TillSyncInbox::refreshAfterPause(quint64 refreshGeneration)
{
    QPointer<TillSyncInbox> self(this);
    co_await Clock::instance().delay(kRefreshPauseMs);
    if (!self || refreshGeneration != refreshGeneration_)
        co_return;
    const QStringList changed = std::exchange(changedSinceRefresh_, {});
    emit refreshScreens(changed);
}

QCoro::Task<bool> TillSyncInbox::serially(QString fromName, QString id, QString kind, json payload)
{
    const int generation = generation_;
    co_await gate_.acquire();
    // The next change waits for this one, also when storing it failed.
    struct Release {
        RelayQueueGate& gate;
        ~Release() { gate.release(); }
    } release{gate_};
    if (generation != generation_)
        co_return false;  // queued before a logout or a reset: it belongs to the session that ended
    // Pushes are applied after their answer: a store that fails is reported here, or nobody
    // would hear of it.
    const QString label = kind + QLatin1Char(' ') + id;
    try {
        bool stored = false;
        if (kind == QLatin1String("order")) {
            // Among the order downloads: a back-office copy fetched before this change is stored
            // before it, never after.
            const QString downloadLabel = QStringLiteral("till-sync ") + id;
            std::function<QCoro::Task<bool>()> work = [this, fromName, id = std::move(id), kind = std::move(kind),
                                                       payload = std::move(payload)]() mutable {
                return apply(fromName, std::move(id), std::move(kind), std::move(payload));
            };
            auto queued = inDownSyncQueue(downloadLabel, std::move(work));
            stored = co_await std::move(queued);
        } else {
            auto applying = apply(fromName, std::move(id), std::move(kind), std::move(payload));
            stored = co_await std::move(applying);
        }
        if (stored)
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] stored ") + label + QStringLiteral(" from ") + fromName;
        co_return stored;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillSyncInbox(%1)").arg(label), ErrorSeverity::recoverable);
    }
    co_return false;
}

QCoro::Task<bool> TillSyncInbox::receiveFinished(json entries, QString fromName)
{
    if (!entries.is_array())
        co_return true;
    const int generation = generation_;
    co_await gate_.acquire();
    struct Release {
        RelayQueueGate& gate;
        ~Release() { gate.release(); }
    } release{gate_};
    if (generation != generation_)
        co_return false;
    const std::size_t count = entries.size();
    try {
        // Among the order downloads, as every order a till receives.
        std::function<QCoro::Task<bool>()> work = [this, entries = std::move(entries), fromName]() mutable {
            return applyFinishedList(std::move(entries), std::move(fromName));
        };
        auto queued = inDownSyncQueue(QStringLiteral("till-sync finished"), std::move(work));
        if (!co_await std::move(queued))
            co_return false;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillSyncInbox(finished ×%1)").arg(count), ErrorSeverity::recoverable);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> TillSyncInbox::applyFinishedList(json entries, QString fromName)
{
    // Each entry is handled (remembered, and the local copy removed or kept for a reason): a
    // kept order is no failure, so the catch-up's cursor moves on. The list names every finish
    // of the other till's last 48 hours: it is remembered in one write, and only the orders held
    // here are looked at, so its cost grows with its length, not its square.
    std::vector<json> terminal;
    std::vector<FinishedOrder> finishes;
    QStringList ids;
    for (json& entry : entries) {
        if (!entry.is_object() || !isTerminalStatus(textOf(entry, "status")))
            continue;
        const QString id = textOf(entry, "localOrderId");
        if (id.isEmpty())
            continue;
        finishes.push_back(FinishedOrder{id, textOf(entry, "status"), intOf(entry, "at")});
        ids << id;
        terminal.push_back(std::move(entry));
    }
    FinishedOrdersMemo::rememberAll(finishes);
    auto asking = store_.heldAmong(ids);
    const QSet<QString> held = co_await std::move(asking);
    for (json& entry : terminal) {
        if (!held.contains(textOf(entry, "localOrderId")))
            continue;
        auto applying = applyFinished(std::move(entry));
        co_await std::move(applying);
    }
    qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] stored finished ×%1 from %2").arg(entries.size()).arg(fromName);
    co_return true;
}

QCoro::Task<bool> TillSyncInbox::inDownSyncQueue(QString label, std::function<QCoro::Task<bool>()> work)
{
    OrderDownSyncQueue* downloads = downloads_;
    if (!downloads)
        co_return co_await work();
    auto answer = std::make_shared<std::optional<bool>>();
    auto failure = std::make_shared<std::exception_ptr>();
    OrderDownSyncQueue::Job job = [work = std::move(work), answer, failure]() { return runKept(work, answer, failure); };
    auto queued = downloads->run(label, std::move(job));
    co_await std::move(queued);
    if (*failure)
        std::rethrow_exception(*failure);
    if (!answer->has_value())
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] ") + label +
                                  QStringLiteral(" not stored — the order downloads were cleared before its turn");
    co_return answer->value_or(false);
}

QCoro::Task<> TillSyncInbox::applyFinished(json entry)
{
    const QString id = textOf(entry, "localOrderId");
    const QString status = textOf(entry, "status");
    if (id.isEmpty() || !isTerminalStatus(status))
        co_return;
    auto taking = store_.takeFinish(id, status, intOf(entry, "at"));
    const TillOrderStore::FinishTaken taken = co_await std::move(taking);
    if (taken != TillOrderStore::FinishTaken::unchanged)
        emit orderUpdated(id);
}

QCoro::Task<bool> TillSyncInbox::apply(QString fromName, QString id, QString kind, json payload)
{
    if (kind == QLatin1String("customers")) {
        if (!payload.is_object())
            co_return true;
        TillRowExchange rows(database ? *database : DatabaseHelper::instance());
        const QStringList inserted = co_await rows.applyCustomerRows(std::move(payload));
        ForeignCustomersMemo::add(inserted);
        if (!inserted.isEmpty())
            emit customersUpdated();
        co_return true;
    }
    if (kind == QLatin1String("accounts")) {
        if (!payload.is_array() || payload.empty())
            co_return true;
        // Accounts travel in the account form; another till's copy is merged as such (its
        // ledger rows kept until the back office confirms them).
        accounts::VoucherDataService store(nullptr, database);
        auto storing = store.storeAccountJson(std::move(payload), true);
        const int merged = co_await std::move(storing);
        if (merged > 0)
            emit accountsUpdated();
        co_return true;
    }
    if (!payload.is_object())
        co_return true;
    // The order is the one its copy names: a copy without its own id is nothing to store (and
    // no finish to remember), whatever the push calls it.
    const QString localId = textOf(payload, "localOrderId");
    if (localId.isEmpty())
        co_return true;
    const QString status = textOf(payload, "orderStatus");
    if (isTerminalStatus(status)) {
        qint64 at = intOf(payload, "orderSettledDateTimestamp");
        if (at < 1)
            at = intOf(payload, "modifiedAtTimestamp");
        // The store decides: the copy goes, or, while this till holds work the copy lacks (a
        // payment not sent yet, a line never numbered), it is merged with the finished status
        // and kept for this till's upload. Either way it no longer stays open here.
        FinishedOrdersMemo::remember(localId, status, at >= 1 ? std::optional<qint64>(at) : std::nullopt);
    } else if (FinishedOrdersMemo::lookup(localId)) {
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] ") + localId + QStringLiteral(" already finished — stale open copy ignored");
        co_return true;
    }
    const bool stored = co_await store_.applyOrder(std::move(payload), fromName);
    if (stored)
        emit orderUpdated(localId);
    co_return stored;
}

std::vector<NearbyTill> TillSyncService::audience(const QString& except, bool hub) const
{
    if (TillSyncKey::current().isEmpty())
        return {};
    auto* discovery = discovery_;
    if (!discovery)
        return {};
    if (MasterPos::isSlave() && MasterPos::masterReachable().get()) {
        const auto master = MasterPos::masterTill();
        return master ? std::vector<NearbyTill>{*master} : std::vector<NearbyTill>{};
    }
    const bool everyone = !NetworkGate::allows() || (hub && MasterPos::isMaster());
    std::vector<NearbyTill> out;
    for (const NearbyTill& t : discovery->tills.get()) {
        if (!except.isEmpty() && t.deviceId == except)
            continue;
        if (everyone || !t.online)
            out.push_back(t);
    }
    return out;
}

QCoro::Task<int> TillSyncService::orderChanged(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return 0;
    const auto payload = co_await store_.orderPayload(localOrderId);
    // An order finished here is remembered, so a stale open copy from another till is ignored.
    if (payload && isTerminalStatus(textOf(*payload, "orderStatus"))) {
        qint64 at = intOf(*payload, "orderSettledDateTimestamp");
        FinishedOrdersMemo::remember(localOrderId, textOf(*payload, "orderStatus"), at >= 1 ? std::optional<qint64>(at) : std::nullopt);
    }
    const std::vector<NearbyTill> tills = audience({}, true);
    if (tills.empty())
        co_return 0;
    // The receivers hold the customers before the order that names them arrives.
    const auto customers = co_await pendingCustomers();
    if (customers) {
        auto pushing = push(tills, QStringLiteral("customers"), QStringLiteral("pending"), *customers);
        co_await std::move(pushing);
    }
    if (!payload)
        co_return 0;
    auto pushing = push(tills, QStringLiteral("order"), localOrderId, *payload);
    co_return co_await std::move(pushing);
}

QCoro::Task<std::optional<json>> TillSyncService::pendingCustomers()
{
    // Only the master passes on what it took from other tills.
    const QSet<QString> foreign = MasterPos::isMaster() ? QSet<QString>() : ForeignCustomersMemo::uuids();
    TillRowExchange rows(database ? *database : DatabaseHelper::instance());
    co_return co_await rows.pendingCustomers(FinishedOrdersMemo::cutoff(), foreign);
}

QCoro::Task<json> TillSyncService::pendingAccounts()
{
    // The accounts with unsent changes and those with ledger rows of the recent window: this
    // till's own, and on the master every till's, so that what a slave sent the master reaches
    // the other slaves through it.
    accounts::VoucherDataService store(nullptr, database);
    const bool anyOrigin = MasterPos::isMaster();
    auto pending = co_await store.pendingLocalAccountIds();
    auto recent = co_await store.localAccountIdsWithOwnTransactionsSince(FinishedOrdersMemo::cutoff(), anyOrigin);
    if (!pending || !recent) {
        AppErrors::report((!pending ? pending.error() : recent.error()).message, {}, QStringLiteral("TillSyncService.pendingAccounts"),
                          ErrorSeverity::recoverable);
        co_return json::array();
    }
    const QStringList ids = *pending + *recent;
    auto building = store.constructAccountJson(ids, FinishedOrdersMemo::cutoff(), anyOrigin);
    auto built = co_await std::move(building);
    if (!built) {
        AppErrors::report(built.error().message, {}, QStringLiteral("TillSyncService.pendingAccounts"), ErrorSeverity::recoverable);
        co_return json::array();
    }
    co_return *built;
}

void TillSyncService::accountsChanged()
{
    if (audience().empty())
        return;
    accountsDebounce_ = Clock::instance().startTimer(kAccountsDebounceMs, [this] { pushAccounts(); });
}

QCoro::Task<> TillSyncService::pushAccounts()
{
    try {
        const std::vector<NearbyTill> tills = audience();
        if (tills.empty())
            co_return;
        json accounts = co_await pendingAccounts();
        if (accounts.empty())
            co_return;
        auto pushing = push(tills, QStringLiteral("accounts"), QStringLiteral("pending"), std::move(accounts));
        co_await std::move(pushing);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillSyncService.accountsChanged"), ErrorSeverity::recoverable);
    }
}

void TillSyncService::reset()
{
    inbox_.reset();  // what the other tills sent before is not applied after the logout
    cursors_.emplace();
    pulling_.clear();
    accountsDebounce_.reset();
    if (QSettings* p = SharedPref::preferences())
        p->remove(QLatin1String(kCursorKey));
}

void TillSyncService::forwardFromTill(QString kind, QString id, json payload, QString senderDeviceId)
{
    if (!MasterPos::isMaster() || payload.is_null())
        return;
    // Orders and customers go to every other till; accounts, as this till's own, only to those
    // that cannot use the back office while this one can.
    const bool hub = kind == QLatin1String("order") || kind == QLatin1String("customers");
    push(audience(senderDeviceId, hub), std::move(kind), std::move(id), std::move(payload));
}

QCoro::Task<int> TillSyncService::push(std::vector<NearbyTill> tills, QString kind, QString id, json payload)
{
    if (tills.empty())
        co_return 0;
    const Session& s = Session::instance();
    const json body{{"kind", kind.toStdString()},
                    {"id", id.toStdString()},
                    {"from", {{"deviceId", s.serverDeviceId.toStdString()}, {"deviceName", s.deviceName.toStdString()}}},
                    {"sentAt", Clock::instance().nowMs()},
                    {"payload", std::move(payload)}};
    const QByteArray text = dumpJson(body);
    auto* discovery = discovery_;
    if (!discovery)
        co_return 0;
    int delivered = 0;
    // All posts start at once, so a till that does not answer delays no other; each is bounded
    // by its time-out.
    std::vector<QCoro::Task<TillAnswer>> posts;
    posts.reserve(tills.size());
    for (const NearbyTill& till : tills)
        posts.push_back(callTill(discovery->network(), "POST", till, QStringLiteral("/pos-sync/push"), text, kPushTimeoutMs));
    const QString label = kind + QLatin1Char(' ') + id;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const TillAnswer answer = co_await std::move(posts[i]);
        if (answer.outcome.answered() && answer.outcome.status == 200 && answer.genuine)
            ++delivered;
        else if (answer.outcome.answered() && answer.genuine)
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] %1 → %2 refused (%3)").arg(label, tills[i].text()).arg(answer.outcome.status);
        else
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] %1 → %2 failed: %3")
                                      .arg(label, tills[i].text(),
                                           answer.outcome.answered() ? QStringLiteral("the answer is not signed with this restaurant's key")
                                                                     : answer.outcome.errorText);
    }
    if (delivered > 0)
        sentToTills.set(sentToTills.get() + 1);
    qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] %1 delivered to %2/%3").arg(label).arg(delivered).arg(tills.size());
    co_return delivered;
}

QCoro::Task<int> TillSyncService::forwardEventToTills(TillDiscoveryService* discovery, json event)
{
    if (TillSyncKey::current().isEmpty())
        co_return 0;
    if (!discovery)
        co_return 0;
    const std::vector<NearbyTill> tills = discovery->tills.get();
    if (tills.empty())
        co_return 0;
    const QByteArray text = dumpJson(event);
    // All posts start at once; each is bounded by its time-out.
    std::vector<QCoro::Task<TillAnswer>> posts;
    for (const NearbyTill& till : tills)
        posts.push_back(callTill(discovery->network(), "POST", till, QStringLiteral("/pos-sync/event"), text, kEventTimeoutMs));
    int taken = 0;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const TillAnswer answer = co_await std::move(posts[i]);
        if (answer.outcome.answered() && answer.outcome.status == 200 && answer.genuine)
            ++taken;
        else if (!answer.outcome.answered())
            qDebug().noquote() << QStringLiteral("[MASTER-POS] event → %1 failed: %2").arg(tills[i].text(), answer.outcome.errorText);
    }
    co_return taken;
}

QCoro::Task<json> TillSyncService::buildChanges(qint64 since)
{
    const qint64 started = Clock::instance().monotonicMs();
    const TillOrderStore::Page page = co_await store_.changedSince(since);
    json orders = json::array();
    for (const json& o : page.orders) {
        if (int(orders.size()) >= kMaxOrdersPerSet)
            break;
        orders.push_back(o);
    }
    // When the set was cut, the cursor stays at the last order sent so the rest follows.
    qint64 now = page.sequence;
    const bool cut = page.cut || int(page.orders.size()) > kMaxOrdersPerSet;
    if (cut && !orders.empty()) {
        const json& last = orders.back();
        if (last.contains("_seq") && last["_seq"].is_number_integer())
            now = last["_seq"].get<qint64>();
    }
    auto customers = co_await pendingCustomers();
    json accounts = co_await pendingAccounts();
    qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] changes since %1: %2 order(s) built in %3 ms")
                              .arg(since)
                              .arg(orders.size())
                              .arg(Clock::instance().monotonicMs() - started);
    json changes{{"now", now},
                 {"finished", FinishedOrdersMemo::all()},
                 {"customers", customers ? std::move(*customers) : json::object()},
                 {"accounts", std::move(accounts)},
                 {"orders", std::move(orders)},
                 {"builtInMs", Clock::instance().monotonicMs() - started}};
    if (cut)
        changes["more"] = true;  // the asker comes back at once for the rest
    co_return changes;
}

std::map<QString, qint64>& TillSyncService::cursors() const
{
    if (!cursors_) {
        cursors_.emplace();
        QSettings* p = SharedPref::preferences();
        const QByteArray text = p ? p->value(QLatin1String(kCursorKey)).toString().toUtf8() : QByteArray();
        const JsonReadResult read = readBoundedJson(text, JsonLimits{4, 1 << 20});
        if (read && read->is_object())
            for (const auto& [k, v] : read->items())
                if (v.is_number())
                    (*cursors_)[QString::fromStdString(k)] = v.get<qint64>();
    }
    return *cursors_;
}

void TillSyncService::saveCursors() const
{
    json map = json::object();
    for (const auto& [k, v] : cursors())
        map[k.toStdString()] = v;
    if (QSettings* p = SharedPref::preferences())
        p->setValue(QLatin1String(kCursorKey), QString::fromUtf8(dumpJson(map)));
}

namespace {

// Reads a change set through the bounded reader on a worker thread, which shares nothing with
// the service.
QCoro::Task<JsonReadResult> decodeMap(QByteArray body)
{
    QFuture<JsonReadResult> reading = QtConcurrent::run([body] { return readBoundedJson(body); });
    co_return co_await reading;
}

}  // namespace

qint64 TillSyncService::cursorFor(const QString& tillKey) const
{
    const auto& map = cursors();
    const auto it = map.find(tillKey);
    return it == map.end() ? 0 : it->second;
}

QCoro::Task<bool> TillSyncService::catchUpFrom(NearbyTill till)
{
    const QString key = till.key();
    if (key.isEmpty() || pulling_.count(key))
        co_return false;
    if (!discovery_)
        co_return false;
    pulling_.insert(key);
    bool complete = false;
    // A set cut short says that more follow: the rest is asked for at once, set after set.
    for (int set = 0; set < kMaxSetsPerCatchUp; ++set) {
        const qint64 since = cursorFor(key);
        const qint64 startedMs = Clock::instance().monotonicMs();
        const auto onlineText = [](bool online) { return online ? QStringLiteral("online") : QStringLiteral("offline"); };
        qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] pulling from %1 since %2 (this till %3, %1 reports %4)")
                                  .arg(till.text())
                                  .arg(since)
                                  .arg(onlineText(NetworkGate::allows()), onlineText(till.online));
        auto* discovery = discovery_;
        if (!discovery)
            break;
        const TillAnswer answer = co_await callTill(discovery->network(), "GET", till,
                                                    QStringLiteral("/pos-sync/changes?since=%1").arg(since), {}, kCatchUpTimeoutMs);
        complete = false;
        bool more = false;
        if (!answer.outcome.answered() || !answer.genuine) {
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] catch-up from %1 failed after %2 ms: %3")
                                      .arg(till.text())
                                      .arg(Clock::instance().monotonicMs() - startedMs)
                                      .arg(answer.outcome.answered() ? QStringLiteral("the answer is not signed with this restaurant's key")
                                                                     : answer.outcome.errorText);
        } else if (answer.outcome.status != 200) {
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] catch-up from %1 refused (%2)").arg(till.text()).arg(answer.outcome.status);
        } else {
            // A change set may be large: it is read on a worker thread, not the screens'.
            const JsonReadResult read = co_await decodeMap(answer.outcome.body);
            // A const object's operator[] must never see a missing key: `contains` first.
            if (!read || !read->is_object() || !read->contains("orders") || !(*read)["orders"].is_array() || !read->contains("now") ||
                !(*read)["now"].is_number_integer()) {
                qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] catch-up from %1 failed after %2 ms: %3")
                                          .arg(till.text())
                                          .arg(Clock::instance().monotonicMs() - startedMs)
                                          .arg(read ? QStringLiteral("the answer is no change set") : read.error().message);
            } else {
                complete = true;
                int orderCount = 0;
                const qint64 now = (*read)["now"].get<qint64>();
                // Customers before the orders that name them; then accounts and finished orders.
                const json none;
                const json& customers = read->contains("customers") ? (*read)["customers"] : none;
                if (customers.is_object() && !customers.empty()) {
                    auto receiving = inbox_.receive(till.name, QStringLiteral("catch-up"), QStringLiteral("customers"), customers);
                    if (!co_await std::move(receiving))
                        complete = false;
                }
                const json& accounts = read->contains("accounts") ? (*read)["accounts"] : none;
                if (accounts.is_array() && !accounts.empty()) {
                    auto receiving = inbox_.receive(till.name, QStringLiteral("catch-up"), QStringLiteral("accounts"), accounts);
                    if (!co_await std::move(receiving))
                        complete = false;
                }
                const json& finished = read->contains("finished") ? (*read)["finished"] : none;
                if (finished.is_array() && !finished.empty()) {
                    auto receiving = inbox_.receiveFinished(finished, till.name);
                    if (!co_await std::move(receiving))
                        complete = false;
                }
                for (const json& order : (*read)["orders"]) {
                    if (!order.is_object())
                        continue;
                    ++orderCount;
                    auto receiving = inbox_.receive(till.name, textOf(order, "localOrderId"), QStringLiteral("order"), order);
                    const bool stored = co_await std::move(receiving);
                    if (!stored && !isTerminalStatus(textOf(order, "orderStatus")))
                        complete = false;
                }
                if (complete) {
                    cursors()[key] = now;
                    saveCursors();
                    const json& further = read->contains("more") ? (*read)["more"] : none;
                    more = further.is_boolean() && further.get<bool>() && now > since;
                }
                const json& builtIn = read->contains("builtInMs") ? (*read)["builtInMs"] : none;
                qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] caught up from %1 since %2 — %3 order(s), allStored=%4, answer built "
                                                     "in %5 ms there, %6 ms in all")
                                          .arg(till.text())
                                          .arg(since)
                                          .arg(orderCount)
                                          .arg(complete ? QStringLiteral("true") : QStringLiteral("false"))
                                          .arg(builtIn.is_number() ? QString::number(builtIn.get<double>(), 'f', 0) : QStringLiteral("?"))
                                          .arg(Clock::instance().monotonicMs() - startedMs);
            }
        }
        if (!more)
            break;
    }
    pulling_.erase(key);
    co_return complete;
}

}  // namespace tabrune::till_sync
