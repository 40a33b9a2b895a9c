#include "data/sync/peer_json.h"

namespace tabrune {

std::optional<nlohmann::ordered_json> readPeerJson(const QByteArray& utf8)
{
    using Json = nlohmann::ordered_json;
    if (utf8.size() > kPeerJsonMaxBytes)
        return std::nullopt;
    struct TooDeep {};
    try {
        Json::parser_callback_t limit = [](int depth, Json::parse_event_t, Json&) {
            if (depth > kPeerJsonMaxDepth)
                throw TooDeep{};
            return true;
        };
        Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), limit, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace tabrune
