#include "data/data_fixture.h"

#include "start/app_entry.h"
#include "start/app_services.h"
#include "start/gate_menu_refresh.h"
#include "shared/ui/app_color.h"
#include "shared/ui/toasts.h"
#include "core/config/client_config.h"
#include "core/lifecycle/app_view_controller.h"
#include "core/lifecycle/worker_starter.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "core/network/connectivity_service.h"
#include "data/api/back_office_api.h"
#include "data/repositories/server_repositories.h"
#include "data/reset/app_reset_service.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/sync_json_log.h"
#include "data/sync/realtime_event_service.h"
#include "data/sync/reconnect_catch_up.h"
#include "domain/entities/print/print_job.h"
#include "features/order_sync/cart_loader_service.h"
#include "features/kds/kds_display_port.h"
#include "features/kds/kds_order_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/history/history_screen.h"
#include "features/order_entry/order_entry_services.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "features/store_data_sync/sync_controller.h"
#include "features/store_data_sync/sync_page.h"
#include "features/store_data_sync/sync_screen.h"
#include "features/tables/table_controller.h"
#include "features/till_sync/master_pos.h"
#include "start/order_screen_wiring.h"
#include "start/entry_services.h"
#include "support/installed_cart.h"
#include "support/report_capture.h"
#include "features/access/drawer_access.h"
#include "features/navigation/network_mode_toggle.h"
#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/loopback_edition.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {


// The start order as the till runs it, step by step (the areas not present add no step).
const QStringList kStartOrder = {
    "bindings",         "database",       "frameworkErrorHook", "platformErrorHook",     "orientation",
    "systemUiMode",     "wakeLock",       "pushAndCrashReports", "settingsWarmUp",       "sessionLoad",
    "databaseOpen",     "appVersion",       "settingsChangeHook", "connectivity",   "clientConfig",          "networkGate",
    "neverPlacedOrderSweep", "rootView",  "workers",            "reconnectCatchUp",      "historyTexts",
    "idleLock",
};

// Gives a test an open 1280 by 720 window with no start run yet, so stored state can be prepared
// before runEntry. Tests that never call runEntry use the same surroundings for a single part of
// the start.
class Entry : public DataFixture {
protected:
    void SetUp() override
    {
        // The base is set up first here and taken down last in TearDown, so the entry's services
        // live entirely within the time of what the base provides.
        DataFixture::SetUp();
        test::freshEntryServices(backOffice.baseUrl());
        // A start sends requests that a test may not care about. The fallback answers those with
        // an empty object in the usual envelope, so a test scripts only the paths it is about.
        backOffice.server().setFallback(test::BackOfficeStandIn::envelope(Json::object()));
        view = std::make_unique<AppViewController>(1280, 720, engine::EngineProject{});
        view->view()->show();
    }
    void TearDown() override
    {
        // The view goes before the services, because its screens hold on to them. A test that has
        // already released the view arrives here with a null pointer, and resetting that does
        // nothing.
        view.reset();
        // What the view's end posted (deleteLater of its pages) is delivered before the reset.
        ASSERT_TRUE(test::drainPosted());
        // Qt leaves deferred deletes queued when events are merely processed outside a running
        // loop, so they are asked for by type; the null receiver means those of all objects.
        // Without this, pages could be destroyed after the services they point to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::endEntryServices();
        DataFixture::TearDown();
    }

    // Looked up afresh at each call and not kept, so it stays right when a test replaces the view.
    // It needs a live view: after view.reset() it must not be called.
    Navigator* nav() { return view->view()->findChild<Navigator*>(); }
    // An empty stack gives an empty name, so a comparison then fails as an ordinary expectation
    // instead of reading through a null pointer.
    QString topName() { return nav()->top() ? nav()->top()->objectName() : QString(); }
    // The start's first page is not a screen on the stack: the RootView is on top and carries the
    // page inside it. topName() therefore says "MyApp" while this says "BrandCodeScreen". With
    // another widget on top, or no page yet, the result is empty, which lets it be polled in
    // waitUntil.
    QString startPageName()
    {
        auto* root = qobject_cast<RootView*>(nav()->top());
        return root && root->page() ? root->page()->objectName() : QString();
    }
    // Blocks the test while an event loop runs, until the start's coroutine ends. True means the
    // start went through, false that a step failed and the start stopped there.
    bool runEntry() { return QCoro::waitFor(AppEntry::instance().run(view.get())); }

    // Owned here so that a test can play the closing of the window by resetting it.
    std::unique_ptr<AppViewController> view;
};

// Counts in static members because the starter creates the object itself and the test has no
// instance to ask beforehand. The counts outlive a test, so they are set to zero before use.
// Creation and start are counted apart, to tell a second object from a second start of the same
// one.
struct FakeWorker {
    static inline int created = 0;
    static inline int started = 0;
    FakeWorker() { ++created; }
    QCoro::Task<> start()
    {
        ++started;
        co_return;
    }
};

// Its start is a plain function that throws in the call itself, where FakeWorker's is a coroutine.
// The starter has to take both kinds.
struct FailingWorker {
    void start() { throw std::runtime_error("cannot start"); }
};

}  // namespace

// The screens' routes a start registers capture its services: when those go, the routes go
// with them, so a flow still running builds no screen on what is gone (a home screen on the
// table controller of an ended start).
TEST_F(Entry, TheRoutesOfAStartGoWithItsServices)
{
    // A control for the second half: the route must exist after the start, or its absence at the
    // end would prove nothing.
    ASSERT_TRUE(runEntry());
    EXPECT_TRUE(RouteRegistry::has(routes::home));
    // The same order as in the fixture's teardown: view, posted events, deferred deletes, and only
    // then the entry's services.
    view.reset();
    ASSERT_TRUE(test::drainPosted());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppEntry::instance().resetForTests();
    EXPECT_FALSE(RouteRegistry::has(routes::home));
    // Asking for a route that is not registered gives a null pointer and no exception, so a caller
    // has to check what it gets.
    EXPECT_EQ(RouteRegistry::create(routes::home), nullptr);
    // A route set empty is no route.
    RouteRegistry::setFactory(routes::home, nullptr);
    EXPECT_FALSE(RouteRegistry::has(routes::home));
}

TEST_F(Entry, RunsTheStartOrderInItsFixedOrderAndShowsTheBrandCodeScreenFirst)
{
    ASSERT_TRUE(runEntry());
    // The whole list is compared, so a step that is added, dropped or moved fails here. A new step
    // needs its name put at the matching place in kStartOrder.
    EXPECT_EQ(AppEntry::instance().trace(), kStartOrder);
    EXPECT_EQ(topName(), QStringLiteral("MyApp"));
    EXPECT_EQ(AppUrl::baseLive, backOffice.baseUrl());
    EXPECT_EQ(AppColor::mainColor().rgb(), qRgb(0x1F, 0x4E, 0x79));  // the edition's colour
    EXPECT_NE(NetworkGate::instance(), nullptr);
    // The first start of the program under a loaded machine may take a while: the bound is generous.
    ASSERT_TRUE(test::waitUntil([&] { return startPageName() == QLatin1String("BrandCodeScreen"); }, 20000));
    // once the first screen is up, the order history's texts are set ahead, face by face
    EXPECT_TRUE(test::waitUntil([] { return history::historyTextsDrawn(); }));
}

