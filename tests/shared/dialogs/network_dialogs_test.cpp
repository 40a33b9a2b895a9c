// The back-office client's dialogs, reached through the screens' callbacks the client raises.
#include "core/network/networking_manager.h"
#include "shared/dialogs/network_dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QAbstractButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tabrune;

class NetworkDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { addNetworkDialogs(hooks); }
    NetworkingManager::Screens hooks;
};

TEST_F(NetworkDialogsTest, TheLoaderCoversTheCallingScreensWindowUntilHidden)
{
    QWidget window;
    auto* screen = new QWidget(&window);
    window.show();
    hooks.showLoader(screen);
    auto dialogs = window.findChildren<QDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.first()->isVisible());
    dialogs.first()->reject();  // neither a tap outside nor the back action closes it
    EXPECT_TRUE(dialogs.first()->isVisible());
    hooks.showLoader(screen);  // already up: no second loader
    EXPECT_EQ(window.findChildren<QDialog*>().size(), 1);
    QPointer<QDialog> loader = dialogs.first();
    hooks.hideLoader();
    EXPECT_TRUE(!loader || !loader->isVisible());
    hooks.showLoader(nullptr);  // no screen, no loader
    for (QDialog* d : window.findChildren<QDialog*>())
        EXPECT_FALSE(d->isVisible());
}

TEST_F(NetworkDialogsTest, SessionExpiredOffersLoginAgainOverTheCallingScreen)
{
    QWidget screen;
    screen.show();
    int again = 0;
    EXPECT_TRUE(hooks.sessionExpired(&screen, [&] { ++again; }));
    const auto dialogs = screen.findChildren<QDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->windowTitle(), QStringLiteral("Session Expired"));
    auto* button = dialogs.first()->findChild<QAbstractButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Login Again"));
    button->click();
    EXPECT_EQ(again, 1);
    EXPECT_FALSE(dialogs.first()->isVisible());
}

TEST_F(NetworkDialogsTest, WithoutAScreenOrANavigatorNothingIsShown)
{
    QObject notAScreen;
    EXPECT_FALSE(hooks.sessionExpired(&notAScreen, [] {}));
    EXPECT_FALSE(hooks.sessionExpired(nullptr, [] {}));
}
