// The print log screens against a real database: the history's pages and filters, the printer
// detail's figures, the badges' words, and a reprint from an order's print log that reaches a
// loopback printer.

#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_health_repository.h"
#include "data/repositories/repository_fixtures.h"
#include "features/print_log/order_print_log.h"
#include "features/print_log/print_badges.h"
#include "features/print_log/print_job_detail_dialog.h"
#include "features/print_log/printer_detail_dialog.h"
#include "features/print_log/printer_history.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"
#include "shared/widgets/log_widgets.h"
#include "core/config/constant.h"
#include "shared/ui/assets.h"
#include "shared/ui/toasts.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>

#include <nlohmann/json.hpp>
#include "support/stored_printers.h"

namespace tabrune::testing {
namespace {

using namespace printlog;
using namespace records::print;

// Epoch milliseconds at which the manual clock starts. Completion times in these tests are written
// as offsets back from it, so time windows give the same rows on any day.
constexpr qint64 kNow = 1'765'000'000'000;

// What a test may vary about a stored job. Tests fill it with designated initializers, which C++
// accepts only in declaration order, so moving a field here can stop callers from compiling.
struct Job {
    QString printer = "p1";
    PrintType type = PrintType::kot;
    QString encoder;
    QString status = "PRINTED";
    qint64 completedAt = kNow - 60'000;
    QString posOrderId;
    QString orderId = "order-1";
    QString errorCode;
    QString reason;
    bool payload = true;
};

class PrintLogTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock.install();
    }

    // Stores a job in two steps and returns its id. The repository inserts it as a new job, then
    // plain SQL writes the outcome directly, so a test can have a failed or skipped job without
    // running a print worker.
    QString add(const Job& j)
    {
        PrintJob::NewJob n;
        n.jobId = newUuid();
        n.parentJobId = newUuid();
        // The job is created one second before it completes, so the creation time moves along with
        // the completion time a test picks.
        n.now = records::MicroDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(j.completedAt - 1000));
        n.payload = QByteArray("ticket|");
        n.printerId = j.printer;
        n.printerName = j.printer.isEmpty() ? records::Text() : records::Text("Kitchen " + j.printer);
        n.printerIp = "127.0.0.1";
        n.printType = j.type;
        n.encoderName = j.encoder;
        n.orderId = j.orderId;
        if (!j.posOrderId.isEmpty())
            n.posOrderId = j.posOrderId;
        n.kotId = QString::number(kNow - 120'000);
        n.itemIds = records::List<QString>({QStringLiteral("line-1")});
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this method
        // returns the id.
        EXPECT_TRUE(await(data::PrintJobRepository(helper()).enqueueAll({PrintJob::create(n)})).ok());
        // An unfinished job keeps a null CompletedAt. PrintedAt is narrower still: a FAILED job
        // gets a completion time but no printed time.
        const bool finished = j.status != "QUEUED" && j.status != "PROCESSING";
        const bool failed = j.status == "FAILED" || j.status == "SKIPPED";
        // A FAILED or SKIPPED job given no reason falls back to SOCKET_ERROR, while a PRINTED or
        // CANCELLED one keeps a null reason unless the test names one.
        const QString reason = j.reason.isEmpty() && failed ? QStringLiteral("SOCKET_ERROR") : j.reason;
        exec("UPDATE PrintJobs SET Status = ?, CompletedAt = ?, PrintedAt = ?, ErrorCode = ?, FailureReason = ?, CopiesPrinted = Copies WHERE JobId = ?",
             {j.status, finished ? DbValue(j.completedAt) : DbValue(), j.status == "PRINTED" ? DbValue(j.completedAt) : DbValue(),
              j.errorCode.isEmpty() ? DbValue() : DbValue(j.errorCode), reason.isEmpty() ? DbValue() : DbValue(reason), n.jobId});
        if (!j.payload)  // its ticket could not be built
            exec("UPDATE PrintJobs SET Payload = NULL, PayloadSize = NULL WHERE JobId = ?", {n.jobId});
        return n.jobId;
    }

    test::ManualClock clock{kNow};
};

