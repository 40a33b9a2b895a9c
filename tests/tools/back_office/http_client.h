#pragma once
// A blocking HTTP call for the back-office tests: sends one request with Qt's network stack and
// waits (in the event loop, so the server in the same thread answers) for the answer.

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "core/json/bounded_json.h"

namespace tabrune::test {

struct HttpReply {
    int status = 0;
    QByteArray body;
    nlohmann::ordered_json json;  // null when the body is not JSON
    QByteArray contentType;

    const nlohmann::ordered_json& packet() const { return json["responsePacket"]; }
    std::string message() const { return json.value("message", std::string()); }
};

inline HttpReply httpCall(const QByteArray& method, const QString& url, const QByteArray& body = {},
                          const QByteArray& token = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", token);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, [reply] { reply->abort(); });  // a hung server fails the test
    loop.exec();
    HttpReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    auto read = tabrune::readBoundedJson(out.body);
    if (read.ok())
        out.json = std::move(read).value();
    reply->deleteLater();
    return out;
}

}  // namespace tabrune::test
