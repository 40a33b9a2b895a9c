#pragma once
// The till's own orders as the exchange between tills sees them, over the local database.
//
// - Change sequence: triggers on the order tables renumber an order in TillSyncChanges at every
//   change of its rows, so "what changed after N" is a question about this till's own counter,
//   never about two machines' clocks. A copy stored from another till is written while a row of
//   TillSyncQuiet stands (inside the same transaction), so it is never announced back: two tills
//   do not echo an order to each other.
// - `orderPayload`: the back office's order JSON of a stored order, built from its rows, with
//   the placed lines only; none for an order that has no placed line and is still open.
// - `applyOrder`: another till's copy, in ONE transaction keyed by its local order id: a new
//   order is inserted (its lines marked LAN-pending); a copy at least as new as the local one is
//   stored over it (lines held only here stay); an older copy adds only the lines and payments
//   this till lacks; a finished copy removes the local order unless this till holds work the
//   copy lacks, a line never numbered or a payment (then the copy is stored over it with the
//   finished status and the order kept for upload).
// - `takeFinish` (a finished list names the order, without a copy): never removes an order that
//   changed here after it ended there, nor one holding a placed line not yet sent, nor one this
//   till finished itself and has not uploaded; one holding a payment taken here and not yet sent
//   takes the finished status and is kept for upload.

#include "core/database/database_helper.h"
#include "features/order_sync/stored_order_json.h"
#include "features/till_sync/till_sync_memos.h"
#include "features/till_sync/till_sync_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tabrune::order_sync {
class ClosedElsewhereNotes;
}

namespace tabrune::till_sync {

class DatabaseTillOrderStore final : public TillOrderStore {
public:
    using Json = nlohmann::ordered_json;
    // The values of an order's JSON that do not live in its rows (the session's and the
    // restaurant's); the stored restaurant detail when unset.
    using ContextSource = std::function<QCoro::Task<order_sync::StoredOrderContext>()>;

    // An open order removed because another till finished it is noted in `closedElsewhere`
    // (none: not noted).
    explicit DatabaseTillOrderStore(DatabaseHelper& helper, ContextSource context = {},
                                    order_sync::ClosedElsewhereNotes* closedElsewhere = nullptr);

    QCoro::Task<std::optional<Json>> orderPayload(QString localOrderId) override;
    QCoro::Task<Page> changedSince(qint64 sequence) override;
    QCoro::Task<bool> applyOrder(Json payload, QString fromTill) override;
    QCoro::Task<FinishTaken> takeFinish(QString localOrderId, QString status, qint64 finishedAtMs) override;
    // A payment taken on this till for the order that the back office has not received yet.
    QCoro::Task<bool> hasUnsentPayment(QString localOrderId);
    QCoro::Task<QSet<QString>> heldAmong(QStringList localOrderIds) override;

    // This till's change sequence now (0 before the first change); -1 when it cannot be read.
    QCoro::Task<qint64> sequence();
    // The orders changed after `sequence`, oldest change first, with the sequence now; no payloads.
    struct Changed {
        std::vector<std::pair<qint64, QString>> orders;  // (sequence, local order id)
        qint64 sequence = 0;
    };
    QCoro::Task<std::optional<Changed>> changedOrderIds(qint64 sequence);
    // The orders held here that ended after `endedAfterMs`, each with its status and the time
    // it ended; none when they cannot be read.
    QCoro::Task<std::vector<FinishedOrder>> finishedHeld(qint64 endedAfterMs);

    // The order JSON as it goes to other tills: the till named ("null" or empty: this till's
    // server device id and name), "covers" a whole number or null, the holiday surcharge under
    // its own key, only the placed lines (keys trimmed).
    static Json sanitizeOrderPayload(Json order, const QString& tillName, const QString& tillUuid);
    // An order that is still open and has no line to send.
    static bool isEmptyOpenOrder(const Json& order);
    static bool isPlacedLine(const Json& line);

    // An unknown open order older than this is a stale copy from a till that was away.
    static constexpr qint64 kStaleOpenOrderMs = 48LL * 60 * 60 * 1000;
    // Payloads built per page: one more than a change set carries, so the service sees the cut.
    static constexpr int kPageOrders = TillSyncService::kMaxOrdersPerSet + 1;

private:
    QCoro::Task<order_sync::StoredOrderContext> context();
    // This till's device id (the context's): whose payments on an order are its own.
    QCoro::Task<QString> ownDeviceId();

    DatabaseHelper& helper_;
    ContextSource context_;
    order_sync::ClosedElsewhereNotes* closedElsewhere_;
};

}  // namespace tabrune::till_sync
