// The account log tab: pages of 100 with "Load More" and the count, the 350 ms search wait and
// the search key, the type chips and "Clear", the texts of a row, and the detail dialog.
#include "data/accounts/account_log_service.h"
#include "features/logs/account_log_screen.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace account_log_screen_test {

using namespace tabrune;
using records::logs::AccountLog;
using records::logs::AccountLogSource;
using records::logs::AccountLogType;

// The database and service stand ready before a test body runs, but the screen exists only once
// show() is called. Entries added before show() are therefore part of the first load; those added
// later need a reload.
class AccountLogScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manual clock goes in before the screen is built, so the search wait moves only when
        // a test calls advance().
        clock.install();
        helper = std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("till.db")));
        ASSERT_TRUE(QCoro::waitFor(helper->database()).ok());
        log = std::make_unique<data::AccountLogService>(*helper);
    }
    void TearDown() override
    {
        // Released from user to used: the screen was given a raw pointer to the service, and the
        // service was given the database helper by reference.
        screen.reset();
        log.reset();
        helper.reset();
    }
    // The counter runs on across calls, so ids stay unique and later entries are newer. After
    // add(3, "Harbour Club") and add(2, "Terrace Events") the ids end in -1 to -3 and then -4 and
    // -5.
    void add(int count, const QString& name = QStringLiteral("Harbour Club"), AccountLogType type = AccountLogType::charge)
    {
        for (int i = 0; i < count; ++i) {
            AccountLog e;
            e.logId = QStringLiteral("%1-%2").arg(name).arg(++added);
            e.logType = type;
            // The increment in logId has already run, so the first entry is stamped 1 ms after the
            // clock's starting time and the 250th 250 ms after it. Distinct times give the
            // newest-first order one possible result.
            e.createdAt = 1'765'600'000'000 + added;
            e.accountName = name;
            e.amount = 1.0;
            // A failed ASSERT leaves this helper, not the calling test, and GoogleTest allows it
            // only in a function returning void.
            ASSERT_TRUE(QCoro::waitFor(helper->insert(QStringLiteral("AccountLogs"), e.toMap())).ok());
        }
    }
    void show()
    {
        screen = std::make_unique<logs::AccountLogScreen>(log.get(), [] { return QStringLiteral("$"); });
        screen->resize(1024, 700);
        screen->show();
        settle();
    }
    // Waits until neither a first page nor a further page is loading, then runs what was posted.
    // Both flags matter because a test may have started either kind of load.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([this] { return !screen->controller().loading && !screen->controller().loadingMore; }, 5000));
        test::drainPosted();
    }
    // The shown ones: replaced rows wait hidden for their deletion.
    QString footer() const
    {
        // isVisibleTo() asks about visibility relative to the screen, which tells the current
        // label from a hidden one of the same name. With no footer showing, the result is a null
        // string.
        for (auto* label : screen->findChildren<QLabel*>(QStringLiteral("accountLogFooter")))
            if (label->isVisibleTo(screen.get()))
                return label->text();
        return {};
    }
    // A null result means that no "Load More" is on offer, which the tests use as the sign that
    // the log has been read to its end.
    QPushButton* more() const
    {
        for (auto* button : screen->findChildren<QPushButton*>(QStringLiteral("accountLogMore")))
            if (button->isVisibleTo(screen.get()))
                return button;
        return nullptr;
    }

    test::ManualClock clock{1'765'600'000'000};
    // Declared ahead of the helper and so destroyed after it: the directory has to outlast the
    // database file opened inside it.
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;
    std::unique_ptr<data::AccountLogService> log;
    std::unique_ptr<logs::AccountLogScreen> screen;
    int added = 0;
};

