#pragma once
// Back-office operations grouped by what they serve: sync and device calls, customers, and the
// cash-up and day cycle. Like the API facades they return the HTTP client's ApiResponse unread.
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
    static SyncRepository& instance();

    // Takes no context: no loader and no dialog is ever shown for it.
    QCoro::Task<ApiResponse> updateDeviceDetail(QString deviceDetailsJson) const;
    QCoro::Task<ApiResponse> fetchLiveOrders(QWidget* context) const;
    QCoro::Task<ApiResponse> syncOrder(QWidget* context, QString orderJson) const;
    QCoro::Task<ApiResponse> validateMenuTimestamp(QWidget* context, QString menuTimeStamp) const;
    // Made even while the till is switched Offline.
    QCoro::Task<ApiResponse> getCardTransactionId(QWidget* context, QString requestJson) const;
    QCoro::Task<ApiResponse> raiseCustomerRequest(QWidget* context, QString requestJson) const;
    QCoro::Task<ApiResponse> completeCustomerRequest(QWidget* context, QString requestId) const;
    QCoro::Task<ApiResponse> deviceIsActive(QWidget* context, QString deviceId) const;
    QCoro::Task<ApiResponse> fetchDeliveryProviderMenus(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchAssignedDeliveryProviders(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchCustomerRequestTypes(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchMenuStructure(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchMenu(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchMenuBuilder(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchCoupons(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchPaymentTypes(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchSurcharges(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchDietary(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchComplementaryHeads(QWidget* context) const;
    // The printers configured for this till.
    QCoro::Task<ApiResponse> fetchPrinters(QWidget* context) const;
};

class CustomerRepository {
public:
    using Json = nlohmann::ordered_json;
    static CustomerRepository& instance();

    // customer and address: the records' JSON.
    QCoro::Task<ApiResponse> syncCustomer(QWidget* context, Json customer) const;
    QCoro::Task<ApiResponse> syncAddress(QWidget* context, Json address) const;
    // Appends the country code, "/" and the mobile number (each as one path segment).
    QCoro::Task<ApiResponse> getCustomerDetail(QWidget* context, QString isdCode, QString mobile) const;
    QCoro::Task<ApiResponse> fetchCustomers(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchCustomerAddresses(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchTokenPrefixList(QWidget* context) const;
    QCoro::Task<ApiResponse> fetchIsdList(QWidget* context) const;

    // The two stored lists, one row each (uuid left unset), replacing on a key conflict.
    QCoro::Task<DbStatus> insertIsdList(QStringList list) const;
    QCoro::Task<DbStatus> insertTokenPrefixList(QStringList list) const;
    // The stored list, empty when there is no row or the column is empty; an error when the
    // stored text is not a JSON array of texts.
    QCoro::Task<DbResult<QStringList>> getIsdList() const;
    QCoro::Task<DbResult<QStringList>> getTokenPrefixList() const;
};

class CashUpRepository {
public:
    using Json = nlohmann::ordered_json;
    static CashUpRepository& instance();

    QCoro::Task<ApiResponse> postDayOpening(QWidget* context, QString employeeUuid, Json dayOpening) const;
    QCoro::Task<ApiResponse> postDayClosing(QWidget* context, QString employeeUuid, Json dayClosing) const;
    QCoro::Task<ApiResponse> getEmployeeCashUpList(QWidget* context, QString employeeUuid) const;
    QCoro::Task<ApiResponse> getDayOpeningClosingDetail(QWidget* context, QString employeeUuid) const;
    QCoro::Task<ApiResponse> getCashUpSettlement(QWidget* context) const;
    QCoro::Task<ApiResponse> syncDayOpenClose(QWidget* context, Json dayRecord) const;
};

}  // namespace tabrune
