#pragma once
// The till's persisted settings: plain keys in the preferences store (QSettings), secure keys
// in the operating system's secure storage. Each key is a typed `SharedObject<T>` (QString, bool or
// qint64) written once, in TABRUNE_PREF_KEYS below.

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

namespace tabrune {

// The outcome of a settings read or write. Failures of the store arrive here; nothing throws.
struct PrefResult {
    bool ok = true;
    QString error;
    static PrefResult success() { return {}; }
    static PrefResult failure(QString message) { return {false, std::move(message)}; }
};

// A read: the outcome and, when it succeeded, the value.
template <class T>
struct PrefRead {
    PrefResult result;
    T value{};
    bool ok() const { return result.ok; }
};

// One settings key: its stored name, its default, its type and where it is kept. A read gives
// its value in a `PrefRead`; the descriptor itself never changes.
template <class T>
struct SharedObject {
    const char* key;
    T value{};  // the default
    bool isSecure = false;

    QString name() const { return QString::fromLatin1(key); }
    // "string", "bool" or "int"
    static constexpr const char* type()
    {
        if constexpr (std::is_same_v<T, bool>)
            return "bool";
        else if constexpr (std::is_same_v<T, qint64>)
            return "int";
        else
            return "string";
    }
};

// What every key has in common, for lists of all keys.
struct PrefInfo {
    QString key;
    const char* type;  // "string", "bool" or "int"
    bool secure = false;
};

// The keys: (C++ type, accessor, stored name, secure, default). This is the one list.
#define TABRUNE_PREF_KEYS(X)                                                          \
    X(QString, authorization, "Authorization", true, QString())                       \
    X(QString, refreshToken, "refreshToken", true, QString())                         \
    X(QString, uuid, "uuid", true, QString())                                         \
    X(QString, brandUuid, "branduuid", true, QString())                               \
    X(QString, notificationToken, "Token", true, QString())                           \
    X(QString, lockCodeMatch, "lockCodeMatch", true, QString())                       \
    X(QString, brandCodeValue, "brandCodeValue", false, QString())                    \
    X(QString, brandName, "brandname", false, QString())                              \
    X(QString, brandImg, "brandimage", false, QString())                              \
    X(QString, brandLogo, "brandlogo", false, QString())                              \
    X(QString, brandWelcomeImage, "brandwelcomeimage", false, QString())              \
    X(bool, brandCode, "isBrand", false, false)                                       \
    X(QString, deviceId, "deviceIdValue", false, QString())                           \
    X(QString, deviceName, "deviceName", false, QString())                            \
    X(QString, isDeviceFound, "isDeviceFound", false, QString())                      \
    X(QString, tillDevice, "tillDevice", false, QString())                            \
    X(QString, posDeviceId, "posDeviceId1", false, QString())                         \
    X(QString, posDeviceTitle, "posDeviceTitle1", false, QString())                   \
    X(QString, posPaymentDeviceIds, "posPaymentDeviceIds1", true, QString())          \
    X(QString, billPrinterId, "billPrinterId", false, QString())                      \
    X(QString, botLogoUrl, "bot_logo_url", false, QString())                          \
    X(QString, empFirstName, "empFirstName", false, QString())                        \
    X(QString, empLastName, "empLastName", false, QString())                          \
    X(QString, username, "username", false, QString())                                \
    X(QString, userData, "userData", false, QString())                                \
    X(bool, login, "isLogin", false, false)                                           \
    X(bool, isAbleToLogout, "isAbleToLogout", false, false)                           \
    X(bool, isDetailFound, "isDetailFound", false, false)                             \
    X(QString, recordId, "recordId", false, QString())                                \
    X(QString, languageCode, "languageCode", false, QString())                        \
    X(QString, orderId, "orderId", false, QString())                                  \
    X(QString, lastOrderDownSyncTimestamp, "lastOrderDownSyncTimestamp", false,       \
      QStringLiteral("0"))                                                            \
    X(QString, fcmTokenRegistered, "fcmTokenRegistered", false, QString())            \
    X(bool, menuSyncPending, "menuSyncPending", false, false)                         \
    X(qint64, setupCodeBlockedUntil, "setupCodeBlockedUntil", false, qint64(0))       \
    X(qint64, setupCodeFailCount, "setupCodeFailCount", false, qint64(0))            \
    X(qint64, lockCodeWrongAttempts, "lockCodeWrongAttempts", false, qint64(0))      \
    X(qint64, lockCodeLockoutCount, "lockCodeLockoutCount", false, qint64(0))        \
    X(qint64, lockCodeBlockedUntil, "lockCodeBlockedUntil", false, qint64(0))        \
    X(QString, sektorTerminalCertificates, "sektorTerminalCertificates", false, QString()) \
    X(QString, adyenTerminalCertificates, "adyenTerminalCertificates", false, QString()) \
    X(QString, tillSyncSavedTills, "till_sync_saved_tills", false, QString())         \
    X(QString, tillSyncSecret, "tillSyncSecret", true, QString())

class SharedPref {
public:
    // Runs after every write with the key's name (errors it raises are swallowed).
    using WriteObserver = std::function<QCoro::Task<>(QString key)>;

    // Loads the preferences store once; later calls return at once. `filePath` chooses the
    // file (tests); empty: "preferences.ini" in the user's config folder for this program.
    // `onWrite` is the loaded store's change hook, run after every write with the key's name
    // (the start's reload of the session), kept until `unload`.
    // A corrupt or unreadable file gives the defaults and a report; a corrupt file is kept
    // beside the new one as "<name>.corrupt-<ms>".
    static QCoro::Task<> warmUp(QString filePath = {}, WriteObserver onWrite = {});
    static bool isWarm();
    // Forgets the loaded store and its observer (the files stay); the next warmUp reads it again.
    static void unload();

    // A plain key never written (or holding text of another kind) reads as the empty value of
    // its type, not its default; a secure key never written reads as its default.
    template <class T>
    static QCoro::Task<PrefRead<T>> getSharedData(SharedObject<T> pref);
    // Writes `value` under the key, then runs the store's write observer with the key's name.
    template <class T>
    static QCoro::Task<PrefResult> setSharedData(SharedObject<T> pref, std::type_identity_t<T> value);

    // The loaded preferences store for features that keep their own keys in it; null
    // before warm-up.
    static QSettings* preferences();
    // A till's own on/off setting in that store: `absent` when it was never set, is not loaded
    // or cannot be read; "false" and "0" in any case read as off, any other text as on.
    static bool flag(const char* key, bool absent);
    // Stores such a setting; false when the store could not keep it.
    static bool setFlag(const char* key, bool value);

    static constexpr const char* kWarmUpMessage = "SharedPref.warmUp() must be awaited in main() before use.";

#define TABRUNE_PREF_DECLARE(Type, name, key, secure, def) static const SharedObject<Type>& name();
    TABRUNE_PREF_KEYS(TABRUNE_PREF_DECLARE)
#undef TABRUNE_PREF_DECLARE

    // Every key above, in that order.
    static const std::vector<PrefInfo>& all();
};

extern template QCoro::Task<PrefRead<QString>> SharedPref::getSharedData(SharedObject<QString>);
extern template QCoro::Task<PrefRead<bool>> SharedPref::getSharedData(SharedObject<bool>);
extern template QCoro::Task<PrefRead<qint64>> SharedPref::getSharedData(SharedObject<qint64>);
extern template QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<QString>, QString);
extern template QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<bool>, bool);
extern template QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<qint64>, qint64);

}  // namespace tabrune
