#include "core/network/link_quality.h"

#include <array>

namespace tabrune::link_quality {

namespace {
constexpr std::array<std::pair<LinkQuality, const char*>, 7> kNames{{
    {LinkQuality::good, "good"},
    {LinkQuality::littleSlow, "littleSlow"},
    {LinkQuality::slow, "slow"},
    {LinkQuality::noInternet, "noInternet"},
    {LinkQuality::noNetwork, "noNetwork"},
    {LinkQuality::switchedOff, "switchedOff"},
    {LinkQuality::unknown, "unknown"},
}};
}  // namespace

QString toWire(LinkQuality quality)
{
    for (const auto& [q, name] : kNames)
        if (q == quality)
            return QString::fromLatin1(name);
    return QStringLiteral("unknown");
}

std::optional<LinkQuality> fromWire(const QString& text)
{
    for (const auto& [q, name] : kNames)
        if (text == QLatin1String(name))
            return q;
    return std::nullopt;
}

LinkQuality forLatency(qint64 ms)
{
    if (ms < 300)
        return LinkQuality::good;
    if (ms < 1000)
        return LinkQuality::littleSlow;
    return LinkQuality::slow;
}

QString formatLatency(qint64 ms)
{
    if (ms > 999) {
        // One decimal, rounded half away from zero on the tenths.
        const qint64 tenths = (ms + 50) / 100;
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral(" s");
    }
    return QString::number(ms) + QStringLiteral(" ms");
}

}  // namespace tabrune::link_quality
