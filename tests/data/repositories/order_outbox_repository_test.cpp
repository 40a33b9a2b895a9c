#include "data/repositories/order_outbox_repository.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::OrderOutboxRepository;

class OrderOutboxHoldTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Every write of a line, in the order made (a trigger of this connection only).
        exec(QStringLiteral("CREATE TEMP TABLE lineWrites (localItemId TEXT)"));
        exec(QStringLiteral("CREATE TEMP TRIGGER recordLineWrite AFTER UPDATE ON OrderItemTable "
                            "BEGIN INSERT INTO lineWrites VALUES (NEW.localItemId); END"));
    }

    void line(const char* orderId, const char* lineId, DbValue punchAt, DbValue deleted, DbValue sequenceNo)
    {
        insertRow(QStringLiteral("OrderItemTable"), values({{"orderId", orderId},
                                                           {"localItemId", lineId},
                                                           {"punchAt", punchAt},
                                                           {"deleteFlag", deleted},
                                                           {"itemSequenceNo", sequenceNo}}));
    }

    DbResult<qint64> hold(const QString& orderId)
    {
        return await(data::runTransaction(helper(), [orderId](SqliteConnection& c) {
            return OrderOutboxRepository::holdForUpload(c, orderId);
        }));
    }

    QStringList written()
    {
        QStringList ids;
        for (const DbRow& row : rows(QStringLiteral("SELECT localItemId FROM lineWrites ORDER BY rowid")))
            ids << row.value(QStringLiteral("localItemId")).toString();
        exec(QStringLiteral("DELETE FROM lineWrites"));
        return ids;
    }

    qint64 mark(const char* orderId)
    {
        return await(OrderOutboxRepository(helper()).changeMark(QString::fromLatin1(orderId))).valueOr(-1);
    }
    // How many entries the till-sync change log has been given so far.
    qint64 changeLogEntries()
    {
        return scalar(QStringLiteral("SELECT IFNULL(MAX(seq), 0) FROM sqlite_sequence WHERE name = 'TillSyncChanges'")).toInt();
    }
};

// Holding an order for the upload takes the sequence number off its placed live lines. A line
// that has none already is not written again, so its change triggers (the till-sync change log,
// the order's change mark) do not fire for it at every tender; the order's change mark still
// moves at each hold, so an upload already on its way does not acknowledge the change.
TEST_F(OrderOutboxHoldTest, OnlyTheLinesThatStillCarryASequenceNumberAreWritten)
{
    const qint64 acked = 1700000000500;
    line("o1", "acked", "1700000000100", "false", acked);
    line("o1", "no-number", "1700000000100", "false", DbValue());
    line("o1", "held", "1700000000100", "false", 0);
    line("o1", "no-flag", "1700000000100", DbValue(), acked);
    line("o1", "entering", "", "false", acked);
    line("o1", "zero-punch", "0", "false", acked);
    line("o1", "voided", "1700000000100", "true", acked);
    line("o2", "other-order", "1700000000100", "false", acked);
    line("o3", "unplaced", "", "false", 0);
    const auto sequenceNumbers = [this] {
        QStringList out;
        for (const DbRow& row : rows(QStringLiteral("SELECT localItemId, typeof(itemSequenceNo) AS kind, itemSequenceNo "
                                                    "FROM OrderItemTable ORDER BY itemId")))
            out << row.value(QStringLiteral("localItemId")).toString() + QLatin1Char('=') +
                       row.value(QStringLiteral("kind")).toString() + QLatin1Char(':') +
                       row.value(QStringLiteral("itemSequenceNo")).toString();
        return out;
    };
    const QStringList after{"acked=integer:0",        "no-number=integer:0",          "held=integer:0",
                            "no-flag=integer:0",      "entering=integer:1700000000500", "zero-punch=integer:1700000000500",
                            "voided=integer:1700000000500", "other-order=integer:1700000000500", "unplaced=integer:0"};
    written();
    const qint64 logBefore = changeLogEntries();
    const qint64 markOfLines = mark("o1");

    // The first hold writes the three lines that had a number (or none at all).
    auto first = hold(QStringLiteral("o1"));
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    EXPECT_EQ(*first, 3);
    EXPECT_EQ(written(), (QStringList{"acked", "no-number", "no-flag"}));
    EXPECT_EQ(sequenceNumbers(), after);
    EXPECT_EQ(mark("o1"), markOfLines + 3);
    EXPECT_EQ(changeLogEntries(), logBefore + 3);

    // A second hold (the next tender) writes no line and leaves the change log as it was; the
    // order's mark moves once.
    auto second = hold(QStringLiteral("o1"));
    ASSERT_TRUE(second.ok()) << second.error().message.toStdString();
    EXPECT_EQ(*second, 0);
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(sequenceNumbers(), after);
    EXPECT_EQ(mark("o1"), markOfLines + 4);
    EXPECT_EQ(changeLogEntries(), logBefore + 3);

    // A line acknowledged meanwhile is written again at the next hold, and only it.
    exec(QStringLiteral("UPDATE OrderItemTable SET itemSequenceNo = ? WHERE localItemId = 'held'"), {acked});
    written();
    const qint64 markBefore = mark("o1");
    ASSERT_TRUE(hold(QStringLiteral("o1")).ok());
    EXPECT_EQ(written(), QStringList{"held"});
    EXPECT_EQ(mark("o1"), markBefore + 1);
    EXPECT_EQ(sequenceNumbers(), after);

    // An order with no placed line is not held: nothing is written and its mark stays.
    const qint64 unplacedMark = mark("o3");
    ASSERT_TRUE(hold(QStringLiteral("o3")).ok());
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(mark("o3"), unplacedMark);
}

}  // namespace
}  // namespace tabrune::testing
