// The open order's row as the order screens edit it.
#include "order_store_fixtures.h"

#include "data/repositories/open_order_repository.h"

namespace tabrune::testing {
namespace {

using data::OpenOrderRepository;

class OpenOrderRepositoryTest : public OrderStoreTest {};

TEST_F(OpenOrderRepositoryTest, AnOrderTypeAndItsLinesServeTypeChangeTogetherOrNotAtAll)
{
    exec(QStringLiteral("INSERT INTO OrderTable (orderId, orderStatus, orderType) VALUES ('o', 'Accepted', 'DineIn')"));
    exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemServeType) VALUES ('o', 'l1', 'DineIn')"));
    exec(QStringLiteral("CREATE TRIGGER linesLocked BEFORE UPDATE ON OrderItemTable "
                        "BEGIN SELECT RAISE(ABORT, 'disk went away'); END"));
    OpenOrderRepository orders(*helper_);
    const DbValues type({{QStringLiteral("orderType"), QStringLiteral("TakeAway")}});
    EXPECT_FALSE(await(orders.setOrderTypeWithLines(QStringLiteral("o"), type, QStringLiteral("TakeAway"))).ok());
    EXPECT_EQ(scalar("SELECT orderType FROM OrderTable").toString(), QStringLiteral("DineIn"));

    exec(QStringLiteral("DROP TRIGGER linesLocked"));
    auto changed = await(orders.setOrderTypeWithLines(QStringLiteral("o"), type, QStringLiteral("TakeAway")));
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->first, 1);
    EXPECT_EQ(changed->second, 1);
    EXPECT_EQ(scalar("SELECT orderType FROM OrderTable").toString(), QStringLiteral("TakeAway"));
    EXPECT_EQ(scalar("SELECT itemServeType FROM OrderItemTable").toString(), QStringLiteral("TakeAway"));
}

TEST_F(OpenOrderRepositoryTest, TheReadsOfAnOrderWithoutARowFindNothing)
{
    OpenOrderRepository orders(*helper_);
    EXPECT_FALSE(await(orders.orderExists(QStringLiteral("gone"))).value());
    EXPECT_FALSE(await(orders.orderStatus(QStringLiteral("gone"))).value().has_value());
    EXPECT_FALSE(await(orders.headerRow(QStringLiteral("gone"))).value().has_value());
    const auto stored = await(orders.orderWithLines(QStringLiteral("gone"), true));
    ASSERT_TRUE(stored.ok());
    EXPECT_FALSE(stored->order.has_value());
    EXPECT_TRUE(stored->lines.empty());
}

}  // namespace
}  // namespace tabrune::testing
