#include "core/settings/shared_pref.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "core/settings/secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>
#include <type_traits>

namespace tabrune {

namespace {
std::unique_ptr<QSettings>& store()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

// The loaded store's write observer: given with the store, forgotten with it.
SharedPref::WriteObserver& writeObserver()
{
    static SharedPref::WriteObserver observer;
    return observer;
}

QString defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config/tabrune");
    return folder + QStringLiteral("/preferences.ini");
}

// Keys sit at the top level of the file, in no group.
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

// A stored value (from the file or the secure store) as the key's type.
template <class T>
T fromStored(const QVariant& stored)
{
    if constexpr (std::is_same_v<T, bool>)
        return asBool(stored).value_or(false);
    else if constexpr (std::is_same_v<T, qint64>)
        return asInt(stored).value_or(0);
    else
        return stored.toString();
}

template <class T>
QString asText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, qint64>)
        return QString::number(value);
    else
        return value;
}
}  // namespace

QCoro::Task<> SharedPref::warmUp(QString filePath, WriteObserver onWrite)
{
    if (store())
        co_return;
    writeObserver() = std::move(onWrite);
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

bool SharedPref::flag(const char* key, bool absent)
{
    QSettings* prefs = preferences();
    const QString name = QString::fromLatin1(key);
    if (!prefs || !prefs->contains(name))
        return absent;
    const QVariant value = prefs->value(name);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    return !(text == QLatin1String("false") || text == QLatin1String("0"));
}

bool SharedPref::setFlag(const char* key, bool value)
{
    QSettings* prefs = preferences();
    if (!prefs)
        return false;
    prefs->setValue(QString::fromLatin1(key), value);
    prefs->sync();
    return prefs->status() == QSettings::NoError && flag(key, !value) == value;
}

void SharedPref::unload()
{
    store().reset();
    writeObserver() = nullptr;
}

template <class T>
QCoro::Task<PrefRead<T>> SharedPref::getSharedData(SharedObject<T> pref)
{
    PrefRead<T> out;
    if (pref.isSecure) {
        const SecureRead read = co_await SecureStore::read(pref.name());
        if (!read.ok) {
            out.result = PrefResult::failure(read.error);
            co_return out;
        }
        if (!read.value) {
            // A key that became secure may still sit in the plain store from before: it moves
            // over once, and leaves the plain store only when the secure copy is written.
            QSettings* settings = store().get();
            if (settings && settings->contains(pref.name())) {
                const QVariant plain = settings->value(pref.name());
                const T value = fromStored<T>(plain);
                const QString error = co_await SecureStore::write(pref.name(), asText(value));
                if (error.isEmpty()) {
                    settings->remove(pref.name());
                    settings->sync();
                }
                out.value = value;
                co_return out;
            }
        }
        out.value = read.value ? fromStored<T>(*read.value) : pref.value;
        co_return out;
    }
    QSettings* settings = store().get();
    if (!settings) {
        out.result = PrefResult::failure(QString::fromLatin1(kWarmUpMessage));
        co_return out;
    }
    const QVariant stored = settings->value(pref.name());
    out.value = stored.isValid() ? fromStored<T>(stored) : T{};
    co_return out;
}

template <class T>
QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<T> pref, std::type_identity_t<T> value)
{
    PrefResult result;
    if (pref.isSecure) {
        const QString error = co_await SecureStore::write(pref.name(), asText(value));
        if (!error.isEmpty())
            co_return PrefResult::failure(error);
    } else {
        QSettings* settings = store().get();
        if (!settings)
            co_return PrefResult::failure(QString::fromLatin1(kWarmUpMessage));
        settings->setValue(pref.name(), QVariant::fromValue(value));
        settings->sync();
        if (settings->status() != QSettings::NoError)
            result = PrefResult::failure(QStringLiteral("Preferences store could not be written"));
    }
    if (writeObserver()) {
        try {
            auto hook = writeObserver();  // the store may be unloaded while it runs
            co_await hook(pref.name());
        } catch (...) {
        }
    }
    co_return result;
}

template QCoro::Task<PrefRead<QString>> SharedPref::getSharedData(SharedObject<QString>);
template QCoro::Task<PrefRead<bool>> SharedPref::getSharedData(SharedObject<bool>);
template QCoro::Task<PrefRead<qint64>> SharedPref::getSharedData(SharedObject<qint64>);
template QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<QString>, QString);
template QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<bool>, bool);
template QCoro::Task<PrefResult> SharedPref::setSharedData(SharedObject<qint64>, qint64);

#define TABRUNE_PREF_DEFINE(Type, name, key, secure, def)      \
    const SharedObject<Type>& SharedPref::name()                 \
    {                                                            \
        static const SharedObject<Type> pref{key, def, secure};  \
        return pref;                                             \
    }
TABRUNE_PREF_KEYS(TABRUNE_PREF_DEFINE)
#undef TABRUNE_PREF_DEFINE

const std::vector<PrefInfo>& SharedPref::all()
{
#define TABRUNE_PREF_INFO(Type, name, key, secure, def) PrefInfo{QStringLiteral(key), SharedObject<Type>::type(), secure},
    static const std::vector<PrefInfo> keys{TABRUNE_PREF_KEYS(TABRUNE_PREF_INFO)};
#undef TABRUNE_PREF_INFO
    return keys;
}

}  // namespace tabrune
