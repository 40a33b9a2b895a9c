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
    m.requestId = eventText(event, "requestId").trimmed();
    if (event.contains("itemSequenceNumberList"))
        m.itemSequenceNumbers = parseItemSequenceNumbers(event["itemSequenceNumberList"]);
    return m;
}

namespace {
QStringList entriesOf(const EventMap& list)
{
    QStringList out;
    for (const EventMap& item : list) {
        const QString t = item.is_string() ? QString::fromStdString(item.get<std::string>())
                          : (item.is_number() || item.is_boolean()) ? QString::fromStdString(item.dump())
                                                                    : QString();
        if (!t.trimmed().isEmpty())
            out << t.trimmed();
    }
    return out;
}
}  // namespace

QStringList PushPrintMessage::parseItemSequenceNumbers(const EventMap& value)
{
    if (value.is_null())
        return {};
    if (value.is_array())
        return entriesOf(value);
    QString t = value.is_string() ? QString::fromStdString(value.get<std::string>())
                : (value.is_number() || value.is_boolean()) ? QString::fromStdString(value.dump())
                                                            : QString();
    t = t.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(QLatin1Char('['))) {
        const auto parsed = readPeerJson(t.toUtf8());
        if (parsed && parsed->is_array())
            return entriesOf(*parsed);
    }
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    QStringList out;
    for (const QString& piece : t.split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty())
            out << piece.trimmed();
    return out;
}

QString PushPrintMessage::toString() const
{
    return QStringLiteral("PushPrintMessage(") + messageType + QStringLiteral(", order=") + orderId +
           QStringLiteral(", device=") + deviceId + QStringLiteral(", items=[") +
           itemSequenceNumbers.join(QStringLiteral(", ")) + QStringLiteral("])");
}

}  // namespace tabrune
