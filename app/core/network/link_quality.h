#pragma once
// How good the link to the back office is. The member's name is its wire form (the
// till-to-till header "x-pos-link-quality").

#include <QString>

#include <optional>

namespace tabrune {

enum class LinkQuality { good, littleSlow, slow, noInternet, noNetwork, switchedOff, unknown };

enum class AutoOfflineReason { noNetwork, noInternet };

namespace link_quality {
QString toWire(LinkQuality quality);
// The member whose name equals `text` exactly, else none.
std::optional<LinkQuality> fromWire(const QString& text);
// The band of a measured latency: below 300 ms good, below 1000 ms littleSlow, else slow.
LinkQuality forLatency(qint64 ms);
// "999 ms", "1.5 s".
QString formatLatency(qint64 ms);
}  // namespace link_quality

}  // namespace tabrune
