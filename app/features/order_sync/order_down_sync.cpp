/*
 * Brings the back office's copies of orders into the till's database and decides for each order
 * whether the copy is merged with the local rows, stored over them, or leads to their removal. The
 * bulk path runs from downloadAndStore through orderDetailList and storeDownSyncedOrder to
 * storeOnce; a single order goes through orderDetail, which queues fetchOne; forceOrderReplace
 * swaps or removes one order outright. The paths share the open cart, which can change during an
 * await and is looked up again when needed, the in-memory times of conflict re-uploads, and a
 * revision counter that makes the tables refresh. The bulk cut-off moves on only when the whole
 * answer was stored.
 */
#include "features/order_sync/order_down_sync.h"

#include "data/sync/order_sync_failure_log_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/order_down_sync_repository.h"
#include "data/repositories/order_merge_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_totals_repository.h"
#include "data/repositories/settlement_merge_repository.h"
#include "data/sync/order_down_sync_queue.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_sync/cart_order_sync.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/finished_orders_memo_link.h"
#include "features/order_sync/order_json_builder.h"
#include "features/order_sync/order_sync_service.h"
#include "features/tables/table_controller.h"
#include "shared/format/format_utils.h"
#include "shared/ui/toasts.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>

namespace tabrune::order_sync {

namespace {

using records::order::ItemRequestList;
using records::order::OrderDetails;

// Shared by the reports of fetchOne and of the job that orderDetail queues around it, so both
// appear under one source.
const QString kSource = QStringLiteral("AppController.fetchOne");

data::OrderDownSyncRepository downSyncRows() { return data::OrderDownSyncRepository(DatabaseHelper::instance()); }

// What a stored server copy asks of the areas above the database: a delivery order keeps its
// address for its bill, and staff hear of lines that could not be taken over.
data::OrderMergeCallbacks downSyncHooks()
{
    // The hooks are handed to the repository with each insert; fetchOne adds a third one,
    // reupload, to its own copy.
    data::OrderMergeCallbacks hooks;
    hooks.saveDeliveryAddress = [](const QString& localOrderId, const QString& serverOrderId,
                                   const records::order::AddressDetail& address) {
        const QString text = Utils::formatDeliveryAddress(address.addressLine1, address.addressLine2, address.addressLine3,
                                                          address.pinCode);
        // The save is started but not awaited, so storing the order does not wait for the address.
        // An empty server id is passed as no value rather than as an empty text.
        auto saving = data::CustomerStore(DatabaseHelper::instance())
                          .saveOrderDeliveryAddress(text, localOrderId,
                                                    serverOrderId.isEmpty() ? std::nullopt : std::optional<QString>(serverOrderId),
                                                    Clock::instance().nowMs());
        (void)saving;  // reports its own failures
    };
    hooks.showMessage = [](const QString& message) { Utils::showToast(message); };
    return hooks;
}

QCoro::Task<data::OrderStoreContext> storeContext()
{
    auto rows = downSyncRows();
    // The database supplies the context first; an open cart then replaces the till's name and
    // device. With no cart open the values read from the database stay.
    data::OrderStoreContext context = co_await rows.storeContext();
    // A copy that names no till is stored as this till's, under the name and device the cart holds.
    if (const MenuListController* cart = AppController::openCart()) {
        context.tillName = cart->tillName.get();
        context.tillUuid = cart->serverDeviceId.get();
    }
    co_return context;
}

// Asks the outbox's own list, so that "finished" means the same for down-sync as it does for
// uploading.
bool isFinishedStatus(const QString& status) { return data::OrderOutboxRepository::finishedStatuses().contains(status); }

// An absent text and an empty one become the same empty string, so callers need a single isEmpty()
// test for both.
QString text(const records::Text& t) { return t.value_or(QString()); }

// Names a copy that OrderDetails could not parse, so it must cope with whatever JSON arrived: a
// value that is no object, a missing key or an unsuitable type gives an empty string. An orderId
// of 12.5, for example, is treated as no id.
QString jsonText(const nlohmann::ordered_json& object, const char* key)
{
    // Only a text or a whole number names something; flags, reals, lists and maps do not.
    if (!object.is_object() || !object.contains(key))
        return QString();
    // The contains() test above is required: operator[] on a const JSON object must not be called
    // with a key that is not there.
    const auto& v = object[key];
    return v.is_string() || v.is_number_integer() ? records::jsonFieldText(v) : QString();
}

// The id is taken by value, as in the other coroutines here: a reference parameter could dangle
// once the coroutine is suspended and its caller has moved on. Callers ask this before they delete
// an order that was closed elsewhere, and treat a failed read as a reason not to delete.
QCoro::Task<DbResult<bool>> holdsUnsentWork(QString localOrderId)
{
    auto rows = downSyncRows();
    co_return co_await rows.holdsUnsentWork(localOrderId);
}

// Records the failure under the local id or, when the copy carried none, under the server's id, so
// that an order without a local id can still be found in the log. The invoice number is left out
// for copies that could not be read.
QCoro::Task<> logDownSyncFailure(QString localOrderId, QString orderType, QString message, QString serverOrderId,
                                 QString fyInvoiceNumber = QString())
{
    data::OrderSyncFailureLogService::OrderFailureDetails details;
    details.fyInvoiceNumber = std::move(fyInvoiceNumber);
    auto logging = data::OrderSyncFailureLogService().logOrderFailure(
        records::logs::OrderSyncFailureKind::exception, localOrderId.isEmpty() ? serverOrderId : localOrderId, std::move(orderType),
        QStringLiteral("Down-sync failed: ") + message, serverOrderId, std::move(details));
    co_await std::move(logging);
}

// Pending down-sync failures of the order are resolved once it was stored.
QCoro::Task<> markDownSyncResolved(QString localOrderId)
{
    auto resolving = data::OrderSyncFailureLogService().markDownSyncResolved(std::move(localOrderId));
    co_await std::move(resolving);
}

// Reloads the cart only if it shows this very order at the time of the call; for another order, an
// empty id or no open cart it does nothing. Callers can therefore use it after a store without
// checking the cart themselves.
QCoro::Task<> reloadOpenCart(QString localOrderId)
{
    MenuListController* menu = AppController::openCart();
    if (!menu || localOrderId.isEmpty() || menu->orderId.get() != localOrderId)
        co_return;
    auto reloaded = co_await menu->fetchCartData();
    (void)reloaded;
}

// Rows of the order's lines: local line id to item uuid.
QCoro::Task<DbResult<DbRows>> localLines(QString localOrderId)
{
    auto rows = downSyncRows();
    co_return co_await rows.lineItems(localOrderId);
}

// Local order id to the times, in milliseconds, of its recent conflict re-uploads. The map lives
// in memory only, so the count starts afresh with the process or after forgetConflictReuploads.
QHash<QString, QList<qint64>>& conflictReuploads()
{
    static QHash<QString, QList<qint64>> times;
    return times;
}

// One store of a copy: merged into an order that is open here or ahead of the server's copy,
// otherwise stored over the local copy in one transaction.
struct SavedState {
    // One SavedState is kept by storeDownSyncedOrder for all attempts at a copy, and this flag
    // makes storeOnce read the local print state and discount at most once per copy.
    bool taken = false;
    std::optional<data::PrintStateSnapshot> printState;
    std::optional<data::LocalDiscount> discount;
};

// Makes one attempt and returns its error to the retry loop in storeDownSyncedOrder. A copy
// without a local id, or whose id has no row here, has nothing to merge with and goes straight to
// the full insert. For an existing row the checks below choose between merging and storing over
// it, and a failed check ends the attempt rather than risk the wrong choice.
QCoro::Task<DbStatus> storeOnce(OrderDetails copy, data::OrderStoreContext store, SavedState* saved)
{
    const QString id = text(copy.localOrderId);
    bool merge = false;
    // Set only together with merge. It turns off the order fields in headerPatch, so the server's
    // ids, invoice number and sync time are still taken while status, payment state, table and
    // customer stay local.
    bool keepHeader = false;
    if (!id.isEmpty()) {
        auto exists = co_await data::OrderMergeRepository(DatabaseHelper::instance()).orderRowExists(id);
        if (!exists)
            co_return exists.error();
        if (*exists) {
            if (MenuListController* open = AppController::openCart(); open && open->orderId.get() == id) {
                qDebug().noquote() << "[ORDER-FLOW] BULK DOWN-SYNC MERGE — order" << id
                                   << "is currently active. Merging live, no rebuild.";
                merge = true;
            } else {
                // Asked only when the order is not in the cart, since an open order is merged
                // whatever the answer.
                auto ahead = co_await data::OrderMergeRepository(DatabaseHelper::instance()).localOrderAheadOf(id, copy);
                if (!ahead)
                    co_return ahead.error();
                if (*ahead)
                    qDebug().noquote() << "[ORDER-FLOW] DOWN-SYNC MERGE —" << id
                                       << "is ahead of the server's copy here. Merging, no rebuild.";
                merge = *ahead;
            }
            // Finished here, or paid here after its last accepted upload, and the server's copy
            // does not know yet: the copy's lines and payments are merged, the local status and
            // payment state stay (taken from the server copy, the order would look open again
            // and its payment would never be uploaded). So also for the order open on screen.
            auto unsent = co_await downSyncRows().holdsUnsentFinishOrPayment(id);
            // This check runs even when a merge is already decided, because it alone settles
            // whether the local header is kept. Example: an open order paid here merges because it
            // is open, and keeps its payment status because of this answer.
            if (!unsent)
                co_return unsent.error();
            if (*unsent) {
                qDebug().noquote() << "[ORDER-FLOW] DOWN-SYNC MERGE —" << id
                                   << "holds a finish or a payment the server lacks. Merging, its status kept.";
                merge = true;
                keepHeader = true;
            }
        }
    }
    if (merge) {
        const DbStatus merged = co_await AppController::mergeServerCopyIntoActiveOrder(copy, !keepHeader);
        if (!merged)
            co_return merged;
        // Confirmed only after the merge succeeded: the copy itself proves that the back office
        // holds these lines. Local lines that are not in the copy are not on the list and stay
        // unconfirmed.
        QStringList confirmed;
        for (const ItemRequestList& line : copy.itemRequestList)
            confirmed << text(line.localItemId);
        co_return co_await data::OrderMergeRepository(DatabaseHelper::instance()).confirmItemsOnServer(id, confirmed);
    }
    if (!saved->taken && !id.isEmpty()) {
        saved->taken = true;
        auto print = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).getLocalItemPrintStateBeforeDelete(id);
        if (!print)
            co_return print.error();
        saved->printState = *print;
        auto discount = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).getLocalDiscountBeforeDelete(id);
        if (!discount)
            co_return discount.error();
        saved->discount = *discount;
    }
    // The insert replaces the local rows, so what was read from them beforehand travels along in
    // the options.
    data::SocketInsertOptions options;
    options.savedItemPrintState = saved->printState;
    options.savedLocalDiscount = saved->discount;
    auto stored =
        co_await data::OrderMergeRepository(DatabaseHelper::instance()).insertOrderFromSocket(copy, store, options, downSyncHooks());
    if (!stored)
        co_return stored.error();
    co_return DbStatus();
}

}  // namespace

