/*
 * Runs the menu check from the stored time stamp to the dialog on screen, against a scripted back
 * office and a real navigator window, then covers the menu download and the title search. The
 * stamp ends the request path, the answer decides whether a dialog opens over the home screen, and
 * the tests press its buttons and look at the navigator. The controller's syncMenuPromptOpen flag
 * keeps two checks from running at once, so the tests also confirm that it is cleared after each
 * outcome. Time comes from the fixture's clock, which makes the "time now" stamp predictable.
 */
#include "features/cart/catalog_service.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "features/cart/menu_fixture.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/text_builders.h"
#include "support/navigator_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>

namespace tabrune::test {
namespace {

// The stamp follows the final slash directly, so checkedStamps can cut it off by length.
const QByteArray kCheckPrefix = "/pos/v1/restaurant-employee/is-menu-updated/";
const QByteArray kMenuPath = "/pos/v1/restaurant-employee/menu-item-list";

class CatalogServiceTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // Without store details no prompt is shown, so the tests start with them marked as found.
        QCoro::waitFor(Session::instance().setIsDetailFound(true));
        // Fills in the navigator pointer as well, so it has to come before the first push.
        window = tabrune::test::navigatorWindow(navigator);
        home = new QWidget;
        home->setObjectName(QStringLiteral("homeScreen"));
        navigator->push(home);
        window->resize(1280, 720);
        window->show();
        QApplication::processEvents();
        // An empty widget with a known name takes the place of the menu sync screen, enough to
        // tell where a button led.
        RouteRegistry::setFactory(CatalogService::kMenuSyncRoute, [] {
            auto* sync = new QWidget;
            sync->setObjectName(QStringLiteral("menuSyncScreen"));
            return sync;
        });
    }

    void TearDown() override
    {
        // The window and its dialogs go first, while the services of the base fixture are still
        // up; the events are then drained before the base is torn down.
        window.reset();
        RouteRegistry::clear();
        QApplication::processEvents();
        MenuFixture::TearDown();
    }

    // The back office's answer to the menu check of every time stamp these tests store.
    void answerCheck(const ScriptedResponse& answer)
    {
        // The current time is read when the answer is set up, so a test must not advance the clock
        // between this and a check that sends the time now.
        for (const QByteArray& stamp : {QByteArray("0"), QByteArray("1700000000123"), QByteArray::number(clock.nowMs())})
            backOffice.answer("GET", kCheckPrefix + stamp, answer);
    }
    void menuIsCurrent(const Json& answer) { answerCheck(BackOfficeStandIn::envelope(answer)); }

    // In the order the requests arrived; menu downloads are left out by the prefix.
    QList<QByteArray> checkedStamps() const
    {
        QList<QByteArray> stamps;
        for (const RecordedRequest& r : backOffice.requests())
            if (r.path.startsWith(kCheckPrefix))
                stamps << r.path.mid(kCheckPrefix.size());
        return stamps;
    }

    // Null when no dialog is open, which the tests use to show that no prompt appeared.
    DialogRoute* prompt() const { return DialogRoute::topmost(window.get()); }

