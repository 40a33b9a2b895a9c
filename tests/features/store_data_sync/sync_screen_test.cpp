// The sync screen: a full sync ends on the employee sign-in screen; a failed one stays on its
// failed state with a retry that can succeed; the hub's button opens a full sync.
#include "features/lock/idle_lock_service.h"
#include "features/store_data_sync/sync_fixture.h"

#include <map>

#include "core/navigation/navigator.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "data/reset/app_reset_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/store_data_sync/sync_controller.h"
#include "features/store_data_sync/sync_page.h"
#include "features/store_data_sync/sync_screen.h"
#include "features/store_data_sync/up_sync.h"
#include "features/tables/customer_request_service.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabrune;
using tabrune::test::BackOfficeStandIn;
using tabrune::test::SampleStore;

namespace {

class SyncScreenTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        window = tabrune::test::navigatorWindow(navigator);
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
    }
    void TearDown() override
    {
        // The window and the screens in it go first, while the sync state, the cart and the base
        // fixture's parts they work with still exist.
        window.reset();
        SyncFixture::TearDown();
    }

    // The sync screens' services as the start builds them, with the fixture's sync state and
    // cart; the screens wait for the test to run them unless `startsByItself`.
    SyncServices syncServices(bool startsByItself = false)
    {
        SyncServices services;
        // These are bare pointers to fixture members. Services not set here keep their defaults; a
        // test that needs another one, such as idleLock or storeRequestTypes, sets it on the
        // returned copy.
        services.controller = &syncState;
        services.cart = &cart;
        services.startsByItself = startsByItself;
        return services;
    }

    // The navigator takes the screen over. The pointer is good only while the screen exists, so a
    // test whose run replaces the screen has to hold it in a QPointer.
    SyncScreen* open(SyncScreenMode mode = {})
    {
        auto* screen = new SyncScreen(mode, syncServices());
        navigator->push(screen, QStringLiteral("SyncScreen"));
        return screen;
    }

    // ASSERT_TRUE leaves only this helper: a hung run is recorded as a failure, but the calling
    // test goes on to its next line.
    void run(SyncScreen* screen)
    {
        auto started = test::start(screen->apiCall());
        finish([&] { return started.done(); });
        ASSERT_TRUE(started.done());
    }

    // False means hidden or not there at all. isVisible also needs the parents to be shown, which
    // is why SetUp shows the window.
    bool visible(SyncScreen* screen, const char* name)
    {
        auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    }

    SyncController syncState;  // the sync runs' state, as the start builds it
    MenuListController cart;    // the cart and menu controller, as the start builds it
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

TEST_F(SyncScreenTest, AFullSyncEndsOnTheEmployeeSignInScreen)
{
    // Set beforehand so that the run has something to clear; otherwise the check of
    // menuSyncPending below would pass without the sync doing anything.
    QCoro::waitFor(syncState.markMenuSyncPending());
    SyncScreen* screen = open();
    run(screen);
    EXPECT_TRUE(screen->lastOutcome().ok) << screen->lastOutcome().error.toStdString();
    EXPECT_FALSE(syncState.isSyncing.get());
    EXPECT_FALSE(syncState.menuSyncPending.get());
    EXPECT_TRUE(navigator->top()->objectName().startsWith(QStringLiteral("Welcome"))) << navigator->top()->objectName().toStdString();
    // The text of the last stage stays after the run; it is not blanked at the end.
    EXPECT_EQ(syncState.statusText.get(), QStringLiteral("Fetching customers & vouchers..."));
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    // The order screens' copies follow the new tables.
    EXPECT_TRUE(cart.restaurantDetail.get().posAllowedThirdPartyDeliveryProvider);
    EXPECT_EQ(cart.currencySymbol.get(), QStringLiteral("€"));
}

