#pragma once
// The service requests raised at tables ("Clean Table", "Call Captain", ...) and their types, as
// this till keeps them: the pending requests in CustomerRequests, the types from the data sync in
// CustomerRequestTypes (in their sort order).

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace tabrune::data {

// One request as stored.
struct StoredCustomerRequest {
    QString requestId;
    QString tableId;
    QString tableNumber;
    QString requestType;
    QString requestTypeLabel;
    qint64 receivedAt = 0;
};

// One request type as stored.
struct StoredCustomerRequestType {
    QString key;
    QString label;
    QString icon;
};

// Every stored request (oldest first) and every type (in sort order), read in one job.
struct StoredCustomerRequests {
    DbRows requests;
    DbRows types;
};

class CustomerRequestRepository {
public:
    explicit CustomerRequestRepository(DatabaseHelper& helper) : helper_(helper) {}

    QCoro::Task<DbResult<StoredCustomerRequests>> load();
    // Stores the request, replacing one with the same id.
    QCoro::Task<DbStatus> storePending(StoredCustomerRequest request);
    QCoro::Task<DbStatus> remove(QString requestId);
    // Replaces every stored type with `types`, numbered in list order, in one transaction.
    QCoro::Task<DbStatus> replaceTypes(QList<StoredCustomerRequestType> types);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
