#pragma once
// The application module's view: the root widget with the navigation stack, and the
// first-frame signal the host waits for before it shows the window.

#include "core/platform/engine_api.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tabrune {

class Navigator;

class AppView : public QWidget {
    Q_OBJECT
public:
    explicit AppView(QWidget* parent = nullptr);
    Navigator* navigator() const { return navigator_; }

private:
    Navigator* navigator_;
};

class AppViewController final : public QObject, public engine::ViewController {
    Q_OBJECT
public:
    AppViewController(int width, int height, engine::EngineProject project);
    ~AppViewController() override;

    QWidget* view() override;
    engine::PluginRegistry* pluginRegistry() override;
    void runAfterNextFrame(std::function<void()> callback) override;
    void forceRedraw() override;

    const engine::EngineProject& project() const { return project_; }
    int framesDrawn() const { return frames_; }

private:
    void drawFrame();

    engine::EngineProject project_;
    QPointer<AppView> view_;
    std::vector<std::function<void()>> afterFrame_;
    bool framePending_ = false;
    int frames_ = 0;
};

}  // namespace tabrune
