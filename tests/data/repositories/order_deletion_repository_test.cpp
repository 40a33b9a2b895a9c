// Deleting orders, the snapshots taken before a rebuild, and the identity look-ups.
#include "order_store_fixtures.h"

#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/order_merge_repository.h"

namespace tabrune::testing {
namespace {

using data::OrderDeletionRepository;

// Fixture for deletions. Its two helpers fill the tables that hang off an order, so that a test
// can count afterwards what went and what stayed. Payments have a helper of their own because the
// cascade and the whole-order deletion treat them differently.
class OrderDeletionTest : public OrderStoreTest {
protected:
    // Adds one successful payment of 5.0. The seqId is fixed at 1, so a test calls this once per
    // order and then expects one row for each order whose payments should survive.
    void settlement(const QString& orderId)
    {
        exec("INSERT INTO OrderBillSettlement (seqId, settlementSection, settlementType, amount, orderId, paymentStatus) "
             "VALUES (1, 'Split', 'Cash', 5.0, ?, 'Success')",
             {orderId});
    }
    // Writes two line-level rows (tax and option, keyed by itemId) and three order-level rows
    // (tax, history, audit, keyed by orderId). Calling it twice for one order therefore doubles
    // the order-level rows too, which is why the cascade test below expects two audit entries for
    // L1.
    void children(const QString& orderId, qint64 itemId)
    {
        localTax(itemId, 1.0);
        exec("INSERT INTO ItemCustomizationTable (itemId, optionItems) VALUES (?, '[]')", {itemId});
        exec("INSERT INTO OrderTaxTable (orderId, taxUuid) VALUES (?, 't')", {orderId});
        exec("INSERT INTO OrderStatusLogTable (orderId, sequenceNumber, orderStatus) VALUES (?, 1, 'Ordered')", {orderId});
        exec("INSERT INTO OrderAuditLogTable (orderId, action) VALUES (?, 'x')", {orderId});
    }
};

// Five local lines meet a server copy holding a single burger line. A local line goes when the
// server has its item and it is not waiting to be sent; whatever the server cannot give back has
// to stay.
TEST_F(OrderDeletionTest, CascadeRemovesOnlyWhatTheServerCopyHasAndNeverUnsentLines)
{
    localOrder("L1", "S1");
    const qint64 burger = localLine("L1", "a", "burger", 10.0);
    const qint64 voided = localLine("L1", "b", "burger", 10.0);
    // Voiding the line does not protect it: b is a burger like a, and both go.
    exec("UPDATE OrderItemTable SET deleteFlag = 'true' WHERE itemId = ?", {voided});
    const qint64 unsent = localLine("L1", "u", "burger", 10.0, 1, "", "", 0);   // not yet placed
    const qint64 relayed = localLine("L1", "r", "burger", 10.0, 1, "", "", 5);  // LAN-pending
    exec("UPDATE OrderItemTable SET lanPending = 1 WHERE itemId = ?", {relayed});
    const qint64 other = localLine("L1", "o", "soup", 10.0);  // the server lacks it
    children("L1", burger);
    children("L1", other);
    settlement("L1");

    OrderDeletionRepository deletion(*helper_);
    // The id "zz" belongs to no local line, so the item uuid is what ties the copy to the cart.
    // One server burger thus accounts for both a and b, giving linesDeleted 2.
    Json server = serverOrder("L1", "S1", Json::array({serverLine("zz", "burger", 1000)}));
    // The 4 is the cart's line count as the caller reports it, not the number of stored rows,
    // which is five here. Because 4 differs from the server's 1, the outcome hands back the local
    // modification time.
    auto outcome = await(deletion.deleteOrderCascade("L1", orderOf(server), 4));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_TRUE(outcome->deleted);
    EXPECT_EQ(outcome->linesDeleted, 2);
    EXPECT_EQ(outcome->keptModifiedAt, "1000");  // the cart's 4 lines differ from the server's 1
    EXPECT_EQ(countOf("OrderItemTable", "itemId IN (?, ?)", {burger, voided}), 0);
    // Two different reasons to stay: unsent and relayed are burgers the server copy would match,
    // but they are still pending, while the soup is placed but absent from the copy.
    EXPECT_EQ(countOf("OrderItemTable", "itemId IN (?, ?, ?)", {unsent, relayed, other}), 3);
    EXPECT_EQ(countOf("ItemTaxTable", "itemId = ?", {burger}), 0);
    EXPECT_EQ(countOf("ItemTaxTable", "itemId = ?", {other}), 1);
    EXPECT_EQ(countOf("ItemCustomizationTable", "itemId = ?", {other}), 1);
    // The order row goes even though three of its lines remain. They are without an order until
    // the server copy is stored again, so a caller has to follow this cascade with the re-insert.
    EXPECT_EQ(countOf("OrderTable"), 0);
    EXPECT_EQ(countOf("OrderTaxTable"), 0);
    EXPECT_EQ(countOf("OrderStatusLogTable"), 0);
    // Payments and audit entries outlive the cascade, while order taxes and history do not.
    EXPECT_EQ(countOf("OrderBillSettlement"), 1);
    EXPECT_EQ(countOf("OrderAuditLogTable"), 2);
}

TEST_F(OrderDeletionTest, CascadeWithNoMatchingLineDeletesNothingAndTheReinsertDoesNotDouble)
{
    localOrder("L1", "S1");
    const qint64 line = localLine("L1", "a", "burger", 10.0);
    children("L1", line);
    OrderDeletionRepository deletion(*helper_);
    // The copy's pizza matches no local burger. The cascade then leaves the whole order in place,
    // order row and history included, and reports success with deleted false and no kept time.
    const Json server = serverOrder("L1", "S1", Json::array({serverLine("n", "pizza", 1000)}));
    auto outcome = await(deletion.deleteOrderCascade("L1", orderOf(server), -1));
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome->deleted);
    EXPECT_TRUE(outcome->keptModifiedAt.isEmpty());
    EXPECT_EQ(countOf("OrderTable"), 1);
    EXPECT_EQ(countOf("OrderStatusLogTable"), 1);

