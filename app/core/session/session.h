#pragma once
// The process-wide in-memory copy of the sign-in, brand, device and employee settings.
// Each setter changes memory first, then the settings store; the back-office headers are
// built from these fields on every call.

#include "core/settings/shared_pref.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tabrune {

class Session {
public:
    static Session& instance();

    bool isLoaded = false;
    QString authToken;
    QString refreshToken;
    QString employeeUuid;
    QString brandUuid;
    QString brandCodeValue;
    QString brandName;
    QString brandImg;
    QString brandLogo;
    QString brandWelcomeImage;
    bool brandCodeSet = false;
    QString deviceId;
    QString deviceName;
    QString serverDeviceId;  // stored under "isDeviceFound"
    QString tillDevice;
    QString posDeviceId;
    QString posPaymentDeviceIds;
    QString billPrinterId;
    QString empFirstName;
    QString empLastName;
    QString username;
    bool loggedIn = false;
    bool isDetailFound = false;
    // The restaurant's LAN secret from the back office (secure key "tillSyncSecret"): what the
    // till-to-till key is derived from.
    QString tillSyncSecret;

    // Reads every key into a fresh session, then replaces this one with it at once, so no
    // caller sees half a session. The first failing read ends the load with its failure and
    // leaves this session as it was.
    QCoro::Task<PrefResult> load();

    QCoro::Task<PrefResult> setAuthToken(QString value);
    QCoro::Task<PrefResult> setRefreshToken(QString value);
    QCoro::Task<PrefResult> setEmployeeUuid(QString value);
    QCoro::Task<PrefResult> setLockCodeMatch(QString value);
    QCoro::Task<PrefResult> setNotificationToken(QString value);
    QCoro::Task<PrefResult> setBrandUuid(QString value);
    QCoro::Task<PrefResult> setBrandCodeValue(QString value);
    QCoro::Task<PrefResult> setBrandName(QString value);
    QCoro::Task<PrefResult> setBrandImg(QString value);
    QCoro::Task<PrefResult> setBrandLogo(QString value);
    QCoro::Task<PrefResult> setBrandWelcomeImage(QString value);
    QCoro::Task<PrefResult> setBrandCodeSet(bool value);
    QCoro::Task<PrefResult> setDeviceId(QString value);
    QCoro::Task<PrefResult> setDeviceName(QString value);
    QCoro::Task<PrefResult> setServerDeviceId(QString value);
    QCoro::Task<PrefResult> setTillDevice(QString value);
    QCoro::Task<PrefResult> setPosDeviceId(QString value);
    QCoro::Task<PrefResult> setPosDeviceTitle(QString value);
    QCoro::Task<PrefResult> setPosPaymentDeviceIds(QString value);
    QCoro::Task<PrefResult> setBillPrinterId(QString value);
    QCoro::Task<PrefResult> setEmpFirstName(QString value);
    QCoro::Task<PrefResult> setEmpLastName(QString value);
    QCoro::Task<PrefResult> setUsername(QString value);
    QCoro::Task<PrefResult> setUserData(QString value);
    QCoro::Task<PrefResult> setLoggedIn(bool value);
    QCoro::Task<PrefResult> setIsAbleToLogout(bool value);
    QCoro::Task<PrefResult> setIsDetailFound(bool value);
    QCoro::Task<PrefResult> setRecordId(QString value);
    QCoro::Task<PrefResult> setLanguageCode(QString value);
    QCoro::Task<PrefResult> setOrderId(QString value);
    QCoro::Task<PrefResult> setTillSyncSecret(QString value);

    // Empties all thirty-one keys at once, then starts a reload of the session (not awaited).
    // Answers the first failure, after every write has finished.
    QCoro::Task<PrefResult> clear();

    QString employeeFullName() const;
    bool isFullyProvisioned() const;

    // Tests: back to a fresh, unloaded session.
    void resetForTests();

private:
    Session() = default;
    QCoro::Task<PrefResult> setText(QString Session::*field, const SharedObject<QString>& key, QString value);
    QCoro::Task<PrefResult> setFlag(bool Session::*field, const SharedObject<bool>& key, bool value);
    void rememberSecrets();
};

}  // namespace tabrune
