#pragma once
// The one path by which the till calls the back office with JSON. A call may be refused
// before it is sent (offline, session gone), goes through the master till when this till is a
// slave, carries the ten fixed headers built from the Session, retries GETs, renews a refused
// token once for every call refused meanwhile, and always ends in an ApiResponse.

#include "core/network/api_response.h"
#include "core/network/http_exchange.h"
#include "core/network/master_relay_port.h"
#include "core/network/shared_flight.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tabrune {

class NetworkController;

class NetworkingManager {
public:
    // method: "get", "post", "put", "delete" or "patch"; body: JSON text ("" for none, never
    // sent with "get"); context: the screen to show the loader and dialogs over (may be null).
    static QCoro::Task<ApiResponse> callAPIJson(QString method, QString url, QString body = {}, bool showLoader = false,
                                                QWidget* context = nullptr, bool isAuthReq = true,
                                                bool isRetryAfterRefresh = false);

    // Reloads the Session from the settings store.
    static QCoro::Task<> invalidateAuthCache();
    // Sets the settings store's change hook: a write of "Authorization", "uuid",
    // "deviceIdValue", "brandCodeValue" or "isDeviceFound" reloads the Session.
    static void installSessionReloadHook();

    static QNetworkAccessManager& client();
    static NetworkController* networkController();

    // The relay through the master till (never available until the master-till role sets one).
    static void setRelay(std::shared_ptr<MasterRelayPort> relay);
    static MasterRelayPort& relay();

    // What the screens and the reset of other parts of the till do for this client.
    struct Hooks {
        std::function<QCoro::Task<>()> fullReset;       // device removed from the account
        std::function<QCoro::Task<>()> logout;          // "Login Again" in "Session Expired"
        std::function<void()> showBrandCodeScreen;      // replaces the whole stack
        std::function<void()> showLoginScreen;          // replaces the whole stack
        std::function<bool()> brandCodeScreenShowing;   // the current route is the brand-code screen
        std::function<void(const QString&)> toast;      // a short notice in the centre
    };
    static Hooks& hooks();

    static constexpr qint64 kAttemptTimeoutMs = 15000;
    static constexpr int kLargeBodyChars = 204800;

    // Observable in tests.
    static int loaderCount();
    static bool unauthorizedDialogUp();
    static void resetForTests();

    // Exposed for tests of the answer mapping.
    static QCoro::Task<ApiResponse> handleResponse(int status, QByteArray body, QByteArray contentType,
                                                   QString tokenUsed);
    static qint64 backoffMs(int failedAttemptIndex);

private:
    static QCoro::Task<ApiResponse> call(QString method, QString url, QString body, bool showLoader,
                                         QPointer<QWidget> context, bool isAuthReq, bool isRetryAfterRefresh,
                                         bool ignoreSwitch);
    static HeaderList buildHeaders();
    static bool showLoader(QPointer<QWidget> context);
    static void dismissLoader(QPointer<QWidget> context);
    static void showUnauthorizedDialog(QPointer<QWidget> context);
    static QCoro::Task<bool> refreshAuthToken();
    static QCoro::Task<bool> doRefreshAuthToken();
    static QCoro::Task<> handleDeviceKilled(QString tokenUsed, QString message);
};

}  // namespace tabrune