// ---- header of a merge ----------------------------------------------------------------------

DbValues AppController::headerPatch(const OrderDetails& copy, const std::optional<QString>& localOrderType,
                                    bool applyOrderFields)
{
    // Builds the columns to change, not a whole row: a column that is not set here keeps its local
    // value. Most texts count only when they are not empty, so a blank name from the server does
    // not wipe the local one. Covers, the two instructions and the token number count as soon as
    // they are present, so an empty text there does clear the local value.
    DbValues h;
    auto nonEmpty = [](const records::Text& t) { return t && !t->isEmpty(); };
    if (nonEmpty(copy.orderId))
        h.set(QStringLiteral("orderId1"), DbValue(*copy.orderId));
    if (nonEmpty(copy.fyInvoiceNumber))
        h.set(QStringLiteral("fyInvoiceNumber"), DbValue(*copy.fyInvoiceNumber));
    // Zero stands for "not given" here and for modifiedAt below, so a missing time does not
    // overwrite a stored one.
    if (copy.orderSyncedDateTimestamp != 0)
        h.set(QStringLiteral("orderSyncedAtTimestamp"), DbValue(QString::number(copy.orderSyncedDateTimestamp)));
    // Used when the till holds a finish or payment the server lacks. If the order is settled here
    // and the copy still calls it open, the patch ends before orderStatus and paymentStatus, and
    // the local state survives the merge.
    if (!applyOrderFields)
        return h;
    // Whether the copy names a table is needed again below: a token number or a change of order
    // type clears the local table only when the copy does not bring one.
    const bool noTable = !nonEmpty(copy.tableId);
    if (!noTable)
        h.set(QStringLiteral("tableUuid"), DbValue(*copy.tableId));
    if (nonEmpty(copy.tabName))
        h.set(QStringLiteral("customerName"), DbValue(*copy.tabName));
    if (nonEmpty(copy.mobileNumber))
        h.set(QStringLiteral("mobileNumber"), DbValue(*copy.mobileNumber));
    if (copy.covers)
        h.set(QStringLiteral("covers"), DbValue(*copy.covers));
    if (copy.tableInstruction)
        h.set(QStringLiteral("tableInstruction"), DbValue(*copy.tableInstruction));
    if (copy.tokenNumber) {
        h.set(QStringLiteral("tokenNumber"), DbValue(*copy.tokenNumber));
        // An order with a token and no table has left its table. Token "7" without a table id sets
        // tableUuid to an empty text; an empty token clears the token but leaves the table alone.
        if (!copy.tokenNumber->isEmpty() && noTable)
            h.set(QStringLiteral("tableUuid"), DbValue(QString()));
    }
    if (copy.specialInstruction)
        h.set(QStringLiteral("cookingInstruction"), DbValue(*copy.specialInstruction));
    if (nonEmpty(copy.orderStatus))
        h.set(QStringLiteral("orderStatus"), DbValue(*copy.orderStatus));
    if (nonEmpty(copy.paymentStatus))
        h.set(QStringLiteral("paymentStatus"), DbValue(*copy.paymentStatus));
    if (copy.modifiedAtTimestamp != 0)
        h.set(QStringLiteral("modifiedAt"), DbValue(QString::number(copy.modifiedAtTimestamp)));
    // A split count of zero or less is ignored, so the local split stays.
    if (copy.splitCount && *copy.splitCount > 0)
        h.set(QStringLiteral("splitCount"), DbValue(*copy.splitCount));
    // Set only for a real change, because mergeServerCopyIntoActiveOrder takes the mere presence
    // of this column as the sign that the type changed. An unknown local type therefore counts as
    // no change.
    if (nonEmpty(copy.orderType) && localOrderType && *localOrderType != *copy.orderType) {
        h.set(QStringLiteral("orderType"), DbValue(*copy.orderType));
        if (noTable)
            h.set(QStringLiteral("tableUuid"), DbValue(QString()));
    }
    return h;
}