    // Looks only in the topmost dialog and matches the whole visible text. Null means no dialog or
    // no such button, so callers assert on it before clicking.
    QAbstractButton* button(const QString& text) const
    {
        if (!prompt())
            return nullptr;
        for (auto* b : prompt()->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // An empty stamp still stores a row, which is not the same as having no row: the first makes
    // the check send 0, the second the time now.
    void storeStamp(std::optional<qint64> stamp)
    {
        auto stored = QCoro::waitFor(catalog().insertOrUpdateMenuTimestamp(stamp));
        ASSERT_TRUE(stored.ok());
    }

    CatalogService& catalog() { return menu.catalog(); }

    MenuListController menu;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* home = nullptr;
};

TEST_F(CatalogServiceTest, WithNoStoredTimeStampTheCheckSendsTheTimeNowAndAStampLessMenuAsksAboutEveryChange)
{
    // With the menu always current no dialog opens between the four checks, so each one sends its
    // request.
    menuIsCurrent(true);
    EXPECT_FALSE(QCoro::waitFor(catalog().showSyncMenuIfNeeded()));
    storeStamp(1700000000123);
    EXPECT_FALSE(QCoro::waitFor(catalog().showSyncMenuIfNeeded()));
    storeStamp(std::nullopt);  // a menu downloaded without a time stamp
    EXPECT_FALSE(QCoro::waitFor(catalog().showSyncMenuIfNeeded()));
    // Puts the text 'null' in the column instead of a real NULL; it has to be read as no stamp and
    // send 0 as well.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("UPDATE menuUpdateTimestamp SET menuTimeStamp = 'null'")))
                    .ok());
    EXPECT_FALSE(QCoro::waitFor(catalog().showSyncMenuIfNeeded()));

    EXPECT_EQ(checkedStamps(), QList<QByteArray>({QByteArray::number(clock.nowMs()), "1700000000123", "0", "0"}));
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(menu.syncMenuPromptOpen);
}

// What a prompt sequence threw, or the empty text when it ended normally.
QCoro::Task<QString> failureOf(QCoro::Task<bool> prompt)
{
    // The task is taken by value, so it lives in this coroutine's frame until it ends. An
    // exception thrown inside it comes out at the co_await.
    try {
        co_await std::move(prompt);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

TEST_F(CatalogServiceTest, AnAnswerThatIsNotAFlagIsThePromptsFailureAndGoesToTheCaller)
{
    // The request itself succeeds and only the content is wrong, so unlike a failed check it opens
    // no prompt. The flag must be cleared on this way out too, or later checks would be turned
    // away.
    menuIsCurrent(Json("yes"));
    EXPECT_EQ(QCoro::waitFor(failureOf(catalog().showSyncMenuIfNeeded())),
              QStringLiteral("the menu check answered something other than a flag"));
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(menu.syncMenuPromptOpen);
}

TEST_F(CatalogServiceTest, ThePromptShowsExactlyWhenTheMenuIsNotCurrentOrTheCheckFails)
{
    struct Case {
        const char* name;
        std::optional<Json> answer;  // none: the back office fails the check
        bool detailsFound;
        bool shown;
    };
    // A failed check counts as a menu that is not current, so staff are asked in both cases. The
    // last case shows that missing store details outweigh an outdated menu.
    const std::vector<Case> cases = {
        {"current", Json(true), true, false},
        {"not current", Json(false), true, true},
        {"check failed", std::nullopt, true, true},
        {"not current, store details never loaded", Json(false), false, false},
    };
    for (const Case& c : cases) {
        if (c.answer)
            menuIsCurrent(*c.answer);
        else
            answerCheck(BackOfficeStandIn::serverError(500, "down"));
        QCoro::waitFor(Session::instance().setIsDetailFound(c.detailsFound));
        EXPECT_EQ(QCoro::waitFor(catalog().showSyncMenuIfNeeded()), c.shown) << c.name;
        EXPECT_EQ(prompt() != nullptr, c.shown) << c.name;
        // Already false while the dialog is still showing: the flag covers the check, not the time
        // the prompt stays open.
        EXPECT_FALSE(menu.syncMenuPromptOpen) << c.name;
        if (prompt())
            prompt()->dismiss();
        QApplication::processEvents();
        // processEvents does not carry out deleteLater requests made at this level, so they are
        // sent by hand; otherwise a dismissed dialog could live on into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CatalogServiceTest, TheLeadInStandsOnItsOwnLineAndSyncNowLeavesOnlyTheMenuSync)
{
    menuIsCurrent(false);
    int closedNotice = 0;
    // The hook runs before the dialog appears and gives the caller a chance to close a notice of
    // its own; it must run once per prompt.
    menu.beforeSyncMenuPrompt = [&] { ++closedNotice; };
    ASSERT_TRUE(QCoro::waitFor(menu.showSyncMenuIfNeeded(QStringLiteral("This till is Online."))));
    EXPECT_EQ(closedNotice, 1);
    ASSERT_NE(prompt(), nullptr);
    auto* text = prompt()->findChild<TextBox*>(QStringLiteral("syncMenuText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "This till is Online.\nDo you want to sync menu now or later?");

    ASSERT_NE(button("Sync Later"), nullptr);
    button("Sync Later")->click();
    QApplication::processEvents();
    EXPECT_EQ(prompt(), nullptr);
    // Sync Later closes the dialog and leaves the navigator where it was.
    EXPECT_EQ(navigator->top(), home);

    ASSERT_TRUE(QCoro::waitFor(catalog().showSyncMenuIfNeeded()));
    auto* plain = prompt()->findChild<TextBox*>(QStringLiteral("syncMenuText"));
    EXPECT_EQ(plain->text(), "Do you want to sync menu now or later?");
    ASSERT_NE(button("Sync Now"), nullptr);
    button("Sync Now")->click();
    QApplication::processEvents();
    // A depth of 1 means the sync screen replaced the whole stack, home included, so the home
    // pointer must not be used after this.
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->top()->objectName(), "menuSyncScreen");
}

TEST_F(CatalogServiceTest, ASecondCheckWhileTheFirstWaitsAnswersFalseAndSendsNothing)
{
    // The answer is held for 2000 ms of the test clock, which keeps the first check waiting until
    // the clock is advanced below.
    answerCheck(BackOfficeStandIn::envelope(true).after(2000));
    auto first = start(catalog().showSyncMenuIfNeeded());
    // Makes sure the first request has reached the server before the second check starts; without
    // it the test would not show that the two overlap.
    ASSERT_TRUE(backOffice.server().waitForRequests(1));
    EXPECT_TRUE(menu.syncMenuPromptOpen);
    EXPECT_FALSE(QCoro::waitFor(catalog().showSyncMenuIfNeeded()));
    clock.advance(2000);
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_FALSE(first.result());
    // One recorded stamp proves that the second check was turned away by the flag before any
    // request was made.
    EXPECT_EQ(checkedStamps().size(), 1);
    EXPECT_FALSE(menu.syncMenuPromptOpen);
}

TEST_F(CatalogServiceTest, TheMenuDownloadReadsTheMenuAndWritesNothing)
{
    backOffice.answer("GET", kMenuPath, BackOfficeStandIn::envelope(Json::parse(R"({
        "modifiedAtTimeStamp": 1700000000999, "categoryDetails": [], "taxDetails": [],
        "itemCustomizationDetails": [], "timingGroupDetails": [], "itemDetails": []})")));
    const records::menu::MenuDownload menuDownload = QCoro::waitFor(menu.getMenuDetails(nullptr));
    ASSERT_TRUE(menuDownload.ok()) << menuDownload.error.toStdString();
    EXPECT_EQ(menuDownload.menu->modifiedAtTimeStamp, records::Whole(1700000000999));
    // Reading the menu leaves the stamp table empty, so storing the stamp is up to whoever saves
    // the menu.
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM menuUpdateTimestamp")).empty());

    backOffice.answer("GET", kMenuPath, BackOfficeStandIn::serverError(500, "down"));
    EXPECT_FALSE(QCoro::waitFor(menu.getMenuDetails(nullptr)).ok());
    // A successful answer of the wrong shape is reported through ok() like a server error, not
    // thrown.
    backOffice.answer("GET", kMenuPath, BackOfficeStandIn::envelope(Json::array()));
    EXPECT_FALSE(QCoro::waitFor(menu.getMenuDetails(nullptr)).ok());
}

TEST_F(CatalogServiceTest, SearchKeepsTheFirstRowOfEachTitleContainingTheTextInAnyCase)
{
    auto item = [](const char* uuid, const char* title) {
        RowMap row{{QStringLiteral("uuid"), QLatin1String(uuid)}};
        // A null title leaves the cell out, so item "5" checks that the search copes with a row
        // that has no title.
        if (title)
            row.insert(QStringLiteral("title"), QLatin1String(title));
        return row;
    };
    menu.menuItems.set({item("1", "Chicken Tikka"), item("2", "chicken wings"), item("3", "Chicken Tikka"),
                        item("4", "Paneer"), item("5", nullptr)});
    struct Case {
        const char* search;
        QStringList uuids;
    };
    // An empty search text finds nothing rather than the whole menu.
    const std::vector<Case> cases = {
        {"chicken", {"1", "2"}},  // the second "Chicken Tikka" is left out; case differs: both kept
        {"TIKKA", {"1"}},
        {"zzz", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        menu.searchText.set(QLatin1String(c.search));
        menu.searchMenuItems();
        QStringList found;
        for (const RowMap& row : menu.searchResults.get())
            found << row.value(QStringLiteral("uuid")).toString();
        EXPECT_EQ(found, c.uuids) << c.search;
    }

    // With a delivery provider chosen, only its items are searched.
    menu.thirdPartyProviderUuid.set(QStringLiteral("dp-1"));
    // Item "1" also contains "chicken" but is not among the provider's items, so only "2" is left.
    menu.thirdPartyItemUuids.set({QStringLiteral("2")});
    menu.searchText.set(QStringLiteral("chicken"));
    menu.searchMenuItems();
    ASSERT_EQ(menu.searchResults.get().size(), 1);
    EXPECT_EQ(menu.searchResults.get().front().value(QStringLiteral("uuid")), "2");
}

}  // namespace
}  // namespace tabrune::test
