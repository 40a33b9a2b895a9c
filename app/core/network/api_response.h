#pragma once
// The result of every back-office call, success or failure.

#include <QString>
#include <nlohmann/json.hpp>

namespace tabrune {

struct ApiResponse {
    int statusCode = 0;     // HTTP status; a 500 body's "statusCode"; -1 failure here; -2 not sent (offline)
    bool status = false;    // the answer's "errorCode" is the number 0
    QString message;
    nlohmann::ordered_json data;  // "responsePacket"; null when none
    nlohmann::ordered_json envelope;  // the answer's other keys ("errorCode", "message", ...); null when none
    bool isNetworkError = false;
    bool isTimeout = false;
    bool isOffline = false;

    static ApiResponse offline();
    static ApiResponse failure(int statusCode, QString message, bool networkError = false, bool timeout = false);

    static constexpr const char* kOfflineMessage = "Offline - request not sent";
    static constexpr const char* kSessionEndedMessage = "Session ended - request not sent";
};

}  // namespace tabrune
