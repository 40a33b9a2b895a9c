#pragma once
// A till signed in to a back office on loopback, for the benchmarks that run the till's own
// flows without the test framework: the secure storage and the preferences in `folder`, the
// session's token, employee, device and brand set and loaded, the client pointed at `backOffice`.
// The caller links the host's secure-storage plug-in (native_plugins).

#include "core/network/app_url.h"
#include "core/network/networking_manager.h"
#include "core/platform/platform_channels.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "plugins/native_plugins.h"
#include "plugins/secure_storage_plugin.h"
#include "support/back_office_stand_in.h"

#include <QCoro/QCoroTask>
#include <QDir>

namespace tabrune::test {

inline void signInOnLoopback(const QDir& folder, BackOfficeStandIn& backOffice)
{
    host::configureSecureStorage({folder.filePath(QStringLiteral("secure")), false});
    host::registerSecureStoragePlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    (void)QCoro::waitFor(SharedPref::warmUp(folder.filePath(QStringLiteral("preferences.ini")),
                                            &NetworkingManager::reloadSessionAfterWrite));
    AppUrl::baseLive = backOffice.baseUrl();
    auto& s = Session::instance();
    (void)QCoro::waitFor(s.setAuthToken(QStringLiteral("tok-1")));
    (void)QCoro::waitFor(s.setEmployeeUuid(QStringLiteral("emp-1")));
    (void)QCoro::waitFor(s.setServerDeviceId(QStringLiteral("pos-dev-1")));
    (void)QCoro::waitFor(s.setBrandUuid(QStringLiteral("brand-1")));
    (void)QCoro::waitFor(s.setLoggedIn(true));
    (void)QCoro::waitFor(s.load());
}

}  // namespace tabrune::test