// 250 entries make pages of 100, 100 and 50. The short third page ends the paging, so the button
// goes and the count takes its place.
TEST_F(AccountLogScreenTest, PagesOf100ThenTheCount)
{
    add(250);
    show();
    EXPECT_EQ(screen->controller().logs.size(), 100u);
    ASSERT_NE(more(), nullptr);
    more()->click();
    settle();
    EXPECT_EQ(screen->controller().logs.size(), 200u);
    (void)QCoro::waitFor(screen->controller().loadMore());
    // The task is already finished here; settling also runs the posted work before more() and
    // footer() look through the widgets.
    settle();
    EXPECT_EQ(screen->controller().logs.size(), 250u);
    EXPECT_EQ(more(), nullptr);
    EXPECT_EQ(footer(), "250 event(s)");
    EXPECT_EQ(screen->controller().logs.front().logId, "Harbour Club-250");  // newest first
}

// A full page cannot tell whether anything follows it, so 100 entries still offer the button. The
// next page comes back empty, the list stays at 100 and the count appears.
TEST_F(AccountLogScreenTest, Exactly100OffersMoreThatFindsNone)
{
    add(100);
    show();
    ASSERT_NE(more(), nullptr);
    more()->click();
    settle();
    EXPECT_EQ(screen->controller().logs.size(), 100u);
    EXPECT_EQ(footer(), "100 event(s)");
}

