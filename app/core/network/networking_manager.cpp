#include "core/network/networking_manager.h"

#include "core/config/client_config.h"
#include "core/config/constant.h"
#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/app_url.h"
#include "core/network/network_controller.h"
#include "core/network/network_gate.h"
#include "core/network/token_renewal.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "core/settings/shared_pref.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace tabrune {

namespace {
using json = nlohmann::ordered_json;

// What the client keeps between calls. The container owns it (permanent registration), so a
// reset of the container (at logout, and between tests) starts the client afresh.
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

// Set once by the application entry; they outlive a reset of the container.
NetworkingManager::Hooks& hookTable()
{
    static NetworkingManager::Hooks hooks;
    return hooks;
}

const QString kUnexpected = QStringLiteral("An unexpected error occurred");
const QString kInvalidFormat = QStringLiteral("Invalid response format");

bool isIdempotent(const QString& method)
{
    const QString m = method.toUpper();
    return m == QLatin1String("GET") || m == QLatin1String("HEAD") || m == QLatin1String("OPTIONS");
}

std::optional<QByteArray> verbFor(const QString& method)
{
    if (method == QLatin1String("get"))
        return QByteArrayLiteral("GET");
    if (method == QLatin1String("post"))
        return QByteArrayLiteral("POST");
    if (method == QLatin1String("put"))
        return QByteArrayLiteral("PUT");
    if (method == QLatin1String("delete"))
        return QByteArrayLiteral("DELETE");
    if (method == QLatin1String("patch"))
        return QByteArrayLiteral("PATCH");
    return std::nullopt;
}

// The body's text: the charset the answer names, UTF-8 when it names none (JSON's own
// encoding), so accented names arrive intact.
QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromUtf8(body);
}

// Every answer is read through the bounded reader: a hostile nesting or size is an error.
JsonReadResult parseJson(const QByteArray& utf8)
{
    return readBoundedJson(utf8);
}

// "errorCode" as text: a text as it is, a number as written.
QString errorCodeText(const json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

bool isNumberZero(const json& value)
{
    if (value.is_number_integer())
        return value.get<long long>() == 0;
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() == 0;
    if (value.is_number_float())
        return value.get<double>() == 0.0;
    return false;
}

// Decoding of long answers runs on a worker so that the screen keeps drawing.
QFuture<JsonReadResult> parseAway(const QByteArray& utf8)
{
    return QtConcurrent::run([utf8] { return parseJson(utf8); });
}

// "Login Again": the logout, then the login screen in place of every screen.
QCoro::Task<> loginAgain()
{
    const NetworkingManager::Hooks hooks = hookTable();
    if (hooks.logout)
        co_await hooks.logout();
    if (hooks.showLoginScreen)
        hooks.showLoginScreen();
}

struct FormatError {
    QString what;
};
}  // namespace

NetworkingManager::Hooks& NetworkingManager::hooks() { return hookTable(); }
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

QCoro::Task<> NetworkingManager::invalidateAuthCache()
{
    const PrefResult r = co_await Session::instance().load();
    if (!r.ok)
        AppErrors::report(r.error, {}, QStringLiteral("NetworkingManager.invalidateAuthCache"), ErrorSeverity::recoverable);
}

void NetworkingManager::installSessionReloadHook()
{
    SharedPref::onWrite = [](QString key) -> QCoro::Task<> {
        static const QStringList hooked{QStringLiteral("Authorization"), QStringLiteral("uuid"),
                                        QStringLiteral("deviceIdValue"), QStringLiteral("brandCodeValue"),
                                        QStringLiteral("isDeviceFound")};
        if (hooked.contains(key))
            co_await invalidateAuthCache();
    };
}

HeaderList NetworkingManager::buildHeaders()
{
    const Session& s = Session::instance();
    return {
        {"Content-Type", "application/json"},
        {"Authorization", s.authToken.toUtf8()},
        {"appType", Constant::appTypeValue.toUtf8()},
        {"employeeUuid", s.employeeUuid.toUtf8()},
        {"appVersion", builtAppVersion().toUtf8()},
        {"posDeviceId", s.serverDeviceId.toUtf8()},
        {"brandcode", s.brandCodeValue.toUtf8()},
        {"deviceid", s.deviceId.toUtf8()},
        {"currentTimeStamp", QByteArray::number(Clock::instance().nowMs())},
        {"Connection", "keep-alive"},
    };
}

