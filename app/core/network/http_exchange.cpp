#include "core/network/http_exchange.h"
#include "core/reactive/next_emission.h"

#include "core/time/clock.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace tabrune {

namespace {
bool isSocketFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}
}  // namespace

QCoro::Task<HttpOutcome> httpExchange(QNetworkAccessManager& manager, QByteArray method, QString url,
                                      HeaderList headers, QByteArray body, qint64 timeoutMs,
                                      std::optional<QSslConfiguration> tls)
{
    HttpOutcome outcome;
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        outcome.kind = HttpOutcome::Kind::Client;
        outcome.errorText = QStringLiteral("Invalid address");
        co_return outcome;
    }
    QNetworkRequest request(target);
    // HTTP/1.1 keeps the header names and their order as we send them.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The token never follows a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    if (tls)
        request.setSslConfiguration(*tls);

    QNetworkReply* reply = nullptr;
    if (method == "GET")
        reply = manager.get(request);
    else if (method == "HEAD")
        reply = manager.head(request);
    else
        reply = manager.sendCustomRequest(request, method, body);

    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    auto timer = Clock::instance().startTimer(timeoutMs, [guard, &timedOut] {
        timedOut = true;
        if (guard)
            guard->abort();
    });
    if (!reply->isFinished())
        co_await nextEmission(reply, &QNetworkReply::finished);
    timer.reset();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        outcome.kind = HttpOutcome::Kind::Timeout;
        outcome.errorText = QStringLiteral("Timed out after %1 ms").arg(timeoutMs);
    } else if (status.isValid() && status.toInt() > 0) {
        outcome.kind = HttpOutcome::Kind::Answered;
        outcome.status = status.toInt();
        outcome.body = reply->readAll();
        outcome.contentType = reply->rawHeader("Content-Type");
        outcome.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    } else {
        outcome.kind = isSocketFailure(reply->error()) ? HttpOutcome::Kind::Socket : HttpOutcome::Kind::Client;
        outcome.errorText = reply->errorString();
        outcome.tlsFailure = reply->error() == QNetworkReply::SslHandshakeFailedError;
    }
    reply->deleteLater();
    co_return outcome;
}

}  // namespace tabrune
