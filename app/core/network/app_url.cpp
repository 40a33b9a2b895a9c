#include "core/network/app_url.h"

#include <QHostAddress>
#include <QUrl>

namespace tabrune {

namespace {
QString api(const char* path) { return AppUrl::baseLive + QLatin1String(path); }
QString apiWith(const char* path, const QString& segment) { return api(path) + AppUrl::encodeSegment(segment); }
const char* const kEmp = "/pos/v1/restaurant-employee/";
QString emp(const char* rest) { return AppUrl::baseLive + QLatin1String(kEmp) + QLatin1String(rest); }
QString empWith(const char* rest, const QString& segment) { return emp(rest) + AppUrl::encodeSegment(segment); }
}  // namespace

bool AppUrl::isLoopbackHost(const QString& host)
{
    const QString name = host.toLower();
    const QHostAddress address(name);
    return name == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

bool AppUrl::apiOnThisMachine() { return isLoopbackHost(QUrl(baseLive).host()); }

QString AppUrl::encodeSegment(const QString& value)
{
    // The characters a path segment may hold as they are: an ISD code "+44" or an id "a:b"
    // goes up unchanged; only what would end the segment, the path or the address is encoded.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!$&'()*+,;=:@")));
    if (!encoded.isEmpty() && encoded.count(QLatin1Char('.')) == encoded.size())
        encoded.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encoded;
}

QString AppUrl::encodeQueryValue(const QString& value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString AppUrl::LOGIN(const QString& brandUuid) { return api("/auth/restaurant-login?") + QStringLiteral("brandUuid=") + encodeQueryValue(brandUuid); }
QString AppUrl::refreshToken() { return api("/auth/refresh-token"); }
QString AppUrl::devicePairingByPin() { return api("/auth/device-pairing-by-pin"); }
QString AppUrl::BRANDCODE(const QString& brandCode) { return apiWith("/auth/brand-detail-by-brand-code/", brandCode); }
QString AppUrl::getApkVersion() { return api("/guest/get-apk-version/PosApp"); }
QString AppUrl::getDevice() { return emp("device-setup/list-in-key-value"); }
QString AppUrl::updateDevice(const QString& deviceId) { return empWith("update-device-id/", deviceId); }
QString AppUrl::deviceIsActive(const QString& deviceId) { return empWith("check-device-is-active/", deviceId); }
QString AppUrl::deviceDetailUpdate() { return api("/pos/v1/device-detail/update"); }
QString AppUrl::restaurentEmployeeList() { return emp("restaurant-employee-list"); }
QString AppUrl::getRestaurantDetail() { return emp("get-restaurant-detail"); }
QString AppUrl::GETLOCKCHARSET() { return emp("profile/get-lock-code-character-set"); }

QString AppUrl::GETMENU() { return emp("menu-item-list"); }
QString AppUrl::getMenuBuilder() { return emp("get-menu-builder/PosApp/All"); }
QString AppUrl::getMenuStructure() { return emp("menu-structure"); }
QString AppUrl::MENUCHECK(const QString& menuTimeStamp) { return empWith("is-menu-updated/", menuTimeStamp); }
QString AppUrl::getCoupon() { return emp("staff-coupon-code-list"); }
QString AppUrl::getPaymentTypeList() { return emp("get-payment-mode-list"); }
QString AppUrl::getSurchargeList() { return emp("get-holiday-surcharge-list"); }
QString AppUrl::getDietary() { return emp("get-dietary-tag-list"); }
QString AppUrl::getComplementaryHeaders() { return emp("get-complementary-head-list"); }
QString AppUrl::getPrinter() { return emp("printer-list"); }
QString AppUrl::getTokenPrefixList() { return emp("get-token-prefix-list"); }
QString AppUrl::getIsdList() { return emp("get-isd-code-list"); }
QString AppUrl::getDeliveryProviderMenuList() { return emp("get-delivery-provider-menu-list"); }
QString AppUrl::getAssignedDeliveryProviderList() { return emp("get-assigned-delivery-provider-list"); }
QString AppUrl::getCustomerRequestTypes() { return api("/pos/v1/customer-request/types"); }
QString AppUrl::tableList() { return emp("get-floor-list"); }
QString AppUrl::getCashUpSettlement() { return emp("get-cashup-settlement-mode-list"); }

QString AppUrl::orderSync() { return emp("sync-order"); }
QString AppUrl::orderDownSyncList() { return emp("down-sync-orders"); }
QString AppUrl::orderDownSync(const QString& serverOrderId) { return empWith("down-sync-order/", serverOrderId); }
QString AppUrl::getLiveOrder() { return emp("get-restaurant-live-order-list"); }
QString AppUrl::getLiveOrderStatusMap() { return emp("get-restaurant-live-order-status-map"); }
QString AppUrl::updateOrderBillCount(const QString& orderId) { return empWith("update-order-bill-print-count/", orderId); }
QString AppUrl::orderHistory() { return emp("order-history-list"); }
QString AppUrl::orderDetails(const QString& orderId) { return empWith("get-order-details/", orderId); }
QString AppUrl::billSend(const QString& orderId) { return empWith("send-customer-bill-invoice/", orderId); }
QString AppUrl::printRequests() { return emp("pending-print-requests"); }
QString AppUrl::printRequestAnswer() { return emp("print-request-answer"); }

QString AppUrl::getCardTransactionId() { return emp("generate-transaction-id"); }
QString AppUrl::updateCardTransaction() { return emp("update-transaction"); }
QString AppUrl::initiateRefund() { return emp("initiate-refund"); }
QString AppUrl::updateRefundStatus() { return emp("update-refund-status"); }

QString AppUrl::getCustomer() { return emp("get-customer-list"); }
QString AppUrl::getCustomerAddress() { return emp("get-customer-address-list"); }
QString AppUrl::customerSync() { return emp("sync-customer-list"); }
QString AppUrl::customerAddressSync() { return emp("sync-customer-address-list"); }
QString AppUrl::getCustomerDetail(const QString& isdCode, const QString& mobile)
{
    return emp("get-customer-details/") + encodeSegment(isdCode) + QLatin1Char('/') + encodeSegment(mobile);
}
QString AppUrl::getAccountList() { return emp("get-account-list"); }
QString AppUrl::getAccountDetail(const QString& accountId)
{
    // encodeURIComponent's set: "!", "~", "*", "'", "(" and ")" stay as they are.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(accountId, QByteArrayLiteral("!~*'()")));
    if (!encoded.isEmpty() && encoded.count(QLatin1Char('.')) == encoded.size())
        encoded.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return emp("get-account-detail/") + encoded;
}
QString AppUrl::accountSync() { return emp("sync-account"); }

QString AppUrl::dayOpeningApi(const QString& employeeUuid) { return empWith("day-opening/", employeeUuid); }
QString AppUrl::dayClosingApi(const QString& employeeUuid) { return empWith("day-closing/", employeeUuid); }
QString AppUrl::empCashUpList(const QString& employeeUuid) { return empWith("employee-cashup-list/", employeeUuid); }
QString AppUrl::dayOpeningClosingDetailApi(const QString& employeeUuid) { return empWith("day-opening-closing-detail/", employeeUuid); }
QString AppUrl::syncDayOpenClose() { return emp("sync-day-opening-closing"); }

QString AppUrl::updateTableList() { return emp("update-table-layout"); }
QString AppUrl::addFloor() { return emp("save-floor"); }
QString AppUrl::floorDelete(const QString& floorId) { return empWith("delete-floor/", floorId); }

QString AppUrl::getReservationHistoryList(const QString& listKind) { return apiWith("/pos/v1/reservation/list/", listKind); }
QString AppUrl::saveReservation() { return api("/pos/v1/reservation/save"); }
QString AppUrl::updateReservationStatus(const QString& reservationId) { return apiWith("/pos/v1/reservation/update-status/", reservationId); }
QString AppUrl::getReservationOccasionList() { return api("/pos/v1/reservation/occasion-list"); }

QString AppUrl::raiseCustomerRequest() { return api("/pos/v1/customer-request/raise"); }
QString AppUrl::completeCustomerRequest(const QString& requestId)
{
    return api("/pos/v1/customer-request/") + encodeSegment(requestId) + QStringLiteral("/complete");
}

QString AppUrl::syncPrintLogs() { return emp("sync-bulk-printer-audit-log"); }
QString AppUrl::syncCashUpLogs() { return emp("sync-bulk-cashup-audit-log"); }
QString AppUrl::syncAccountLogs() { return emp("sync-bulk-account-audit-log"); }
QString AppUrl::syncFirebaseEventLogs() { return emp("sync-bulk-firebase-event-log"); }
QString AppUrl::syncKdsLogs() { return emp("sync-bulk-kds-audit-log"); }
QString AppUrl::syncPaymentGatewayLogs() { return emp("sync-bulk-payment-gateway-log"); }
QString AppUrl::syncOrderSyncFailureLogs() { return emp("sync-bulk-order-sync-failure-log"); }

QString AppUrl::posCustomerRequest(const QString& token, const QString& employeeUuid)
{
    return BASE1 + QStringLiteral("/pos-customer-request?auth=") + encodeQueryValue(token) + QStringLiteral("&employee=") +
           encodeQueryValue(employeeUuid);
}
QString AppUrl::posInventory(const QString& token, const QString& employeeUuid)
{
    return BASE1 + QStringLiteral("/pos-inventory?auth=") + encodeQueryValue(token) + QStringLiteral("&employee=") +
           encodeQueryValue(employeeUuid);
}

}  // namespace tabrune
