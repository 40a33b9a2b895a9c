// The till's own order entry: numbering, lines, status history, payment types and voids.
#include "order_store_fixtures.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/order_entry_repository.h"

namespace tabrune::testing {
namespace {

using data::NewOrder;
using data::OrderEntryContext;
using data::OrderEntryRepository;

// Fixture for the till's own order entry. newOrder() stores an order through the repository and
// returns its number, while inJob() runs the repository's static statements, which need an open
// connection.
class OrderEntryTest : public OrderStoreTest {
protected:
    // Runs one of the repository's statements inside a job on the database worker, as the cart does.
    template <class F>
    auto inJob(F job)
    {
        // The result is awaited, so the statement has finished when this returns and the test can
        // read the tables straight away. Jobs passed in capture their data by value, since they
        // run on another thread.
        return await(data::runJob(*helper_, std::move(job)));
    }
    // Returns the order's number. It is empty both when the order already existed and when the
    // insert failed, but a failure is also recorded by the check inside, so the two cannot be
    // confused in the test output.
    std::optional<qint64> newOrder(const QString& id, const QString& type = "DineIn", OrderEntryContext context = {})
    {
        // The context is a copy, so the default till id does not reach the caller's object. It has
        // to be the id the tests pass to storeRecordId, because numbering looks at one till's
        // orders.
        if (context.tillUuid.isEmpty())
            context.tillUuid = "till-1";
        NewOrder order;
        order.orderId = id;
        order.orderType = type;
        // Amount and surcharge are the same on each call, so a second call for the same id gives
        // totals of 20.0 and 2.0.
        order.amount = 10.0;
        order.surcharge = 1.0;
        order.createdAt = "100";
        order.modifiedAt = "100";
        OrderEntryRepository entry(*helper_);
        auto number = await(entry.insertOrder(order, context));
        EXPECT_TRUE(number.ok()) << number.error().message.toStdString();
        return number.ok() ? *number : std::nullopt;
    }
};

TEST_F(OrderEntryTest, NumberingAcrossPairingEmptyCounterAndRebinding)
{
    OrderEntryRepository entry(*helper_);
    // An empty counter table: the first order still gets 1, and the counter is seeded.
    EXPECT_EQ(newOrder("A"), 1);
    // The counter holds the next number to hand out, not the last one used: after order 1 it reads
    // 2.
    EXPECT_EQ(scalar("SELECT posOrderId FROM recordTable").toInt(), 2);
    EXPECT_EQ(newOrder("B"), 2);
    // Adding to an existing order takes no new number and changes only the totals.
    EXPECT_EQ(newOrder("B"), std::nullopt);
    // The second call for B adds 10.0 to the subtotal and 1.0 to the surcharge of the existing
    // row.
    EXPECT_DOUBLE_EQ(scalar("SELECT orderSubTotal FROM OrderTable WHERE orderId = 'B'").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(scalar("SELECT orderSurchargeAmount FROM OrderTable WHERE orderId = 'B'").toDouble(), 2.0);

    // Rebinding: the counter row comes back at 1 but the next number continues past 2.
    exec("DELETE FROM recordTable");
    // The caller knows of no earlier number (0), but till-1 already has orders 1 and 2 stored. The
    // higher of the two sources counts, so the counter is set to 2 + 1 = 3. Without this the till
    // would give out 1 and 2 again.
    ASSERT_TRUE(await(entry.storeRecordId(0, "till-1")).ok());
    EXPECT_EQ(scalar("SELECT posOrderId FROM recordTable").toInt(), 3);
    EXPECT_EQ(newOrder("C"), 3);
    // A counter that fell behind is ignored; orders from other tills do not count.
    exec("UPDATE recordTable SET posOrderId = 1");
    // The counter says 1, while till-1's highest stored number is 3, from order C, so D gets 4. If
    // till-2's 900 counted, D would get 901.
    exec("INSERT INTO OrderTable (orderId, sno, tillUuid) VALUES ('other', 900, 'till-2')");
    EXPECT_EQ(newOrder("D"), 4);
    // After a full wipe the caller's high-water mark carries the numbering on.
    exec("DELETE FROM recordTable");
    exec("DELETE FROM OrderTable");
    // No orders are left to read a number from, so the 41 passed in is the sole source and the
    // next order gets 42.
    ASSERT_TRUE(await(entry.storeRecordId(41, "till-1")).ok());
    EXPECT_EQ(newOrder("E"), 42);
    // Storing the record again never lowers the counter.
    ASSERT_TRUE(await(entry.storeRecordId(0, "till-1")).ok());
    EXPECT_EQ(scalar("SELECT posOrderId FROM recordTable").toInt(), 43);
    EXPECT_EQ(countOf("recordTable"), 1);
    // A counter with no value gives 1.
    exec("DELETE FROM OrderTable");
    // With no stored orders and a NULL counter there is nothing to continue from, and numbering
    // starts again at 1.
    exec("UPDATE recordTable SET posOrderId = NULL");
    EXPECT_EQ(newOrder("F"), 1);
}

TEST_F(OrderEntryTest, NewOrderRowAndAddress)
{
    OrderEntryContext context;
    context.tillName = "Till A";
    context.customerUuid = "cust-1";
    context.address = data::SelectedAddress{"ad-1", "1 Main St", "", "", "1010"};
    QStringList saved;
    // Records which orders reach the address hook. newOrder() waits for the insert, so the list is
    // complete when it is compared below.
    context.saveDeliveryAddress = [&](const QString& id, const data::SelectedAddress& a) { saved << id + "|" + a.uuid; };
    newOrder("D1", "DineIn", context);
    newOrder("H1", "HomeDelivery", context);
    // Both orders get the same context with an address, but a dine-in order ignores it: its
    // address column reads empty and the hook is not called. The home delivery uses it in both
    // places.
    EXPECT_EQ(scalar("SELECT customerAddressUuid FROM OrderTable WHERE orderId = 'D1'").toString(), "");
    EXPECT_EQ(scalar("SELECT customerAddressUuid FROM OrderTable WHERE orderId = 'H1'").toString(), "ad-1");
    EXPECT_EQ(saved, QStringList{"H1|ad-1"});
    // Joining in SQL gives NULL as soon as one part is NULL, so this single comparison also shows
    // that the three columns are filled.
    EXPECT_EQ(scalar("SELECT orderStatus || '/' || paymentStatus || '/' || pointOfSale FROM OrderTable WHERE orderId = 'D1'")
                  .toString(),
              "Accepted/Pending/PosApp");
}

TEST_F(OrderEntryTest, LinesVoidsAndPaymentTypes)
{
    newOrder("O1");
    OrderEntryRepository entry(*helper_);
    data::NewOrderLine line;
    line.orderId = "O1";
    line.localItemId = "a";
    line.itemUuid = "x";
    line.itemPrice = 10.0;
    line.quantity = 2;
    line.variation = data::OrderLineVariation{"v1", "Size", "Large", 2, 1.5};
    // The statement goes into the job with its own copy of the line; the test changes its variable
    // for line b afterwards.
    auto itemId = inJob([line](SqliteConnection& c) { return OrderEntryRepository::insertOrderItemIn(c, line); });
    ASSERT_TRUE(itemId.ok());
    EXPECT_EQ(scalar("SELECT variationTitle FROM OrderItemTable").toString(), "Large");
    EXPECT_EQ(scalar("SELECT lanPending FROM OrderItemTable").toInt(), 0);
    line.localItemId = "b";
    line.variation.reset();
    ASSERT_TRUE(inJob([line](SqliteConnection& c) { return OrderEntryRepository::insertOrderItemIn(c, line); }).ok());
    // Just line a counts as received by the kitchen displays, which sets up the two kinds of void
    // that follow.
    exec("UPDATE OrderItemTable SET isKotSend = 'true' WHERE localItemId = 'a'");

    // A line the kitchen displays received is due again; one they never received is not.
    ASSERT_TRUE(await(entry.markItemAsDeleted("a", "O1")).ok());
    ASSERT_TRUE(await(entry.markItemAsDeleted("b", "O1")).ok());
    // The three flags are text columns and are joined without separators: send false, print false,
    // deleted true. Resetting the first two makes the kitchen hear about the void.
    EXPECT_EQ(scalar("SELECT isKotSend || isKotPrint || deleteFlag FROM OrderItemTable WHERE localItemId = 'a'").toString(),
              "falsefalsetrue");
    // For b the send flag becomes true although nothing was sent. That marks it as settled, so
    // that the displays are not told to cancel a line they never showed.
    EXPECT_EQ(scalar("SELECT isKotSend FROM OrderItemTable WHERE localItemId = 'b'").toString(), "true");

    const qint64 edited = *itemId;
    ASSERT_TRUE(inJob([edited](SqliteConnection& c) {
        // The list is stored as plain text in brackets, with a comma and a space between the names
        // and no quotes, so a reader must not treat it as JSON. An empty list becomes "[]" and not
        // NULL.
        return OrderEntryRepository::updateRemoveItemIngredientList(c, edited, {"onion", "garlic"});
    }).ok());
    EXPECT_EQ(scalar("SELECT removeItemIngredientList FROM OrderItemTable WHERE itemId = ?", {*itemId}).toString(),
              "[onion, garlic]");
    ASSERT_TRUE(inJob([edited](SqliteConnection& c) {
        return OrderEntryRepository::updateRemoveItemIngredientList(c, edited, {});
    }).ok());
    EXPECT_EQ(scalar("SELECT removeItemIngredientList FROM OrderItemTable WHERE itemId = ?", {*itemId}).toString(), "[]");
    ASSERT_TRUE(inJob([edited](SqliteConnection& c) {
        // Passing no variation clears the one that line a was stored with, leaving its title NULL.
        return OrderEntryRepository::updateOrderItemVariation(c, std::nullopt, edited, std::nullopt);
    }).ok());
    EXPECT_TRUE(scalar("SELECT variationTitle FROM OrderItemTable WHERE itemId = ?", {*itemId}).isNull());

    // Payment types: 5.00 off 50.00 on a 40.00 subtotal.
    exec("UPDATE OrderTable SET orderSubTotal = 40.0");
    // Setting the number back to 0 lets the check below show that Pay Later gives the line a
    // sequence number.
    exec("UPDATE OrderItemTable SET itemSequenceNo = 0 WHERE localItemId = 'b'");
    // The discount comes off the total: 50.00 - 5.00 = 45.00. The tax is the total before the
    // discount less the subtotal: 50.00 - 40.00 = 10.00, and it reads back as text with two
    // decimals.
    ASSERT_TRUE(await(entry.handlePaymentType("O1", "Pay Later", 5.0, 50.0)).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable").toDouble(), 45.0);
    EXPECT_EQ(scalar("SELECT orderTaxTotal FROM OrderTable").toString(), "10.00");
    EXPECT_GT(scalar("SELECT itemSequenceNo FROM OrderItemTable WHERE localItemId = 'b'").toInt(), 0);
    // A payment type that is not handled reports success and changes nothing: the total stays 45.0
    // and the 80.0 is ignored.
    ASSERT_TRUE(await(entry.handlePaymentType("O1", "Voucher", 0.0, 80.0)).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable").toDouble(), 45.0);
    // For an order already delivered, a Cash call with 80.0 succeeds as well but leaves the total
    // as it was.
    exec("UPDATE OrderTable SET orderStatus = 'Delivered'");
    ASSERT_TRUE(await(entry.handlePaymentType("O1", "Cash", 0.0, 80.0)).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable").toDouble(), 45.0);

    auto counted = inJob([](SqliteConnection& c) { return OrderEntryRepository::incrementOrderBillPrintCount(c, "O1"); });
    // The call returns the new count. The -1 stands for a failed job, which keeps it apart from
    // the 0 that an unknown order gives below.
    EXPECT_EQ(counted.valueOr(-1), 1);
    EXPECT_EQ(scalar("SELECT orderBillPrintCount FROM OrderTable").toInt(), 1);
    EXPECT_EQ(inJob([](SqliteConnection& c) { return OrderEntryRepository::incrementOrderBillPrintCount(c, "none"); })
                  .valueOr(-1),
              0);
    exec("UPDATE OrderTable SET tokenNumber = 'T7'");
    EXPECT_EQ(await(entry.getTokenNumber("O1")).value(), "T7");
    // An unknown order gives an empty token, not an error.
    EXPECT_EQ(await(entry.getTokenNumber("none")).value(), "");
}

TEST_F(OrderEntryTest, StatusHistory)
{
    newOrder("O1");
    OrderEntryRepository entry(*helper_);
    // Renders the history as "1:Ordered 2:Accepted", sorted by sequence number, so that one
    // comparison covers the entries, their order and their numbering.
    auto statuses = [&] {
        QStringList out;
        for (const DbRow& r : rows("SELECT sequenceNumber, orderStatus FROM OrderStatusLogTable ORDER BY sequenceNumber"))
            out << r.value("sequenceNumber").toString() + ":" + r.value("orderStatus").toString();
        return out.join(' ');
    };
    // With the flag false an orderProcess call writes no history, yet it still succeeds.
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "orderProcess", false)).ok());
    EXPECT_EQ(statuses(), "");
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "orderProcess", true)).ok());
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "orderProcess", true)).ok());
    EXPECT_EQ(statuses(), "1:Ordered 2:Accepted 3:Preparing");
    // The entries continue the existing numbering at 4, and one call adds both Ready and
    // Delivered.
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "paymentProcess", true)).ok());
    EXPECT_EQ(statuses(), "1:Ordered 2:Accepted 3:Preparing 4:Ready 5:Delivered");
    // On a repeat Ready is already there and is not added again, but Delivered is, as number 6.
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "paymentProcess", true)).ok());
    EXPECT_EQ(statuses(), "1:Ordered 2:Accepted 3:Preparing 4:Ready 5:Delivered 6:Delivered");
    // A deletion goes to the audit log with its reason and employee even though the flag is false,
    // and the status written there is CancelByPos.
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "orderDelete", false, QString("guest left"), QString("emp-1"))).ok());
    EXPECT_EQ(scalar("SELECT orderStatus || '/' || note || '/' || employeeUuid FROM OrderAuditLogTable").toString(),
              "CancelByPos/guest left/emp-1");
    ASSERT_TRUE(await(entry.insertOrderStatusLog("O1", "somethingElse", true)).ok());
    // The last two calls together add one history entry to the six above.
    EXPECT_EQ(countOf("OrderStatusLogTable"), 7);
}

