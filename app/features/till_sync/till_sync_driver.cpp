#include "features/till_sync/till_sync_driver.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_memos.h"

#include <QDebug>
#include <QPointer>

namespace tabrune::till_sync {

TillSyncDriver::TillSyncDriver(DatabaseTillOrderStore& store, TillSyncService& service) : store_(store), service_(service) {}

QCoro::Task<> TillSyncDriver::start()
{
    if (started_)
        co_return;
    started_ = true;
    QPointer<TillSyncDriver> self(this);
    const qint64 now = co_await store_.sequence();
    if (!self)
        co_return;
    // Orders changed before the start reach the other tills through their catch-up. An order
    // that ended here is remembered now: a finish stored just before the till stopped never
    // passed through a push round, and once uploaded the order leaves this till, so the memo is
    // the only word other tills would get of it.
    const std::vector<FinishedOrder> finished = co_await store_.finishedHeld(FinishedOrdersMemo::cutoff());
    if (!self)
        co_return;
    FinishedOrdersMemo::rememberAll(finished);
    announced_ = std::max<qint64>(0, now);
    if (TillDiscoveryService* discovery = service_.discovery())
        discovery->tills.listen(this, [this](const std::vector<NearbyTill>& tills) {
            auto pulling = catchUpAll(tills);  // not awaited
            (void)pulling;
        });
    arm();
}

void TillSyncDriver::stop()
{
    timer_.reset();
    started_ = false;
}

void TillSyncDriver::arm()
{
    QPointer<TillSyncDriver> self(this);
    timer_ = Clock::instance().startTimer(kPushPeriodMs, [self] {
        if (!self)
            return;
        auto round = [](QPointer<TillSyncDriver> driver) -> QCoro::Task<> {
            co_await driver->pushChanges();
            if (driver && driver->started_)
                driver->arm();
        };
        auto running = round(self);
        (void)running;
    });
}

QCoro::Task<int> TillSyncDriver::pushChanges()
{
    if (pushing_ || announced_ < 0)
        co_return 0;
    pushing_ = true;
    QPointer<TillSyncDriver> self(this);
    int pushed = 0;
    try {
        const std::optional<DatabaseTillOrderStore::Changed> changed = co_await store_.changedOrderIds(announced_);
        if (!self)
            co_return 0;
        if (changed) {
            // Nobody to tell: the changes are taken as told (a till that comes later catches up).
            // Each still passes through `orderChanged`, which remembers an order finished here:
            // once uploaded it leaves this till, and only that memo tells a later catch-up of it.
            const bool listening = !service_.audience({}, true).empty();
            for (const auto& [seq, orderId] : changed->orders) {
                (void)seq;
                auto pushing = service_.orderChanged(orderId);
                co_await std::move(pushing);
                if (!self)
                    co_return pushed;
                if (listening)
                    ++pushed;
            }
            announced_ = changed->sequence;
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TillSyncService.orderChanged"), ErrorSeverity::recoverable);
    }
    if (self)
        pushing_ = false;
    co_return pushed;
}

bool TillSyncDriver::shouldPullFrom(const NearbyTill& till, bool firstContact)
{
    if (TillSyncKey::current().isEmpty())
        return false;
    if (MasterPos::isSlave() && MasterPos::masterReachable().get() && till.deviceId != MasterPos::masterDeviceId().get())
        return false;
    return firstContact || !NetworkGate::allows() || !till.online;
}

QCoro::Task<int> TillSyncDriver::catchUpAll(std::vector<NearbyTill> tills)
{
    QPointer<TillSyncDriver> self(this);
    int complete = 0;
    // A till gone from the list is found anew when it comes back.
    QSet<QString> listed;
    for (const NearbyTill& till : tills)
        listed.insert(till.key());
    caughtUp_.intersect(listed);
    // Every due catch-up starts at once: a till slow to answer holds up no other.
    std::vector<QString> keys;
    std::vector<QCoro::Task<bool>> pulls;
    for (const NearbyTill& till : tills) {
        const QString key = till.key();
        if (!shouldPullFrom(till, !caughtUp_.contains(key)))
            continue;
        // The catch-up announces itself ("[TILL-SYNC-IN] pulling from ...").
        keys.push_back(key);
        pulls.push_back(service_.catchUpFrom(till));
    }
    for (std::size_t i = 0; i < pulls.size(); ++i) {
        const bool done = co_await std::move(pulls[i]);
        if (!self)
            co_return complete;
        if (done) {
            caughtUp_.insert(keys[i]);
            ++complete;
            ++completedCatchUps_;
        }
    }
    co_return complete;
}

}  // namespace tabrune::till_sync
