#pragma once
// The platform's connectivity check answering as a test chooses, for as long as the object lives:
// the same channel the till's connectivity plug-in answers on. `std::nullopt`: no plug-in on the
// channel, so the link is unknown.

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QStringList>

#include <optional>

namespace tabrune::test {

class ConnectivityAnswer {
public:
    explicit ConnectivityAnswer(std::optional<QStringList> results = std::nullopt) { answer(std::move(results)); }
    ~ConnectivityAnswer() { PlatformChannels::instance().removeMethodHandler(channel()); }
    ConnectivityAnswer(const ConnectivityAnswer&) = delete;
    ConnectivityAnswer& operator=(const ConnectivityAnswer&) = delete;

    // From now on the check answers `results` (none: nobody answers).
    void answer(std::optional<QStringList> results)
    {
        if (!results) {
            PlatformChannels::instance().removeMethodHandler(channel());
            return;
        }
        PlatformChannels::instance().setMethodHandler(
            channel(), [results = *results](const QString& method, const QVariant&, engine::ReplyFn reply) {
                if (method == QLatin1String("check"))
                    return reply(engine::ChannelReply::success(results));
                reply(engine::ChannelReply::notImplemented());
            });
    }

private:
    static QString channel() { return QString::fromLatin1(channels::kConnectivity); }
};

}  // namespace tabrune::test
