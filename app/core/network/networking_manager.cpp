#include "core/network/networking_manager.h"

#include "core/config/client_config.h"
#include "core/config/constant.h"
#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/network/answer_mapping.h"
#include "core/network/app_url.h"
#include "core/network/attempt_loop.h"
#include "core/network/network_controller.h"
#include "core/network/network_gate.h"
#include "core/network/token_renewal.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "core/settings/shared_pref.h"

#include <QDebug>

namespace tabrune {

namespace {

// What the client keeps between calls. The container owns it (permanent registration), so a
// reset of the container (between tests; the till never empties it) starts the client afresh.
struct NetworkClientState {
    // Shared with the calls in flight, which keep them until they end.
    std::shared_ptr<QNetworkAccessManager> client;
    std::shared_ptr<MasterRelayPort> relay = std::make_shared<NoMasterRelay>();
    int loaderCount = 0;
    bool unauthorizedDialogUp = false;
    bool deviceRemovedRunning = false;
};


NetworkClientState& state()
{
    return *Container::instance().findOrCreate<NetworkClientState>();
}

const NetworkingManager::Screens& hookTable() { return NetworkingManager::ScreensLink::current(); }

// Why a call was not sent: the till switched Offline, or no way to the back office now.
QString offlineNotice()
{
    NetworkGate* gate = NetworkGate::instance();
    if (gate && !gate->manualOnline.get())
        return QStringLiteral("The app is switched to Offline. Turn Online on in Store Info \u2192 Network to use this.");
    return QStringLiteral("Internet connection required. Please check your network and try again.");
}

const QString kUnexpected = QStringLiteral("An unexpected error occurred");

// "Login Again": the logout, then the login screen in place of every screen.
QCoro::Task<> loginAgain()
{
    const NetworkingManager::Screens hooks = hookTable();
    if (hooks.logout)
        co_await hooks.logout();
    if (hooks.showLoginScreen)
        hooks.showLoginScreen();
}
}  // namespace

int NetworkingManager::loaderCount() { return state().loaderCount; }
bool NetworkingManager::unauthorizedDialogUp() { return state().unauthorizedDialogUp; }

namespace {
std::shared_ptr<QNetworkAccessManager> sharedClient()
{
    auto& s = state();
    if (!s.client)
        s.client = std::make_shared<QNetworkAccessManager>();
    return s.client;
}
}  // namespace

QNetworkAccessManager& NetworkingManager::client() { return *sharedClient(); }

NetworkController* NetworkingManager::networkController()
{
    auto& container = Container::instance();
    if (auto* found = container.find<NetworkController>())
        return found;
    auto* controller = container.put<NetworkController>(std::make_unique<NetworkController>());
    controller->onInit();
    return controller;
}

void NetworkingManager::setRelay(std::shared_ptr<MasterRelayPort> relay)
{
    state().relay = relay ? std::move(relay) : std::make_shared<NoMasterRelay>();
}

MasterRelayPort& NetworkingManager::relay() { return *state().relay; }

std::shared_ptr<MasterRelayPort> NetworkingManager::sharedRelay() { return state().relay; }

QCoro::Task<> NetworkingManager::invalidateAuthCache()
{
    const PrefResult r = co_await Session::instance().load();
    if (!r.ok)
        AppErrors::report(r.error, {}, QStringLiteral("NetworkingManager.invalidateAuthCache"), ErrorSeverity::recoverable);
}

QCoro::Task<> NetworkingManager::reloadSessionAfterWrite(QString key)
{
    static const QStringList sessionKeys{QStringLiteral("Authorization"), QStringLiteral("uuid"),
                                         QStringLiteral("deviceIdValue"), QStringLiteral("brandCodeValue"),
                                         QStringLiteral("isDeviceFound")};
    if (sessionKeys.contains(key))
        co_await invalidateAuthCache();
}

namespace {
// A header's value as sent. An empty value stays a header with nothing after its colon: the
// request would leave out a header whose value is null, and every call carries all ten names.
QByteArray headerValue(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}
}  // namespace

HeaderList NetworkingManager::buildHeaders()
{
    const Session& s = Session::instance();
    return {
        {"Content-Type", "application/json"},
        {"Authorization", headerValue(s.authToken)},
        {"appType", headerValue(Constant::appTypeValue)},
        {"employeeUuid", headerValue(s.employeeUuid)},
        {"appVersion", headerValue(builtAppVersion())},
        {"posDeviceId", headerValue(s.serverDeviceId)},
        {"brandcode", headerValue(s.brandCodeValue)},
        {"deviceid", headerValue(s.deviceId)},
        {"currentTimeStamp", QByteArray::number(Clock::instance().nowMs())},
        {"Connection", "keep-alive"},
    };
}

HeaderList NetworkingManager::uploadHeaders(bool withTimeStamp)
{
    HeaderList headers = buildHeaders();
    headers.resize(withTimeStamp ? 9 : 8);
    return headers;
}

bool NetworkingManager::showLoader(QPointer<QObject> context)
{
    if (!context)
        return false;
    if (networkController()->connectionLevel.get() == 0)
        return false;
    if (++state().loaderCount == 1 && hookTable().showLoader)
        hookTable().showLoader(context.data());
    return true;
}

void NetworkingManager::dismissLoader()
{
    auto& s = state();
    s.loaderCount = std::max(0, s.loaderCount - 1);
    if (s.loaderCount == 0 && hookTable().hideLoader)
        hookTable().hideLoader();
}

void NetworkingManager::showUnauthorizedDialog(QPointer<QObject> context)
{
    const auto show = hookTable().sessionExpired;
    if (state().unauthorizedDialogUp || !show)
        return;
    state().unauthorizedDialogUp = true;
    const bool shown = show(context.data(), [] {
        state().unauthorizedDialogUp = false;
        loginAgain();  // not awaited
    });
    if (!shown)
        state().unauthorizedDialogUp = false;
}

QCoro::Task<ApiResponse> NetworkingManager::callAPIJson(QString method, QString url, QString body, bool showLoader,
                                                        QObject* context, bool isAuthReq, bool isRetryAfterRefresh)
{
    // The switch-ignoring and direct scopes are taken now, while the caller's scopes hold.
    const bool ignoreSwitch = NetworkGate::switchIgnored();
    const bool forcedDirect = RelayPolicy::forcedDirect();
    try {
        co_return co_await call(std::move(method), std::move(url), std::move(body), showLoader, QPointer<QObject>(context),
                                isAuthReq, isRetryAfterRefresh, ignoreSwitch, forcedDirect);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("NetworkingManager.callAPIJson"), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("NetworkingManager.callAPIJson"),
                          ErrorSeverity::recoverable);
    }
    co_return ApiResponse::failure(-1, kUnexpected);
}

