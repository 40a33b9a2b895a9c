/*
 * Checks how the Session singleton keeps its fields in step with the stored settings. Setters
 * change both the field and the store, load() fills the fields from the store, and a hook run
 * after writes reloads the session for certain keys. The tests tell memory from storage by writing
 * through SharedPref directly or by calling restart(), which resets the session and reopens the
 * same files.
 */
#include "core/settings/settings_fixture.h"

#include "core/network/networking_manager.h"

using namespace tabrune;

class SessionTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Opens the store with the reload hook. The fixture's restart() warms up without passing
        // one, so tests that restart call load() themselves.
        QCoro::waitFor(SharedPref::warmUp(prefsFile(), &NetworkingManager::reloadSessionAfterWrite));
    }
    Session& session() { return Session::instance(); }
    template <class T>
    void ok(QCoro::Task<T>&& task)
    {
        // ASSERT_TRUE returns from this helper only; a failed step is reported, but the calling
        // test runs on.
        const PrefResult r = QCoro::waitFor(std::move(task));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
};

TEST_F(SessionTest, SettersWriteThroughAndALoadReadsEveryField)
{
    ok(session().setAuthToken(QStringLiteral("tok")));
    ok(session().setBrandUuid(QStringLiteral("b-1")));
    ok(session().setBrandCodeSet(true));
    ok(session().setServerDeviceId(QStringLiteral("dev-9")));
    ok(session().setEmpLastName(QStringLiteral("Ngata")));
    ok(session().setLoggedIn(true));
    ok(session().setUserData(QStringLiteral("{\"x\":1}")));
    // Forgets what is in memory, so the values checked below can only come from the files.
    restart();
    EXPECT_FALSE(session().isLoaded);
    ok(session().load());
    EXPECT_TRUE(session().isLoaded);
    EXPECT_EQ(session().authToken, QStringLiteral("tok"));
    EXPECT_EQ(session().brandUuid, QStringLiteral("b-1"));
    EXPECT_TRUE(session().brandCodeSet);
    EXPECT_EQ(session().serverDeviceId, QStringLiteral("dev-9"));
    EXPECT_TRUE(session().loggedIn);
    // A last name alone, without a leading space.
    EXPECT_EQ(session().employeeFullName(), QStringLiteral("Ngata"));
    EXPECT_TRUE(session().isFullyProvisioned());
    // The server device id lives under "isDeviceFound".
    const PrefRead<QString> stored = QCoro::waitFor(SharedPref::getSharedData(SharedPref::isDeviceFound()));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value, QStringLiteral("dev-9"));
}

// Token, brand and login are in place first and the device id comes last, so the change from false
// to true hangs on the device alone.
TEST_F(SessionTest, FullyProvisionedNeedsAChosenDevice)
{
    ok(session().setAuthToken(QStringLiteral("tok")));
    ok(session().setBrandUuid(QStringLiteral("b")));
    ok(session().setLoggedIn(true));
    EXPECT_FALSE(session().isFullyProvisioned());
    ok(session().setServerDeviceId(QStringLiteral("d")));
    EXPECT_TRUE(session().isFullyProvisioned());
    // Plain field assignments: they change the session in memory without a write, which is enough
    // for employeeFullName(). With the last name empty, the result has no trailing space.
    session().empFirstName = QStringLiteral("Ana");
    session().empLastName.clear();
    EXPECT_EQ(session().employeeFullName(), QStringLiteral("Ana"));
}

