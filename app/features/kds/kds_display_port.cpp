#include "features/kds/kds_display_port.h"

#include "core/network/http_exchange.h"
#include "shared/ui/toasts.h"

#include <QDebug>

namespace tabrune::kds {

using cartport::Json;
using cartport::KdsDeviceResult;

QString KdsDisplayPort::receiveUrl(const QString& address)
{
    // "host:port" (one colon) names its own port; a bare address takes the display port.
    if (address.count(QLatin1Char(':')) == 1)
        return QStringLiteral("http://%1/receive-data").arg(address);
    return QStringLiteral("http://%1:%2/receive-data").arg(address).arg(displayPort);
}

QCoro::Task<KdsDeviceResult> KdsDisplayPort::postToDevice(QString address, Json message, cartport::KdsSendContext context)
{
    const QByteArray body =
        QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    HeaderList headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    const HttpOutcome out = co_await httpExchange(network_, "POST", receiveUrl(address), headers, body, kTimeoutMs);
    KdsDeviceResult result;
    result.address = address;
    result.httpStatus = out.answered() ? out.status : 0;
    const QString what = cartport::toString(context.action) + QLatin1Char('/') + cartport::toString(context.message) +
                         QStringLiteral(" order ") + context.orderId;
    if (result.ok())
        qDebug().noquote() << QStringLiteral("[KDS-LOG] ") + what + QStringLiteral(": data sent successfully to ") + address;
    else if (out.answered())
        qDebug().noquote() << QStringLiteral("[KDS-LOG] ") + what + QStringLiteral(": failed to send data to ") + address +
                                  QStringLiteral(". Status: %1").arg(out.status);
    else
        qDebug().noquote() << QStringLiteral("[KDS-LOG] ") + what + QStringLiteral(": failed to send data to ") + address +
                                  QStringLiteral(": ") + out.errorText;
    co_return result;
}

std::optional<Json> KdsDisplayPort::withoutExcluded(const Json& message)
{
    // No menu item is marked as kept away from the displays on this till yet: everything goes.
    if (!message.is_object())
        return std::nullopt;
    return message;
}

void KdsDisplayPort::recordNotSent(cartport::KdsNotSent entry)
{
    qDebug().noquote() << QStringLiteral("[KDS-LOG] not sent: ") + cartport::toString(entry.context.action) + QLatin1Char('/') +
                              cartport::toString(entry.context.message) + QStringLiteral(" order ") + entry.context.orderId +
                              QStringLiteral(" (") + cartport::toString(entry.reason) +
                              (entry.detail.isEmpty() ? QString() : QStringLiteral(": ") + entry.detail) + QLatin1Char(')');
}

std::optional<QString> KdsDisplayPort::sendResultText(const QList<KdsDeviceResult>& results)
{
    if (results.isEmpty())
        return QStringLiteral("KDS device not found");
    qsizetype ok = 0;
    for (const KdsDeviceResult& r : results)
        ok += r.ok() ? 1 : 0;
    if (ok == results.size())
        return QStringLiteral("Item send to KDS successfully");
    if (ok == 0)
        return QStringLiteral("KDS send failed");
    return QStringLiteral("Sent to %1 of %2 KDS").arg(ok).arg(results.size());
}

void KdsDisplayPort::showSendResult(const QList<KdsDeviceResult>& results)
{
    if (const auto text = sendResultText(results))
        Utils::showToast(*text);
}

}  // namespace tabrune::kds