// A machine set to another language still shows the till's numbers and dates in English (United
// States): the screens built on the view, and the dialogs of their own, read "1.50", not "1,50".
TEST_F(Entry, TheScreensSpeakEnglishWhateverTheMachinesLanguage)
{
    // Default construction copies the present default locale, which is process-wide and has to be
    // put back for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The view made in SetUp was built before German became the default. Only one built afterwards
    // shows that the start overrides the machine's language.
    view = std::make_unique<AppViewController>(1280, 720, engine::EngineProject{});
    view->view()->show();
    ASSERT_TRUE(runEntry());
    // Two ways to a locale are tried: a child widget inherits from its parent, here the navigator,
    // while a widget without a parent takes the application's default. Setting only one of them in
    // the start would leave the other box at "1,50". The spin box shows two decimals by default,
    // so 1.5 reads "1.50".
    auto* onScreen = new QDoubleSpinBox(nav());
    onScreen->setValue(1.5);
    QDoubleSpinBox ownWindow;
    ownWindow.setValue(1.5);
    // The texts are copied while the start's locale is still the default; once the old one is
    // back, the parentless box could read differently.
    const QString onScreenText = onScreen->text();
    const QString ownWindowText = ownWindow.text();
    const QString defaultName = QLocale().name();
    QLocale::setDefault(before);
    EXPECT_EQ(onScreenText, QStringLiteral("1.50"));
    EXPECT_EQ(ownWindowText, QStringLiteral("1.50"));
    EXPECT_EQ(defaultName, QStringLiteral("en_US"));
}

// Closing the window releases the view controller; an order started but never placed goes with
// it (as leaving the order screen drops it), a placed one stays for the next start.
TEST_F(Entry, ClosingTheWindowRemovesAnOrderThatWasNeverPlaced)
{
    ASSERT_TRUE(runEntry());
    // An assertion inside the lambda returns from the lambda only, so a failed statement marks the
    // test as failed but the lines after it still run.
    auto exec = [](const char* sql) {
        auto done = QCoro::waitFor(DatabaseHelper::instance().execute(QString::fromLatin1(sql)));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    };
    // The two orders have identical headers, status 'Accepted' included, so nothing in OrderTable
    // tells the placed one from the other. The difference lies in their item lines.
    for (const char* id : {"cart-1", "placed-1"})
        exec(QStringLiteral("INSERT INTO OrderTable (orderId, orderStatus, orderType, sno) VALUES ('%1', 'Accepted', 'DineIn', 1)")
                 .arg(QLatin1String(id)).toLatin1().constData());
    // An empty punchAt marks a line never sent off. All lines of cart-1 are like that, so the
    // order goes; the line of placed-1 carries a time in punchAt, so that order stays.
    exec("INSERT INTO OrderItemTable (orderId, localItemId, itemTitle, quantity, itemPrice, punchAt, itemSequenceNo, deleteFlag) "
         "VALUES ('cart-1', 'c1', 'Flat White', 1, 4.8, '', 0, 'false')");
    exec("INSERT INTO OrderItemTable (orderId, localItemId, itemTitle, quantity, itemPrice, punchAt, itemSequenceNo, deleteFlag) "
         "VALUES ('placed-1', 'p1', 'Flat White', 1, 4.8, '1700000000000', 0, 'false')");

    view.reset();  // what the host does when the window closes

    // Nothing is awaited between the reset and this count, so the removal has to be done, or at
    // least queued ahead of this read, when the controller's destructor returns. Both tables are
    // checked, since a header removed without its lines would leave orphans.
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 1);
    auto left = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT orderId FROM OrderItemTable")));
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().value(QStringLiteral("orderId")).toString(), QStringLiteral("placed-1"));
}

TEST_F(Entry, ATillThatKnowsItsBrandStartsOnTheSplashScreen)
{
    // Has to be stored before the run, because the first page is chosen from the session. With the
    // brand code set the choice is the splash screen, without it the brand code screen.
    QCoro::waitFor(Session::instance().setBrandCodeSet(true));
    QCoro::waitFor(Session::instance().setBrandUuid(QStringLiteral("brand-1")));
    ASSERT_TRUE(runEntry());
    ASSERT_TRUE(test::waitUntil([&] { return startPageName() == QLatin1String("SplashScreen"); }));
}

TEST_F(Entry, RunningTheEntryTwiceStartsEachWorkerOnce)
{
    ASSERT_TRUE(runEntry());
    // The addresses from the first run are kept so that the second run can be seen to reuse the
    // same objects; a rebuilt gate would strand those who listen to the old one.
    NetworkGate* gate = NetworkGate::instance();
    ConnectivityService* connectivity = AppEntry::instance().connectivity();
    ASSERT_NE(connectivity, nullptr);
    ASSERT_TRUE(runEntry());
    EXPECT_EQ(NetworkGate::instance(), gate);
    EXPECT_EQ(AppEntry::instance().connectivity(), connectivity);
    EXPECT_EQ(ReconnectCatchUp::startCount(), 1);

    // The starter every worker goes through, with the start's slot that holds it.
    FakeWorker::created = FakeWorker::started = 0;
    // The slot is what prevents the repeat: the first call fills it, the second finds it filled
    // and neither creates nor starts anything, so both counts stay at 1.
    std::unique_ptr<FakeWorker> held;
    startPermanentWorker<FakeWorker>(held, QStringLiteral("main.startFake"), ErrorSeverity::recoverable);
    startPermanentWorker<FakeWorker>(held, QStringLiteral("main.startFake"), ErrorSeverity::recoverable);
    EXPECT_EQ(FakeWorker::created, 1);
    EXPECT_EQ(FakeWorker::started, 1);
}

// The catch-up after a long spell without the back office follows the master-till rule's route
// (a slave whose master answers reaches the back office through it), not this till's own link.
TEST_F(Entry, TheReconnectCatchUpFollowsTheRouteOfTheMasterTillRule)
{
    ASSERT_TRUE(runEntry());
    // Reads the stored value again at each call, so that it can serve as the condition of a wait.
    auto cutOff = [] { return QCoro::waitFor(SharedPref::getSharedData(SharedPref::lastOrderDownSyncTimestamp())).value; };
    // Starts from a time other than "0", so that the "0" seen at the end can only come from the
    // catch-up setting the mark back.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("1700000000000")));
    Observable<bool>& route = till_sync::MasterPos::canSyncRx();
    ASSERT_TRUE(NetworkGate::instance()->isOpen.get());  // this till's own link stays up throughout
    // The loss must come first, as it writes the mark that the next statement overwrites. The new
    // mark lies 31 * 60000 = 1,860,000 ms before the test clock's now, and the return of the route
    // is then judged by it.
    route.set(false);
    // The spell began 31 minutes ago (the mark the loss wrote, moved back).
    SharedPref::preferences()->setValue(QLatin1String(ReconnectCatchUp::kOfflineSinceKey), clock.nowMs() - 31 * 60000);
    route.set(true);
    // The full catch-up starts from the beginning.
    ASSERT_TRUE(test::waitUntil([&] { return cutOff() == QLatin1String("0"); }));
}

// An exception leaving the starter would end this test as a failure by itself. What remains to
// check is that the label passed in comes back as the report's reason, which is how a failed
// worker is found in the log.
TEST_F(Entry, AFailingStarterIsReportedAndDoesNotThrow)
{
    std::unique_ptr<FailingWorker> held;
    startPermanentWorker<FailingWorker>(held, QStringLiteral("main.startFailing"), ErrorSeverity::critical);
    bool reported = false;
    for (const QVariant& r : reports())
        reported |= r.toMap().value(QStringLiteral("reason")).toString() == QLatin1String("main.startFailing");
    EXPECT_TRUE(reported);
}

