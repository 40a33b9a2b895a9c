#pragma once
// The one path by which the till calls the back office with JSON. A call may be refused
// before it is sent (offline, session gone), goes through the master till when this till is a
// slave, carries the ten fixed headers built from the Session, retries GETs, renews a refused
// token once for every call refused meanwhile, and always ends in an ApiResponse.
// Its parts live beside it: the road (relay_policy.h), the attempts and their time-outs
// (attempt_loop.h), the meaning of an answer (answer_mapping.h), the token renewal
// (token_renewal.h); this class puts them together with the session, loader and hooks.

#include "core/lifecycle/scoped_link.h"
#include "core/network/api_response.h"
#include "core/network/http_exchange.h"
#include "core/network/master_relay_port.h"
#include "core/network/shared_flight.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace tabrune {

class NetworkController;

class NetworkingManager {
public:
    // method: "get", "post", "put", "delete" or "patch"; body: JSON text ("" for none, never
    // sent with "get"); context: the screen the call is made from, handed to the loader and
    // session-expired hooks (may be null).
    static QCoro::Task<ApiResponse> callAPIJson(QString method, QString url, QString body = {}, bool showLoader = false,
                                                QObject* context = nullptr, bool isAuthReq = true,
                                                bool isRetryAfterRefresh = false);

    // Reloads the Session from the settings store.
    static QCoro::Task<> invalidateAuthCache();
    // The settings store's write observer the start gives it at its loading: a write of
    // "Authorization", "uuid", "deviceIdValue", "brandCodeValue" or "isDeviceFound" reloads the
    // Session.
    static QCoro::Task<> reloadSessionAfterWrite(QString key);

    static QNetworkAccessManager& client();
    static NetworkController* networkController();

    // The relay through the master till (never available until the master-till role sets one).
    static void setRelay(std::shared_ptr<MasterRelayPort> relay);
    static MasterRelayPort& relay();
    // The same, for a call that keeps it until it ends.
    static std::shared_ptr<MasterRelayPort> sharedRelay();

    // The headers of the log uploads and the account sync: the first eight of every call
    // ("Content-Type" to "deviceid"), with "currentTimeStamp" after them when asked.
    static HeaderList uploadHeaders(bool withTimeStamp);

    // What the client asks of the rest of the till. The client builds no widget and knows no
    // screen: the start builds a `ScreensLink` with these callbacks (the dialogs:
    // addNetworkDialogs() in shared/dialogs/network_dialogs.h) and owns it. A callback left
    // empty does nothing. All run on the UI thread.
    struct Screens {
        // The busy loader over the calling screen: `showLoader` when the first call that asked
        // for it starts (with that call's context), `hideLoader` when the last one ends.
        std::function<void(QObject* context)> showLoader;
        std::function<void()> hideLoader;
        // A call was still refused after the token was renewed: the session has expired.
        // Raised once until `loginAgain` runs (the "Login Again" button calls it: it runs
        // `logout`, then `showLoginScreen`). Answers whether anything was shown; if not, the
        // next refusal raises the hook again. `context` is the calling screen or null.
        std::function<bool(QObject* context, std::function<void()> loginAgain)> sessionExpired;
        // The device was removed from the account (errorCode "100"): the till's full reset,
        // then `toast` with the back office's message and `showBrandCodeScreen`. The reset
        // answers what became of the work not yet sent (kept in a copy, and where), empty when
        // there was none; the toast says it after the back office's message.
        std::function<QCoro::Task<QString>()> fullReset;
        std::function<QCoro::Task<>()> logout;
        std::function<void()> showBrandCodeScreen;      // replaces the whole stack
        std::function<void()> showLoginScreen;          // replaces the whole stack
        std::function<bool()> brandCodeScreenShowing;   // the current route is the brand-code screen
        std::function<void(const QString&)> toast;      // a short notice in the centre
    };

    // The client's link to the screens (core/lifecycle/scoped_link.h): while it lives the
    // client raises its callbacks. Without one the client shows nothing, and a removed device
    // is not reset.
    using ScreensLink = ScopedLink<Screens>;

    // Calls holding the loader now, and whether "Session Expired" is up.
    static int loaderCount();
    static bool unauthorizedDialogUp();

private:
    static QCoro::Task<ApiResponse> call(QString method, QString url, QString body, bool showLoader,
                                         QPointer<QObject> context, bool isAuthReq, bool isRetryAfterRefresh,
                                         bool ignoreSwitch, bool forcedDirect);
    // The answer's meaning (AnswerMapping), and for a removed device the reset.
    static QCoro::Task<ApiResponse> handleResponse(int status, QByteArray body, QByteArray contentType,
                                                   QString tokenUsed);
    static HeaderList buildHeaders();
    static bool showLoader(QPointer<QObject> context);
    static void dismissLoader();
    static void showUnauthorizedDialog(QPointer<QObject> context);
    static QCoro::Task<bool> refreshAuthToken();
    static QCoro::Task<> handleDeviceKilled(QString tokenUsed, QString message);
};

}  // namespace tabrune
