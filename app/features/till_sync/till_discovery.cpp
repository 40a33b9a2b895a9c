#include "features/till_sync/till_discovery.h"

#include "core/di/container.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "features/till_sync/till_sync_key.h"

#include <QCoro/QCoroSignal>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace tabrune::till_sync {

QString NearbyTill::uri(const QString& path) const
{
    return QStringLiteral("http://%1:%2%3").arg(ip).arg(port).arg(path);
}

QCoro::Task<TillAnswer> callTill(QNetworkAccessManager& manager, QByteArray method, NearbyTill till, QString pathAndQuery,
                                 QByteArray body, qint64 timeoutMs)
{
    const qsizetype q = pathAndQuery.indexOf(QLatin1Char('?'));
    const QByteArray path = (q < 0 ? pathAndQuery : pathAndQuery.left(q)).toUtf8();
    QByteArray nonce;
    const HeaderPairs signedHeaders = TillSyncKey::requestHeaders(method, path, &nonce);
    TillAnswer answer;
    QNetworkRequest request{QUrl(till.uri(pathAndQuery))};
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : signedHeaders)
        request.setRawHeader(name, value);
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method, body);
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [guard, &tooLarge](qint64 received, qint64 total) {
        if ((received > kMaxTillAnswerBytes || total > kMaxTillAnswerBytes) && guard) {
            tooLarge = true;
            guard->abort();
        }
    });
    auto timer = Clock::instance().startTimer(timeoutMs, [guard, &timedOut] {
        timedOut = true;
        if (guard)
            guard->abort();
    });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer.reset();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        answer.outcome.kind = HttpOutcome::Kind::Timeout;
        answer.outcome.errorText = QStringLiteral("Timed out after %1 ms").arg(timeoutMs);
    } else if (tooLarge) {
        answer.outcome.kind = HttpOutcome::Kind::Client;
        answer.outcome.errorText = QStringLiteral("Answer too large");
    } else if (status.isValid() && status.toInt() > 0) {
        answer.outcome.kind = HttpOutcome::Kind::Answered;
        answer.outcome.status = status.toInt();
        answer.outcome.body = reply->readAll();
        answer.outcome.contentType = reply->rawHeader("Content-Type");
        answer.signature = reply->rawHeader("x-pos-key");
        answer.genuine = TillSyncKey::answerIsGenuine(answer.signature, nonce, answer.outcome.body);
    } else {
        answer.outcome.kind = reply->error() == QNetworkReply::ConnectionRefusedError ? HttpOutcome::Kind::Socket
                                                                                       : HttpOutcome::Kind::Client;
        answer.outcome.errorText = reply->errorString();
    }
    reply->deleteLater();
    co_return answer;
}

TillDiscoveryService::TillDiscoveryService() = default;
TillDiscoveryService::~TillDiscoveryService() = default;

TillDiscoveryService* TillDiscoveryService::instance()
{
    return Container::instance().find<TillDiscoveryService>();
}

void TillDiscoveryService::noteTill(NearbyTill till)
{
    if (till.ip.isEmpty() && till.deviceId.isEmpty())
        return;
    std::vector<NearbyTill> list = tills.get();
    const auto same = std::find_if(list.begin(), list.end(), [&](const NearbyTill& t) {
        return t.key() == till.key() || (!till.deviceId.isEmpty() && t.ip == till.ip && t.deviceId.isEmpty());
    });
    if (same != list.end()) {
        if (!till.provenAtMs)
            till.provenAtMs = same->provenAtMs;
        list.erase(same);
    }
    list.push_back(std::move(till));
    while (list.size() > kMaxTills)
        list.erase(list.begin());
    tills.set(std::move(list));
}

std::optional<NearbyTill> TillDiscoveryService::find(const QString& deviceId) const
{
    for (const NearbyTill& t : tills.get())
        if (!deviceId.isEmpty() && t.deviceId == deviceId)
            return t;
    return std::nullopt;
}

void TillDiscoveryService::reset()
{
    tills.set({});
}

QCoro::Task<std::optional<NearbyTill>> TillDiscoveryService::probeOne(QString ip, quint16 port, qint64 timeoutMs)
{
    NearbyTill target;
    target.ip = ip;
    target.port = port;
    const TillAnswer answer = co_await callTill(network_, "GET", target, QStringLiteral("/pos-check"), {}, timeoutMs);
    if (!answer.outcome.answered() || answer.outcome.status != 200 || !answer.genuine)
        co_return std::nullopt;
    const JsonReadResult read = readBoundedJson(answer.outcome.body, JsonLimits{8, 64 * 1024});
    if (!read || !read->is_object())
        co_return std::nullopt;
    const auto& doc = *read;
    auto text = [&doc](const char* k) {
        return doc.contains(k) && doc[k].is_string() ? QString::fromStdString(doc[k].get<std::string>()) : QString();
    };
    target.deviceId = text("deviceId");
    target.name = text("deviceName");
    if (target.name.isEmpty())
        target.name = ip;
    target.online = doc.value("online", false) == true;
    if (doc.contains("onlineDirect") && doc["onlineDirect"].is_boolean())
        target.onlineDirect = doc["onlineDirect"].get<bool>();
    target.linkQuality = link_quality::fromWire(text("linkQuality"));
    if (doc.contains("latencyMs") && doc["latencyMs"].is_number_integer())
        target.latencyMs = doc["latencyMs"].get<qint64>();
    target.provenAtMs = Clock::instance().monotonicMs();
    noteTill(target);
    co_return target;
}

}  // namespace tabrune::till_sync