TEST_F(Entry, AFailureBeforeTheFirstScreenShowsTheReasonAndAWayToQuit)
{
    // steps() hands out the list the start would run, and run() accepts a changed one. That way a
    // single step can be made to fail while the names and the order stay those of the real start.
    auto steps = AppEntry::instance().steps(view.get());
    for (auto& step : steps)
        if (step.name == QLatin1String("sessionLoad"))
            step.run = []() -> QCoro::Task<> {
                throw std::runtime_error("The settings could not be read: disk full");
                // Never reached, but needed: its presence makes the lambda a coroutine, so the
                // exception travels inside the task. Without it the lambda would be a plain
                // function that throws at the call, which is a different path.
                co_return;
            };
    EXPECT_FALSE(QCoro::waitFor(AppEntry::instance().run(view.get(), steps)));
    // The trace holds the steps that were completed. sessionLoad failed, so the last entry is the
    // one before it in kStartOrder, and no later step has run.
    EXPECT_EQ(AppEntry::instance().trace().last(), QStringLiteral("settingsWarmUp"));
    ASSERT_EQ(topName(), QStringLiteral("StartFailurePage"));
    auto* reason = nav()->top()->findChild<QLabel*>(QStringLiteral("startFailureReason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->text().contains(QStringLiteral("disk full")));
    auto* quit = nav()->top()->findChild<QPushButton*>(QStringLiteral("startFailureQuit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
    EXPECT_GE(quit->height(), 48);
    bool reported = false;
    for (const QVariant& r : reports())
        reported |= r.toMap().value(QStringLiteral("reason")).toString() == QLatin1String("uncaught-zone");
    EXPECT_TRUE(reported);
}

TEST_F(Entry, DeviceRemovedForTheCurrentTokenWipesTheTillAndShowsTheNotice)
{
    ASSERT_TRUE(runEntry());
    // Emptied after the start and before the sign-in, so that the row counts further down speak
    // only of the rows inserted here.
    emptyDatabase();
    signInFully();
    QCoro::waitFor(Session::instance().setBrandCodeSet(true));
    {
        DbValues order;
        order.set(QStringLiteral("orderId"), DbValue(QStringLiteral("L-1")));
        // The sync mark equals modifiedAt (5 and 5), so this order counts as already sent and the
        // wipe needs no copy of it. The next test leaves the mark out and gets the other outcome.
        order.set(QStringLiteral("orderSyncedAtTimestamp"), DbValue(QStringLiteral("5")));
        order.set(QStringLiteral("modifiedAt"), DbValue(QStringLiteral("5")));
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderTable"), order)).ok());
        records::print::PrintJob::NewJob job;
        job.jobId = QStringLiteral("8b0e8f2a-1c3d-4e5f-9a0b-1c2d3e4f5a6b");
        job.now = records::MicroDateTime::utc(1700000000123000);
        job.printerId = QStringLiteral("P1");
        job.printerIp = QStringLiteral("127.0.0.1");
        job.payload = QByteArray("\x1b\x40", 2);
        job.printType = records::print::PrintType::bot;
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                        QStringLiteral("PrintJobs"), records::print::PrintJob::create(job).toMap()))
                        .ok());
    }
    backOffice.answer("GET", QUrl(AppUrl::GETMENU()).path(QUrl::FullyEncoded).toUtf8(),
                      test::BackOfficeStandIn::deviceRemoved("This device was removed"));
    // The removal is met in the middle of an ordinary request. Its caller gets the fixed
    // session-ended message, while the back office's own text goes to the toast.
    const ApiResponse r = QCoro::waitFor(SyncRepository::fetchMenu(nullptr));
    EXPECT_EQ(r.message, QString::fromLatin1(ApiResponse::kSessionEndedMessage));
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    // The wipe is selective: orders go, but a print job that is still waiting survives.
    EXPECT_EQ(rowCount(QStringLiteral("PrintJobs")), 1);
    // Loaded again from storage, so that the checks below prove the stored session was cleared and
    // not just the copy in memory.
    QCoro::waitFor(Session::instance().load());
    EXPECT_TRUE(Session::instance().authToken.isEmpty());
    EXPECT_FALSE(Session::instance().brandCodeSet);
    EXPECT_EQ(topName(), QStringLiteral("BrandCodeScreen"));
    QWidget* window = view->view()->window();
    EXPECT_EQ(ToastHost::visibleToasts(window), QStringList{QStringLiteral("This device was removed")});
    // A failure: in the error toast's red, and long enough to read (4 s), not a one-second notice.
    auto* toast = window->findChild<QWidget*>(QStringLiteral("toast"));
    ASSERT_NE(toast, nullptr);
    const QImage picture = toast->grab().toImage();
    // Samples one point near the left edge at half height, to read the background and not the
    // text. rgb() gives an opaque value on both sides, so an alpha in the constant plays no part.
    EXPECT_EQ(picture.pixelColor(12, picture.height() / 2).rgb(), QColor::fromRgba(AppColor::errorRed).rgb());
    // Pins the boundary: at 3999 ms the toast is still there, and 1 ms later, at 4000, it is gone.
    // Events are processed after each step so that whatever the clock set off can take effect.
    clock.advance(3999);
    QCoreApplication::processEvents();
    EXPECT_EQ(ToastHost::visibleToasts(window).size(), 1);
    clock.advance(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ToastHost::visibleToasts(window).isEmpty());
}

TEST_F(Entry, DeviceRemovedWithUnsentWorkKeepsACopyAndSaysWhere)
{
    ASSERT_TRUE(runEntry());
    emptyDatabase();
    signInFully();
    DbValues order;
    order.set(QStringLiteral("orderId"), DbValue(QStringLiteral("L-1")));
    // No orderSyncedAtTimestamp is set, which makes this order unsent work, and so the reset has
    // to keep a copy before it wipes.
    order.set(QStringLiteral("modifiedAt"), DbValue(QStringLiteral("5")));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderTable"), order)).ok());
    DbValues payment;
    payment.set(QStringLiteral("orderId"), DbValue(QStringLiteral("L-1")));
    payment.set(QStringLiteral("amount"), DbValue(9.5));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderBillSettlement"), payment)).ok());
    backOffice.answer("GET", QUrl(AppUrl::GETMENU()).path(QUrl::FullyEncoded).toUtf8(),
                      test::BackOfficeStandIn::deviceRemoved("This device was removed"));
    QVariantList reports;
    {
        // The reports are copied out before the capture ends with its scope. Events are processed
        // first, so that a report posted at the end of the request is among them.
        const test::ReportCapture capture;
        (void)QCoro::waitFor(SyncRepository::fetchMenu(nullptr));
        QCoreApplication::processEvents();
        reports = capture.reports;
    }
    EXPECT_EQ(rowCount(QStringLiteral("OrderTable")), 0);
    // The removal's own message says that the unsent sales were kept, and where.
    QString copyPath;
    QString removal;
    for (const QString& text : ToastHost::visibleToasts(view->view()->window()))
        if (text.startsWith(QStringLiteral("This device was removed")))
            removal = text;
    ASSERT_TRUE(removal.contains(QStringLiteral("not yet sent"))) << removal.toStdString();
    // Takes what follows the last space, so the message has to end with the path, without a full
    // stop after it, and the path itself must hold no space. A change to the message's wording can
    // break this line.
    copyPath = removal.mid(removal.lastIndexOf(QLatin1Char(' ')) + 1);
    EXPECT_TRUE(copyPath.contains(QStringLiteral(".before-reset-"))) << copyPath.toStdString();
    // And so does the log, with the removal.
    bool logged = false;
    for (const QVariant& r : reports) {
        const QVariantMap record = r.toMap();
        logged = logged || (record.value(QStringLiteral("reason")).toString() == QStringLiteral("NetworkingManager.handleDeviceKilled") &&
                            record.value(QStringLiteral("error")).toString().contains(copyPath));
    }
    EXPECT_TRUE(logged) << reports.size() << " reports";
    // Stops on an empty path before a database is opened and a file removed under that name.
    ASSERT_FALSE(copyPath.isEmpty());
    // Opens the copy beside the live database, which is empty by now. One payment row in it shows
    // that the money records were copied too, not just the order.
    DatabaseHelper copy(copyPath);
    auto payments = QCoro::waitFor(copy.query(QStringLiteral("OrderBillSettlement")));
    ASSERT_TRUE(payments.ok());
    EXPECT_EQ(payments->size(), 1u);
    QFile::remove(copyPath);
}

TEST_F(Entry, ADatabaseThatCannotBeOpenedStopsTheStartOnThePageWithTheReason)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* says;
    };
    // The two cases fail in different ways. SQLite refuses the text as no database, but it would
    // take a file of zero bytes for a new, empty one, so refusing that case is up to the program.
    // Otherwise a till whose file was cut to nothing would begin as if new.
    const std::vector<Case> cases = {
        {"damaged", QByteArray("this is not a database file, only text standing in its place").repeated(200),
         "left exactly as it is"},
        {"empty", QByteArray(), "left exactly as it is"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".db"));
        {
            // The inner scope closes the file, which flushes the content to disk before the
            // database helper opens the same path.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        DatabaseHelper damaged(file);
        // The entry is lent a plain pointer to a local object, so it is set back to null right
        // after the run, before the object ends with this round of the loop.
        AppEntry::instance().setDatabase(&damaged);
        EXPECT_FALSE(runEntry());
        AppEntry::instance().setDatabase(nullptr);
        // The failing step is databaseOpen, the one after sessionLoad, so it is missing from the
        // trace.
        EXPECT_EQ(AppEntry::instance().trace().last(), QStringLiteral("sessionLoad"));
        ASSERT_EQ(topName(), QStringLiteral("StartFailurePage"));  // never the sign-in screens
        auto* reason = nav()->top()->findChild<QLabel*>(QStringLiteral("startFailureReason"));
        ASSERT_NE(reason, nullptr);
        EXPECT_TRUE(reason->text().contains(file)) << reason->text().toStdString();
        EXPECT_TRUE(reason->text().contains(QString::fromLatin1(c.says))) << reason->text().toStdString();
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.content);  // the file is kept as it was
    }
}

