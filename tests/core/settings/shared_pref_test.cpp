#include "settings_fixture.h"

#include <QDir>
#include <QFile>

using namespace tabrune;

namespace {
PrefResult get(SharedObject& o) { return QCoro::waitFor(SharedPref::getSharedData(o)); }
PrefResult set(SharedObject& o, QVariant v) { return QCoro::waitFor(SharedPref::setSharedData(o, std::move(v))); }
}  // namespace

using SharedPrefTest = SettingsFixture;

TEST_F(SharedPrefTest, KeysKeepTheirStoredNamesTypesAndPlaces)
{
    struct Key {
        SharedObject& object;
        const char* name;
        const char* type;
        bool secure;
    };
    const Key keys[] = {
        {SharedPref::authorization(), "Authorization", "string", true},
        {SharedPref::refreshToken(), "refreshToken", "string", true},
        {SharedPref::uuid(), "uuid", "string", true},
        {SharedPref::brandUuid(), "branduuid", "string", true},
        {SharedPref::notificationToken(), "Token", "string", true},
        {SharedPref::lockCodeMatch(), "lockCodeMatch", "string", true},
        {SharedPref::brandCode(), "isBrand", "bool", false},
        {SharedPref::deviceId(), "deviceIdValue", "string", false},
        {SharedPref::isDeviceFound(), "isDeviceFound", "string", false},
        {SharedPref::posDeviceId(), "posDeviceId1", "string", false},
        {SharedPref::posDeviceTitle(), "posDeviceTitle1", "string", false},
        {SharedPref::posPaymentDeviceIds(), "posPaymentDeviceIds1", "string", false},
        {SharedPref::login(), "isLogin", "bool", false},
        {SharedPref::brandName(), "brandname", "string", false},
        {SharedPref::brandImg(), "brandimage", "string", false},
        {SharedPref::brandWelcomeImage(), "brandwelcomeimage", "string", false},
        {SharedPref::setupCodeBlockedUntil(), "setupCodeBlockedUntil", "int", false},
        {SharedPref::setupCodeFailCount(), "setupCodeFailCount", "int", false},
        {SharedPref::lastOrderDownSyncTimestamp(), "lastOrderDownSyncTimestamp", "string", false},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(k.object.key, QLatin1String(k.name));
        EXPECT_EQ(k.object.type, QLatin1String(k.type)) << k.name;
        EXPECT_EQ(k.object.isSecure, k.secure) << k.name;
    }
    EXPECT_EQ(SharedPref::all().size(), 35);
    int secure = 0;
    QStringList names;
    for (auto* o : SharedPref::all()) {
        secure += o->isSecure ? 1 : 0;
        names << o->key;
    }
    EXPECT_EQ(secure, 6);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 35);
    EXPECT_EQ(SharedPref::lastOrderDownSyncTimestamp().value.toString(), QStringLiteral("0"));
}

TEST_F(SharedPrefTest, NeverWrittenKeysReadAsTheEmptyValueOfTheirType)
{
    warmUp();
    ASSERT_TRUE(get(SharedPref::lastOrderDownSyncTimestamp()).ok);
    EXPECT_EQ(SharedPref::lastOrderDownSyncTimestamp().value.toString(), QString());  // not the default "0"
    ASSERT_TRUE(get(SharedPref::login()).ok);
    EXPECT_EQ(SharedPref::login().value, QVariant(false));
    ASSERT_TRUE(get(SharedPref::setupCodeFailCount()).ok);
    EXPECT_EQ(SharedPref::setupCodeFailCount().value.toLongLong(), 0);
    // A secure key keeps the descriptor's current value.
    SharedPref::authorization().value = QStringLiteral("earlier");
    ASSERT_TRUE(get(SharedPref::authorization()).ok);
    EXPECT_EQ(SharedPref::authorization().value.toString(), QStringLiteral("earlier"));
}

TEST_F(SharedPrefTest, PlainKeysNeedWarmUpSecureKeysDoNot)
{
    const PrefResult read = get(SharedPref::login());
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, QStringLiteral("SharedPref.warmUp() must be awaited in main() before use."));
    EXPECT_FALSE(set(SharedPref::login(), true).ok);
    EXPECT_TRUE(set(SharedPref::authorization(), QStringLiteral("tok")).ok);
    EXPECT_TRUE(get(SharedPref::authorization()).ok);
    EXPECT_EQ(SharedPref::authorization().value.toString(), QStringLiteral("tok"));
}

