#include "features/tables/customer_request_service.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/server_repositories.h"
#include "shared/ui/toasts.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QPointer>

namespace tabrune {

namespace {

QString textOf(const nlohmann::ordered_json& object, const char* key)
{
    // A list or a map is no text here.
    if (!object.is_object() || !object.contains(key) || object.at(key).is_structured())
        return {};
    return records::jsonFieldText(object, key);
}

}  // namespace

CustomerRequestService::CustomerRequestService(DatabaseHelper* helper) : helper_(helper) {}

DatabaseHelper& CustomerRequestService::database() const { return helper_ ? *helper_ : DatabaseHelper::instance(); }

CustomerRequestService& CustomerRequestService::instance()
{
    static auto* service = new CustomerRequestService;
    return *service;
}

void CustomerRequestService::say(const QString& message) const
{
    if (toast)
        toast(message);
    else
        Utils::showToast(message);
}

bool CustomerRequestService::reachable() const { return canRead ? canRead() : NetworkGate::allows(); }

QList<CustomerRequest> CustomerRequestService::pendingFor(const QString& tableId, const QString& tableUuid) const
{
    const auto& map = pendingByTable.get();
    if (!tableId.isEmpty() && map.contains(tableId))
        return map.value(tableId);
    if (!tableUuid.isEmpty())
        return map.value(tableUuid);
    return {};
}

QCoro::Task<DbStatus> CustomerRequestService::load()
{
    QPointer<CustomerRequestService> self(this);
    auto job = [](SqliteConnection& c) -> DbResult<std::pair<DbRows, DbRows>> {
        auto requests = c.query(QStringLiteral("SELECT * FROM CustomerRequests ORDER BY receivedAt ASC"));
        if (!requests)
            return requests.error();
        auto kinds = c.query(QStringLiteral("SELECT * FROM CustomerRequestTypes ORDER BY sortIndex ASC"));
        if (!kinds)
            return kinds.error();
        return std::make_pair(std::move(*requests), std::move(*kinds));
    };
    auto read = co_await data::runJob(database(), std::move(job));
    if (!self)
        co_return DbStatus::success();
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("CustomerRequestService.load"),
                          ErrorSeverity::recoverable);
        co_return read.error();
    }
    QMap<QString, QList<CustomerRequest>> byTable;
    for (const DbRow& row : read->first) {
        CustomerRequest r{row.value(QStringLiteral("requestId")).toString().trimmed(),
                          row.value(QStringLiteral("tableId")).toString().trimmed(),
                          row.value(QStringLiteral("tableNumber")).toString(),
                          row.value(QStringLiteral("requestType")).toString(),
                          row.value(QStringLiteral("requestTypeLabel")).toString()};
        byTable[r.tableId].push_back(r);
    }
    QList<CustomerRequestType> kinds;
    for (const DbRow& row : read->second)
        kinds.push_back({row.value(QStringLiteral("key")).toString().trimmed(),
                         row.value(QStringLiteral("label")).toString().trimmed(),
                         row.value(QStringLiteral("icon")).toString().trimmed()});
    pendingByTable.set(byTable);
    types.set(kinds);
    co_return DbStatus::success();
}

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
    const DbValues row({{QStringLiteral("requestId"), id},
                        {QStringLiteral("tableId"), tableId},
                        {QStringLiteral("tableNumber"), textOf(request, "tableNumber")},
                        {QStringLiteral("requestType"), textOf(request, "requestType")},
                        {QStringLiteral("requestTypeLabel"), textOf(request, "requestTypeLabel")},
                        {QStringLiteral("receivedAt"), Clock::instance().nowMs()}});
    auto job = [id, pending, row, tableId](SqliteConnection& c) -> DbStatus {
        if (!pending)
            return c.remove(QStringLiteral("CustomerRequests"), QStringLiteral("requestId = ?"), {id});
        if (tableId.isEmpty())
            return DbStatus::success();
        return c.insert(QStringLiteral("CustomerRequests"), row, ConflictAlgorithm::Replace);
    };
    const DbStatus done = co_await data::runJob(database(), std::move(job));
    if (!done) {
        AppErrors::report(done.error().message, {}, QStringLiteral("CustomerRequestService.apply"),
                          ErrorSeverity::recoverable);
        co_return done;
    }
    co_return co_await load();
}

