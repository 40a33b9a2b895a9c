#include "data/data_fixture.h"

#include "core/database/schema/columns.h"
#include "core/navigation/navigator.h"
#include "features/auth/login_controller.h"
#include "features/lock/lock_side.h"
#include "features/lock/idle_lock_service.h"
#include "features/lock/lock_card_panel.h"
#include "features/lock/lock_images_service.h"
#include "features/lock/lock_screen_service.h"
#include "features/lock/sign_in_day_cycle.h"
#include "features/lock/welcome_screen.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "support/navigator_window.h"
#include "support/login_slot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

const QByteArray kWelcomeCardSetPath = "/pos/v1/restaurant-employee/profile/get-lock-code-character-set";

class WelcomeScreenTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        signIn();
        idleLock.timeoutSource = [] { return std::optional<qint64>(300'000); };
        services.dayCycle = &dayCycle;
        services.idleLock = &idleLock;
        services.cart = &cart;
        services.logins = &test::logins();  // the slot the start hands the sign-in screens
        services.closeApplication = [this] { ++closes; };
        window = tabrune::test::navigatorWindow(navigator);
        // A route below the welcome screen gives pop() something to return to.
        navigator->push(new QWidget, QStringLiteral("home"));
        window->resize(1280, 720);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, while the day cycle and idle lock its screens were given are
        // still in place. The login slot is not a member of this fixture, so the pointers it holds
        // are cleared before the members they point to are destroyed.
        window.reset();
        QApplication::processEvents();
        LockSide::of(test::logins().current()).screen().setDayCycle(nullptr);
        LockSide::of(test::logins().current()).screen().setIdleLock(nullptr);
        DataFixture::TearDown();
    }
    // A failed ASSERT_ in a helper returns from the helper only; the calling test runs on.
    void storeRow(const char* table, const char* column, const QString& text)
    {
        auto inserted = QCoro::waitFor(DatabaseHelper::instance().insert(
            QString::fromLatin1(table), DbValues({{QString::fromLatin1(column), DbValue(text)}})));
        ASSERT_TRUE(inserted.ok());
    }
    // The cards point to real image files in the images folder. Sequences 1, 2 and 10 are chosen
    // because their text order differs from their numeric order.
    void storeCardsWithPictures()
    {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        std::vector<records::staff::LockCharDetails> cards;
        for (const char* seq : {"1", "2", "10"}) {
            const QString path = QDir(LockImagesService::imagesFolder()).filePath(QStringLiteral("lock_%1.png").arg(seq));
            ASSERT_TRUE(image.save(path));
            records::staff::LockCharDetails card;
            card.characterSeq = QString::fromLatin1(seq);
            card.characterImageUrl = path;
            cards.push_back(card);
        }
        ASSERT_TRUE(QCoro::waitFor(data::CustomerStore(DatabaseHelper::instance()).insertTableEmployeeLockImages(cards)).ok());
    }
    // ASSERT_ needs a void function, so the waits here use EXPECT_: after a timeout the failure is
    // recorded and the screen is still returned.
    WelcomeScreen* open()
    {
        auto* screen = new WelcomeScreen(services);
        navigator->push(screen, QStringLiteral("WelcomeScreen"));
        EXPECT_TRUE(test::waitUntil([&] { return screen->isLoaded(); }));
        // The lock pictures load beside the screen (from the back office when none are stored):
        // that load ends before the test does, not half-way when the fixture goes.
        EXPECT_TRUE(test::waitUntil([] { return !test::logins().current().lockImagesLoading.get(); }));
        return screen;
    }

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    // The day cycle the screen is built with: counts what the screen asks of it.
    struct CountingDayCycle final : SignInDayCycle {
        // References into the fixture, so tests read the counts from pauses and resumes directly.
        int& pauses;
        int& resumes;
        CountingDayCycle(int& p, int& r) : pauses(p), resumes(r) {}
        void pause() override { ++pauses; }
        void resume() override { ++resumes; }
        void stop() override {}
        void hydrate(const QString&) override {}
    };
    int pauses = 0;
    int resumes = 0;
    CountingDayCycle dayCycle{pauses, resumes};
    IdleLockService idleLock;  // the till's, as the start hands it to the sign-in screens
    MenuListController cart;  // the cart and menu controller, as the start builds it
    SignInServices services;
    int closes = 0;
};

