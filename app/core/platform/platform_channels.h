#pragma once
// The application's side of the platform channels: plug-ins register handlers under channel
// names, and the application reaches them only by name.

#include "core/platform/engine_api.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <memory>

namespace tabrune {

class PlatformChannels final : public engine::PluginRegistry {
public:
    static PlatformChannels& instance();

    engine::PluginRegistrar* registrarForPlugin(const QString& pluginName) override;

    // Plug-in names in the order they first asked for a registrar.
    QStringList registeredPlugins() const { return order_; }
    bool hasChannel(const QString& channel) const { return handlers_.contains(channel); }

    void setMethodHandler(const QString& channel, engine::MethodHandler handler);
    void removeMethodHandler(const QString& channel) { handlers_.remove(channel); }

    // Calls a method; a channel nobody registered answers NotImplemented.
    QCoro::Task<engine::ChannelReply> invoke(QString channel, QString method, QVariant arguments = {});

    // Forgets every plug-in and handler (tests).
    void clear();

private:
    class Registrar;
    QHash<QString, std::shared_ptr<Registrar>> registrars_;
    QStringList order_;
    QHash<QString, engine::MethodHandler> handlers_;
};

}  // namespace tabrune
