/*
 * Reads JSON text from peers through the bounded reader with the peer limits and turns its result
 * into an optional, its failure message into `error`.
 */
#include "data/sync/peer_json.h"

#include "core/json/bounded_json.h"

namespace tabrune {

std::optional<nlohmann::ordered_json> readPeerJson(const QByteArray& utf8, QString* error)
{
    JsonReadResult read = readBoundedJson(utf8, JsonLimits{kPeerJsonMaxDepth, static_cast<std::size_t>(kPeerJsonMaxBytes)});
    if (!read.ok()) {
        if (error)
            *error = read.error().message;
        return std::nullopt;
    }
    return std::move(read).value();
}

}  // namespace tabrune