// Merges a server copy into the local rows, recalculates the totals and then brings the open cart
// up to date. storeOnce also uses it for orders that are not on screen; the cart part is then
// skipped. A copy without a local id is answered with success and changes nothing, so callers have
// to make sure that the id is set.
QCoro::Task<DbStatus> AppController::mergeServerCopyIntoActiveOrder(OrderDetails copy, bool applyOrderFields)
{
    const QString id = text(copy.localOrderId);
    if (id.isEmpty())
        co_return DbStatus();
    auto rows = downSyncRows();
    // Read before the merge, because headerPatch compares the copy with the type stored here so
    // far; once the header has been written the two would no longer differ.
    auto typeRead = co_await rows.orderType(id);
    if (!typeRead)
        co_return typeRead.error();
    const std::optional<QString> localType = *typeRead;
    const DbValues header = headerPatch(copy, localType, applyOrderFields);
    const data::OrderStoreContext store = co_await storeContext();
    auto merged = co_await data::OrderMergeRepository(DatabaseHelper::instance()).mergeActiveOrderFromSocket(copy, header, store);
    if (!merged)
        co_return merged.error();
    const bool typeChanged = header.contains(QStringLiteral("orderType"));
    // An empty text when the type did not change; it is used only where typeChanged is true.
    const QString newType = header.value(QStringLiteral("orderType")).toString();
    // The serve type, the new totals and the order row in one transaction.
    auto job = [id, typeChanged, newType](SqliteConnection& c) -> DbStatus {
        // A failure here ends the job with its error before the totals are touched.
        if (typeChanged) {
            const DbStatus served = data::OrderDownSyncRepository::setServeType(c, id, newType);
            if (!served)
                return served;
        }
        return data::recalcOrderTotals(c, id);
    };
    const DbStatus recalculated = co_await data::runTransaction(DatabaseHelper::instance(), std::move(job));
    if (!recalculated)
        co_return recalculated;
    qDebug().noquote() << "[ORDER-FLOW] Active order merged: fields=" << header.columns().join(QStringLiteral(","))
                       << "inserted=" << merged->inserted << "updated=" << merged->updated;
    // The cart is looked up now and not before the awaits above: in the meantime the user may have
    // opened another order or closed the cart, and these values must not land in a different
    // order.
    MenuListController* open = AppController::openCart();
    if (open && open->orderId.get() == id) {
        MenuListController& menu = *open;
        for (const char* column : {"customerName", "mobileNumber", "tokenNumber", "tableUuid"}) {
            const QString name = QString::fromLatin1(column);
            // A column missing from the patch was not changed by the server, so the cart's value
            // stays. A column present with an empty text is applied, which is how a cleared table
            // reaches the screen.
            if (!header.contains(name))
                continue;
            const QString value = header.value(name).toString();
            if (name == QLatin1String("customerName"))
                menu.customerName.set(value);
            else if (name == QLatin1String("mobileNumber"))
                menu.mobileNumber.set(value);
            else if (name == QLatin1String("tokenNumber"))
                menu.tokenNumber.set(value);
            else
                menu.tableUuid.set(value);
        }
        // The cart holds the type in two places, and both must follow the serve type written in
        // the transaction above.
        if (typeChanged) {
            menu.orderType.set(newType);
            menu.serveType.set(newType);
        }
        // Header fields were already set directly above, so the cart is read again only when
        // lines, payments or the order type changed.
        if (merged->inserted > 0 || merged->updated > 0 || merged->paymentsChanged || typeChanged)
            co_await reloadOpenCart(id);
    }
    // Stands outside the cart branch because payments matter beyond the open order: a merge into
    // an order that is not on screen raises the revision too.
    if (merged->paymentsChanged)
        data::SettlementMergeRepository::raiseSettlementsRevision();
    co_return DbStatus();
}

