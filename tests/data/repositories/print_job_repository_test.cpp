/*
 * Follows print jobs through the repository on the fixture's database: enqueue, claim, then an
 * outcome, followed by history, upload marking and purging. job() builds a job that is still to be
 * printed and finished() one with an outcome, so history tests need no claiming. Times are passed
 * in as milliseconds relative to kStart, which makes queue order, stale limits and retention
 * exact. Outcome calls return the number of rows they changed, and the tests use 1 or 0 to tell
 * whether the job was still in flight.
 */
#include "data/repositories/print_job_repository.h"
#include "data/repositories/repository_fixtures.h"

#include <QCoro/QCoroFuture>

#include <set>

namespace tabrune::testing {
namespace {

using namespace records::print;
using data::PrintJobRepository;

constexpr qint64 kStart = 1'700'000'000'000;

QDateTime at(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// createdAt decides the place in the queue, so tests that check the order give their jobs
// different times. The random id lets jobs with otherwise equal data live side by side.
PrintJob job(const QString& printerId, const QString& printerIp, qint64 createdAt,
             PrintType type = PrintType::bot, const QString& orderId = QStringLiteral("order-1"))
{
    PrintJob::NewJob n;
    n.jobId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    n.now = records::MicroDateTime::fromQDateTime(at(createdAt));
    n.payload = QByteArray("\x1b@ticket");
    n.printerId = printerId;
    n.printerIp = printerIp;
    n.printerName = QStringLiteral("Printer ") + printerId;
    n.printType = type;
    n.orderId = orderId;
    n.posOrderId = QStringLiteral("T1-") + orderId;
    if (type == PrintType::kot) {
        n.itemIds = records::List<QString>({QStringLiteral("line-1")});
        n.kotId = QStringLiteral("kot-1");
    }
    return PrintJob::create(n);
}

class PrintJobRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repo_ = std::make_unique<PrintJobRepository>(helper());
    }

    void enqueue(std::vector<PrintJob> jobs)
    {
        auto done = await(repo_->enqueueAll(std::move(jobs)));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }

    // Without a key the claim may take a job of any printer; with one it is limited to that
    // printer key. An empty result means nothing could be claimed, and an error gives the same
    // empty result but also records a test failure.
    std::optional<PrintJob> claim(qint64 now, std::optional<QString> key = {})
    {
        auto claimed = await(repo_->claim(at(now), key));
        EXPECT_TRUE(claimed.ok()) << claimed.error().message.toStdString();
        return claimed.ok() ? *claimed : std::nullopt;
    }

    QString status(const QString& jobId)
    {
        return scalar(QStringLiteral("SELECT Status FROM PrintJobs WHERE JobId = ?"), {jobId}).toString();
    }

    // A finished job completed at `completedAt`.
    PrintJob finished(const QString& printerId, qint64 completedAt, PrintJobStatus s = PrintJobStatus::printed)
    {
        // The job is created one second before it completes. The extra fields follow the status: a
        // printed job gets its print time and full copy count, a failed or skipped one a reason, a
        // cancelled one neither.
        PrintJob j = job(printerId, QStringLiteral("10.0.0.") + printerId, completedAt - 1000);
        j.status = s;
        j.completedAt = records::MicroDateTime::fromQDateTime(at(completedAt));
        if (s == PrintJobStatus::printed) {
            j.printedAt = j.completedAt;
            j.copiesPrinted = j.copies;
        } else if (s == PrintJobStatus::failed || s == PrintJobStatus::skipped) {
            j.failureReason = FailureReason::socketError;
        }
        return j;
    }

