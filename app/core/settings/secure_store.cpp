#include "core/settings/secure_store.h"

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QVariantMap>

namespace tabrune {

namespace {
QString channel() { return QString::fromLatin1(channels::kSecureStorage); }

// Built outside the coroutines: brace-built maps inside them trip the compiler.
QVariantMap keyArgs(const QString& key)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    return args;
}

QVariantMap writeArgs(const QString& key, const QString& value)
{
    QVariantMap args = keyArgs(key);
    args.insert(QStringLiteral("value"), value);
    return args;
}

QString failureText(const engine::ChannelReply& reply)
{
    if (reply.kind == engine::ChannelReply::Kind::NotImplemented)
        return QStringLiteral("Secure storage is not available");
    return QStringLiteral("Secure storage failed: ") + reply.errorCode +
           (reply.errorMessage.isEmpty() ? QString() : QStringLiteral(" ") + reply.errorMessage);
}
}  // namespace

QCoro::Task<SecureRead> SecureStore::read(QString key)
{
    const auto reply = co_await PlatformChannels::instance().invoke(channel(), QStringLiteral("read"),
                                                                    keyArgs(key));
    SecureRead result;
    if (!reply.ok()) {
        result.error = failureText(reply);
        co_return result;
    }
    result.ok = true;
    if (reply.value.isValid() && !reply.value.isNull())
        result.value = reply.value.toString();
    co_return result;
}

QCoro::Task<QString> SecureStore::write(QString key, QString value)
{
    const auto reply = co_await PlatformChannels::instance().invoke(
        channel(), QStringLiteral("write"), writeArgs(key, value));
    co_return reply.ok() ? QString() : failureText(reply);
}

QCoro::Task<QString> SecureStore::remove(QString key)
{
    const auto reply = co_await PlatformChannels::instance().invoke(channel(), QStringLiteral("delete"),
                                                                    keyArgs(key));
    co_return reply.ok() ? QString() : failureText(reply);
}

}  // namespace tabrune
