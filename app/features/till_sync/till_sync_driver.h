#pragma once
// What sets the exchange between tills going in the running till:
// - every change of this till's orders (its change sequence moved) is pushed to the tills of
//   the audience, a few seconds at most after it was stored, whoever stored it; copies taken
//   from other tills do not move the sequence, so they are never pushed back;
// - at every change of the discovered till list, a catch-up from each till that needs one: while
//   this till cannot use the back office or the other till reports itself offline, and on a
//   slave whose master answers, from the master only. Whatever the two report, one catch-up
//   from each till once it is found (after this till's start, or after it was gone from the
//   list): a copy of that till's order taken before its upload carries no back-office id, so
//   the back office can never say that the order ended; only that till's list of finished
//   orders does, and its push of the finish is lost while this till is stopped or cut off.

#include "features/till_sync/till_order_store.h"
#include "features/till_sync/till_sync_service.h"

#include "core/time/clock.h"

#include <QObject>
#include <QSet>

#include <memory>

namespace tabrune::till_sync {

class TillSyncDriver : public QObject {
    Q_OBJECT
public:
    TillSyncDriver(DatabaseTillOrderStore& store, TillSyncService& service);

    // Remembers the orders held here that have ended as finished, takes the sequence now as
    // already announced, arms the push timer and watches the tills the service's discovery
    // finds. Once.
    QCoro::Task<> start();
    void stop();

    // One round of pushes: the orders changed since the last round; how many were pushed.
    QCoro::Task<int> pushChanges();
    // Whether a catch-up from this till is due now; `firstContact`: none has completed since
    // the till was found.
    static bool shouldPullFrom(const NearbyTill& till, bool firstContact = false);
    // A catch-up from each discovered till that is due; completes when all ended.
    QCoro::Task<int> catchUpAll(std::vector<NearbyTill> tills);

    qint64 announced() const { return announced_; }
    // Catch-ups from other tills that completed since the start.
    int completedCatchUps() const { return completedCatchUps_; }

    static constexpr qint64 kPushPeriodMs = 2000;

private:
    void arm();

    DatabaseTillOrderStore& store_;
    TillSyncService& service_;
    std::unique_ptr<ClockTimer> timer_;
    qint64 announced_ = -1;
    bool pushing_ = false;
    bool started_ = false;
    // Keys of the listed tills a catch-up from has completed since each was found.
    QSet<QString> caughtUp_;
    int completedCatchUps_ = 0;
};

}  // namespace tabrune::till_sync
