#include "data/sync/realtime_messages.h"

#include "data/sync/peer_json.h"

#include <cmath>

namespace tabrune {

QString eventText(const EventMap& event, const char* key)
{
    if (!event.is_object() || !event.contains(key))
        return {};
    const EventMap& v = event[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number() || v.is_boolean())
        return QString::fromStdString(v.dump());
    return {};  // none, a list or a map: not a usable value
}

QString eventName(const EventMap& event)
{
    if (!event.is_object() || !event.contains("message") || !event["message"].is_string())
        return {};
    return QString::fromStdString(event["message"].get<std::string>());
}

std::optional<ForceOrderUpdatedMessage> ForceOrderUpdatedMessage::tryParse(const EventMap& event)
{
    if (!isForceOrderType(eventName(event)))
        return std::nullopt;
    const QString orderId = eventText(event, "orderId").trimmed();
    if (orderId.isEmpty())
        return std::nullopt;
    QString device = eventText(event, "deviceId").trimmed();
    if (device.isEmpty())
        device = eventText(event, "posDeviceId").trimmed();
    return ForceOrderUpdatedMessage{orderId, device};
}

QString ForceOrderUpdatedMessage::toString() const
{
    return QStringLiteral("ForceOrderUpdatedMessage(order=") + orderId + QStringLiteral(", device=") +
           (deviceId.isEmpty() ? QStringLiteral("<broadcast>") : deviceId) + QLatin1Char(')');
}

std::optional<AccountEventMessage> AccountEventMessage::tryParse(const EventMap& event)
{
    if (!event.is_object())
        return std::nullopt;
    AccountEventMessage m;
    m.accountId = eventText(event, "accountId").trimmed();
    if (m.accountId.isEmpty())
        return std::nullopt;
    const char* timeKey = event.contains("updatedAt") ? "updatedAt" : "modifiedAtTimeStamp";
    if (event.contains(timeKey)) {
        const EventMap& v = event[timeKey];
        if (v.is_number_integer() || v.is_number_unsigned()) {
            m.updatedAt = QString::fromStdString(v.dump());
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            if (std::isfinite(d) && std::fabs(d) < 9.0e18)
                m.updatedAt = QString::number(static_cast<qint64>(std::trunc(d)));
        } else if (v.is_string()) {
            bool ok = false;
            const qint64 n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
            if (ok)
                m.updatedAt = QString::number(n);
        }
    }
    m.localAccountId = eventText(event, "localAccountId").trimmed();
    m.deviceId = eventText(event, "deviceId").trimmed();
    m.accountStatus = eventText(event, "accountStatus").trimmed();
    return m;
}

QString AccountEventMessage::toString() const
{
    return QStringLiteral("AccountEvent(accountId: ") + accountId + QStringLiteral(", localAccountId: ") +
           localAccountId + QStringLiteral(", deviceId: ") + deviceId + QStringLiteral(", updatedAt: ") + updatedAt +
           QStringLiteral(", accountStatus: ") + accountStatus + QLatin1Char(')');
}

std::optional<PushPrintMessage> PushPrintMessage::tryParse(const EventMap& event)
{
    const QString name = eventName(event);
    if (!isPrintType(name))
        return std::nullopt;
    PushPrintMessage m;
    m.messageType = name;
    m.orderId = eventText(event, "orderId").trimmed();
    if (m.orderId.isEmpty())
        return std::nullopt;
    m.deviceId = eventText(event, "deviceId").trimmed();
    // The sequence numbers: a list of numbers or numeric texts, or the JSON text of one.
    EventMap list;
    if (event.contains("itemSequenceNumberList")) {
        list = event["itemSequenceNumberList"];
        if (list.is_string()) {
            const auto parsed = readPeerJson(QByteArray::fromStdString(list.get<std::string>()));
            list = parsed ? *parsed : EventMap();
        }
    }
    if (list.is_array()) {
        for (const EventMap& item : list) {
            if (item.is_number_integer() || item.is_number_unsigned()) {
                m.itemSequenceNumbers << item.get<qint64>();
            } else if (item.is_number_float() && std::isfinite(item.get<double>()) && std::fabs(item.get<double>()) < 9.0e18) {
                m.itemSequenceNumbers << static_cast<qint64>(item.get<double>());
            } else if (item.is_string()) {
                bool ok = false;
                const qint64 n = QString::fromStdString(item.get<std::string>()).trimmed().toLongLong(&ok);
                if (ok)
                    m.itemSequenceNumbers << n;
            }
        }
    }
    return m;
}

}  // namespace tabrune
