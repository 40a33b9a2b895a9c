#pragma once
// The back office's answer envelope {"errorCode", "message", "responsePacket"}, shared by the
// local back office and the tests' stand-in.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace tabrune::back_office {

using Json = nlohmann::ordered_json;

// {"errorCode": errorCode, "message": message, "responsePacket": packet} as JSON text.
QByteArray envelopeText(const Json& packet, const Json& errorCode = 0, const QString& message = QStringLiteral("Success"));

}  // namespace tabrune::back_office
