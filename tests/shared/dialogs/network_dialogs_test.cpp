// The back-office client's dialogs, reached through the screens' callbacks the client raises.
// They are drawn inside the till's window over its dimmed screen, never as windows of their own.
#include "core/network/networking_manager.h"
#include "shared/dialogs/network_dialogs.h"

#include "../screen_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace tabrune;

class NetworkDialogsTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        addNetworkDialogs(hooks);
    }

    // Neither a tap on the dimmed screen nor the back action closes the top dialog.
    void tapOutsideAndPressBack()
    {
        ASSERT_NE(topDialog(), nullptr);
        QTest::mouseClick(topDialog(), Qt::LeftButton, {}, QPoint(5, 5));
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(topDialog(), &back);
        flush();
    }

    // No window of its own: nothing but the till's window is a top-level widget.
    void expectNoWindowOfItsOwn()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                ADD_FAILURE() << "a window of its own: " << w->metaObject()->className();
        EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty());
    }

    NetworkingManager::Screens hooks;
};

TEST_F(NetworkDialogsTest, TheLoaderCoversTheCallingScreensWindowUntilHidden)
{
    hooks.showLoader(screen);
    QPointer<DialogRoute> loader = topDialog();
    ASSERT_TRUE(loader);
    EXPECT_TRUE(loader->isVisible());
    EXPECT_NE(loader->findChild<LoaderDialog*>(), nullptr);
    EXPECT_EQ(loader->window(), window.get());
    expectNoWindowOfItsOwn();
    tapOutsideAndPressBack();
    EXPECT_TRUE(loader && loader->isVisible());
    hooks.showLoader(screen);  // already up: no second loader
    EXPECT_EQ(DialogRoute::openRoutes(window.get()).size(), 1);
    hooks.hideLoader();
    flush();
    EXPECT_FALSE(loader);
    hooks.showLoader(nullptr);  // no screen, no loader
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(NetworkDialogsTest, SessionExpiredOffersLoginAgainOverTheCallingScreen)
{
    int again = 0;
    EXPECT_TRUE(hooks.sessionExpired(screen, [&] { ++again; }));
    QPointer<DialogRoute> dialog = topDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->window(), window.get());
    expectNoWindowOfItsOwn();
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Session Expired")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Your session has expired. Please login again to continue.")));
    tapOutsideAndPressBack();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QAbstractButton* loginAgain = button(QStringLiteral("Login Again"));
    ASSERT_NE(loginAgain, nullptr);
    loginAgain->click();
    EXPECT_EQ(again, 1);
    flush();
    EXPECT_FALSE(dialog);
}

TEST(NetworkDialogs, WithoutAScreenOrANavigatorNothingIsShown)
{
    NetworkingManager::Screens hooks;
    addNetworkDialogs(hooks);
    ASSERT_EQ(Navigator::instance(), nullptr);
    QObject notAScreen;
    EXPECT_FALSE(hooks.sessionExpired(&notAScreen, [] {}));
    EXPECT_FALSE(hooks.sessionExpired(nullptr, [] {}));
}
