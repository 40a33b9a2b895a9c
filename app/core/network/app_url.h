#pragma once
// Every address of the back office. The two bases are set once at start from the edition's
// configuration; each getter builds its address from the current base on every call.
//
// Values that a caller adds to an address are passed to the method of that endpoint, which
// appends them as they are where a path segment may hold them ("+44" stays "+44") and
// percent-encodes the rest, so that a "/", "?", "#" or ".." inside a brand code, a mobile
// number or an id can never change which resource is meant.

#include <QString>

namespace tabrune {

class AppUrl {
public:
    static inline QString baseLive;  // the API base
    static inline QString BASE1;     // the web-panel base
    static inline QString baseDevelopment;  // the development server's API base

    // One path segment: letters, digits, "-", "_", ".", "~" and the marks a segment may hold
    // ("!$&'()*+,;=:@") as they are, everything else percent-encoded as UTF-8; a segment made
    // only of dots has its dots encoded too.
    static QString encodeSegment(const QString& value);
    // A query value: space as "+", everything but letters, digits and "-", ".", "_", "~"
    // percent-encoded as UTF-8.
    static QString encodeQueryValue(const QString& value);
    // Whether `host` names this machine: "localhost", 127.0.0.0/8 or ::1.
    static bool isLoopbackHost(const QString& host);
    // Whether the API base is on this machine (a local back office, reached without any network).
    static bool apiOnThisMachine();

    // Sign-in, pairing, devices and store data
    static QString LOGIN(const QString& brandUuid);  // ".../auth/restaurant-login?brandUuid=<uuid>"
    static QString refreshToken();
    static QString devicePairingByPin();
    static QString BRANDCODE(const QString& brandCode);
    static QString getApkVersion();
    static QString getDevice();
    static QString updateDevice(const QString& deviceId);
    static QString deviceIsActive(const QString& deviceId);
    static QString deviceDetailUpdate();
    static QString restaurentEmployeeList();
    static QString getRestaurantDetail();
    static QString GETLOCKCHARSET();

    // Catalogue and reference lists
    static QString GETMENU();
    static QString getMenuBuilder();
    static QString getMenuStructure();
    static QString MENUCHECK(const QString& menuTimeStamp);
    static QString getCoupon();
    static QString getPaymentTypeList();
    static QString getSurchargeList();
    static QString getDietary();
    static QString getComplementaryHeaders();
    static QString getPrinter();
    static QString getTokenPrefixList();
    static QString getIsdList();
    static QString getDeliveryProviderMenuList();
    static QString getAssignedDeliveryProviderList();
    static QString getCustomerRequestTypes();
    static QString tableList();
    static QString getCashUpSettlement();

    // Orders, history and bills
    static QString orderSync();
    static QString orderDownSyncList();
    static QString orderDownSync(const QString& serverOrderId);
    static QString getLiveOrder();
    static QString getLiveOrderStatusMap();
    static QString updateOrderBillCount(const QString& orderId);
    static QString orderHistory();
    static QString orderDetails(const QString& orderId);
    static QString billSend(const QString& orderId);

    // Print requests the back office holds for this till, and the till's answer to one
    static QString printRequests();
    static QString printRequestAnswer();

    // Card payments and refunds
    static QString getCardTransactionId();
    static QString updateCardTransaction();
    static QString initiateRefund();
    static QString updateRefundStatus();

    // Customers and customer accounts
    static QString getCustomer();
    static QString getCustomerAddress();
    static QString customerSync();
    static QString customerAddressSync();
    static QString getCustomerDetail(const QString& isdCode, const QString& mobile);
    static QString getAccountList();
    static QString getAccountDetail(const QString& accountId);
    static QString accountSync();

    // Cash-up and day cycle (each for the signed-in employee's uuid)
    static QString dayOpeningApi(const QString& employeeUuid);
    static QString dayClosingApi(const QString& employeeUuid);
    static QString empCashUpList(const QString& employeeUuid);
    static QString dayOpeningClosingDetailApi(const QString& employeeUuid);
    static QString syncDayOpenClose();

    // Tables and floors
    static QString updateTableList();
    static QString addFloor();
    static QString floorDelete(const QString& floorId);

    // Reservations
    static QString getReservationHistoryList(const QString& listKind);  // "Live", "Past", "History"
    static QString saveReservation();
    static QString updateReservationStatus(const QString& reservationId);
    static QString getReservationOccasionList();

    // Customer requests
    static QString raiseCustomerRequest();
    static QString completeCustomerRequest(const QString& requestId);

    // Log uploads
    static QString syncPrintLogs();
    static QString syncCashUpLogs();
    static QString syncAccountLogs();
    static QString syncFirebaseEventLogs();
    static QString syncKdsLogs();
    static QString syncPaymentGatewayLogs();
    static QString syncOrderSyncFailureLogs();

    // Web-panel pages (on BASE1)
    static QString posCustomerRequest(const QString& token, const QString& employeeUuid);
    static QString posInventory(const QString& token, const QString& employeeUuid);
};

}  // namespace tabrune