    data::OrderMergeRepository merge(*helper_);
    // With the old order still present, storing the copy has to land on the existing row. A plain
    // insert would leave two orders, or the local and server tax rows side by side.
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(server), {100, {}, {}})).ok());
    EXPECT_EQ(countOf("OrderTable"), 1);
    EXPECT_EQ(countOf("OrderStatusLogTable"), 2);  // the server's history replaced the local one
    EXPECT_EQ(countOf("OrderTaxTable"), 1);
    EXPECT_EQ(countOf("OrderItemTable"), 2);  // the local line and the server's new one
}

// The snapshot files a line's kitchen state under its local id and under item uuid plus a running
// index, so that it can be found again when the server's copy of the line carries another id.
TEST_F(OrderDeletionTest, Snapshots)
{
    localOrder("L1", "S1", 0.0);
    localLine("L1", "a", "X", 10.0, 1, "1700", "true");
    // This line has a punch time of 0 and no print flag, so there is nothing to keep. It gets no
    // entry and uses up no index either: b, stored after it, becomes X#1 and not X#2.
    localLine("L1", "n", "X", 10.0, 1, "0", "");
    localLine("L1", "b", "X", 10.0, 1, "1800", "false");
    // A line without a local id can be filed by item alone, as Y#0.
    localLine("L1", "", "Y", 10.0, 1, "1900", "true");
    OrderDeletionRepository deletion(*helper_);
    auto snapshot = await(deletion.getLocalItemPrintStateBeforeDelete("L1"));
    ASSERT_TRUE(snapshot.ok());
    QStringList keys = snapshot->byKey.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"X#0", "X#1", "Y#0", "a", "b"}));
    EXPECT_EQ(snapshot->byKey.value("a"), snapshot->byKey.value("X#0"));
    // Three entries stand behind five keys: a and b have two keys each, the Y line has one.
    EXPECT_EQ(snapshot->entries.size(), 3u);
    // A blank order id gives an empty snapshot rather than an error.
    EXPECT_TRUE(await(deletion.getLocalItemPrintStateBeforeDelete("")).value().isEmpty());

    // The pick: by id, then by item and the next index not taken; an entry is not handed out twice.
    data::PrintStatePick pick;
    // One pick goes through the three calls and remembers what was taken. "a" is found by id and
    // takes entry 0, which is also X#0. "new1" is unknown, so it falls to item X, passes the used
    // X#0 and gets X#1. "new2" finds X used up and gets null. A new pick for each line would hand
    // out the same state again.
    EXPECT_EQ(data::takeLocalPrintState(&*snapshot, "a", "X", pick), &snapshot->entries[0]);
    EXPECT_EQ(data::takeLocalPrintState(&*snapshot, "new1", "X", pick), &snapshot->entries[1]);
    EXPECT_EQ(data::takeLocalPrintState(&*snapshot, "new2", "X", pick), nullptr);

    // The order was made with a coupon amount of 0.0, which counts as no discount: the call
    // succeeds with an empty optional.
    EXPECT_FALSE(await(deletion.getLocalDiscountBeforeDelete("L1")).value().has_value());
    // Only the amount changes here, yet SAVE5 is read back below, so the code was in the row
    // before. It is the amount, not the code, that makes a discount worth saving.
    exec("UPDATE OrderTable SET couponDiscountAmount = 2.5");
    auto discount = await(deletion.getLocalDiscountBeforeDelete("L1"));
    ASSERT_TRUE(discount.ok() && discount->has_value());
    EXPECT_DOUBLE_EQ((*discount)->couponDiscountAmount, 2.5);
    EXPECT_EQ((*discount)->couponCode.toString(), "SAVE5");
}

