// The payment log tab driven offscreen: pages of 60, the gateway and status filters, the search
// after its pause on the till's clock, the unsynced count, the status badge, and the detail
// dialog with its plain-text report.

#include "features/card_payment_log/payment_log_fixture.h"

#include "features/logs/payment_log_widgets.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::logs;
using records::logs::PaymentBackendUpdateStatus;
using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogOperation;
using records::logs::PaymentLogSyncStatus;
using records::logs::PaymentTxnStatus;

namespace {

// Rows are put straight into the table and read back through the screen's own controller, so these
// tests cover the path from stored row to displayed text without the logging calls.
class PaymentLogScreenTest : public tabrune::testing::PaymentLogTest {
protected:
    // Builds a transaction that ran for 1.5 s before kStart. Every row made here has the same
    // start time, so in the list tests the order comes from the order of storing, with the last
    // stored row first.
    PaymentTransactionLog txn(const QString& id, PaymentTxnStatus status, PaymentGateway gateway = PaymentGateway::windcave)
    {
        PaymentTransactionLog t;
        t.logId = QStringLiteral("log-") + id;
        t.txnId = id;
        t.gateway = gateway;
        t.status = status;
        t.startedAt = kStart - 10'000;
        t.updatedAt = kStart - 8'500;
        // A running payment has no completion time; any other status gets the time of its last
        // update, giving 10,000 - 8,500 = 1,500 ms.
        if (status != PaymentTxnStatus::inProgress)
            t.completedAt = kStart - 8'500;
        t.amount = 12.5;
        return t;
    }

    // Inserts behind the controller's back: a screen that is already open shows the row only after
    // its next load, for example after a filter change.
    void store(const PaymentTransactionLog& t)
    {
        insertRow(QStringLiteral("PaymentTransactionLogs"), t.toMap());
    }

    // Returns only once the first load has ended, so a test can check rows at once. Rows meant for
    // that first page must be stored before this call.
    std::unique_ptr<PaymentLogScreen> open(int width = 1280)
    {
        auto screen = std::make_unique<PaymentLogScreen>(*service, [] { return QStringLiteral("$"); });
        screen->resize(width, 800);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return !screen->controller().isLoading(); }));
        return screen;
    }

    // Waits for both kinds of load, a fresh list and a further page, then runs the posted events
    // so that the widgets have caught up with the controller.
    void settle(PaymentLogScreen& screen)
    {
        test::waitUntil([&] { return !screen.controller().isLoading() && !screen.controller().isLoadingMore(); });
        test::drainPosted();
    }
};

// An empty table and a filter that hides everything need different texts. The clear button is
// hidden in the first case, since no filter is set, and shown in the second.
TEST_F(PaymentLogScreenTest, AnEmptyLogAndAFilterWithoutHitsSayWhich)
{
    auto screen = open();
    EXPECT_EQ(screen->emptyText(), "No payment activity recorded yet");
    EXPECT_TRUE(screen->unsyncedText().isEmpty());
    EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("payment-log-clear"))->isHidden());

    // One approved row is stored, then filtered for cancelled: the table is no longer empty but
    // the list is, which is what selects the second text.
    store(txn(QStringLiteral("T-1"), PaymentTxnStatus::approved));
    auto status = screen->controller().setStatus(records::logs::PaymentLogStatusFilter::cancelled);
    QCoro::waitFor(std::move(status));
    settle(*screen);
    EXPECT_EQ(screen->emptyText(), "No transactions match these filters.");
    auto* clear = screen->findChild<QPushButton*>(QStringLiteral("payment-log-clear"));
    EXPECT_FALSE(clear->isHidden());
    clear->click();
    settle(*screen);
    EXPECT_FALSE(screen->controller().isFiltered());
    EXPECT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->rows().front()->objectName(), "payment-log-row-T-1");
    EXPECT_EQ(screen->unsyncedText(), "1 Not synced");
}

