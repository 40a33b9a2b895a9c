/*
 * Carries a table's service request from the back office's answer through the local database into
 * the observable lists. raise and complete first check the link, then send the call, and on
 * success build a small JSON record that goes through apply, which changes the stored rows and has
 * load rebuild both lists from them. Request types take a shorter way: they are downloaded,
 * replace the stored rows and are then published. The methods are coroutines on an object that may
 * be destroyed while they wait, so they watch it through a QPointer held in their own frame.
 */
#include "features/tables/customer_request_service.h"

#include "core/config/app_string.h"
#include "core/errors/app_errors.h"
#include "core/database/schema/columns.h"
#include "core/time/clock.h"
#include "data/repositories/customer_request_repository.h"
#include "data/repositories/server_repositories.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace tabrune {

namespace {

// A missing key, a list or map, and a value that is no object at all come back as the same empty
// string, so callers need just one test for empty.
QString textOf(const nlohmann::ordered_json& object, const char* key)
{
    // A list or a map is no text here.
    if (!object.is_object() || !object.contains(key) || object.at(key).is_structured())
        return {};
    return records::jsonFieldText(object, key);
}

}  // namespace

// The helper stays a plain pointer that this class does not own; when one is given, it must
// outlive the service.
CustomerRequestService::CustomerRequestService(DatabaseHelper* helper, Links links)
    : helper_(helper), links_(std::move(links))
{
}

DatabaseHelper& CustomerRequestService::database() const { return helper_ ? *helper_ : DatabaseHelper::instance(); }

void CustomerRequestService::say(const QString& message) const
{
    if (links_.toast)
        links_.toast(message);
}

// Without a canRead link the answer is false, so a service built with default links refuses both
// raise and complete with the offline message. fetchAndStoreTypes does not ask here.
QCoro::Task<bool> CustomerRequestService::reachable() const
{
    if (!links_.canRead)
        co_return false;
    co_return co_await links_.canRead();
}

// The call is handed over as a function and not as a started task, so links_.read decides when it
// runs. Without that link it runs directly.
QCoro::Task<ApiResponse> CustomerRequestService::send(std::function<QCoro::Task<ApiResponse>()> call) const
{
    if (!links_.read)
        co_return co_await call();
    co_return co_await links_.read(std::move(call));
}

// Both keys are needed because apply files a request under whatever tableId it is given, and raise
// falls back to the caller's tableKey when the answer names no table. load adds a key only
// together with a request, so finding the tableId means its list is not empty. Empty keys are
// skipped, since a stored row with a blank table id would sit under the empty string.
QList<CustomerRequest> CustomerRequestService::pendingFor(const QString& tableId, const QString& tableUuid) const
{
    const auto& map = requestsByTable.get();
    if (!tableId.isEmpty() && map.contains(tableId))
        return map.value(tableId);
    if (!tableUuid.isEmpty())
        return map.value(tableUuid);
    return {};
}

QCoro::Task<DbStatus> CustomerRequestService::load()
{
    QPointer<CustomerRequestService> self(this);
    data::CustomerRequestRepository repository(database());
    auto read = co_await repository.load();
    // The service went while the database was reading: its members are gone, so the rows are
    // dropped and the caller gets a plain success.
    if (!self)
        co_return DbStatus::success();
    // A failed read returns before either list is set, so the tables go on showing what was loaded
    // last.
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("CustomerRequestService.load"),
                          ErrorSeverity::recoverable);
        co_return read.error();
    }
    namespace req = db::CustomerRequests;
    namespace kind = db::CustomerRequestTypes;
    auto cell = [](const DbRow& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); };
    // The grouping is built aside and set in one go, so no observer sees a half-filled map. Rows
    // keep the order the repository gives them within each table.
    QMap<QString, QList<CustomerRequest>> byTable;
    for (const DbRow& row : read->requests) {
        CustomerRequest r{cell(row, req::requestId).trimmed(), cell(row, req::tableId).trimmed(),
                          cell(row, req::tableNumber), cell(row, req::requestType), cell(row, req::requestTypeLabel)};
        byTable[r.tableId].push_back(r);
    }
    QList<CustomerRequestType> kinds;
    for (const DbRow& row : read->types)
        kinds.push_back({cell(row, kind::key).trimmed(), cell(row, kind::label).trimmed(), cell(row, kind::icon).trimmed()});
    requestsByTable.set(byTable);
    requestTypes.set(kinds);
    co_return DbStatus::success();
}

