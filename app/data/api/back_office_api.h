#pragma once
// Named operations on the back office. Each picks its address, encodes its body, decides
// whether the HTTP client shows its loader and whether the API token is required, and returns
// the client's ApiResponse unread: the caller reads the data into its records. None of them
// throws for a network failure.
//
// `context` is the screen the client shows its loader and dialogs over; null shows none.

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
    static AuthApi& instance();
    QCoro::Task<ApiResponse> login(QWidget* context, QString brandUuid, Json form) const;
    QCoro::Task<ApiResponse> devicePairingByPin(QWidget* context, Json request) const;
    QCoro::Task<ApiResponse> brandCode(QWidget* context, QString brandCode) const;
    QCoro::Task<ApiResponse> updateDevice(QWidget* context, QString deviceId, Json choice) const;
    QCoro::Task<ApiResponse> getDevices(QWidget* context) const;
    QCoro::Task<ApiResponse> getLockCharSet(QWidget* context) const;
    QCoro::Task<ApiResponse> getRestaurantEmployeeList(QWidget* context) const;
    QCoro::Task<ApiResponse> getRestaurantDetail(QWidget* context) const;
    QCoro::Task<ApiResponse> getApkVersion(QWidget* context) const;
};

class OrderSyncApi {
public:
    static OrderSyncApi& instance();
    // request: {"orderIds": [server order ids]}
    QCoro::Task<ApiResponse> getOrdersForDownSync(QWidget* context, Json request) const;
    QCoro::Task<ApiResponse> getOrderForDownSync(QWidget* context, QString serverOrderId) const;
    // Sends {"lastDownSyncTimeStamp": timeStampMs} with the time as a JSON number.
    QCoro::Task<ApiResponse> getLiveOrderStatusMap(QWidget* context, qint64 timeStampMs) const;
    QCoro::Task<ApiResponse> incrementBillPrintCount(QWidget* context, QString orderId) const;
    // The three payment calls run with the Online/Offline switch ignored.
    QCoro::Task<ApiResponse> updateCardTransaction(QWidget* context, Json outcome, bool showLoader = true) const;
    QCoro::Task<ApiResponse> initiateRefund(QWidget* context, Json request) const;
    QCoro::Task<ApiResponse> updateRefundStatus(QWidget* context, Json outcome) const;
};

class ReservationApi {
public:
    static ReservationApi& instance();
    // listKind: "Live", "Past" or "History".
    QCoro::Task<ApiResponse> getReservationList(QWidget* context, QString listKind, Json filter, bool showLoader) const;
    QCoro::Task<ApiResponse> saveReservation(QWidget* context, Json reservation) const;
    QCoro::Task<ApiResponse> updateReservationStatus(QWidget* context, QString reservationId, Json change) const;
    QCoro::Task<ApiResponse> getOccasionList(QWidget* context) const;
};

class TableApi {
public:
    static TableApi& instance();
    QCoro::Task<ApiResponse> getTableList(QWidget* context) const;
    QCoro::Task<ApiResponse> upsertTables(QWidget* context, Json layout) const;
    QCoro::Task<ApiResponse> deleteFloor(QWidget* context, QString floorId) const;
    QCoro::Task<ApiResponse> addFloor(QWidget* context, Json floor) const;
};

class HistoryApi {
public:
    static HistoryApi& instance();
    QCoro::Task<ApiResponse> getOrderHistory(QWidget* context, Json filter) const;
    QCoro::Task<ApiResponse> getOrderHistoryDetail(QWidget* context, QString orderId) const;
    // recipient: {"isdCode", "mobile", "email"}
    QCoro::Task<ApiResponse> sendBill(QWidget* context, QString orderId, Json recipient) const;
};

// The print requests the back office holds for this till: the till fetches them on its poll
// (the desktop has no push messages) and answers each one.
class RemotePrintApi {
public:
    static RemotePrintApi& instance();
    // The waiting requests addressed to this till (the "posDeviceId" header names it): a list
    // of events {"requestId", "message", "orderId", "deviceId", "itemSequenceNumberList"}.
    QCoro::Task<ApiResponse> pendingRequests() const;
    // answer: {"requestId", "status": "PRINTED" or "REFUSED", "reason"}
    QCoro::Task<ApiResponse> answer(Json answer) const;
};

class VoucherApi {
public:
    static VoucherApi& instance();
    QCoro::Task<ApiResponse> getAccountList(QWidget* context) const;
    // The account sync's calls: no loader, no context.
    QCoro::Task<ApiResponse> syncAccount(Json account) const;
    QCoro::Task<ApiResponse> getAccountDetail(QString accountId) const;
};

class LogUploadApi {
public:
    // body: {"logs": [one object per row]}, posted to one of the log endpoints of AppUrl. The
    // answer's "responsePacket" names the rows the back office took (each log its own list).
    QCoro::Task<ApiResponse> syncLogs(QString url, Json body) const;
};

}  // namespace tabrune