// With exactly 60 rows the first page is full, so the controller must assume that more may follow.
// Only reading the next page, which comes back empty, settles that the list has ended and turns
// the footer from the button text into the total.
TEST_F(PaymentLogScreenTest, SixtyRowsFillAPageAndTheNextPageIsRead)
{
    for (int i = 0; i < 60; ++i)
        store(txn(QStringLiteral("T-%1").arg(i), PaymentTxnStatus::approved));
    auto screen = open();
    EXPECT_EQ(screen->rows().size(), 60);
    EXPECT_TRUE(screen->controller().hasMore());
    EXPECT_EQ(screen->footerText(), "Load More  ▾");
    EXPECT_EQ(screen->rows().front()->objectName(), "payment-log-row-T-59");  // newest first
    screen->findChild<QPushButton*>(QStringLiteral("payment-log-load-more"))->click();
    settle(*screen);
    EXPECT_FALSE(screen->controller().hasMore());
    EXPECT_EQ(screen->footerText(), "60 transaction(s)");
}

// Walks one set of five rows through each filter in turn. T-RUN and the cancelled row belong to
// neither the success nor the failure filter, so they appear only when the filters are cleared.
TEST_F(PaymentLogScreenTest, FiltersAndTheSearchSelectTheRowsTheySay)
{
    // Approved by the terminal but not saved by the server, so this row counts under both filters:
    // as a success for the payment and as a failure for the missing save.
    PaymentTransactionLog notSaved = txn(QStringLiteral("T-NS"), PaymentTxnStatus::approved);
    notSaved.backendUpdate = PaymentBackendUpdateStatus::failed;
    notSaved.authCode = QStringLiteral("AUTH77");
    store(notSaved);
    store(txn(QStringLiteral("T-OK"), PaymentTxnStatus::approved, PaymentGateway::sektor));
    store(txn(QStringLiteral("T-DEC"), PaymentTxnStatus::declined));
    store(txn(QStringLiteral("T-RUN"), PaymentTxnStatus::inProgress));
    PaymentTransactionLog pct = txn(QStringLiteral("100%_off"), PaymentTxnStatus::cancelled);
    store(pct);
    auto screen = open();
    paymentlog::PaymentLogController& c = screen->controller();
    // Settles before reading, so each expectation sees the result of the latest filter or search
    // and not the list it replaces.
    const auto shown = [&] {
        settle(*screen);
        QStringList ids;
        for (const auto& t : c.logs())
            ids << t.txnId;
        return ids;
    };
    using F = records::logs::PaymentLogStatusFilter;
    QCoro::waitFor(c.setStatus(F::failure));
    EXPECT_EQ(shown(), (QStringList{"T-DEC", "T-NS"}));
    QCoro::waitFor(c.setStatus(F::success));
    EXPECT_EQ(shown(), (QStringList{"T-OK", "T-NS"}));
    // Filters add up: the success filter is still on, and the gateway narrows its two rows down to
    // T-OK.
    QCoro::waitFor(c.setGateway(PaymentGateway::sektor));
    EXPECT_EQ(shown(), (QStringList{"T-OK"}));
    QCoro::waitFor(c.clearFilters());
    EXPECT_EQ(shown().size(), 5);

    // typed: applied after the pause on the till's clock, trimmed; an auth code is found though not shown
    auto* field = screen->findChild<QLineEdit*>(QStringLiteral("payment-log-search"));
    field->setText(QStringLiteral("  auth77 "));
    // QLineEdit::setText() does not emit textEdited, so the test passes the text to the screen
    // itself. The list must still hold all five rows until the pause is over.
    screen->typeSearch(field->text());
    EXPECT_EQ(shown().size(), 5);
    // The pause runs on the test clock, so moving that clock by exactly kSearchPauseMs starts the
    // search without any real waiting.
    clock.advance(PaymentLogScreen::kSearchPauseMs);
    EXPECT_EQ(shown(), QStringList{"T-NS"});
    EXPECT_EQ(c.searchText(), "auth77");
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("payment-log-clear-search"))->isHidden());
    // "%" and "_" are the store's wildcards, as typed
    QCoro::waitFor(c.setSearch(QStringLiteral("100%_")));
    EXPECT_EQ(shown(), QStringList{"100%_off"});
}