TEST_F(SyncScreenTest, AFailedSyncShowsItsFailedStateAndARetryThatSucceeds)
{
    // Only the menu call fails; the other calls still get the sample store's answers. The failed
    // text must therefore name the menu, and no item rows may be left.
    backOffice.answer("GET", SampleStore::kMenu, BackOfficeStandIn::serverError(500, "menu service down"));
    SyncScreen* screen = open();
    run(screen);
    EXPECT_FALSE(screen->lastOutcome().ok);
    EXPECT_EQ(navigator->top(), screen);  // no sign-in screen, no "Sync complete!"
    EXPECT_TRUE(visible(screen, "syncFailed"));
    EXPECT_FALSE(visible(screen, "syncComplete"));
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("syncFailedText"))->text().contains(QStringLiteral("Menu")));
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 0);

    // Serving the store again puts the good menu answer back in place of the 500.
    store.serve(backOffice);
    bool finished = false;
    // The retry is started by the button, so the test has no task to ask whether it is done; the
    // signal is what tells.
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

    // The first sync has already fetched the menu once. Without forgetting those calls, the count
    // of 0 below could not hold.
    backOffice.server().clearRecords();
    SyncScreen* upload = open(SyncScreenMode{.isUpSyncOnly = true});
    run(upload);
    EXPECT_TRUE(upload->lastOutcome().ok);
    EXPECT_EQ(backOffice.count("GET", SampleStore::kMenu), 0);
    EXPECT_EQ(navigator->top()->objectName(), QStringLiteral("CashUpScreen"));
    // Still the one row from the first sync: the upload run adds no second one.
    EXPECT_EQ(rowCount(QStringLiteral("recordTable")), 1);
}

TEST_F(SyncScreenTest, AFailedStaffListStaysOnTheFailedStateInsteadOfOpeningTheSignIn)
{
    backOffice.answer("GET", SampleStore::kEmployees, BackOfficeStandIn::serverError(500, "staff service down"));
    SyncScreen* screen = open();
    run(screen);
    EXPECT_FALSE(screen->lastOutcome().ok);
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_TRUE(visible(screen, "syncFailed"));
    // A failed staff list is reported with the restaurant detail's text, compared letter by
    // letter, so a change of wording has to be made here as well.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("syncFailedText"))->text(),
              QStringLiteral("Restaurent Detail Not Found"));
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("restaurent_List")), 0);
}