    std::unique_ptr<PrintJobRepository> repo_;
};

TEST_F(PrintJobRepositoryTest, ClaimTakesOldestAndKeepsOneJobPerPrinterInFlight)
{
    PrintJob a = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart);
    PrintJob b = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart + 10);
    PrintJob other = job(QStringLiteral("P2"), QStringLiteral("10.0.0.2"), kStart + 20);
    // Listed out of creation order, so getting A first shows that createdAt decides, not the order
    // of insertion.
    enqueue({b, other, a});

    auto first = claim(kStart + 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->jobId, a.jobId);
    EXPECT_EQ(first->status, PrintJobStatus::processing);
    EXPECT_EQ(first->processingAt->millisecondsSinceEpoch(), kStart + 100);
    EXPECT_EQ(status(a.jobId), "PROCESSING");

    // P1 has a job in flight: neither B nor anything else of P1, but P2's job.
    EXPECT_FALSE(claim(kStart + 101, QStringLiteral("10.0.0.1")));
    // B, created at +10, is older than P2's job at +20, but it is passed over because A still
    // occupies P1. A busy printer must not hold up the others.
    auto second = claim(kStart + 101);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->jobId, other.jobId);
    EXPECT_FALSE(claim(kStart + 102));
    EXPECT_EQ(status(b.jobId), "QUEUED");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PrintJobs WHERE Status = 'PROCESSING'")).toInt(), 2);

    // Once A is printed, B is next for its printer.
    EXPECT_EQ(await(repo_->markPrinted(a.jobId, at(kStart + 200), 8, 5, 6, 11)).valueOr(-1), 1);
    auto third = claim(kStart + 201, QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->jobId, b.jobId);
}

