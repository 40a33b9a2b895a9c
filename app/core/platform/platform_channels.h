#pragma once
// The application's side of the platform channels: plug-ins register handlers under channel
// names, and the application reaches them only by name.

#include "core/platform/engine_api.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace tabrune {

class PlatformChannels final : public engine::PluginRegistry {
public:
    static PlatformChannels& instance();

    engine::PluginRegistrar* registrarForPlugin(const QString& pluginName) override;

    // Plug-in names in the order they first asked for a registrar.
    QStringList registeredPlugins() const { return order_; }
    bool hasChannel(const QString& channel) const { return handlers_.contains(channel); }

    // A null handler removes the channel, as removeMethodHandler does.
    void setMethodHandler(const QString& channel, engine::MethodHandler handler);
    // Calls of the channel still waiting for their answer end with the error "ChannelClosed":
    // the handler that would have answered them is gone, so nothing waits for ever.
    void removeMethodHandler(const QString& channel);

    // Calls a method; a channel nobody registered answers NotImplemented.
    QCoro::Task<engine::ChannelReply> invoke(QString channel, QString method, QVariant arguments = {});

    // Forgets every plug-in and handler (tests); waiting calls end as on removeMethodHandler.
    void clear();

    static constexpr const char* kChannelClosed = "ChannelClosed";

private:
    class Registrar;
    // Ends the waiting calls of `channel` (of every channel when empty) with ChannelClosed.
    void endPending(const QString& channel);
    // The calls waiting for an answer (each a bridge object of the .cpp), by channel.
    std::vector<std::pair<QString, std::weak_ptr<QObject>>> pending_;
    QHash<QString, std::shared_ptr<Registrar>> registrars_;
    QStringList order_;
    QHash<QString, engine::MethodHandler> handlers_;
};

}  // namespace tabrune