TEST_F(OrderDeletionTest, WholeOrderDeletionsAndIdentities)
{
    for (const char* id : {"L1", "L2", "L3"}) {
        // Dropping the first letter pairs the ids: L1 gets server id S1, L2 gets S2, L3 gets S3.
        localOrder(id, QStringLiteral("S") + QString::fromLatin1(id).mid(1));
        // The inner localLine call runs first and returns the itemId that children() needs for the
        // line's tax and option rows.
        children(id, localLine(id, QStringLiteral("%1-a").arg(QLatin1String(id)), "x", 1.0));
        settlement(id);
    }
    // A stored server id with blanks around it, to see which look-ups trim the stored side.
    exec("UPDATE OrderTable SET orderId1 = ' S3 ' WHERE orderId = 'L3'");
    OrderDeletionRepository deletion(*helper_);

    // The ids passed in are trimmed and blank ones dropped, so " S1 " finds L1. The stored ' S3 '
    // is not matched by "S3" here, hence one result, whereas the two calls further down that
    // return stored ids give "S3" trimmed.
    auto identities = await(deletion.orderIdentitiesByBackendIds({" S1 ", "", "S3"}));
    ASSERT_TRUE(identities.ok());
    EXPECT_EQ(identities->size(), 1);
    EXPECT_EQ(identities->value("L1"), (data::OrderIdentity{"S1", "Accepted"}));
    EXPECT_EQ(await(deletion.getLocalBackendOrderIds()).value(), (QSet<QString>{"S1", "S2", "S3"}));
    EXPECT_EQ(await(deletion.findLocalOrderIdByBackendId(" S2 ")).value(), std::optional<QString>("L2"));
    // A blank id means no order. It must not match a local order that has no server id yet.
    EXPECT_FALSE(await(deletion.findLocalOrderIdByBackendId("  ")).value().has_value());
    EXPECT_EQ(await(deletion.orderIdentityAndStatus("L3")).value()->backendOrderId, "S3");

    // Ids that match nothing are no error, and no order is touched.
    ASSERT_TRUE(await(deletion.deleteEntireOrdersByBackendIds({"nope"})).ok());
    EXPECT_EQ(countOf("OrderTable"), 3);
    // One row left in each table is L3's. Unlike the cascade, this deletion takes the payments
    // along as well.
    ASSERT_TRUE(await(deletion.deleteEntireOrdersByBackendIds({"S1", "S2"})).ok());
    EXPECT_EQ(countOf("OrderTable"), 1);
    EXPECT_EQ(countOf("OrderItemTable"), 1);
    EXPECT_EQ(countOf("ItemTaxTable"), 1);
    EXPECT_EQ(countOf("OrderBillSettlement"), 1);
    // Audit entries stay for the deleted orders too, so all three are still there.
    EXPECT_EQ(countOf("OrderAuditLogTable"), 3);

    // The order repository's cascade keeps settlements; the entire-order deletion does not.
    ASSERT_TRUE(await(data::OrderRepository(*helper_).deleteCascade("L3")).ok());
    // A count cannot be negative, so a sum of 0 means that each of the six tables is empty.
    EXPECT_EQ(countOf("OrderTable") + countOf("OrderItemTable") + countOf("ItemTaxTable") +
                  countOf("ItemCustomizationTable") + countOf("OrderTaxTable") + countOf("OrderStatusLogTable"),
              0);
    EXPECT_EQ(countOf("OrderBillSettlement"), 1);
    // L3's order row is already gone at this point. The deletion works by the local order id and
    // still removes the payment the cascade left.
    ASSERT_TRUE(await(deletion.deleteEntireOrder("L3")).ok());
    EXPECT_EQ(countOf("OrderBillSettlement"), 0);

    exec("INSERT INTO OrderDeliveryAddress (orderId, address, createdAt) VALUES ('L9', 'x', '1')");
    // A blank id succeeds without deleting, so a caller that has no order id cannot empty the
    // address table.
    ASSERT_TRUE(await(deletion.deleteOrderDeliveryAddress(" ")).ok());
    EXPECT_EQ(countOf("OrderDeliveryAddress"), 1);
    ASSERT_TRUE(await(deletion.deleteOrderDeliveryAddress("L9")).ok());
    EXPECT_EQ(countOf("OrderDeliveryAddress"), 0);
}

