#pragma once
// The HTTP client of the log uploads and the account sync: one request with the caller's own
// headers and time-out, sent directly to the back office, or carried by the master till when
// this till is a slave that must use it. It makes one attempt and never renews a token; a
// request it cannot carry ends with a failure text instead of an answer.

#include "core/network/http_exchange.h"
#include "core/network/master_relay_port.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune {

class MasterRelayClient {
public:
    // The one instance of the process.
    static MasterRelayClient& shared();

    // An answer (any status), or why there is none.
    struct Result {
        std::optional<RelayAnswer> answer;
        QString error;
        bool timedOut = false;
    };

    static constexpr const char* kMasterOffline = "Master offline";
    static constexpr const char* kOffline = "Offline";
    static constexpr const char* kNotCarried = "Not carried by the master — not sent directly";

    // `method`: "GET", "POST", "PUT", ... The master's answer or the direct one; without one:
    // the call belongs to a master that reports itself offline ("Master offline"), the master
    // did not carry it and the till may not call directly now ("Offline"), the master refused
    // it while it still must carry it ("Not carried by the master — not sent directly"), or the
    // direct request failed or took longer than `timeoutMs` of the till's clock. Inside a flow
    // forced direct (`RelayPolicy::direct`, `RelayPolicy::DirectHold`) it always goes direct.
    QCoro::Task<Result> send(QByteArray method, QString url, HeaderList headers, QByteArray body, qint64 timeoutMs);
    QCoro::Task<Result> post(QString url, HeaderList headers, QByteArray body, qint64 timeoutMs)
    {
        return send(QByteArrayLiteral("POST"), std::move(url), std::move(headers), std::move(body), timeoutMs);
    }
};

}  // namespace tabrune