// ---- bulk down-sync -------------------------------------------------------------------------

QCoro::Task<bool> AppController::storeDownSyncedOrder(Json element)
{
    // This text is what gets reported when the element is no object at all, as the parser is not
    // called then; otherwise the parser's own message replaces it.
    QString error = QStringLiteral("not an order object");
    std::optional<OrderDetails> copy;
    if (element.is_object())
        copy = OrderDetails::tryFromJson(element, &error);
    if (!copy) {
        // An unreadable copy is not retried, since the same JSON would fail in the same way. Its
        // ids are picked from the raw JSON for the log, and the false result makes orderDetailList
        // hold the cut-off back so that the order is fetched again.
        AppErrors::report(error, QString(), QStringLiteral("AppController.orderDownSync.parse"), ErrorSeverity::recoverable);
        const QString localId = jsonText(element, "localOrderId");
        const QString type = jsonText(element, "orderType");
        const QString message = QStringLiteral("could not read the order: ") + error;
        const QString serverId = jsonText(element, "orderId");
        co_await logDownSyncFailure(localId, type, message, serverId);
        co_return false;
    }
    const QString id = text(copy->localOrderId);
    // Live on the server: no memo that another till finished it stays.
    if (!isFinishedStatus(text(copy->orderStatus)))
        forgetFinishedOrder(id);
    // Read once and used for all attempts at this copy.
    const data::OrderStoreContext store = co_await storeContext();
    SavedState saved;
    QString lastError;
    for (int attempt = 1; attempt <= kStoreAttempts; ++attempt) {
        // Carries the failure out of the handler, since C++ does not allow co_await inside a catch
        // block and the pause before the next attempt has to be awaited. Returned errors and
        // exceptions end up in the same text and are treated alike.
        QString failure;
        try {
            const DbStatus status = co_await storeOnce(*copy, store, &saved);
            if (status) {
                if (attempt > 1)
                    qDebug().noquote() << "[ORDER-FLOW] down-sync: order" << id << "stored on attempt" << attempt;
                co_await markDownSyncResolved(id);
                co_return true;
            }
            failure = status.error().message;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        lastError = failure;
        AppErrors::report(failure, QString(),
                          QStringLiteral("AppController.orderDownSync.store(order=%1, attempt=%2)").arg(id).arg(attempt),
                          ErrorSeverity::recoverable);
        // The pause grows with the attempt: one spacing after the first failure, two after the
        // second. After the last attempt there is no pause, as nothing follows it.
        if (attempt < kStoreAttempts)
            co_await Clock::instance().delay(kRetrySpacingMs * attempt);
    }
    // Each failed attempt was reported above, but the failure log gets a single entry, with the
    // last error, once all attempts are used up.
    const QString type = text(copy->orderType);
    const QString message = QStringLiteral("could not be saved on this till after %1 attempts: %2").arg(kStoreAttempts).arg(lastError);
    const QString serverId = text(copy->orderId);
    const QString invoice = text(copy->fyInvoiceNumber);
    co_await logDownSyncFailure(id, type, message, serverId, invoice);
    co_return false;
}

// Downloads the orders named in the request body and stores them one after another. True means
// that the whole answer was stored and the new cut-off written; any other result leaves the old
// cut-off in place, so the next sync asks for the same orders again. The ids serve only for the
// log line.
QCoro::Task<bool> AppController::orderDetailList(QPointer<QWidget> context, QStringList ids, Json body, qint64 startMs)
{
    try {
        qDebug().noquote() << "[ORDER-FLOW] down-sync of" << ids.size() << "order(s)";
        const ApiResponse answer = co_await OrderSyncApi::getOrdersForDownSync(context.data(), body);
        if (answer.statusCode != 200) {
            Utils::showErrorToast(answer.message);
            co_return false;
        }
        // An empty list is a valid answer: nothing fails and the cut-off moves on. Anything that
        // is not a list goes to the handler below and leaves the cut-off alone.
        if (!answer.data.is_array())
            throw std::runtime_error("the down-sync answer is not a list of orders");
        int failed = 0;
        for (const Json& element : answer.data) {
            // One bad order does not stop the others; it is counted, and the rest of the list is
            // still stored.
            const bool stored = co_await storeDownSyncedOrder(element);
            if (!stored)
                ++failed;
        }
        if (failed > 0) {
            qDebug().noquote() << "[ORDER-FLOW] down-sync:" << failed << "of" << answer.data.size()
                               << "order(s) not stored — cut-off left unchanged so they are fetched again";
            co_return false;
        }
        // Counts from the start of the sync, not from now, so that changes made during the
        // download are not passed over, and goes back a little further for the overlap. With an
        // overlap of 5000 ms, a start of 1000000 gives 995000, while a start of 3000 gives 0
        // instead of a negative time.
        const qint64 cutOff = std::max<qint64>(0, startMs - kCutOffOverlapMs);
        const QString cutOffText = QString::number(cutOff);
        auto write = SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), cutOffText);
        const PrefResult written = co_await std::move(write);
        if (!written.ok)
            throw std::runtime_error(written.error.toStdString());
        co_return true;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AppController.orderDownSync"), ErrorSeverity::critical);
        co_return false;
    }
}

