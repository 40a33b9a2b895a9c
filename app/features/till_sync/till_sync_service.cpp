#include "features/till_sync/till_sync_service.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_sync_key.h"

#include <QDebug>
#include <QSettings>

namespace tabrune::till_sync {

namespace {

using json = nlohmann::ordered_json;
constexpr char kCursorKey[] = "till_sync_catch_up_cursor";

QString textOf(const json& doc, const char* key)
{
    return doc.is_object() && doc.contains(key) && doc[key].is_string() ? QString::fromStdString(doc[key].get<std::string>())
                                                                       : QString();
}

QByteArray dumpJson(const json& value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace

bool isTerminalStatus(const QString& status)
{
    static const QStringList terminal{QStringLiteral("Delivered"), QStringLiteral("CancelByPos"),
                                      QStringLiteral("CancelByRestaurant"), QStringLiteral("CancelByAdmin"),
                                      QStringLiteral("CancelByCustomer")};
    return terminal.contains(status);
}

TillSyncInbox* TillSyncInbox::instance()
{
    return Container::instance().find<TillSyncInbox>();
}

QCoro::Task<bool> TillSyncInbox::receive(QString fromName, QString id, QString kind, json payload)
{
    co_await gate_.acquire();
    // The next change waits for this one, also when storing it failed.
    struct Release {
        RelayQueueGate& gate;
        ~Release() { gate.release(); }
    } release{gate_};
    // Pushes are applied after their answer: a store that fails is reported here, or nobody
    // would hear of it.
    try {
        auto applying = apply(std::move(fromName), std::move(id), std::move(kind), std::move(payload));
        co_return co_await std::move(applying);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillSyncInbox.receive"), ErrorSeverity::recoverable);
    }
    co_return false;
}

QCoro::Task<bool> TillSyncInbox::apply(QString fromName, QString id, QString kind, json payload)
{
    if (kind == QLatin1String("finished")) {
        // Another till finished the order. A payment taken here and not yet sent keeps it.
        if (id.isEmpty())
            co_return false;
        const bool unsent = co_await store_.hasUnsentPayment(id);
        if (unsent) {
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-IN] keeping ") + id + QStringLiteral(": a payment here is not sent yet");
            co_return false;
        }
        const bool removed = co_await store_.removeFinished(id);
        if (removed)
            emit orderUpdated(id);
        co_return removed;
    }
    if (kind != QLatin1String("order") || !payload.is_object())
        co_return false;
    const QString localId = textOf(payload, "localOrderId").isEmpty() ? id : textOf(payload, "localOrderId");
    if (localId.isEmpty())
        co_return false;
    if (isTerminalStatus(textOf(payload, "orderStatus"))) {
        const bool unsent = co_await store_.hasUnsentPayment(localId);
        if (unsent)
            co_return false;
    }
    const bool stored = co_await store_.applyOrder(std::move(payload), fromName);
    if (stored)
        emit orderUpdated(localId);
    co_return stored;
}

TillSyncService* TillSyncService::instance()
{
    return Container::instance().find<TillSyncService>();
}

std::vector<NearbyTill> TillSyncService::audience(const QString& except, bool hub) const
{
    if (TillSyncKey::current().isEmpty())
        return {};
    auto* discovery = TillDiscoveryService::instance();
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
    const auto payload = co_await store_.orderPayload(localOrderId);
    if (!payload)
        co_return 0;
    auto pushing = push(audience({}, true), QStringLiteral("order"), localOrderId, *payload);
    co_return co_await std::move(pushing);
}

void TillSyncService::forwardFromTill(QString kind, QString id, json payload, QString senderDeviceId)
{
    if (!MasterPos::isMaster())
        return;
    push(audience(senderDeviceId, true), std::move(kind), std::move(id), std::move(payload));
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
    auto* discovery = TillDiscoveryService::instance();
    if (!discovery)
        co_return 0;
    int delivered = 0;
    // One after another keeps the code simple; each post is bounded by its time-out.
    for (const NearbyTill& till : tills) {
        const TillAnswer answer =
            co_await callTill(discovery->network(), "POST", till, QStringLiteral("/pos-sync/push"), text, kPushTimeoutMs);
        if (answer.outcome.answered() && answer.outcome.status == 200 && answer.genuine)
            ++delivered;
        else
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] push to ") + till.name + QStringLiteral(" (") + till.ip +
                                      QStringLiteral(") failed");
    }
    if (delivered > 0)
        sentToTills.set(sentToTills.get() + 1);
    co_return delivered;
}

QCoro::Task<int> TillSyncService::forwardEventToTills(json event)
{
    if (TillSyncKey::current().isEmpty())
        co_return 0;
    auto* discovery = TillDiscoveryService::instance();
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
            qDebug().noquote() << QStringLiteral("[TILL-SYNC-OUT] event to ") + tills[i].name + QStringLiteral(" (") + tills[i].ip +
                                      QStringLiteral(") failed: ") + answer.outcome.errorText;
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
    if (int(page.orders.size()) > kMaxOrdersPerSet) {
        const json& last = orders.back();
        if (last.contains("_seq") && last["_seq"].is_number_integer())
            now = last["_seq"].get<qint64>();
    }
    co_return json{{"now", now},
                   {"finished", json::array()},
                   {"customers", json::object()},
                   {"accounts", json::array()},
                   {"orders", std::move(orders)},
                   {"builtInMs", Clock::instance().monotonicMs() - started}};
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
    auto* discovery = TillDiscoveryService::instance();
    if (!discovery)
        co_return false;
    pulling_.insert(key);
    const qint64 since = cursorFor(key);
    const TillAnswer answer = co_await callTill(discovery->network(), "GET", till,
                                                QStringLiteral("/pos-sync/changes?since=%1").arg(since), {}, kCatchUpTimeoutMs);
    bool complete = false;
    if (answer.outcome.answered() && answer.outcome.status == 200 && answer.genuine) {
        const JsonReadResult read = readBoundedJson(answer.outcome.body);
        if (read && read->is_object() && (*read)["orders"].is_array() && (*read)["now"].is_number_integer()) {
            complete = true;
            const qint64 now = (*read)["now"].get<qint64>();
            for (const json& order : (*read)["orders"]) {
                if (!order.is_object())
                    continue;
                auto receiving = inbox_.receive(till.name, textOf(order, "localOrderId"), QStringLiteral("order"), order);
                const bool stored = co_await std::move(receiving);
                if (!stored && !isTerminalStatus(textOf(order, "orderStatus")))
                    complete = false;
            }
            if (complete) {
                cursors()[key] = now;
                saveCursors();
            }
        }
    }
    pulling_.erase(key);
    co_return complete;
}

}  // namespace tabrune::till_sync
