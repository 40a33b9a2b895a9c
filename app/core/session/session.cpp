/*
 * Holds the sign-in, brand and device state in memory and mirrors it to the SharedPref store. load
 * reads the keys into a separate copy and replaces the live session only when every read
 * succeeded. The setters go through setText or setFlag, which change memory first and then write
 * the store. Whenever a token or the sync secret may have changed, the new values are handed to
 * SecretRedactor. clear runs every setter with an empty or false value and then starts a load.
 */
#include "core/session/session.h"

#include "core/errors/app_errors.h"

#include <variant>
#include <vector>

namespace tabrune {

Session& Session::instance()
{
    // load and resetForTests assign over this object in place, so references to it stay valid.
    static Session session;
    return session;
}

// Resets memory only. The store is untouched, so a later load brings the saved values back.
void Session::resetForTests()
{
    *this = Session();
    rememberSecrets();
}

// Hands over all three secrets each time, under fixed names. It must run after the fields have
// changed, as it reads them from this object. A further secret field needs an entry here and in
// the condition in setText.
void Session::rememberSecrets()
{
    // Tokens never reach a log line or an error report.
    SecretRedactor::instance().remember(QStringLiteral("session.authToken"), authToken);
    SecretRedactor::instance().remember(QStringLiteral("session.refreshToken"), refreshToken);
    SecretRedactor::instance().remember(QStringLiteral("session.tillSyncSecret"), tillSyncSecret);
}

// Reads the keys one after another. The first read that fails ends the load with that read's
// result, and the live session keeps its former values.
QCoro::Task<PrefResult> Session::load()
{
    // Pairs a member of Session with the key it is stored under. The key's address is kept across
    // the waits below, so the accessors must return references to objects that outlive the load.
    struct TextField {
        QString Session::*field;
        const SharedObject<QString>* key;
    };
    // The same pairing for flags; it is a type of its own because the member pointer and the key
    // both carry the value's type.
    struct FlagField {
        bool Session::*field;
        const SharedObject<bool>* key;
    };
    // In field order; flags are read where they sit in that order.
    using Step = std::variant<TextField, FlagField>;
    // Each pair must match the one its setter uses, or a reload would not find what the setter
    // wrote. Some key names differ from the field: serverDeviceId is text kept under
    // isDeviceFound, and the flag brandCodeSet is kept under brandCode. Keys whose setter passes a
    // null field have no row, as there is no member to fill.
    const std::vector<Step> steps{
        TextField{&Session::authToken, &SharedPref::authorization()},
        TextField{&Session::refreshToken, &SharedPref::refreshToken()},
        TextField{&Session::employeeUuid, &SharedPref::uuid()},
        TextField{&Session::brandUuid, &SharedPref::brandUuid()},
        TextField{&Session::brandCodeValue, &SharedPref::brandCodeValue()},
        TextField{&Session::brandName, &SharedPref::brandName()},
        TextField{&Session::brandImg, &SharedPref::brandImg()},
        TextField{&Session::brandLogo, &SharedPref::brandLogo()},
        TextField{&Session::brandWelcomeImage, &SharedPref::brandWelcomeImage()},
        FlagField{&Session::brandCodeSet, &SharedPref::brandCode()},
        TextField{&Session::deviceId, &SharedPref::deviceId()},
        TextField{&Session::deviceName, &SharedPref::deviceName()},
        TextField{&Session::serverDeviceId, &SharedPref::isDeviceFound()},
        TextField{&Session::tillDevice, &SharedPref::tillDevice()},
        TextField{&Session::posDeviceId, &SharedPref::posDeviceId()},
        TextField{&Session::posPaymentDeviceIds, &SharedPref::posPaymentDeviceIds()},
        TextField{&Session::billPrinterId, &SharedPref::billPrinterId()},
        TextField{&Session::empFirstName, &SharedPref::empFirstName()},
        TextField{&Session::empLastName, &SharedPref::empLastName()},
        TextField{&Session::username, &SharedPref::username()},
        FlagField{&Session::loggedIn, &SharedPref::login()},
        FlagField{&Session::isDetailFound, &SharedPref::isDetailFound()},
        TextField{&Session::tillSyncSecret, &SharedPref::tillSyncSecret()},
    };
    // Filled apart from the live session, because other code runs while the reads wait and would
    // otherwise see old and new values mixed.
    Session loaded;
    for (const Step& step : steps) {
        if (const auto* text = std::get_if<TextField>(&step)) {
            const PrefRead<QString> r = co_await SharedPref::getSharedData(*text->key);
            if (!r.ok())
                co_return r.result;
            // The member pointer picks the target: the first row writes loaded.authToken, the
            // second loaded.refreshToken.
            loaded.*(text->field) = r.value;
        } else {
            const auto& flag = std::get<FlagField>(step);
            const PrefRead<bool> r = co_await SharedPref::getSharedData(*flag.key);
            if (!r.ok())
                co_return r.result;
            loaded.*(flag.field) = r.value;
        }
    }
    // Set on the copy, so the mark appears together with the values it vouches for.
    loaded.isLoaded = true;
    *this = loaded;
    // The assignment went round setText, so the redactor has to be told here.
    rememberSecrets();
    co_return PrefResult::success();
}

// Memory changes before the store is written, so readers see the new value while the write is
// still waiting. The result speaks for the store alone: after a failed write the field keeps the
// new value. A null field means the value goes to the store only.
QCoro::Task<PrefResult> Session::setText(QString Session::*field, const SharedObject<QString>& key, QString value)
{
    if (field) {
        // Copied, because the value is still needed for the store write below.
        this->*field = value;
        // Done before the write starts, so a new secret is already known to the redactor if the
        // write logs or reports something. Other fields, such as brandName, skip this step.
        if (field == &Session::authToken || field == &Session::refreshToken || field == &Session::tillSyncSecret)
            rememberSecrets();
    }
    co_return co_await SharedPref::setSharedData(key, std::move(value));
}

// Works as setText does, without the redactor step, since all the secrets are text.
QCoro::Task<PrefResult> Session::setFlag(bool Session::*field, const SharedObject<bool>& key, bool value)
{
    if (field)
        this->*field = value;
    co_return co_await SharedPref::setSharedData(key, value);
}

// The setters are not coroutines themselves: they hand on the task of setText or setFlag, and the
// value is moved into that call, so nothing refers to the setter's own parameter once it returns.
QCoro::Task<PrefResult> Session::setAuthToken(QString v) { return setText(&Session::authToken, SharedPref::authorization(), std::move(v)); }
QCoro::Task<PrefResult> Session::setRefreshToken(QString v) { return setText(&Session::refreshToken, SharedPref::refreshToken(), std::move(v)); }
QCoro::Task<PrefResult> Session::setEmployeeUuid(QString v) { return setText(&Session::employeeUuid, SharedPref::uuid(), std::move(v)); }
// The null field makes this a store-only value: Session has no copy of it and load does not read
// it.
QCoro::Task<PrefResult> Session::setLockCodeMatch(QString v) { return setText(nullptr, SharedPref::lockCodeMatch(), std::move(v)); }
QCoro::Task<PrefResult> Session::setNotificationToken(QString v) { return setText(nullptr, SharedPref::notificationToken(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBrandUuid(QString v) { return setText(&Session::brandUuid, SharedPref::brandUuid(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBrandCodeValue(QString v) { return setText(&Session::brandCodeValue, SharedPref::brandCodeValue(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBrandName(QString v) { return setText(&Session::brandName, SharedPref::brandName(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBrandImg(QString v) { return setText(&Session::brandImg, SharedPref::brandImg(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBrandLogo(QString v) { return setText(&Session::brandLogo, SharedPref::brandLogo(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBrandWelcomeImage(QString v) { return setText(&Session::brandWelcomeImage, SharedPref::brandWelcomeImage(), std::move(v)); }
// Only the flag lives under this key; the code's text has its own key, written by
// setBrandCodeValue.
QCoro::Task<PrefResult> Session::setBrandCodeSet(bool v) { return setFlag(&Session::brandCodeSet, SharedPref::brandCode(), v); }
QCoro::Task<PrefResult> Session::setDeviceId(QString v) { return setText(&Session::deviceId, SharedPref::deviceId(), std::move(v)); }
QCoro::Task<PrefResult> Session::setDeviceName(QString v) { return setText(&Session::deviceName, SharedPref::deviceName(), std::move(v)); }
// The key's name suggests a flag, but it holds the id as text, and load reads it back as text.
QCoro::Task<PrefResult> Session::setServerDeviceId(QString v) { return setText(&Session::serverDeviceId, SharedPref::isDeviceFound(), std::move(v)); }
QCoro::Task<PrefResult> Session::setTillDevice(QString v) { return setText(&Session::tillDevice, SharedPref::tillDevice(), std::move(v)); }
QCoro::Task<PrefResult> Session::setPosDeviceId(QString v) { return setText(&Session::posDeviceId, SharedPref::posDeviceId(), std::move(v)); }
QCoro::Task<PrefResult> Session::setPosDeviceTitle(QString v) { return setText(nullptr, SharedPref::posDeviceTitle(), std::move(v)); }
QCoro::Task<PrefResult> Session::setPosPaymentDeviceIds(QString v) { return setText(&Session::posPaymentDeviceIds, SharedPref::posPaymentDeviceIds(), std::move(v)); }
QCoro::Task<PrefResult> Session::setBillPrinterId(QString v) { return setText(&Session::billPrinterId, SharedPref::billPrinterId(), std::move(v)); }
QCoro::Task<PrefResult> Session::setEmpFirstName(QString v) { return setText(&Session::empFirstName, SharedPref::empFirstName(), std::move(v)); }
QCoro::Task<PrefResult> Session::setEmpLastName(QString v) { return setText(&Session::empLastName, SharedPref::empLastName(), std::move(v)); }
QCoro::Task<PrefResult> Session::setUsername(QString v) { return setText(&Session::username, SharedPref::username(), std::move(v)); }
QCoro::Task<PrefResult> Session::setUserData(QString v) { return setText(nullptr, SharedPref::userData(), std::move(v)); }
QCoro::Task<PrefResult> Session::setLoggedIn(bool v) { return setFlag(&Session::loggedIn, SharedPref::login(), v); }
// Store-only, like the text setters that pass a null field.
QCoro::Task<PrefResult> Session::setIsAbleToLogout(bool v) { return setFlag(nullptr, SharedPref::isAbleToLogout(), v); }
QCoro::Task<PrefResult> Session::setIsDetailFound(bool v) { return setFlag(&Session::isDetailFound, SharedPref::isDetailFound(), v); }
QCoro::Task<PrefResult> Session::setRecordId(QString v) { return setText(nullptr, SharedPref::recordId(), std::move(v)); }
QCoro::Task<PrefResult> Session::setLanguageCode(QString v) { return setText(nullptr, SharedPref::languageCode(), std::move(v)); }
QCoro::Task<PrefResult> Session::setOrderId(QString v) { return setText(nullptr, SharedPref::orderId(), std::move(v)); }
QCoro::Task<PrefResult> Session::setTillSyncSecret(QString v) { return setText(&Session::tillSyncSecret, SharedPref::tillSyncSecret(), std::move(v)); }

// Each setter changes its field before its first wait, so every field they cover is already empty
// or false in memory when the first result is awaited. The store follows as the writes finish.
QCoro::Task<PrefResult> Session::clear()
{
    std::vector<QCoro::Task<PrefResult>> writes;
    // One place for each setter above: 23 whose field load also reads, and 8 that are store-only.
    // A new setter needs its own entry below, or its value survives the clearing.
    writes.reserve(31);
    // Started together; each runs until its first wait before the next starts.
    writes.push_back(setAuthToken({}));
    writes.push_back(setRefreshToken({}));
    writes.push_back(setEmployeeUuid({}));
    writes.push_back(setLockCodeMatch({}));
    writes.push_back(setNotificationToken({}));
    writes.push_back(setBrandUuid({}));
    writes.push_back(setBrandCodeValue({}));
    writes.push_back(setBrandName({}));
    writes.push_back(setBrandImg({}));
    writes.push_back(setBrandLogo({}));
    writes.push_back(setBrandWelcomeImage({}));
    writes.push_back(setBrandCodeSet(false));
    writes.push_back(setDeviceId({}));
    writes.push_back(setDeviceName({}));
    writes.push_back(setServerDeviceId({}));
    writes.push_back(setTillDevice({}));
    writes.push_back(setPosDeviceId({}));
    writes.push_back(setPosDeviceTitle({}));
    writes.push_back(setPosPaymentDeviceIds({}));
    writes.push_back(setBillPrinterId({}));
    writes.push_back(setEmpFirstName({}));
    writes.push_back(setEmpLastName({}));
    writes.push_back(setUsername({}));
    writes.push_back(setUserData({}));
    writes.push_back(setLoggedIn(false));
    writes.push_back(setIsAbleToLogout(false));
    writes.push_back(setIsDetailFound(false));
    writes.push_back(setRecordId({}));
    writes.push_back(setLanguageCode({}));
    writes.push_back(setOrderId({}));
    writes.push_back(setTillSyncSecret({}));
    PrefResult first;
    for (auto& write : writes) {
        // Every write is awaited even after one has failed, so clear does not return while some
        // are still under way. The test on first.ok keeps a later failure from replacing an
        // earlier one: if the third and seventh writes fail, the third is returned.
        const PrefResult r = co_await write;
        if (!r.ok && first.ok)
            first = r;
    }
    // A reload started by a hooked key in the middle may have read a key not yet cleared;
    // this last reload leaves memory equal to the cleared store.
    [[maybe_unused]] auto reload = load();
    // The reload is not awaited, so this result covers the writes only and says nothing of whether
    // the reload succeeded.
    co_return first;
}

// Empty parts are left out before joining, so "Ann" with no last name gives "Ann" without a
// trailing space, and two empty names give an empty string.
QString Session::employeeFullName() const
{
    QStringList parts;
    if (!empFirstName.isEmpty())
        parts << empFirstName;
    if (!empLastName.isEmpty())
        parts << empLastName;
    return parts.join(QLatin1Char(' '));
}

// All four must hold, and it is the server's device id that counts, not deviceId. It reads memory
// only, so it turns false as soon as clear has emptied the auth token, before the store has caught
// up.
bool Session::isFullyProvisioned() const
{
    return loggedIn && !authToken.isEmpty() && !brandUuid.isEmpty() && !serverDeviceId.isEmpty();
}

}  // namespace tabrune