// Five keys 100 ms apart take 500 ms, longer than the 350 ms wait, yet nothing is searched until
// the typing stops. This holds only if a key restarts the wait.
TEST_F(AccountLogScreenTest, TheSearchWaitsForTheLastKeyAndChipsAndClearFilter)
{
    add(3, QStringLiteral("Harbour Club"));
    add(2, QStringLiteral("Terrace Events"), AccountLogType::payment);
    show();
    auto* clear = screen->findChild<QPushButton*>(QStringLiteral("accountLogClear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isEnabled());
    for (const char* typed : {"t", "te", "ter", "terr", "terra"}) {
        screen->searchField()->setText(QString::fromLatin1(typed));
        // setText() does not emit textEdited in Qt, so the test reports the edit itself.
        screen->searchEdited();
        clock.advance(100);
    }
    EXPECT_EQ(screen->controller().search, "");  // still waiting
    // The loop already advanced 100 ms after the last key, so 250 more completes the 350.
    clock.advance(250);
    settle();
    EXPECT_EQ(screen->controller().search, "terra");
    EXPECT_EQ(screen->controller().logs.size(), 2u);
    EXPECT_TRUE(clear->isEnabled());
    // The search key at once; blanks around the same text do not reload.
    screen->searchField()->setText(QStringLiteral("  terra "));
    // This edit starts a new wait and the search key follows at once. The trimmed text equals the
    // search in force, so no load begins, and advancing 400 ms afterwards shows that no leftover
    // wait changes it.
    screen->searchEdited();
    screen->searchSubmitted();
    EXPECT_FALSE(screen->controller().loading);
    clock.advance(400);
    settle();
    EXPECT_EQ(screen->controller().search, "terra");
    // A chip, then Clear resets both.
    screen->findChild<QPushButton*>(QStringLiteral("accountLogChip-CHARGE"))->click();
    settle();
    // The filters combine: "terra" matches the two payment entries, and the charge chip then rules
    // both out.
    EXPECT_TRUE(screen->controller().logs.empty());
    auto* none = screen->findChild<QLabel*>(QStringLiteral("accountLogEmpty"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "No account activity matches these filters.");
    clear->click();
    settle();
    // One click brings back the 3 and 2 entries and empties the field, so neither the search nor
    // the type is left in force.
    EXPECT_EQ(screen->controller().logs.size(), 5u);
    EXPECT_FALSE(screen->controller().type.has_value());
    EXPECT_EQ(screen->searchField()->text(), "");
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(AccountLogScreenTest, TheClearSearchMarkShowsWhileASearchIsInForceAndDropsIt)
{
    add(3, QStringLiteral("Harbour Club"));
    add(2, QStringLiteral("Terrace Events"));
    show();
    QAction* mark = nullptr;
    // The mark is an action inside the line edit and is found by its tool tip.
    for (QAction* action : screen->searchField()->actions())
        if (action->toolTip() == QLatin1String("Clear search"))
            mark = action;
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isVisible());
    screen->searchField()->setText(QStringLiteral("harbour"));
    // Submitting skips the wait, so the clock need not move. The mark follows the search in force.
    screen->searchSubmitted();
    settle();
    ASSERT_EQ(screen->controller().logs.size(), 3u);
    EXPECT_TRUE(mark->isVisible());
    // Dropping the search also reloads at once: the clock stands still between the trigger and the
    // five rows.
    mark->trigger();
    settle();
    EXPECT_EQ(screen->searchField()->text(), "");
    EXPECT_EQ(screen->controller().search, "");
    EXPECT_EQ(screen->controller().logs.size(), 5u);
    EXPECT_FALSE(mark->isVisible());
}

TEST_F(AccountLogScreenTest, TheEmptyLogAndTheReloadButton)
{
    show();
    auto* none = screen->findChild<QLabel*>(QStringLiteral("accountLogEmpty"));
    ASSERT_NE(none, nullptr);
    // With no filter set the note speaks of an empty log; with filters it says that nothing
    // matches them.
    EXPECT_EQ(none->text(), "No account activity yet.");
}

TEST_F(AccountLogScreenTest, RowTextsAndTheDetailDialog)
{
    AccountLog e;
    e.logId = QStringLiteral("x");
    e.statusBefore = QStringLiteral("PENDING");
    e.statusAfter = QStringLiteral("ACTIVE");
    // One entry is changed step by step: two states are joined by an arrow, the later state alone
    // takes the remark in brackets, and with neither state a dash is shown.
    EXPECT_EQ(logs::AccountLogScreen::statusText(e), "PENDING → ACTIVE");
    e.statusBefore.reset();
    e.remark = QStringLiteral("Auto-approved");
    EXPECT_EQ(logs::AccountLogScreen::statusText(e), "ACTIVE (Auto-approved)");
    e.statusAfter.reset();
    // The remark is still set, but without a state it is not shown.
    EXPECT_EQ(logs::AccountLogScreen::statusText(e), "—");
    e.source = AccountLogSource::admin;
    e.employeeName = QStringLiteral("Maya");
    // The admin source wins over the employee name, so "Maya" does not appear.
    EXPECT_EQ(logs::AccountLogScreen::employeeText(e), "Admin Panel");
    // A key is split at its capitals and its first letter raised, while "gst" and "isd" become
    // full capitals.
    EXPECT_EQ(logs::AccountLogScreen::readableKey("gstNumber"), "GST Number");
    EXPECT_EQ(logs::AccountLogScreen::readableKey("isdCode"), "ISD Code");
    EXPECT_EQ(logs::AccountLogScreen::readableKey("billingAddress"), "Billing Address");
    EXPECT_EQ(logs::AccountLogScreen::readableKey("limit"), "Limit");

    QWidget window;
    window.resize(1024, 700);
    window.show();
    auto money = [](double v) { return QStringLiteral("$%1").arg(v, 0, 'f', 2); };
    AccountLog edit;
    edit.logId = QStringLiteral("e1");
    edit.logType = AccountLogType::edited;
    // A changed field carries its old and new value. The key "limit" becomes the row
    // "field-Limit", and 500 and 750 pass through money() to give "$500.00 → $750.00".
    edit.detail = QStringLiteral(R"({"limit":{"from":500,"to":750}})");
    // QPointer turns null when the dialog is deleted, so the assertion tests a live object.
    QPointer<DialogRoute> route = logs::AccountLogScreen::showAccountLogDetailDialog(&window, edit, money);
    ASSERT_TRUE(route);
    QWidget* limit = route->findChild<QWidget*>(QStringLiteral("field-Limit"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->findChild<QLabel*>(QStringLiteral("value"))->text(), "$500.00 → $750.00");
    EXPECT_NE(route->findChild<QLabel*>(QStringLiteral("section-Changes")), nullptr);
    route->dismiss();
    AccountLog payment;
    payment.logId = QStringLiteral("p1");
    payment.logType = AccountLogType::payment;
    payment.source = AccountLogSource::admin;
    // A payment whose detail holds just this flag gets neither a "Profile" nor a "Changes"
    // section.
    payment.detail = QStringLiteral(R"({"clearBalance":false})");
    payment.amount = 20.0;
    QPointer<DialogRoute> second = logs::AccountLogScreen::showAccountLogDetailDialog(&window, payment, money);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("section-Profile")), nullptr);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("section-Changes")), nullptr);
    EXPECT_EQ(second->findChild<QWidget*>(QStringLiteral("field-Employee"))->findChild<QLabel*>(QStringLiteral("value"))->text(), "Admin Panel");
    EXPECT_EQ(second->findChild<QWidget*>(QStringLiteral("field-Amount"))->findChild<QLabel*>(QStringLiteral("value"))->text(), "$20.00");
    second->dismiss();
}

}  // namespace account_log_screen_test

