#include "core/settings/shared_pref.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "core/settings/secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tabrune {

namespace {
std::unique_ptr<QSettings>& store()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QString defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config/tabrune");
    return folder + QStringLiteral("/preferences.ini");
}

// Keys sit at the top level of the file, as the platform's preferences do.
std::unique_ptr<QSettings> openSettings(const QString& path)
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

std::optional<bool> asBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> asInt(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool isWholeNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

SharedObject make(const char* key, const char* type, QVariant def, bool secure = false)
{
    return SharedObject{QString::fromLatin1(key), std::move(def), QString::fromLatin1(type), secure};
}
}  // namespace

QCoro::Task<> SharedPref::warmUp(QString filePath)
{
    if (store())
        co_return;
    const QString path = filePath.isEmpty() ? defaultPath() : filePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto settings = openSettings(path);
    if (settings->status() == QSettings::FormatError) {
        // Keep the damaged file for inspection and start again from the defaults.
        settings.reset();
        const QString aside = path + QStringLiteral(".corrupt-") + QString::number(Clock::instance().nowMs());
        QFile::rename(path, aside);
        AppErrors::report(QStringLiteral("Preferences file could not be read; defaults in use, damaged copy kept as ") +
                              QFileInfo(aside).fileName(),
                          {}, QStringLiteral("SharedPref.warmUp"), ErrorSeverity::recoverable);
        settings = openSettings(path);
    } else if (settings->status() == QSettings::AccessError ||
               (QFileInfo::exists(path) && !QFileInfo(path).isReadable())) {
        AppErrors::report(QStringLiteral("Preferences file is not readable; defaults in use"), {},
                          QStringLiteral("SharedPref.warmUp"), ErrorSeverity::recoverable);
    }
    store() = std::move(settings);
}

bool SharedPref::isWarm() { return store() != nullptr; }

QSettings* SharedPref::preferences() { return store().get(); }

void SharedPref::resetForTests()
{
    store().reset();
    onWrite = nullptr;
    for (SharedObject* object : all()) {
        // back to the construction defaults
        if (object->type == QLatin1String("bool"))
            object->value = false;
        else if (object->type == QLatin1String("int"))
            object->value = 0;
        else
            object->value = object->key == QLatin1String("lastOrderDownSyncTimestamp") ? QStringLiteral("0") : QString();
    }
}

QCoro::Task<PrefResult> SharedPref::getSharedData(SharedObject& object)
{
    if (object.isSecure) {
        const SecureRead read = co_await SecureStore::read(object.key);
        if (!read.ok)
            co_return PrefResult::failure(read.error);
        if (read.value)
            object.value = *read.value;
        co_return PrefResult::success();
    }
    QSettings* settings = store().get();
    if (!settings)
        co_return PrefResult::failure(QString::fromLatin1(kWarmUpMessage));
    const QVariant stored = settings->value(object.key);
    const bool has = stored.isValid();
    const QString& type = object.type;
    if (type == QLatin1String("string")) {
        object.value = has ? stored.toString() : QString();
    } else if (type == QLatin1String("bool")) {
        object.value = has ? asBool(stored).value_or(false) : false;
    } else if (type == QLatin1String("int")) {
        object.value = has ? asInt(stored).value_or(0) : qint64(0);
    } else if (type == QLatin1String("double")) {
        bool ok = false;
        const double d = has ? stored.toString().toDouble(&ok) : 0.0;
        object.value = ok ? d : 0.0;
    } else if (type == QLatin1String("stringList")) {
        object.value = has ? stored.toStringList() : QStringList();
    }
    co_return PrefResult::success();
}

QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject& object, QVariant value)
{
    PrefResult result;
    if (object.isSecure) {
        const QString error = co_await SecureStore::write(object.key, value.toString());
        if (!error.isEmpty())
            co_return PrefResult::failure(error);
    } else {
        QSettings* settings = store().get();
        if (!settings)
            co_return PrefResult::failure(QString::fromLatin1(kWarmUpMessage));
        const QString& type = object.type;
        QVariant toStore;
        if (type == QLatin1String("string")) {
            if (value.typeId() != QMetaType::QString)
                co_return PrefResult::failure(QStringLiteral("Type error: ") + object.key + QStringLiteral(" takes a text"));
            toStore = value;
        } else if (type == QLatin1String("bool")) {
            if (value.typeId() != QMetaType::Bool)
                co_return PrefResult::failure(QStringLiteral("Type error: ") + object.key + QStringLiteral(" takes a flag"));
            toStore = value;
        } else if (type == QLatin1String("int")) {
            if (!isWholeNumber(value))
                co_return PrefResult::failure(QStringLiteral("Type error: ") + object.key +
                                              QStringLiteral(" takes a whole number"));
            toStore = value.toLongLong();
        }
        if (toStore.isValid()) {
            settings->setValue(object.key, toStore);
            settings->sync();
            if (settings->status() != QSettings::NoError)
                result = PrefResult::failure(QStringLiteral("Preferences store could not be written"));
        }
    }
    if (onWrite) {
        try {
            auto hook = onWrite;  // the hook may be replaced while it runs
            co_await hook(object.key);
        } catch (...) {
        }
    }
    co_return result;
}