TEST_F(Entry, AWriteRefusedByAFullStorageIsSaidToStaffWherever)
{
    ASSERT_TRUE(runEntry());
    auto& db = DatabaseHelper::instance();
    ASSERT_TRUE(QCoro::waitFor(db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS fullDiskProbe(x)"))).ok());
    // SQLite does not set this limit below the database's present size, so 1 means "no page more
    // than now". The 500,000 random bytes inserted next cannot fit, and the write fails with the
    // same error as on a full disk.
    ASSERT_TRUE(QCoro::waitFor(db.rawQuery(QStringLiteral("PRAGMA max_page_count = 1"))).ok());
    auto written = QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO fullDiskProbe VALUES (randomblob(500000))")));
    (void)QCoro::waitFor(db.rawQuery(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    (void)QCoro::waitFor(db.execute(QStringLiteral("DROP TABLE fullDiskProbe")));
    // The limit has been lifted and the table dropped before this check, because a failed
    // assertion leaves the test at once and would otherwise keep the database at its limit.
    ASSERT_FALSE(written.ok());
    const bool said = test::waitUntil([&] {
        // Several toasts may be up at the same time, so all of them are searched and not just the
        // first.
        for (auto* toast : view->view()->window()->findChildren<QLabel*>(QStringLiteral("toast")))
            if (toast->text().contains(QStringLiteral("storage is full")))
                return true;
        return false;
    });
    EXPECT_TRUE(said);
}

TEST_F(Entry, GateOpeningsRefreshTheMenuAtMostOncePerMinute)
{
    int refreshes = 0;
    bool slave = false;
    bool menuController = true;
    // Takes three callbacks: whether this till is a connected slave, whether there is a menu
    // controller, and the refresh itself. The first two read local variables by reference, so the
    // test can flip them between openings.
    GateOpenedMenuRefresh refresh({[&] { return slave; }, [&] { return menuController; },
                                   [&]() -> QCoro::Task<> {
                                       ++refreshes;
                                       co_return;
                                   }});
    // With nothing recorded yet, the first opening refreshes at once. The one 59,000 ms later is
    // dropped, and at 59,000 + 1000 = 60,000 ms the next is let through, so exactly a minute is
    // enough. The dropped opening does not start the minute over.
    refresh.onOpened();
    clock.advance(59000);
    refresh.onOpened();
    EXPECT_EQ(refreshes, 1);
    clock.advance(1000);
    refresh.onOpened();
    EXPECT_EQ(refreshes, 2);

    // A full minute goes by first, so the time limit no longer holds anything back and the slave
    // rule alone explains why nothing happens.
    clock.advance(60000);
    slave = true;
    const auto before = refresh.lastRefreshMs();
    refresh.onOpened();
    EXPECT_EQ(refresh.lastRefreshMs(), before);  // a connected slave records nothing
    slave = false;
    // Here the opening passes the slave rule and the time limit, and only then finds no menu to
    // refresh. The count stays at 2 although the time is noted.
    menuController = false;
    refresh.onOpened();
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(refresh.lastRefreshMs(), clock.nowMs());  // the time is recorded anyway
}

TEST_F(Entry, AMenuRefreshThatFailsOnItsWayIsReportedAsTheGateOpeningsRefresh)
{
    GateOpenedMenuRefresh refresh({[] { return false; }, [] { return true; }, []() -> QCoro::Task<> {
                                       // Waits once before throwing, so that onOpened() has
                                       // returned by then and no caller is left to catch the
                                       // exception. It has to be caught and reported within the
                                       // refresh's own task.
                                       co_await Clock::instance().delay(10);
                                       throw std::runtime_error("the menu check failed");
                                   }});
    refresh.onOpened();
    clock.advance(10);
    ASSERT_TRUE(test::waitUntil([&] {
        for (const QVariant& r : reports())
            if (r.toMap().value(QStringLiteral("reason")).toString() == QLatin1String("main.becomeOnline.menuUpdate"))
                return true;
        return false;
    }));
}

TEST_F(Entry, AScreenReplacementWaitsUntilThePaymentScreenCloses)
{
    ASSERT_TRUE(runEntry());
    auto* payment = new QWidget;
    payment->setObjectName(QStringLiteral("PaymentScreen"));
    // A plain widget is enough in place of the payment screen: the property, not the type, makes
    // the navigator hold back a replacement.
    payment->setProperty(kHoldsStackProperty, true);
    nav()->push(payment, QStringLiteral("PaymentScreen"));
    signInFully();
    AppEntry::instance().realtimeEvents().handleEventMessage(Json{{"message", "ForceMenuUpdated"}}, QStringLiteral("FCM"));
    EXPECT_EQ(topName(), QStringLiteral("PaymentScreen"));
    // Closing the holder lets the waiting replacement through at once, with no wait needed. A
    // depth of 1 shows that it replaced the whole stack and was not laid on top of it.
    nav()->pop();
    EXPECT_EQ(topName(), QStringLiteral("SyncScreen"));
    EXPECT_EQ(nav()->depth(), 1);
    // The screen shows the start's one sync state, which the drawer's badge and the sync hub read too.
    SyncController* state = AppEntry::instance().services()->syncState.get();
    ASSERT_NE(state, nullptr);
    ASSERT_NE(AppEntry::instance().services()->sync, nullptr);
    EXPECT_EQ(AppEntry::instance().services()->sync->controller, state);
    // Changes the shared state by hand and looks for the text on the screen. A screen built on a
    // sync state of its own would not show it.
    state->isSyncing.set(true);
    state->statusText.set(QStringLiteral("Fetching menu..."));
    auto* status = nav()->top()->findChild<QLabel*>(QStringLiteral("syncStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Fetching menu..."));
}

TEST_F(Entry, TheLockActionShowsTheNoticeThenTheEmployeeSignIn)
{
    ASSERT_TRUE(runEntry());
    // Started without waiting for its end, because it pauses on the test clock, which moves only
    // when the test advances it. Waiting here would block for good.
    auto lock = test::start(AppEntry::instance().lockAction());
    ASSERT_NE(view->view()->window()->findChild<QLabel*>(QStringLiteral("toast")), nullptr);
    const int depth = nav()->depth();
    // The notice stands for 1500 ms: nothing is pushed at 1499, and the last millisecond brings
    // the sign-in. It comes on top of the current screen (depth + 1), so what lay below is still
    // there.
    clock.advance(1499);
    EXPECT_EQ(nav()->depth(), depth);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return lock.done(); }));
    EXPECT_EQ(nav()->depth(), depth + 1);
    EXPECT_TRUE(topName() == routes::welcome || topName() == routes::welcomeMobile);
}

TEST_F(Entry, TheVersionCheckSetsTheUpdateFlagsFromTheBackOffice)
{
    LoginSlot logins([]() -> MenuListController& { return test::cart(); });
    AppStartController controller(logins);
    const QByteArray path = QUrl(AppUrl::getApkVersion()).path(QUrl::FullyEncoded).toUtf8();
    // No start is run in this test, so the address that a start would set is set by hand before
    // the first request.
    AppUrl::baseLive = backOffice.baseUrl();
    // Valid for one request, so the three checks below each meet their own answer. The number 99.1
    // lies above the built version and the update is forced, so both flags go up, in the
    // controller as well as in the sign-in controller.
    backOffice.answerOnce("GET", path, test::BackOfficeStandIn::envelope(Json{{"forceUpdate", true}, {"settingValue", 99.1}}));
    QCoro::waitFor(controller.checkApkVersion());
    EXPECT_TRUE(controller.forceUpdate.get());
    EXPECT_TRUE(controller.newerVersion.get());
    // The sign-in controller it was handed shows the update (the employee sign-in's dialog).
    EXPECT_TRUE(logins.current().isForceUpdate.get());
    EXPECT_TRUE(logins.current().isUpdateAvailable.get());
    // A dotted version travels as text and is compared as sent.
    backOffice.answerOnce("GET", path, test::BackOfficeStandIn::envelope(Json{{"forceUpdate", false}, {"settingValue", "99.0.10"}}));
    // The two flags are independent: this answer offers a newer version without forcing it, so the
    // force flag from the first check has to come down while the other stays up.
    QCoro::waitFor(controller.checkApkVersion());
    EXPECT_FALSE(logins.current().isForceUpdate.get());
    EXPECT_TRUE(logins.current().isUpdateAvailable.get());
    EXPECT_EQ(logins.current().publishedVersion.get(), QStringLiteral("99.0.10"));
    backOffice.answerOnce("GET", path, test::BackOfficeStandIn::serverError(503, "Down"));
    // A failed check does not keep the last answer. The update still offered a moment ago is
    // withdrawn, so staff are not held up by a back office that is down.
    QCoro::waitFor(controller.checkApkVersion());
    EXPECT_FALSE(controller.forceUpdate.get());
    EXPECT_FALSE(controller.newerVersion.get());
    EXPECT_FALSE(logins.current().isForceUpdate.get());
    EXPECT_FALSE(logins.current().isUpdateAvailable.get());
}

TEST(FirstScreen, DecidedByTheStoredState)
{
    struct Case {
        bool brand, loggedIn;
        const char* device;
        bool details;
        QString first, afterSplash;
    };
    // The rows show the order of the questions. Without a login the way after the splash leads to
    // the login, whatever else is stored. Logged in but with no device, it is the device choice,
    // even with the details found. With "d-1" stored, missing details lead to the first sync and
    // found ones to the employee welcome. The very first screen depends on the brand alone.
    const std::vector<Case> cases = {
        {false, false, "", false, routes::brandCode, routes::login},
        {true, false, "d-1", true, routes::splash, routes::login},
        {true, true, "", true, routes::splash, routes::deviceChoice},
        {true, true, "d-1", true, routes::splash, routes::welcome},
        {true, true, "d-1", false, routes::splash, routes::firstSync},
    };
    Session& s = Session::instance();
    for (const auto& c : cases) {
        // The session is one object for the whole process, so each row begins from its defaults
        // and the last reset keeps the final row out of later tests. The fields are written
        // directly, without the setters that store them.
        s.resetForTests();
        s.brandCodeSet = c.brand;
        s.brandUuid = c.brand ? QStringLiteral("brand-1") : QString();
        s.loggedIn = c.loggedIn;
        s.serverDeviceId = QString::fromLatin1(c.device);
        s.isDetailFound = c.details;
        EXPECT_EQ(firstScreenFor(s), c.first);
        EXPECT_EQ(afterSplashFor(s), c.afterSplash);
    }
    s.resetForTests();
}

TEST(FirstScreen, VersionAndBuildNumberFromTheBuild)
{
    // The text is split at the plus sign: "4.0.9+75" gives version "4.0.9" and build "75". Without
    // a plus the build is "0", and an empty version part, as in "" or "+", becomes "0.0.0", so
    // neither value is ever blank in these cases.
    EXPECT_EQ(parseBuiltVersion("4.0.9+75").version, QStringLiteral("4.0.9"));
    EXPECT_EQ(parseBuiltVersion("4.0.9+75").buildNumber, QStringLiteral("75"));
    EXPECT_EQ(parseBuiltVersion("4.1").buildNumber, QStringLiteral("0"));
    EXPECT_EQ(parseBuiltVersion("").version, QStringLiteral("0.0.0"));
    EXPECT_EQ(parseBuiltVersion("+").version, QStringLiteral("0.0.0"));
}

TEST_F(Entry, TheHttpClientsLoginAgainLogsOutKeepingTheBrandAndShowsTheLoginScreen)
{
    ASSERT_TRUE(runEntry());
    signInFully();
    QCoro::waitFor(Session::instance().setBrandCodeSet(true));
    ASSERT_NE(AppEntry::instance().services(), nullptr);
    // These are the callbacks the HTTP client uses to reach the screens. The test calls them
    // directly, in the order of a lost login: log out first, then show the screen.
    const NetworkingManager::Screens& hooks = AppEntry::instance().services()->backOfficeScreens->value();
    ASSERT_TRUE(hooks.logout && hooks.showLoginScreen && hooks.fullReset && hooks.toast);
    QCoro::waitFor(hooks.logout());
    hooks.showLoginScreen();
    EXPECT_FALSE(Session::instance().loggedIn);
    EXPECT_TRUE(Session::instance().authToken.isEmpty());
    // This is what sets a lost login apart from a removed device: the brand stays and the till
    // goes to the login screen, where a removal clears the brand and goes back to the brand code.
    EXPECT_TRUE(Session::instance().brandCodeSet);
    EXPECT_EQ(topName(), QStringLiteral("LoginScreen"));
}

TEST_F(Entry, AMenuUpdateRequestAsksOnceAndSyncOpensTheSyncScreen)
{
    ASSERT_TRUE(runEntry());
    signInFully();
    auto& realtime = AppEntry::instance().realtimeEvents();
    realtime.handleEventMessage(Json{{"message", "RequestMenuUpdated"}}, QStringLiteral("FCM"));
    // The same gap is left before the later request that does get a prompt, so it is the open
    // prompt, not the spacing of the messages, that keeps this second one from opening another.
    clock.advance(11000);
    realtime.handleEventMessage(Json{{"message", "RequestMenuUpdated"}}, QStringLiteral("FCM"));  // prompt open: ignored
    auto prompts = [&] { return view->view()->findChildren<DialogRoute*>(QStringLiteral("SyncDevicePrompt")); };
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(realtime.menuPromptOpen());
    // The standard dialog over the window: its title band, the centred text and one "Sync".
    DialogRoute* prompt = prompts().front();
    TextBox* title = prompt->findChild<TextBox*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Sync Device"));
    QLabel* text = prompt->findChild<QLabel*>(QStringLiteral("syncDevicePromptText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("A data update is available. Sync all devices to apply the latest changes, "
                                           "or do it later from Sync Devices."));
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    // Buttons without text are left out, so an icon button in the title band would not count. What
    // remains are the choices offered in words, and there must be exactly one.
    QList<QAbstractButton*> actions;
    for (QAbstractButton* b : prompt->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty())
            actions << b;
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Sync"));
    // The bound is 32 per cent of the view's width, but at least 360. For a view 1280 wide that is
    // 1280 * 32 / 100 = 409 in whole numbers.
    EXPECT_LE(prompt->panel()->width(), std::max(view->view()->width() * 32 / 100, 360));

    // A tap outside closes it unanswered: the menu sync waits, badged.
    SyncController& syncState = *AppEntry::instance().services()->syncState;
    // Put to false first, so that the true found after the tap outside can only come from the
    // dismissal.
    QCoro::waitFor(syncState.clearMenuSyncPending());
    ASSERT_FALSE(syncState.menuSyncPending.get());
    // Turns null by itself if the dialog is deleted, so the check after the tap accepts both ends:
    // already deleted, or still there but hidden.
    QPointer<DialogRoute> dismissed = prompt;
    // The route covers the window and its panel sits in the middle, so a click at (5, 5) in the
    // corner lands outside the panel.
    QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return !realtime.menuPromptOpen(); }));
    EXPECT_TRUE(!dismissed || !dismissed->isVisible());
    EXPECT_TRUE(syncState.menuSyncPending.get());

    // Asked again, "Sync" opens the screen; its run is the sync area's to test.
    clock.advance(11000);
    realtime.handleEventMessage(Json{{"message", "RequestMenuUpdated"}}, QStringLiteral("FCM"));
    DialogRoute* again = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The dismissed dialog may still be waiting for its deletion and be found along with the
        // new one, so it is passed over. If it is already gone, the pointer is null and no dialog
        // is skipped.
        for (DialogRoute* r : prompts())
            if (r != dismissed.data())
                again = r;
        return realtime.menuPromptOpen() && again;
    }));
    // A changed copy of the start's sync services is registered over the sync routes, so the
    // screen opens without beginning a sync. This must happen before the click, since the route's
    // factory is used at that moment.
    SyncServices quiet = AppEntry::instance().syncServices();
    EXPECT_TRUE(quiet.startsByItself);  // the till's screens run once shown
    quiet.startsByItself = false;
    registerSyncRoutes(quiet);
    QAbstractButton* sync = nullptr;
    for (QAbstractButton* b : again->findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("Sync"))
            sync = b;
    ASSERT_NE(sync, nullptr);
    sync->click();
    const bool replaced = test::waitUntil([&] { return topName() == QLatin1String("SyncScreen"); }, 2000);
    ASSERT_TRUE(replaced) << topName().toStdString() << " open=" << realtime.menuPromptOpen();
    EXPECT_FALSE(realtime.menuPromptOpen());
}

