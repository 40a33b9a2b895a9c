#include "window/engine_window.h"

#include "start/app_entry.h"
#include "core/database/database_helper.h"
#include "core/config/client_config.h"
#include "core/navigation/navigator.h"
#include "support/async_helpers.h"
#include "support/temp_home.h"
#include "support/loopback_edition.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tabrune;

namespace {

// The host tests run the real module's start order: its settings, secure file and database
// land in a temporary home, and its back-office address is a closed loopback port.

test::TempHome& home()
{
    static test::TempHome h;
    return h;
}

const bool kPrepared = [] {
    home();
    AppEntry::instance().setClientConfig(std::make_shared<test::LoopbackEdition>(QStringLiteral("http://127.0.0.1:9")));
    return true;
}();

}  // namespace

TEST(HostFirstScreen, TheRealModuleShowsTheBrandCodeScreenOnAFreshTill)
{
    ASSERT_TRUE(kPrepared);
    auto project = host::makeEngineProject(QStringLiteral("/nonexistent"), {});
    project.applicationModule = QStringLiteral(TABRUNE_TEST_APP_MODULE);
    host::EngineWindow window(project);
    QSignalSpy shown(&window, &host::EngineWindow::firstFrameShown);
    ASSERT_TRUE(window.openWindow(QStringLiteral("Kelvor POS"), QPoint(10, 10), QSize(1280, 720)));
    ASSERT_TRUE(shown.wait(5000));
    auto* nav = window.contentWidget()->findChild<Navigator*>();
    ASSERT_NE(nav, nullptr);
    // The start order runs after the first frame; then the root view decides the first screen.
    const bool decided = test::waitUntil(
        [&] {
            auto* root = qobject_cast<RootView*>(nav->top());
            return root && root->page() && root->page()->objectName() == QLatin1String("BrandCodeScreen");
        },
        20000);
    EXPECT_TRUE(decided) << "top: " << (nav->top() ? nav->top()->objectName().toStdString() : "none");
    EXPECT_EQ(AppEntry::instance().trace().value(17), QStringLiteral("rootView"));
    // The fresh home had no documents folder: the start made it, and the database in it.
    const QString database = DatabaseHelper::defaultFilePath();
    EXPECT_TRUE(database.startsWith(home().path())) << database.toStdString();
    EXPECT_TRUE(QFileInfo(database).isFile()) << database.toStdString();
    EXPECT_TRUE(DatabaseHelper::instance().isOpen());
}