TEST_F(OrderDeletionTest, TheStartUpCheckRemovesRowsWithoutTheirOrderUnlessTheyMayBeUnsent)
{
    // A whole order that stays untouched.
    localOrder("L1", "S1");
    children("L1", localLine("L1", "a", "burger", 10.0));
    settlement("L1");
    // What an uploaded order left behind when only its order row went (a kill between writes):
    // a sent line with its tax and option, order taxes, history, and a payment; plus a line
    // never sent and a tax row whose line is gone.
    localOrder("L2", "S2");
    const qint64 sent = localLine("L2", "b", "burger", 10.0);
    children("L2", sent);
    settlement("L2");
    const qint64 unsent = localLine("L2", "u", "burger", 10.0, 1, "", "", 0);
    // Plain SQL removes the order row alone, which leaves L2's lines, taxes, option, history and
    // payment behind as orphans.
    exec("DELETE FROM OrderTable WHERE orderId = 'L2'");
    // No line has this itemId, so the tax row cannot be traced to an order. It is removed and
    // counted, but orderIds still names just L2.
    localTax(987654, 1.0);
    OrderDeletionRepository deletion(*helper_);
    auto swept = await(deletion.sweepOrphanRows());
    ASSERT_TRUE(swept.ok()) << swept.error().message.toStdString();
    EXPECT_EQ(swept->orderIds, QStringList{"L2"});
    EXPECT_EQ(swept->kept, 2);      // the unsent line and the payment
    EXPECT_EQ(swept->removed, 6);   // the sent line, 2 line taxes, its option, the order tax, the history
    // Found is the sum of both outcomes, 2 kept and 6 removed. L2's audit entry, also written by
    // children(), appears in neither number.
    EXPECT_EQ(swept->found, 8);
    EXPECT_EQ(countOf("OrderItemTable", "itemId = ?", {sent}), 0);
    EXPECT_EQ(countOf("OrderItemTable", "itemId = ?", {unsent}), 1);
    EXPECT_EQ(countOf("OrderBillSettlement", "orderId = 'L2'"), 1);
    EXPECT_EQ(countOf("OrderTaxTable", "orderId = 'L2'") + countOf("OrderStatusLogTable", "orderId = 'L2'"), 0);
    EXPECT_EQ(countOf("ItemTaxTable"), 1);  // L1's
    // The whole order is as it was.
    EXPECT_EQ(countOf("OrderTable", "orderId = 'L1'"), 1);
    EXPECT_EQ(countOf("OrderItemTable", "orderId = 'L1'"), 1);
    // One order tax and one history entry, both from the single children() call for L1.
    EXPECT_EQ(countOf("OrderTaxTable", "orderId = 'L1'") + countOf("OrderStatusLogTable", "orderId = 'L1'"), 2);
    EXPECT_EQ(countOf("OrderBillSettlement", "orderId = 'L1'"), 1);
    // A second run finds only what it kept.
    auto again = await(deletion.sweepOrphanRows());
    ASSERT_TRUE(again.ok());
    // The sweep can run at every start: the kept rows are reported again but never removed on a
    // repeat.
    EXPECT_EQ(again->removed, 0);
    EXPECT_EQ(again->kept, 2);
}