TEST_F(Entry, ALayoutEventTellsTheFloorEditorAndAForcedReplacementFreesItsTable)
{
    ASSERT_TRUE(runEntry());
    signInFully();
    TableController& tables = *AppEntry::instance().services()->tables;
    QObject watcher;
    int tableEvents = 0;
    // Adds 1 when the flag becomes "true" and 0 for other values, so setting the flag back does
    // not count. The watcher object is the listener's context.
    tables.tableEventFlag.listen(&watcher, [&](const QString& value) { tableEvents += value == QLatin1String("true"); });
    auto& realtime = AppEntry::instance().realtimeEvents();

    // A changed floor plan, even one whose download failed, tells an open floor editor.
    backOffice.answer("GET", "/pos/v1/restaurant-employee/get-floor-list", test::BackOfficeStandIn::serverError(500, "down"));
    realtime.handleEventMessage(Json{{"message", "TableUpdated"}}, QStringLiteral("FCM"));
    // Waits for the failed download to end as well as for the event, so that it cannot overlap
    // with the floor plan stored next.
    ASSERT_TRUE(test::waitUntil([&] { return tableEvents == 1 && !realtime.layoutFetchRunning(); }));

    // Table 1 holds an order that the back office then cancels: the order goes and its table is
    // shown free again.
    auto& db = DatabaseHelper::instance();
    const Json floors = Json::array({{{"uuid", "f-1"},
                                      {"floorTitle", "Dining Room"},
                                      {"floorDimension", {{"width", 900}, {"height", 600}}},
                                      {"floorTableList", Json::array({{{"uuid", "u-t1"}, {"tableId", "t1"}, {"tableNumber", "1"}}})}}});
    ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("table_List"),
                                         DbValues({{QStringLiteral("jsonTableData"), QString::fromStdString(floors.dump())}})))
                    .ok());
    // The order is tied to its table by 't1', which is the table's tableId in the floor data and
    // not its uuid 'u-t1', even though the column is called tableUuid. L-9 is the local id and S-9
    // the one the back office uses.
    const auto placed = QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO OrderTable (orderId, orderId1, tableUuid, "
                                                                 "orderStatus, createdAt, orderType) VALUES "
                                                                 "('L-9', 'S-9', 't1', 'Preparing', '1000', 'DineIn')")));
    ASSERT_TRUE(placed.ok()) << placed.error().message.toStdString();
    // A table that is missing from the list also gives false, so the test first asserts that it is
    // busy. Only then does the later false mean that the table was freed.
    auto tableOneBusy = [&] {
        for (const auto& f : tables.floorList.get())
            for (const auto& t : f.floorTableList)
                if (t.tableId.value_or(QString()) == QLatin1String("t1"))
                    return t.isCheck;
        return false;
    };
    (void)QCoro::waitFor(tables.getTableListData(true));
    ASSERT_TRUE(tableOneBusy());
    backOffice.answer("POST", "/pos/v1/restaurant-employee/down-sync-order/S-9",
                      test::BackOfficeStandIn::envelope(
                          Json{{"orderId", "S-9"}, {"localOrderId", "L-9"}, {"orderStatus", "CancelByRestaurant"}}));
    realtime.handleEventMessage(Json{{"message", "ForceOrderUpdated"}, {"orderId", "S-9"}}, QStringLiteral("FCM"));
    EXPECT_TRUE(test::waitUntil([&] { return !tableOneBusy(); }));
    // Still the one event from the floor plan: freeing a table updates the list but does not tell
    // the floor editor that the layout has changed.
    EXPECT_EQ(tableEvents, 1);
}

