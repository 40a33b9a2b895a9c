/*
 * Checks the module's entry point from both sides: a good project gives a controller whose view
 * has the asked size and one screen on its navigator, while a failure gives null and one critical
 * message. The success test goes through the exported C function; the failure cases call
 * createAppViewController directly, because that one accepts the first-screen callback that can be
 * made to throw. A message collector, set up afresh for each case, captures what was reported.
 */
#include "start/module_entry.h"
#include "core/lifecycle/app_view_controller.h"
#include "core/navigation/navigator.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace tabrune;

// Declared by hand with C linkage. The symbol name carries no parameter types, so the linker would
// not notice a signature that differs from the definition.
extern "C" engine::ViewController* tabrune_app_create_view_controller(int width, int height,
                                                                       const engine::EngineProject* project) noexcept;

namespace {

// Collects what the module writes as critical messages while it lives.
class CriticalMessages {
public:
    // Qt takes a plain function pointer, which can't carry an object, so the handler finds the
    // live collector through current(). That allows one collector at a time.
    CriticalMessages() { previous_ = qInstallMessageHandler(&CriticalMessages::handle); current() = this; }
    ~CriticalMessages()
    {
        // The earlier handler goes back first, so later messages no longer reach this class when
        // the pointer is cleared.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList lines;

private:
    static CriticalMessages*& current()
    {
        static CriticalMessages* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other severities are dropped, not passed on to the earlier handler, while a
        // collector lives.
        if (type == QtCriticalMsg && current())
            current()->lines << text;
    }
    QtMessageHandler previous_ = nullptr;
};

engine::EngineProject project()
{
    engine::EngineProject p;
    p.assetFolder = QStringLiteral("/nonexistent");
    return p;
}

TEST(ModuleEntry, BuildsTheViewWithItsFirstScreen)
{
    const auto p = project();
    // The project is passed by address and declared first, so it outlives the controller.
    std::unique_ptr<engine::ViewController> controller(tabrune_app_create_view_controller(800, 600, &p));
    ASSERT_TRUE(controller);
    auto* view = qobject_cast<AppView*>(controller->view());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->size(), QSize(800, 600));
    ASSERT_TRUE(view->navigator());
    EXPECT_EQ(view->navigator()->depth(), 1);
}

TEST(ModuleEntry, AFailureOnTheWayIsReportedAndAnsweredWithNull)
{
    const auto p = project();
    struct Case {
        const char* what;
        const engine::EngineProject* project;
        FirstScreen firstScreen;
        const char* reported;
    };
    // One failure before any screen, one standard exception with its text, and one thrown int,
    // which has no what() and so is expected as "unknown exception".
    const Case cases[] = {
        {"no project", nullptr, {}, "no project"},
        {"first screen throws", &p, [](Navigator&) { throw std::runtime_error("menu file unreadable"); },
         "menu file unreadable"},
        {"first screen throws a non-exception", &p, [](Navigator&) { throw 42; }, "unknown exception"},
    };
    for (const auto& c : cases) {
        CriticalMessages messages;
        engine::ViewController* controller = nullptr;
        EXPECT_NO_THROW(controller = createAppViewController(640, 480, c.project, c.firstScreen)) << c.what;
        EXPECT_EQ(controller, nullptr) << c.what;
        // Does nothing for the expected null; it frees the controller if a case wrongly returns
        // one.
        delete controller;
        // Stops the test on an empty list, since front() below needs an element.
        ASSERT_EQ(messages.lines.size(), 1) << c.what;
        EXPECT_TRUE(messages.lines.front().contains(QLatin1String("tabrune_app_create_view_controller"))) << c.what;
        EXPECT_TRUE(messages.lines.front().contains(QLatin1String(c.reported)))
            << c.what << ": " << messages.lines.front().toStdString();
    }
}

// The host reaches the entry through a function pointer that promises not to throw.
static_assert(std::is_nothrow_invocable_v<TabruneCreateViewControllerFn, int, int, const engine::EngineProject*>);
// The noexcept operator only inspects the expression, so nothing is called with the null project.
static_assert(noexcept(createAppViewController(0, 0, nullptr, {})));

}  // namespace
