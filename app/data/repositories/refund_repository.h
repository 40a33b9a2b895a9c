#pragma once
// The SQL of the refunds: the refund records (one live refund per settlement, claimed in one
// transaction before anything is started) and the refund audit trail, the rows of
// "OrderAuditLogTable" whose action begins with "refund".

#include "core/database/database_helper.h"
#include "domain/entities/payment/refund_record.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace tabrune::data {

class RefundRepository {
public:
    explicit RefundRepository(DatabaseHelper& helper) : helper_(helper) {}
    RefundRepository() : RefundRepository(DatabaseHelper::instance()) {}

    struct Claim {
        records::payment::RefundRecord record;
        bool fresh = false;  // false: the settlement already had a live refund, given back as it stands
    };
    // In one transaction: the live refund of the record's settlement when there is one, else the
    // record inserted with status STARTING (its id filled in).
    QCoro::Task<DbResult<Claim>> claim(records::payment::RefundRecord record);

    QCoro::Task<DbResult<std::optional<records::payment::RefundRecord>>> byId(qint64 id);
    // Sets the status, and the refund id and the terminal's answer when given.
    QCoro::Task<DbStatus> update(qint64 id, records::payment::RefundStatus status, qint64 nowMs,
                                 std::optional<QString> refundTxnId = {}, std::optional<QString> gatewayResponse = {});
    // Refunds whose outcome is still to be learnt or told: at the terminal, approved and not
    // confirmed, or whose report to the back office failed; oldest first.
    QCoro::Task<DbResult<std::vector<records::payment::RefundRecord>>> unfinished();

    // One row of the refund audit trail.
    QCoro::Task<DbStatus> insertAudit(QString orderId, QString action, QString employeeUuid, QString note, qint64 nowMs);
    // A page of the refund audit trail, newest first (every column by name).
    QCoro::Task<DbResult<DbRows>> auditPage(int offset, int limit);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