namespace {

// A kitchen display link set before the order screens are joined (the LAN area's own block).
class LeftOverDisplayLink final : public cartport::KitchenDisplayPort {
public:
    QCoro::Task<cartport::KdsDeviceResult> postToDevice(QString address, cartport::Json, cartport::KdsSendContext) override
    {
        co_return cartport::KdsDeviceResult{address, 200};
    }
    // Hands the message back unchanged, as if no line were excluded. The answers of this class
    // hardly matter: the test only needs a display link of a type other than the start's.
    QCoro::Task<std::optional<cartport::Json>> withoutKdsExcluded(cartport::Json message, cartport::KdsSendContext) override
    {
        co_return message;
    }
    void recordNotSent(cartport::KdsNotSent) override {}
    void showSendResult(const QList<cartport::KdsDeviceResult>&) override {}
};

TEST_F(Entry, TheStartJoinsTheOrderScreensToTheCartItemDialogsTicketsAndPaymentSlot)
{
    // A cart left from before (a stranger's, with its own ports) is not the start's: the start
    // owns its own, built with the start's ports.
    auto display = std::make_shared<LeftOverDisplayLink>();
    CartPorts before;
    before.kitchenDisplay = display;
    // Installed before the run, so that a start which took over whatever cart it found would be
    // caught by the comparisons below.
    test::installCart(before);
    ASSERT_TRUE(runEntry());

    MenuListController* cart = AppEntry::instance().services()->cart;
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart, AppEntry::instance().services()->ownedCart.get());
    EXPECT_NE(cart, &tabrune::test::cart());
    const CartPorts& ports = cart->ports();
    EXPECT_TRUE(ports.lineTax && ports.orderSync && ports.kitchenTicket && ports.payment);
    // The ports are held through their interfaces, so the casts look at the actual type behind
    // them. They tell the start's own ports from a default or from the link installed above, which
    // a check for null could not.
    EXPECT_NE(std::dynamic_pointer_cast<order_sync::CartLoaderService>(ports.cartLoader), nullptr)
        << "the cart reads its lines through the cart loader";
    EXPECT_NE(std::dynamic_pointer_cast<kds::KdsDisplayPort>(ports.kitchenDisplay), nullptr)
        << "the display link is the LAN area's";

