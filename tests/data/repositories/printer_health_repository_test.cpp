/*
 * Checks two repositories on one database: the one for the printer list, and the one for printer
 * health, which also answers questions about the print jobs table. Job rows are written straight
 * into that table, so statuses and times can be chosen without going through a claim. From those
 * rows the health repository derives which printers are busy, when each last printed, and the
 * failure pages and totals.
 */
#include "data/repositories/printer_health_repository.h"
#include "data/repositories/repository_fixtures.h"
#include "support/stored_printers.h"

namespace tabrune::testing {
namespace {

using namespace records::print;
using data::PrinterHealthRepository;
using data::PrinterRepository;

// The name is optional so that a test can build a printer that cannot be stored.
PrinterModel printer(const QString& id, const std::optional<QString>& name, bool isDefault = false)
{
    PrinterModel p;
    p.id = id;
    p.name = name;
    p.defaultPrinter = isDefault;
    p.ipAddress = (QStringLiteral("10.0.0.") + id.right(1)).toStdString();
    return p;
}

// An online printer gets the update time as last seen and no error; an offline one has no
// last-seen time, two failures in a row and an error code.
PrinterHealth health(const QString& id, bool online, qint64 updatedAt)
{
    PrinterHealth h;
    h.printerId = id;
    h.online = online;
    h.lastSeen = online ? records::Whole(updatedAt) : std::nullopt;
    h.consecutiveFailureCount = online ? 0 : 2;
    h.lastErrorCode = online ? records::Text() : records::Text(QStringLiteral("E_CONNECT_TIMEOUT"));
    h.updatedAt = updatedAt;
    return h;
}

class PrinterRepositoriesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        printers_ = std::make_unique<PrinterRepository>(helper());
        health_ = std::make_unique<PrinterHealthRepository>(helper());
    }

    // A finished or in-flight job row of `printerId`, written directly.
    void jobRow(const QString& printerId, const QString& status, qint64 createdAt, DbValue completedAt = {})
    {
        DbValues row = values({{"JobId", newUuid()},
                               {"PrinterId", printerId},
                               {"PrinterIP", "10.0.0.1"},
                               {"PrintType", "BOT"},
                               {"Payload", QByteArray("x")},
                               {"PayloadSize", 1},
                               {"Status", status},
                               {"CreatedAt", createdAt},
                               {"UpdatedAt", createdAt}});
        // A status brings its own columns: a job in flight its start, a printed one its print time
        // and copy count, a failed one a reason. Without a completion time CompletedAt is not set
        // at all.
        if (status == "PROCESSING")
            row.set("ProcessingAt", createdAt);
        if (status == "PRINTED") {
            row.set("PrintedAt", completedAt);
            row.set("CopiesPrinted", 1);
        }
        if (status == "FAILED")
            row.set("FailureReason", "SOCKET_ERROR");
        if (!completedAt.isNull())
            row.set("CompletedAt", completedAt);
        insertRow("PrintJobs", row);
    }

    std::unique_ptr<PrinterRepository> printers_;
    std::unique_ptr<PrinterHealthRepository> health_;
};

TEST_F(PrinterRepositoriesTest, ReplacingThePrinterListIsAllOrNothing)
{
    ASSERT_TRUE(test::storePrintersAsSynced(helper(), {printer("P1", "Kitchen", true), printer("P2", "Bar")}).ok());
    auto stored = await(printers_->getPrinters());
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ(stored->at(0).defaultPrinter, true);
    EXPECT_EQ(stored->at(1).defaultPrinter, false);

    // A list that cannot be stored (no name) leaves the old list whole.
    EXPECT_FALSE(test::storePrintersAsSynced(helper(), {printer("P3", "Front"), printer("P4", std::nullopt)}).ok());
    // P3 has a name and comes before the faulty P4, so still finding two printers shows that the
    // part of the list already handled was not kept.
    EXPECT_EQ(await(printers_->getPrinters())->size(), 2u);

    // A good new list replaces the old one, so a printer left out is gone.
    ASSERT_TRUE(test::storePrintersAsSynced(helper(), {printer("P2", "Bar 2")}).ok());
    stored = await(printers_->getPrinters());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().name, QStringLiteral("Bar 2"));
}

