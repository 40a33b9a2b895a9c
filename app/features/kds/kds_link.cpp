/*
 * Builds an order's JSON once and posts the same bytes to the displays one after another, with
 * retries for each. A delivery is marked before the next display is tried, so a display that does
 * not answer delays those after it.
 */
#include "features/kds/kds_link.h"

#include "core/network/http_exchange.h"
#include "core/time/clock.h"

#include <QDebug>

namespace tabrune::kds {

// The pause grows with the attempt: 1000 ms after the first, 2000 ms after the second, none after
// the last. With three time-outs of 5000 ms a dead display takes about 18 seconds.
QCoro::Task<bool> KdsLink::sendToDisplay(QString address, QByteArray json)
{
    const QString url = address.contains(QLatin1Char(':')) ? QStringLiteral("http://%1/receive-data").arg(address)
                                                           : QStringLiteral("http://%1:%2/receive-data").arg(address).arg(displayPort);
    HeaderList headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const HttpOutcome out = co_await httpExchange(network_, "POST", url, headers, json, kTimeoutMs);
        if (out.answered() && out.status == 200)
            co_return true;
        if (attempt < kAttempts)
            co_await Clock::instance().delay(kRetryDelayMs * attempt);
    }
    co_return false;
}

QCoro::Task<KdsSendResult> KdsLink::sendOrder(QString orderId)
{
    KdsSendResult result;
    const auto built = co_await builder_(orderId);
    // `built` stays false here, which tells a missing JSON from an order built while no display
    // was known.
    if (!built)
        co_return result;
    result.built = true;
    const QByteArray json = QByteArray::fromStdString(built->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const QStringList displays = displays_ ? displays_() : QStringList();
    for (const QString& address : displays) {
        if (co_await sendToDisplay(address, json)) {
            result.delivered << address;
            if (markSent_)
                co_await markSent_(orderId, address);
        } else {
            result.failed << address;
            qDebug().noquote() << QStringLiteral("[KDS] order ") + orderId + QStringLiteral(" not delivered to ") + address;
        }
    }
    co_return result;
}

}  // namespace tabrune::kds