// Needs no screen or database, since both functions work from the record alone. The backend result
// changes the badge of an approved payment only when it is failed: ok gives "Approved", failed
// gives "Not Saved".
TEST(PaymentLogBadges, StatusLooksAndDurations)
{
    struct Case {
        PaymentTxnStatus status;
        PaymentBackendUpdateStatus backend;
        const char* text;
    } cases[] = {
        {PaymentTxnStatus::approved, PaymentBackendUpdateStatus::failed, "Not Saved"},
        {PaymentTxnStatus::approved, PaymentBackendUpdateStatus::ok, "Approved"},
        {PaymentTxnStatus::inProgress, PaymentBackendUpdateStatus::none, "Running"},
        {PaymentTxnStatus::declined, PaymentBackendUpdateStatus::none, "Declined"},
        {PaymentTxnStatus::cancelled, PaymentBackendUpdateStatus::none, "Cancelled"},
        {PaymentTxnStatus::timeout, PaymentBackendUpdateStatus::none, "Timeout"},
        {PaymentTxnStatus::error, PaymentBackendUpdateStatus::none, "Error"},
    };
    for (const Case& c : cases) {
        PaymentTransactionLog t;
        t.status = c.status;
        t.backendUpdate = c.backend;
        EXPECT_EQ(paymentStatusLook(t).text, c.text);
    }
    // Without a completion time there is no duration to show, only a dash. After that it is
    // completedAt - startedAt in seconds with one decimal: 2500 - 1000 gives 1.5 s, and 1800 -
    // 1000 stays in seconds as 0.8 s.
    PaymentTransactionLog t;
    t.startedAt = 1000;
    t.updatedAt = 1000;
    EXPECT_EQ(paymentListDuration(t), "—");
    t.completedAt = 2500;
    EXPECT_EQ(paymentListDuration(t), "1.5 s");
    t.completedAt = 1800;
    EXPECT_EQ(paymentListDuration(t), "0.8 s");
}

// Checks one record twice, first as the plain-text report and then as the dialog opened by
// clicking its row. The report is checked by line number, so adding or moving a line in it shifts
// the indexes below.
TEST_F(PaymentLogScreenTest, TheReportAndTheDetailDialogShowTheConversation)
{
    PaymentTransactionLog t = txn(QStringLiteral("T-9"), PaymentTxnStatus::approved);
    t.backendUpdate = PaymentBackendUpdateStatus::failed;
    t.backendFailureReason = QStringLiteral("HTTP 500");
    t.gatewayTxnId = QStringLiteral("WC-REF-1");
    t.authCode = QStringLiteral("A1");
    t.orderId = QStringLiteral("L-5");
    t.employeeName = QStringLiteral("Ana Ruiz");
    t.deviceName = QStringLiteral("Till 3");
    records::logs::PaymentLogStep request;
    request.operation = PaymentLogOperation::purchase;
    request.event = PaymentLogEvent::request;
    request.at = t.startedAt;
    request.requestPayload = QStringLiteral("<Txn>…</Txn>");
    // A folded poll: three equal answers between 1000 and 1400 ms after the start. The report
    // shows it as ×3, and the dialog shows its two times joined by an arrow.
    records::logs::PaymentLogStep poll;
    poll.operation = PaymentLogOperation::status;
    poll.event = PaymentLogEvent::response;
    poll.at = t.startedAt + 1000;
    poll.lastAt = t.startedAt + 1400;
    poll.repeatCount = 3;
    poll.statusText = QStringLiteral("PRESENT CARD");
    t.steps = {request, poll};
    const QString report = paymentLogReport(t, QStringLiteral("$"));
    const QStringList lines = report.split(QLatin1Char('\n'));
    // The heading keeps the terminal's verdict, Approved, while the failed save has a line of its
    // own together with its reason.
    EXPECT_EQ(lines[0], "Windcave · Purchase · Approved");
    EXPECT_EQ(lines[1], "Transaction ID: T-9");
    EXPECT_EQ(lines[2], "Terminal Reference: WC-REF-1");
    EXPECT_EQ(lines[3], "Auth Code: A1");
    EXPECT_EQ(lines[4], "Order: L-5");
    EXPECT_EQ(lines[5], "Amount: $12.50");
    EXPECT_EQ(lines[6], "Saved To Server: Not saved — HTTP 500");
    EXPECT_TRUE(lines[8].startsWith("Completed: ")) << lines[8].toStdString();
    EXPECT_TRUE(lines[8].endsWith("(1.5 s)")) << lines[8].toStdString();
    EXPECT_EQ(lines[9], "Employee: Ana Ruiz · Till: Till 3");
    EXPECT_EQ(lines[10], "--- Terminal Conversation ---");
    EXPECT_TRUE(lines[11].endsWith("] Purchase/Request")) << lines[11].toStdString();
    EXPECT_EQ(lines[12], "  request:");
    EXPECT_TRUE(lines[14].endsWith("] Status/Response ×3 — PRESENT CARD")) << lines[14].toStdString();

    store(t);
    auto screen = open();
    ASSERT_EQ(screen->rows().size(), 1);
    qobject_cast<QPushButton*>(screen->rows().front())->click();
    DialogRoute* route = nullptr;
    // The dialog is looked up from the window and not returned by the click, so the condition
    // stores the route as soon as one is on top.
    ASSERT_TRUE(test::waitUntil([&] { return (route = DialogRoute::topmost(screen->window())) != nullptr; }));
    QWidget* panel = route->panel();
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("orphan-banner")));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("payment-value-Saved To Server"))->text(), "Not saved");
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("payment-value-Amount"))->text(), "$12.50");
    // txn() sets no surcharge, and a value that is not set gets no row at all, not even an empty
    // or zero one.
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("payment-value-Surcharge")));
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("payment-value-STAN")));  // empty references leave no row
    EXPECT_EQ(panel->findChildren<QWidget*>(QStringLiteral("payment-step")).size(), 2);
    const auto stamps = panel->findChildren<QLabel*>(QStringLiteral("payment-step-stamp"));
    ASSERT_EQ(stamps.size(), 2);
    // Offsets count from the start of the transaction, and the request was sent at that very
    // moment.
    EXPECT_TRUE(stamps[0]->text().endsWith("(+0 ms)")) << stamps[0]->text().toStdString();
    EXPECT_TRUE(stamps[1]->text().contains(" → ")) << stamps[1]->text().toStdString();
    route->dismiss();
}

