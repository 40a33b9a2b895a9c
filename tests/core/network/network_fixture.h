#pragma once
// A till signed in against a back-office stand-in on a loopback port, with its own settings
// in a temporary folder and a hand-moved clock.

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "core/network/attempt_loop.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/platform/platform_channels.h"
#include "core/session/session.h"
#include "plugins/native_plugins.h"
#include "plugins/push_core_plugin.h"
#include "plugins/secure_storage_plugin.h"
#include "core/settings/shared_pref.h"
#include "support/async_helpers.h"
#include "support/back_office_stand_in.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace tabrune;
        clock.install();
        RandomSource::setInstance(&random);
        PlatformChannels::instance().clear();
        Container::instance().reset();
        host::configureSecureStorage({dir.filePath(QStringLiteral("secure")), false});
        host::registerSecureStoragePlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
        host::configurePushCore(dir.filePath(QStringLiteral("reports.jsonl")));
        host::registerPushCorePlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("PushCorePlugin")));
        QCoro::waitFor(PlatformChannels::instance().invoke(QStringLiteral("tabrune/push_core"), QStringLiteral("initializeApp")));
        SharedPref::unload();
        Session::instance().resetForTests();
        QCoro::waitFor(SharedPref::warmUp(dir.filePath(QStringLiteral("preferences.ini")),
                                          &NetworkingManager::reloadSessionAfterWrite));
        AppUrl::baseLive = backOffice.baseUrl();
    }

    void TearDown() override
    {
        using namespace tabrune;
        // A back-office call still on its way when the test ended gets its answer before the
        // stand-in and the clock go, instead of being cut off and left waiting for a retry.
        test::waitUntil([] { return AttemptLoop::running() == 0; }, 3000);
        ownGate_.reset();
        Container::instance().reset();
        SharedPref::unload();
        Session::instance().resetForTests();
        PlatformChannels::instance().clear();
        RandomSource::setInstance(nullptr);
    }

    void signIn(const QString& token = QStringLiteral("tok-1"), const QString& refresh = QStringLiteral("rt-1"))
    {
        auto& s = tabrune::Session::instance();
        QCoro::waitFor(s.setAuthToken(token));
        QCoro::waitFor(s.setRefreshToken(refresh));
        QCoro::waitFor(s.setEmployeeUuid(QStringLiteral("emp-7")));
        QCoro::waitFor(s.setServerDeviceId(QStringLiteral("pos-dev-3")));
        QCoro::waitFor(s.setBrandCodeValue(QStringLiteral("KELV01")));
        QCoro::waitFor(s.setDeviceId(QStringLiteral("machine-42")));
        QCoro::waitFor(s.load());
    }

    QString url(const char* path) const { return backOffice.baseUrl() + QLatin1String(path); }

    QVariantList reports()
    {
        return QCoro::waitFor(tabrune::PlatformChannels::instance().invoke(QStringLiteral("tabrune/push_core"),
                                                                           QStringLiteral("recordedErrors")))
            .value.toList();
    }

    // Installs a gate without a start-up probe (held by the fixture until its tear-down, as the
    // start holds the till's).
    tabrune::NetworkGate* registerGate(tabrune::ConnectivityService* connectivity = nullptr)
    {
        ownGate_ = std::make_unique<tabrune::NetworkGate>(std::function<std::optional<bool>()>{}, connectivity);
        tabrune::NetworkGate::install(ownGate_.get());
        return ownGate_.get();
    }
    std::unique_ptr<tabrune::NetworkGate> ownGate_;

    QTemporaryDir dir;
    tabrune::test::ManualClock clock;
    tabrune::test::FixedRandom random{0.5};  // back-off jitter of 100 ms
    tabrune::test::BackOfficeStandIn backOffice;
};

// One back-office call through the networking manager, awaited (no relay, no progress).
inline tabrune::ApiResponse call(const QString& method, const QString& url, const QString& body = {},
                                 bool isAuthReq = true)
{
    return QCoro::waitFor(tabrune::NetworkingManager::callAPIJson(method, url, body, false, nullptr, isAuthReq));
}
