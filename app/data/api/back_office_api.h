#pragma once
// Named operations on the back office. Each picks its address, encodes its body, decides
// whether the HTTP client shows its loader and whether the API token is required, and returns
// the client's ApiResponse unread: the caller reads the data into its records. None of them
// throws for a network failure.
//
// `context` is the screen the client shows its loader and dialogs over; null shows none.
//
// They hold nothing. Most are sets of static operations over the process's one HTTP client
// (`NetworkingManager`), called where they are used; `HistoryApi` is still handed to the order
// history as an object, and `LogUploadApi` is a value made where it is used.

#include "core/network/api_response.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <functional>

namespace tabrune {

using Json = nlohmann::ordered_json;

class AuthApi {
public:
    static QCoro::Task<ApiResponse> login(QWidget* context, QString brandUuid, Json form);
    static QCoro::Task<ApiResponse> devicePairingByPin(QWidget* context, Json request);
    static QCoro::Task<ApiResponse> brandCode(QWidget* context, QString brandCode);
    static QCoro::Task<ApiResponse> updateDevice(QWidget* context, QString deviceId, Json choice);
    static QCoro::Task<ApiResponse> getDevices(QWidget* context);
    static QCoro::Task<ApiResponse> getLockCharSet(QWidget* context);
    static QCoro::Task<ApiResponse> getRestaurantEmployeeList(QWidget* context);
    static QCoro::Task<ApiResponse> getRestaurantDetail(QWidget* context);
    static QCoro::Task<ApiResponse> getApkVersion(QWidget* context);
};

class OrderSyncApi {
public:
    // request: {"orderIds": [server order ids]}
    static QCoro::Task<ApiResponse> getOrdersForDownSync(QWidget* context, Json request);
    static QCoro::Task<ApiResponse> getOrderForDownSync(QWidget* context, QString serverOrderId);
    // Sends {"lastDownSyncTimeStamp": timeStampMs} with the time as a JSON number.
    static QCoro::Task<ApiResponse> getLiveOrderStatusMap(QWidget* context, qint64 timeStampMs);
    static QCoro::Task<ApiResponse> incrementBillPrintCount(QWidget* context, QString orderId);
    // The three payment calls run with the Online/Offline switch ignored.
    static QCoro::Task<ApiResponse> updateCardTransaction(QWidget* context, Json outcome, bool showLoader = true);
    static QCoro::Task<ApiResponse> initiateRefund(QWidget* context, Json request);
    static QCoro::Task<ApiResponse> updateRefundStatus(QWidget* context, Json outcome);
};

class ReservationApi {
public:
    // listKind: "Live", "Past" or "History".
    static QCoro::Task<ApiResponse> getReservationList(QWidget* context, QString listKind, Json filter, bool showLoader);
    static QCoro::Task<ApiResponse> saveReservation(QWidget* context, Json reservation);
    static QCoro::Task<ApiResponse> updateReservationStatus(QWidget* context, QString reservationId, Json change);
    static QCoro::Task<ApiResponse> getOccasionList(QWidget* context);
};

class TableApi {
public:
    static QCoro::Task<ApiResponse> getTableList(QWidget* context);
    static QCoro::Task<ApiResponse> upsertTables(QWidget* context, Json layout);
    static QCoro::Task<ApiResponse> deleteFloor(QWidget* context, QString floorId);
    static QCoro::Task<ApiResponse> addFloor(QWidget* context, Json floor);
};

// Holds nothing: the start keeps the till's one (`AppServices::historyApi`) for the screens and
// services that are handed it; elsewhere it is a plain value made where it is used.
class HistoryApi {
public:
    QCoro::Task<ApiResponse> getOrderHistory(QWidget* context, Json filter) const;
    QCoro::Task<ApiResponse> getOrderHistoryDetail(QWidget* context, QString orderId) const;
    // recipient: {"isdCode", "mobile", "email"}
    QCoro::Task<ApiResponse> sendBill(QWidget* context, QString orderId, Json recipient) const;
};

// The print requests the back office holds for this till: the till fetches them on its poll
// (the desktop has no push messages) and answers each one.
class RemotePrintApi {
public:
    // The waiting requests addressed to this till (the "posDeviceId" header names it): a list
    // of events {"requestId", "message", "orderId", "deviceId", "itemSequenceNumberList"}.
    static QCoro::Task<ApiResponse> pendingRequests();
    // answer: {"requestId", "status": "PRINTED" or "REFUSED", "reason"}
    static QCoro::Task<ApiResponse> answer(Json answer);
};

class VoucherApi {
public:
    static QCoro::Task<ApiResponse> getAccountList(QWidget* context);
    // The account sync's calls, through the upload client (core/network/master_relay_client.h):
    // one attempt within 30 s, the eight upload headers, no loader, no context.
    static QCoro::Task<ApiResponse> getAccountListForSync();
    static QCoro::Task<ApiResponse> syncAccount(Json account);
    static QCoro::Task<ApiResponse> getAccountDetail(QString accountId);
};

class LogUploadApi {
public:
    // body: {"logs": [one object per row]}, posted to one of the log endpoints of AppUrl. The
    // answer's "responsePacket" names the rows the back office took (each log its own list).
    // Sent through the upload client with the eight upload headers ("currentTimeStamp" after
    // them when `withTimeStamp`), one attempt within 30 s.
    QCoro::Task<ApiResponse> syncLogs(QString url, Json body, bool withTimeStamp = false) const;
};

}  // namespace tabrune