// On a phone every copy button of the detail stays inside the dialog: worded buttons made a row
// with a long id wider than the dialog, and the button was cut at its edge ("opy").
TEST_F(PaymentLogScreenTest, OnAPhoneTheDetailsCopyButtonsStayInsideTheDialog)
{
    QWidget window;
    window.resize(400, 860);
    window.show();
    PaymentTransactionLog t = txn(QStringLiteral("TXN-20261217-0042"), PaymentTxnStatus::approved);
    t.gatewayTxnId = QStringLiteral("0000000a1b2c3d4e");
    t.authCode = QStringLiteral("123456");
    t.orderId = QStringLiteral("L-0042");
    // The returned task is held and awaited only after dismiss() at the end; awaiting it here
    // would block the test while the dialog is open.
    auto shown = showPaymentLogDetailDialog(&window, QStringLiteral("$"), t);
    DialogRoute* route = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (route = DialogRoute::topmost(&window)) != nullptr; }));
    // Posted layout work has to run before positions are measured, or the buttons may not yet be
    // where the user sees them.
    test::drainPosted();
    QWidget* panel = route->panel();
    QList<QToolButton*> copies;
    for (QToolButton* b : panel->findChildren<QToolButton*>())
        if (b->toolTip().startsWith(QStringLiteral("Copy")))
            copies << b;
    // Keeps the loop below from passing on an empty list if the tooltips change or the buttons are
    // missing.
    ASSERT_GE(copies.size(), 4);
    for (QToolButton* copy : copies) {
        // Inside what shows it: the scrolling body's view, or the header.
        QWidget* view = copy->parentWidget();
        // Climbs to the viewport, which Qt gives this object name, or stops at the panel for
        // buttons outside the scrolling body. Measuring against the scrolled content instead would
        // miss a cut, because the content can be wider than its view.
        while (view != panel && view->objectName() != QLatin1String("qt_scrollarea_viewport"))
            view = view->parentWidget();
        // QRect::right() is the last pixel inside the rectangle, hence width - 1 as the limit: a
        // 24-pixel button at x = 376 ends at 399, which just fits a view of width 400.
        const QRect at(copy->mapTo(view, QPoint(0, 0)), copy->size());
        EXPECT_LE(at.right(), view->width() - 1) << copy->toolTip().toStdString() << " ends at " << at.right() << " of " << view->width();
    }
    route->dismiss();
    QCoro::waitFor(std::move(shown));
}

}  // namespace
