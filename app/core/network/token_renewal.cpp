/*
 * Trades the stored refresh token for a new auth token and saves what comes back in the session.
 * Callers enter through renewShared, which finds the container's instance; its renew passes them
 * into the shared flight, and renewOnce does the request and the storing. A refusal is logged and
 * an exception is reported, and both come back as false.
 */
#include "core/network/token_renewal.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/network/app_url.h"
#include "core/network/networking_manager.h"
#include "core/session/session.h"

#include <QDebug>

namespace tabrune {

namespace {
using json = nlohmann::ordered_json;
}  // namespace

QCoro::Task<bool> TokenRenewal::renewShared()
{
    const bool renewed = co_await Container::instance().findOrCreate<TokenRenewal>()->renew();
    co_return renewed;
}

QCoro::Task<bool> TokenRenewal::renew()
{
    // The lambda captures nothing and renewOnce is static, so the job reads its state from Session
    // and never touches this object while it waits.
    auto work = []() -> QCoro::Task<bool> { co_return co_await renewOnce(); };
    const bool renewed = co_await flight_.join(work);
    co_return renewed;
}

QCoro::Task<bool> TokenRenewal::renewOnce()
{
    try {
        // With no refresh token the answer is false at once, without a request or a log line.
        const QString refreshToken = Session::instance().refreshToken;
        if (refreshToken.isEmpty())
            co_return false;
        json body = json::object();
        body["refreshToken"] = refreshToken.toStdString();
        const ApiResponse r = co_await NetworkingManager::callAPIJson(
            QStringLiteral("post"), AppUrl::refreshToken(), QString::fromStdString(body.dump()), false, nullptr, false);
        // Text comes out unquoted, null becomes empty and other values keep their JSON form, so
        // the number 42 gives "42".
        auto asText = [](const json& v) {
            if (v.is_string())
                return QString::fromStdString(v.get<std::string>());
            return v.is_null() ? QString() : QString::fromStdString(v.dump());
        };
        if (r.status && r.data.is_object()) {
            const QString secret = r.data.contains("secretKey") ? asText(r.data["secretKey"]) : QString();
            // A successful answer without a usable secretKey falls through to the refusal below.
            if (!secret.isEmpty()) {
                // Stored before the refresh token: if this write fails, the throw goes to the
                // catch below and the old refresh token stays in place.
                const PrefResult stored = co_await Session::instance().setAuthToken(secret);
                if (!stored.ok)
                    throw std::runtime_error(stored.error.toStdString());
                // A reply without a refresh token leaves the current one in use.
                const QString next = r.data.contains("refreshToken") ? asText(r.data["refreshToken"]) : QString();
                if (!next.isEmpty()) {
                    const PrefResult storedRefresh = co_await Session::instance().setRefreshToken(next);
                    if (!storedRefresh.ok)
                        throw std::runtime_error(storedRefresh.error.toStdString());
                }
                co_return true;
            }
        }
        qDebug().noquote() << "[TOKEN] refresh refused:" << r.statusCode << SecretRedactor::instance().redact(r.message);
        co_return false;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("NetworkingManager.refreshAuthToken"), ErrorSeverity::recoverable);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), {}, QStringLiteral("NetworkingManager.refreshAuthToken"),
                          ErrorSeverity::recoverable);
    }
    co_return false;
}

}  // namespace tabrune