TEST_F(WelcomeScreenTest, OpeningLoadsTheStoreFromTheLocalTablesWithoutTheBackOffice)
{
    storeRow(db::restaurent_Detail::table, db::restaurent_Detail::jsonRestaurentData,
             QStringLiteral(R"({"uuid":"r-9","dineIn":true,"deviceIdleDurationSeconds":120})"));
    storeRow(db::restaurent_List::table, db::restaurent_List::jsonTableData,
             QStringLiteral(R"([{"uuid":"e-1","firstName":"Ann","lockCode":"x"}])"));
    storeCardsWithPictures();
    // List view and an armed idle lock are the opposite of what opening must leave behind, so the
    // checks below cannot pass on an untouched state.
    cart.setListView(true);
    idleLock.arm();
    // Forgets the requests made so far; the count further down then covers only what opening the
    // screen causes.
    backOffice.server().clearRecords();

    WelcomeScreen* screen = open();
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(idleLock.isArmed());
    LoginController& c = test::logins().current();
    EXPECT_EQ(c.restaurantDetail.get().uuid, QStringLiteral("r-9"));
    ASSERT_EQ(c.employees.get().size(), 1);
    EXPECT_EQ(c.employees.get().first().firstName, QStringLiteral("Ann"));
    EXPECT_FALSE(cart.isListView.get());  // dine-in: the floor view
    ASSERT_TRUE(test::waitUntil([&] { return screen->cardPanel()->tiles().size() == 3; }));
    EXPECT_EQ(screen->cardPanel()->showing(), QStringLiteral("cards"));
    QStringList order;
    for (auto* tile : screen->cardPanel()->tiles())
        order << tile->text();
    // Tiles are ordered by sequence as text, so "10" stands before "2".
    EXPECT_EQ(order, (QStringList{"1", "10", "2"}));
    // Work still queued could yet send a request, so it is run out before the zero count is
    // trusted.
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(backOffice.count("GET", kWelcomeCardSetPath), 0);

    navigator->pop();
    // Delivers the pending deferred deletes at once, so the popped screen is gone before its
    // resume is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(resumes, 1);
}

TEST_F(WelcomeScreenTest, AnEmployeeListThatDoesNotDecodeIsReportedAndTheOldListKept)
{
    // The row exists but its JSON is cut off, which tests the decoding failure and not the empty
    // table.
    storeRow(db::restaurent_List::table, db::restaurent_List::jsonTableData, QStringLiteral("[{\"uuid\": 5"));
    test::logins().current().employees.set(
        {records::staff::RestaurentEmployeList::fromJson(Json{{"uuid", "kept"}})});
    open();
    ASSERT_EQ(test::logins().current().employees.get().size(), 1);
    EXPECT_EQ(test::logins().current().employees.get().first().uuid, QStringLiteral("kept"));
    // Other reports may be present as well, so the list is searched for the one with this reason.
    bool reported = false;
    for (const auto& r : reports())
        reported |= r.toMap().value(QStringLiteral("reason")).toString() == QLatin1String("WelcomeScreen.fetchData");
    EXPECT_TRUE(reported);
    // No restaurant row: the empty detail.
    EXPECT_EQ(test::logins().current().restaurantDetail.get(), records::venue::RestaurentDetailModel{});
}

TEST_F(WelcomeScreenTest, BackTwiceWithinTwoSecondsClosesTheApplication)
{
    WelcomeScreen* screen = open();
    // The second press must come less than 2000 ms after the last one that showed the toast. The
    // press at 2000 is too late but starts a new window, so the one at 3999, 1999 ms after it,
    // closes the application.
    screen->backRequested();
    EXPECT_TRUE(ToastHost::visibleToasts(window.get()).contains(QStringLiteral("Press back again to exit")));
    clock.advance(2000);
    screen->backRequested();  // 2 s later: only the toast again
    EXPECT_EQ(closes, 0);
    clock.advance(1999);
    screen->backRequested();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(navigator->top(), screen);  // never popped
}

TEST_F(WelcomeScreenTest, WithoutStoredCardsOrABackOfficeSetItEndsWithTryAgainNotAnEndlessSpinner)
{
    // No card rows are stored, so the screen turns to the back office, which answers with error
    // code 1 and no set.
    backOffice.answer("GET", kWelcomeCardSetPath, test::BackOfficeStandIn::envelope(Json(), 1, "none"));
    WelcomeScreen* screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->cardPanel()->showing() == QLatin1String("empty"); }));
}

TEST_F(WelcomeScreenTest, APublishedNewerVersionOpensTheUpdateDialog)
{
    // Set before opening, so the dialog comes from a flag that is already true when the screen
    // loads.
    test::logins().current().isUpdateAvailable.set(true);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return DialogRoute::topmost(window.get()) != nullptr; }));
}

TEST(WelcomeScreenPaths, StoredPicturePathsAreCleaned)
{
    // Only the path between the quotes is kept; a plain path is merely trimmed, and a null string
    // stays empty.
    EXPECT_EQ(WelcomeScreen::cleanPicturePath(QStringLiteral("File: '/home/till/images/logo.png'")),
              QStringLiteral("/home/till/images/logo.png"));
    EXPECT_EQ(WelcomeScreen::cleanPicturePath(QStringLiteral("  /a/b.png ")), QStringLiteral("/a/b.png"));
    EXPECT_EQ(WelcomeScreen::cleanPicturePath(QString()), QString());
}

}  // namespace