TEST_F(PrintLogTest, HistoryPagesContinueBehindTheLastRowAndFiltersNarrowThem)
{
    // 45 finished jobs, three of them completed in the same millisecond at a page boundary.
    QStringList ids;
    for (int i = 0; i < 45; ++i) {
        Job j;
        // Jobs run from newest to oldest a second apart, except that 19, 20 and 21 share one time.
        // With 19 newer jobs ahead of them, the 20-row first page ends inside that tie, so paging
        // by completion time alone would lose or repeat rows.
        j.completedAt = kNow - 10'000 - (i >= 19 && i <= 21 ? 19 : i) * 1000;
        j.status = i % 5 == 0 ? "FAILED" : (i % 7 == 0 ? "SKIPPED" : "PRINTED");
        j.type = i % 3 == 0 ? PrintType::bot : PrintType::kot;
        j.encoder = i == 3 ? "printHistoryBillFunction" : (i == 6 ? "eftpos_receipt" : "");
        // Job 9 carries both SQL LIKE wildcards in its id, for the search case below.
        j.posOrderId = i == 9 ? "POS_9%x" : QString("POS-%1").arg(i);
        ids << add(j);
    }
    add(Job{.status = "QUEUED"});  // not finished: never listed
    data::PrintJobRepository repo(helper());
    PrinterHistoryController c(repo);
    c.showInvoiceNumber = [] { return false; };
    await(c.load());
    EXPECT_EQ(c.jobs.get().size(), 20u);
    EXPECT_TRUE(c.hasMore.get());
    EXPECT_FALSE(c.isFiltered());
    // Pages of 20, 20 and 5 rows make up the 45, after which hasMore must drop.
    await(c.loadMore());
    await(c.loadMore());
    ASSERT_EQ(c.jobs.get().size(), 45u);
    EXPECT_FALSE(c.hasMore.get());
    QSet<QString> seen;
    for (const PrintJobSummary& s : c.jobs.get())
        seen.insert(s.jobId);
    // The row count alone would miss one job listed twice while another is left out; distinct ids
    // catch that.
    EXPECT_EQ(seen.size(), 45);  // none twice, none skipped
    ASSERT_EQ(c.printers.get().size(), 1u);
    EXPECT_EQ(c.printers.get().front().printerName, QStringLiteral("Kitchen p1"));

    struct Case {
        const char* name;
        // A function rather than a ready task, so the filter is applied inside the loop, after the
        // previous case has been cleared.
        std::function<QCoro::Task<>()> set;
        size_t rows;
    };
    // The counts follow from the loop above. Failed is i = 0, 5 … 40, so 9. Other is the multiples
    // of 7 without 0 and 35, so 5. Bills are the 15 multiples of 3, less job 3 (a history bill)
    // and job 6 (an EFTPOS receipt), so 13. The search text is trimmed to "_9%"; read as wildcards
    // it would also match POS-19, POS-29 and POS-39.
    const std::vector<Case> cases = {
        {"failed", [&] { return c.setStatus(HistoryStatusGroup::failed); }, 9},
        {"other", [&] { return c.setStatus(HistoryStatusGroup::other); }, 5},
        {"history bills", [&] { return c.setKind(HistoryPrintKind::historyBot); }, 1},
        {"plain bills", [&] { return c.setKind(HistoryPrintKind::bot); }, 13},
        {"literal percent", [&] { return c.setSearch("  _9% "); }, 1},
        {"unknown printer", [&] { return c.setPrinter(QString("nope")); }, 0},
    };
    for (const Case& k : cases) {
        // Filters would otherwise add up from case to case, and the counts hold for one filter at
        // a time.
        await(c.clearFilters());
        await(k.set());
        EXPECT_EQ(c.jobs.get().size(), k.rows) << k.name;
        EXPECT_TRUE(c.isFiltered()) << k.name;
    }
    // The one-hour window leaves out what finished earlier.
    await(c.clearFilters());
    // Now is kNow + 3,570,000 ms, so the hour reaches back to kNow - 30,000. Jobs 0 to 18 and the
    // three tied at kNow - 29,000 are inside, 22 in all; job 22 at kNow - 32,000 is out.
    clock.advance(3'600'000 - 30'000);
    await(c.refreshList());
    EXPECT_EQ(c.jobs.get().size(), 20u);
    EXPECT_TRUE(c.hasMore.get());
    await(c.loadMore());
    EXPECT_EQ(c.jobs.get().size(), 22u);
    // Widening the range starts again from a first page, hence 20 rows and not the 22 already
    // loaded.
    await(c.setTimeRange(HistoryTimeRange::all));
    EXPECT_EQ(c.jobs.get().size(), 20u);
    EXPECT_TRUE(c.hasMore.get());
}

// Drives the screen widget itself instead of a bare controller. Nothing here calls load(), so the
// test waits for the screen's own loading to finish before reading rows.
TEST_F(PrintLogTest, HistoryScreenShowsRowsFooterAndEmptyTexts)
{
    for (int i = 0; i < 3; ++i)
        add(Job{.type = i == 0 ? PrintType::cashUp : PrintType::kot, .completedAt = kNow - 1000 * (i + 1)});
    data::PrintJobRepository repo(helper());
    PrinterHistoryScreen screen(repo);
    screen.resize(1200, 700);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.controller().loading.get(); }));
    EXPECT_EQ(screen.rows().size(), 3);
    EXPECT_EQ(screen.footerText(), "3 job(s)");
    // The newest job comes first, and that is the cash-up, completed one second before kNow.
    const PrintJobSummary cashUp = screen.controller().jobs.get().front();
    EXPECT_EQ(historyPosOrderId(cashUp), "N/A");
    await(screen.controller().setStatus(HistoryStatusGroup::failed));
    EXPECT_EQ(screen.emptyText(), "No print jobs match these filters.");
    // The filter has to go before the table is emptied: with a filter still set, an empty list
    // reads as "no match" instead of "no jobs yet".
    await(screen.controller().clearFilters());
    exec("DELETE FROM PrintJobs");
    await(screen.controller().refreshList());
    EXPECT_EQ(screen.emptyText(), "No print jobs yet.");
}

