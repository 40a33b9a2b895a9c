/*
 * Exercises the log hub, the log screens and their detail dialogs against sources made of
 * callbacks, so no database is needed. A screen starts its first load when it is built, and the
 * tests wait for loading() to end before they read rows, labels or the requests a source recorded.
 * An order sync or kitchen log dialog is opened as a task: the test finds its route with
 * DialogRoute::topmost(), acts on it, closes it and then waits for the task. The session and the
 * clock are shared by the whole process, so the fixture resets both after each test.
 */
#include "core/session/session.h"
#include "features/logs/firebase_log_screen.h"
#include "features/logs/kds_log_widgets.h"
#include "features/logs/logs_screen.h"
#include "features/logs/order_outbox_screen.h"
#include "features/logs/order_sync_log_detail_dialog.h"
#include "features/logs/order_sync_log_screen.h"
#include "shared/widgets/log_widgets.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tabrune;
using namespace tabrune::logs;
using records::logs::OrderStuckStatus;
using records::logs::OrderSyncFailureKind;
using records::logs::OrderSyncFailureLog;

class LogsScreens : public ::testing::Test {
protected:
    void TearDown() override
    {
        Session::instance().resetForTests();
        // A manual clock is a local of the test body and is gone by now, so the shared pointer
        // must not be left on it.
        Clock::setInstance(nullptr);
    }
};

// "logs-tab-" is nine characters long, so "logs-tab-account" gives "account". The keys come in the
// order in which the hub's buttons are found, which the tests compare as the tab order.
QStringList tabKeys(LogsScreen& hub)
{
    QStringList keys;
    for (auto* button : hub.findChildren<QPushButton*>())
        if (button->objectName().startsWith(QLatin1String("logs-tab-")))
            keys << button->objectName().mid(9);
    return keys;
}

TEST_F(LogsScreens, TheHubOffersEveryLogOnAnOrdinaryTillAndFiveOnACaptainTill)
{
    int built = 0;
    // Counts the pages the hub asks for, which is how the test tells a rebuilt tab from a kept
    // one.
    auto screenFor = [&built](LogTab tab) -> QWidget* {
        ++built;
        auto* page = new QLabel(logTabLabel(tab));
        return page;
    };
    {
        // This hub lives in its own block, so it is gone before the session changes.
        LogsScreen hub(screenFor);
        EXPECT_EQ(tabKeys(hub), (QStringList{"account", "cashUp", "firebase", "kds", "orderSync", "orderOutbox", "payment",
                                             "printer", "refund"}));
        EXPECT_EQ(hub.selected(), LogTab::account);
    }
    // Set before the second hub is built. The account tab is not among the five offered now, so
    // the selection starts at the first that is, firebase.
    Session::instance().tillDevice = QStringLiteral("NoSettlement");  // any letter case
    LogsScreen hub(screenFor);
    EXPECT_EQ(tabKeys(hub), (QStringList{"firebase", "kds", "orderSync", "orderOutbox", "refund"}));
    EXPECT_EQ(hub.selected(), LogTab::firebase);

    // Choosing a tab builds its screen afresh; choosing the selected tab again does nothing.
    const int before = built;
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-orderSync"))->click();
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-orderSync"))->click();
    // Two clicks on one tab add a single page, because the second finds it already selected.
    EXPECT_EQ(built, before + 1);
    // The cast holds because screenFor in this test returns nothing but labels.
    EXPECT_EQ(static_cast<QLabel*>(hub.tabScreen())->text(), "Order Sync Log");
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-firebase"))->click();
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-orderSync"))->click();
    // Leaving for firebase and coming back adds two more pages to the one before, so a page is not
    // kept once its tab is left.
    EXPECT_EQ(built, before + 3);
}

TEST_F(LogsScreens, TheHubsMenuButtonOpensTheDrawerOverTheHub)
{
    auto screenFor = [](LogTab tab) -> QWidget* { return new QLabel(logTabLabel(tab)); };
    {
        LogsScreen hub(screenFor);  // a hub the till opens without a drawer has no menu button
        EXPECT_EQ(hub.findChild<QToolButton*>(QStringLiteral("logs-menu")), nullptr);
    }
    QWidget* openedOver = nullptr;
    // The callback receives the page the drawer is to cover. Passing it is also what gives the hub
    // its menu button.
    LogsScreen hub(screenFor, [&openedOver](QWidget* page) { openedOver = page; });
    auto* menu = hub.findChild<QToolButton*>(QStringLiteral("logs-menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->icon().isNull());  // the till's own picture, not a glyph
    menu->click();
    // The hub hands over itself, not the tab page inside it.
    EXPECT_EQ(openedOver, &hub);
}

// A log of `total` entries served 100 at a time, recording what each page asked for.
struct PagedLog {
    int total = 250;
    QStringList asked;
    // The page callback keeps a pointer to this object, so a PagedLog has to outlive the screen
    // reading it. The tests declare it first for that reason.
    OrderSyncLogSource source()
    {
        OrderSyncLogSource s;
        // The arguments are taken by value: a coroutine keeps its own copies, whereas a reference
        // could outlive what it refers to.
        s.page = [this](QString search, std::optional<OrderStuckStatus> status,
                        int offset) -> QCoro::Task<std::vector<OrderSyncFailureLog>> {
            // A request is written as search, status and offset, so "L1|PENDING|0" is the first
            // page for "L1" among pending entries.
            asked << QStringLiteral("%1|%2|%3").arg(search).arg(status ? records::wireText(*status) : QStringLiteral("all")).arg(offset);
            std::vector<OrderSyncFailureLog> page;
            // With 250 entries, offset 200 yields 200 to 249, a page of 50. An offset at or past
            // the total yields an empty page.
            for (int i = offset; i < std::min(total, offset + 100); ++i) {
                OrderSyncFailureLog l;
                l.logId = QString::number(i);
                l.localOrderId = QStringLiteral("L%1").arg(i);
                page.push_back(l);
            }
            co_return page;
        };
        // Fixed numbers, whatever the filter, so the two count labels can be checked apart from
        // the rows.
        s.counts = []() -> QCoro::Task<std::pair<qint64, qint64>> { co_return std::make_pair(qint64(7), qint64(3)); };
        return s;
    }
};

TEST_F(LogsScreens, TheOrderSyncLogPagesAHundredAtATimeAndFiltersFromTheStart)
{
    PagedLog log;
    OrderSyncLogScreen screen(log.source());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    EXPECT_EQ(screen.rows().size(), 100u);
    EXPECT_TRUE(screen.hasMore());
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("stuck-count"))->text(), "7 stuck");
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("not-synced-count"))->text(), "3 Not synced");
    // The pages hold 100, 100 and 50 entries. The short one clears hasMore(), so the fourth
    // request below is not sent.
    QCoro::waitFor(screen.loadMore());
    QCoro::waitFor(screen.loadMore());
    EXPECT_EQ(screen.rows().size(), 250u);
    EXPECT_FALSE(screen.hasMore());
    QCoro::waitFor(screen.loadMore());  // nothing more is asked
    EXPECT_EQ(log.asked, (QStringList{"|all|0", "|all|100", "|all|200"}));

    // A filter starts again at offset 0 and replaces the rows: the list falls from 250 to 100
    // instead of growing.
    screen.setStatusFilter(OrderStuckStatus::pending);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    // The blanks are trimmed before the search is stored and sent, so the source is asked for
    // "L1".
    screen.setSearch(QStringLiteral("  L1 "));
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    screen.setSearch(QStringLiteral("L1"));  // the same search after trimming: no new load
    // mid(3) skips the three unfiltered pages. What is left shows one request for the status and
    // one for the search, with the status still in force.
    EXPECT_EQ(log.asked.mid(3), (QStringList{"|PENDING|0", "L1|PENDING|0"}));
    EXPECT_EQ(screen.rows().size(), 100u);
    EXPECT_EQ(screen.rowCount(), 100);
    // The row's key is stored as data on the list item and is numbered by position, starting at 0.
    EXPECT_EQ(screen.list()->item(0)->data(OrderSyncLogScreen::kKeyRole).toString(), "order-sync-log-row-0");
}

TEST_F(LogsScreens, TypingSearchesAfterAPauseOnTheTillsClockAndEnterSearchesAtOnce)
{
    test::ManualClock clock;
    // Installed before the screen is built, so that the typing pause runs on it.
    clock.install();
    PagedLog log;
    OrderSyncLogScreen screen(log.source());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("order-sync-log-search"));
    auto* clear = screen.findChild<QToolButton*>(QStringLiteral("clear-search"));
    // The screen is not shown in this test, so isVisible() would be false for any child.
    // isHidden() reports the widget's own state.
    EXPECT_TRUE(clear->isHidden());

    field->setText(QStringLiteral("L"));
    clock.advance(200);
    field->setText(QStringLiteral("L4"));  // each keystroke starts the pause again
    // By now 200 ms plus the pause less 1 have passed since the first key. A pause that was not
    // restarted would have ended and searched for "L".
    clock.advance(OrderSyncLogScreen::kSearchPauseMs - 1);
    EXPECT_EQ(screen.search(), QString());
    EXPECT_TRUE(clear->isHidden());  // not on the first keystroke: only once a search is in force
    // The last millisecond completes the pause counted from the second key.
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    EXPECT_EQ(screen.search(), QStringLiteral("L4"));
    EXPECT_FALSE(clear->isHidden());
    // One request for both keystrokes: "L" on its own was not sent to the source.
    EXPECT_EQ(log.asked, (QStringList{"|all|0", "L4|all|0"}));

    field->setText(QStringLiteral("L42"));
    emit field->returnPressed();  // the keyboard's search action: at once, and the pause is dropped
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    // Twice the pause goes by without a second "L42" request, which shows that Enter cancelled the
    // pause that setText() had started.
    clock.advance(OrderSyncLogScreen::kSearchPauseMs * 2);
    EXPECT_EQ(log.asked.mid(2), (QStringList{"L42|all|0"}));

    // "Clear" drops the search and the status filter with one load; the clear button goes.
    screen.setStatusFilter(OrderStuckStatus::synced);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    ASSERT_TRUE(screen.isFiltered());
    // Both filters are lifted before the load, so the source sees one "|all|0" and no request with
    // just one of them removed.
    screen.findChild<QPushButton*>(QStringLiteral("clear-filters"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    EXPECT_FALSE(screen.isFiltered());
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(log.asked.mid(3), (QStringList{"L42|SYNCED|0", "|all|0"}));
    EXPECT_TRUE(screen.findChild<QPushButton*>(QStringLiteral("clear-filters"))->isHidden());
}

TEST_F(LogsScreens, AnEmptyListSaysWhetherNothingFailedOrNothingMatches)
{
    PagedLog log;
    log.total = 0;
    OrderSyncLogScreen screen(log.source());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    // The same label serves both cases; its text depends on whether a filter is in force.
    auto* empty = screen.findChild<QLabel*>(QStringLiteral("empty"));
    EXPECT_EQ(empty->text(), "No orders have failed to sync in the last 24 hours.");
    screen.setSearch(QStringLiteral("nothing"));
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    EXPECT_EQ(empty->text(), "Nothing matches that search.");
}

TEST_F(LogsScreens, TheCopiedTextOfAnEntryHasEveryLineWithEmptyValuesLeftEmpty)
{
    OrderSyncFailureLog l;
    l.failureKind = OrderSyncFailureKind::conflict;
    l.reason = QStringLiteral("Conflict");
    l.orderTotal = 7;
    l.localOrderId = QStringLiteral("L1");
    l.deviceName = QStringLiteral("Front Till");
    l.deviceId = QStringLiteral("D-9");
    // Fields left unset show the defaults: one attempt, order scope, and a dash for the two times.
    // Empty values keep their line with nothing after the colon, and a whole total gets one
    // decimal, so 7 becomes "7.0".
    EXPECT_EQ(orderSyncLogAsText(l).toStdString(),
              "=== Order Sync Log ===\n"
              "Status: Stuck\n"
              "Scope: ORDER\n"
              "Failure: Sync conflict\n"
              "Reason: Conflict\n"
              "Attempts: 1\n"
              "First failed: —\n"
              "Last tried: —\n"
              "Synced: Not yet\n"
              "Local order id: L1\n"
              "Order id: \n"
              "Invoice: \n"
              "Order type: \n"
              "Table: \n"
              "Total: 7.0\n"
              "By: \n"
              "Device: Front Till (D-9)\n");
    // The code joins the failure line in brackets and gets no line of its own.
    l.errorCode = 11;
    // Item scope puts three lines between the total and "By". The item has no uuid, so that line
    // stays empty, and the quantity 2 is written "2.0".
    l.scope = records::logs::OrderSyncFailureScope::item;
    l.itemTitle = QStringLiteral("Fish and Chips");
    l.itemQuantity = 2;
    l.orderTotal = 12.55;
    // A stored snapshot is added under its own heading after everything else; without one the
    // heading is left out, as the first text shows.
    l.orderSnapshot = QStringLiteral("{\"orderId\": \"L1\"}");
    const QString text = orderSyncLogAsText(l);
    EXPECT_TRUE(text.contains(QLatin1String("Failure: Sync conflict (code 11)\n")));
    EXPECT_TRUE(text.contains(QLatin1String("Total: 12.55\nItem: Fish and Chips\nItem uuid: \nQty: 2.0\nBy: ")));
    EXPECT_TRUE(text.endsWith(QLatin1String("\n\n--- payload ---\n{\"orderId\": \"L1\"}\n")));
}

TEST_F(LogsScreens, TheDetailDialogShowsOnlyTheRowsAnEntryHasAndCopiesOneIdOnItsOwn)
{
    QWidget window;
    window.resize(1280, 800);
    OrderSyncFailureLog l;
    l.failureKind = OrderSyncFailureKind::rejected;
    l.localOrderId = QStringLiteral("L-7");
    l.orderTotal = 7;
    // The same entry is opened as an order and as an item, so any difference between the two
    // dialogs comes from the scope.
    for (const bool item : {false, true}) {
        l.scope = item ? records::logs::OrderSyncFailureScope::item : records::logs::OrderSyncFailureScope::order;
        // The task is held while the dialog is open and awaited after it is closed. Waiting here
        // would block before the test could press anything.
        auto shown = showOrderSyncLogDetailDialog(&window, QStringLiteral("$"), l);
        auto* route = DialogRoute::topmost(&window);
        ASSERT_NE(route, nullptr);
        QStringList texts;
        for (auto* label : route->findChildren<QLabel*>())
            texts << label->text();
        // The dialog writes money with the symbol and two decimals, unlike the copied text, where
        // the same total is "7.0".
        EXPECT_TRUE(texts.contains(QStringLiteral("$7.00")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Not yet")));
        EXPECT_EQ(texts.contains(QStringLiteral("Item:")), item);   // the item section for a line only
        EXPECT_FALSE(texts.contains(QStringLiteral("Qty:")));        // no quantity stored
        EXPECT_FALSE(texts.contains(QStringLiteral("Order ID:")));   // an empty id leaves its row out
        EXPECT_FALSE(texts.contains(QStringLiteral("Error code:")));
        EXPECT_EQ(route->findChild<QLabel*>(QStringLiteral("detail-title"))->text(),
                  item ? QStringLiteral("Item · Rejected by server") : QStringLiteral("Rejected by server"));
        // The button is named after its row's label and puts the bare id on the clipboard, without
        // the label.
        route->findChild<QToolButton*>(QStringLiteral("copy-Local ID"))->click();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("L-7"));
        route->findChild<QToolButton*>(QStringLiteral("close"))->click();
        QCoro::waitFor(std::move(shown));
        // The route has to be gone before the second pass, since topmost() would otherwise find
        // the old dialog.
        EXPECT_EQ(DialogRoute::topmost(&window), nullptr);
    }
}

TEST_F(LogsScreens, OnAPhoneTheDetailTitleEndsInAnEllipsisInsteadOfBeingCutByItsIcons)
{
    QWidget window;
    window.resize(400, 860);
    window.show();
    OrderSyncFailureLog l;
    // This kind has a long title, which together with the "Item · " prefix does not fit beside the
    // icons at 400 pixels.
    l.failureKind = OrderSyncFailureKind::conflictItemSkipped;
    l.scope = records::logs::OrderSyncFailureScope::item;
    l.localOrderId = QStringLiteral("L-7");
    auto shown = showOrderSyncLogDetailDialog(&window, QStringLiteral("$"), l);
    auto* route = DialogRoute::topmost(&window);
    ASSERT_NE(route, nullptr);
    // The title is fitted to the width it is given, so the layout has to run before it is
    // measured.
    QApplication::processEvents();
    auto* title = route->findChild<QLabel*>(QStringLiteral("detail-title"));
    ASSERT_NE(title, nullptr);
    // It showed "Item · Item missing on se", cut mid-word by the copy icon.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width()) << title->text().toStdString();
    // The shortened text loses its end, so the whole title is kept in the tool tip.
    EXPECT_EQ(title->toolTip(), QStringLiteral("Item · Item missing on server"));
    route->dismiss();
    QCoro::waitFor(std::move(shown));
}

// The kitchen-display log's detail: its sections in order, the upload state and size under their
// own "Diagnostics" title, and the data sent in two spaces per level (as stored when no JSON).
TEST_F(LogsScreens, TheKdsLogDetailEndsWithItsDiagnosticsAndShowsTheDataSentInTwoSpaces)
{
    QWidget window;
    window.resize(1280, 800);
    kdslog::KdsLogEntry e;
    e.logId = QStringLiteral("log-1");
    e.status = QStringLiteral("SENT");
    e.kdsIp = QStringLiteral("127.0.0.1");
    e.httpStatusCode = 200;
    e.payload = QStringLiteral(R"({"order":{"id":7,"lines":[1]}})");
    e.payloadSize = 29;
    auto shown = showKdsLogDetailDialog(&window, e);
    auto* route = DialogRoute::topmost(&window);
    ASSERT_NE(route, nullptr);
    QStringList sections;
    // The names are collected in the order the labels are found, so the comparison checks the
    // sequence as well as the titles.
    for (auto* label : route->findChildren<QLabel*>(QStringLiteral("kds-detail-section")))
        sections << label->text();
    EXPECT_EQ(sections, (QStringList{"Send", "KDS", "Items (0)", "Timing", "Diagnostics"}));
    auto* payload = route->findChild<QPlainTextEdit*>(QStringLiteral("kds-payload"));
    ASSERT_NE(payload, nullptr);
    // Qt's own indented JSON uses four spaces per level. Here the 1 lies three levels deep, inside
    // "order" and "lines", and so has six spaces before it.
    EXPECT_EQ(payload->toPlainText(),
              QStringLiteral("{\n  \"order\": {\n    \"id\": 7,\n    \"lines\": [\n      1\n    ]\n  }\n}"));
    route->dismiss();
    QCoro::waitFor(std::move(shown));
    // Plain words, an empty text and JSON cut off in the middle do not parse, and each comes back
    // exactly as stored.
    for (const char* stored : {"not json {", "", "{\"a\": [1, 2"})
        EXPECT_EQ(kdsPayloadText(QString::fromLatin1(stored)), QString::fromLatin1(stored));
}

// The detail's values are text staff can select and copy, and a long one without a blank wraps
// inside the row at a phone's width instead of widening the dialog.
TEST_F(LogsScreens, TheKdsLogDetailValuesAreSelectableTextThatWrapsInsideTheDialog)
{
    QWidget window;
    window.resize(400, 860);
    window.show();
    kdslog::KdsLogEntry e;
    e.logId = QStringLiteral("5f0c2a9e-1b7d-4c3e-9a41-7d2f6e8b0c11");
    e.status = QStringLiteral("FAILED");
    e.kdsIp = QStringLiteral("192.168.1.41");
    e.httpStatusCode = 500;
    // 120 letters without a blank offer no word boundary, so the field has to break inside the
    // word to stay within 400 pixels.
    e.errorMessage = QString(120, QLatin1Char('x'));
    auto shown = showKdsLogDetailDialog(&window, e);
    auto* route = DialogRoute::topmost(&window);
    ASSERT_NE(route, nullptr);
    QApplication::processEvents();
    QHash<QString, QTextEdit*> values;
    // The value fields share one object name; the accessible name holds the row's label and tells
    // them apart.
    for (auto* value : route->findChildren<QTextEdit*>(QStringLiteral("kds-detail-value")))
        values.insert(value->accessibleName(), value);
    for (const char* label : {"Log Id", "KDS IP", "Error Message", "HTTP Status"}) {
        QTextEdit* value = values.value(QString::fromLatin1(label));
        // value() gives a null pointer for a label that is not there, so this stops the test
        // before the pointer is used.
        ASSERT_NE(value, nullptr) << label;
        EXPECT_TRUE(value->isReadOnly()) << label;
        EXPECT_TRUE(value->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << label;
    }
    EXPECT_EQ(values.value(QStringLiteral("Log Id"))->toPlainText(), e.logId);
    EXPECT_EQ(values.value(QStringLiteral("Error Message"))->toPlainText(), *e.errorMessage);
    QTextEdit* message = values.value(QStringLiteral("Error Message"));
    message->selectAll();
    // Wrapping changes the layout and not the text, so a selection across several lines gives the
    // 120 letters without breaks.
    EXPECT_EQ(message->textCursor().selectedText(), *e.errorMessage);
    // Inside the dialog, on several lines.
    const QRect inRoute(message->mapTo(route, QPoint(0, 0)), message->size());
    EXPECT_LE(inRoute.right(), route->width()) << inRoute.right();
    // Taller than two lines of the font, which a field that kept the message on one line and cut
    // it off would not be.
    EXPECT_GT(message->height(), 2 * message->fontMetrics().height());
    route->dismiss();
    QCoro::waitFor(std::move(shown));
}

// Builds an order row with text in every column, as both outbox tests need. A missing server id
// can therefore appear as an empty text or as the word "null".
DbRow row(const char* id, const char* server, const char* sno, const char* status, const char* kind)
{
    DbRow r;
    r.set("orderId", DbValue(QString::fromLatin1(id)));
    r.set("orderId1", DbValue(QString::fromLatin1(server)));
    r.set("sno", DbValue(QString::fromLatin1(sno)));
    r.set("orderStatus", DbValue(QString::fromLatin1(status)));
    r.set("pendingKind", DbValue(QString::fromLatin1(kind)));
    return r;
}

TEST_F(LogsScreens, TheOutboxSaysWhyEachOrderWaits)
{
    OrderOutboxSource source;
    source.rows = []() -> QCoro::Task<DbRows> {
        co_return DbRows{row("L1", "null", "12", "Delivered", "finished"), row("L2", "BO-2", "", "Placed", "open"),
                         row("L3", "", "", "CancelByPos", "finished"), row("L4", "", "4", "Delivered", "finished"),
                         row("L5", "", "", "Delivered", "finished")};
    };
    source.failures = []() -> QCoro::Task<QHash<QString, data::PendingFailure>> {
        QHash<QString, data::PendingFailure> f;
        // Failures are looked up by local order id. L1 and L3 have none, so their state comes from
        // the order itself.
        f.insert(QStringLiteral("L4"), data::PendingFailure{OrderSyncFailureKind::transport, 1, 5});
        f.insert(QStringLiteral("L5"), data::PendingFailure{OrderSyncFailureKind::transport, 3, 5});
        f.insert(QStringLiteral("L2"), data::PendingFailure{OrderSyncFailureKind::rejected, 2, 5});
        co_return f;
    };
    source.tillName = [] { return QStringLiteral("Front"); };
    // The screen is built after the three callbacks are set, because it starts loading straight
    // away.
    OrderOutboxScreen screen(source);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading() && screen.rowCount() == 5; }));
    struct Case {
        int index;
        const char* label;
        const char* state;
    };
    // The label is the server's id if there is one, then the till name with the number, then the
    // local id. L1 has "null" and 12 and becomes "Front-12", L2 shows "BO-2", and L5 has neither.
    // A rejection is named without its attempts, while transport failures show the count, with the
    // singular for 1.
    const Case cases[] = {
        {0, "Front-12", "Settled"},
        {1, "BO-2", "Refused: Rejected by server"},
        {2, "L3", "Cancelled"},
        {3, "Front-4", "Retrying (1 attempt)"},
        {4, "L5", "Retrying (3 attempts)"},
    };
    // A second call gives the same rows in the same order, so the index in a case fits both the
    // source and the screen.
    const DbRows rows = QCoro::waitFor(source.rows());
    for (const Case& c : cases) {
        EXPECT_EQ(screen.orderLabel(rows[c.index]), QLatin1String(c.label)) << c.index;
        EXPECT_EQ(screen.stateLabel(rows[c.index]), QLatin1String(c.state)) << c.index;
    }
    EXPECT_EQ(screen.list()->count(), 5);
}

// The outbox on a tablet: column titles over the rows, each row's cells, the time an order last
// moved (its settlement, else its last change), and the detail with the failure's reason and code.
TEST_F(LogsScreens, TheOutboxListsItsColumnsAndItsDetailSaysWhy)
{
    QWidget window;
    window.resize(1280, 720);
    OrderOutboxSource source;
    source.rows = []() -> QCoro::Task<DbRows> {
        DbRow open = row("L2", "BO-2", "", "Placed", "open");
        open.set("orderType", DbValue(QStringLiteral("TakeAway")));
        open.set("orderTotal", DbValue(QStringLiteral("12.5")));
        open.set("modifiedAt", DbValue(QStringLiteral("1766131200000")));
        // A settlement time of "0" counts as none, so this row falls back to its last change.
        open.set("orderSettledDateTime", DbValue(QStringLiteral("0")));  // not settled yet
        DbRow settled = row("L1", "", "", "Delivered", "finished");
        settled.set("modifiedAt", DbValue(QStringLiteral("1766131200000")));
        // One hour, 3,600,000 ms, after the last change, so the "Since" cell shows which of the
        // two times was used.
        settled.set("orderSettledDateTime", DbValue(QStringLiteral("1766134800000")));
        DbRow never = row("L3", "", "", "CancelByPos", "finished");
        // "soon" is not a number and there is no settlement time, which leaves no time to show and
        // gives "Not yet".
        never.set("modifiedAt", DbValue(QStringLiteral("soon")));
        co_return DbRows{open, settled, never};
    };
    source.failures = []() -> QCoro::Task<QHash<QString, data::PendingFailure>> {
        QHash<QString, data::PendingFailure> f;
        f.insert(QStringLiteral("L2"), data::PendingFailure{OrderSyncFailureKind::rejected, 2, 1766131200000,
                                                             QStringLiteral("Table closed"), 4});
        co_return f;
    };
    source.currencySymbol = [] { return QStringLiteral("$"); };
    // The window is the parent and deletes the screen, so the test does not.
    auto* screen = new OrderOutboxScreen(source, &window);
    screen->resize(window.size());
    // The header check below uses isVisible(), which is true only when the window is shown too.
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->loading() && screen->rowCount() == 3; }));

    auto* header = screen->findChild<QWidget*>(QStringLiteral("list-header"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    QStringList titles;
    for (auto* label : header->findChildren<QLabel*>())
        titles << label->toolTip();
    EXPECT_EQ(titles, (QStringList{"Order", "Order Type", "Waiting Because", "Total", "Since"}));

    auto cell = [&](int index, const char* name) {
        QWidget* row = screen->list()->itemWidget(screen->list()->item(index));
        auto* label = row ? row->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->toolTip() : QStringLiteral("<none>");
    };
    EXPECT_EQ(cell(0, "cell-order"), QStringLiteral("BO-2"));
    EXPECT_EQ(cell(0, "cell-type"), QStringLiteral("TakeAway"));
    EXPECT_EQ(cell(0, "cell-state"), QStringLiteral("Refused: Rejected by server"));
    // The stored text "12.5" is read as a number and written with the symbol and two decimals.
    EXPECT_EQ(cell(0, "cell-total"), QStringLiteral("$12.50"));
    EXPECT_EQ(cell(0, "cell-since"), logTime(1766131200000));
    EXPECT_EQ(cell(1, "cell-since"), logTime(1766134800000));
    EXPECT_EQ(cell(2, "cell-since"), QStringLiteral("Not yet"));

    screen->showDetail(0);
    auto* route = DialogRoute::topmost(&window);
    ASSERT_NE(route, nullptr);
    QStringList lines;
    for (auto* label : route->findChildren<QLabel*>())
        lines << label->text();
    const auto after = [&](const QString& name) {
        const qsizetype at = lines.indexOf(name);
        return at >= 0 && at + 1 < lines.size() ? lines[at + 1] : QStringLiteral("<none>");
    };
    EXPECT_EQ(after(QStringLiteral("Problem")), QStringLiteral("Rejected by server"));
    EXPECT_EQ(after(QStringLiteral("Reason")), QStringLiteral("Table closed"));
    EXPECT_EQ(after(QStringLiteral("Error code")), QStringLiteral("4"));
    // The detail gives the attempts that the row's "Refused" text leaves out.
    EXPECT_EQ(after(QStringLiteral("Attempts")), QStringLiteral("2"));
    EXPECT_EQ(after(QStringLiteral("Last Change")), logTime(1766131200000));

    // A phone shows each row as a card, without the column titles.
    window.resize(400, 860);
    screen->resize(window.size());
    EXPECT_FALSE(header->isVisible());
    // Without column titles the card has to name the time itself, so the word "Since" moves into
    // the cell.
    EXPECT_EQ(cell(0, "cell-since"), QStringLiteral("Since ") + logTime(1766131200000));
}

TEST_F(LogsScreens, TheEventLogCountsWhatArrivedInTheLastDay)
{
    // A source without events ends its load with no rows, so waiting for loading() is enough here
    // too.
    FirebaseLogScreen empty([]() -> QCoro::Task<std::vector<data::FirebaseEventEntry>> { co_return {}; });
    ASSERT_TRUE(test::waitUntil([&] { return !empty.loading(); }));
    EXPECT_EQ(empty.rowCount(), 0);
    FirebaseLogScreen three([]() -> QCoro::Task<std::vector<data::FirebaseEventEntry>> {
        // The times are 1 to 3 ms after the epoch, yet all three events are counted: the screen
        // counts what its source returns and leaves the choice of period to it.
        co_return std::vector<data::FirebaseEventEntry>{{"a", "X", 1, false}, {"b", "Y", 2, true}, {"c", "Z", 3, false}};
    });
    ASSERT_TRUE(test::waitUntil([&] { return !three.loading(); }));
    bool counted = false;
    for (auto* label : three.findChildren<QLabel*>())
        counted = counted || label->text() == QLatin1String("3 events in the last 24 hours");
    EXPECT_TRUE(counted);
}

TEST_F(LogsScreens, AnEventCardIsOneLineAndALoadShowsTheSpinner)
{
    FirebaseLogScreen screen([]() -> QCoro::Task<std::vector<data::FirebaseEventEntry>> {
        co_return std::vector<data::FirebaseEventEntry>{{"a", "OrderUpdated", 1766131200000, true}};
    });
    // Checked right after construction, before the test waits for anything, so the load is still
    // under way.
    EXPECT_NE(screen.findChild<QProgressBar*>(QStringLiteral("loading")), nullptr);  // until the first load is in
    screen.resize(1024, 600);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    // The spinner may still wait for its deletion when loading() ends. Running the posted work
    // first makes the next check certain.
    test::drainPosted();
    EXPECT_EQ(screen.findChild<QProgressBar*>(QStringLiteral("loading")), nullptr);
    auto* type = screen.findChild<QLabel*>(QStringLiteral("event-type"));
    auto* time = screen.findChild<QLabel*>(QStringLiteral("event-time"));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), logTime(1766131200000));
    // The time stands beside the event's name, not under it.
    EXPECT_NEAR(type->geometry().center().y(), time->geometry().center().y(), 3);
    // The name has to end before the time begins. With the matching centres above, this places the
    // two side by side on one line.
    EXPECT_LT(type->geometry().right(), time->geometry().left());
}

}  // namespace
