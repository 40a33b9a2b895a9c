#pragma once
// Catches the error reports the till sends to its push core ("recordError") while it lives.

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QVariantList>

namespace tabrune::test {

class ReportCapture {
public:
    ReportCapture()
    {
        PlatformChannels::instance().setMethodHandler(
            QString::fromLatin1(channels::kPushCore), [this](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
                if (method == QLatin1String("recordError"))
                    reports << arguments;
                reply(engine::ChannelReply::success());
            });
    }
    ~ReportCapture() { PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kPushCore)); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    QVariantList reports;
};

}  // namespace tabrune::test
