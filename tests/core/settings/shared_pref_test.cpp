/*
 * Checks the typed settings keys of SharedPref and the two places behind them: a preferences file
 * that warmUp() must open first, and the secure store, which works without it. The get and set
 * helpers wait for the asynchronous calls, so the tests read as plain steps. Many tests write,
 * call restart() and read again, which shows what reached the files rather than what is in memory.
 * Others put a prepared file in place before warmUp() to see how old, odd or broken content is
 * taken.
 */
#include "settings_fixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace tabrune;

namespace {
template <class T>
PrefRead<T> get(const SharedObject<T>& pref)
{
    return QCoro::waitFor(SharedPref::getSharedData(pref));
}
// type_identity_t keeps the value out of template deduction, so T comes from the key alone and a
// literal converts to it. Otherwise an integer literal of another width than the key's type would
// make the deduction ambiguous.
template <class T>
PrefResult set(const SharedObject<T>& pref, std::type_identity_t<T> value)
{
    return QCoro::waitFor(SharedPref::setSharedData(pref, std::move(value)));
}
}  // namespace

using SharedPrefTest = SettingsFixture;

TEST_F(SharedPrefTest, KeysKeepTheirStoredNamesTypesAndPlaces)
{
    // The name is the text under which a value is stored, so changing one would cut existing
    // installations off from their saved value.
    struct Key {
        const char* name;
        const char* type;
        bool secure;
    };
    const Key keys[] = {
        {"Authorization", "string", true},
        {"refreshToken", "string", true},
        {"uuid", "string", true},
        {"branduuid", "string", true},
        {"Token", "string", true},
        {"lockCodeMatch", "string", true},
        {"isBrand", "bool", false},
        {"deviceIdValue", "string", false},
        {"isDeviceFound", "string", false},
        {"posDeviceId1", "string", false},
        {"posDeviceTitle1", "string", false},
        {"posPaymentDeviceIds1", "string", true},
        {"isLogin", "bool", false},
        {"brandname", "string", false},
        {"brandimage", "string", false},
        {"brandwelcomeimage", "string", false},
        {"setupCodeBlockedUntil", "int", false},
        {"setupCodeFailCount", "int", false},
        {"lockCodeWrongAttempts", "int", false},
        {"lockCodeLockoutCount", "int", false},
        {"lockCodeBlockedUntil", "int", false},
        {"lastOrderDownSyncTimestamp", "string", false},
        {"bot_logo_url", "string", false},
        {"sektorTerminalCertificates", "string", false},
        {"adyenTerminalCertificates", "string", false},
        {"till_sync_saved_tills", "string", false},
        {"tillSyncSecret", "string", true},
    };
    const auto& all = SharedPref::all();
    for (const auto& k : keys) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const PrefInfo& i) { return i.key == QLatin1String(k.name); });
        ASSERT_NE(found, all.end()) << k.name;
        EXPECT_STREQ(found->type, k.type) << k.name;
        EXPECT_EQ(found->secure, k.secure) << k.name;
    }
    // The table names 27 of the 43 keys. A new key changes this total and the count of distinct
    // names below, and a secure one also changes the count of 8.
    EXPECT_EQ(all.size(), 43u);
    int secure = 0;
    QStringList names;
    for (const auto& info : all) {
        secure += info.secure ? 1 : 0;
        names << info.key;
    }
    EXPECT_EQ(secure, 8);  // the six sign-in secrets, the card terminals' settings and the LAN secret
    // The count stays at 43 after duplicates are removed, so no two settings share a stored name
    // and overwrite each other.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 43);
    // This is the default carried by the key object; reading the key before any write gives an
    // empty string instead.
    EXPECT_EQ(SharedPref::lastOrderDownSyncTimestamp().value, QStringLiteral("0"));
    EXPECT_EQ(SharedPref::authorization().name(), QStringLiteral("Authorization"));
    EXPECT_TRUE(SharedPref::authorization().isSecure);
}

TEST_F(SharedPrefTest, NeverWrittenKeysReadAsTheEmptyValueOfTheirType)
{
    // The temporary folder holds no preferences file yet, so each read below meets a key that was
    // never written.
    warmUp();
    const auto lastSync = get(SharedPref::lastOrderDownSyncTimestamp());
    ASSERT_TRUE(lastSync.ok());
    EXPECT_EQ(lastSync.value, QString());  // not the default "0"
    const auto login = get(SharedPref::login());
    ASSERT_TRUE(login.ok());
    EXPECT_FALSE(login.value);
    const auto failCount = get(SharedPref::setupCodeFailCount());
    ASSERT_TRUE(failCount.ok());
    EXPECT_EQ(failCount.value, 0);
    // A secure key never written reads as its default.
    const auto token = get(SharedPref::authorization());
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(token.value, QString());
}

TEST_F(SharedPrefTest, PlainKeysNeedWarmUpSecureKeysDoNot)
{
    // Nothing has called warmUp() yet, and the fixture unloaded the store, so a plain key must
    // fail visibly instead of reading as false.
    const auto read = get(SharedPref::login());
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.result.error, QStringLiteral("SharedPref.warmUp() must be awaited in main() before use."));
    EXPECT_FALSE(set(SharedPref::login(), true).ok);
    // Secure keys go through the storage plugin that the fixture registered, so they already work
    // here.
    EXPECT_TRUE(set(SharedPref::authorization(), QStringLiteral("tok")).ok);
    const auto token = get(SharedPref::authorization());
    EXPECT_TRUE(token.ok());
    EXPECT_EQ(token.value, QStringLiteral("tok"));
}