// ---- forced replacement -----------------------------------------------------------------------

QCoro::Task<bool> AppController::forceOrderReplace(QString serverOrderId, ClosedElsewhereNotes& closedElsewhere)
{
    // Returns true when the local copy was replaced or, for a finished order, removed, and false
    // when it was left as it is. closedElsewhere is used by reference after several suspensions,
    // so the caller must keep it alive until the task completes.
    try {
        const ApiResponse answer = co_await OrderSyncApi::getOrderForDownSync(nullptr, serverOrderId);
        if (answer.statusCode != 200 || !answer.data.is_object()) {
            qDebug().noquote() << "ForceOrderUpdated: down-sync-order failed for" << serverOrderId << "—" << answer.message;
            co_return false;
        }
        QString error;
        auto copy = OrderDetails::tryFromJson(answer.data, &error);
        if (!copy)
            throw std::runtime_error(error.toStdString());
        // The copy's own local id comes first; without one, the row that carries this backend id
        // supplies it. The id found is written back into the copy, so that the insert below
        // replaces that row instead of adding a second order.
        QString localId = text(copy->localOrderId);
        if (localId.isEmpty()) {
            const QString trimmed = serverOrderId.trimmed();
            auto found = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).findLocalOrderIdByBackendId(trimmed);
            if (!found)
                throw std::runtime_error(found.error().message.toStdString());
            if (*found) {
                localId = **found;
                copy->localOrderId = localId;
            }
        }
        if (localId.isEmpty()) {
            qDebug().noquote() << "ForceOrderUpdated: no local id for" << serverOrderId
                               << "(server sent none and no row matches) — nothing to replace.";
            co_return false;
        }
        const QString status = text(copy->orderStatus);
        if (isFinishedStatus(status)) {
            // A payment taken here that the server lacks is never thrown away: the outbox sends it first.
            auto unsent = co_await holdsUnsentWork(localId);
            // A failed check counts as a reason to keep the order: the exception leaves the rows
            // untouched, since the deletion comes later.
            if (!unsent)
                throw std::runtime_error(unsent.error().message.toStdString());
            if (*unsent) {
                AppErrors::report(QStringLiteral("Order closed elsewhere kept, it holds unsent work: ") + localId, QString(),
                                  QStringLiteral("AppController.forceOrderReplace"), ErrorSeverity::recoverable);
                co_return false;
            }
            qDebug().noquote() << "ForceOrderUpdated:" << serverOrderId << "is" << status << "— deleting locally.";
            // The note is made while the order's row still exists, and only after the check for
            // unsent work: an order that is kept must not be announced as closed.
            co_await closedElsewhere.noteRemoteCloseByLocalId(localId, status);
            // The back office holds every tender of it: the day's closing still counts those taken here.
            auto deleted = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).removeUploadedOrder(localId);
            if (!deleted)
                throw std::runtime_error(deleted.error().message.toStdString());
            // The order is already gone at this point, so the result of removing its address does
            // not change the outcome.
            auto address = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).deleteOrderDeliveryAddress(localId);
            (void)address;
            co_return true;
        }
        // From here on the order is live on the server, so a memo that it was finished elsewhere
        // no longer holds.
        forgetFinishedOrder(localId);
        qDebug().noquote() << "Force-replacing order" << serverOrderId << "(local" << localId << ")";
        const data::OrderStoreContext store = co_await storeContext();
        data::SocketInsertOptions options;
        options.replaceLocalCopy = true;  // one transaction; settlements merged, never deleted
        auto stored = co_await data::OrderMergeRepository(DatabaseHelper::instance())
                          .insertOrderFromSocket(*copy, store, options, downSyncHooks());
        if (!stored)
            throw std::runtime_error(stored.error().message.toStdString());
        qDebug().noquote() << "Force replace complete for" << serverOrderId;
        co_return true;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AppController.forceOrderReplace"), ErrorSeverity::recoverable);
        co_return false;
    }
}

// ---- conflict follow-up -------------------------------------------------------------------------

void AppController::forgetConflictReuploads() { conflictReuploads().clear(); }