TEST_F(SyncScreenTest, ContinueIsOfferedOnlyToATillThatCanBeUsedWithoutTheSync)
{
    struct Case {
        const char* name;
        bool storeFirst;  // a sync succeeded before
        SyncScreenMode mode;
        bool canContinue;
    };
    // Two things must hold together: an earlier sync that succeeded, and a run that is not a first
    // sync. The third case has the data and still may not continue, because its mode is
    // isFirstSync.
    const std::vector<Case> cases = {
        {"failed first sync", false, SyncScreenMode{.isFirstSync = true}, false},
        {"failed full sync of a till without a menu", false, SyncScreenMode{}, false},
        {"failed first sync of a till with data", true, SyncScreenMode{.isFirstSync = true}, false},
        {"failed full sync of a till with its menu and staff", true, SyncScreenMode{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no rows and good answers; the case before left its failing menu
        // answer in place, and perhaps a full store.
        emptyDatabase();
        store.serve(backOffice);
        if (c.storeFirst)
            run(open());
        backOffice.answer("GET", SampleStore::kMenu, BackOfficeStandIn::serverError(500, "menu service down"));
        SyncScreen* screen = open(c.mode);
        run(screen);
        ASSERT_FALSE(screen->lastOutcome().ok);
        EXPECT_TRUE(visible(screen, "syncFailed"));
        EXPECT_EQ(screen->canContinue(), c.canContinue);
        auto* button = screen->findChild<QPushButton*>(QStringLiteral("syncContinue"));
        EXPECT_EQ(button->isVisible(), c.canContinue);
        // click() also works on a hidden button, so in the cases without Continue this checks that
        // nothing happens even if it is triggered.
        button->click();
        EXPECT_EQ(navigator->top() != screen, c.canContinue);
        while (navigator->depth() > 1)
            navigator->pop();
    }
}

TEST_F(SyncScreenTest, OfflineAFirstSyncStaysOnItsFailedStateAndATillWithDataGoesOn)
{
    const QString offline =
        QStringLiteral("Sync needs Online. Check the network, or turn Online on in Store Info → Network.");
    // Runs while the till is still online, because the second case needs stored data to go on
    // with.
    run(open());  // the store's data, for the second case
    ASSERT_GT(rowCount(QStringLiteral("itemTable")), 0);
    // A gate that already exists is used again; one is registered only when there is none.
    NetworkGate* gate = NetworkGate::instance() ? NetworkGate::instance() : registerGate();
    gate->manualOnline.set(false);
    for (const bool firstSync : {true, false}) {
        SCOPED_TRACE(firstSync ? "first sync" : "full sync");
        auto* screen = new SyncScreen(SyncScreenMode{.isFirstSync = firstSync}, syncServices(true));
        bool finished = false;
        // Connected before the push, since this screen starts its run by itself and a signal sent
        // before the connection would be lost.
        QObject::connect(screen, &SyncScreen::runFinished, screen, [&] { finished = true; });
        navigator->push(screen, QStringLiteral("SyncScreen"));
        ASSERT_TRUE(test::waitUntil([&] { return finished; }));
        if (firstSync) {
            EXPECT_EQ(navigator->top(), screen);
            EXPECT_TRUE(visible(screen, "syncFailed"));
            EXPECT_FALSE(visible(screen, "syncContinue"));
            EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("syncFailedText"))->text(), offline);
        } else {
            // The same offline state ends differently here: a till with data opens the sign-in
            // instead of staying on the failed state.
            EXPECT_TRUE(navigator->top()->objectName().startsWith(QStringLiteral("Welcome")));
        }
        while (navigator->depth() > 1)
            navigator->pop();
    }
}

// A run holds the till's idle lock while it lasts, so the till does not lock in the middle of a
// sync; the hold goes when the run ends.
TEST_F(SyncScreenTest, ARunHoldsTheIdleLockWhileItLasts)
{
    IdleLockService idleLock;
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu update" : "full sync");
        SyncServices services = syncServices();
        services.idleLock = &idleLock;
        auto* screen = new SyncScreen(SyncScreenMode{.isMenuSync = menu}, services);
        navigator->push(screen, QStringLiteral("SyncScreen"));
        auto started = test::start(menu ? screen->menuUpdate() : screen->apiCall());
        // Read before any events are processed, so the run has to take its hold before it first
        // waits for something.
        EXPECT_EQ(idleLock.holdCount(), 1);
        finish([&] { return started.done(); });
        ASSERT_TRUE(started.done());
        EXPECT_EQ(idleLock.holdCount(), 0);
        while (navigator->depth() > 1)
            navigator->pop();
    }
}

TEST_F(SyncScreenTest, BothRunsStoreTheKindsOfTableRequestAfterTheMenu)
{
    backOffice.answer("GET", "/pos/v1/customer-request/types",
                      BackOfficeStandIn::envelope(nlohmann::ordered_json::array(
                          {{{"key", "CLEAN_TABLE"}, {"label", "Clean Table"}, {"icon", "broom"}},
                           {{"key", "CALL_CAPTAIN"}, {"label", "Call Captain"}, {"icon", "bell"}}})));
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu update" : "full sync");
        // A new service for each pass, so the two types found in requestTypes were loaded by this
        // pass and not by the one before.
        CustomerRequestService requests;
        SyncServices services = syncServices();
        services.storeRequestTypes = [&requests](QWidget* screen) { return requests.fetchAndStoreTypes(screen); };
        auto* screen = new SyncScreen(SyncScreenMode{.isMenuSync = menu}, services);
        navigator->push(screen, QStringLiteral("SyncScreen"));
        const int asked = backOffice.count("GET", "/pos/v1/customer-request/types");
        auto started = test::start(menu ? screen->menuUpdate() : screen->apiCall());
        finish([&] { return started.done(); });
        ASSERT_TRUE(started.done());
        EXPECT_EQ(backOffice.count("GET", "/pos/v1/customer-request/types"), asked + 1);
        EXPECT_EQ(rowCount(QStringLiteral("CustomerRequestTypes")), 2);
        ASSERT_EQ(requests.requestTypes.get().size(), 2);
        EXPECT_EQ(requests.requestTypes.get().front().label, QStringLiteral("Clean Table"));
        while (navigator->depth() > 1)
            navigator->pop();
        // Emptied so that the two rows of the menu update are its own and not left from the full
        // sync.
        emptyDatabase();
    }
}

