/*
 * Isolates tests that use the process-wide settings, session and channel singletons by resetting
 * them before and after each test. Plain settings and secure values get separate places under one
 * temporary folder. SetUp leaves the preferences unloaded, so a test calls warmUp() when it needs
 * them and can also check the state before that.
 */
#pragma once
// A settings store and secure storage of their own in a temporary folder for every test.

#include "core/errors/app_errors.h"
#include "core/platform/platform_channels.h"
#include "core/session/session.h"
#include "plugins/native_plugins.h"
#include "plugins/secure_storage_plugin.h"
#include "core/settings/shared_pref.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace tabrune;
        PlatformChannels::instance().clear();
        host::configureSecureStorage({secureFolder(), false});
        host::registerSecureStoragePlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
        SharedPref::unload();
        Session::instance().resetForTests();
    }
    void TearDown() override
    {
        tabrune::SharedPref::unload();
        tabrune::Session::instance().resetForTests();
        tabrune::PlatformChannels::instance().clear();
    }
    QString prefsFile() const { return dir.filePath(QStringLiteral("preferences.ini")); }
    QString secureFolder() const { return dir.filePath(QStringLiteral("secure")); }
    void warmUp() { QCoro::waitFor(tabrune::SharedPref::warmUp(prefsFile())); }
    // Simulates a restart: the loaded store is forgotten, the files stay.
    void restart()
    {
        tabrune::SharedPref::unload();
        tabrune::Session::instance().resetForTests();
        warmUp();
    }

    // Lives as long as the fixture object, so the files outlast restart() and disappear after
    // TearDown.
    QTemporaryDir dir;
};
