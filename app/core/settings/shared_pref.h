#pragma once
// The till's persisted settings: plain keys in the preferences store (QSettings), secure keys
// in the operating system's secure storage. Each key is described once by a SharedObject.

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace tabrune {

// The outcome of a settings read or write. Failures of the store arrive here; nothing throws.
struct PrefResult {
    bool ok = true;
    QString error;
    static PrefResult success() { return {}; }
    static PrefResult failure(QString message) { return {false, std::move(message)}; }
};

struct SharedObject {
    QString key;
    QVariant value;  // the default, then whatever the last read produced
    QString type;    // "string", "bool", "int" (the reader also knows "double", "stringList")
    bool isSecure = false;
};

class SharedPref {
public:
    // Loads the preferences store once; later calls return at once. `filePath` chooses the
    // file (tests); empty: "preferences.ini" in the user's config folder for this program.
    // A corrupt or unreadable file gives the defaults and a report; a corrupt file is kept
    // beside the new one as "<name>.corrupt-<ms>".
    static QCoro::Task<> warmUp(QString filePath = {});
    static bool isWarm();

    // Sets `object.value` from the store and answers the outcome.
    static QCoro::Task<PrefResult> getSharedData(SharedObject& object);
    // Writes `value` under the descriptor's key, then runs `onWrite` with the key.
    static QCoro::Task<PrefResult> setSharedData(SharedObject& object, QVariant value);

    // The change hook, run after every write (errors it raises are swallowed).
    static inline std::function<QCoro::Task<>(QString key)> onWrite;

    // The loaded preferences store for features that keep their own keys in it; null
    // before warm-up.
    static QSettings* preferences();

    // Tests: forgets the loaded store and the hook.
    static void resetForTests();

    static constexpr const char* kWarmUpMessage = "SharedPref.warmUp() must be awaited in main() before use.";

    // The 35 keys.
    static SharedObject& authorization();
    static SharedObject& refreshToken();
    static SharedObject& uuid();
    static SharedObject& brandUuid();
    static SharedObject& notificationToken();
    static SharedObject& lockCodeMatch();
    static SharedObject& brandCodeValue();
    static SharedObject& brandName();
    static SharedObject& brandImg();
    static SharedObject& brandLogo();
    static SharedObject& brandWelcomeImage();
    static SharedObject& brandCode();
    static SharedObject& deviceId();
    static SharedObject& deviceName();
    static SharedObject& isDeviceFound();
    static SharedObject& tillDevice();
    static SharedObject& posDeviceId();
    static SharedObject& posDeviceTitle();
    static SharedObject& posPaymentDeviceIds();
    static SharedObject& billPrinterId();
    static SharedObject& empFirstName();
    static SharedObject& empLastName();
    static SharedObject& username();
    static SharedObject& userData();
    static SharedObject& login();
    static SharedObject& isAbleToLogout();
    static SharedObject& isDetailFound();
    static SharedObject& recordId();
    static SharedObject& languageCode();
    static SharedObject& orderId();
    static SharedObject& lastOrderDownSyncTimestamp();
    static SharedObject& fcmTokenRegistered();
    static SharedObject& menuSyncPending();
    static SharedObject& setupCodeBlockedUntil();
    static SharedObject& setupCodeFailCount();

    // Every descriptor above, in that order.
    static QList<SharedObject*> all();
};

}  // namespace tabrune