TEST_F(OrderDeletionTest, AnEmptyOrderGoesWithItsOwnRowsAndAnOrderWithALineOrAPaymentStays)
{
    localOrder("L1", "");
    // Order-level rows alone do not make an order non-empty; they go together with it. children()
    // is no help here, since it would also add tax and option rows for a line.
    exec("INSERT INTO OrderTaxTable (orderId, taxUuid) VALUES ('L1', 't')");
    exec("INSERT INTO OrderStatusLogTable (orderId, sequenceNumber, orderStatus) VALUES ('L1', 1, 'Ordered')");
    localOrder("L2", "");
    localLine("L2", "a", "burger", 10.0, 1, "", "", 0);
    localOrder("L3", "");
    settlement("L3");
    OrderDeletionRepository deletion(*helper_);
    EXPECT_TRUE(await(deletion.deleteEmptyOrder("L1")).value());
    // False means the order was kept and is not an error. L2 has a line that was never placed, L3
    // has no line but a payment, and either one is enough to keep the order.
    EXPECT_FALSE(await(deletion.deleteEmptyOrder("L2")).value());
    EXPECT_FALSE(await(deletion.deleteEmptyOrder("L3")).value());
    EXPECT_EQ(countOf("OrderTable", "orderId = 'L1'") + countOf("OrderTaxTable") + countOf("OrderStatusLogTable"), 0);
    EXPECT_EQ(countOf("OrderTable"), 2);
}

TEST_F(OrderDeletionTest, ACascadeThatFailsRollsBackEntirely)
{
    localOrder("L1", "S1");
    children("L1", localLine("L1", "a", "burger", 10.0));
    // The trigger refuses the removal of the order row, so each deletion below fails at that step
    // and has to bring back any child rows it has already removed.
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON OrderTable BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const std::string before = dumpOrderTables();
    OrderDeletionRepository deletion(*helper_);
    // The copy must contain the burger. Without a matching line the cascade would delete nothing,
    // succeed, and never reach the trigger.
    const Json server = serverOrder("L1", "S1", Json::array({serverLine("a", "burger", 1000)}));
    EXPECT_FALSE(await(deletion.deleteOrderCascade("L1", orderOf(server), -1)).ok());
    EXPECT_FALSE(await(deletion.deleteEntireOrder("L1")).ok());
    EXPECT_FALSE(await(deletion.deleteEntireOrdersByBackendIds({"S1"})).ok());
    EXPECT_FALSE(await(data::OrderRepository(*helper_).deleteCascade("L1")).ok());
    // One comparison after the four failed calls is enough, as none of them may leave a trace.
    EXPECT_EQ(dumpOrderTables(), before);
}

}  // namespace
}  // namespace tabrune::testing