TEST_F(SyncScreenTest, TheHubButtonOpensAFullSync)
{
    auto* hub = new SyncPage(syncServices());
    navigator->push(hub, QStringLiteral("SyncPage"));
    // Lets the layout settle, so that the button has its real width and centre.
    QApplication::processEvents();
    QWidget* button = hub->findChild<QWidget*>(QStringLiteral("syncDeviceButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->width(), 96);
    const QPoint centre = button->rect().center();
    // The button is looked up as a plain QWidget, which has no click(), so a left press and
    // release at its centre are sent by hand. sendEvent delivers at once, so the new screen can be
    // read directly afterwards.
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    auto* screen = qobject_cast<SyncScreen*>(navigator->top());
    ASSERT_NE(screen, nullptr);
    // A full sync is the mode with none of these four flags set.
    EXPECT_FALSE(screen->mode().isMenuSync || screen->mode().isLogout || screen->mode().isUpSyncOnly ||
                 screen->mode().isFirstSync);
}

TEST_F(SyncScreenTest, TheDeviceRemovedAtAnyStepOfTheFirstSyncResetsTheTillAndTheSyncStops)
{
    // The back office answers errorCode "100" (the device was removed) to one call of the
    // first sync: the till is reset and the brand-code screen replaces the sync screen while
    // the other calls are still on their way. The sync stops there: no call uses the closed
    // screen and nothing is written into the emptied tables.
    // How many calls the back office had received when the reset was done.
    // Calls of the sync's other steps that were already on their way may still reach the
    // stand-in after the reset; none may start after it.
    std::optional<qsizetype> callsAtReset;
    // Requests still running when the reset ended. They had been started before it, so their later
    // arrival is allowed.
    qsizetype onTheirWayAtReset = 0;
    NetworkingManager::Screens screens;
    screens.fullReset = [&]() -> QCoro::Task<QString> {
        const ResetOutcome outcome = co_await AppResetService::fullReset();
        (void)outcome;
        // Both numbers are taken after the reset has finished, so calls that arrive while it is
        // still running are not counted against the sync.
        callsAtReset = backOffice.requests().size();
        onTheirWayAtReset = AttemptLoop::running();
        co_return QString();
    };
    AppResetService::Neighbours resetNeighbours;
    // The reset gets the means to stop a running sync; without it the other steps could go on
    // asking and writing into the emptied tables.
    resetNeighbours.stopSyncs = &sync::DownSync::stopRunning;
    // A named object rather than a temporary, so the link lasts through all the steps below.
    const AppResetService::Link resetLink(resetNeighbours);
    screens.showBrandCodeScreen = [this] {
        auto* brand = new QWidget;
        brand->setObjectName(QStringLiteral("BrandCodeScreen"));
        // Clears the stack, so the sync screen is removed while its own run has not ended yet.
        navigator->pushAndClear(brand, QStringLiteral("BrandCodeScreen"));
    };
    const NetworkingManager::ScreensLink link(screens);
    struct Step {
        const char* method;
        const char* path;
    };
    const std::vector<Step> steps = {
        {"GET", SampleStore::kRestaurantDetail}, {"GET", SampleStore::kEmployees},     {"GET", SampleStore::kMenuBuilder},
        {"GET", SampleStore::kMenu},             {"GET", SampleStore::kCourses},       {"GET", SampleStore::kFloors},
        {"GET", SampleStore::kIsdCodes},         {"GET", SampleStore::kTokenPrefixes}, {"GET", SampleStore::kProviders},
        {"GET", SampleStore::kProviderMenus},    {"GET", SampleStore::kPrinters},      {"GET", SampleStore::kComplementaryHeads},
        {"GET", SampleStore::kDietary},          {"GET", SampleStore::kSurcharges},    {"GET", SampleStore::kPaymentModes},
        {"GET", SampleStore::kCoupons},          {"POST", SampleStore::kCustomers},    {"POST", SampleStore::kAddresses},
    };
    int removedSeen = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        // The step before ended in a reset that emptied the session's token, so the till has to
        // sign in again for each step.
        signInFully();
        emptyDatabase();
        store.serve(backOffice);
        backOffice.server().clearRecords();
        callsAtReset.reset();
        onTheirWayAtReset = 0;
        backOffice.answer(step.method, step.path, BackOfficeStandIn::deviceRemoved("This device was removed"));
        navigator->pushAndClear(new QWidget, QStringLiteral("home"));
        // A QPointer, because the run is expected to end with this screen deleted; it turns null
        // then and can be checked.
        QPointer<SyncScreen> screen = open(SyncScreenMode{.isFirstSync = true});
        auto started = test::start(screen->apiCall());
        finish([&] { return started.done(); });
        ASSERT_TRUE(started.done());
        // Late requests have to come to an end before they are counted; a count taken earlier
        // could miss a call started after the reset.
        test::waitUntil([] { return AttemptLoop::running() == 0; }, 3000);
        // Screens removed with deleteLater are deleted only when this event is handled. Without it
        // the screen could still exist at the isNull check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (backOffice.count(step.method, step.path) == 0)
            continue;  // not asked in this store (a gate kept it closed)
        ++removedSeen;
        EXPECT_EQ(navigator->top()->objectName(), QStringLiteral("BrandCodeScreen"));
        EXPECT_TRUE(screen.isNull());
        ASSERT_TRUE(callsAtReset.has_value());
        // With 5 calls received and 2 running at the reset, up to 7 are accepted; an eighth must
        // have been started afterwards.
        EXPECT_LE(backOffice.requests().size(), *callsAtReset + onTheirWayAtReset);  // no call after the reset
        // Above all, the step that met the removal asks for nothing more of its own.
        const std::map<std::string, const char*> nextCallOfTheStep = {
            {SampleStore::kMenuBuilder, SampleStore::kMenu},
            {SampleStore::kMenu, SampleStore::kCourses},
            {SampleStore::kProviders, SampleStore::kProviderMenus},
        };
        // Some steps make two calls one after the other. If the menu builder's call meets the
        // removal, no request for the menu may show up from index callsAtReset on. This is
        // stricter than the total above, which a forbidden call could still fit into.
        if (const auto next = nextCallOfTheStep.find(step.path); next != nextCallOfTheStep.end()) {
            const auto all = backOffice.requests();
            for (qsizetype i = *callsAtReset; i < all.size(); ++i)
                EXPECT_NE(all[i].path, QByteArray(next->second));
        }
        EXPECT_TRUE(Session::instance().authToken.isEmpty());
        for (const char* table : {"itemTable", "restaurent_Detail", "table_List", "PrinterTable", "recordTable"})
            EXPECT_EQ(rowCount(QString::fromLatin1(table)), 0) << table;
    }
    // Steps that were not asked are skipped above, so without this minimum the test could pass
    // having checked nothing. At most 2 of the 18 steps may be skipped.
    EXPECT_GE(removedSeen, 16);
}

// An upload that leaves orders the back office has not accepted.
class LeavesOrders : public UpSync {
public:
    QCoro::Task<> run(QWidget*, SyncController&) override
    {
        ++runs;
        throw UnsentOrdersError(2);
        // Never reached, but it makes this function a coroutine: the exception is kept in the task
        // and comes out where the task is awaited, not at the call itself.
        co_return;
    }
    int runs = 0;
};

// Null while no visible button has exactly this text, which lets the tests use it as the condition
// to wait for a dialog.
QAbstractButton* buttonLabelled(QWidget* window, const QString& text)
{
    for (auto* b : window->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// On a phone half of the dialog cannot hold "Go to cash up anyway" on one line: it takes two,
// whole; "Cancel" beside it stays one line.
TEST_F(SyncScreenTest, OnAPhoneTheUnsentOrdersDialogShowsItsButtonsWhole)
{
    for (const QSize size : {QSize(1280, 720), QSize(400, 860)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QApplication::processEvents();
        QPointer<DialogRoute> route(SyncScreen::openUnsentOrdersDialog(navigator->top(), 2, false, 1));
        // Several rounds, because laying out the dialog can post further events before the button
        // texts have their final lines.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto* goOn = qobject_cast<FilledButton*>(buttonLabelled(window.get(), QStringLiteral("Go to cash up anyway")));
        auto* cancel = qobject_cast<FilledButton*>(buttonLabelled(window.get(), QStringLiteral("Cancel")));
        ASSERT_NE(goOn, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(goOn->shownText().contains(QString::fromUtf8("…"))) << goOn->shownText().toStdString();
        // A line break may only take the place of a blank: joined again, the lines must give the
        // full label, with nothing cut off.
        EXPECT_EQ(goOn->shownText().split('\n').join(' '), goOn->text());
        // At 1280 wide the label stays on one line; at 400 it must break.
        EXPECT_EQ(goOn->shownText().contains('\n'), size.width() < 600);
        EXPECT_EQ(cancel->shownText(), QStringLiteral("Cancel"));
        EXPECT_EQ(goOn->height(), cancel->height());
        ASSERT_TRUE(DialogRoute::popTop(window.get()));
        // The closed dialog is really deleted before the next size, so its buttons cannot be found
        // in place of the new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
        // A fresh upload for each case; install takes it over. Both runs of the case meet the same
        // two unsent orders.
        UpSync::install(std::make_unique<LeavesOrders>());
        SyncScreen* screen = open(c.mode);
        // Started without run(), because the run waits for an answer to the dialog and cannot end
        // before the test has clicked a button.
        auto first = test::start(screen->apiCall());
        ASSERT_TRUE(test::waitUntil([&] { return buttonLabelled(window.get(), QStringLiteral("Cancel")) != nullptr; })) << c.goOn;
        auto* text = window->findChild<QLabel*>(QStringLiteral("unsentOrdersText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text().startsWith(QLatin1String("2 order(s) could not be uploaded")));
        buttonLabelled(window.get(), QStringLiteral("Cancel"))->click();
        finish([&] { return first.done(); });
        // Cancelled: the failed state says how many; nothing went on.
        EXPECT_FALSE(screen->lastOutcome().ok);
        EXPECT_EQ(syncState.failureText.get(), "2 finished order(s) could not be uploaded");
        EXPECT_EQ(navigator->top(), screen);

        // The same screen runs again after the cancel. The upload fails as before and the question
        // comes back, so the other answer can be given.
        auto second = test::start(screen->apiCall());
        ASSERT_TRUE(test::waitUntil([&] { return buttonLabelled(window.get(), QLatin1String(c.goOn)) != nullptr; }));
        buttonLabelled(window.get(), QLatin1String(c.goOn))->click();
        finish([&] { return second.done(); });
        EXPECT_EQ(navigator->top()->objectName(), QLatin1String(c.landsOn)) << c.goOn;
    }
    // The installed upload is not part of the fixture and would stay for the tests that follow, so
    // it is taken out again.
    UpSync::install(nullptr);
}

}  // namespace
