/*
 * Sends the till's back-office calls and hands each response back unread, and keeps two downloaded
 * lists as JSON text in the local database. The calls take one of three routes: send for ordinary
 * ones, sendRead for those that may bypass the master till, and the payment route for the card
 * transaction id. Downloading a list and storing it are separate steps: the fetch calls write
 * nothing, and the caller passes the parsed list to the matching insert method. No state is held
 * between calls, so the local tables are all that is shared.
 */
#include "data/repositories/server_repositories.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "core/network/app_url.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/network/relay_policy.h"
#include "data/repositories/document_tables.h"

namespace tabrune {

namespace {

using Json = nlohmann::ordered_json;

// The same schema constants that the insert methods pass to storeList, here as QString for
// readList, so reading and writing meet in the same column.
const QString kIsdTable = QString::fromLatin1(db::isdCode::table);
const QString kIsdColumn = QString::fromLatin1(db::isdCode::isdCodeList);
const QString kPrefixTable = QString::fromLatin1(db::tokenPrefix::table);
const QString kPrefixColumn = QString::fromLatin1(db::tokenPrefix::tokenPrefixList);

// Compact JSON on one line; ordered_json keeps the keys in the order they were inserted.
QString text(const Json& body) { return QString::fromStdString(body.dump()); }

// Every call here requires the API token; `loader` shows the client's overlay over `context`.
QCoro::Task<ApiResponse> send(const char* method, QString url, QString body, bool loader, QWidget* context)
{
    // The closing true is the token requirement. This function is no coroutine itself: it hands on
    // the client's task, and the strings are moved into the call.
    return NetworkingManager::callAPIJson(QString::fromLatin1(method), std::move(url), std::move(body), loader, context,
                                          true);
}

// A read of the back office: on a slave till straight to the back office while its master answers
// but cannot carry calls, else as any call.
QCoro::Task<ApiResponse> sendRead(const char* method, QString url, QString body, bool loader, QWidget* context)
{
    // The request is wrapped in a function so that RelayPolicy decides when and by which route it
    // is made. The lambda copies url and body on each run instead of moving them out, so a further
    // run would send the same request. method is kept as a bare pointer and must outlive the call,
    // which the string literals passed here do.
    std::function<QCoro::Task<ApiResponse>()> call = [method, url = std::move(url), body = std::move(body), loader, context] {
        return send(method, url, body, loader, context);
    };
    return RelayPolicy::read<ApiResponse>(std::move(call));
}

// The list as JSON text in place of the stored one (a second store never leaves the first
// list to be read back).
QCoro::Task<DbStatus> storeList(const char* table, const char* column, QStringList list)
{
    // Starting from an explicit array matters for an empty list: it is stored as [], whereas a
    // default Json would be written as null, which readList rejects as not being a list.
    Json array = Json::array();
    for (const QString& item : list)
        array.push_back(item.toStdString());
    co_return co_await data::storeDocument(DatabaseHelper::instance(), table, column,
                                           QString::fromStdString(array.dump()));
}

// The names are taken by value because the coroutine still needs column after the co_await, when a
// caller's temporary could be gone.
QCoro::Task<DbResult<QStringList>> readList(QString table, QString column)
{
    auto rows = co_await DatabaseHelper::instance().query(table);
    if (!rows)
        co_return rows.error();
    // Nothing stored yet is a normal state, not an error: no row, a NULL column and an empty text
    // each give an empty list. Only the first row is looked at.
    if (rows->empty())
        co_return QStringList{};
    const DbValue stored = rows->front().value(column);
    const QString raw = stored.isNull() ? QString() : stored.toString();
    if (raw.isEmpty())
        co_return QStringList{};
    const QByteArray utf8 = raw.toUtf8();
    const JsonReadResult read = readBoundedJson(utf8);
    // Text that does not parse and JSON that is not an array end in the same error, so damaged
    // content is not mistaken for an empty list.
    if (!read.ok() || !read->is_array())
        co_return DbError{1, QStringLiteral("The stored %1 is not a JSON list").arg(column)};
    QStringList list;
    // An element that is not a string is kept as its JSON text: ["1", 44] is read as "1" and "44".
    // Calling get<std::string>() on the number would throw.
    for (const Json& item : *read)
        list << (item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString::fromStdString(item.dump()));
    co_return list;
}

}  // namespace

// ---- SyncRepository ----

QCoro::Task<ApiResponse> SyncRepository::updateDeviceDetail(QString deviceDetailsJson)
{
    // Although a put, this takes the route of the reads, so it can go straight to the back office
    // under the conditions given at sendRead.
    return sendRead("put", AppUrl::deviceDetailUpdate(), std::move(deviceDetailsJson), false, nullptr);
}

QCoro::Task<ApiResponse> SyncRepository::fetchLiveOrders(QWidget* context)
{
    // Goes by the ordinary route although it is a get: the route is chosen call by call and does
    // not follow from the HTTP method.
    return send("get", AppUrl::getLiveOrder(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::syncOrder(QWidget* context, QString orderJson)
{
    return send("post", AppUrl::orderSync(), std::move(orderJson), false, context);
}

QCoro::Task<ApiResponse> SyncRepository::validateMenuTimestamp(QWidget* context, QString menuTimeStamp)
{
    // The timestamp travels in the URL; the body stays empty.
    return send("get", AppUrl::MENUCHECK(menuTimeStamp), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::getCardTransactionId(QWidget* context, QString requestJson)
{
    const QString url = AppUrl::getCardTransactionId();
    // Built here instead of through sendRead because the payment route applies, not the read
    // route. The client gets the same settings as from send: no loader, and the token required.
    std::function<QCoro::Task<ApiResponse>()> call = [url, requestJson, context] {
        return NetworkingManager::callAPIJson(QStringLiteral("post"), url, requestJson, false, context, true);
    };
    return RelayPolicy::payment<ApiResponse>(std::move(call));
}

QCoro::Task<ApiResponse> SyncRepository::raiseCustomerRequest(QWidget* context, QString requestJson)
{
    // This call and completeCustomerRequest are the two that ask for the loader, so context is the
    // widget the overlay covers.
    return send("post", AppUrl::raiseCustomerRequest(), std::move(requestJson), true, context);
}

QCoro::Task<ApiResponse> SyncRepository::completeCustomerRequest(QWidget* context, QString requestId)
{
    return send("put", AppUrl::completeCustomerRequest(requestId), {}, true, context);
}

QCoro::Task<ApiResponse> SyncRepository::deviceIsActive(QWidget* context, QString deviceId)
{
    return send("get", AppUrl::deviceIsActive(deviceId), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchDeliveryProviderMenus(QWidget* context)
{
    return send("get", AppUrl::getDeliveryProviderMenuList(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchAssignedDeliveryProviders(QWidget* context)
{
    return send("get", AppUrl::getAssignedDeliveryProviderList(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchCustomerRequestTypes(QWidget* context)
{
    return send("get", AppUrl::getCustomerRequestTypes(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchMenuStructure(QWidget* context)
{
    return send("get", AppUrl::getMenuStructure(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchMenu(QWidget* context)
{
    return send("get", AppUrl::GETMENU(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchMenuBuilder(QWidget* context)
{
    return send("get", AppUrl::getMenuBuilder(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchCoupons(QWidget* context)
{
    return send("get", AppUrl::getCoupon(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchPaymentTypes(QWidget* context)
{
    return send("get", AppUrl::getPaymentTypeList(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchSurcharges(QWidget* context)
{
    return send("get", AppUrl::getSurchargeList(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchDietary(QWidget* context)
{
    return send("get", AppUrl::getDietary(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchComplementaryHeads(QWidget* context)
{
    return send("get", AppUrl::getComplementaryHeaders(), {}, false, context);
}

QCoro::Task<ApiResponse> SyncRepository::fetchPrinters(QWidget* context)
{
    return send("get", AppUrl::getPrinter(), {}, false, context);
}

// ---- CustomerRepository ----

QCoro::Task<ApiResponse> CustomerRepository::syncCustomer(QWidget* context, Json customer)
{
    return send("post", AppUrl::customerSync(), text(customer), false, context);
}

QCoro::Task<ApiResponse> CustomerRepository::syncAddress(QWidget* context, Json address)
{
    return send("post", AppUrl::customerAddressSync(), text(address), false, context);
}

QCoro::Task<ApiResponse> CustomerRepository::getCustomerDetail(QWidget* context, QString isdCode, QString mobile)
{
    return send("get", AppUrl::getCustomerDetail(isdCode, mobile), {}, false, context);
}

QCoro::Task<ApiResponse> CustomerRepository::fetchCustomers(QWidget* context)
{
    // A post with an empty body, as is the address download below; the request carries no filter
    // or page besides what the URL holds.
    return send("post", AppUrl::getCustomer(), {}, false, context);
}

QCoro::Task<ApiResponse> CustomerRepository::fetchCustomerAddresses(QWidget* context)
{
    return send("post", AppUrl::getCustomerAddress(), {}, false, context);
}

QCoro::Task<ApiResponse> CustomerRepository::fetchTokenPrefixList(QWidget* context)
{
    // Only downloads. The stored prefixes change when insertTokenPrefixList is called with the
    // parsed list.
    return send("get", AppUrl::getTokenPrefixList(), {}, false, context);
}

QCoro::Task<ApiResponse> CustomerRepository::fetchIsdList(QWidget* context)
{
    return send("get", AppUrl::getIsdList(), {}, false, context);
}

QCoro::Task<DbStatus> CustomerRepository::insertIsdList(QStringList list)
{
    // The list is stored whole as one document, not merged with the earlier one, so the caller
    // must pass every code that is to remain.
    return storeList(db::isdCode::table, db::isdCode::isdCodeList, std::move(list));
}

QCoro::Task<DbStatus> CustomerRepository::insertTokenPrefixList(QStringList list)
{
    return storeList(db::tokenPrefix::table, db::tokenPrefix::tokenPrefixList, std::move(list));
}

QCoro::Task<DbResult<QStringList>> CustomerRepository::getIsdList() { return readList(kIsdTable, kIsdColumn); }

QCoro::Task<DbResult<QStringList>> CustomerRepository::getTokenPrefixList()
{
    return readList(kPrefixTable, kPrefixColumn);
}

// ---- CashUpRepository ----

QCoro::Task<ApiResponse> CashUpRepository::postDayOpening(QWidget* context, QString employeeUuid, Json dayOpening)
{
    // The employee is named in the URL and the day's record forms the body. Like the closing, it
    // is a write and goes by the ordinary route.
    return send("post", AppUrl::dayOpeningApi(employeeUuid), text(dayOpening), false, context);
}

QCoro::Task<ApiResponse> CashUpRepository::postDayClosing(QWidget* context, QString employeeUuid, Json dayClosing)
{
    return send("post", AppUrl::dayClosingApi(employeeUuid), text(dayClosing), false, context);
}

QCoro::Task<ApiResponse> CashUpRepository::getEmployeeCashUpList(QWidget* context, QString employeeUuid)
{
    // A post without a body that only fetches a list, hence the read route, which the two gets
    // after it share.
    return sendRead("post", AppUrl::empCashUpList(employeeUuid), {}, false, context);
}

QCoro::Task<ApiResponse> CashUpRepository::getDayOpeningClosingDetail(QWidget* context, QString employeeUuid)
{
    return sendRead("get", AppUrl::dayOpeningClosingDetailApi(employeeUuid), {}, false, context);
}

QCoro::Task<ApiResponse> CashUpRepository::getCashUpSettlement(QWidget* context)
{
    return sendRead("get", AppUrl::getCashUpSettlement(), {}, false, context);
}

QCoro::Task<ApiResponse> CashUpRepository::syncDayOpenClose(QWidget* context, Json dayRecord)
{
    // Unlike the opening and closing calls, this one puts no employee in the URL; what the back
    // office is to know about the day has to be in dayRecord.
    return send("post", AppUrl::syncDayOpenClose(), text(dayRecord), false, context);
}

}  // namespace tabrune
