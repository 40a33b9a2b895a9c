// The sync screen: a full sync ends on the employee sign-in screen; a failed one stays on its
// failed state with a retry that can succeed; the hub's button opens a full sync.
#include "features/sync/sync_fixture.h"

#include "core/navigation/navigator.h"
#include "features/menu/menu_list_controller.h"
#include "features/sync/sync_controller.h"
#include "features/sync/sync_page.h"
#include "features/sync/sync_screen.h"
#include "features/sync/up_sync.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabrune;
using tabrune::test::BackOfficeStandIn;
using tabrune::test::SampleStore;

namespace {

// Each test gets a real navigator window with a plain home page at the bottom, and the sync screen
// is pushed on top of it. The tests judge a run by where the navigator ends up, by the shared
// SyncController's state and by the rows left in the till's tables.
class SyncScreenTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        // A static switch, so it holds for every SyncScreen built afterwards. With it off, a
        // pushed screen waits until the test calls apiCall() itself, and one run cannot overlap
        // another. TearDown turns it back on because the value outlives this fixture.
        SyncScreen::startsByItself = false;
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, so the pages in it are gone before the base fixture takes down
        // what they were using.
        window.reset();
        SyncScreen::startsByItself = true;
        SyncFixture::TearDown();
    }

    SyncScreen* open(SyncScreenMode mode = {})
    {
        auto* screen = new SyncScreen(mode);
        navigator->push(screen, QStringLiteral("SyncScreen"));
        return screen;
    }

    // Starts the screen's coroutine and lets finish() wait until it is done. The ASSERT leaves
    // just this helper: a run that never ends is recorded as a failure, but the calling test still
    // goes on to its next line.
    void run(SyncScreen* screen)
    {
        auto started = test::start(screen->apiCall());
        finish([&] { return started.done(); });
        ASSERT_TRUE(started.done());
    }

    // Looks a widget up by object name. A name that is not found counts as not visible, and so
    // does a widget whose parent page is hidden, because isVisible() depends on the ancestors too.
    bool visible(SyncScreen* screen, const char* name)
    {
        auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

TEST_F(SyncScreenTest, AFullSyncEndsOnTheEmployeeSignInScreen)
{
    // Set beforehand so that the check for false after the run shows that the sync cleared the
    // mark, not that it was never set.
    QCoro::waitFor(SyncController::shared().markMenuSyncPending());
    SyncScreen* screen = open();
    run(screen);
    EXPECT_TRUE(screen->lastOutcome().ok) << screen->lastOutcome().error.toStdString();
    EXPECT_FALSE(SyncController::shared().isSyncing.get());
    EXPECT_FALSE(SyncController::shared().menuSyncPending.get());
    EXPECT_TRUE(navigator->top()->objectName().startsWith(QStringLiteral("Welcome"))) << navigator->top()->objectName().toStdString();
    // The status text is not reset when the run ends, so it still names the last step that
    // reported itself.
    EXPECT_EQ(SyncController::shared().statusText.get(), QStringLiteral("Fetching customers & vouchers..."));
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    // The order screens' copies follow the new tables.
    EXPECT_TRUE(MenuListController::shared().restaurantDetail.get().posAllowedThirdPartyDeliveryProvider);
    EXPECT_EQ(MenuListController::shared().currencySymbol.get(), QStringLiteral("€"));
}

TEST_F(SyncScreenTest, AFailedSyncShowsItsFailedStateAndARetryThatSucceeds)
{
    // Replaces the answer to the menu request alone; the sample store's other answers stay in
    // place, so the failure can be pinned to that step.
    backOffice.answer("GET", SampleStore::kMenu, BackOfficeStandIn::serverError(500, "menu service down"));
    SyncScreen* screen = open();
    run(screen);
    EXPECT_FALSE(screen->lastOutcome().ok);
    EXPECT_EQ(navigator->top(), screen);  // no sign-in screen, no "Sync complete!"
    EXPECT_TRUE(visible(screen, "syncFailed"));
    EXPECT_FALSE(visible(screen, "syncComplete"));
    // The message has to name the step that failed, not merely say that something did.
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("syncFailedText"))->text().contains(QStringLiteral("Menu")));
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 0);

    // Puts the sample store's answers back over the 500, so the same screen can succeed on its
    // second run.
    store.serve(backOffice);
    bool finished = false;
    // Connected before the click so that the signal cannot be missed. The button starts the run
    // itself and hands back no task to wait on, unlike run().
    QObject::connect(screen, &SyncScreen::runFinished, screen, [&] { finished = true; });
    screen->findChild<QPushButton*>(QStringLiteral("syncRetry"))->click();
    finish([&] { return finished; });
    ASSERT_TRUE(finished);
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    EXPECT_TRUE(navigator->top()->objectName().startsWith(QStringLiteral("Welcome")));
}