TEST_F(PrintJobRepositoryTest, PrinterKeyIsTheTrimmedAddressOrElseThePrinterId)
{
    // Two printer ids behind one address share a key; a blank address falls back to the id.
    PrintJob a = job(QStringLiteral("P1"), QStringLiteral(" 10.0.0.9 "), kStart);
    PrintJob b = job(QStringLiteral("P2"), QStringLiteral("10.0.0.9"), kStart + 1);
    PrintJob c = job(QStringLiteral("P3"), QStringLiteral("   "), kStart + 2);
    enqueue({a, b, c});
    EXPECT_EQ(claim(kStart + 10)->jobId, a.jobId);
    // B is older than C but has to wait, because its address equals A's once the spaces are
    // trimmed. C is free to go under its own key, P3.
    EXPECT_EQ(claim(kStart + 11)->jobId, c.jobId);
    EXPECT_FALSE(claim(kStart + 12));
    EXPECT_FALSE(claim(kStart + 13, QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(claim(kStart + 13, QStringLiteral("P3")));
}

TEST_F(PrintJobRepositoryTest, ConcurrentCallersNeverClaimTheSameJob)
{
    // Thirty printers with one job each; two callers claim in loops at the same time. Every
    // job is claimed exactly once.
    std::vector<PrintJob> jobs;
    // Separate addresses mean no job blocks another, so all thirty can be in flight together and
    // the callers compete for the jobs alone.
    for (int n = 0; n < 30; ++n)
        jobs.push_back(job(QStringLiteral("P%1").arg(n), QStringLiteral("10.0.1.%1").arg(n), kStart + n));
    enqueue(jobs);

    // The repository and the result list are parameters because a coroutine frame keeps its
    // parameters, while captures would live in the lambda object. The loop ends on an error as
    // well as when nothing is left to claim.
    auto caller = [](PrintJobRepository* repo, std::vector<QString>* taken) -> QCoro::Task<void> {
        for (;;) {
            auto claimed = co_await repo->claim(at(kStart + 1000));
            if (!claimed.ok() || !*claimed)
                co_return;
            taken->push_back((*claimed)->jobId);
        }
    };
    std::vector<QString> first, second;
    auto one = caller(repo_.get(), &first);
    auto two = caller(repo_.get(), &second);
    QCoro::waitFor(one);
    QCoro::waitFor(two);

    std::set<QString> all(first.begin(), first.end());
    for (const QString& id : second)
        EXPECT_TRUE(all.insert(id).second) << "claimed twice: " << id.toStdString();
    EXPECT_EQ(all.size(), 30u);
    // Neither list may be empty: had one caller drained the queue before the other got a turn, the
    // test would say nothing about concurrent claims.
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
}

TEST_F(PrintJobRepositoryTest, RacingClaimsForOneJobGiveItToOneCaller)
{
    PrintJob only = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart);
    enqueue({only});
    std::vector<QCoro::Task<DbResult<std::optional<PrintJob>>>> racing;
    for (int n = 0; n < 8; ++n)
        racing.push_back(repo_->claim(at(kStart + 5)));
    int winners = 0;
    for (auto& task : racing) {
        auto result = QCoro::waitFor(task);
        ASSERT_TRUE(result.ok());
        winners += result->has_value() ? 1 : 0;
    }
    EXPECT_EQ(winners, 1);
}

TEST_F(PrintJobRepositoryTest, StaleSweepClosesJobsInFlightPastTheLimit)
{
    PrintJob old = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart);
    PrintJob recent = job(QStringLiteral("P2"), QStringLiteral("10.0.0.2"), kStart);
    enqueue({old, recent});
    const qint64 now = kStart + 200'000;
    // The claim times lie on either side of the limit. With now at +200'000 the limit is +110'000,
    // so the job taken at +109'000 is closed and the one taken at +111'000 stays in flight.
    ASSERT_EQ(claim(now - 91'000, QStringLiteral("10.0.0.1"))->jobId, old.jobId);
    ASSERT_EQ(claim(now - 89'000, QStringLiteral("10.0.0.2"))->jobId, recent.jobId);

    EXPECT_EQ(await(repo_->failStaleProcessing(at(now - 90'000), at(now))).valueOr(-1), 1);
    const DbRow row = rows(QStringLiteral("SELECT * FROM PrintJobs WHERE JobId = ?"), {old.jobId}).front();
    EXPECT_EQ(row.value("Status").toString(), "FAILED");
    EXPECT_EQ(row.value("FailureReason").toString(), "SOCKET_ERROR");
    EXPECT_EQ(row.value("ErrorCode").toString(), "E_STALE");
    EXPECT_EQ(row.value("ErrorMessage").toString(), "abandoned mid-send (app killed or crashed); outcome unknown");
    EXPECT_EQ(row.value("CompletedAt").toInt(), now);
    EXPECT_EQ(status(recent.jobId), "PROCESSING");

    // The worker lost the job: its late outcomes change nothing.
    EXPECT_EQ(await(repo_->markPrinted(old.jobId, at(now + 1), 8, 1, 1, 2)).valueOr(-1), 0);
    // Both calls report 0 changed rows because the job is already FAILED; otherwise a late print
    // result would overwrite the recorded outcome.
    EXPECT_EQ(await(repo_->markCopyPrinted(old.jobId, 1, at(now + 1))).valueOr(-1), 0);
    EXPECT_EQ(status(old.jobId), "FAILED");
}

TEST_F(PrintJobRepositoryTest, MarkFailedCutsTextsAndKeepsWhatItWasNotGiven)
{
    PrintJob j = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart);
    enqueue({j});
    ASSERT_TRUE(claim(kStart + 1));
    // Values are planted by hand so that the failure below, given no details, shows what happens
    // to each: BytesSent and Remarks survive, whereas the connection time of 9 is cleared to null.
    exec(QStringLiteral("UPDATE PrintJobs SET BytesSent = 40, Remarks = 'first try', ConnectionTimeMs = 9 "
                        "WHERE JobId = ?"),
         {j.jobId});

    const QString longText(600, QLatin1Char('x'));
    EXPECT_EQ(await(repo_->markFailed(j.jobId, at(kStart + 2), QStringLiteral("E_WRITE"), longText,
                                      FailureReason::writeFailed))
                  .valueOr(-1),
              1);
    const DbRow row = rows(QStringLiteral("SELECT * FROM PrintJobs WHERE JobId = ?"), {j.jobId}).front();
    EXPECT_EQ(row.value("ErrorMessage").toString(), QString(512, QLatin1Char('x')));
    EXPECT_EQ(row.value("FailureReason").toString(), "WRITE_FAILED");
    EXPECT_EQ(row.value("BytesSent").toInt(), 40);
    EXPECT_EQ(row.value("Remarks").toString(), "first try");
    EXPECT_TRUE(row.value("ConnectionTimeMs").isNull());
    EXPECT_TRUE(row.value("SocketConnected").isNull());

    // Given details are written, a long remark cut as well.
    PrintJob k = job(QStringLiteral("P2"), QStringLiteral("10.0.0.2"), kStart);
    enqueue({k});
    ASSERT_TRUE(claim(kStart + 3, QStringLiteral("10.0.0.2")));
    data::PrintFailureDetails details;
    details.bytesSent = 3;
    details.remarks = longText;
    details.socketConnected = false;
    details.connectionTimeMs = 70;
    EXPECT_EQ(await(repo_->markFailed(k.jobId, at(kStart + 4), QStringLiteral("E_X"), std::nullopt,
                                      FailureReason::connectTimeout, details))
                  .valueOr(-1),
              1);
    const DbRow second = rows(QStringLiteral("SELECT * FROM PrintJobs WHERE JobId = ?"), {k.jobId}).front();
    EXPECT_EQ(second.value("Remarks").toString().size(), 512);
    EXPECT_EQ(second.value("BytesSent").toInt(), 3);
    // The fallback of -1 separates a stored false, read as 0, from a null column.
    EXPECT_EQ(second.value("SocketConnected").toInt(-1), 0);
    EXPECT_EQ(second.value("ConnectionTimeMs").toInt(), 70);
    EXPECT_TRUE(second.value("ErrorMessage").isNull());
}

TEST_F(PrintJobRepositoryTest, UnreadableJobIsClosedAsFailedAndTheQueueGoesOn)
{
    PrintJob bad = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart);
    PrintJob good = job(QStringLiteral("P2"), QStringLiteral("10.0.0.2"), kStart + 1);
    enqueue({bad, good});
    // The unknown action type is written straight into the table. The bad job is the older of the
    // two, so the claim meets it first.
    exec(QStringLiteral("UPDATE PrintJobs SET ActionType = 'SHRED_IT' WHERE JobId = ?"), {bad.jobId});

    // A single call has to close the unreadable job and still return the next good one; otherwise
    // the broken row would stay at the head of the queue and block it.
    auto claimed = claim(kStart + 10);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->jobId, good.jobId);
    const DbRow row = rows(QStringLiteral("SELECT * FROM PrintJobs WHERE JobId = ?"), {bad.jobId}).front();
    EXPECT_EQ(row.value("Status").toString(), "FAILED");
    EXPECT_EQ(row.value("ErrorCode").toString(), PrintJobRepository::kUnreadableJobCode);
    EXPECT_TRUE(row.value("ErrorMessage").toString().contains("SHRED_IT")) << row.value("ErrorMessage").toString().toStdString();
    EXPECT_EQ(row.value("CompletedAt").toInt(), kStart + 10);

    // Reading it by id is a clear error, not a crash.
    auto found = await(repo_->findById(bad.jobId));
    EXPECT_FALSE(found.ok());
    EXPECT_TRUE(found.error().message.contains(bad.jobId));
    auto fine = await(repo_->findById(good.jobId));
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ((*fine)->payload, good.payload);
}

TEST_F(PrintJobRepositoryTest, EnqueueIsAllOrNothing)
{
    PrintJob a = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart);
    PrintJob b = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart + 1);
    enqueue({a});
    // B comes first in the list and is new, so it could be stored before A collides with the
    // existing row. A count of 1 shows that nothing of B remains.
    auto refused = await(repo_->enqueueAll({b, a}));  // a is already there
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(count(path(), QStringLiteral("PrintJobs")), 1);
}

TEST_F(PrintJobRepositoryTest, ActiveKitchenTicketIgnoresFailedJobs)
{
    PrintJob kot = job(QStringLiteral("P1"), QStringLiteral("10.0.0.1"), kStart, PrintType::kot);
    enqueue({kot});
    EXPECT_TRUE(await(repo_->hasActiveKotJob("kot-1", "order-1", "P1")).valueOr(false));
    ASSERT_TRUE(claim(kStart + 1));
    ASSERT_EQ(await(repo_->markFailed(kot.jobId, at(kStart + 2), "E", std::nullopt, FailureReason::offline))
                  .valueOr(-1),
              1);
    EXPECT_FALSE(await(repo_->hasActiveKotJob("kot-1", "order-1", "P1")).valueOr(true));
    EXPECT_FALSE(await(repo_->hasActiveKotJob("kot-1", "order-1", "P2")).valueOr(true));
}

TEST_F(PrintJobRepositoryTest, HistoryPagesOfTwentyWithoutLossOrRepetition)
{
    // 45 finished jobs; many share a completion time, so pages split ties by job id.
    std::vector<PrintJob> jobs;
    // n / 4 gives groups of four jobs with one completion time, and the last job stands alone.
    // Read newest first, twenty rows are 1 + 4 * 4 + 3, so the first page ends inside a group, and
    // the second page does so too.
    for (int n = 0; n < 45; ++n)
        jobs.push_back(finished(QStringLiteral("P%1").arg(n % 3), kStart + (n / 4) * 1000));
    jobs.push_back(job(QStringLiteral("P9"), QStringLiteral("10.0.0.9"), kStart));  // still queued: not listed
    enqueue(jobs);

    std::vector<int> sizes;
    std::set<QString> seen;
    std::optional<PrintHistoryCursor> cursor;
    qint64 lastTime = std::numeric_limits<qint64>::max();
    for (;;) {
        auto page = await(repo_->historyPage(PrintHistoryFilter{}, false, cursor));
        ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
        sizes.push_back(static_cast<int>(page->rows.size()));
        for (const auto& row : page->rows) {
            EXPECT_TRUE(seen.insert(row.jobId).second);
            EXPECT_LE(row.completedAt->millisecondsSinceEpoch(), lastTime);
            lastTime = row.completedAt->millisecondsSinceEpoch();
        }
        if (!page->hasMore)
            break;
        cursor = page->next;
    }
    EXPECT_EQ(sizes, (std::vector<int>{20, 20, 5}));
    EXPECT_EQ(seen.size(), 45u);
}

TEST_F(PrintJobRepositoryTest, HistoryFiltersByStatusKindPrinterAndLiteralSearch)
{
    // The order numbers come in pairs that differ at one character, where one has a LIKE wildcard
    // and the other an x. Were the search text used as a pattern, 50% and 1_9 would find both of a
    // pair.
    PrintJob percent = finished("P1", kStart + 1);
    percent.posOrderId = QStringLiteral("T1-50%off");
    PrintJob plain = finished("P1", kStart + 2);
    plain.posOrderId = QStringLiteral("T1-50xoff");
    PrintJob under = finished("P2", kStart + 3, PrintJobStatus::failed);
    under.posOrderId = QStringLiteral("T1_9");
    PrintJob cancelled = finished("P2", kStart + 4, PrintJobStatus::cancelled);
    cancelled.posOrderId = QStringLiteral("T1x9");
    PrintJob slip = finished("P3", kStart + 5);
    slip.encoderName = QStringLiteral("eftpos_receipt");
    enqueue({percent, plain, under, cancelled, slip});

    auto ids = [&](PrintHistoryFilter filter) {
        auto page = await(repo_->historyPage(filter, false));
        EXPECT_TRUE(page.ok()) << page.error().message.toStdString();
        std::set<QString> out;
        for (const auto& row : page->rows)
            out.insert(row.jobId);
        return out;
    };
    PrintHistoryFilter f;
    f.search = QStringLiteral("50%");
    EXPECT_EQ(ids(f), std::set<QString>{percent.jobId});
    f.search = QStringLiteral("1_9");
    EXPECT_EQ(ids(f), std::set<QString>{under.jobId});
    // The C++ literal is a single backslash. No order number has one, so it must find nothing, and
    // it must not break the query as an escape sign.
    f.search = QStringLiteral("\\");
    EXPECT_TRUE(ids(f).empty());

    PrintHistoryFilter status;
    status.statusGroup = HistoryStatusGroup::failed;
    EXPECT_EQ(ids(status), std::set<QString>{under.jobId});
    status.statusGroup = HistoryStatusGroup::other;
    EXPECT_EQ(ids(status), std::set<QString>{cancelled.jobId});

    PrintHistoryFilter kind;
    // All five jobs have the print type bot. The encoder name is what makes one a signature slip,
    // and that job must then be missing from the bot kind, leaving 4.
    kind.printKind = HistoryPrintKind::signatureSlip;
    EXPECT_EQ(ids(kind), std::set<QString>{slip.jobId});
    kind.printKind = HistoryPrintKind::bot;
    EXPECT_EQ(ids(kind).size(), 4u);

    PrintHistoryFilter printer;
    printer.printerId = QStringLiteral("P2");
    EXPECT_EQ(ids(printer), (std::set<QString>{under.jobId, cancelled.jobId}));
}

TEST_F(PrintJobRepositoryTest, HistoryShowsTheBackOfficeOrderNumber)
{
    // The job helper's default order id is order-1, so this row belongs to the job below. The flag
    // picks the number shown: false gives the server id, true the invoice number.
    insertRow(QStringLiteral("OrderTable"), values({{"orderId", "order-1"}, {"orderId1", "srv-77"},
                                                    {"fyInvoiceNumber", "INV-2024-3"}}));
    enqueue({finished("P1", kStart + 1)});
    auto plain = await(repo_->historyPage({}, false));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->rows.front().backendOrderId, QStringLiteral("srv-77"));
    auto invoice = await(repo_->historyPage({}, true));
    EXPECT_EQ(invoice->rows.front().backendOrderId, QStringLiteral("INV-2024-3"));
    PrintHistoryFilter f;
    // The search covers the invoice number even when the server id is the one displayed.
    f.search = QStringLiteral("2024");
    EXPECT_EQ(await(repo_->historyPage(f, false))->rows.size(), 1u);
}

TEST_F(PrintJobRepositoryTest, UploadBookkeepingAndRetention)
{
    const qint64 now = kStart + 10 * 86'400'000LL;
    PrintJob oldPending = finished("P1", now - 3 * 86'400'000LL);
    PrintJob oldSynced = finished("P1", now - 3 * 86'400'000LL + 1);
    PrintJob fresh = finished("P2", now - 1000);
    // This job is as old as the first two but has not finished, so neither the pending count nor
    // the backlog includes it.
    PrintJob queued = job("P3", "10.0.0.3", now - 3 * 86'400'000LL);
    enqueue({oldPending, oldSynced, fresh, queued});

    EXPECT_EQ(await(repo_->pendingSyncCount()).valueOr(-1), 3);
    auto upload = await(repo_->pendingSyncRows());
    ASSERT_TRUE(upload.ok());
    ASSERT_EQ(upload->size(), 3u);
    // The column count is pinned, so a column added to the upload by accident fails here. ItemKeys
    // is kept out of the upload.
    EXPECT_EQ(upload->front().columns().size(), 47);
    EXPECT_FALSE(upload->front().contains("ItemKeys"));
    EXPECT_EQ(upload->front().value("JobId").toString(), oldPending.jobId);

    // Marked as synced just now, yet purged below: retention goes by the age of the job, not by
    // the time of its upload. The cutoff lies 48 hours back and the job is three days old.
    ASSERT_TRUE(await(repo_->markSynced({oldSynced.jobId}, at(now))).ok());
    const QDateTime cutoff = at(now - 48 * 3'600'000LL);
    EXPECT_EQ(await(repo_->unsyncedBacklogBefore(cutoff)).valueOr(-1), 1);
    EXPECT_EQ(await(repo_->purgeSyncedBefore(cutoff)).valueOr(-1), 1);
    // Age alone does not delete a job. The unsynced one stays, and of the four rows just the old
    // synced one is gone.
    EXPECT_EQ(status(oldPending.jobId), "PRINTED");
    EXPECT_EQ(count(path(), QStringLiteral("PrintJobs")), 3);
}

TEST_F(PrintJobRepositoryTest, JobsOfAnOrderAndThePrintersOfTheHistory)
{
    PrintJob a = job("P2", "10.0.0.2", kStart + 5, PrintType::bot, "order-9");
    PrintJob b = job("P1", "10.0.0.1", kStart + 1, PrintType::bot, "order-9");
    PrintJob renamed = job("P1", "10.0.0.1", kStart + 9, PrintType::bot, "order-8");
    renamed.printerName = QStringLiteral("bar printer");
    enqueue({a, b, renamed});
    // A was stored first but created later, so the list begins with B: it is ordered by creation
    // time.
    auto list = await(repo_->byOrder("order-9"));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0).jobId, b.jobId);
    // P1 has jobs under two names, and the one from its latest job is listed. Queued jobs are
    // enough for a printer to appear.
    auto printers = await(repo_->historyPrinters());
    ASSERT_TRUE(printers.ok());
    ASSERT_EQ(printers->size(), 2u);
    EXPECT_EQ(printers->at(0).printerName, QStringLiteral("bar printer"));
    EXPECT_EQ(printers->at(1).printerId, QStringLiteral("P2"));
}

}  // namespace
}  // namespace tabrune::testing