// A request without an id or without a status is ignored with a success, and the lists are not
// reloaded. A pending one without a tableId stores nothing either, but still goes on to the
// reload. For example, status " PENDING " is trimmed and lowered to "pending" and stores the row,
// while "Completed" removes the row with that id.
QCoro::Task<DbStatus> CustomerRequestService::apply(Json request)
{
    const QString id = textOf(request, "requestId").trimmed();
    if (id.isEmpty())
        co_return DbStatus::success();
    const QString status = textOf(request, "requestStatus").trimmed().toLower();
    if (status.isEmpty())
        co_return DbStatus::success();
    const bool pending = status == QLatin1String("pending");
    const QString tableId = textOf(request, "tableId").trimmed();
    data::CustomerRequestRepository repository(database());
    DbStatus done = DbStatus::success();
    if (!pending) {
        done = co_await repository.remove(id);
    } else if (!tableId.isEmpty()) {
        // The last value is this till's clock at the moment the request is applied, not a time
        // taken from the message.
        data::StoredCustomerRequest row{id,
                                        tableId,
                                        textOf(request, "tableNumber"),
                                        textOf(request, "requestType"),
                                        textOf(request, "requestTypeLabel"),
                                        Clock::instance().nowMs()};
        done = co_await repository.storePending(std::move(row));
    }
    if (!done) {
        AppErrors::report(done.error().message, {}, QStringLiteral("CustomerRequestService.apply"),
                          ErrorSeverity::recoverable);
        co_return done;
    }
    qDebug().noquote() << QStringLiteral("[CUSTOMER-REQUEST] %1 table=%2 status=%3 id=%4")
                              .arg(textOf(request, "requestType"), textOf(request, "tableNumber"), status, id);
    // The lists are read again from the database instead of being patched in memory, so they
    // follow what was really stored. The caller therefore gets the status of the reload.
    co_return co_await load();
}

QCoro::Task<bool> CustomerRequestService::raise(QWidget* context, QString tableNumber, QString tableKey,
                                                CustomerRequestType type)
{
    QPointer<CustomerRequestService> self(this);
    // A null context is allowed and means there is no screen to watch. The raw pointer is only
    // compared with null after the wait, never followed; the QPointer tells whether the widget
    // still exists.
    const QPointer<QWidget> screen(context);
    const bool online = co_await reachable();
    if (!self)
        co_return false;
    if (!online) {
        say(offlineMessage);
        co_return false;
    }
    // The screen that asked has gone while the link was checked: nothing is sent.
    if (context && !screen)
        co_return false;
    try {
        const QString name = links_.employeeName ? links_.employeeName().trimmed() : QString();
        const Json body{{"tableId", tableKey.toStdString()},
                        {"requestType", type.key.toStdString()},
                        {"customerName", name.toStdString()},
                        {"customerMobile", ""}};
        const QString request = QString::fromStdString(body.dump());
        // The lambda owns its copy of the body and a guarded pointer to the screen, so a screen
        // closed before the call runs reaches the repository as null and not as a stale address.
        auto call = send([screen, request] { return SyncRepository::raiseCustomerRequest(screen, request); });
        const ApiResponse answer = co_await std::move(call);
        qDebug().noquote() << "[RAISE-REQUEST]" << type.key << "table=" + tableNumber << "→" << answer.statusCode
                           << answer.message;
        if (!self)
            co_return false;
        if (answer.status && answer.data.is_object()) {
            const Json& d = answer.data;
            const QString label = textOf(d, "requestTypeLabel").trimmed();
            // What the answer leaves empty is filled from what was asked. An answer with only a
            // uuid is stored under tableKey, with the type's own key and label, and as "Pending";
            // without that last default apply would ignore the record for want of a status.
            auto orElse = [](const QString& v, const QString& fallback) { return v.isEmpty() ? fallback : v; };
            const QString storedTable = orElse(textOf(d, "tableId").trimmed(), tableKey);
            Json stored{{"requestId", textOf(d, "uuid").toStdString()},
                        {"tableId", storedTable.toStdString()},
                        {"tableNumber", orElse(textOf(d, "tableNumber"), tableNumber).toStdString()},
                        {"requestType", orElse(textOf(d, "requestType"), type.key).toStdString()},
                        {"requestTypeLabel", orElse(label, type.label).toStdString()},
                        {"requestStatus", orElse(textOf(d, "requestStatus"), QStringLiteral("Pending")).toStdString()}};
            // The back office has already accepted the request, so the local result is dropped on
            // purpose: apply reports a failed store itself, and raise still answers true.
            auto applied = apply(std::move(stored));
            (void)co_await std::move(applied);
            say(AppString::requestRaised(orElse(label, type.displayText()), tableNumber));
            co_return true;
        }
        const QString message = answer.message.trimmed();
        say(message.isEmpty() ? QStringLiteral("Could not raise the request. Try again.") : message);
        co_return false;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CustomerRequestService.raise"), ErrorSeverity::recoverable);
    }
    say(QStringLiteral("Could not raise the request. Try again."));
    co_return false;
}

