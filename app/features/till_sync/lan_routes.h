#pragma once
// What one route of the till's LAN servers is: method, path, who may call it and the largest
// body it takes, with the request as the handler sees it and the reply it gives.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tabrune::till_sync {

// A request's headers by lower-case name; looked up by any byte text without a copy of it.
using LanHeaders = std::map<QByteArray, QByteArray, std::less<>>;

struct LanRequest {
    QByteArray method;  // as routed: HEAD comes as GET with `head` set
    bool head = false;
    QString path;
    QUrlQuery query;
    LanHeaders headers;  // names in lower case
    QByteArray body;
    QString remoteAddress;
    QByteArray keyNonce;  // the accepted till-key proof's nonce (till-key routes)

    QByteArray header(QByteArrayView lowerName) const;
};

struct LanReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // The SHA-256 of `body` (lower-case hex) where the handler keeps it with a body it answers
    // again and again; empty: the server works it out when it signs the answer.
    QByteArray bodyDigest;

    static LanReply json(int status, const nlohmann::ordered_json& value);
    static LanReply text(int status, QByteArray body);
};

enum class RouteAuth {
    open,     // kitchen displays: no key in their protocol
    tillKey,  // a till of this restaurant: the "x-pos-key" proof
};

struct LanRoute {
    QByteArray method;
    QString path;
    RouteAuth auth = RouteAuth::open;
    qint64 maxBody = 0;  // bytes; a larger declared or sent body is refused with 413
    std::function<QCoro::Task<LanReply>(LanRequest)> handler;
};

struct LanServerLimits {
    int maxConnections = 256;
    // Open connections from one peer address: no peer can take the places the other tills and
    // displays need (a till or display keeps only a few requests open at a time).
    int maxConnectionsPerAddress = 16;
    int maxHeaderBytes = 16 * 1024;
    // Request line and headers complete: a till or display sends them at once, so a connection
    // that has sent none within this time is idle and closed.
    qint64 headerDeadlineMs = 2'000;
    qint64 requestDeadlineMs = 30'000;  // whole body received
};

}  // namespace tabrune::till_sync