TEST_F(SharedPrefTest, ValuesSurviveARestartAndSecretsStayOutOfThePreferencesFile)
{
    warmUp();
    ASSERT_TRUE(set(SharedPref::brandName(), QStringLiteral("Café Zoë")).ok);
    ASSERT_TRUE(set(SharedPref::brandCode(), true).ok);
    ASSERT_TRUE(set(SharedPref::setupCodeBlockedUntil(), qint64(1700000000123)).ok);
    ASSERT_TRUE(set(SharedPref::refreshToken(), QStringLiteral("refresh-secret")).ok);
    restart();
    ASSERT_TRUE(get(SharedPref::brandName()).ok);
    EXPECT_EQ(SharedPref::brandName().value.toString(), QStringLiteral("Café Zoë"));
    ASSERT_TRUE(get(SharedPref::brandCode()).ok);
    EXPECT_EQ(SharedPref::brandCode().value, QVariant(true));
    ASSERT_TRUE(get(SharedPref::setupCodeBlockedUntil()).ok);
    EXPECT_EQ(SharedPref::setupCodeBlockedUntil().value.toLongLong(), 1700000000123);
    ASSERT_TRUE(get(SharedPref::refreshToken()).ok);
    EXPECT_EQ(SharedPref::refreshToken().value.toString(), QStringLiteral("refresh-secret"));
    QFile prefs(prefsFile());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_FALSE(prefs.readAll().contains("refresh-secret"));
}

TEST_F(SharedPrefTest, AValueOfTheWrongKindIsRefusedAndNothingStored)
{
    warmUp();
    ASSERT_TRUE(set(SharedPref::brandName(), QStringLiteral("kept")).ok);
    const struct {
        SharedObject& object;
        QVariant value;
    } cases[] = {
        {SharedPref::brandName(), QVariant(5)},
        {SharedPref::login(), QVariant(QStringLiteral("true"))},
        {SharedPref::setupCodeFailCount(), QVariant(1.5)},
    };
    for (const auto& c : cases) {
        const PrefResult r = set(c.object, c.value);
        EXPECT_FALSE(r.ok) << c.object.key.toStdString();
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Type error"))) << r.error.toStdString();
    }
    ASSERT_TRUE(get(SharedPref::brandName()).ok);
    EXPECT_EQ(SharedPref::brandName().value.toString(), QStringLiteral("kept"));
}

TEST_F(SharedPrefTest, EveryWriteRunsTheHookAndItsFailureIsSwallowed)
{
    warmUp();
    QStringList heard;
    SharedPref::onWrite = [&](QString key) -> QCoro::Task<> {
        heard << key;
        if (key == QLatin1String("brandname"))
            throw std::runtime_error("hook failed");
        co_return;
    };
    EXPECT_TRUE(set(SharedPref::deviceName(), QStringLiteral("Till 1")).ok);
    EXPECT_TRUE(set(SharedPref::deviceName(), QStringLiteral("Till 1")).ok);
    EXPECT_TRUE(set(SharedPref::brandName(), QStringLiteral("B")).ok);
    EXPECT_TRUE(set(SharedPref::uuid(), QStringLiteral("e1")).ok);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("deviceName"), QStringLiteral("deviceName"), QStringLiteral("brandname"),
                                  QStringLiteral("uuid")}));
}

TEST_F(SharedPrefTest, ACorruptFileGivesTheDefaultsAReportAndIsKeptAside)
{
    {
        QFile f(prefsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isLogin=true\n[General\n\"\xff\xfe broken = \n");
    }
    warmUp();
    ASSERT_TRUE(get(SharedPref::login()).ok);
    EXPECT_EQ(SharedPref::login().value, QVariant(false));
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("preferences.ini.corrupt-*")});
    EXPECT_EQ(aside.size(), 1);
    // The store works on.
    EXPECT_TRUE(set(SharedPref::login(), true).ok);
    restart();
    ASSERT_TRUE(get(SharedPref::login()).ok);
    EXPECT_EQ(SharedPref::login().value, QVariant(true));
}