// Sends the order up again when a merge found payments here that the server's copy lacks. The
// number of uploads per order within a sliding window is limited, so a conflict that returns after
// each upload cannot keep the till uploading without end.
QCoro::Task<> AppController::reuploadAfterConflict(QString localOrderId)
{
    if (localOrderId.isEmpty())
        co_return;
    try {
        const qint64 now = Clock::instance().nowMs();
        QList<qint64> recent;
        // Keeps only the times inside the window. With a window of 60000 ms, a limit of 2 and
        // uploads at 10000 and 50000, a call at 65000 finds both and stops; at 75000 the first one
        // is 65000 ms old and drops out, so one is left and the upload goes ahead.
        for (qint64 at : conflictReuploads().value(localOrderId))
            if (now - at < kReuploadWindowMs)
                recent << at;
        if (recent.size() >= kReuploadLimit) {
            conflictReuploads().insert(localOrderId, recent);
            qDebug().noquote() << "[SETTLEMENT-MERGE]" << localOrderId
                               << ": conflict re-upload limit reached — leaving it to the next payment or settle";
            co_return;
        }
        // Counted before the work starts, so an attempt that fails counts too, and a second call
        // that arrives during the awaits below already sees this one.
        recent << now;
        conflictReuploads().insert(localOrderId, recent);
        qDebug().noquote() << "[SETTLEMENT-MERGE]" << localOrderId << ": re-uploading payments the server's copy was missing";
        // The timestamps are updated before the JSON is built, so that the upload is built from
        // the rows as they stand after the update.
        co_await data::OrderMergeRepository(DatabaseHelper::instance()).updateOrderTimestamps(localOrderId);
        auto built = co_await OrderJsonBuilder::syncConstructOrderJson1(localOrderId);
        if (!built)
            throw std::runtime_error(built.error().message.toStdString());
        // No order came back for this id, so there is nothing to send.
        if (!built->has_value())
            co_return;
        const Json order = **built;
        // The type is tested first because get<std::string>() throws on any other JSON type.
        // Without a text id the upload is made with an empty server id.
        const QString serverId = order.contains("orderId") && order["orderId"].is_string()
                                     ? QString::fromStdString(order["orderId"].get<std::string>())
                                     : QString();
        (void)(co_await OrderSyncService::orderSync(nullptr, order, serverId));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AppController._reuploadAfterConflict(%1)").arg(localOrderId),
                          ErrorSeverity::recoverable);
    }
}