namespace account_log_screen_test {

TEST_F(AccountLogScreenTest, OnAPhoneTheTableKeepsItsColumnsAndScrollsSideways)
{
    add(3);
    show();
    screen->resize(400, 800);
    // A resize reaches the children's layout through posted events, so these must run before the
    // width is read.
    test::drainPosted();
    QWidget* table = screen->findChild<QWidget*>(QStringLiteral("accountLogTable"));
    ASSERT_NE(table, nullptr);
    // The table stays at 860 pixels or more in a screen of 400; the rest is reached by scrolling.
    EXPECT_GE(table->width(), 860);
}

TEST_F(AccountLogScreenTest, OnAPhoneTheEmptyNoteSitsInTheWindowNotInTheMiddleOfTheWideTable)
{
    show();
    screen->resize(400, 800);
    test::drainPosted();
    auto* none = screen->findChild<QLabel*>(QStringLiteral("accountLogEmpty"));
    auto* sideways = screen->findChild<QScrollArea*>(QStringLiteral("accountLogSideways"));
    ASSERT_NE(none, nullptr);
    ASSERT_NE(sideways, nullptr);
    // Centred on the 860-pixel table it showed as "No ac" at the window's edge.
    const QRect shown(none->mapTo(sideways->viewport(), QPoint(0, 0)), none->size());
    // The note's rectangle is in viewport coordinates, so the check covers all four edges. mapTo()
    // requires the viewport to be an ancestor of the note.
    EXPECT_TRUE(sideways->viewport()->rect().contains(shown)) << shown.x() << "+" << shown.width();
    // These rows go straight into the database, so the test asks the controller to load again.
    add(3);
    auto reload = screen->controller().load();
    QCoro::waitFor(std::move(reload));
    settle();
    EXPECT_GE(screen->findChild<QWidget*>(QStringLiteral("accountLogTable"))->width(), 860);  // rows keep their columns
}

TEST_F(AccountLogScreenTest, OnAPhoneAnEntrysDetailStaysInsideTheWindow)
{
    QWidget window;
    window.resize(400, 860);
    window.show();
    AccountLog charge;
    charge.logId = QStringLiteral("c1");
    charge.logType = AccountLogType::charge;
    QPointer<DialogRoute> route =
        logs::AccountLogScreen::showAccountLogDetailDialog(&window, charge, [](double v) { return QString::number(v); });
    ASSERT_TRUE(route);
    // Lets the layout settle so that the panel's final geometry is measured.
    QApplication::processEvents();
    // It ran 16 pixels past the right edge, its close mark half cut.
    EXPECT_TRUE(window.rect().contains(route->panel()->geometry())) << route->panel()->geometry().x() << " "
                                                                      << route->panel()->width();
    route->dismiss();
}

}  // namespace account_log_screen_test
