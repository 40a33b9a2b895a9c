#pragma once
// Back-office operations grouped by what they serve: sync and device calls, customers, and the
// cash-up and day cycle. Like the API facades they return the HTTP client's ApiResponse unread,
// and like them they hold nothing: static operations, called where they are used.
// CustomerRepository also keeps the downloaded telephone country codes and token prefixes in
// the local database.

#include "core/database/db_result.h"
#include "core/network/api_response.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <nlohmann/json.hpp>

namespace tabrune {

class SyncRepository {
public:
    using Json = nlohmann::ordered_json;

    // Takes no context: no loader and no dialog is ever shown for it.
    static QCoro::Task<ApiResponse> updateDeviceDetail(QString deviceDetailsJson);
    static QCoro::Task<ApiResponse> fetchLiveOrders(QWidget* context);
    static QCoro::Task<ApiResponse> syncOrder(QWidget* context, QString orderJson);
    static QCoro::Task<ApiResponse> validateMenuTimestamp(QWidget* context, QString menuTimeStamp);
    // Made even while the till is switched Offline.
    static QCoro::Task<ApiResponse> getCardTransactionId(QWidget* context, QString requestJson);
    static QCoro::Task<ApiResponse> raiseCustomerRequest(QWidget* context, QString requestJson);
    static QCoro::Task<ApiResponse> completeCustomerRequest(QWidget* context, QString requestId);
    static QCoro::Task<ApiResponse> deviceIsActive(QWidget* context, QString deviceId);
    static QCoro::Task<ApiResponse> fetchDeliveryProviderMenus(QWidget* context);
    static QCoro::Task<ApiResponse> fetchAssignedDeliveryProviders(QWidget* context);
    static QCoro::Task<ApiResponse> fetchCustomerRequestTypes(QWidget* context);
    static QCoro::Task<ApiResponse> fetchMenuStructure(QWidget* context);
    static QCoro::Task<ApiResponse> fetchMenu(QWidget* context);
    static QCoro::Task<ApiResponse> fetchMenuBuilder(QWidget* context);
    static QCoro::Task<ApiResponse> fetchCoupons(QWidget* context);
    static QCoro::Task<ApiResponse> fetchPaymentTypes(QWidget* context);
    static QCoro::Task<ApiResponse> fetchSurcharges(QWidget* context);
    static QCoro::Task<ApiResponse> fetchDietary(QWidget* context);
    static QCoro::Task<ApiResponse> fetchComplementaryHeads(QWidget* context);
    // The printers configured for this till.
    static QCoro::Task<ApiResponse> fetchPrinters(QWidget* context);
};

class CustomerRepository {
public:
    using Json = nlohmann::ordered_json;

    // customer and address: the records' JSON.
    static QCoro::Task<ApiResponse> syncCustomer(QWidget* context, Json customer);
    static QCoro::Task<ApiResponse> syncAddress(QWidget* context, Json address);
    // Appends the country code, "/" and the mobile number (each as one path segment).
    static QCoro::Task<ApiResponse> getCustomerDetail(QWidget* context, QString isdCode, QString mobile);
    static QCoro::Task<ApiResponse> fetchCustomers(QWidget* context);
    static QCoro::Task<ApiResponse> fetchCustomerAddresses(QWidget* context);
    static QCoro::Task<ApiResponse> fetchTokenPrefixList(QWidget* context);
    static QCoro::Task<ApiResponse> fetchIsdList(QWidget* context);

    // The two stored lists, one row each (uuid left unset), replacing on a key conflict.
    static QCoro::Task<DbStatus> insertIsdList(QStringList list);
    static QCoro::Task<DbStatus> insertTokenPrefixList(QStringList list);
    // The stored list, empty when there is no row or the column is empty; an error when the
    // stored text is not a JSON array of texts.
    static QCoro::Task<DbResult<QStringList>> getIsdList();
    static QCoro::Task<DbResult<QStringList>> getTokenPrefixList();
};

class CashUpRepository {
public:
    using Json = nlohmann::ordered_json;

    static QCoro::Task<ApiResponse> postDayOpening(QWidget* context, QString employeeUuid, Json dayOpening);
    static QCoro::Task<ApiResponse> postDayClosing(QWidget* context, QString employeeUuid, Json dayClosing);
    static QCoro::Task<ApiResponse> getEmployeeCashUpList(QWidget* context, QString employeeUuid);
    static QCoro::Task<ApiResponse> getDayOpeningClosingDetail(QWidget* context, QString employeeUuid);
    static QCoro::Task<ApiResponse> getCashUpSettlement(QWidget* context);
    static QCoro::Task<ApiResponse> syncDayOpenClose(QWidget* context, Json dayRecord);
};

}  // namespace tabrune
