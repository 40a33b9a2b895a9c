#pragma once
// The window that hosts the application module: it loads the module, lets it create its view,
// registers the native plug-ins, puts the view in the window and shows the window only after
// the application's first frame.

#include "window/host_window.h"

#include "core/platform/engine_api.h"

#include <QLibrary>

#include <memory>

namespace tabrune::host {

// Where the module and its assets lie, relative to the folder that holds the program.
engine::EngineProject makeEngineProject(const QString& programDir, const QStringList& arguments);

// The launch arguments without the program name, as UTF-8 texts; an argument that is not
// valid UTF-8 becomes an empty text.
QStringList readLaunchArguments(int argc, char** argv);

class EngineWindow : public Win32Window {
    Q_OBJECT
public:
    explicit EngineWindow(engine::EngineProject project);
    ~EngineWindow() override;

    engine::ViewController* viewController() const { return controller_.get(); }

Q_SIGNALS:
    void firstFrameShown();

protected:
    bool onWindowCreated() override;
    void onWindowClosing() override;

private:
    engine::EngineProject project_;
    QLibrary module_;
    std::unique_ptr<engine::ViewController> controller_;
};

// The whole program: returns the process exit code.
int runHost(int argc, char** argv);

// Opens the window on the project and runs the event loop until the window is closed, by the
// user or by a stop the system asks for (see StopSignals): 0, or 1 when the window cannot open.
int runWindow(const engine::EngineProject& project);

}  // namespace tabrune::host
