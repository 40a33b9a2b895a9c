#pragma once
// The attempts of one back-office call: GET, HEAD and OPTIONS are tried three times with
// growing gaps (400 ms, 800 ms, plus up to 200 ms of jitter), anything else once; each
// attempt gives up after 15 s of the till's clock. The loop ends with the first answer (any
// status, direct or carried by the master) or with the failure of the last attempt; an address
// that does not parse ends it at once as "Invalid response format". A call made
// for an owner that is destroyed is not tried again: it ends with the failure of its last try.

#include "core/network/api_response.h"
#include "core/network/http_exchange.h"
#include "core/network/relay_policy.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace tabrune {

struct AttemptRequest {
    QString method;  // "get", "post", "put", "delete" or "patch"
    QString url;
    HeaderList headers;
    QByteArray payload;  // never sent with "get"
    // What the call works for, when it has an owner (`owned`); the loop keeps no object alive.
    QPointer<QObject> owner;
    bool owned = false;
};

struct AttemptResult {
    std::optional<RelayAnswer> answer;  // the answer, when one came
    bool viaMaster = false;
    ApiResponse failure;                // without an answer: what the call ends with
};

class AttemptLoop {
public:
    static constexpr qint64 kAttemptTimeoutMs = 15000;

    static int attemptsFor(const QString& method);
    // The wait after the failed attempt `failedAttemptIndex` (0 for the first).
    static qint64 backoffMs(int failedAttemptIndex);

    // `road` is Direct or Master (see RelayPolicy::chooseRoad). A direct answer, or the last
    // direct failure, is told to the network gate.
    static QCoro::Task<AttemptResult> run(QNetworkAccessManager& manager, const RelayPolicy& relay,
                                          RelayPolicy::Road road, AttemptRequest request);
    // Calls still running (tests let them end before their back office goes).
    static int running();
};

}  // namespace tabrune