TEST_F(PrintLogTest, BadgesAndIndicatorsReadTheRightWords)
{
    // Builds a health record as the badges receive it. Leaving out ms means no connection time was
    // measured, which is not the same as 0 ms.
    auto health = [](bool online, std::optional<qint64> checked, std::optional<QString> code, qint64 fails, std::optional<qint64> ms = {}) {
        PrinterHealth h;
        h.printerId = "p1";
        h.online = online;
        h.lastCheckedAt = checked;
        h.lastErrorCode = code;
        h.consecutiveFailureCount = fails;
        h.lastConnectionDurationMs = ms;
        return std::optional<PrinterHealth>(h);
    };
    struct Case {
        std::optional<PrinterHealth> record;
        QString status;
        QString latency;
    };
    // A printer without a check time is Unknown even when its online flag is set. A first refused
    // connection reads "In use", since a busy printer may turn a connection away, and a second in
    // a row makes it Offline. A timeout is Offline at the first failure.
    const std::vector<Case> cases = {
        {std::nullopt, "Unknown", "—"},
        {health(true, std::nullopt, std::nullopt, 0), "Unknown", "—"},
        {health(true, kNow, std::nullopt, 0, 35), "Online", "Good · 35 ms"},
        {health(true, kNow, std::nullopt, 0), "Online", "—"},
        {health(false, kNow, "E_CONNECT_REFUSED", 1), "In use", "—"},
        {health(false, kNow, "E_CONNECT_REFUSED", 2), "Offline", "Offline"},
        {health(false, kNow, "E_CONNECT_TIMEOUT", 1), "Offline", "Offline"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(printerStatusLook(statusKindOf(k.record)).word, k.status);
        EXPECT_EQ(latencyLook(k.record).word, k.latency);
    }
    // The bands meet at 100 ms: 99 is still good and 100 is not. Long times switch to seconds, so
    // 1500 ms reads 1.5 s.
    EXPECT_EQ(latencyBand(99).word, "Good · 99 ms");
    EXPECT_EQ(latencyBand(100).word, "A little slow · 100 ms");
    EXPECT_EQ(latencyBand(1500).word, "Slow · 1.5 s");
    EXPECT_EQ(latencyBand(1500).colour, logs::LogColours::red());

    // The encoder name refines a bill's kind and is matched case-sensitively, so a capital P falls
    // back to a plain bill. It does not override a drawer job, which stays a drawer whatever its
    // encoder.
    EXPECT_EQ(printKindOf(PrintType::bot, QString("printHistoryBillFunction")), HistoryPrintKind::historyBot);
    EXPECT_EQ(printKindOf(PrintType::bot, QString("PrintHistoryBillFunction")), HistoryPrintKind::bot);
    EXPECT_EQ(printKindOf(PrintType::bot, std::nullopt), HistoryPrintKind::bot);
    EXPECT_EQ(printKindOf(PrintType::bot, QString("all_accounts_summary")), HistoryPrintKind::accountsSummary);
    EXPECT_EQ(printKindOf(PrintType::drawer, QString("eftpos_receipt")), HistoryPrintKind::drawer);
    EXPECT_EQ(historyStatusLook(PrintJobStatus::printed).word, "Success");
    EXPECT_EQ(historyStatusLook(PrintJobStatus::cancelled).word, "Cancelled");

    PrintFailureEntry f;
    f.printType = PrintType::kot;
    f.failureReason = FailureReason::connectTimeout;
    f.errorCode = QString("E_CONNECT_TIMEOUT");
    EXPECT_EQ(failureLine(f), "KOT · CONNECT_TIMEOUT · E_CONNECT_TIMEOUT");
    // Without a reason the line says UNKNOWN in its place and still shows the error code, so the
    // parts keep their positions.
    f.failureReason.reset();
    EXPECT_EQ(failureLine(f), "KOT · UNKNOWN · E_CONNECT_TIMEOUT");
}

// Checks the figures for a mixed printer, one with more failures than the list shows, and an empty
// printer id.
TEST_F(PrintLogTest, PrinterDetailCountsOutcomesAndShowsTheTenNewestFailures)
{
    for (int i = 0; i < 3; ++i)
        add(Job{});
    add(Job{.status = "FAILED", .errorCode = "E_CONNECT_TIMEOUT", .reason = "CONNECT_TIMEOUT"});
    add(Job{.status = "CANCELLED"});
    add(Job{.status = "CANCELLED"});
    for (int i = 0; i < 11; ++i)
        add(Job{.printer = "p2", .status = "FAILED", .completedAt = kNow - i * 1000});
    data::PrinterHealthRepository repo(helper());
    PrinterDetailController one("p1", repo);
    await(one.load());
    ASSERT_TRUE(one.stats.get());
    EXPECT_EQ(one.stats.get()->total, 6);
    // Cancelled jobs count in the total but not in the rate: 3 printed out of 3 printed plus 1
    // failed is 75.0%, where 3 out of 6 would give 50.0%.
    EXPECT_EQ(successRate(*one.stats.get()), "75.0%");
    EXPECT_EQ(one.failures.get().size(), 1u);
    EXPECT_FALSE(one.hasMoreFailures.get());
    PrinterDetailController two("p2", repo);
    await(two.load());
    // Eleven failures are stored, one more than the limit, which is the smallest number that must
    // raise hasMoreFailures.
    EXPECT_EQ(two.failures.get().size(), 10u);
    EXPECT_TRUE(two.hasMoreFailures.get());
    PrinterDetailController none("", repo);
    await(none.load());
    EXPECT_EQ(none.stats.get()->total, 0);
    // With no outcomes there is nothing to divide by, so the rate is a dash and not 0%.
    EXPECT_EQ(successRate(*none.stats.get()), "—");
    EXPECT_FALSE(none.stats.get()->earliestCreatedAt);
}

TEST_F(PrintLogTest, AReprintFromTheOrderPrintLogReachesTheLoopbackPrinter)
{
    test::TcpSink printer;
    // The printer record below carries an address but no port, so the sink has to listen on 9100,
    // the usual port for raw printing.
    ASSERT_TRUE(printer.listenOnOwnLoopback(9100));
    PrinterModel model;
    model.id = QString("p1");
    model.name = QString("Kitchen");
    model.ipAddress = printer.address().toStdString();
    ASSERT_TRUE(test::storePrintersAsSynced(helper(), {model}).ok());
    // Three KOT jobs of order-1 that differ in what a reprint may do: one can be sent again, one
    // was skipped on an admin's exclusion, and one has no stored ticket.
    const QString failed = add(Job{.status = "FAILED", .posOrderId = "POS-7", .errorCode = "E_CONNECT_REFUSED", .reason = "SOCKET_ERROR"});
    const QString excluded = add(Job{.status = "SKIPPED", .errorCode = "EXCLUDED_BY_ADMIN"});
    const QString unbuilt = add(Job{.status = "FAILED", .reason = "ENCODE_FAILED", .payload = false});
    add(Job{.type = PrintType::bot, .status = "FAILED"});  // a bill: not in the KOT log
    add(Job{.orderId = "order-2"});

    data::PrintJobRepository repo(helper());
    OrderPrintLogService service(repo);
    // The order id is trimmed before the lookup, and a blank one gives an empty list instead of
    // matching jobs at large.
    EXPECT_EQ(await(service.kotJobs("  order-1 ")).size(), 3u);
    EXPECT_TRUE(await(service.kotJobs("   ")).empty());
    kitchen::PrintQueueManager queue(helper());
    QStringList toasts;
    OrderPrintLogPanel panel("order-1", service, queue, [] {});
    // Collects the panel's messages so the test can read them in order.
    panel.toast = [&](const QString& t) { toasts << t; };
    panel.resize(1000, 600);
    panel.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel.rows().size() == 3; }));
    // Just one of the three jobs has a POS order id, and the title still finds it.
    EXPECT_EQ(panel.titleText(), "KOT Printing Logs · POS-7");
    // Looks the button up afresh on each call, because the panel may rebuild its rows when a
    // reprint starts or ends and a kept pointer could then dangle. A null result means the row
    // offers no reprint.
    auto reprintButton = [&](const QString& id) {
        for (QWidget* row : panel.rows())
            if (row->objectName() == "order-kot-log-row-" + id)
                return row->findChild<QPushButton*>("reprint");
        // The cast gives both return statements the same type, which a lambda with a deduced
        // return type requires.
        return static_cast<QPushButton*>(nullptr);
    };
    EXPECT_EQ(reprintButton(excluded), nullptr);  // not a failure
    ASSERT_NE(reprintButton(unbuilt), nullptr);
    EXPECT_FALSE(reprintButton(unbuilt)->isEnabled());
    ASSERT_NE(reprintButton(failed), nullptr);
    ASSERT_TRUE(reprintButton(failed)->isEnabled());
    // The checks that follow run without returning to the event loop, so the panel must show its
    // busy state during the click itself.
    reprintButton(failed)->click();
    // While it runs the button spins instead of its label and takes no second tap.
    ASSERT_NE(reprintButton(failed), nullptr);
    EXPECT_NE(reprintButton(failed)->findChild<QWidget*>("reprintSpinner"), nullptr);
    EXPECT_EQ(reprintButton(failed)->text(), "");
    EXPECT_FALSE(reprintButton(failed)->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !toasts.isEmpty(); }));
    // No worker has been started yet, so this message tells staff that the ticket was queued, not
    // that paper came out.
    EXPECT_EQ(toasts, QStringList{"Reprint sent to the printer"});
    ASSERT_TRUE(test::waitUntil([&] { return panel.rows().size() == 4; }));

    // Started after the panel checks, so the new job cannot be picked up while the test still
    // looks at the spinner and the fourth row.
    kitchen::PrintQueueWorker worker(helper(), {}, nullptr);
    test::start(worker.start());
    ASSERT_TRUE(printer.waitForBytes(7));
    EXPECT_TRUE(printer.allBytes().contains("ticket|"));
    // The panel offers no usable button for these two, but the queue refuses them on its own as
    // well, so a caller that bypasses the panel gets the same answer.
    EXPECT_TRUE(await(queue.reprintKotJob(excluded)).refusal == kitchen::ReprintRefusal::excludedByAdmin);
    EXPECT_EQ(reprintMessage(await(queue.reprintKotJob(unbuilt))),
              "This ticket was never built, so there is nothing to reprint. Print the KOT again.");
}

