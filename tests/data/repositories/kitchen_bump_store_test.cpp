/*
 * Checks how bumping lines, marking the order, serving and recalling change the stored rows of an
 * order and its lines. The store does not link these steps: bumping a line does not mark the
 * order, so a caller bumps, asks whether all lines are bumped, and then marks. Each call names the
 * local order id, which works before the back office has given the order an id of its own. The
 * tests insert rows directly, call the store and read the tables back.
 */
#include "data/repositories/kitchen_bump_store.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::KitchenBumpStore;

class KitchenBumpStoreTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // Comes first, since the store is built on the helper of the base fixture.
        RepositoryTest::SetUp();
        store_ = std::make_unique<KitchenBumpStore>(helper());
    }

    void order(const QString& orderId, const QString& serverId)
    {
        insertRow("OrderTable", values({{"orderId", orderId}, {"orderId1", serverId}}));
    }
    // Takes a DbValue rather than a string so that a test can store NULL as well as text; the two
    // are not treated alike.
    void line(const QString& orderId, const QString& lineId, DbValue bumped)
    {
        insertRow("OrderItemTable", values({{"orderId", orderId}, {"localItemId", lineId}, {"itemBumped", bumped}}));
    }
    QString bumpedOf(const QString& lineId)
    {
        return scalar("SELECT itemBumped FROM OrderItemTable WHERE localItemId = ?", {lineId}).toString();
    }
    DbRow orderRow(const QString& orderId)
    {
        return rows("SELECT * FROM OrderTable WHERE orderId = ?", {orderId}).front();
    }

    std::unique_ptr<KitchenBumpStore> store_;
};

TEST_F(KitchenBumpStoreTest, BumpingEveryLineMarksOnlyThatOrderEvenWhileOffline)
{
    // Two offline orders: neither has the back office's id yet.
    order("local-1", "");
    order("local-2", "");
    line("local-1", "a", "");
    line("local-1", "b", "false");
    line("local-2", "c", "");

    EXPECT_EQ(await(store_->updateItemBumped(true, "a", "local-1")), 1);
    // The fallback is the opposite of the expected answer, here and below, so a failed query
    // cannot pass for the right result.
    EXPECT_FALSE(await(store_->areAllItemsBumped("local-1")).valueOr(true));
    EXPECT_EQ(await(store_->updateItemBumped(true, "b", "local-1")), 1);
    EXPECT_TRUE(await(store_->areAllItemsBumped("local-1")).valueOr(false));
    EXPECT_EQ(await(store_->updateOrderStatus("local-1")).valueOr(-1), 1);

    EXPECT_EQ(orderRow("local-1").value("orderStatusViaKDS").toString(), "true");
    // Both orders have an empty orderId1. Matching on that column would have marked this one too.
    EXPECT_TRUE(orderRow("local-2").value("orderStatusViaKDS").isNull());
    // An empty id changes no row, although two orders hold an empty orderId1.
    EXPECT_EQ(await(store_->updateOrderStatus("")).valueOr(-1), 0);
    EXPECT_TRUE(orderRow("local-2").value("orderStatusViaKDS").isNull());

    // An un-bump after the mark leaves the mark.
    EXPECT_EQ(await(store_->updateItemBumped(false, "a", "local-1")), 1);
    EXPECT_EQ(bumpedOf("a"), "false");
    EXPECT_EQ(orderRow("local-1").value("orderStatusViaKDS").toString(), "true");
}

TEST_F(KitchenBumpStoreTest, UnknownOrdersAndLinesChangeNothing)
{
    order("local-1", "srv-1");
    line("local-1", "a", "");
    // The line exists, but under another order: the line id and the order id must both match.
    EXPECT_EQ(await(store_->updateItemBumped(true, "a", "missing")), 0);
    // An unknown order is not "all bumped", whereas a known order without lines is, as the next
    // test shows.
    EXPECT_FALSE(await(store_->areAllItemsBumped("missing")).valueOr(true));
    EXPECT_EQ(await(store_->updateItemBumped(true, "other-line", "local-1")), 0);
    EXPECT_EQ(bumpedOf("a"), "");
}

TEST_F(KitchenBumpStoreTest, NullLinesAndEmptyOrdersCountAsBumped)
{
    order("empty", "");
    order("mixed", "");
    // NULL counts as bumped; the text "false" in the first test did not.
    line("mixed", "a", nullptr);
    line("mixed", "b", "true");
    EXPECT_TRUE(await(store_->areAllItemsBumped("empty")).valueOr(false));
    EXPECT_TRUE(await(store_->areAllItemsBumped("mixed")).valueOr(false));
}

// A recall sets the served status back to "Ready" and blanks the order's mark and the lines'
// bumps. It keeps the device address, and it writes empty text where an un-bump writes "false".
TEST_F(KitchenBumpStoreTest, ServeAndRecall)
{
    order("local-1", "");
    line("local-1", "a", "true");
    line("local-1", "b", "true");
    ASSERT_TRUE(await(store_->updateKdsServedStatus("192.168.1.20", "local-1")).ok());
    ASSERT_TRUE(await(store_->updateOrderStatus("local-1")).ok());
    EXPECT_EQ(orderRow("local-1").value("kdsServedStatus").toString(), "Served");
    EXPECT_EQ(orderRow("local-1").value("kdsDeviceIp").toString(), "192.168.1.20");

    // A serve without an address keeps the stored one.
    ASSERT_TRUE(await(store_->updateKdsServedStatus("", "local-1")).ok());
    EXPECT_EQ(orderRow("local-1").value("kdsDeviceIp").toString(), "192.168.1.20");

    ASSERT_TRUE(await(store_->resetOrderBumpStatus("local-1")).ok());
    const DbRow row = orderRow("local-1");
    EXPECT_EQ(row.value("kdsServedStatus").toString(), "Ready");
    EXPECT_EQ(row.value("orderStatusViaKDS").toString(), "");
    EXPECT_EQ(row.value("kdsDeviceIp").toString(), "192.168.1.20");
    EXPECT_EQ(bumpedOf("a"), "");
    EXPECT_EQ(bumpedOf("b"), "");
}

}  // namespace
}  // namespace tabrune::testing
