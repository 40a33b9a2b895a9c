#pragma once
// The event messages that the realtime dispatcher reads beyond their name.

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune {

using EventMap = nlohmann::ordered_json;

// A field of an event as text: a text as it is, a number or flag as written; none, a list or a
// map give an empty text.
QString eventText(const EventMap& event, const char* key);
// The event's name ("message"), or an empty text when absent or not a text.
QString eventName(const EventMap& event);

struct ForceOrderUpdatedMessage {
    QString orderId;   // trimmed, never empty
    QString deviceId;  // the addressed till's server device id; empty: every till

    static std::optional<ForceOrderUpdatedMessage> tryParse(const EventMap& event);
    static bool isForceOrderType(const QString& name) { return name == QLatin1String("ForceOrderUpdated"); }
    bool appliesTo(const QString& serverDeviceId) const { return deviceId.isEmpty() || deviceId == serverDeviceId; }
    QString toString() const;
};

struct AccountEventMessage {
    QString accountId;  // never empty
    QString localAccountId;
    QString deviceId;
    QString updatedAt;  // a decimal integer or empty
    QString accountStatus;

    static std::optional<AccountEventMessage> tryParse(const EventMap& event);
    static bool isAccountEventType(const QString& name) { return name == QLatin1String("AccountEvent"); }
    QString toString() const;
};

// A print request sent to one till: its kitchen ticket ("PrintKot") or bill ("PrintBot").
// `requestId` is the back office's id of the request ("requestId"), empty when it gave none;
// a request with an id is printed at most once.
struct QMessage {
    QString messageType;
    QString orderId;
    QStringList itemSequenceNumbers;  // line positions counted from 1, or local line ids
    QString requestId;
};

struct PushPrintMessage {
    QString messageType;
    QString orderId;   // trimmed, never empty
    QString deviceId;  // trimmed; empty addresses no till
    QStringList itemSequenceNumbers;
    QString requestId;  // trimmed; may be empty

    static bool isPrintType(const QString& name)
    {
        return name == QLatin1String("PrintKot") || name == QLatin1String("PrintBot");
    }
    static std::optional<PushPrintMessage> tryParse(const EventMap& event);
    // "itemSequenceNumberList": a list, the JSON text of a list, or a comma-separated text;
    // each entry trimmed, empty ones dropped.
    static QStringList parseItemSequenceNumbers(const EventMap& value);
    bool isAddressedTo(const QString& serverDeviceId) const
    {
        return !deviceId.isEmpty() && !serverDeviceId.isEmpty() && deviceId == serverDeviceId;
    }
    QMessage toQMessage() const { return QMessage{messageType, orderId, itemSequenceNumbers, requestId}; }
    QString toString() const;
};

}  // namespace tabrune