QCoro::Task<ApiResponse> NetworkingManager::call(QString method, QString url, QString body, bool wantLoader,
                                                 QPointer<QObject> context, bool isAuthReq, bool isRetryAfterRefresh,
                                                 bool ignoreSwitch, bool forcedDirect)
{
    // Whether the call works for an owner, told while the caller's pointer still holds.
    const bool owned = !context.isNull();
    // The relay and the HTTP client stay with this call until it ends.
    const RelayPolicy relay(state().relay, ignoreSwitch, forcedDirect);
    const std::shared_ptr<QNetworkAccessManager> manager = sharedClient();

    // 1-2. Offline, or the call belongs to a master that does not relay now: not sent.
    const RelayPolicy::Road road = co_await relay.chooseRoad(url);
    if (road == RelayPolicy::Road::Offline) {
        // A staff action waits on this call (it asked for the loader): say why nothing happens,
        // since the answer's own text is one the notices keep silent about.
        if (wantLoader && hookTable().toast)
            hookTable().toast(offlineNotice());
        co_return ApiResponse::offline();
    }

    // 3. Loader.
    bool counted = wantLoader && showLoader(context);
    auto dismiss = [&counted] {
        if (counted) {
            counted = false;
            dismissLoader();
        }
    };

    // 4. Session.
    Session& session = Session::instance();
    if (!session.isLoaded) {
        const PrefResult loaded = co_await session.load();
        if (!loaded.ok) {
            dismiss();
            AppErrors::report(loaded.error, {}, QStringLiteral("NetworkingManager.call.loadSession"), ErrorSeverity::recoverable);
            co_return ApiResponse::failure(-1, QStringLiteral("Settings could not be read"));
        }
    }

    // 5. The sign-in is gone.
    if (isAuthReq && session.authToken.isEmpty()) {
        dismiss();
        const auto& h = hookTable();
        if (!state().deviceRemovedRunning && h.showBrandCodeScreen &&
            !(h.brandCodeScreenShowing && h.brandCodeScreenShowing()))
            h.showBrandCodeScreen();
        co_return ApiResponse::failure(401, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
    }

    // 6. Headers, once for every attempt; 7. the attempts.
    const QString tokenUsed = session.authToken;
    AttemptRequest request{method, url, buildHeaders(), body.toUtf8(), context, owned};
    const AttemptResult attempts = co_await AttemptLoop::run(*manager, relay, road, std::move(request));
    dismiss();
    if (!attempts.answer)
        co_return attempts.failure;
    const RelayAnswer& answer = *attempts.answer;
    const ApiResponse result = co_await handleResponse(answer.status, answer.body, answer.contentType, tokenUsed);

    // 8. A refused token: renew once and retry once.
    const bool refused = result.statusCode >= 401 && result.statusCode <= 403;
    if (refused && isAuthReq && !isRetryAfterRefresh) {
        if (Session::instance().authToken != tokenUsed)
            co_return co_await call(method, url, body, wantLoader, context, isAuthReq, true, ignoreSwitch, forcedDirect);
        if (co_await refreshAuthToken())
            co_return co_await call(method, url, body, wantLoader, context, isAuthReq, true, ignoreSwitch, forcedDirect);
    }

    // 9. Still refused: the session has expired. Only a call that carried the session's token
    // can tell that; a call sent without one (the brand lookup, the sign-in itself, the token
    // renewal) is refused for its own reasons and ends with its answer alone.
    if (refused && isAuthReq) {
        const PrefResult r = co_await Session::instance().setIsAbleToLogout(false);
        if (!r.ok)
            AppErrors::report(r.error, {}, QStringLiteral("NetworkingManager.unauthorizedLogoutSession"),
                              ErrorSeverity::expected);
        showUnauthorizedDialog(context);
    }
    co_return result;
}

QCoro::Task<ApiResponse> NetworkingManager::handleResponse(int status, QByteArray body, QByteArray contentType,
                                                           QString tokenUsed)
{
    MappedAnswer mapped = co_await AnswerMapping::map(status, std::move(body), std::move(contentType));
    if (!mapped.deviceRemoved)
        co_return mapped.response;
    // The answer itself was sound: a failure of the reset that follows is reported as what it
    // is, and the call still ends as a session that ended.
    try {
        co_await handleDeviceKilled(tokenUsed, mapped.deviceRemovedMessage);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("NetworkingManager.handleDeviceKilled"), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("NetworkingManager.handleDeviceKilled"),
                          ErrorSeverity::recoverable);
    }
    co_return ApiResponse::failure(status, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
}

QCoro::Task<> NetworkingManager::handleDeviceKilled(QString tokenUsed, QString message)
{
    // The state is looked up again after every wait: the full reset empties the container.
    if (state().deviceRemovedRunning || tokenUsed != Session::instance().authToken)
        co_return;
    state().deviceRemovedRunning = true;
    try {
        const auto h = hookTable();
        QString kept;
        if (h.fullReset) {
            kept = co_await h.fullReset();
        } else {
            const PrefResult r = co_await Session::instance().clear();
            if (!r.ok)
                throw std::runtime_error(r.error.toStdString());
        }
        QString notice = message.trimmed().isEmpty()
                             ? QStringLiteral("Cannot process request. Device might be killed. Please contact admin.")
                             : message;
        if (!kept.isEmpty()) {
            // Staff read where the unsent sales went in the notice they are shown, and the log
            // keeps it with the removal.
            notice += QStringLiteral("\n\n") + kept;
            AppErrors::report(notice, {}, QStringLiteral("NetworkingManager.handleDeviceKilled"), ErrorSeverity::recoverable);
        }
        if (h.toast)
            h.toast(notice);
        if (h.showBrandCodeScreen)
            h.showBrandCodeScreen();
    } catch (...) {
        state().deviceRemovedRunning = false;
        throw;
    }
    state().deviceRemovedRunning = false;
}

QCoro::Task<bool> NetworkingManager::refreshAuthToken()
{
    const bool renewed = co_await TokenRenewal::renewShared();
    co_return renewed;
}

}  // namespace tabrune