    const std::shared_ptr<order_entry::OrderEntryServices> services = AppEntry::instance().services()->orderEntry;
    ASSERT_NE(services, nullptr);
    // The order screens hold the cart by reference, so the address is compared: an equal but
    // separate cart would let the screens and the start drift apart.
    EXPECT_EQ(&services->menu, cart);
    EXPECT_TRUE(services->openDrawer) << "the order screen's drawer button opens the drawer";
    EXPECT_TRUE(services->brandImage) << "the category tiles show the brand's picture";
    EXPECT_TRUE(services->startDisplayScan) << "the order screens look for the kitchen displays";
    // The order screens and the home screens fill the one customer form the start built.
    ASSERT_NE(AppEntry::instance().services()->customers, nullptr);
    EXPECT_EQ(&services->customers, AppEntry::instance().services()->customers.get());
    ASSERT_NE(AppEntry::instance().services()->home, nullptr);
    EXPECT_EQ(&AppEntry::instance().services()->home->customers, AppEntry::instance().services()->customers.get());
    // The sign-in controller is the start's, on the start's cart; the home screens get its slot,
    // and the staff list's readers find that controller.
    LoginSlot* logins = AppEntry::instance().services()->logins;
    ASSERT_NE(logins, nullptr);
    EXPECT_EQ(AppEntry::instance().services()->home->logins, logins);
    EXPECT_EQ(logins->current().menuListController, AppEntry::instance().services()->cart);
    EXPECT_EQ(DrawerAccess::Link::current(), logins);
    // The order history's and the account orders' reads of the back office are the start's.
    EXPECT_NE(AppEntry::instance().services()->historyApi, nullptr);
    EXPECT_NE(AppEntry::instance().services()->accountOrders, nullptr);
    // The home screen's bell counts the kitchen lines the start's one list holds.
    kds::KdsOrderController* kdsOrders = AppEntry::instance().services()->kdsOrders.get();
    ASSERT_NE(kdsOrders, nullptr);
    ASSERT_TRUE(AppEntry::instance().services()->home->kdsLineCount);
    // Counted relative to what is there already, so lines left from elsewhere do not matter. The
    // line goes into the start's list directly, and the home screen's counter has to see it
    // without being told.
    const int linesBefore = AppEntry::instance().services()->home->kdsLineCount();
    kdsOrders->addOrder(QStringLiteral("5012"), {}, QStringLiteral("L-2"), {});
    EXPECT_EQ(AppEntry::instance().services()->home->kdsLineCount(), linesBefore + 1);
    // The bell hears of every change of those lines, also of the drawer taking them away.
    ASSERT_TRUE(AppEntry::instance().services()->home->watchKdsLines);
    int bellHeard = 0;
    {
        // The context object for the subscription ends with this block, while the counter the
        // callback writes to is declared outside and outlives it. At least one call is asked for,
        // since clearing the list may notify more than once.
        QObject bell;
        AppEntry::instance().services()->home->watchKdsLines(&bell, [&bellHeard] { ++bellHeard; });
        kdsOrders->clearAllOrders();
        EXPECT_GE(bellHeard, 1);
    }
    // The order downloads run on the realtime events' one queue, and what the order upload and
    // down-sync exchange is kept in the sync payload log the start keeps.
    EXPECT_EQ(OrderDownSyncQueue::Link::current(), &AppEntry::instance().realtimeEvents().orderDownloads());
    SyncJsonLogService* payloads = AppEntry::instance().services()->syncPayloads.get();
    ASSERT_NE(payloads, nullptr);
    const std::size_t payloadsBefore = payloads->entries.get().size();
    // No answer is scripted for this request, so the fallback serves it. Whatever the answer says,
    // the exchange has to add exactly one entry to the log.
    QCoro::waitFor(OrderSyncApi::getOrderForDownSync(nullptr, QStringLiteral("S-77")));
    EXPECT_EQ(payloads->entries.get().size(), payloadsBefore + 1);
    EXPECT_TRUE(services->openItemDialog && services->editLine && services->moveLine && services->openMiscItem &&
                services->openTabInfo && services->openCustomerDialog && services->saveOrder && services->payOrder &&
                services->syncOrderDetailsChange && services->closeOrder && services->deleteOrder && services->floors &&
                services->queueUpload);