TEST_F(OrderEntryTest, LookUps)
{
    OrderEntryRepository entry(*helper_);
    // Table t1 is listed on two floors. The first match wins, and its number, a JSON number here,
    // comes back as the text "12".
    exec("INSERT INTO table_List (jsonTableData) VALUES (?)",
         {QStringLiteral(R"([{"floorTableList":[{"tableId":"t1","tableNumber":12}]},{"floorTableList":[{"tableId":"t1","tableNumber":"B"}]}])")});
    EXPECT_EQ(await(entry.getTableNumberByTableId("t1")).value(), std::optional<QString>("12"));
    EXPECT_FALSE(await(entry.getTableNumberByTableId("t9")).value().has_value());
    // Stored table data that cannot be parsed is treated like an unknown table: a successful call
    // without a value.
    exec("UPDATE table_List SET jsonTableData = '{not json'");
    EXPECT_FALSE(await(entry.getTableNumberByTableId("t1")).value().has_value());

    EXPECT_TRUE(await(entry.getCustomizationOptionsByUUIDs({})).value().empty());
    exec("INSERT INTO customizationOptionsTable (customizationUuid, sequenceNumber, title) VALUES ('g1', 2, 'b'), "
         "('g1', 1, 'a'), ('g2', 1, 'c'), ('g3', 1, 'd')");
    const DbRows options = await(entry.getCustomizationOptionsByUUIDs({"g1", "g2"})).value();
    ASSERT_EQ(options.size(), 3u);
    // The row with number 2 was inserted first, so having 1 at the front shows that the options
    // are sorted. Group g3 was not asked for, which leaves three of the four rows.
    EXPECT_EQ(options.front().value("sequenceNumber").toInt(), 1);

    exec("INSERT INTO itemTable (uuid, dishPreparationTime) VALUES ('x', 7.5), ('y', NULL)");
    auto preparation = [this](DbRow line) {
        return inJob([line](SqliteConnection& c) { return OrderEntryRepository::lineDishPreparationTime(c, line); }).value();
    };
    // The line has no time of its own, so the item table is asked by uuid and gives 7.5. Once the
    // line carries 3.0, that value wins over the item's.
    DbRow line({{QStringLiteral("itemUuid"), QStringLiteral("x")}});
    EXPECT_EQ(preparation(line), std::optional<double>(7.5));
    line.set("dishPreparationTime", 3.0);
    EXPECT_EQ(preparation(line), std::optional<double>(3.0));
    // An item whose time is NULL gives no value rather than 0, and so does a line without an item
    // uuid.
    EXPECT_FALSE(preparation(DbRow({{QStringLiteral("itemUuid"), QStringLiteral("y")}})).has_value());
    EXPECT_FALSE(preparation(DbRow()).has_value());

    // A tax uuid is looked up trimmed.
    exec("INSERT INTO taxDetails (uuid, taxTitle) VALUES ('gst', 'GST')");
    auto tax = inJob([](SqliteConnection& c) { return OrderEntryRepository::getTaxDetailByUuid(c, " gst "); });
    ASSERT_TRUE(tax.ok() && tax->has_value());
    EXPECT_EQ((*tax)->value("taxTitle").toString(), "GST");
    EXPECT_FALSE(inJob([](SqliteConnection& c) { return OrderEntryRepository::getTaxDetailByUuid(c, "vat"); })->has_value());
}

}  // namespace
}  // namespace tabrune::testing