// The Printer Log's detail of a kitchen ticket that did not print offers "Reprint": the stored
// ticket is queued again with its duplicate banner, staff read the outcome and the dialog
// closes. A ticket that printed, a bill, or a log opened without the print queue offer none.
TEST_F(PrintLogTest, TheDetailOfAFailedKitchenTicketInThePrinterLogReprintsIt)
{
    PrinterModel model;
    model.id = QString("p1");
    model.name = QString("Kitchen");
    // No worker runs in this test and nothing listens at this address; the test ends at the queued
    // row.
    model.ipAddress = std::string("127.0.0.1");
    ASSERT_TRUE(test::storePrintersAsSynced(helper(), {model}).ok());
    const QString failed = add(Job{.status = "FAILED", .posOrderId = "POS-7", .errorCode = "E_CONNECT_REFUSED"});
    const QString printed = add(Job{.completedAt = kNow - 30'000});
    const QString bill = add(Job{.type = PrintType::bot, .status = "FAILED", .completedAt = kNow - 20'000});
    data::PrintJobRepository repo(helper());
    kitchen::PrintQueueManager queue(helper());
    // Opens a job's detail by clicking its row, then waits for the dialog. It looks from the
    // window downwards and accepts a visible panel alone, since one closed earlier may still exist
    // hidden. Null means none appeared in time.
    const auto detailOf = [](PrinterHistoryScreen& screen, const QString& id) -> QWidget* {
        for (QWidget* row : screen.rows())
            if (row->objectName() == "history-row-" + id)
                static_cast<QAbstractButton*>(row)->click();
        QWidget* panel = nullptr;
        test::waitUntil([&] {
            for (QWidget* shown : screen.window()->findChildren<QWidget*>("print-job-detail"))
                if (shown->isVisible())
                    panel = shown;
            return panel != nullptr;
        });
        return panel;
    };
    // Closes the dialog through its own close button, found by tooltip or by label, and waits
    // until it is gone so that the next lookup cannot pick it up.
    const auto closeDetail = [](QWidget* panel) {
        for (auto* b : panel->findChildren<QAbstractButton*>())
            if (b->toolTip() == "Close" || b->text() == "✕")
                b->click();
        const QPointer<QWidget> gone(panel);
        test::waitUntil([&] { return !gone || !gone->isVisible(); });
    };
    {
        // Built without a print queue: even the failed ticket, which could be reprinted, offers no
        // button. The block ends this screen before the second one is made.
        PrinterHistoryScreen plain(repo);
        plain.resize(1200, 700);
        plain.show();
        ASSERT_TRUE(test::waitUntil([&] { return plain.rows().size() == 3; }));
        QWidget* panel = detailOf(plain, failed);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->findChild<QPushButton*>("detail-reprint"), nullptr);
        closeDetail(panel);
    }
    PrinterHistoryScreen screen(repo, &queue);
    screen.resize(1200, 700);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.rows().size() == 3; }));
    // With the queue present, the job itself decides: a ticket that printed and a failed bill both
    // go without the button.
    for (const QString& id : {printed, bill}) {
        QWidget* panel = detailOf(screen, id);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->findChild<QPushButton*>("detail-reprint"), nullptr) << id.toStdString();
        closeDetail(panel);
    }
    // The dialog closes itself after the reprint and may be deleted, so a QPointer, which turns
    // null then, is used for the later check.
    const QPointer<QWidget> panel = detailOf(screen, failed);
    ASSERT_NE(panel, nullptr);
    QPointer<QPushButton> reprint = panel->findChild<QPushButton*>("detail-reprint");
    ASSERT_NE(reprint, nullptr);
    ASSERT_TRUE(reprint->isEnabled());
    reprint->click();
    // The three stored jobs plus the reprint. Waiting for the fourth row also ensures there is a
    // row for front() below.
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT COUNT(*) FROM PrintJobs").toInt() == 4; }));
    // The remark names the job that was reprinted, which is how the new row is told apart from its
    // source.
    const DbRow again = rows("SELECT * FROM PrintJobs WHERE Remarks = ?", {"reprint of " + failed}).front();
    EXPECT_EQ(again.value("Status").toString(), "QUEUED");
    EXPECT_EQ(again.value("PrintType").toString(), "KOT");
    EXPECT_EQ(again.value("PrinterIP").toString(), "127.0.0.1");
    EXPECT_TRUE(again.value("Payload").blob().value_or(QByteArray()).contains("DUPLICATE KOT"));
    ASSERT_TRUE(test::waitUntil([&] { return !panel || !panel->isVisible(); }));
    // Read from the window, because the dialog has closed by now and the message must outlive it.
    EXPECT_EQ(ToastHost::visibleToasts(screen.window()), QStringList{"Reprint sent to the printer"});
}

}  // namespace
}  // namespace tabrune::testing

namespace {

TEST(KotLogButton, DrawsItsBackgroundFromThePictureAmongTheAssets)
{
    // The picture the button names is compiled in, and drawn at the button's size.
    EXPECT_TRUE(tabrune::assets::exists(tabrune::Constant::summaryBG())) << tabrune::Constant::summaryBG().toStdString();
    // A QPixmap needs a running QGuiApplication, so this test depends on a test main that creates
    // one.
    const QPixmap drawn = tabrune::assets::pixmap(tabrune::Constant::summaryBG(), {240, 48});
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.size(), QSize(240, 48));
    // The centre of 240 by 48. A blank, fully transparent pixmap would pass the two checks above
    // but has alpha 0 here.
    EXPECT_NE(drawn.toImage().pixelColor(120, 24).alpha(), 0);
}

}  // namespace
