#pragma once
// The till's order controller (`AppController`, static operations): brings orders changed
// elsewhere from the back office into the till. Its notes of orders closed elsewhere, with the
// notice the screens show, are kept by `ClosedElsewhereNotes`.
//
// - The bulk down-sync (`orderDetailList`) downloads the listed orders and stores each: merged
//   line by line into an order that is open here or ahead of the server's copy, otherwise
//   stored over the local copy in one transaction (lines matched by their local id, the kitchen
//   state of punched lines and the local coupon discount kept, settlements merged one to one).
//   An order is tried 3 times, 300 ms then 600 ms apart; the cut-off moves to the start time
//   less a minute only when every order was stored, so a failed one is asked for again.
// - The forced replacement (`forceOrderReplace`, the back office's "ForceOrderUpdated") puts
//   the server's copy in place of the local one in ONE transaction; settlements are merged,
//   never deleted, so a payment taken only on this till survives. A copy the server reports
//   closed deletes the local order unless it still holds a payment the server lacks, and is
//   noted for the closed-elsewhere dialog (`ClosedElsewhereNotes`).
// - The conflict follow-up (`orderDetail`, queued; `fetchOne` runs it) merges the server's settlements, adds the server's lines
//   this till lacks (matched by their local line id, never by menu item) and uploads the order
//   again when this till holds payments the server's copy lacks (at most 3 times in 120 s).
// A download the back office refuses is shown to staff as an error toast with its message.
//
// Every job runs on the order down-sync queue, one at a time.

#include "core/database/db_result.h"
#include "core/lifecycle/scoped_link.h"
#include "core/reactive/observable.h"
#include "data/sync/server_order_store.h"
#include "domain/entities/order/order_details.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tabrune {
class MenuListController;
class TableController;
}

namespace tabrune::order_sync {

class ClosedElsewhereNotes;

enum class DownSyncOneOutcome { stored, notFound, unreadable, failed };

class AppController {
public:
    using Json = nlohmann::ordered_json;

    // The running start's cart: a copy of the order open on it merges live and the cart reloads
    // after a store. The start links its source once for the process (a test links its own
    // cart); with none linked no order counts as open.
    using CartLink = ScopedLink<std::function<MenuListController*()>>;
    static MenuListController* openCart()
    {
        const auto& cart = CartLink::current();
        return cart ? cart() : nullptr;
    }

    // The conflict follow-up for the order with this back-office id.
    static QCoro::Task<DownSyncOneOutcome> fetchOne(QPointer<QWidget> context, QString serverOrderId);
    // The same without an answer, queued on the order down-sync queue (what an upload conflict starts).
    static QCoro::Task<> orderDetail(QPointer<QWidget> context, QString serverOrderId);

    // Downloads the orders of `body` ({"orderIds": [...]}) and stores each; true when all were
    // stored and the cut-off moved to `startMs` - 60000.
    static QCoro::Task<bool> orderDetailList(QPointer<QWidget> context, QStringList ids, Json body, qint64 startMs);
    // Stores one order of the answer; true when it was stored.
    static QCoro::Task<bool> storeDownSyncedOrder(Json element);

    // True when the local order was replaced or deleted (an order closed elsewhere is noted in
    // `closedElsewhere` before it goes).
    static QCoro::Task<bool> forceOrderReplace(QString serverOrderId, ClosedElsewhereNotes& closedElsewhere);

    // Merges a copy into an order that stays in place (header fields as the table of the merge
    // says when `applyOrderFields`), recomputes its totals and reloads the cart when it is open.
    static QCoro::Task<DbStatus> mergeServerCopyIntoActiveOrder(records::order::OrderDetails copy,
                                                                bool applyOrderFields = true);
    // The order-row columns a merge writes from the copy. `localOrderType` is the local row's
    // type (none when there is no row).
    static DbValues headerPatch(const records::order::OrderDetails& copy, const std::optional<QString>& localOrderType,
                                bool applyOrderFields);

    // Uploads the order again after a conflict, at most 3 times in any 120 s.
    static QCoro::Task<> reuploadAfterConflict(QString localOrderId);
    static void forgetConflictReuploads();

    // Counts the server's copies the conflict follow-up stored; the tables follow it.
    static Observable<int>& storedRevision();
    // Has `tables` reload its floors and raise its order event after each copy the conflict
    // follow-up stored (the start joins the till's tables so, for as long as they live).
    static void refreshTablesOnStore(TableController& tables);

    static constexpr int kStoreAttempts = 3;
    static constexpr qint64 kRetrySpacingMs = 300;
    static constexpr qint64 kCutOffOverlapMs = 60000;
    static constexpr qint64 kReuploadWindowMs = 120000;
    static constexpr int kReuploadLimit = 3;
};

// The order store of the realtime bulk sync and the live-order download, writing through the
// order repositories and the down-sync above.
class DownSyncOrderStore final : public ServerOrderStore {
public:
    // Orders the back office closed are noted in `closedElsewhere`; `refreshScreens` rebuilds the
    // tables and home screen after a sync that changed something (none: nothing is rebuilt).
    explicit DownSyncOrderStore(ClosedElsewhereNotes& closedElsewhere, std::function<QCoro::Task<>()> refreshScreens = {})
        : refreshScreens_(std::move(refreshScreens)), closedElsewhere_(closedElsewhere)
    {
    }

    QCoro::Task<QSet<QString>> localBackendOrderIds() override;
    QCoro::Task<QStringList> withUnsentWork(QStringList backendIds) override;
    QCoro::Task<> noteRemoteClose(QList<QPair<QString, QString>> idsAndStatuses) override;
    QCoro::Task<> deleteOrders(QStringList backendIds) override;
    QCoro::Task<QSet<QString>> localOrdersWithoutBackendId() override;
    QCoro::Task<std::optional<qint64>> earliestCreatedWithoutBackendId() override;
    QCoro::Task<QStringList> closeByLocalIds(QList<QPair<QString, QString>> idsAndStatuses) override;
    QCoro::Task<bool> downloadAndStore(QStringList backendIds, nlohmann::ordered_json body, qint64 startMs) override;
    QCoro::Task<> refreshAfterSync() override;

private:
    std::function<QCoro::Task<>()> refreshScreens_;
    ClosedElsewhereNotes& closedElsewhere_;
};

}  // namespace tabrune::order_sync