// Fetches one order and joins it with what the till holds. An unknown order is inserted whole. For
// a known one the payments are merged first, then the lines are compared by local line id: lines
// missing on the server are logged, lines missing here are inserted, and local lines are not
// deleted. A failed step ends the run, but what earlier steps stored, such as the merged payments,
// stays.
QCoro::Task<DownSyncOneOutcome> AppController::fetchOne(QPointer<QWidget> context, QString serverOrderId)
{
    if (serverOrderId.trimmed().isEmpty())
        co_return DownSyncOneOutcome::notFound;
    const ApiResponse answer = co_await OrderSyncApi::getOrderForDownSync(context.data(), serverOrderId);
    if (answer.statusCode != 200 || !answer.status) {
        // Staff see why the back office's copy did not come (nothing for a request not sent).
        Utils::showErrorToast(answer.message);
        AppErrors::report(answer.message, QString(), kSource, ErrorSeverity::expected);
        co_return DownSyncOneOutcome::failed;
    }
    // The request succeeded but brought no order, which is a different outcome from a failed
    // request.
    if (!answer.data.is_object())
        co_return DownSyncOneOutcome::notFound;
    QString error;
    auto order = OrderDetails::tryFromJson(answer.data, &error);
    if (!order) {
        // An order of a shape the till cannot read is left out; nothing local changes.
        AppErrors::report(error, QString(), kSource, ErrorSeverity::recoverable);
        co_return DownSyncOneOutcome::unreadable;
    }
    const data::OrderStoreContext store = co_await storeContext();
    QString localId = text(order->localOrderId);
    if (localId.isEmpty()) {
        const QString trimmed = serverOrderId.trimmed();
        auto found = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).findLocalOrderIdByBackendId(trimmed);
        if (found && *found) {
            localId = **found;
            order->localOrderId = localId;
        }
    }
    // Starts as a successful "no", so a copy without any local id takes the path of an order the
    // till does not hold.
    DbResult<bool> exists(false);
    if (!localId.isEmpty())
        exists = co_await data::OrderMergeRepository(DatabaseHelper::instance()).orderRowExists(localId);
    if (!exists) {
        AppErrors::report(exists.error().message, QString(), kSource, ErrorSeverity::recoverable);
        co_return DownSyncOneOutcome::failed;
    }
    if (!*exists) {
        // The till does not hold the order (any more): the server's copy is stored as it is.
        auto stored =
            co_await data::OrderMergeRepository(DatabaseHelper::instance()).insertOrderFromSocket(*order, store, {}, downSyncHooks());
        if (!stored) {
            AppErrors::report(stored.error().message, QString(), kSource, ErrorSeverity::recoverable);
            co_return DownSyncOneOutcome::failed;
        }
        co_return DownSyncOneOutcome::stored;
    }

    // The server's payments join the local ones (none deleted); count what only this till holds.
    data::SettlementMergeRepository merges(DatabaseHelper::instance());
    // Payments go first; the count of those held only here is used further down to decide on a
    // re-upload.
    auto settlements = co_await merges.mergeServerSettlementsOnly(*order, store);
    if (!settlements) {
        AppErrors::report(settlements.error().message, QString(), kSource, ErrorSeverity::recoverable);
        co_return DownSyncOneOutcome::failed;
    }
    auto rows = co_await localLines(localId);
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), kSource, ErrorSeverity::recoverable);
        co_return DownSyncOneOutcome::failed;
    }
    // Lines are matched by the till's own line id: two lines of one menu item are two lines.
    QSet<QString> local;
    for (const DbRow& row : *rows) {
        const QString id = row.value(QStringLiteral("localItemId")).toString();
        if (!id.isEmpty())
            local.insert(id);
    }
    // Together with the set of local ids this gives both differences: ids only on the server are
    // new lines, ids only here are missing ones.
    QSet<QString> server;
    int newLines = 0;
    for (const ItemRequestList& line : order->itemRequestList) {
        const QString id = text(line.localItemId);
        if (!id.isEmpty())
            server.insert(id);
        // A server line without a local id cannot be matched and therefore counts as new.
        if (id.isEmpty() || !local.contains(id))
            ++newLines;
    }
    // Lines held here that the server's copy lacks stay, and are recorded for staff to check.
    const QString serverId = text(order->orderId);
    QStringList missing;
    for (const DbRow& row : *rows) {
        const QString id = row.value(QStringLiteral("localItemId")).toString();
        if (id.isEmpty() || server.contains(id))
            continue;
        // Only the part before the first '|' names the item, so "u1|x" gives "u1". The loop that
        // collects the present items cuts it in the same way, otherwise the two lists could not be
        // compared.
        const QString uuid = row.value(QStringLiteral("itemUuid")).toString().section(QLatin1Char('|'), 0, 0);
        missing << (uuid.isEmpty() ? id : uuid);
        bool ok = false;
        // Read through its text so that a value that is no number is logged as absent and not as a
        // quantity of 0.
        const double q = row.value(QStringLiteral("quantity")).toString().toDouble(&ok);
        const std::optional<double> quantity = ok ? std::optional<double>(q) : std::nullopt;
        const QString title = row.value(QStringLiteral("itemTitle")).toString();
        const QString itemKey = uuid.isEmpty() ? id : uuid;
        auto logging = data::OrderSyncFailureLogService().logItemSkipped(quantity, title, itemKey, localId, serverId);
        co_await std::move(logging);
    }
    if (!missing.isEmpty())
        qDebug().noquote() << "Found" << missing.size() << "items locally but missing on server:" << missing;
    // Items whose lines the server's copy holds again (and none is missing) are no longer stuck.
    QStringList present;
    for (const DbRow& row : *rows) {
        const QString id = row.value(QStringLiteral("localItemId")).toString();
        if (id.isEmpty() || !server.contains(id))
            continue;
        const QString uuid = row.value(QStringLiteral("itemUuid")).toString().section(QLatin1Char('|'), 0, 0);
        const QString itemKey = uuid.isEmpty() ? id : uuid;
        // An item is resolved only when none of its lines is missing. If item u1 stands on lines a
        // and b and the server holds only a, line b has put u1 on the missing list, so finding a
        // does not close its entry.
        if (!missing.contains(itemKey) && !present.contains(itemKey))
            present << itemKey;
    }
    if (!present.isEmpty()) {
        auto closing = data::OrderSyncFailureLogService().markItemsResolved(localId, present);
        co_await std::move(closing);
    }

    // Both tests are needed. Local a, b against server a, c has equal counts but one new line;
    // local a, b, c against server a, b has no new line but unequal counts. Both take the insert
    // branch, and only fully matching lines leave just the payments to be sent up.
    if (newLines == 0 && order->itemRequestList.size() == static_cast<qsizetype>(rows->size())) {
        if (settlements->localOnly > 0)
            co_await reuploadAfterConflict(localId);
    } else {
        qDebug().noquote() << "Found" << newLines << "new items from server — inserting...";
        auto print = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).getLocalItemPrintStateBeforeDelete(localId);
        data::OrderMergeCallbacks hooks = downSyncHooks();
        // The hook captures nothing and takes the id by value, so its suspended coroutine does not
        // depend on the lambda object. An order that cannot be built answers false and nothing is
        // sent.
        hooks.reupload = [](QString id) -> QCoro::Task<bool> {
            auto built = co_await OrderJsonBuilder::syncConstructOrderJson1(id);
            if (!built || !built->has_value())
                co_return false;
            const Json order = **built;
            const QString serverId = order.contains("orderId") && order["orderId"].is_string()
                                         ? QString::fromStdString(order["orderId"].get<std::string>())
                                         : QString();
            co_return co_await OrderSyncService::orderSync(nullptr, order, serverId);
        };
        // Lines whose local id the order already holds are left alone by the insert.
        const data::PrintStateSnapshot printState = print ? *print : data::PrintStateSnapshot{};
        data::OrderMergeRepository merges(DatabaseHelper::instance());
        auto insert = merges.insertOnlyOrderItems(*order, store, printState, hooks);
        const DbStatus inserted = co_await std::move(insert);
        if (!inserted) {
            AppErrors::report(inserted.error().message, QString(), kSource, ErrorSeverity::recoverable);
            co_return DownSyncOneOutcome::failed;
        }
    }
    // Comes after payments and lines are both stored, so the cart reads the finished merge in one
    // go.
    co_await reloadOpenCart(localId);
    // The tables show the merged order (its table's mark, the order lists).
    storedRevision().set(storedRevision().get() + 1);
    co_return DownSyncOneOutcome::stored;
}

// One counter for the whole process, created on first use. The number has no meaning of its own:
// fetchOne raises it by one after a merge, and the change is what tells listeners to refresh.
Observable<int>& AppController::storedRevision()
{
    static Observable<int> revision(0);
    return revision;
}

namespace {

// Takes a QPointer because the tables controller can be destroyed while the list is loading; the
// pointer then turns null, which is why it is tested again after the await.
QCoro::Task<> refreshTables(QPointer<TableController> tables)
{
    if (!tables)
        co_return;
    auto listed = co_await tables->getTableListData(true);
    (void)listed;
    if (tables)
        tables->raiseOrderEvent();
}

}  // namespace

void AppController::refreshTablesOnStore(TableController& tables)
{
    QPointer<TableController> shown(&tables);
    storedRevision().listen(&tables, [shown](int) {
        // The listener is a plain callback and cannot await, so the refresh runs on by itself and
        // does not hold up the code that raised the revision.
        auto refreshing = refreshTables(shown);  // not awaited
        Q_UNUSED(refreshing);
    });
}