QCoro::Task<bool> CustomerRequestService::complete(QWidget* context, QString typeText, CustomerRequest pending,
                                                   QString tableNumber)
{
    QPointer<CustomerRequestService> self(this);
    const QPointer<QWidget> screen(context);
    const bool online = co_await reachable();
    if (!self)
        co_return false;
    if (!online) {
        say(offlineMessage);
        co_return false;
    }
    if (context && !screen)
        co_return false;
    // The id is all the back office is given to find the request, so without one no call is made
    // and the user is told at once.
    if (pending.requestId.isEmpty()) {
        say(QStringLiteral("Could not complete the request. Try again."));
        co_return false;
    }
    try {
        const QString requestId = pending.requestId;
        auto call = send([screen, requestId] { return SyncRepository::completeCustomerRequest(screen, requestId); });
        const ApiResponse answer = co_await std::move(call);
        qDebug().noquote() << "[COMPLETE-REQUEST]" << pending.requestType << "table=" + tableNumber
                           << "id=" + pending.requestId << "→" << answer.statusCode << answer.message;
        if (!self)
            co_return false;
        if (answer.status) {
            // Any status but "pending" would do here: it makes apply delete the row by its id and
            // reload, which takes the request off its table.
            Json done{{"requestId", pending.requestId.toStdString()},
                      {"tableId", pending.tableId.toStdString()},
                      {"requestType", pending.requestType.toStdString()},
                      {"requestStatus", "Completed"}};
            auto applied = apply(std::move(done));
            (void)co_await std::move(applied);
            say(AppString::requestCompleted(typeText, tableNumber));
            co_return true;
        }
        const QString message = answer.message.trimmed();
        say(message.isEmpty() ? QStringLiteral("Could not complete the request. Try again.") : message);
        co_return false;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CustomerRequestService.complete"), ErrorSeverity::recoverable);
    }
    say(QStringLiteral("Could not complete the request. Try again."));
    co_return false;
}

QCoro::Task<> CustomerRequestService::fetchAndStoreTypes(QWidget* context)
{
    QPointer<CustomerRequestService> self(this);
    try {
        const QPointer<QWidget> screen(context);
        auto call = send([screen] { return SyncRepository::fetchCustomerRequestTypes(screen); });
        const ApiResponse answer = co_await std::move(call);
        // Any other code leaves the stored and the published types as they were. The failure goes
        // to the log and not to a toast.
        if (answer.statusCode != 200) {
            qDebug().noquote() << "[CUSTOMER-REQUEST] types error: " + answer.message;
            co_return;
        }
        QList<CustomerRequestType> kinds;
        if (answer.data.is_array())
            for (const Json& e : answer.data) {
                if (!e.is_object())
                    continue;
                CustomerRequestType t{textOf(e, "key").trimmed(), textOf(e, "label").trimmed(), textOf(e, "icon").trimmed()};
                // The key is what raise sends as the request type, so an entry without one could
                // not be raised and is left out. An empty label is kept, as displayText then shows
                // the key.
                if (!t.key.isEmpty())
                    kinds.push_back(t);
            }
        QList<data::StoredCustomerRequestType> rows;
        for (const CustomerRequestType& t : kinds)
            rows.push_back({t.key, t.label, t.icon});
        data::CustomerRequestRepository repository(database());
        // The database is written before requestTypes is set, so a failed write leaves the earlier
        // types on show and the two do not drift apart.
        const DbStatus stored = co_await repository.replaceTypes(std::move(rows));
        if (!stored) {
            AppErrors::report(stored.error().message, {}, QStringLiteral("CustomerRequestService.fetchAndStoreTypes"),
                              ErrorSeverity::recoverable);
            co_return;
        }
        if (self)
            requestTypes.set(kinds);
        QStringList keys;
        for (const CustomerRequestType& t : kinds)
            keys << t.key;
        qDebug().noquote() << "[CUSTOMER-REQUEST] types stored: " + keys.join(QStringLiteral(", "));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CustomerRequestService.fetchAndStoreTypes"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune
