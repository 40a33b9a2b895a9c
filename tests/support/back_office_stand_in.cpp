/*
 * Builds scripted HTTP answers in the back office's shapes and installs handlers for them on a
 * test server. The builders return plain response values, while the two installers register
 * lambdas that choose between success and the shared 401 per request. Those lambdas hold copies of
 * their arguments, so the caller's byte arrays may go away.
 */
#include "support/back_office_stand_in.h"

#include "back_office/envelope.h"

namespace tabrune::test {

using json = nlohmann::ordered_json;

BackOfficeStandIn::BackOfficeStandIn()
{
    // Reachability probes: HEAD on the base answers.
    server_.on("HEAD", "/", ScriptedResponse::text(200, {}));
}

ScriptedResponse BackOfficeStandIn::envelope(const json& packet, json errorCode, const std::string& message, int status)
{
    return ScriptedResponse::json(status, back_office::envelopeText(packet, errorCode, QString::fromStdString(message)));
}

ScriptedResponse BackOfficeStandIn::serverError(int statusCode, const std::string& message)
{
    // `statusCode` travels in the body while the HTTP status stays 500: serverError(404, "x")
    // sends a 500 with {"statusCode":404,"message":"x"}.
    json body = json::object();
    body["statusCode"] = statusCode;
    body["message"] = message;
    return ScriptedResponse::json(500, QByteArray::fromStdString(body.dump()));
}

ScriptedResponse BackOfficeStandIn::unauthorized()
{
    return ScriptedResponse::json(401, R"({"message":"Unauthorized"})");
}

ScriptedResponse BackOfficeStandIn::deviceRemoved(const std::string& message)
{
    // The error code is the JSON string "100", not a number, and the packet is null.
    return envelope(nullptr, "100", message);
}

void BackOfficeStandIn::requireToken(const QByteArray& method, const QByteArray& path, const QByteArray& token,
                                     ScriptedResponse ok)
{
    // The whole header value is compared, so `token` must include any scheme prefix the client
    // sends.
    server_.handle(method, path, [token, ok](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        return r.header("Authorization") == token ? ok : unauthorized();
    });
}

void BackOfficeStandIn::acceptRefresh(const QByteArray& expectedRefresh, const QByteArray& newToken,
                                      const QByteArray& newRefresh, qint64 delayMs)
{
    server_.handle("POST", "/auth/refresh-token",
                   [=](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
                       // With exceptions off, malformed JSON yields a discarded value, which fails
                       // is_object() and gets the 401. That check must precede value(), which
                       // throws on non-objects.
                       const json body = json::parse(r.body.toStdString(), nullptr, false);
                       if (!body.is_object() || body.value("refreshToken", std::string()) != expectedRefresh.toStdString())
                           return unauthorized();
                       json packet = json::object();
                       packet["secretKey"] = newToken.toStdString();
                       packet["refreshToken"] = newRefresh.toStdString();
                       ScriptedResponse answer = envelope(packet);
                       // The delay applies to the successful answer; a rejected refresh carries
                       // none.
                       answer.delayMs = delayMs;
                       return answer;
                   });
}

}  // namespace tabrune::test