// Runs fetchOne as a job of the down-sync queue instead of calling it directly. The outcome is
// dropped, because fetchOne reports its own failures.
QCoro::Task<> AppController::orderDetail(QPointer<QWidget> context, QString serverOrderId)
{
    // The widget is held as a QPointer, since it may be gone by the time the job's turn comes. The
    // captures live in the job object and not in the coroutine's frame, so the job must be kept
    // until it has finished.
    OrderDownSyncQueue::Job job = [context, serverOrderId]() -> QCoro::Task<> {
        try {
            co_await fetchOne(context, serverOrderId);
        } catch (const std::exception& e) {
            AppErrors::report(e, kSource, ErrorSeverity::recoverable);
        }
    };
    auto queued = OrderDownSyncQueue::runLinked(QStringLiteral("orderDetail ") + serverOrderId, std::move(job));
    co_await std::move(queued);
}

// ---- the order store of the bulk sync ---------------------------------------------------------

QCoro::Task<QSet<QString>> DownSyncOrderStore::localBackendOrderIds()
{
    auto ids = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).getLocalBackendOrderIds();
    co_return ids ? *ids : QSet<QString>();
}

// Returns those of the given ids that must not be deleted. Asked for A, B and C with an unsent
// payment on B, it answers B; if the read fails it answers A, B and C, so a database error never
// leads to a deletion.
QCoro::Task<QStringList> DownSyncOrderStore::withUnsentWork(QStringList backendIds)
{
    QStringList kept;
    if (backendIds.isEmpty())
        co_return kept;
    auto rows = downSyncRows();
    auto found = co_await rows.withUnsentWork(backendIds);
    if (!found) {
        // When in doubt, keep them all.
        AppErrors::report(found.error().message, QString(), QStringLiteral("DownSyncOrderStore.withUnsentWork"),
                          ErrorSeverity::recoverable);
        co_return backendIds;
    }
    kept = *found;
    co_return kept;
}

// Each pair is a backend id and the closed status. The note and the deletion are separate calls
// here, and the other closing paths in this code make the note first.
QCoro::Task<> DownSyncOrderStore::noteRemoteClose(QList<QPair<QString, QString>> idsAndStatuses)
{
    co_await closedElsewhere_.noteRemoteCloseByBackendIds(idsAndStatuses);
}

// Makes no check for unsent work itself: the caller has to leave out the ids that withUnsentWork
// returned. A failure is reported, but the caller gets no result that shows it.
QCoro::Task<> DownSyncOrderStore::deleteOrders(QStringList backendIds)
{
    auto deleted = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).deleteEntireOrdersByBackendIds(backendIds);
    if (!deleted)
        AppErrors::report(deleted.error().message, QString(), QStringLiteral("DownSyncOrderStore.deleteOrders"),
                          ErrorSeverity::recoverable);
}

// A failed read is reported and answered with an empty set, so the sync then handles no such
// orders in this round.
QCoro::Task<QSet<QString>> DownSyncOrderStore::localOrdersWithoutBackendId()
{
    auto ids = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).getLocalOrderIdsWithoutBackendId();
    if (!ids)
        AppErrors::report(ids.error().message, QString(), QStringLiteral("DownSyncOrderStore.localOrdersWithoutBackendId"),
                          ErrorSeverity::recoverable);
    co_return ids ? *ids : QSet<QString>();
}

// No value means either that there is no such order or that the read failed; only the second case
// is reported.
QCoro::Task<std::optional<qint64>> DownSyncOrderStore::earliestCreatedWithoutBackendId()
{
    auto earliest = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).getEarliestCreatedAtWithoutBackendId();
    if (!earliest)
        AppErrors::report(earliest.error().message, QString(), QStringLiteral("DownSyncOrderStore.earliestCreatedWithoutBackendId"),
                          ErrorSeverity::recoverable);
    co_return earliest ? *earliest : std::nullopt;
}

// Each pair is a local id and the closed status. An order is checked, noted and then deleted, one
// after another; those with unsent work are skipped and returned, without a note, so staff are not
// told that an order still held here was closed.
QCoro::Task<QStringList> DownSyncOrderStore::closeByLocalIds(QList<QPair<QString, QString>> idsAndStatuses)
{
    QStringList kept;
    // The bindings refer into the list, which is a by-value parameter and so lives in the
    // coroutine's frame across the awaits in the loop.
    for (const auto& [localId, status] : idsAndStatuses) {
        const DbResult<bool> unsent = co_await holdsUnsentWork(localId);
        // The order of the tests matters: the value may be read only after the result is known to
        // be a success.
        if (!unsent || *unsent) {
            // When in doubt, kept.
            if (!unsent)
                AppErrors::report(unsent.error().message, QString(), QStringLiteral("DownSyncOrderStore.closeByLocalIds"),
                                  ErrorSeverity::recoverable);
            kept << localId;
            continue;
        }
        co_await closedElsewhere_.noteRemoteCloseByLocalId(localId, status);
        const DbStatus deleted = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).deleteEntireOrder(localId);
        if (!deleted)
            AppErrors::report(deleted.error().message, QString(), QStringLiteral("DownSyncOrderStore.closeByLocalIds"),
                              ErrorSeverity::recoverable);
    }
    co_return kept;
}

// The bulk sync belongs to no screen, so it passes a null context. The result is that of
// orderDetailList: true only when the orders were stored and the cut-off was written.
QCoro::Task<bool> DownSyncOrderStore::downloadAndStore(QStringList backendIds, nlohmann::ordered_json body, qint64 startMs)
{
    co_return co_await AppController::orderDetailList(QPointer<QWidget>(), backendIds, body, startMs);
}

QCoro::Task<> DownSyncOrderStore::refreshAfterSync()
{
    const MenuListController* open = AppController::openCart();
    // The id is copied before the await, so the cart pointer is not used after it. With no cart
    // open the id is empty and reloadOpenCart returns at once.
    const QString openId = open ? open->orderId.get() : QString();
    co_await reloadOpenCart(openId);
    // The callback is optional; when set, it runs after the cart was reloaded.
    if (refreshScreens_)
        co_await refreshScreens_();
}

}  // namespace tabrune::order_sync
