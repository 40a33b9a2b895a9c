// Named platform channels: answers come through the registered handler or as not implemented.
#include "core/platform/platform_channels.h"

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
