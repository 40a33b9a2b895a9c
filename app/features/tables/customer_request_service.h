#pragma once
// Service requests raised at a table ("Clean Table", "Call Captain", ...). A request is raised
// with the back office, which tells every till; each till keeps the pending ones in its local
// database and shows them as chips on the table tiles. The request types come with the data
// sync and are stored locally.

#include "core/database/database_helper.h"
#include "core/network/api_response.h"
#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>

class QWidget;

namespace tabrune {

struct CustomerRequest {
    QString requestId;
    QString tableId;
    QString tableNumber;
    QString requestType;
    QString requestTypeLabel;
    bool operator==(const CustomerRequest&) const = default;
};

struct CustomerRequestType {
    QString key;
    QString label;
    QString icon;
    bool operator==(const CustomerRequestType&) const = default;
    QString displayText() const { return label.isEmpty() ? key : label; }
};

class CustomerRequestService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // What the service needs of the till, passed when it is built.
    struct Links {
        // Whether this till may reach the back office for a request now (none: it may not).
        std::function<QCoro::Task<bool>()> canRead;
        // Runs one back-office call of a request on the road a read takes (none: as it is).
        std::function<QCoro::Task<ApiResponse>(std::function<QCoro::Task<ApiResponse>()>)> read;
        // The signed-in employee's name, sent as the request's customer name.
        std::function<QString()> employeeName;
        // Where the service's messages go (a toast on the till).
        std::function<void(const QString&)> toast;
    };

    // `helper`: the database, else the process's one (looked up at each use).
    explicit CustomerRequestService(DatabaseHelper* helper = nullptr, Links links = {});

    Observable<QMap<QString, QList<CustomerRequest>>> requestsByTable;  // oldest first per table
    Observable<QList<CustomerRequestType>> requestTypes;                       // in sort order

    // The pending requests of a table: under its tableId, else under its uuid.
    QList<CustomerRequest> pendingFor(const QString& tableId, const QString& tableUuid) const;

    // Reads the stored requests and types into the two lists.
    QCoro::Task<DbStatus> load();
    // Stores a pending request (status "Pending", any case) or deletes one with any other
    // status, then reloads. A request without an id is ignored.
    QCoro::Task<DbStatus> apply(Json request);
    QCoro::Task<bool> raise(QWidget* context, QString tableNumber, QString tableKey, CustomerRequestType type);
    QCoro::Task<bool> complete(QWidget* context, QString typeText, CustomerRequest pending, QString tableNumber);
    QCoro::Task<> fetchAndStoreTypes(QWidget* context);

    static inline const QString offlineMessage = QStringLiteral("You're offline. Raising a request needs internet.");

private:
    QCoro::Task<bool> reachable() const;
    QCoro::Task<ApiResponse> send(std::function<QCoro::Task<ApiResponse>()> call) const;
    void say(const QString& message) const;
    DatabaseHelper& database() const;
    DatabaseHelper* helper_;
    Links links_;
};

}  // namespace tabrune
