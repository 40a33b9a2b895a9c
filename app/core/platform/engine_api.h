#pragma once
// The boundary between the host program and the application module.
//
// The host loads the module (data/app.so) at run time and speaks to it only through the
// abstract classes below, the channel names and the C entry `tabrune_app_create_view_controller`.
// This is the one header of the module the host includes. Nothing here may be a non-virtual
// out-of-line function: the host does not link against the module.

#include "core/platform/channel_names.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace tabrune::engine {

// What the host hands to the module when the view is created.
struct EngineProject {
    QString assetFolder;          // the module's assets: "assets" in the module's folder
    QString applicationModule;    // path of the module library
    QString entryPointName;       // empty: the module's default entry
    QStringList entryPointArguments;  // launch arguments, program name dropped
};

// The answer of a platform channel call.
struct ChannelReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static ChannelReply success(QVariant v = {}) { return {Kind::Success, std::move(v), {}, {}}; }
    static ChannelReply error(QString code, QString message = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() { return {}; }
    bool ok() const { return kind == Kind::Success; }
};

using ReplyFn = std::function<void(ChannelReply)>;
// A channel handler answers each call exactly once, now or later, on the UI thread.
using MethodHandler = std::function<void(const QString& method, const QVariant& arguments, ReplyFn reply)>;

// What one native plug-in gets to register its channels with.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual QString pluginName() const = 0;
    virtual void setMethodHandler(const QString& channel, MethodHandler handler) = 0;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    // Never null: asking twice for one name gives the same registrar.
    virtual PluginRegistrar* registrarForPlugin(const QString& pluginName) = 0;
};

// Owns the application's view for as long as the host window lives.
class ViewController {
public:
    virtual ~ViewController() = default;
    virtual QWidget* view() = 0;  // null when the module could not build its view
    virtual PluginRegistry* pluginRegistry() = 0;
    // Runs `callback` once, right after the application's next frame has been drawn.
    virtual void runAfterNextFrame(std::function<void()> callback) = 0;
    // Makes sure a frame is pending, even if the first one was drawn already.
    virtual void forceRedraw() = 0;
};

}  // namespace tabrune::engine

// The module's C entry. Returns null when the view cannot be created; it never throws.
extern "C" {
using TabruneCreateViewControllerFn = tabrune::engine::ViewController* (*)(
    int width, int height, const tabrune::engine::EngineProject* project) noexcept;
}
#define TABRUNE_APP_ENTRY_SYMBOL "tabrune_app_create_view_controller"