QCoro::Task<bool> CustomerRequestService::raise(QWidget* context, QString tableNumber, QString tableKey,
                                                CustomerRequestType type)
{
    if (!reachable()) {
        say(offlineMessage);
        co_return false;
    }
    QPointer<CustomerRequestService> self(this);
    try {
        const QString name = employeeName ? employeeName() : Session::instance().employeeFullName().trimmed();
        const Json body{{"tableId", tableKey.toStdString()},
                        {"requestType", type.key.toStdString()},
                        {"customerName", name.toStdString()},
                        {"customerMobile", ""}};
        auto call = SyncRepository::instance().raiseCustomerRequest(context, QString::fromStdString(body.dump()));
        const ApiResponse answer = co_await std::move(call);
        qDebug().noquote() << "[RAISE-REQUEST]" << type.key << "table=" + tableNumber << "→" << answer.statusCode
                           << answer.message;
        if (!self)
            co_return false;
        if (answer.status && answer.data.is_object()) {
            const Json& d = answer.data;
            const QString label = textOf(d, "requestTypeLabel").trimmed();
            auto orElse = [](const QString& v, const QString& fallback) { return v.isEmpty() ? fallback : v; };
            const QString storedTable = orElse(textOf(d, "tableId").trimmed(), tableKey);
            Json stored{{"requestId", textOf(d, "uuid").toStdString()},
                        {"tableId", storedTable.toStdString()},
                        {"tableNumber", orElse(textOf(d, "tableNumber"), tableNumber).toStdString()},
                        {"requestType", orElse(textOf(d, "requestType"), type.key).toStdString()},
                        {"requestTypeLabel", orElse(label, type.label).toStdString()},
                        {"requestStatus", orElse(textOf(d, "requestStatus"), QStringLiteral("Pending")).toStdString()}};
            auto applied = apply(std::move(stored));
            (void)co_await std::move(applied);
            say(orElse(label, type.displayText()) + QStringLiteral(" raised for Table ") + tableNumber);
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
    if (!reachable()) {
        say(offlineMessage);
        co_return false;
    }
    QPointer<CustomerRequestService> self(this);
    if (pending.requestId.isEmpty()) {
        say(QStringLiteral("Could not complete the request. Try again."));
        co_return false;
    }
    try {
        auto call = SyncRepository::instance().completeCustomerRequest(context, pending.requestId);
        const ApiResponse answer = co_await std::move(call);
        qDebug().noquote() << "[COMPLETE-REQUEST]" << pending.requestType << "table=" + tableNumber
                           << "id=" + pending.requestId << "→" << answer.statusCode << answer.message;
        if (!self)
            co_return false;
        if (answer.status) {
            Json done{{"requestId", pending.requestId.toStdString()},
                      {"tableId", pending.tableId.toStdString()},
                      {"requestType", pending.requestType.toStdString()},
                      {"requestStatus", "Completed"}};
            auto applied = apply(std::move(done));
            (void)co_await std::move(applied);
            say(typeText + QStringLiteral(" completed for Table ") + tableNumber);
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
        auto call = SyncRepository::instance().fetchCustomerRequestTypes(context);
        const ApiResponse answer = co_await std::move(call);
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
                if (!t.key.isEmpty())
                    kinds.push_back(t);
            }
        auto job = [kinds](SqliteConnection& c) -> DbStatus {
            if (auto cleared = c.remove(QStringLiteral("CustomerRequestTypes")); !cleared)
                return cleared.error();
            qint64 index = 0;
            for (const CustomerRequestType& t : kinds) {
                const DbValues row({{QStringLiteral("key"), t.key},
                                    {QStringLiteral("label"), t.label},
                                    {QStringLiteral("icon"), t.icon},
                                    {QStringLiteral("sortIndex"), index++}});
                if (auto done = c.insert(QStringLiteral("CustomerRequestTypes"), row, ConflictAlgorithm::Replace); !done)
                    return done.error();
            }
            return DbStatus::success();
        };
        const DbStatus stored = co_await data::runTransaction(database(), std::move(job));
        if (!stored) {
            AppErrors::report(stored.error().message, {}, QStringLiteral("CustomerRequestService.fetchAndStoreTypes"),
                              ErrorSeverity::recoverable);
            co_return;
        }
        if (self)
            types.set(kinds);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("CustomerRequestService.fetchAndStoreTypes"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune
