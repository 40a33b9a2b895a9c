#pragma once
// Merges the settlements (tenders) of an order's server copy into the till's own settlement
// rows without losing or duplicating a tender: each server row is paired with at most one
// local row, sequence numbers stay unique and in step with the server's, local rows without a
// payment status take the server's, and server rows without a local partner are inserted.
// Local rows are never deleted here, so a payment taken on this till and not yet on the server
// survives every merge.

#include "core/database/database_helper.h"
#include "core/reactive/observable.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/order/order_details.h"

namespace tabrune::data {

struct SettlementMergeResult {
    int inserted = 0;   // server rows inserted plus local rows whose payment status was repaired
    int localOnly = 0;  // local rows no server row matched that count as paid
};

class SettlementMergeRepository {
public:
    explicit SettlementMergeRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Raised by one whenever a merge inserted a settlement or repaired a payment status, so the
    // payment screens refresh their figures. Read and raised on the UI thread only.
    static Observable<int>& settlementsRevision();
    static void raiseSettlementsRevision();

    // Where a copy of an order comes from: the back office holds every payment of its own copy;
    // another till's copy may hold payments the back office never got.
    enum class CopySource { backOffice, anotherTill };

    // The merge itself, inside the caller's transaction on the worker: writes nothing but the
    // settlement rows of `localOrderId`. An empty local id changes nothing. The payments of a
    // back-office copy, inserted or matched here, are marked uploaded.
    static DbResult<SettlementMergeResult> mergeServerSettlements(SqliteConnection& connection,
                                                                  const records::order::OrderDetails& order,
                                                                  const QString& localOrderId, const MinorUnits& rule,
                                                                  CopySource source = CopySource::backOffice);

    // The merge alone in its own transaction, with the order's split count and synced time when
    // the server has them; raises the revision after the commit when something was inserted.
    QCoro::Task<DbResult<SettlementMergeResult>> mergeServerSettlementsOnly(records::order::OrderDetails order,
                                                                            OrderStoreContext context);

    // Whether a settlement row counts as paid: status "success" or type "account", any case.
    static bool countsAsPaid(const QString& paymentStatus, const QString& settlementType);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
