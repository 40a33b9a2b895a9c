/*
 * Checks SecureStore end to end, through the platform channel to the storage plugin and its JSON
 * file in a temporary folder. A read tells three cases apart: a value, no value for an unknown
 * key, and a failure with an error text. Writes and removals return the error text, so an empty
 * string means success. The tests also cover the file's permissions, a damaged file and a missing
 * plugin.
 */
#include "core/platform/platform_channels.h"
#include "plugins/native_plugins.h"
#include "plugins/secure_storage_plugin.h"
#include "core/settings/secure_store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrune;

class SecureStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channels are a process-wide singleton, so handlers left by an earlier test are
        // dropped before this folder's plugin is registered.
        PlatformChannels::instance().clear();
        host::configureSecureStorage({dir.filePath(QStringLiteral("cfg")), false});
        host::registerSecureStoragePlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    }
    void TearDown() override { PlatformChannels::instance().clear(); }
    QString file() const { return dir.filePath(QStringLiteral("cfg/secure-store.json")); }
    QTemporaryDir dir;
};

TEST_F(SecureStorageTest, FileFallbackKeepsValuesOnlyForTheUser)
{
    EXPECT_FALSE(QCoro::waitFor(SecureStore::read(QStringLiteral("Authorization"))).value.has_value());
    EXPECT_TRUE(QCoro::waitFor(SecureStore::write(QStringLiteral("Authorization"), QStringLiteral("tok"))).isEmpty());
    // The accented letter shows that text outside ASCII survives the way through the file.
    EXPECT_TRUE(QCoro::waitFor(SecureStore::write(QStringLiteral("uuid"), QStringLiteral("émp"))).isEmpty());

    const SecureRead read = QCoro::waitFor(SecureStore::read(QStringLiteral("uuid")));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.value.value_or(QString()), QStringLiteral("émp"));

    // The secrets are in a file, so access rights are part of the contract: group and others may
    // neither read nor write it.
    const auto perms = QFileInfo(file()).permissions();
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // Others may not list or enter the folder either.
    const auto dirPerms = QFileInfo(dir.filePath(QStringLiteral("cfg"))).permissions();
    EXPECT_FALSE(dirPerms & (QFileDevice::ReadOther | QFileDevice::ExeOther));

    EXPECT_TRUE(QCoro::waitFor(SecureStore::remove(QStringLiteral("uuid"))).isEmpty());
    EXPECT_FALSE(QCoro::waitFor(SecureStore::read(QStringLiteral("uuid"))).value.has_value());
    // Removing one key rewrites nothing else: the other value is still there.
    EXPECT_EQ(QCoro::waitFor(SecureStore::read(QStringLiteral("Authorization"))).value.value_or(QString()), QStringLiteral("tok"));
}

TEST_F(SecureStorageTest, ADamagedStoreIsAFailureNotAnEmptyValue)
{
    // No write has come before, so the test creates the folder itself.
    QDir().mkpath(dir.filePath(QStringLiteral("cfg")));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    // Closing flushes the damaged text to disk before the plugin reads it.
    f.close();
    const SecureRead read = QCoro::waitFor(SecureStore::read(QStringLiteral("Authorization")));
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.error.isEmpty());
    // A write does not overwrite what could not be read.
    EXPECT_FALSE(QCoro::waitFor(SecureStore::write(QStringLiteral("Authorization"), QStringLiteral("x"))).isEmpty());
}

TEST_F(SecureStorageTest, WithoutThePlugInCallsFail)
{
    // With no handler on the channel, the call must fail rather than look like a key without a
    // value.
    PlatformChannels::instance().clear();
    EXPECT_FALSE(QCoro::waitFor(SecureStore::read(QStringLiteral("Authorization"))).ok);
    EXPECT_FALSE(QCoro::waitFor(SecureStore::write(QStringLiteral("Authorization"), QStringLiteral("x"))).isEmpty());
}
