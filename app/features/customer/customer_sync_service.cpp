/*
 * Uploads pending customers and then their addresses, and downloads two lists into the controller.
 * The sync run reads the pending rows from the local database, sends each through pushCustomer or
 * pushAddress and stores the returned id; an empty id means there is nothing to store. Addresses
 * go second, since each is sent with its customer's back office id. A row that fails is passed
 * over and the loop goes on, but a failed read of the pending rows ends the run. The list
 * downloads write to the database before they set the controller's field.
 */
#include "features/customer/customer_sync_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "data/repositories/customer_local_repository.h"
#include "data/repositories/server_repositories.h"
#include "shared/ui/toasts.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>
#include <QPointer>

namespace tabrune {

namespace {

// An answer holding null, true or an object gives an empty text, which the sync run reads as a
// failed push. So a good status alone is not enough to store an id.
QString idText(const nlohmann::ordered_json& data)
{
    // Only a text or a number names the stored customer or address.
    return data.is_string() || data.is_number() ? records::jsonFieldText(data) : QString();
}

QStringList textsOf(const nlohmann::ordered_json& list)
{
    QStringList out;
    for (const auto& e : list)
        out << records::jsonFieldText(e);
    return out;
}

// The back office's id of the pushed customer, or an empty text on failure (message toasted).
QCoro::Task<QString> pushCustomer(QWidget* context, CustomerModel customer)
{
    const ApiResponse answer = co_await CustomerRepository::syncCustomer(context, customer.toJson());
    // A good status with no usable id also ends in an empty text, but then nothing is toasted.
    if (answer.status)
        co_return idText(answer.data);
    Utils::showToast(answer.message);
    co_return QString();
}

// The back office's id of the pushed address, or an empty text on failure (message toasted).
QCoro::Task<QString> pushAddress(QWidget* context, AddressModel address)
{
    const nlohmann::ordered_json payload = address.toJson();
    qDebug().noquote() << "📤 syncAddress PAYLOAD: " + QString::fromStdString(payload.dump());
    const ApiResponse answer = co_await CustomerRepository::syncAddress(context, payload);
    // The message and the data go in through one arg call, so a "%3" inside the message is not
    // replaced by the data.
    qDebug().noquote() << QStringLiteral("📥 syncAddress RESPONSE: errorCode=%1 %2 %3")
                              .arg(answer.status ? 0 : 1)
                              .arg(answer.message, QString::fromStdString(answer.data.dump()));
    if (answer.status)
        co_return idText(answer.data);
    Utils::showToast(answer.message);
    co_return QString();
}

}  // namespace

QCoro::Task<> CustomerSyncService::syncPendingCustomersAndAddresses(QSet<QString> foreign, bool bySyncScreen)
{
    const auto say = [](const QString& line) { qDebug().noquote() << line; };
    // The pushes show the client's dialogs over the screen on show; without a navigator (no
    // screen yet) nothing is pushed, and the next upload tries again.
    Navigator* navigator = Navigator::instance();
    if (!navigator)
        co_return;
    // The screen can be destroyed while a push or a query is awaited. The QPointer then turns
    // null, so later pushes get a null context and not a dangling pointer.
    QPointer<QWidget> context(navigator->top() ? navigator->top() : static_cast<QWidget*>(navigator));
    data::CustomerLocalRepository repository(DatabaseHelper::instance());
    auto customers = co_await repository.pendingCustomers();
    // Without the customers the run stops here, and the addresses are not tried either.
    if (!customers) {
        AppErrors::report(customers.error().message, {}, QStringLiteral("CustomerSyncService.syncPending"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    std::vector<DbRow> pending;
    // One set holds both customer and address uuids, and the address loop tests the same set. The
    // filter runs before the count is logged: of 5 pending rows with 2 foreign ones, the line says
    // 3.
    for (const DbRow& row : *customers)
        if (!foreign.contains(row.value(QStringLiteral("customerUUId")).toString()))
            pending.push_back(row);
    if (!pending.empty())
        say((bySyncScreen ? QStringLiteral("🔄 Found %1 customers to sync") : QStringLiteral("🔄 Pre-order sync: %1 customers to sync"))
                .arg(pending.size()));
    for (const DbRow& row : pending) {
        const CustomerModel customer = CustomerModel::fromJson1(row);
        const QString mobile = customer.mobile.value_or(QString());
        // Such a customer is not pushed and nothing is logged for it. The mobile is also needed
        // below, where the id is stored.
        if (customer.firstName.value_or(QString()).trimmed().isEmpty() || mobile.trimmed().isEmpty())
            continue;
        const QString id = co_await pushCustomer(context.data(), customer);
        if (id.isEmpty())
            continue;
        // The id is stored by mobile and ISD code, not by the customer's uuid. If this write
        // fails, the back office has the customer but no id was stored here; the error is reported
        // and the next customer follows.
        const DbStatus updated = co_await repository.setCustomerId(mobile, customer.isdCode.value_or(QString()), id);
        if (!updated.ok())
            AppErrors::report(updated.error().message, {},
                              (bySyncScreen ? QStringLiteral("SyncScreen.syncCustomers(mobile=%1)")
                                            : QStringLiteral("CustomerSyncService.syncPending(mobile=%1)"))
                                  .arg(mobile),
                              ErrorSeverity::recoverable);
        else
            say((bySyncScreen ? QStringLiteral("✅ Synced customer ") : QStringLiteral("✅ Pre-order: synced customer ")) +
                customer.isdCode.value_or(QString()) + mobile + QStringLiteral(" → ") + id);
    }
    if (bySyncScreen) {
        const DbResult<qint64> total = co_await repository.addressCount();
        if (total)
            say(QStringLiteral("📤 UP-SYNC: total addresses in DB = %1").arg(*total));
    }
    // Read only after the customer loop has ended, since the ids it just stored are looked up
    // below for the owners of these addresses.
    auto addresses = co_await repository.pendingAddresses();
    if (!addresses) {
        AppErrors::report(addresses.error().message, {}, QStringLiteral("CustomerSyncService.syncPending"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    std::vector<DbRow> waiting;
    for (const DbRow& row : *addresses)
        if (!foreign.contains(row.value(QStringLiteral("addressUUId")).toString()))
            waiting.push_back(row);
    if (!waiting.empty())
        say((bySyncScreen ? QStringLiteral("📤 UP-SYNC: Found %1 pending addresses to sync")
                          : QStringLiteral("🔄 Pre-order sync: %1 addresses to sync"))
                .arg(waiting.size()));
    const auto addressTag = [bySyncScreen](const QString& key) {
        return (bySyncScreen ? QStringLiteral("SyncScreen.syncAddress(uuid=%1)") : QStringLiteral("CustomerSyncService.syncPending(address=%1)"))
            .arg(key);
    };
    for (const DbRow& row : waiting) {
        AddressModel address = AddressModel::fromJson1(row);
        const QString uuid = address.uuid.value_or(QString());
        // The owner is taken from the raw row, because userCustomerUuid in the model is
        // overwritten further down.
        const QString owner = row.value(QStringLiteral("customerUUId")).toString();
        if (owner.isEmpty()) {
            if (bySyncScreen)
                say(QStringLiteral("⚠️ Address ") + uuid + QStringLiteral(" has empty userCustomerUuid — skipping"));
            continue;
        }
        auto ownerId = co_await repository.customerIdOf(owner);
        if (!ownerId) {
            AppErrors::report(ownerId.error().message, {}, addressTag(bySyncScreen ? owner : uuid), ErrorSeverity::recoverable);
            continue;
        }
        // The lookup has three outcomes beside a usable id: a database error, handled above; no
        // customer row, an empty inner optional; and a customer whose push has not given an id
        // yet, an empty text. Each skips just this address.
        if (!*ownerId) {
            if (bySyncScreen)
                say(QStringLiteral("⚠️ Customer ") + owner + QStringLiteral(" not found in DB — skipping address"));
            continue;
        }
        const QString customerId = **ownerId;
        if (customerId.isEmpty()) {
            if (bySyncScreen)
                say(QStringLiteral("⚠️ Customer ") + owner + QStringLiteral(" has no server ID yet — skipping address"));
            continue;
        }
        // The back office must get its own id for the owner: owner "c-1" with the stored id "57"
        // goes out as "57". Only this copy is changed, not the stored row.
        address.userCustomerUuid = customerId;
        if (bySyncScreen)
            say(QStringLiteral("📤 Resolved customer UUID ") + owner + QStringLiteral(" → server ID ") + customerId);
        const QString id = co_await pushAddress(context.data(), address);
        if (bySyncScreen)
            say(QStringLiteral("syncAddress response: ") + id);
        // Nothing is written for a failed push.
        if (id.isEmpty()) {
            if (bySyncScreen)
                say(QStringLiteral("⚠️ Address sync returned empty/null for ") + uuid);
            continue;
        }
        // Unlike a customer, an address gets its id stored by its own uuid.
        const DbStatus updated = co_await repository.setAddressId(uuid, id);
        if (!updated.ok())
            AppErrors::report(updated.error().message, {}, addressTag(bySyncScreen ? customerId : uuid), ErrorSeverity::recoverable);
        else
            say((bySyncScreen ? QStringLiteral("✅ Synced address ") + uuid + QStringLiteral(" → ") + id
                              : QStringLiteral("✅ Pre-order: synced address ") + uuid));
    }
}

QCoro::Task<QString> CustomerSyncService::syncCustomer(QWidget* context, CustomerModel customer)
{
    co_return co_await pushCustomer(context, std::move(customer));
}

QCoro::Task<QString> CustomerSyncService::syncAddress(QWidget* context, AddressModel address)
{
    co_return co_await pushAddress(context, std::move(address));
}

QCoro::Task<DbResult<bool>> CustomerSyncService::getTokenPrefixList(QWidget* context)
{
    const ApiResponse answer = co_await CustomerRepository::fetchTokenPrefixList(context);
    if (answer.statusCode != 200 || !answer.data.is_array())
        co_return false;
    const QStringList list = textsOf(answer.data);
    // The table comes first and the controller's list second, so a failed write leaves the list on
    // show as it was. An empty array from the back office still counts as a list and is passed on
    // to both.
    const DbStatus stored = co_await CustomerRepository::insertTokenPrefixList(list);
    if (!stored.ok())
        co_return stored.error();
    owner_.tokenPrefixList.set(list);
    co_return true;
}

QCoro::Task<DbResult<bool>> CustomerSyncService::getIsdList(QWidget* context)
{
    const ApiResponse answer = co_await CustomerRepository::fetchIsdList(context);
    if (answer.statusCode != 200 || !answer.data.is_array())
        co_return false;
    const QStringList list = textsOf(answer.data);
    // Same order as for the token prefixes: a failed write returns before isdCodeList is touched.
    const DbStatus stored = co_await CustomerRepository::insertIsdList(list);
    if (!stored.ok())
        co_return stored.error();
    owner_.isdCodeList.set(list);
    co_return true;
}

}  // namespace tabrune