TEST_F(SharedPrefTest, ValuesSurviveARestartAndSecretsStayOutOfThePreferencesFile)
{
    warmUp();
    ASSERT_TRUE(set(SharedPref::brandName(), QStringLiteral("Café Zoë")).ok);
    ASSERT_TRUE(set(SharedPref::brandCode(), true).ok);
    // The number is beyond 2147483647, so it comes back whole only if the integer is kept in 64
    // bits all the way.
    ASSERT_TRUE(set(SharedPref::setupCodeBlockedUntil(), 1700000000123).ok);
    ASSERT_TRUE(set(SharedPref::refreshToken(), QStringLiteral("refresh-secret")).ok);
    restart();
    EXPECT_EQ(get(SharedPref::brandName()).value, QStringLiteral("Café Zoë"));
    EXPECT_TRUE(get(SharedPref::brandCode()).value);
    EXPECT_EQ(get(SharedPref::setupCodeBlockedUntil()).value, 1700000000123);
    EXPECT_EQ(get(SharedPref::refreshToken()).value, QStringLiteral("refresh-secret"));
    // Searches the raw bytes of the file, so the secret would be found under whatever key it had
    // been written.
    QFile prefs(prefsFile());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_FALSE(prefs.readAll().contains("refresh-secret"));
}

TEST_F(SharedPrefTest, StoredTextOfAnotherKindReadsAsTheEmptyValue)
{
    {
        QFile f(prefsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "maybe" is no bool and 1.5 no whole number, so both read as empty values, false and 0,
        // with ok still true. The valid third line shows that a bad entry does not spoil its
        // neighbours.
        f.write("isLogin=maybe\nsetupCodeFailCount=1.5\nbrandname=kept\n");
    }
    warmUp();
    const auto login = get(SharedPref::login());
    ASSERT_TRUE(login.ok());
    EXPECT_FALSE(login.value);
    const auto count = get(SharedPref::setupCodeFailCount());
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value, 0);
    EXPECT_EQ(get(SharedPref::brandName()).value, QStringLiteral("kept"));
}

TEST_F(SharedPrefTest, EveryWriteRunsTheHookAndItsFailureIsSwallowed)
{
    QStringList heard;
    const SharedPref::WriteObserver observer = [&](QString key) -> QCoro::Task<> {
        heard << key;
        if (key == QLatin1String("brandname"))
            throw std::runtime_error("hook failed");
        // Makes the lambda a coroutine, so the exception above is carried by the task it returns
        // and surfaces where that task is awaited.
        co_return;
    };
    QCoro::waitFor(SharedPref::warmUp(prefsFile(), observer));
    EXPECT_TRUE(set(SharedPref::deviceName(), QStringLiteral("Till 1")).ok);
    // Writes the same value again on purpose: the hook runs for each write, not just for a change.
    EXPECT_TRUE(set(SharedPref::deviceName(), QStringLiteral("Till 1")).ok);
    // The hook throws for this key, yet the value was written and the call reports success. The
    // next write still reaches the hook.
    EXPECT_TRUE(set(SharedPref::brandName(), QStringLiteral("B")).ok);
    EXPECT_TRUE(set(SharedPref::uuid(), QStringLiteral("e1")).ok);
    // Four writes give four entries in the order of the calls, the last from a secure key, so both
    // kinds of storage run the hook.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("deviceName"), QStringLiteral("deviceName"), QStringLiteral("brandname"),
                                  QStringLiteral("uuid")}));
}

TEST_F(SharedPrefTest, ACorruptFileGivesTheDefaultsAReportAndIsKeptAside)
{
    {
        QFile f(prefsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line alone would be valid. That login still reads as false below shows that a
        // file with a broken part is dropped as a whole, not used up to the damage.
        f.write("isLogin=true\n[General\n\"\xff\xfe broken = \n");
    }
    warmUp();
    const auto login = get(SharedPref::login());
    ASSERT_TRUE(login.ok());
    EXPECT_FALSE(login.value);
    // The damaged file is kept under a name with a suffix, so its content is not lost when the
    // store writes a new one.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("preferences.ini.corrupt-*")});
    EXPECT_EQ(aside.size(), 1);
    // The store works on.
    EXPECT_TRUE(set(SharedPref::login(), true).ok);
    // The new value must come back from disk, which shows that the replacement file is readable.
    restart();
    EXPECT_TRUE(get(SharedPref::login()).value);
}

TEST_F(SharedPrefTest, TheTerminalDeviceMapLeftInThePlainStoreMovesToTheSecureStore)
{
    const QString map = QStringLiteral(R"({"WindCave":[{"serialNumber":"S1","otherPaymentOptionMap":{"Key":"k-secret-99"}}]})");
    {
        // Writes the map with QSettings directly, because setting it through SharedPref would put
        // it in the secure store at once. The sync and the end of the block get it to disk before
        // warmUp() reads the file.
        QSettings plain(prefsFile(), QSettings::IniFormat);
        plain.setValue(QStringLiteral("posPaymentDeviceIds1"), map);
        plain.sync();
    }
    warmUp();
    EXPECT_EQ(get(SharedPref::posPaymentDeviceIds()).value, map);
    // The second start finds the map in its new place, so the move does not depend on the plain
    // copy still being there.
    restart();
    EXPECT_EQ(get(SharedPref::posPaymentDeviceIds()).value, map);
    QFile prefs(prefsFile());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    // Moving means removing too: the key inside the map must no longer be in the plain file.
    EXPECT_FALSE(prefs.readAll().contains("k-secret-99"));
    // A later write has to win. If a start moved the old map again, it would replace this "{}" and
    // the last check would see the old text.
    ASSERT_TRUE(set(SharedPref::posPaymentDeviceIds(), QStringLiteral("{}")).ok);
    restart();
    EXPECT_EQ(get(SharedPref::posPaymentDeviceIds()).value, QStringLiteral("{}"));
}