    // Pay ends in the payment screen.
    ports.payment->openPaymentScreen(QStringLiteral("order-7"), QStringLiteral("true"));
    Navigator* stack = Navigator::instance();
    ASSERT_NE(stack, nullptr);
    // The cast checks that a real payment screen is on top, where a comparison of names would also
    // accept a plain widget that bears the name.
    auto* shown = qobject_cast<payment::PaymentScreen*>(stack->top());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->orderId(), QStringLiteral("order-7"));
    // The payment screen's state takes its receipts and shows the order's kitchen-ticket log
    // through the start's one print queue.
    ASSERT_NE(AppEntry::instance().services()->printQueue, nullptr);
    EXPECT_EQ(shown->controller().printQueue, AppEntry::instance().services()->printQueue);
    stack->pop();
    // The pay button's busy flag is cleared through the same port.
    services->actions.busy.set(true);
    ports.payment->clearPayBusy();
    EXPECT_FALSE(services->actions.busy.get());
}

}  // namespace

// Staff switch the till Offline and back Online by hand: the local back office on a loopback port
// hears each mode from the running till's device-detail report.
TEST_F(Entry, TheSwitchByHandTellsTheLocalBackOfficeEachModeStaffChose)
{
    // Declared before the server so that it is destroyed after it: the folder holds the server's
    // database file.
    QTemporaryDir folder;
    back_office::BackOfficeServer office{back_office::RestaurantData{}};
    ASSERT_TRUE(office.start(folder.filePath(QStringLiteral("back_office.db"))));
    ASSERT_TRUE(QCoro::waitFor(office.store().saveToken("tok-1", "access", clock.nowMs())).ok());
    // Set before the run, so the till starts against this office. The server has to be running
    // already, because its port goes into the address.
    AppEntry::instance().setClientConfig(
        std::make_shared<test::LoopbackEdition>(QStringLiteral("http://127.0.0.1:%1").arg(office.port())));
    signInFully();
    ASSERT_TRUE(runEntry());
    ASSERT_NE(AppEntry::instance().deviceDetailUpdate(), nullptr);
    const NetworkModeServices services = networkModeServices();
    ASSERT_NE(services.gate, nullptr);
    // Inside this test the name hides the fixture's reports(): here it lists the modes the back
    // office has stored, in the order of its upload bodies. A body without "online" counts as
    // true, so only a report that says false shows up as offline. A failed read gives an empty
    // list and the wait tries again.
    auto reports = [&] {
        QList<bool> modes;
        for (const QString& body : QCoro::waitFor(office.store().uploadBodies(QStringLiteral("device-detail"))).valueOr(QStringList()))
            modes << Json::parse(body.toStdString(), nullptr, false).value("online", true);
        return modes;
    };

    // Going offline asks staff first, so the task is started without waiting; the dialog it waits
    // for is answered below.
    auto offline = test::start(NetworkModeToggle::setOnline(nav()->top(), false, services));
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(view->view()) != nullptr; }));
    QAbstractButton* go = nullptr;
    for (auto* button : DialogRoute::topmost(view->view())->findChildren<QAbstractButton*>())
        if (button->text() == QLatin1String("Go Offline"))
            go = button;
    ASSERT_NE(go, nullptr);
    go->click();
    ASSERT_TRUE(test::waitUntil([&] { return offline.done(); }));
    EXPECT_FALSE(services.gate->manualOnline.get());
    // The whole list must match, so a second report, or an online one sent before it, would fail
    // here as surely as a missing one.
    ASSERT_TRUE(test::waitUntil([&] { return reports() == QList<bool>{false}; })) << reports().size();

    auto online = test::start(NetworkModeToggle::setOnline(nav()->top(), true, services));
    ASSERT_TRUE(test::waitUntil([&] { return online.done(); }));
    EXPECT_TRUE(services.gate->manualOnline.get());
    ASSERT_TRUE(test::waitUntil([&] { return reports() == (QList<bool>{false, true}); })) << reports().size();
    NetworkModeToggle::closeAutoDialog();
}

namespace {

TEST(FollowLayout, AWindowResizedAcrossAHandheldsSizeShowsTheHomeInItsOtherLayout)
{
    using namespace tabrune;
    // The function gives the route to change to, or an empty string when there is nothing to
    // change, either because the screen is in that layout already or because it has to be left
    // alone.
    EXPECT_EQ(otherLayoutRoute(routes::home, LayoutKind::Phone), routes::homeMobile);
    EXPECT_EQ(otherLayoutRoute(routes::homeMobile, LayoutKind::Tablet), routes::home);
    EXPECT_EQ(otherLayoutRoute(routes::welcome, LayoutKind::Phone), routes::welcomeMobile);
    EXPECT_EQ(otherLayoutRoute(routes::home, LayoutKind::Tablet), QString());  // already in it
    EXPECT_EQ(otherLayoutRoute(routes::login, LayoutKind::Phone), QString());   // keeps what was typed

    // Empty widgets take the place of the home screens, since only the route on top matters here.
    // The registry is static, so both factories are removed again at the end.
    for (const QString& route : {routes::home, routes::homeMobile})
        RouteRegistry::setFactory(route, [] { return new QWidget; });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // With no margins the navigator is exactly as large as the window, so the sizes set below are
    // the sizes the layout is chosen by.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new Navigator(&window);
    layout->addWidget(nav);
    window.resize(1280, 720);
    window.show();
    // Has to be in place before the resizes, as it is what makes the navigator react to them.
    followLayout(*nav);
    nav->pushAndClear(createScreen(routes::home), routes::home);
    const struct {
        QSize size;
        QString route;
    } steps[] = {{{1000, 700}, routes::home}, {{400, 860}, routes::homeMobile}, {{900, 640}, routes::home}};
    // The first size stays within the till's layout and must change nothing, the second crosses to
    // the handheld's, and the third comes back, so both directions are covered.
    for (const auto& step : steps) {
        window.resize(step.size);
        EXPECT_TRUE(test::waitUntil([&] { return Navigator::routeOf(nav->top()) == step.route; }))
            << step.size.width() << "x" << step.size.height();
        // The other layout replaces the home. If it were pushed on top, each crossing would add a
        // screen and closing one would reveal the wrong layout.
        EXPECT_EQ(nav->depth(), 1);
    }
    // Resized while an order is open over the home: the home shows in the handheld's layout once
    // the order closes, and in the till's again after the next order closes at the till's size.
    for (const auto& [size, route] : {std::pair{QSize(400, 860), routes::homeMobile}, std::pair{QSize(1280, 720), routes::home}}) {
        nav->push(new QWidget, QStringLiteral("OrderScreen"));
        window.resize(size);
        // To show that nothing happens, the events are processed several times, so that a
        // replacement set off by the resize would have had its chance to appear over the order.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(Navigator::routeOf(nav->top()), QStringLiteral("OrderScreen"));
        nav->pop();
        // The route is copied into the lambda under its own name because C++17 does not let a
        // lambda capture a structured binding directly.
        EXPECT_TRUE(test::waitUntil([&, route = route] { return Navigator::routeOf(nav->top()) == route; }))
            << size.width() << "x" << size.height() << ": " << Navigator::routeOf(nav->top()).toStdString();
        EXPECT_EQ(nav->depth(), 1);
    }
    for (const QString& route : {routes::home, routes::homeMobile})
        RouteRegistry::setFactory(route, nullptr);
}

}  // namespace
