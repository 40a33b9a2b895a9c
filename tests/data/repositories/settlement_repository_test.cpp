/*
 * Runs the settlement repository's static functions on small hand-written tables. They take an
 * open connection, so the tests call them through inJob, which wraps each call in a transaction
 * and waits for its result. The checks cover reading and summing an order's entries, closing an
 * order that is still open, numbering its status log and finding the paid orders. Rows are stored
 * out of order or beside those of other orders, so that a missing sort or filter shows.
 */
#include "data/repositories/settlement_repository.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::SettlementRepository;

class SettlementRepositoryTest : public RepositoryTest {
protected:
    template <class F>
    auto inJob(F job)
    {
        // The result carries either the job's value or its error, so tests check ok() before they
        // read it.
        return await(data::runTransaction(helper(), std::move(job)));
    }
};

TEST_F(SettlementRepositoryTest, AnOrdersRowsComeInSeqOrderWithTheirSumAndLastSeqId)
{
    // Number 2 is stored before number 1, so storage order cannot pass for seq order. One amount
    // is text, and neither row has a payment status; both still count in the sum 5.5 + 4.5 = 10.0.
    insertRow("OrderBillSettlement", values({{"orderId", "o1"}, {"seqId", 2}, {"amount", 5.5}, {"employeeUuid", "e2"}}));
    insertRow("OrderBillSettlement", values({{"orderId", "o1"}, {"seqId", 1}, {"amount", "4.5"}, {"employeeUuid", "e1"}}));
    insertRow("OrderBillSettlement", values({{"orderId", "o2"}, {"seqId", 7}, {"amount", 100.0}}));

    const auto rows = inJob([](SqliteConnection& c) { return SettlementRepository::rowsOf(c, QStringLiteral("o1")); });
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].value("seqId").toInt(), 1);
    EXPECT_EQ((*rows)[1].value("seqId").toInt(), 2);

    const auto last = inJob([](SqliteConnection& c) { return SettlementRepository::lastSeqId(c, QStringLiteral("o1")); });
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(*last, 2);
    const auto none = inJob([](SqliteConnection& c) { return SettlementRepository::lastSeqId(c, QStringLiteral("o9")); });
    ASSERT_TRUE(none.ok());
    // An order without entries gives 0, not an error. The 7 of order o2 must not show up for o1
    // either.
    EXPECT_EQ(*none, 0);

    const auto paid = inJob([](SqliteConnection& c) { return SettlementRepository::paidOf(c, QStringLiteral("o1")); });
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(paid->rows, 2);
    EXPECT_DOUBLE_EQ(paid->amount, 10.0);
    const auto staff = inJob([](SqliteConnection& c) { return SettlementRepository::employeesOf(c, QStringLiteral("o1")); });
    ASSERT_TRUE(staff.ok());
    EXPECT_EQ(*staff, (QStringList{"e2", "e1"}));  // in the order they were stored
}

TEST_F(SettlementRepositoryTest, AFinishedOrderIsNotClosedAgainAndAClosingIsNumberedAfterTheLastEntry)
{
    insertRow("OrderTable", values({{"orderId", "open"}, {"orderStatus", "Ordered"}}));
    insertRow("OrderTable", values({{"orderId", "done"}, {"orderStatus", "Delivered"}}));
    // In SQL a plain NOT IN does not match a NULL status, yet this order has to count as open.
    insertRow("OrderTable", values({{"orderId", "fresh"}}));  // no status yet
    const QStringList finished{"Delivered", "CancelByPos"};
    DbValues closing;
    closing.set(QStringLiteral("orderStatus"), DbValue(QStringLiteral("CancelByPos")));
    // The result is the number of orders changed: 0 for a finished order and also for one that
    // does not exist.
    for (const auto& [id, expected] : std::vector<std::pair<QString, qint64>>{{"open", 1}, {"done", 0}, {"fresh", 1}, {"none", 0}}) {
        const auto changed = inJob([&](SqliteConnection& c) { return SettlementRepository::updateOpenOrder(c, id, closing, finished); });
        ASSERT_TRUE(changed.ok());
        EXPECT_EQ(*changed, expected) << id.toStdString();
    }

    insertRow("OrderStatusLogTable", values({{"orderId", "open"}, {"sequenceNumber", 4}, {"orderStatus", "Ordered"}}));
    ASSERT_TRUE(inJob([](SqliteConnection& c) { return SettlementRepository::appendStatus(c, QStringLiteral("open"), QStringLiteral("Delivered"), 99); }).ok());
    const auto logged = rows("SELECT sequenceNumber, orderStatus, modifiedAtTimestamp FROM OrderStatusLogTable WHERE orderId = 'open' ORDER BY id");
    ASSERT_EQ(logged.size(), 2u);
    // The next number is the order's last plus one, 4 + 1, and not the count of its entries, which
    // would give 2.
    EXPECT_EQ(logged[1].value("sequenceNumber").toInt(), 5);
    EXPECT_EQ(logged[1].value("orderStatus").toString(), "Delivered");
    EXPECT_EQ(logged[1].value("modifiedAtTimestamp").toInt(), 99);
}

TEST_F(SettlementRepositoryTest, PaidOrdersAreThoseWhoseSuccessfulOrAccountRowsSumAboveZero)
{
    insertRow("OrderBillSettlement", values({{"orderId", "cash"}, {"paymentStatus", "Success"}, {"amount", 3.0}}));
    // This row has no payment status; its type alone makes it count.
    insertRow("OrderBillSettlement", values({{"orderId", "account"}, {"settlementType", "Account"}, {"amount", 2.0}}));
    insertRow("OrderBillSettlement", values({{"orderId", "failed"}, {"paymentStatus", "Failed"}, {"amount", 9.0}}));
    insertRow("OrderBillSettlement", values({{"orderId", "zero"}, {"paymentStatus", "Success"}, {"amount", 0.0}}));
    const auto paid = inJob([](SqliteConnection& c) { return SettlementRepository::paidOrders(c); });
    ASSERT_TRUE(paid.ok());
    QStringList ids;
    for (const DbRow& r : *paid)
        ids << r.value("orderId").toString();
    // Sorted because the order of the result is not part of what is checked.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"account", "cash"}));
}

}  // namespace
}  // namespace tabrune::testing