TEST_F(SyncScreenTest, TheFirstSyncSeedsTheOrderNumberingOnceAndUploadOnlyDownloadsNothing)
{
    run(open(SyncScreenMode{.isFirstSync = true}));
    EXPECT_EQ(rowCount(QStringLiteral("recordTable")), 1);

    // Forgets the requests of the first sync; otherwise its menu download would be counted against
    // the upload-only run below.
    backOffice.server().clearRecords();
    SyncScreen* upload = open(SyncScreenMode{.isUpSyncOnly = true});
    run(upload);
    EXPECT_TRUE(upload->lastOutcome().ok);
    EXPECT_EQ(backOffice.count("GET", SampleStore::kMenu), 0);
    EXPECT_EQ(navigator->top()->objectName(), QStringLiteral("CashUpScreen"));
    // Still the single row from the first sync: the later run did not seed the numbering again.
    EXPECT_EQ(rowCount(QStringLiteral("recordTable")), 1);
}

TEST_F(SyncScreenTest, TheHubButtonOpensAFullSync)
{
    auto* hub = new SyncPage;
    navigator->push(hub, QStringLiteral("SyncPage"));
    // Gives the layout a chance to run; the width check and the centre point below need the
    // button's real size.
    QApplication::processEvents();
    QWidget* button = hub->findChild<QWidget*>(QStringLiteral("syncDeviceButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->width(), 96);
    const QPoint centre = button->rect().center();
    // The button is looked up as a plain QWidget, which has no click(), so a press and release
    // pair is sent to it directly. In the release the held buttons are NoButton, since Qt reports
    // the state after the event.
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    auto* screen = qobject_cast<SyncScreen*>(navigator->top());
    ASSERT_NE(screen, nullptr);
    // A full sync is the mode with none of its four flags set, the same value open() passes by
    // default.
    EXPECT_FALSE(screen->mode().isMenuSync || screen->mode().isLogout || screen->mode().isUpSyncOnly ||
                 screen->mode().isFirstSync);
}

// An upload that leaves orders the back office has not accepted.
class LeavesOrders : public UpSync {
public:
    QCoro::Task<> run(QWidget*, SyncController&) override
    {
        ++runs;
        throw UnsentOrdersError(2);
        // Never reached, but the keyword makes this function a coroutine: the exception is kept in
        // the task and comes out where the task is awaited, not at the call.
        co_return;
    }
    int runs = 0;
};

// Returns the first visible button with exactly this text, or null. Null while the dialog is not
// up yet lets the test poll with it in waitUntil().
QAbstractButton* buttonLabelled(QWidget* window, const QString& text)
{
    for (auto* b : window->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

TEST_F(SyncScreenTest, WithOrdersLeftUnsentALogoutOrCashUpSaysHowManyAndAsksFirst)
{
    struct Case {
        SyncScreenMode mode;
        const char* goOn;
        const char* landsOn;
    };
    const Case cases[] = {
        {SyncScreenMode{.isLogout = true}, "Log out anyway", "LoginScreen"},
        {SyncScreenMode{.isUpSyncOnly = true}, "Go to cash up anyway", "CashUpScreen"},
    };
    for (const Case& c : cases) {
        UpSync::install(std::make_unique<LeavesOrders>());
        SyncScreen* screen = open(c.mode);
        // run() would not do here: the coroutine stops at the question and cannot finish until a
        // button is clicked.
        auto first = test::start(screen->apiCall());
        ASSERT_TRUE(test::waitUntil([&] { return buttonLabelled(window.get(), QStringLiteral("Cancel")) != nullptr; })) << c.goOn;
        auto* text = window->findChild<QLabel*>(QStringLiteral("unsentOrdersText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().startsWith(QLatin1String("2 order(s) could not be uploaded")));
        buttonLabelled(window.get(), QStringLiteral("Cancel"))->click();
        finish([&] { return first.done(); });
        // Cancelled: the failed state says how many; nothing went on.
        EXPECT_FALSE(screen->lastOutcome().ok);
        EXPECT_EQ(SyncController::shared().failureText.get(), "2 finished order(s) could not be uploaded");
        EXPECT_EQ(navigator->top(), screen);

        // The same screen runs again after the cancel. The uploader throws again, so the question
        // returns, and this time the other button is taken.
        auto second = test::start(screen->apiCall());
        ASSERT_TRUE(test::waitUntil([&] { return buttonLabelled(window.get(), QLatin1String(c.goOn)) != nullptr; }));
        buttonLabelled(window.get(), QLatin1String(c.goOn))->click();
        finish([&] { return second.done(); });
        EXPECT_EQ(navigator->top()->objectName(), QLatin1String(c.landsOn)) << c.goOn;
    }
    // The installed uploader is shared by the whole process, so it is taken out before another
    // test runs a sync.
    UpSync::install(nullptr);
}

}  // namespace