#define TABRUNE_PREF(name, key, type, def, secure)        \
    SharedObject& SharedPref::name()                      \
    {                                                     \
        static SharedObject object = make(key, type, def, secure); \
        return object;                                    \
    }

TABRUNE_PREF(authorization, "Authorization", "string", QString(), true)
TABRUNE_PREF(refreshToken, "refreshToken", "string", QString(), true)
TABRUNE_PREF(uuid, "uuid", "string", QString(), true)
TABRUNE_PREF(brandUuid, "branduuid", "string", QString(), true)
TABRUNE_PREF(notificationToken, "Token", "string", QString(), true)
TABRUNE_PREF(lockCodeMatch, "lockCodeMatch", "string", QString(), true)
TABRUNE_PREF(brandCodeValue, "brandCodeValue", "string", QString(), false)
TABRUNE_PREF(brandName, "brandname", "string", QString(), false)
TABRUNE_PREF(brandImg, "brandimage", "string", QString(), false)
TABRUNE_PREF(brandLogo, "brandlogo", "string", QString(), false)
TABRUNE_PREF(brandWelcomeImage, "brandwelcomeimage", "string", QString(), false)
TABRUNE_PREF(brandCode, "isBrand", "bool", false, false)
TABRUNE_PREF(deviceId, "deviceIdValue", "string", QString(), false)
TABRUNE_PREF(deviceName, "deviceName", "string", QString(), false)
TABRUNE_PREF(isDeviceFound, "isDeviceFound", "string", QString(), false)
TABRUNE_PREF(tillDevice, "tillDevice", "string", QString(), false)
TABRUNE_PREF(posDeviceId, "posDeviceId1", "string", QString(), false)
TABRUNE_PREF(posDeviceTitle, "posDeviceTitle1", "string", QString(), false)
TABRUNE_PREF(posPaymentDeviceIds, "posPaymentDeviceIds1", "string", QString(), false)
TABRUNE_PREF(billPrinterId, "billPrinterId", "string", QString(), false)
TABRUNE_PREF(empFirstName, "empFirstName", "string", QString(), false)
TABRUNE_PREF(empLastName, "empLastName", "string", QString(), false)
TABRUNE_PREF(username, "username", "string", QString(), false)
TABRUNE_PREF(userData, "userData", "string", QString(), false)
TABRUNE_PREF(login, "isLogin", "bool", false, false)
TABRUNE_PREF(isAbleToLogout, "isAbleToLogout", "bool", false, false)
TABRUNE_PREF(isDetailFound, "isDetailFound", "bool", false, false)
TABRUNE_PREF(recordId, "recordId", "string", QString(), false)
TABRUNE_PREF(languageCode, "languageCode", "string", QString(), false)
TABRUNE_PREF(orderId, "orderId", "string", QString(), false)
TABRUNE_PREF(lastOrderDownSyncTimestamp, "lastOrderDownSyncTimestamp", "string", QStringLiteral("0"), false)
TABRUNE_PREF(fcmTokenRegistered, "fcmTokenRegistered", "string", QString(), false)
TABRUNE_PREF(menuSyncPending, "menuSyncPending", "bool", false, false)
TABRUNE_PREF(setupCodeBlockedUntil, "setupCodeBlockedUntil", "int", 0, false)
TABRUNE_PREF(setupCodeFailCount, "setupCodeFailCount", "int", 0, false)

#undef TABRUNE_PREF

QList<SharedObject*> SharedPref::all()
{
    return {&authorization(), &refreshToken(), &uuid(), &brandUuid(), &notificationToken(), &lockCodeMatch(),
            &brandCodeValue(), &brandName(), &brandImg(), &brandLogo(), &brandWelcomeImage(), &brandCode(),
            &deviceId(), &deviceName(), &isDeviceFound(), &tillDevice(), &posDeviceId(), &posDeviceTitle(),
            &posPaymentDeviceIds(), &billPrinterId(), &empFirstName(), &empLastName(), &username(), &userData(),
            &login(), &isAbleToLogout(), &isDetailFound(), &recordId(), &languageCode(), &orderId(),
            &lastOrderDownSyncTimestamp(), &fcmTokenRegistered(), &menuSyncPending(), &setupCodeBlockedUntil(),
            &setupCodeFailCount()};
}

}  // namespace tabrune