qint64 NetworkingManager::backoffMs(int failedAttemptIndex)
{
    return 400 * (qint64(1) << failedAttemptIndex) + RandomSource::instance().nextBounded(200);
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
    // The switch-ignoring scope is taken now, while the caller's scope holds.
    const bool ignoreSwitch = NetworkGate::switchIgnored();
    try {
        co_return co_await call(std::move(method), std::move(url), std::move(body), showLoader, QPointer<QObject>(context),
                                isAuthReq, isRetryAfterRefresh, ignoreSwitch);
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
                                                 bool ignoreSwitch)
{
    // The relay and the HTTP client stay with this call until it ends.
    const std::shared_ptr<MasterRelayPort> relayPort = state().relay;
    const std::shared_ptr<QNetworkAccessManager> manager = sharedClient();

    // 1-2. Offline, or the call belongs to a master that does not relay now: not sent.
    const bool wouldRelay = relayPort->wouldRelay(url);
    if (!wouldRelay) {
        if (relayPort->mustUseMaster(url))
            co_return ApiResponse::offline();
        if (!co_await NetworkGate::checkDirect(ignoreSwitch))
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

    // 6. Headers, once for every attempt.
    const HeaderList headers = buildHeaders();
    const QString tokenUsed = session.authToken;
    const QByteArray payload = body.toUtf8();

    // 7. Attempts.
    const int attempts = isIdempotent(method) ? 3 : 1;
    ApiResponse result;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::optional<RelayAnswer> answer;
        bool viaMaster = false;
        if (wouldRelay) {
            const RelayOutcome outcome = co_await relayPort->tryRelay(method, url, headers, payload);
            if (outcome.answer) {
                answer = outcome.answer;
                viaMaster = true;
            } else {
                bool direct = outcome.directAllowed && !relayPort->mustUseMaster(url);
                if (direct)
                    direct = co_await NetworkGate::checkDirect(ignoreSwitch);
                if (!direct) {
                    dismiss();
                    co_return ApiResponse::offline();
                }
            }
        }

        HttpOutcome direct;
        if (!viaMaster) {
            const auto verb = verbFor(method);
            if (!verb) {
                direct.kind = HttpOutcome::Kind::Client;
                direct.errorText = QStringLiteral("Invalid callType: ") + method;
            } else {
                QByteArray sentBody;
                if (method != QLatin1String("get"))
                    sentBody = payload;
                direct = co_await httpExchange(*manager, *verb, url, headers, sentBody, kAttemptTimeoutMs);
            }
            if (direct.answered())
                answer = RelayAnswer{direct.status, direct.body, direct.contentType};
        }

        if (answer) {
            dismiss();
            if (!viaMaster)
                NetworkGate::reportSuccess();
            result = co_await handleResponse(answer->status, answer->body, answer->contentType, tokenUsed);
            break;
        }

        // A failure of this attempt.
        const QString n = QString::number(attempt);
        QString tag;
        QString message;
        bool networkError = false;
        bool timeout = false;
        bool tellGate = true;
        ErrorSeverity severity = ErrorSeverity::expected;
        const bool invalidMethod = !verbFor(method).has_value();
        if (invalidMethod) {
            tag = QStringLiteral("NetworkingManager.request.unexpected(attempt=%1)").arg(n);
            message = kUnexpected;
            severity = ErrorSeverity::recoverable;
            tellGate = false;
        } else if (direct.kind == HttpOutcome::Kind::Socket) {
            tag = QStringLiteral("NetworkingManager.request.socket(attempt=%1)").arg(n);
            message = QStringLiteral("Network connection error. Please check your internet connection.");
            networkError = true;
        } else if (direct.kind == HttpOutcome::Kind::Timeout) {
            tag = QStringLiteral("NetworkingManager.request.timeout(attempt=%1)").arg(n);
            message = QStringLiteral("Request timeout. Please try again.");
            timeout = true;
        } else {
            tag = QStringLiteral("NetworkingManager.request.client(attempt=%1)").arg(n);
            message = QStringLiteral("Connection error. Please try again.");
            networkError = true;
        }
        AppErrors::report(direct.errorText, {}, tag, severity);
        if (attempt < attempts) {
            co_await Clock::instance().delay(backoffMs(attempt - 1));
            continue;
        }
        dismiss();
        if (tellGate)
            NetworkGate::reportFailure();
        co_return ApiResponse::failure(-1, message, networkError, timeout);
    }

    // 8. A refused token: renew once and retry once.
    const bool refused = result.statusCode >= 401 && result.statusCode <= 403;
    if (refused && isAuthReq && !isRetryAfterRefresh) {
        if (Session::instance().authToken != tokenUsed)
            co_return co_await call(method, url, body, wantLoader, context, isAuthReq, true, ignoreSwitch);
        if (co_await refreshAuthToken())
            co_return co_await call(method, url, body, wantLoader, context, isAuthReq, true, ignoreSwitch);
    }

    // 9. Still refused: the session has expired.
    if (refused) {
        const PrefResult r = co_await Session::instance().setIsAbleToLogout(false);
        if (!r.ok)
            AppErrors::report(r.error, {}, QStringLiteral("NetworkingManager.call.unauthorizedLogout"),
                              ErrorSeverity::expected);
        showUnauthorizedDialog(context);
    }
    co_return result;
}

QCoro::Task<ApiResponse> NetworkingManager::handleResponse(int status, QByteArray body, QByteArray contentType,
                                                           QString tokenUsed)
{
    if (status == 200 || status == 201) {
        bool deviceKilled = false;
        QString deviceKilledMessage;
        try {
            const QString text = decodeBody(body, contentType);
            const QByteArray utf8 = text.toUtf8();
            JsonReadResult read = JsonReadError{};
            if (text.size() > kLargeBodyChars) {
                QFuture<JsonReadResult> parsing = parseAway(utf8);
                read = co_await parsing;
            } else {
                read = parseJson(utf8);
            }
            if (!read)
                throw FormatError{QStringLiteral("answer is not JSON: %1").arg(read.error().message)};
            json doc = std::move(read).value();
            if (!doc.is_object())
                throw FormatError{QStringLiteral("answer is not a JSON object")};
            QString message;
            if (doc.contains("message") && !doc["message"].is_null()) {
                if (!doc["message"].is_string())
                    throw FormatError{QStringLiteral("\"message\" is not a text")};
                message = QString::fromStdString(doc["message"].get<std::string>());
            }
            const json errorCode = doc.contains("errorCode") ? doc["errorCode"] : json();
            if (errorCodeText(errorCode) == QLatin1String("100")) {
                deviceKilled = true;
                deviceKilledMessage = message;
            } else {
                ApiResponse r;
                r.statusCode = status;
                r.status = isNumberZero(errorCode);
                r.message = message;
                r.data = doc.contains("responsePacket") ? doc["responsePacket"] : json();
                co_return r;
            }
        } catch (const FormatError& e) {
            AppErrors::report(e.what, {}, QStringLiteral("NetworkingManager.handleResponse.parse"),
                              ErrorSeverity::recoverable);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("NetworkingManager.handleResponse.parse"), ErrorSeverity::recoverable);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("NetworkingManager.handleResponse.parse"),
                              ErrorSeverity::recoverable);
        }
        if (!deviceKilled)
            co_return ApiResponse::failure(-1, kInvalidFormat);
        // The answer itself was sound: a failure of the reset that follows is reported as what it
        // is, and the call still ends as a session that ended.
        try {
            co_await handleDeviceKilled(tokenUsed, deviceKilledMessage);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("NetworkingManager.handleDeviceKilled"), ErrorSeverity::recoverable);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("NetworkingManager.handleDeviceKilled"),
                              ErrorSeverity::recoverable);
        }
        co_return ApiResponse::failure(status, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
    }
    if (status >= 401 && status <= 403)
        co_return ApiResponse::failure(status, QStringLiteral("Unauthorized"));
    if (status == 500) {
        const JsonReadResult read = parseJson(decodeBody(body, contentType).toUtf8());
        const json doc = read ? *read : json();
        const bool shapeOk = doc.is_object() &&
                             (!doc.contains("statusCode") || doc["statusCode"].is_number_integer()) &&
                             (!doc.contains("message") || doc["message"].is_string());
        if (!shapeOk) {
            AppErrors::report(QStringLiteral("server error body of another shape"), {},
                              QStringLiteral("NetworkingManager.handleResponse.parse500"), ErrorSeverity::recoverable);
            co_return ApiResponse::failure(500, QStringLiteral("Server error"));
        }
        const int code = doc.contains("statusCode") ? static_cast<int>(doc["statusCode"].get<long long>()) : 500;
        const QString message = doc.contains("message") ? QString::fromStdString(doc["message"].get<std::string>())
                                                        : QStringLiteral("Server error");
        co_return ApiResponse::failure(code, message);
    }
    co_return ApiResponse::failure(status, QStringLiteral("Request failed (%1)").arg(status));
}

QCoro::Task<> NetworkingManager::handleDeviceKilled(QString tokenUsed, QString message)
{
    // The state is looked up again after every wait: the full reset empties the container.
    if (state().deviceRemovedRunning || tokenUsed != Session::instance().authToken)
        co_return;
    state().deviceRemovedRunning = true;
    try {
        const auto h = hookTable();
        if (h.fullReset) {
            co_await h.fullReset();
        } else {
            const PrefResult r = co_await Session::instance().clear();
            if (!r.ok)
                throw std::runtime_error(r.error.toStdString());
        }
        const QString notice = message.trimmed().isEmpty()
                                   ? QStringLiteral("Cannot process request. Device might be killed. Please contact admin.")
                                   : message;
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
