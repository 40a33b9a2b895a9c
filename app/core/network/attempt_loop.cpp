#include "core/network/attempt_loop.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/time/clock.h"

#include <QUrl>

namespace tabrune {

namespace {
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

// How a failed attempt is reported and, when it is the last one, what the call ends with.
struct AttemptFailure {
    QString tag;
    QString message;
    bool networkError = false;
    bool timeout = false;
    bool tellGate = true;
    ErrorSeverity severity = ErrorSeverity::expected;
};

AttemptFailure classify(bool knownMethod, HttpOutcome::Kind kind, int attempt)
{
    const QString n = QString::number(attempt);
    AttemptFailure f;
    if (!knownMethod) {
        f.tag = QStringLiteral("NetworkingManager.request.unexpected(attempt=%1)").arg(n);
        f.message = QStringLiteral("An unexpected error occurred");
        f.severity = ErrorSeverity::recoverable;
        f.tellGate = false;
    } else if (kind == HttpOutcome::Kind::Socket) {
        f.tag = QStringLiteral("NetworkingManager.request.socket(attempt=%1)").arg(n);
        f.message = QStringLiteral("Network connection error. Please check your internet connection.");
        f.networkError = true;
    } else if (kind == HttpOutcome::Kind::Timeout) {
        f.tag = QStringLiteral("NetworkingManager.request.timeout(attempt=%1)").arg(n);
        f.message = QStringLiteral("Request timeout. Please try again.");
        f.timeout = true;
    } else {
        f.tag = QStringLiteral("NetworkingManager.request.client(attempt=%1)").arg(n);
        f.message = QStringLiteral("Connection error. Please try again.");
        f.networkError = true;
    }
    return f;
}

bool ownerGone(const AttemptRequest& request) { return request.owned && request.owner.isNull(); }

// An address that does not parse can never be sent: the call ends at once as malformed, without
// another try and without telling the network gate anything about the link.
bool addressParses(const QString& url)
{
    const QUrl target(url, QUrl::StrictMode);
    return target.isValid() && !target.scheme().isEmpty() && !target.host().isEmpty();
}
}  // namespace

int AttemptLoop::attemptsFor(const QString& method)
{
    const QString m = method.toUpper();
    const bool idempotent = m == QLatin1String("GET") || m == QLatin1String("HEAD") || m == QLatin1String("OPTIONS");
    return idempotent ? 3 : 1;
}

qint64 AttemptLoop::backoffMs(int failedAttemptIndex)
{
    return 400 * (qint64(1) << failedAttemptIndex) + RandomSource::instance().nextBounded(200);
}

namespace {
int g_running = 0;
// Counts a call from its start to its end (the count lives in the call's frame).
struct RunningCall {
    RunningCall() { ++g_running; }
    ~RunningCall() { --g_running; }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;
};
}  // namespace

int AttemptLoop::running() { return g_running; }

QCoro::Task<AttemptResult> AttemptLoop::run(QNetworkAccessManager& manager, const RelayPolicy& relay,
                                            RelayPolicy::Road road, AttemptRequest request)
{
    const RunningCall counted;
    const int attempts = attemptsFor(request.method);
    const std::optional<QByteArray> verb = verbFor(request.method);
    AttemptResult result;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (road == RelayPolicy::Road::Master) {
            const RelayPolicy::MasterAttempt viaMaster =
                co_await relay.tryMaster(request.method, request.url, request.headers, request.payload);
            if (viaMaster.answer) {
                result.answer = viaMaster.answer;
                result.viaMaster = true;
                co_return result;
            }
            if (!viaMaster.goDirect) {
                result.failure = ApiResponse::offline();
                co_return result;
            }
        }

        if (!addressParses(request.url)) {
            AppErrors::report(QStringLiteral("Invalid address: ") + request.url, {},
                              QStringLiteral("NetworkingManager.request.formatException"), ErrorSeverity::recoverable);
            result.failure = ApiResponse::failure(-1, QStringLiteral("Invalid response format"));
            co_return result;
        }
        HttpOutcome direct;
        if (!verb) {
            direct.kind = HttpOutcome::Kind::Client;
            direct.errorText = QStringLiteral("Invalid callType: ") + request.method;
        } else {
            const QByteArray sentBody = request.method != QLatin1String("get") ? request.payload : QByteArray();
            direct = co_await httpExchange(manager, *verb, request.url, request.headers, sentBody, kAttemptTimeoutMs);
        }
        if (direct.answered()) {
            NetworkGate::reportSuccess();
            result.answer = RelayAnswer{direct.status, direct.body, direct.contentType};
            co_return result;
        }

        const AttemptFailure failure = classify(verb.has_value(), direct.kind, attempt);
        AppErrors::report(direct.errorText, {}, failure.tag, failure.severity);
        if (attempt < attempts) {
            // A call whose owner is gone is not tried again. The wait itself is not cut short:
            // a widget tells of its end while its guards still point at it, and the callers of
            // this loop must not run on inside its destructor.
            if (!ownerGone(request)) {
                co_await Clock::instance().delay(backoffMs(attempt - 1));
                if (!ownerGone(request))
                    continue;
            }
            result.failure = ApiResponse::failure(-1, failure.message, failure.networkError, failure.timeout);
            co_return result;
        }
        if (failure.tellGate)
            NetworkGate::reportFailure();
        result.failure = ApiResponse::failure(-1, failure.message, failure.networkError, failure.timeout);
    }
    co_return result;
}

}  // namespace tabrune
