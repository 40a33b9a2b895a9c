#pragma once
// What the settlement asks of the order upload, handed in when its services are built. The order
// upload, the master-till rule, the other tills and the cash-up lie above the settlement, so the
// settlement never names them; an empty member does nothing (`mayUpload`: the network gate's word).
//
// The order outbox is the order tables themselves: a closed or part-paid order stays there, with
// its finished status or its unacknowledged lines, until the back office has it, so a till stopped
// mid-upload loses nothing and the outbox worker sends it later.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune::settlement {

struct OrderUpload {
    // The order joins the outbox's next upload cycle, started at once.
    std::function<void(const QString& orderId)> enqueue;
    // The count of orders waiting to upload is read again.
    std::function<void()> refreshWaiting;
    // The outbox's one drain of the finished orders (each accepted one removed locally, a
    // cancelled one's kitchen cancel sent first), awaited to its end; one runs at a time for the
    // whole till, and a caller that comes while one runs waits for that one.
    std::function<QCoro::Task<>(bool force)> drain;
    // Uploads the still open order now and marks its unsent lines placed once accepted; true when
    // the back office accepted it. `background`: built from its stored rows alone (no screen's).
    std::function<QCoro::Task<bool>(QString orderId, bool background)> uploadOpen;
    // Whether this till may talk to the back office now (the master-till rule).
    std::function<bool()> canSync;
    // The order finished here: remembered so that changes from other tills never reopen it.
    std::function<void(const QString& orderId, const QString& status)> rememberFinished;
    // Tells the other tills that the order changed.
    std::function<void(const QString& orderId)> tellTills;
    // Reads the employee's open cash-up day again from the back office.
    std::function<QCoro::Task<>(QString employeeUuid)> refreshCashUpDay;

    void queue(const QString& orderId) const
    {
        if (enqueue)
            enqueue(orderId);
    }
    void refresh() const
    {
        if (refreshWaiting)
            refreshWaiting();
    }
    bool mayUpload() const;
    void finished(const QString& orderId, const QString& status) const
    {
        if (rememberFinished)
            rememberFinished(orderId, status);
    }
    void changed(const QString& orderId) const
    {
        if (tellTills)
            tellTills(orderId);
    }

    // Every member calls the same member of `*target` when it is called (so an upload handed out
    // before `*target` was filled reaches what was filled later); `target` outlives the copy.
    static OrderUpload forwardingTo(const OrderUpload* target);
};

}  // namespace tabrune::settlement
