/*
 * Starts the Qt application, opens the main window and fills it with a view created by a module
 * loaded at run time. runHost builds the project from the program folder and the arguments, and
 * runWindow opens the window and runs the event loop. During opening, onWindowCreated loads the
 * module, registers the plug-ins and sets the view as content, but the window is shown only after
 * the first frame.
 */
#include "window/engine_window.h"

#include "plugins/native_plugins.h"
#include "window/stop_signals.h"

#include <QApplication>
#include <QDir>
#include <QStringDecoder>

namespace tabrune::host {

engine::EngineProject makeEngineProject(const QString& programDir, const QStringList& arguments)
{
    const QString data = QDir(programDir).filePath(QStringLiteral("data"));
    engine::EngineProject project;
    project.assetFolder = data + QStringLiteral("/assets");
    project.applicationModule = data + QStringLiteral("/app.so");
    project.entryPointArguments = arguments;
    return project;
}

// Skips the program name and keeps one entry per argument. One that is null or not valid UTF-8
// becomes an empty string instead of being dropped, so later ones keep their positions: "a", an
// invalid one and "b" give "a", "" and "b".
QStringList readLaunchArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i] ? argv[i] : "");
        QStringDecoder decoder(QStringDecoder::Utf8);
        // Decoding happens in the conversion to QString, so hasError() means something only after
        // this line.
        QString text = decoder.decode(raw);
        arguments.append(decoder.hasError() ? QString() : text);
    }
    return arguments;
}

EngineWindow::EngineWindow(engine::EngineProject project) : project_(std::move(project)) {}

EngineWindow::~EngineWindow() { closeWindow(); }

bool EngineWindow::onWindowCreated()
{
    if (!Win32Window::onWindowCreated())
        return false;
    const QRect bounds = clientBounds();
    controller_.reset();
    module_.setFileName(project_.applicationModule);
    auto create = module_.load()
        ? reinterpret_cast<TabruneCreateViewControllerFn>(module_.resolve(TABRUNE_APP_ENTRY_SYMBOL))
        : nullptr;
    if (create)
        controller_.reset(create(bounds.width(), bounds.height(), &project_));
    // A module that does not load, a missing symbol and an incomplete controller all end here and
    // make the opening fail.
    if (!controller_ || !controller_->view() || !controller_->pluginRegistry()) {
        controller_.reset();
        return false;
    }
    attachNativePlugins(controller_->pluginRegistry());
    setContentWindow(controller_->view());
    // Set before forceRedraw() so that the frame it asks for is the one that shows the window.
    controller_->runAfterNextFrame([this] {
        showNormalWindow();
        Q_EMIT firstFrameShown();
    });
    controller_->forceRedraw();
    return true;
}

void EngineWindow::onWindowClosing()
{
    // Releasing the view controller shuts the application's view down.
    controller_.reset();
    Win32Window::onWindowClosing();
}

int runHost(int argc, char** argv)
{
    // The web-panel pages' engine shares the window's drawing contexts; it must be said before
    // the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Closing a window does not end the loop by itself; runWindow asks for that through
    // setQuitWhenClosed.
    QApplication::setQuitOnLastWindowClosed(false);
    // Needs the application object: applicationDirPath() depends on it, and its constructor has
    // already removed the options Qt handles itself from argc and argv.
    const engine::EngineProject project =
        makeEngineProject(QCoreApplication::applicationDirPath(), readLaunchArguments(argc, argv));

    return runWindow(project);
}

int runWindow(const engine::EngineProject& project)
{
    // Stays 1 when the window cannot be opened. Once the loop has run the result is 0, whatever
    // exec() returned.
    int exitCode = 1;
    {
        // The inner block destroys the window before the function returns. StopSignals is declared
        // after it and so goes first, while the window its callback refers to still exists.
        EngineWindow window(project);
        if (window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720))) {
            window.setQuitWhenClosed(true);
            // A stop asked by the system closes the window, as the user would.
            StopSignals stop([&window] { window.close(); });
            QApplication::exec();
            exitCode = 0;
        }
    }
    return exitCode;
}

}  // namespace tabrune::host
