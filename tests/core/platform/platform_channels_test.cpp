// Named platform channels: answers come through the registered handler or as not implemented.
#include "core/platform/platform_channels.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tabrune;

TEST(PlatformChannels, AnswersThroughTheRegisteredHandlerOrNotImplemented)
{
    auto& channels = PlatformChannels::instance();
    channels.clear();
    auto* registrar = channels.registrarForPlugin(QStringLiteral("EchoPlugin"));
    registrar->setMethodHandler(QStringLiteral("tabrune/echo"),
                                [](const QString& method, const QVariant& args, engine::ReplyFn reply) {
                                    if (method == QLatin1String("later"))
                                        QTimer::singleShot(0, [reply, args] { reply(engine::ChannelReply::success(args)); });
                                    else
                                        reply(engine::ChannelReply::error(QStringLiteral("bad"), method));
                                });
    const auto later = QCoro::waitFor(channels.invoke(QStringLiteral("tabrune/echo"), QStringLiteral("later"), 42));
    EXPECT_TRUE(later.ok());
    EXPECT_EQ(later.value.toInt(), 42);
    const auto failed = QCoro::waitFor(channels.invoke(QStringLiteral("tabrune/echo"), QStringLiteral("x")));
    EXPECT_EQ(failed.kind, engine::ChannelReply::Kind::Error);
    const auto missing = QCoro::waitFor(channels.invoke(QStringLiteral("tabrune/none"), QStringLiteral("x")));
    EXPECT_EQ(missing.kind, engine::ChannelReply::Kind::NotImplemented);
    EXPECT_EQ(channels.registeredPlugins(), QStringList{QStringLiteral("EchoPlugin")});
    channels.clear();
}

// A call whose handler keeps the reply and never answers ends when the handler goes away
// (removed, removed by a null handler, or every channel cleared), instead of waiting for ever
// (a coroutine still suspended when the program ends); a late answer changes nothing.
TEST(PlatformChannels, WaitingCallsEndWhenTheirHandlerGoesAway)
{
    auto& channels = PlatformChannels::instance();
    const QString channel = QStringLiteral("tabrune/silent");
    const QString other = QStringLiteral("tabrune/other");
    const std::function<void()> removals[] = {
        [&] { channels.removeMethodHandler(channel); },
        [&] { channels.setMethodHandler(channel, nullptr); },
        [&] { channels.clear(); },
    };
    for (const auto& remove : removals) {
        channels.clear();
        std::vector<engine::ReplyFn> kept;
        const auto keep = [&](const QString&, const QVariant&, engine::ReplyFn reply) { kept.push_back(std::move(reply)); };
        channels.setMethodHandler(channel, keep);
        channels.setMethodHandler(other, keep);
        auto waiting = channels.invoke(channel, QStringLiteral("nextChange"));
        auto otherWaiting = channels.invoke(other, QStringLiteral("nextChange"));
        QCoreApplication::processEvents();
        ASSERT_FALSE(waiting.isReady());

        remove();
        QCoreApplication::processEvents();  // the caller resumes on the event loop
        ASSERT_TRUE(waiting.isReady());
        const auto reply = QCoro::waitFor(waiting);
        EXPECT_EQ(reply.kind, engine::ChannelReply::Kind::Error);
        EXPECT_EQ(reply.errorCode, QLatin1String(PlatformChannels::kChannelClosed));
        // Only the calls of the channel that went away end.
        EXPECT_EQ(otherWaiting.isReady(), !channels.hasChannel(other));
        kept.front()(engine::ChannelReply::success(1));  // too late: ignored
        QCoreApplication::processEvents();
    }
    channels.clear();
    QCoreApplication::processEvents();
}
