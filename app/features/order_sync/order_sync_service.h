#pragma once
// The one place that sends an order to the back office. It repeats a send that failed for a
// passing reason, sorts the answer into an outcome, writes what the back office assigned to the
// order (its id, invoice number and sync time) into the order's row, keeps the order-sync
// failure log in step, and on a conflict starts the fetch of the back office's copy.
//
// A request that was not sent because the till may not reach the back office is refused like any
// other answer: its row carries error code -2 and the client's "Offline - request not sent".

#include "core/lifecycle/scoped_link.h"
#include "core/network/api_response.h"
#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tabrune::order_sync {

using Json = nlohmann::ordered_json;

enum class UploadOutcome { accepted, conflict, invalidJson, transport, refused };

struct UploadResult {
    UploadOutcome outcome = UploadOutcome::refused;
    QString localOrderId;  // the order the answer was about
    ApiResponse answer;
    bool accepted() const { return outcome == UploadOutcome::accepted; }
};

class OrderSyncService {
public:
    using Send = std::function<QCoro::Task<ApiResponse>(bool firstAttempt)>;

    // Sends `order` as the order record writes it (`uploadBodyOf`); true only when the back
    // office accepted it. An order the record cannot read is not sent: it is recorded as invalid
    // JSON (error code -1) and reported.
    static QCoro::Task<bool> orderSync(QWidget* context, Json order, QString serverOrderId);
    static QCoro::Task<UploadResult> upload(QWidget* context, Json order, QString serverOrderId);

    // The built order JSON read into the order record and written back: the record's keys in
    // its order, null where the order has no value, keys the record does not know left out.
    // None (and `error` says why) when the record cannot read it.
    static std::optional<Json> uploadBodyOf(const Json& built, QString* error = nullptr);

    // At most 3 sends: a 502/503/504 or a lost connection is repeated after 1 s, then 2 s (a lost
    // connection while the link is down waits for it up to 1 s + 2 s + 4 s); at most 2 time-outs;
    // a request that was not sent is never repeated.
    static QCoro::Task<ApiResponse> sendWithRetryUsing(Send send, QString label);

    // The back-office id named in a message about a missing sync time, or none.
    static std::optional<QString> missingSyncTimeServerId(const QString& message);

    // Writes the given columns (a given empty value too; an absent one is left alone).
    static QCoro::Task<> updateEmptyOrderFields(QString localOrderId, std::optional<QString> serverOrderId,
                                                std::optional<QString> fyInvoiceNumber = std::nullopt,
                                                std::optional<QString> orderSyncedAtTimestamp = std::nullopt);

    // Raised by one after every write of the assigned fields.
    static Observable<int>& orderIdsRevision();

    // What an upload asks of the areas above the order sync; the start builds the `Link` with
    // it once for the process (a test builds its own in its scope). With none linked nothing
    // runs before an upload.
    struct Neighbours {
        // Runs before every order upload: pushes the customers and addresses made on this till
        // first (leaving those taken from other tills to them), so that an uploaded order names
        // customers the back office knows.
        std::function<QCoro::Task<>()> beforeUpload;
        // Runs once the back office has accepted an upload, with the order's local id: on a slave
        // till whose master answers, the open screens are refreshed a moment later.
        std::function<void(const QString& localOrderId)> afterAccepted;
    };
    using Link = ScopedLink<Neighbours>;

    // Runs the linked step before an upload on its own; the kitchen-display send takes it too,
    // so the display's customer is one the back office knows when the order follows.
    static QCoro::Task<> pushPendingCustomers();

    static constexpr const char* kConflictMessage = "Invalid Sync Time Provided, Please Resolve Order Conflict";
};

}  // namespace tabrune::order_sync
