/*
 * Wraps a packet, an error code and a message into one JSON object and returns it as text.
 */
#include "back_office/envelope.h"

namespace tabrune::back_office {

QByteArray envelopeText(const Json& packet, const Json& errorCode, const QString& message)
{
    Json body = Json::object();
    body["errorCode"] = errorCode;
    body["message"] = message.toStdString();
    body["responsePacket"] = packet;
    return QByteArray::fromStdString(body.dump());
}

}  // namespace tabrune::back_office
