#pragma once
// A stand-in for the restaurant's back office on a loopback port: answers in the envelope
// {"errorCode", "message", "responsePacket"}, HEAD on the base for reachability probes, and a
// token check with a renewal route, all on top of the scripted server. The envelope is the local
// back office's own (tools/back_office); tests that need the whole sample restaurant start that
// back office instead.

#include "support/scripted_http_server.h"

#include <nlohmann/json.hpp>

namespace tabrune::test {

class BackOfficeStandIn {
public:
    BackOfficeStandIn();

    ScriptedHttpServer& server() { return server_; }
    QString baseUrl() const { return server_.baseUrl(); }

    // {"errorCode": errorCode, "message": message, "responsePacket": packet}
    static ScriptedResponse envelope(const nlohmann::ordered_json& packet, nlohmann::ordered_json errorCode = 0,
                                     const std::string& message = "Success", int status = 200);
    // Status 500 with {"statusCode": code, "message": message}.
    static ScriptedResponse serverError(int statusCode, const std::string& message);
    static ScriptedResponse unauthorized();
    // errorCode "100": this device was removed from the account.
    static ScriptedResponse deviceRemoved(const std::string& message = "Device removed");

    void answer(const QByteArray& method, const QByteArray& path, ScriptedResponse response)
    {
        server_.on(method, path, std::move(response));
    }
    void answerOnce(const QByteArray& method, const QByteArray& path, ScriptedResponse response)
    {
        server_.queue(method, path, std::move(response));
    }

    // The route answers `ok` only to the "Authorization" header `token`, 401 otherwise.
    void requireToken(const QByteArray& method, const QByteArray& path, const QByteArray& token, ScriptedResponse ok);
    // POST "/auth/refresh-token": {"refreshToken": expected} gets {"secretKey": newToken,
    // "refreshToken": newRefresh}; anything else 401.
    void acceptRefresh(const QByteArray& expectedRefresh, const QByteArray& newToken, const QByteArray& newRefresh,
                       qint64 delayMs = 0);

    QList<RecordedRequest> requests() const { return server_.requests(); }
    int count(const QByteArray& method, const QByteArray& path) const { return server_.count(method, path); }

private:
    ScriptedHttpServer server_;
};

}  // namespace tabrune::test
