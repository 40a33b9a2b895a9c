#include "core/network/master_relay_client.h"

#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/network/relay_policy.h"

namespace tabrune {

MasterRelayClient& MasterRelayClient::shared()
{
    static MasterRelayClient client;
    return client;
}

namespace {

QCoro::Task<MasterRelayClient::Result> sendDirect(QByteArray method, QString url, HeaderList headers, QByteArray body,
                                                  qint64 timeoutMs)
{
    const bool withBody = method != "GET" && method != "HEAD";
    QByteArray sent;
    if (withBody)
        sent = std::move(body);
    auto exchange = httpExchange(NetworkingManager::client(), std::move(method), std::move(url), std::move(headers),
                                 std::move(sent), timeoutMs);
    const HttpOutcome outcome = co_await std::move(exchange);
    MasterRelayClient::Result result;
    if (outcome.answered()) {
        result.answer = RelayAnswer{outcome.status, outcome.body, outcome.contentType};
        co_return result;
    }
    result.timedOut = outcome.kind == HttpOutcome::Kind::Timeout;
    result.error = outcome.errorText.isEmpty() ? QStringLiteral("No answer") : outcome.errorText;
    co_return result;
}

MasterRelayClient::Result failed(const char* why)
{
    MasterRelayClient::Result result;
    result.error = QString::fromUtf8(why);
    return result;
}

}  // namespace

QCoro::Task<MasterRelayClient::Result> MasterRelayClient::send(QByteArray method, QString url, HeaderList headers,
                                                               QByteArray body, qint64 timeoutMs)
{
    // The relay stays with this request even when the master-till role replaces it meanwhile.
    const std::shared_ptr<MasterRelayPort> port = NetworkingManager::sharedRelay();
    // Inside a flow forced direct (the data sync's run) no call belongs to the master.
    const bool forcedDirect = RelayPolicy::forcedDirect();
    if (forcedDirect || !port->wouldRelay(url)) {
        if (!forcedDirect && port->mustUseMaster(url))
            co_return failed(kMasterOffline);
        auto direct = sendDirect(std::move(method), std::move(url), std::move(headers), std::move(body), timeoutMs);
        Result result = co_await std::move(direct);
        co_return result;
    }
    auto relaying = port->tryRelay(QString::fromLatin1(method), url, headers, body);
    const RelayOutcome carried = co_await std::move(relaying);
    if (carried.answer) {
        Result result;
        result.answer = carried.answer;
        co_return result;
    }
    if (carried.directAllowed && !port->mustUseMaster(url)) {
        auto checking = NetworkGate::checkDirect();
        if (!co_await std::move(checking))
            co_return failed(kOffline);
        auto direct = sendDirect(std::move(method), std::move(url), std::move(headers), std::move(body), timeoutMs);
        Result result = co_await std::move(direct);
        co_return result;
    }
    co_return failed(kNotCarried);
}

}  // namespace tabrune
