#pragma once
// Whether the till may use the local network. On the till platform it always may.

#include <QCoro/QCoroTask>

namespace tabrune {

class LocalNetworkPermission {
public:
    static QCoro::Task<bool> ensureGranted();
    // Opens the operating system's settings page for the application.
    static QCoro::Task<> openSettings();
};

}  // namespace tabrune
