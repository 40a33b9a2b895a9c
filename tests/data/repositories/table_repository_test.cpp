/*
 * Checks which orders count as paid, how an order moves between tables and whether a table is in
 * use. The fixture builds a TableRepository on the test's database, and its two helpers store
 * payment rows and order lines directly. Each test stores its rows, calls the repository and
 * compares the answer or the changed tables. The move is tried both with the table the order is
 * really at and with a wrong one, since the repository must refuse the second.
 */
#include "data/repositories/table_repository.h"
#include "data/repositories/repository_fixtures.h"

#include <QSet>

namespace tabrune::testing {
namespace {

using data::TableRepository;

class TableRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repository_ = std::make_unique<TableRepository>(helper());
    }

    void payment(const QString& orderId, DbValue amount, DbValue status, DbValue type)
    {
        insertRow("OrderBillSettlement",
                  values({{"orderId", orderId}, {"amount", amount}, {"paymentStatus", status}, {"settlementType", type}}));
    }
    // Lines start with sequence number 7, so a 0 found later can only come from the code under
    // test.
    void line(const QString& orderId, const QString& lineId, DbValue punchAt, DbValue deleted)
    {
        insertRow("OrderItemTable", values({{"orderId", orderId},
                                            {"localItemId", lineId},
                                            {"punchAt", punchAt},
                                            {"deleteFlag", deleted},
                                            {"itemSequenceNo", 7}}));
    }

    std::unique_ptr<TableRepository> repository_;
};

TEST_F(TableRepositoryTest, AnOrderCarriesAPaymentWhenItsTakenOrAccountAmountsAddUpAboveZero)
{
    // Pending amounts are left out and the rest is summed per order: refunded gives 10.0 - 10.0 =
    // 0 and is not paid, while mixed ignores its pending 10.0 and is paid through the 3.0.
    const struct {
        const char* order;
        QList<std::tuple<double, const char*, const char*>> payments;  // amount, status, type
        bool paid;
    } cases[] = {
        {"cash", {{12.5, "Success", "Cash"}}, true},
        {"account", {{8.0, "", "Account"}}, true},
        {"pending", {{10.0, "Pending", "Card"}}, false},
        {"refunded", {{10.0, "Success", "Cash"}, {-10.0, "Success", "Cash"}}, false},
        {"mixed", {{10.0, "Pending", "Card"}, {3.0, "Success", "Card"}}, true},
        {"zero", {{0.0, "Success", "Cash"}}, false},
    };
    for (const auto& c : cases)
        for (const auto& [amount, status, type] : c.payments)
            payment(QString::fromLatin1(c.order), amount, QString::fromLatin1(status), QString::fromLatin1(type));
    // A successful payment without an amount adds nothing, so its order is not paid.
    payment("no-amount", DbValue(), "Success", "Cash");

    // All cases are stored before this single read, so amounts must not mix between orders. No
    // OrderTable row exists: the paid list is built from the payments alone.
    auto lists = await(repository_->readOrderLists({QStringLiteral("Delivered")}));
    ASSERT_TRUE(lists.ok()) << lists.error().message.toStdString();
    QSet<QString> paid;
    for (const DbRow& row : lists->paid)
        paid.insert(row.value(QStringLiteral("orderId")).toString());
    for (const auto& c : cases)
        EXPECT_EQ(paid.contains(QString::fromLatin1(c.order)), c.paid) << c.order;
    EXPECT_FALSE(paid.contains(QStringLiteral("no-amount")));
}

TEST_F(TableRepositoryTest, AMovedOrdersPlacedLiveLinesLoseTheirSequenceNumberWithTheMove)
{
    insertRow("OrderTable", values({{"orderId", "o1"}, {"tableUuid", "t1"}, {"orderStatus", "Preparing"}}));
    insertRow("OrderTable", values({{"orderId", "o2"}, {"tableUuid", "t1"}, {"orderStatus", "Preparing"}}));
    // A line counts as placed when punchAt is neither empty nor 0, and as live when its delete
    // flag is false or missing. Of o1's five lines that holds for placed and no-flag.
    line("o1", "placed", "5", "false");
    line("o1", "not-placed", "", "false");
    line("o1", "zero", "0", "false");
    line("o1", "voided", "5", "true");
    line("o1", "no-flag", "5", DbValue());
    line("o2", "other-order", "5", "false");
    auto moved = await(repository_->moveOrderToTable(QStringLiteral("o1"), QStringLiteral("t1"), QStringLiteral("t2"),
                                                     QStringLiteral("900")));
    ASSERT_TRUE(moved.ok());
    // The result counts moved orders, not the lines that were reset.
    EXPECT_EQ(*moved, 1);
    // o2 is not at the table staff saw it at: nothing moves, its lines stay acknowledged.
    auto stale = await(repository_->moveOrderToTable(QStringLiteral("o2"), QStringLiteral("t9"), QStringLiteral("t2"),
                                                     QStringLiteral("900")));
    ASSERT_TRUE(stale.ok());
    EXPECT_EQ(*stale, 0);
    QStringList reset;
    for (const DbRow& row : rows("SELECT localItemId FROM OrderItemTable WHERE itemSequenceNo = 0 ORDER BY localItemId"))
        reset << row.value(QStringLiteral("localItemId")).toString();
    // The line of o2 is placed and live too, but it keeps its 7 because its move was refused.
    EXPECT_EQ(reset, (QStringList{QStringLiteral("no-flag"), QStringLiteral("placed")}));
    QStringList tables;
    for (const DbRow& row : rows("SELECT tableUuid FROM OrderTable ORDER BY orderId"))
        tables << row.value(QStringLiteral("tableUuid")).toString();
    // Listed by order id: o1 is now at t2 and o2 is still at t1.
    EXPECT_EQ(tables, (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
}

TEST_F(TableRepositoryTest, ATableHoldsAnOrderWhateverTheOrdersStatus)
{
    // Delivered is a finished status, and the order still occupies its table.
    insertRow("OrderTable", values({{"orderId", "o1"}, {"tableUuid", "t1"}, {"orderStatus", "Delivered"}}));
    auto on = await(repository_->hasOrderOnTable(QStringLiteral("t1")));
    auto off = await(repository_->hasOrderOnTable(QStringLiteral("t2")));
    ASSERT_TRUE(on.ok() && off.ok());
    EXPECT_TRUE(*on);
    EXPECT_FALSE(*off);
}

}  // namespace
}  // namespace tabrune::testing