// The brand name serves as a probe: it is changed only in the store, so the session shows the new
// text once something has reloaded it.
TEST_F(SessionTest, OnlyTheFiveHookedKeysReloadTheSession)
{
    ok(session().load());
    // Written to the store behind the session's back:
    ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::brandName(), QStringLiteral("Behind"))).ok);
    // The direct write did not reload the session, so the field is still empty although the store
    // already holds "Behind".
    EXPECT_TRUE(session().brandName.isEmpty());
    ok(session().setDeviceName(QStringLiteral("Till 2")));  // not hooked
    EXPECT_TRUE(session().brandName.isEmpty());
    ok(session().setServerDeviceId(QStringLiteral("dev")));  // "isDeviceFound" is hooked
    EXPECT_EQ(session().brandName, QStringLiteral("Behind"));
    // The reload reads the store again, and the name is still there because its setter had written
    // it too.
    EXPECT_EQ(session().deviceName, QStringLiteral("Till 2"));

    // A fresh probe value, since "Behind" is already in the session and would not reveal a second
    // reload.
    ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::brandName(), QStringLiteral("Again"))).ok);
    ok(session().setDeviceId(QStringLiteral("machine")));  // "deviceIdValue" is hooked
    EXPECT_EQ(session().brandName, QStringLiteral("Again"));
}

TEST_F(SessionTest, ClearEmptiesEveryKeyAndStaysLoaded)
{
    ok(session().setAuthToken(QStringLiteral("tok")));
    ok(session().setRefreshToken(QStringLiteral("rt")));
    ok(session().setBrandCodeValue(QStringLiteral("BRAND")));
    ok(session().setBrandCodeSet(true));
    ok(session().setDeviceId(QStringLiteral("m")));
    ok(session().setLoggedIn(true));
    ok(session().setIsDetailFound(true));
    ok(session().setBillPrinterId(QStringLiteral("p")));
    ok(session().setLanguageCode(QStringLiteral("mi")));
    // Stands for the keys that clear() must not touch; it is written directly because the session
    // has no setter for it.
    ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("123"))).ok);
    ok(session().load());

    ok(session().clear());
    // Lets work still queued on the event loop run first, so a late reload cannot go unnoticed by
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(session().isLoaded);
    EXPECT_TRUE(session().authToken.isEmpty());
    EXPECT_TRUE(session().refreshToken.isEmpty());
    EXPECT_TRUE(session().brandCodeValue.isEmpty());
    EXPECT_FALSE(session().brandCodeSet);
    EXPECT_TRUE(session().deviceId.isEmpty());
    EXPECT_FALSE(session().loggedIn);
    EXPECT_FALSE(session().isDetailFound);
    EXPECT_TRUE(session().billPrinterId.isEmpty());
    // The checks above saw the fields in memory; after the restart the same is asked of the stored
    // values.
    restart();
    ok(session().load());
    EXPECT_TRUE(session().authToken.isEmpty());
    EXPECT_FALSE(session().loggedIn);
    const PrefRead<QString> language = QCoro::waitFor(SharedPref::getSharedData(SharedPref::languageCode()));
    ASSERT_TRUE(language.ok());
    EXPECT_TRUE(language.value.isEmpty());
    // Keys without a setter are left alone.
    const PrefRead<QString> lastSync = QCoro::waitFor(SharedPref::getSharedData(SharedPref::lastOrderDownSyncTimestamp()));
    ASSERT_TRUE(lastSync.ok());
    EXPECT_EQ(lastSync.value, QStringLiteral("123"));
}

TEST_F(SessionTest, AFailingSecureReadEndsTheLoadUnloaded)
{
    // The preferences stay warmed up, so the load fails on the secure keys alone. It must report
    // that instead of passing off empty tokens as loaded.
    PlatformChannels::instance().clear();  // secure storage gone
    const PrefResult r = QCoro::waitFor(session().load());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(session().isLoaded);
}

TEST_F(SessionTest, TokensAreRedactedOnceKnown)
{
    // Setting the token is enough to make it known to the redactor; no load() comes in between.
    ok(session().setAuthToken(QStringLiteral("token-abc-123")));
    EXPECT_FALSE(SecretRedactor::instance().redact(QStringLiteral("failed with token-abc-123")).contains(
        QStringLiteral("token-abc-123")));
}