TEST_F(PrinterRepositoriesTest, HealthRowsAreReplacedPerPrinterAndPruned)
{
    EXPECT_EQ(await(health_->upsertAll({})).valueOr(-1), 0);
    EXPECT_EQ(await(health_->upsertAll({health("B", false, 10), health("A", true, 10)})).valueOr(-1), 2);
    // A is replaced and B keeps its time of 10: an upsert touches just the printers in its list.
    EXPECT_EQ(await(health_->upsertAll({health("A", false, 20)})).valueOr(-1), 1);
    auto byId = await(health_->allById());
    ASSERT_TRUE(byId.ok());
    ASSERT_EQ(byId->size(), 2);
    EXPECT_FALSE(byId->value("A").online);
    EXPECT_EQ(byId->value("A").updatedAt, 20);
    EXPECT_EQ(byId->value("B").updatedAt, 10);
    EXPECT_EQ(await(health_->all())->front().printerId, "A");

    // An empty list of ids to keep deletes nothing, rather than clearing the table.
    EXPECT_EQ(await(health_->pruneExcept({})).valueOr(-1), 0);
    EXPECT_EQ(await(health_->pruneExcept({"A"})).valueOr(-1), 1);
    EXPECT_EQ(await(health_->all())->size(), 1u);
}

TEST_F(PrinterRepositoriesTest, BusyPrintersAndLastPrintTimes)
{
    jobRow("P1", "PROCESSING", 100);
    jobRow("P2", "PRINTED", 100, 150);
    jobRow("P2", "PRINTED", 200, 250);
    // A job in flight always names its printer (a table check), so every busy id is real.
    EXPECT_EQ(await(health_->busyPrinterIds()).valueOr({}), QSet<QString>{"P1"});
    // P2 printed twice and the later time, 250, wins. P1 has no completed print, so it has no
    // entry at all.
    auto last = await(health_->lastPrintTimes());
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->size(), 1);
    EXPECT_EQ(last->value("P2"), 250);
}

TEST_F(PrinterRepositoriesTest, FailurePagesAndStatistics)
{
    EXPECT_EQ(await(health_->statsFor("P1"))->total, 0);
    EXPECT_FALSE(await(health_->statsFor("P1"))->earliestCreatedAt.has_value());
    for (int n = 0; n < 10; ++n)
        jobRow("P1", "FAILED", 1000 + n, 2000 + n);
    // Exactly ten failures fill the page, and hasMore must still be false; it turns true with the
    // eleventh below.
    auto page = await(health_->failuresPage("P1"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->entries.size(), 10u);
    EXPECT_FALSE(page->hasMore);
    // Created before the others but completed after them, at 3000. It heads the page because
    // failures are ordered by completion, newest first, while its creation time of 900 becomes the
    // earliest in the statistics.
    jobRow("P1", "FAILED", 900, 3000);
    jobRow("P1", "PRINTED", 950, 960);
    page = await(health_->failuresPage("P1"));
    EXPECT_EQ(page->entries.size(), 10u);
    EXPECT_TRUE(page->hasMore);
    EXPECT_EQ(page->entries.front().completedAt, 3000);

    auto stats = await(health_->statsFor("P1"));
    ASSERT_TRUE(stats.ok());
    // Ten failures from the loop, the later one and one printed job make 12.
    EXPECT_EQ(stats->total, 12);
    EXPECT_EQ(stats->successful, 1);
    EXPECT_EQ(stats->failed, 11);
    EXPECT_EQ(stats->earliestCreatedAt, 900);
}

}  // namespace
}  // namespace tabrune::testing
