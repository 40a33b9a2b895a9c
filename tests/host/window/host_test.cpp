/*
 * Tests the host side of the program: window geometry and scaling, showing and closing the window,
 * plug-in registration, launch arguments and the exit code of the real executable. Most window
 * tests load the test application module, open the window and then run the event loop until the
 * first frame is reported, since the window stays hidden up to that point. The plug-in order is
 * read from a recording registry, and the last test runs the host program as a separate process.
 */
#include "plugins/native_plugins.h"
#include "window/engine_window.h"

#include "core/platform/platform_channels.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::host;

namespace {

// The asset folder is deliberately a path that isn't there; what a test varies is the module to
// load.
engine::EngineProject projectWithModule(const QString& module)
{
    auto project = makeEngineProject(QStringLiteral("/nonexistent"), {});
    project.applicationModule = module;
    return project;
}

// The expected monitor scale comes from the environment, so the same tests can be run under
// different scalings; unset or empty means 1.0.
double expectedScale()
{
    const QByteArray s = qgetenv("TABRUNE_EXPECT_SCALE");
    return s.isEmpty() ? 1.0 : s.toDouble();
}

// Records the order in which plug-ins ask for their registrar.
class RecordingRegistry final : public engine::PluginRegistry {
public:
    // A registrar that only knows its name and discards the handlers it is given, which is enough
    // for observing the order.
    class Registrar final : public engine::PluginRegistrar {
    public:
        explicit Registrar(QString n) : name(std::move(n)) {}
        QString pluginName() const override { return name; }
        void setMethodHandler(const QString&, engine::MethodHandler) override {}
        QString name;
    };
    engine::PluginRegistrar* registrarForPlugin(const QString& name) override
    {
        names << name;
        // Held by unique_ptr so that the address returned below stays valid when the vector grows
        // and moves its elements.
        registrars.push_back(std::make_unique<Registrar>(name));
        return registrars.back().get();
    }
    QStringList names;
    std::vector<std::unique_ptr<Registrar>> registrars;
};

}  // namespace

TEST(HostWindowGeometry, PlacesTheWindowInLogicalUnitsScaledByTheMonitor)
{
    EngineWindow window(projectWithModule(QStringLiteral(TABRUNE_TEST_APP_MODULE)));
    ASSERT_TRUE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvor POS"));
    // The program's icon, drawn at the sizes a task bar asks for.
    for (const int side : {16, 32, 48, 64, 128})
        EXPECT_FALSE(window.windowIcon().pixmap(side, side).isNull()) << side;
    // The geometry stays in logical units at any scale; only the physical rectangle computed below
    // is multiplied.
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_DOUBLE_EQ(window.scale(), expectedScale());
    const QRect physical = physicalGeometry({10, 10}, {1280, 720}, window.scale());
    // At 1.5 the position 10 becomes 15, and 1280 by 720 becomes 1920 by 1080.
    if (expectedScale() == 1.5)
        EXPECT_EQ(physical, QRect(15, 15, 1920, 1080));
    else
        EXPECT_EQ(physical, QRect(10, 10, 1280, 720));
}

// These factors give fractions, which tells cutting apart from rounding.
TEST(HostWindowGeometry, PhysicalProductsAreCutTowardZero)
{
    // 10 * 1.25 is 12.5 and becomes 12; the size divides evenly into 1600 by 900.
    EXPECT_EQ(physicalGeometry({10, 10}, {1280, 720}, 1.25), QRect(12, 12, 1600, 900));
    // 1281 * 1.75 is 2241.75 and 721 * 1.75 is 1261.75. Rounding would give 2242 and 1262, while
    // cutting gives 2241 and 1261.
    EXPECT_EQ(physicalGeometry({10, 10}, {1281, 721}, 1.75), QRect(17, 17, 2241, 1261));
}

TEST(Win32Window, StaysHiddenUntilTheFirstFrameIsDrawn)
{
    EngineWindow window(projectWithModule(QStringLiteral(TABRUNE_TEST_APP_MODULE)));
    // The spy is attached before the window opens, so the signal can't be missed however early it
    // comes.
    QSignalSpy shown(&window, &EngineWindow::firstFrameShown);
    ASSERT_TRUE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    // Checked before any event is processed: a successful open alone must not show the window.
    EXPECT_FALSE(window.isVisible());
    ASSERT_NE(window.contentWidget(), nullptr);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.contentWidget()->size(), window.size());
    EXPECT_NE(window.contentWidget()->findChild<QWidget*>(QStringLiteral("progressPage")), nullptr);
}

