/*
 * Turns each named back office operation into one request and passes it down one of three private
 * routes. `send` goes through the till's ordinary HTTP client, `sendUpload` through the upload
 * client for logs and account sync, and `sendPayment` through the relay policy for card and refund
 * calls. The operations add only the verb, the address from `AppUrl`, the JSON text and the loader
 * and token choices. Most simply return the route's task; the two down-sync calls wait for their
 * answer so they can log it first. When adding an operation, choosing the route is the main
 * decision, since it settles the headers, the token handling and the behaviour while Offline.
 */
#include "data/api/back_office_api.h"

#include "core/errors/app_errors.h"
#include "core/network/answer_mapping.h"
#include "core/network/app_url.h"
#include "core/network/master_relay_client.h"
#include "core/session/session.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/network/relay_policy.h"
#include "data/sync/sync_json_log.h"

namespace tabrune {

namespace {

// Separate types for the two yes/no choices keep them readable at the call and make swapping them
// a compile error, which two bools would not.
enum class Loader { no, yes };
enum class Token { no, yes };

// Writes compact JSON with keys in insertion order, as `Json` is the ordered variant. `dump`
// throws on a string that is not valid UTF-8; the operations call this while building their
// arguments, so such an exception comes before any request is made.
QString text(const Json& body) { return QString::fromStdString(body.dump()); }

// Not a coroutine itself: it hands back the client's own task, so there is nothing here to run
// after the answer. A `{}` body from a caller arrives as an empty string.
QCoro::Task<ApiResponse> send(const char* method, QString url, QString body, Loader loader, QWidget* context,
                              Token token)
{
    return NetworkingManager::callAPIJson(QString::fromLatin1(method), std::move(url), std::move(body),
                                          loader == Loader::yes, context, token == Token::yes);
}

// A call of the log uploads or the account sync: one attempt through the upload client with
// its own headers, within 30 s; made only while the session holds an API token.
constexpr qint64 kUploadTimeoutMs = 30000;

// The parameters are taken by value because this coroutine suspends, and references to a caller's
// temporaries could be dead when it resumes. Every outcome comes back as an `ApiResponse`: no
// token, no answer, a removed device, or the mapped answer.
QCoro::Task<ApiResponse> sendUpload(QByteArray method, QString url, QString body, bool withTimeStamp = false)
{
    Session& session = Session::instance();
    // The load must come before the token test, or a session not yet read could look like one
    // without a token and the upload would be refused.
    if (!session.isLoaded) {
        auto loading = session.load();
        co_await std::move(loading);
    }
    // Nothing is sent without a token. The 401 is made here, with the same message a removed
    // device gets below, so a caller sees both as an ended session.
    if (session.authToken.isEmpty())
        co_return ApiResponse::failure(401, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
    auto sending = MasterRelayClient::shared().send(std::move(method), std::move(url),
                                                    NetworkingManager::uploadHeaders(withTimeStamp), body.toUtf8(),
                                                    kUploadTimeoutMs);
    const MasterRelayClient::Result sent = co_await std::move(sending);
    // No answer at all is reported as status -1 with the client's error text, and `timedOut` lets
    // the caller tell a timeout from other failures. Real HTTP statuses come from the branches
    // below.
    if (!sent.answer)
        co_return ApiResponse::failure(-1, sent.error, true, sent.timedOut);
    // This refers into `sent`, which therefore has to outlive the mapping and the later use of
    // `answer.status`.
    const RelayAnswer& answer = *sent.answer;
    auto mapping = AnswerMapping::map(answer.status, answer.body, answer.contentType);
    const MappedAnswer mapped = co_await std::move(mapping);
    // A removed device is told by the till's own calls, which reset it; an upload only stops.
    if (mapped.deviceRemoved)
        co_return ApiResponse::failure(answer.status, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
    co_return mapped.response;
}

// A payment call: made even while the till is switched Offline, and on a slave till straight to
// the back office while its master cannot carry it.
QCoro::Task<ApiResponse> sendPayment(QString url, QString body, bool showLoader, QWidget* context)
{
    // Captures copies, because this function returns before the payment is finished and references
    // to its parameters would dangle. `url` and `body` are passed on without being moved out, so
    // the policy can invoke the call more than once with the same content.
    std::function<QCoro::Task<ApiResponse>()> call = [url, body, showLoader, context] {
        return NetworkingManager::callAPIJson(QStringLiteral("post"), url, body, showLoader, context, true);
    };
    return RelayPolicy::payment<ApiResponse>(std::move(call));
}

// The two down-sync calls keep the data of their answers in the sync payload log.
void recordDownSync(const ApiResponse& answer)
{
    // Logging must not cost the sync its answer, so nothing thrown here gets out. Standard
    // exceptions are reported as expected errors; anything else is dropped.
    try {
        const Json& data = answer.data;
        // The checks run in this order because reading a missing key from a const object is not
        // allowed, and converting a non-string id would throw. Data with "orderId": "A12" is
        // labelled "orderDownSync • A12"; an array, or an object whose id is a number, gets
        // "orderDownSync • list".
        const bool one = data.is_object() && data.contains("orderId") && data["orderId"].is_string();
        const QString label = one ? QStringLiteral("orderDownSync • ") + QString::fromStdString(data["orderId"].get<std::string>())
                                  : QStringLiteral("orderDownSync • list");
        SyncJsonLogService::recordInLinked(label, data);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("OrderSyncApi.recordDownSync"), ErrorSeverity::expected);
    } catch (...) {
    }
}

}  // namespace

// ---- AuthApi ----

QCoro::Task<ApiResponse> AuthApi::login(QWidget* context, QString brandUuid, Json form)
{
    // Login, pairing by PIN, brand code and the version check are the calls made with `Token::no`;
    // the other operations that use `send` require a token.
    return send("post", AppUrl::LOGIN(brandUuid), text(form), Loader::yes, context, Token::no);
}

QCoro::Task<ApiResponse> AuthApi::devicePairingByPin(QWidget* context, Json request)
{
    return send("post", AppUrl::devicePairingByPin(), text(request), Loader::no, context, Token::no);
}

QCoro::Task<ApiResponse> AuthApi::brandCode(QWidget* context, QString brandCode)
{
    return send("get", AppUrl::BRANDCODE(brandCode), {}, Loader::yes, context, Token::no);
}

QCoro::Task<ApiResponse> AuthApi::updateDevice(QWidget* context, QString deviceId, Json choice)
{
    // The device id travels in the address, and the body carries only the choice.
    return send("put", AppUrl::updateDevice(deviceId), text(choice), Loader::yes, context, Token::yes);
}

QCoro::Task<ApiResponse> AuthApi::getDevices(QWidget* context)
{
    return send("get", AppUrl::getDevice(), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> AuthApi::getLockCharSet(QWidget* context)
{
    return send("get", AppUrl::GETLOCKCHARSET(), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> AuthApi::getRestaurantEmployeeList(QWidget* context)
{
    return send("get", AppUrl::restaurentEmployeeList(), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> AuthApi::getRestaurantDetail(QWidget* context)
{
    return send("get", AppUrl::getRestaurantDetail(), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> AuthApi::getApkVersion(QWidget* context)
{
    return send("get", AppUrl::getApkVersion(), {}, Loader::no, context, Token::no);
}

// ---- OrderSyncApi ----

QCoro::Task<ApiResponse> OrderSyncApi::getOrdersForDownSync(QWidget* context, Json request)
{
    // Awaited here, unlike the plain forwarding calls, so the payload is logged before the caller
    // gets it. The status is not looked at, so the data of a failed answer is logged too.
    auto call = send("post", AppUrl::orderDownSyncList(), text(request), Loader::no, context, Token::yes);
    ApiResponse answer = co_await std::move(call);
    recordDownSync(answer);
    co_return answer;
}

QCoro::Task<ApiResponse> OrderSyncApi::getOrderForDownSync(QWidget* context, QString serverOrderId)
{
    // A POST with an empty body: the order is named by the address alone. The single order is
    // logged under its own id when the answer holds one as a string.
    auto call = send("post", AppUrl::orderDownSync(serverOrderId), {}, Loader::no, context, Token::yes);
    ApiResponse answer = co_await std::move(call);
    recordDownSync(answer);
    co_return answer;
}

QCoro::Task<ApiResponse> OrderSyncApi::getLiveOrderStatusMap(QWidget* context, qint64 timeStampMs)
{
    Json body = Json::object();
    body["lastDownSyncTimeStamp"] = static_cast<long long>(timeStampMs);
    return send("post", AppUrl::getLiveOrderStatusMap(), text(body), Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> OrderSyncApi::incrementBillPrintCount(QWidget* context, QString orderId)
{
    // Only the order id is sent, with no count, so a caller cannot set a total through this call.
    return send("put", AppUrl::updateOrderBillCount(orderId), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> OrderSyncApi::updateCardTransaction(QWidget* context, Json outcome, bool showLoader)
{
    // Of the three payment calls only this one lets the caller choose the loader; both refund
    // calls pass false. They use `sendPayment` because `send` would bring back the Online/Offline
    // switch.
    return sendPayment(AppUrl::updateCardTransaction(), text(outcome), showLoader, context);
}

QCoro::Task<ApiResponse> OrderSyncApi::initiateRefund(QWidget* context, Json request)
{
    return sendPayment(AppUrl::initiateRefund(), text(request), false, context);
}

QCoro::Task<ApiResponse> OrderSyncApi::updateRefundStatus(QWidget* context, Json outcome)
{
    return sendPayment(AppUrl::updateRefundStatus(), text(outcome), false, context);
}

// ---- ReservationApi ----

QCoro::Task<ApiResponse> ReservationApi::getReservationList(QWidget* context, QString listKind, Json filter,
                                                            bool showLoader)
{
    // The list kind selects the address while the filter goes in the body, which is why this read
    // is a POST.
    return send("post", AppUrl::getReservationHistoryList(listKind), text(filter),
                showLoader ? Loader::yes : Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> ReservationApi::saveReservation(QWidget* context, Json reservation)
{
    return send("post", AppUrl::saveReservation(), text(reservation), Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> ReservationApi::updateReservationStatus(QWidget* context, QString reservationId,
                                                                 Json change)
{
    return send("put", AppUrl::updateReservationStatus(reservationId), text(change), Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> ReservationApi::getOccasionList(QWidget* context)
{
    return send("get", AppUrl::getReservationOccasionList(), {}, Loader::yes, context, Token::yes);
}

// ---- TableApi ----

QCoro::Task<ApiResponse> TableApi::getTableList(QWidget* context)
{
    return send("get", AppUrl::tableList(), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> TableApi::upsertTables(QWidget* context, Json layout)
{
    // The calls that change floors or tables show the loader; reading the table list does not.
    return send("post", AppUrl::updateTableList(), text(layout), Loader::yes, context, Token::yes);
}

QCoro::Task<ApiResponse> TableApi::deleteFloor(QWidget* context, QString floorId)
{
    return send("delete", AppUrl::floorDelete(floorId), {}, Loader::yes, context, Token::yes);
}

QCoro::Task<ApiResponse> TableApi::addFloor(QWidget* context, Json floor)
{
    return send("post", AppUrl::addFloor(), text(floor), Loader::yes, context, Token::yes);
}

// ---- HistoryApi ----

QCoro::Task<ApiResponse> HistoryApi::getOrderHistory(QWidget* context, Json filter) const
{
    return send("post", AppUrl::orderHistory(), text(filter), Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> HistoryApi::getOrderHistoryDetail(QWidget* context, QString orderId) const
{
    return send("get", AppUrl::orderDetails(orderId), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> RemotePrintApi::pendingRequests()
{
    // Print polling has no screen behind it, so both calls here pass a null context and no loader.
    return send("get", AppUrl::printRequests(), {}, Loader::no, nullptr, Token::yes);
}

QCoro::Task<ApiResponse> RemotePrintApi::answer(Json answer)
{
    return send("post", AppUrl::printRequestAnswer(), text(answer), Loader::no, nullptr, Token::yes);
}

QCoro::Task<ApiResponse> HistoryApi::sendBill(QWidget* context, QString orderId, Json recipient) const
{
    // The order is named in the address and the recipient in the body.
    return send("post", AppUrl::billSend(orderId), text(recipient), Loader::no, context, Token::yes);
}

// ---- VoucherApi ----

QCoro::Task<ApiResponse> VoucherApi::getAccountList(QWidget* context)
{
    return send("get", AppUrl::getAccountList(), {}, Loader::no, context, Token::yes);
}

QCoro::Task<ApiResponse> VoucherApi::getAccountListForSync()
{
    // Asks the same address as `getAccountList` but by the upload route, so without a token it
    // fails at once with 401, and it never touches a screen. This route is given its verbs in
    // upper case, the other two in lower case.
    return sendUpload("GET", AppUrl::getAccountList(), {});
}

QCoro::Task<ApiResponse> VoucherApi::syncAccount(Json account)
{
    return sendUpload("POST", AppUrl::accountSync(), text(account));
}

QCoro::Task<ApiResponse> VoucherApi::getAccountDetail(QString accountId)
{
    // The `{}` becomes an empty request body, as the id is already in the address.
    return sendUpload("GET", AppUrl::getAccountDetail(accountId), {});
}

// ---- LogUploadApi ----

QCoro::Task<ApiResponse> LogUploadApi::syncLogs(QString url, Json body, bool withTimeStamp) const
{
    // The address comes from the caller, since each log has its own endpoint. This is the only
    // upload that can ask for the time stamp header; the account calls leave it off.
    return sendUpload("POST", std::move(url), text(body), withTimeStamp);
}

}  // namespace tabrune
