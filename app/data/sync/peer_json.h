#pragma once
// JSON that arrives from peers on the realtime roads (events relayed by the
// master till, background envelopes), read through the bounded reader with the tighter limits
// of these roads; never throws.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune {

inline constexpr qsizetype kPeerJsonMaxBytes = 1 << 20;  // 1 MiB
inline constexpr int kPeerJsonMaxDepth = 64;

// The parsed value, or none for text that is too long, too deep or not JSON (`error`, when
// given, then says why).
std::optional<nlohmann::ordered_json> readPeerJson(const QByteArray& utf8, QString* error = nullptr);

}  // namespace tabrune