TEST(Win32Window, KeepsItsSizeWhateverAScreenAsksAndCanBeMadeHandheldSized)
{
    EngineWindow window(projectWithModule(QStringLiteral(TABRUNE_TEST_APP_MODULE)));
    QSignalSpy shown(&window, &EngineWindow::firstFrameShown);
    ASSERT_TRUE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    ASSERT_TRUE(shown.wait(5000));
    auto* screens = window.contentWidget()->findChild<QStackedWidget*>();
    ASSERT_NE(screens, nullptr);
    // A screen that would need more room than the window has, pushed on the stack.
    auto* tall = new QWidget;
    // 120 wider and 240 taller than the window, so a layout that passed its minimum size upward
    // would force the window to grow.
    tall->setMinimumSize(1400, 960);
    screens->addWidget(tall);
    screens->setCurrentWidget(tall);
    // Layout changes travel as posted events, and one level can post another for its parent, so
    // several turns are run before measuring.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(1280, 720));
    // A handheld's size, below the widest screen's need.
    window.resize(400, 700);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(400, 700));
    EXPECT_EQ(window.contentWidget()->size(), QSize(400, 700));
    // The resize alone doesn't prove that the minimum is free of the 1400 by 960 screen still on
    // the stack, so the limits are checked as well.
    EXPECT_LT(window.minimumWidth(), 600);
    EXPECT_LT(window.minimumHeight(), 600);
}

// The failure is reported by the return value, with the window left hidden.
TEST(Win32Window, MissingModuleFailsTheOpen)
{
    EngineWindow window(projectWithModule(QStringLiteral("/nonexistent/data/app.so")));
    EXPECT_FALSE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(window.isVisible());
}

TEST(Win32Window, ClosingEndsTheEventLoopWithCodeZero)
{
    EngineWindow window(projectWithModule(QStringLiteral(TABRUNE_TEST_APP_MODULE)));
    ASSERT_TRUE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    // Set before the loop starts, as closing the window is what has to end exec() below.
    window.setQuitWhenClosed(true);
    // The window closes itself as soon as its first frame is out, which happens while exec() is
    // running.
    QObject::connect(&window, &EngineWindow::firstFrameShown, &window, [&] { window.close(); });
    QTimer guard;  // guards against a hang; dies with the test
    guard.setSingleShot(true);
    // If closing doesn't end the loop within ten seconds, 99 comes back in place of 0 and the test
    // fails without hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    // After closing, the window no longer holds a controller, although the window object itself
    // still exists.
    EXPECT_EQ(window.viewController(), nullptr);
}

// Compares the whole list, so a plug-in added, dropped, repeated or moved fails the test.
TEST(NativePlugins, AreRegisteredInTheFixedOrder)
{
    RecordingRegistry registry;
    attachNativePlugins(&registry);
    EXPECT_EQ(registry.names, (QStringList{"ConnectivityPlugin", "FileSelectorPlugin", "PushCorePlugin",
                                           "SecureStoragePlugin", "ThermalPrinterPlugin", "GeolocationPlugin",
                                           "PermissionsPlugin", "BluetoothLePlugin", "UrlLauncherPlugin",
                                           "WebViewPlugin"}));
}

TEST(NativePlugins, AreRegisteredBeforeTheViewIsShown)
{
    // Registrations from earlier tests would otherwise be counted in the ten expected below.
    PlatformChannels::instance().clear();
    EngineWindow window(projectWithModule(QStringLiteral(TABRUNE_TEST_APP_MODULE)));
    ASSERT_TRUE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    // Read straight after the open, before the event loop has had a turn to show the window.
    EXPECT_EQ(PlatformChannels::instance().registeredPlugins().size(), 10);
    EXPECT_EQ(PlatformChannels::instance().registeredPlugins().first(), QStringLiteral("ConnectivityPlugin"));
}

TEST(LaunchArguments, DropTheProgramNameAndBlankInvalidUtf8)
{
    struct Case {
        std::vector<std::string> argv;
        QStringList expected;
    };
    // A bad argument becomes an empty string and keeps its place, so later ones don't shift: three
    // arguments after the program name give three entries. The bytes c3 a9 are a valid é; ed a0 80
    // would encode a surrogate, which UTF-8 forbids, and ff can't occur in it. One bad sequence
    // blanks the whole argument, including its readable "bad".
    const std::vector<Case> cases = {
        {{"tabrune_pos"}, {}},
        {{"tabrune_pos", "one two", "drei"}, {"one two", "drei"}},
        {{"tabrune_pos", "caf\xc3\xa9", "bad\xed\xa0\x80", "ok"}, {QStringLiteral("café"), QString(), "ok"}},
        {{"tabrune_pos", "\xff\xfe", ""}, {QString(), QString()}},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        // The pointers refer to the strings in the case table, which outlive the call; the cast
        // only fits them to the char** form of main.
        for (const auto& a : c.argv)
            argv.push_back(const_cast<char*>(a.c_str()));
        EXPECT_EQ(readLaunchArguments(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
}

TEST(HostProgram, ExitsWithCodeOneWhenTheModuleIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("tabrune_pos"));
    // Running a copy from an otherwise empty folder leaves no module beside the program. The copy
    // keeps the file's permissions, so it can still be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TABRUNE_TEST_HOST_PROGRAM), program));
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    // Lets the child start on a machine without a display, so that a missing screen isn't the
    // cause of its exit.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(20000));
    // Checked apart from the code, since a crash must not pass for an orderly exit with 1.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
}
