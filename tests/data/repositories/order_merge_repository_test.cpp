// Storing and merging server copies of orders on a real database file.
#include "order_store_fixtures.h"

#include "data/repositories/discount_distribution_repository.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/order_merge_repository.h"
#include "data/repositories/settlement_merge_repository.h"
#include "support/log_capture.h"

namespace tabrune::testing {
namespace {

using data::OrderDeletionRepository;
using data::OrderMergeRepository;
using data::OrderStoreContext;

// Fixture for storing server copies. context() supplies the till and the currency subdivision, and
// rebuild() plays the whole down-sync sequence for tests that need the steps together.
class OrderMergeTest : public OrderStoreTest {
protected:
    // The subdivision is the number of minor units in one major unit: at the default 100 a server
    // price of 2000 is stored as 20.0.
    OrderStoreContext context(qint64 subdivision = 100) { return OrderStoreContext{subdivision, "Till A", "till-1"}; }

    // The down-sync's rebuild: snapshots, cascade delete, then the re-insert with the snapshots.
    data::SocketInsertResult rebuild(const Json& server)
    {
        OrderDeletionRepository deletion(*helper_);
        OrderMergeRepository merge(*helper_);
        const QString localId = QString::fromStdString(server.value("localOrderId", std::string()));
        // Both snapshots have to be read before the cascade, which deletes the rows they are taken
        // from. Read later, the punch times, print flags and coupon would be gone.
        auto print = await(deletion.getLocalItemPrintStateBeforeDelete(localId));
        auto discount = await(deletion.getLocalDiscountBeforeDelete(localId));
        EXPECT_TRUE(print.ok() && discount.ok());
        auto cascade = await(deletion.deleteOrderCascade(localId, orderOf(server), -1));
        EXPECT_TRUE(cascade.ok());
        data::SocketInsertOptions options;
        // The snapshots go back in with the copy. They are the link between the deleted lines and
        // the new ones, which may carry different ids.
        options.savedItemPrintState = *print;
        options.savedLocalDiscount = *discount;
        auto stored = await(merge.insertOrderFromSocket(orderOf(server), context(), options));
        EXPECT_TRUE(stored.ok()) << stored.error().message.toStdString();
        // A failed store is recorded above and gives an empty result, so the calling test goes on
        // to its own checks.
        return stored.ok() ? *stored : data::SocketInsertResult{};
    }
};

TEST_F(OrderMergeTest, RebuildKeepsPunchedPrintStateAndCouponAndSpreadsItAgain)
{
    localOrder("L1", "S1", 5.0);
    const qint64 punched = localLine("L1", "a", "burger", 20.0, 1, "1700", "true");
    Q_UNUSED(punched);
    localLine("L1", "b", "fries", 10.0, 1, "1800", "true");

    // Three ways a line can come back: "a" under its own id, the fries without an id, and a cola
    // that is new here. The prices are in minor units.
    Json lines = Json::array({serverLine("a", "burger", 2000), serverLine(nullptr, "fries", 1000),
                              serverLine("c", "cola", 1000)});
    // The cola brings its own punch time and was not printed, so there is no local state to
    // restore for it.
    lines[2]["orderPunchTimeStamp"] = 1900;
    lines[2]["isKotPrint"] = "false";
    // The capture has to exist before the rebuild, or the debug lines looked for below would be
    // missed.
    const test::LogCapture log;
    const auto stored = rebuild(serverOrder("L1", "S1", lines));
    EXPECT_EQ(stored.localOrderId, QStringLiteral("L1"));
    // Each line's restore is told in the kitchen-state debug line.
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("[KOT-STATE] restore localItemId=a hit=true incomingPunch=0 keptPunch=true -> punchAt=1700 isKotPrint=true")))
        << log.all().toStdString();

    // a: matched by its own id; fries: no id in common, matched by item uuid and index 0.
    EXPECT_EQ(scalar("SELECT punchAt FROM OrderItemTable WHERE localItemId = 'a'").toString(), "1700");
    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = 'a'").toString(), "true");
    EXPECT_EQ(scalar("SELECT punchAt FROM OrderItemTable WHERE itemUuid = 'fries'").toString(), "1800");
    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE itemUuid = 'fries'").toString(), "true");
    // A server punch time wins over none.
    EXPECT_EQ(scalar("SELECT punchAt FROM OrderItemTable WHERE localItemId = 'c'").toString(), "1900");
    // Three and not five: the two old lines were deleted by the cascade and their server versions
    // took their place.
    EXPECT_EQ(countOf("OrderItemTable"), 3);

    // The local coupon survives a server copy without one, and is spread over the lines again.
    EXPECT_DOUBLE_EQ(scalar("SELECT couponDiscountAmount FROM OrderTable WHERE orderId = 'L1'").toDouble(), 5.0);
    EXPECT_EQ(scalar("SELECT couponCode FROM OrderTable WHERE orderId = 'L1'").toString(), "SAVE5");
    // The lines' shares have to add up to the full coupon of 5.0; how it is split between them is
    // not fixed here.
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(itemDiscount) FROM OrderItemTable WHERE orderId = 'L1'").toDouble(), 5.0);
    // Amounts converted from minor units; carried-over values kept when the server has none.
    EXPECT_DOUBLE_EQ(scalar("SELECT itemPrice FROM OrderItemTable WHERE localItemId = 'a'").toDouble(), 20.0);
    EXPECT_EQ(countOf("OrderStatusLogTable"), 2);
    EXPECT_EQ(countOf("OrderTaxTable"), 1);
}

TEST_F(OrderMergeTest, ALineMarkedForTheKitchenAfterTheSnapshotStaysMarked)
{
    // The down-sync reads the lines' kitchen state, then waits; meanwhile a kitchen ticket (the
    // start's resumed one, say) and a display send are stored for line a. The copy stored after
    // that must not make a owed again: the kitchen would get it a second time, unmarked.
    localOrder("L1", "S1");
    localLine("L1", "a", "burger", 20.0, 1, "1700", "");
    localLine("L1", "b", "fries", 10.0, 1, "1800", "");
    OrderDeletionRepository deletion(*helper_);
    // At this moment both lines are punched but not printed, and that is what the snapshot holds.
    auto snapshot = await(deletion.getLocalItemPrintStateBeforeDelete("L1"));
    ASSERT_TRUE(snapshot.ok());
    // From here on the snapshot is out of date for line a. The stored row is the sole place that
    // knows the ticket went out.
    exec(QStringLiteral("UPDATE OrderItemTable SET isKotPrint = 'true', isKotSend = 'true' WHERE localItemId = 'a'"));

    Json lines = Json::array({serverLine("a", "burger", 2000), serverLine("b", "fries", 1000)});
    // The server copy denies both flags as well, so a "true" afterwards can have come from nowhere
    // but the local row.
    for (Json& line : lines)
        line["isKotPrint"] = line["isKotSend"] = "false";
    data::SocketInsertOptions options;
    options.savedItemPrintState = *snapshot;
    OrderMergeRepository merge(*helper_);
    // No cascade runs in this test, so the local rows are still there when the copy is stored and
    // their newer flags can be read.
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(serverOrder("L1", "S1", lines)), context(), options)).ok());

    EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = 'a'").toString(), "true");
    EXPECT_EQ(scalar("SELECT isKotSend FROM OrderItemTable WHERE localItemId = 'a'").toString(), "true");
    EXPECT_EQ(scalar("SELECT punchAt FROM OrderItemTable WHERE localItemId = 'a'").toString(), "1700");
    // b was not sent meanwhile: it stays owed to the kitchen.
    EXPECT_NE(scalar("SELECT IFNULL(isKotPrint, '') FROM OrderItemTable WHERE localItemId = 'b'").toString(), "true");
    EXPECT_EQ(scalar("SELECT punchAt FROM OrderItemTable WHERE localItemId = 'b'").toString(), "1800");
    EXPECT_EQ(countOf("OrderItemTable"), 2);
}

TEST_F(OrderMergeTest, StoringTheSameCopyTwiceReplacesInsteadOfDoubling)
{
    localOrder("L1", "S1");
    OrderMergeRepository merge(*helper_);
    const Json server = serverOrder("L1", "S1", Json::array({serverLine("a", "burger", 2000)}));
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(server), context())).ok());
    // The second store must find the order, lines, taxes and history of the first and replace
    // them. Down-syncs repeat, and each repeat would otherwise add another burger to the bill.
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(server), context())).ok());
    EXPECT_EQ(countOf("OrderTable"), 1);
    EXPECT_EQ(countOf("OrderItemTable"), 1);
    EXPECT_EQ(countOf("ItemTaxTable"), 1);
    EXPECT_EQ(countOf("OrderStatusLogTable"), 2);
    EXPECT_EQ(countOf("OrderTaxTable"), 1);
    // The row was updated, not replaced: its local-only columns stay.
    EXPECT_EQ(scalar("SELECT pointOfSale FROM OrderTable").toString(), "PosApp");
    EXPECT_EQ(scalar("SELECT kdsServedStatus FROM OrderTable").toString(), "served");
    EXPECT_EQ(scalar("SELECT paymentRecord FROM OrderTable").toString(), "rec-1");
    EXPECT_EQ(scalar("SELECT sno FROM OrderTable").toInt(), 12);
    // Values the server copy lacks are carried over from the row that is still present.
    EXPECT_EQ(scalar("SELECT orderRoundOffAmount FROM OrderTable").toInt(), 3);
    EXPECT_EQ(scalar("SELECT splitCount FROM OrderTable").toInt(), 2);
    EXPECT_EQ(scalar("SELECT deliveryProvider FROM OrderTable").toString(), "Wolt");
}

TEST_F(OrderMergeTest, CopyWithoutLocalIdGetsOneAndKeepsTheServerIdBesideIt)
{
    OrderMergeRepository merge(*helper_);
    // The copy comes from elsewhere and has a server id but no local one.
    const Json server = serverOrder(nullptr, "S9", Json::array({serverLine("a", "burger", 2000)}));
    auto first = await(merge.insertOrderFromSocket(orderOf(server), context()));
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->localOrderId.isEmpty());
    // An order stored under an empty id would collect the rows of each later copy without an id,
    // so a new local id has to be made up first.
    EXPECT_EQ(countOf("OrderTable", "orderId = ''"), 0);
    EXPECT_EQ(scalar("SELECT orderId1 FROM OrderTable").toString(), "S9");
    // The lines are filed under the generated id as well, not under the server's S9.
    EXPECT_EQ(scalar("SELECT orderId FROM OrderItemTable").toString(), first->localOrderId);
    // The same copy again lands on the same local order.
    auto second = await(merge.insertOrderFromSocket(orderOf(server), context()));
    ASSERT_TRUE(second.ok());
    // Without a local id in the copy, the order is recognised by the server id stored beside it,
    // and the id generated the first time is used again.
    EXPECT_EQ(second->localOrderId, first->localOrderId);
    EXPECT_EQ(countOf("OrderTable"), 1);
}

TEST_F(OrderMergeTest, LineIdsThatAreNotIdsGetFreshOnes)
{
    struct Case {
        Json id;
        bool kept;
    };
    // Missing, blank and the word "null" in any letter case do not count as ids. A real id is kept
    // exactly as sent: " x1 " keeps its blanks.
    const std::vector<Case> cases = {{Json(), false}, {"", false}, {"   ", false}, {"null", false},
                                     {"NuLL", false}, {" x1 ", true}, {"x2", true}};
    Json lines = Json::array();
    for (const Case& c : cases) {
        // The seven lines share one item, so an id that is empty or shared could not be made up
        // for by the item uuid.
        Json line = serverLine(nullptr, "burger", 100);
        if (!c.id.is_null())
            line["localItemId"] = c.id;
        lines.push_back(line);
    }
    OrderMergeRepository merge(*helper_);
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(serverOrder("L1", "S1", lines)), context())).ok());
    // itemId rises with each insert, so row i belongs to case i.
    const DbRows stored = rows("SELECT localItemId FROM OrderItemTable ORDER BY itemId");
    ASSERT_EQ(stored.size(), cases.size());
    QSet<QString> seen;
    for (size_t i = 0; i < cases.size(); ++i) {
        // A generated id is recognised by its length: 36 characters is a UUID written with hyphens
        // and without braces.
        const QString id = stored[i].value("localItemId").toString();
        if (cases[i].kept)
            EXPECT_EQ(id, QString::fromStdString(cases[i].id.get<std::string>()));
        else
            EXPECT_EQ(id.size(), 36) << i;
        // Two lines sharing an id would later be updated or voided together, so generated and kept
        // ids alike have to be unique.
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
    }
}

TEST_F(OrderMergeTest, AmountsFollowTheStoresSubdivision)
{
    struct Case {
        qint64 subdivision;
        double price;
    };
    // The server price is 1250 minor units throughout: 1250 / 100 = 12.5, 1250 / 1000 = 1.25, 1250
    // / 1 = 1250.0. A subdivision of 0 or below cannot be divided by sensibly, and 100 is used
    // instead, giving 12.5.
    for (const Case& c : {Case{100, 12.5}, Case{1000, 1.25}, Case{0, 12.5}, Case{-5, 12.5}, Case{1, 1250.0}}) {
        // Clearing the lines first leaves one row per round, so the price read below is that of
        // the current case.
        exec("DELETE FROM OrderItemTable");
        OrderMergeRepository merge(*helper_);
        ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(serverOrder("L1", "S1", Json::array({serverLine("a", "x", 1250)}))),
                                                      context(c.subdivision)))
                        .ok());
        EXPECT_DOUBLE_EQ(scalar("SELECT itemPrice FROM OrderItemTable").toDouble(), c.price) << c.subdivision;
    }
    // Absent amounts are 0.0, never null.
    Json bare = serverOrder("L2", "S2", Json::array({Json{{"localItemId", "z"}}}));
    bare.erase("orderTotal");
    OrderMergeRepository merge(*helper_);
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(bare), context())).ok());
    // isReal() fails for NULL, so this checks the stored type: sums over these columns need a
    // number in each row.
    EXPECT_TRUE(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'L2'").isReal());
    EXPECT_TRUE(scalar("SELECT itemPrice FROM OrderItemTable WHERE localItemId = 'z'").isReal());
}

TEST_F(OrderMergeTest, AFailureHalfWayLeavesTheDatabaseUnchanged)
{
    // The local order starts with a coupon, a punched line and a payment, so a partial write would
    // show up in several tables.
    localOrder("L1", "S1", 5.0);
    localLine("L1", "a", "burger", 20.0, 1, "1700", "true");
    exec("INSERT INTO OrderBillSettlement (seqId, createdAt, settlementSection, settlementType, amount, orderId, "
         "paymentStatus) VALUES (1, '111', 'Split', 'Cash', 20.0, 'L1', 'Success')");
    // A line the table refuses, after the order row, history and first line were written.
    exec("CREATE TRIGGER refuse_line BEFORE INSERT ON OrderItemTable WHEN NEW.itemTitle = 'Server boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused line'); END");
    const std::string before = dumpOrderTables();

    // The order of the lines matters: "a" is written first and has to be undone when "b" is
    // refused.
    Json lines = Json::array({serverLine("a", "burger", 2000), serverLine("b", "boom", 100)});
    Json server = serverOrder("L1", "S1", lines);
    server["orderBillSettlementList"] = Json::array({{{"seqId", 2}, {"createdAtTimestamp", 222}, {"settlementSection", "Split"},
                                                      {"settlementType", "Card"}, {"amount", 500}}});
    OrderMergeRepository merge(*helper_);
    auto stored = await(merge.insertOrderFromSocket(orderOf(server), context()));
    EXPECT_FALSE(stored.ok());
    // The database's own message reaches the caller, which shows that the store failed because of
    // the trigger and not for some other reason.
    EXPECT_NE(stored.error().message.indexOf("refused line"), -1);
    EXPECT_EQ(dumpOrderTables(), before);

    // The line-by-line merge is put to the same test. Line b is unknown locally, so the merge has
    // to insert it and runs into the trigger too.
    auto active = await(merge.mergeActiveOrderFromSocket(orderOf(server), {}, context()));
    EXPECT_FALSE(active.ok());
    EXPECT_EQ(dumpOrderTables(), before);
}

TEST_F(OrderMergeTest, DamagedCopiesAreRefusedBeforeAnythingIsWritten)
{
    localOrder("L1", "S1");
    const std::string before = dumpOrderTables();
    struct Case {
        const char* what;
        Json order;
    };
    Json hugeLine = serverOrder("L1", "S1", Json::array({serverLine("a", "x", 100)}));
    // Each of the four copies is sound except for one outsized value: a line price, a total, a
    // quantity or a payment.
    hugeLine["itemRequestList"][0]["itemPrice"] = 1e15;
    Json hugeTotal = serverOrder("L1", "S1", Json::array());
    // The total is sent as text here. Amounts are accepted as text elsewhere, so the size check
    // has to cover that form as well.
    hugeTotal["orderTotal"] = "99999999999999999";
    Json hugeQuantity = serverOrder("L1", "S1", Json::array({serverLine("a", "x", 100)}));
    hugeQuantity["itemRequestList"][0]["quantity"] = 50000000;
    Json hugeSettlement = serverOrder("L1", "S1", Json::array());
    hugeSettlement["orderBillSettlementList"] = Json::array({{{"settlementSection", "Split"}, {"settlementType", "Cash"},
                                                              {"amount", 1e14}}});
    OrderMergeRepository merge(*helper_);
    for (const Case& c : {Case{"line price", hugeLine}, Case{"total", hugeTotal}, Case{"quantity", hugeQuantity},
                          Case{"settlement", hugeSettlement}}) {
        // Both ways in, the full store and the line-by-line merge, have to refuse the copy, or a
        // damaged value could still get in through the other.
        EXPECT_FALSE(await(merge.insertOrderFromSocket(orderOf(c.order), context())).ok()) << c.what;
        EXPECT_FALSE(await(merge.mergeActiveOrderFromSocket(orderOf(c.order), {}, context())).ok()) << c.what;
    }
    // Compared once after the eight refused calls: not even the order row or its history may have
    // been touched.
    EXPECT_EQ(dumpOrderTables(), before);

    // Missing lists and text where numbers belong are stored with the defaults.
    Json sparse = Json{{"localOrderId", "L3"}, {"orderId", "S3"}, {"orderTotal", "abc"}, {"orderType", "TakeAway"},
                       {"orderStatus", "Accepted"}};
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(sparse), context())).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'L3'").toDouble(), 0.0);
}

TEST_F(OrderMergeTest, ActiveMergeLineByLine)
{
    localOrder("L1", "S1");
    // kept: newer locally; older: rewritten; equal: flags only; disc: takes the server's discount.
    localLine("L1", "kept", "x", 10.0, 1, "1700", "true", 1, 5000);
    localLine("L1", "older", "y", 10.0, 1, "1700", "true", 1, 1000);
    localLine("L1", "equal", "z", 10.0, 1, "", "", 1, 2000);
    localLine("L1", "local-only", "w", 10.0, 1, "", "", 0, 1000);
    // The newer line has a discount of its own, which the server's 200 (2.00) must not replace.
    exec("UPDATE OrderItemTable SET itemDiscount = 1.5 WHERE localItemId = 'kept'");

    // One server line for each case: three that exist here, "new", which has to be inserted, and
    // one with an empty id, which cannot be matched and is left out.
    Json lines = Json::array({serverLine("kept", "x", 9900), serverLine("older", "y", 3000), serverLine("equal", "z", 3000),
                              serverLine("new", "n", 700), serverLine("", "skip", 100)});
    lines[0]["itemDiscount"] = 200;  // the local discount stays
    lines[1]["isKotPrint"] = "false";  // a flag once true stays true
    lines[1]["quantity"] = 3;
    lines[2]["isKotSend"] = "true";
    lines[2]["itemDiscount"] = "250";  // taken: the local line has none
    OrderMergeRepository merge(*helper_);
    // The header fields to write are chosen by the caller and passed apart from the copy, so the
    // order's status ends up as Preparing.
    DbValues header({{QStringLiteral("orderStatus"), QStringLiteral("Preparing")}});
    const test::LogCapture log;
    auto result = await(merge.mergeActiveOrderFromSocket(orderOf(serverOrder("L1", "S1", lines)), header, context()));
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    // The merge's debug lines, as the development output reads them.
    EXPECT_TRUE(log.lines().contains(QStringLiteral(
        "[ACTIVE-MERGE] L1: inserted=1 updated=1 settlementsIn=0 itemDiscountsTaken=1 balanceTermsTaken=false")))
        << log.all().toStdString();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[ACTIVE-MERGE] skipped an item with no localItemId (Server skip) on L1")));
    // The counts cover whole lines: "new" was inserted and "older" rewritten. "equal" got a flag
    // and a discount but is not counted as updated; its discount is the one in
    // itemDiscountsTaken=1.
    EXPECT_EQ(result->inserted, 1);
    EXPECT_EQ(result->updated, 1);
    // This is true although no settlement came in (settlementsIn=0), so it must not be read as "a
    // payment was stored".
    EXPECT_TRUE(result->paymentsChanged);

    // The column name is put into the SQL text because a bound parameter can stand for a value but
    // not for a column; the line id is bound.
    auto line = [&](const char* id, const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM OrderItemTable WHERE localItemId = ?").arg(QLatin1String(column)),
                      {QString::fromLatin1(id)});
    };
    // The server's 9900 would have been 99.0. The local line was changed later, so its own price
    // stays.
    EXPECT_DOUBLE_EQ(line("kept", "itemPrice").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(line("kept", "itemDiscount").toDouble(), 1.5);
    // The older line takes the server's values, 3000 / 100 = 30.0 and quantity 3, but keeps its
    // kitchen state: the print flag stays true against the server's "false", and the punch time
    // the server did not send is kept.
    EXPECT_DOUBLE_EQ(line("older", "itemPrice").toDouble(), 30.0);
    EXPECT_EQ(line("older", "quantity").toInt(), 3);
    EXPECT_EQ(line("older", "isKotPrint").toString(), "true");
    EXPECT_EQ(line("older", "punchAt").toString(), "1700");
    // The rewritten line also takes over the server's time, so the same copy coming again is a tie
    // and does not rewrite it.
    EXPECT_EQ(line("older", "modifiedAt").toString(), "2000");
    // On a tie the price is left alone, 10.0 against the server's 30.0. What gets through is the
    // send flag and, as the line had no discount, the 250 sent as text, which becomes 2.5.
    EXPECT_DOUBLE_EQ(line("equal", "itemPrice").toDouble(), 10.0);
    EXPECT_EQ(line("equal", "isKotSend").toString(), "true");
    EXPECT_EQ(line("equal", "isKotPrint").toString(), "false");
    EXPECT_DOUBLE_EQ(line("equal", "itemDiscount").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(line("new", "itemPrice").toDouble(), 7.0);
    // A line the server does not know stays. The merge adds and updates but does not delete local
    // lines that are missing from the copy.
    EXPECT_EQ(countOf("OrderItemTable", "localItemId = 'local-only'"), 1);
    EXPECT_EQ(countOf("OrderItemTable", "itemUuid = 'skip'"), 0);
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable").toString(), "Preparing");

    // No local id: nothing happens.
    auto none = await(merge.mergeActiveOrderFromSocket(orderOf(serverOrder(nullptr, "S1", lines)), {}, context()));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->inserted + none->updated, 0);
}

// A line voided here that the server still has live: a copy from before the void leaves it
// voided with its void ticket still to print; a copy changed after the void wins, as for any line.
TEST_F(OrderMergeTest, ActiveMergeOfALineVoidedHere)
{
    struct Case {
        qint64 serverTime;
        const char* deleteFlag;
        const char* isKotPrint;
        int updated;
    };
    // The void is stamped 2500. A copy from 2000 is older, so the void stands and nothing is
    // updated. One from 3000 is newer, so the line is live again with the server's print flag and
    // quantity.
    const Case cases[] = {{2000, "true", "false", 0}, {2000 + 1000, "false", "true", 1}};
    for (const Case& c : cases) {
        // Each case starts from an order that has not been merged yet; otherwise the second would
        // meet the first one's result.
        exec("DELETE FROM OrderItemTable");
        exec("DELETE FROM OrderTable");
        localOrder("L1", "S1");
        localLine("L1", "v", "x", 10.0, 1, "1700", "true", 1, 2500);
        // Voiding sets the print flag back to false, which means that the void ticket is still
        // owed to the kitchen.
        exec("UPDATE OrderItemTable SET deleteFlag = 'true', isKotPrint = 'false' WHERE localItemId = 'v'");
        Json lines = Json::array({serverLine("v", "x", 1000, 2)});
        lines[0]["modifiedAtTimestamp"] = c.serverTime;
        // The server's flags speak of the original ticket. Normally a true flag carries over, but
        // on a line voided here it would make the void look printed, and the kitchen would go on
        // cooking.
        lines[0]["isKotPrint"] = "true";
        lines[0]["isKotSend"] = "true";
        lines[0]["deleteFlag"] = "false";
        OrderMergeRepository merge(*helper_);
        auto result = await(merge.mergeActiveOrderFromSocket(orderOf(serverOrder("L1", "S1", lines)), {}, context()));
        ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
        // Names the server time in the failure messages that follow, so that it is clear which of
        // the two cases broke.
        SCOPED_TRACE(c.serverTime);
        EXPECT_EQ(result->updated, c.updated);
        EXPECT_EQ(scalar("SELECT deleteFlag FROM OrderItemTable WHERE localItemId = 'v'").toString(), c.deleteFlag);
        EXPECT_EQ(scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = 'v'").toString(), c.isKotPrint);
        // The server copy says 2, so a quantity of 1 shows that the rest of the line was left
        // alone as well.
        EXPECT_EQ(scalar("SELECT quantity FROM OrderItemTable WHERE localItemId = 'v'").toInt(), c.updated ? 2 : 1);
    }
}

// "Ahead" means that the local order holds work the server copy does not have yet, so that
// replacing it would lose something.
TEST_F(OrderMergeTest, LocalCopyAheadAndLanPendingLines)
{
    localOrder("L1", "S1");
    localLine("L1", "a", "x", 10.0, 1, "", "", 1, 2000);
    OrderMergeRepository merge(*helper_);
    const auto server = orderOf(serverOrder("L1", "S1", Json::array({serverLine("a", "x", 1000)})));
    // The line is on both sides with the same time, so there is nothing to protect.
    EXPECT_FALSE(*await(merge.localOrderAheadOf("L1", server)));
    localLine("L1", "b", "y", 10.0, 1, "", "", 5, 1000);  // placed, lacking on the server: not ahead
    EXPECT_FALSE(*await(merge.localOrderAheadOf("L1", server)));
    // Marking b as pending changes the answer: it has gone to another till but is not confirmed by
    // the server. The blank id in the list is skipped without an error.
    ASSERT_TRUE(await(merge.markItemsLanPending("L1", {"b", ""})).ok());
    EXPECT_TRUE(*await(merge.localOrderAheadOf("L1", server)));
    // The confirmation clears the mark, so b no longer counts as work the server lacks.
    ASSERT_TRUE(await(merge.confirmItemsOnServer("L1", {"b"})).ok());
    EXPECT_EQ(scalar("SELECT lanPending FROM OrderItemTable WHERE localItemId = 'b'").toInt(), 0);
    // A line that was never placed counts without any mark, since it exists nowhere but on this
    // till.
    localLine("L1", "c", "z", 10.0, 1, "", "", 0, 1000);  // never placed
    EXPECT_TRUE(*await(merge.localOrderAheadOf("L1", server)));
    // A blank order id is answered with false, as is a blank or unknown one in the row check
    // below.
    EXPECT_FALSE(*await(merge.localOrderAheadOf("", server)));
    EXPECT_TRUE(*await(merge.orderRowExists("L1")));
    EXPECT_FALSE(*await(merge.orderRowExists("")));
    EXPECT_FALSE(*await(merge.orderRowExists("nope")));
}

TEST_F(OrderMergeTest, InsertOnlyOrderItemsWritesLocalIdsAndFailsPlainly)
{
    localOrder("L1", "S1");
    localLine("L1", "a", "x", 10.0);
    OrderMergeRepository merge(*helper_);
    data::OrderMergeCallbacks hooks;
    QStringList messages;
    QStringList uploads;
    hooks.showMessage = [&](const QString& m) { messages << m; };
    // The lambda is a coroutine, and its captures live in the lambda object, not in the task.
    // hooks therefore has to outlive the awaited call, as it does here.
    hooks.reupload = [&](QString id) -> QCoro::Task<bool> {
        uploads << id;
        co_return true;
    };
    // Line a is already stored locally and m1 is not, so just m1 should be added.
    Json server = serverOrder("L1", "S1", Json::array({serverLine("a", "x", 1000), serverLine("m1", "y", 500)}));
    server["orderSyncedDateTimestamp"] = 4242;
    ASSERT_TRUE(await(merge.insertOnlyOrderItems(orderOf(server), context(), {}, hooks)).ok());
    EXPECT_EQ(countOf("OrderItemTable", "localItemId = 'm1'"), 1);
    // The existing line is neither doubled nor replaced.
    EXPECT_EQ(countOf("OrderItemTable", "localItemId = 'a'"), 1);
    EXPECT_EQ(countOf("ItemTaxTable", "localItemId = 'm1'"), 1);
    // The sync time is taken from the copy. The order is then sent up again once, under its local
    // id, as the upload list shows.
    EXPECT_EQ(scalar("SELECT orderSyncedAtTimestamp FROM OrderTable").toString(), "4242");
    EXPECT_EQ(uploads, QStringList{"L1"});

    exec("CREATE TRIGGER refuse_line BEFORE INSERT ON OrderItemTable WHEN NEW.itemTitle = 'Server boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused line'); END");
    const std::string before = dumpOrderTables();
    // m2 could be stored without trouble, m3 is refused by the trigger. m2 must not stay behind
    // alone, and the sync time 9999 must not stick, or the order would look up to date while a
    // line is missing.
    Json failing = serverOrder("L1", "S1", Json::array({serverLine("m2", "y", 500), serverLine("m3", "boom", 500)}));
    failing["orderSyncedDateTimestamp"] = 9999;
    EXPECT_FALSE(await(merge.insertOnlyOrderItems(orderOf(failing), context(), {}, hooks)).ok());
    EXPECT_EQ(dumpOrderTables(), before);
    // One message over both calls: the successful one says nothing to the user, the failed one
    // speaks once and on a single line.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith("❌ Failed to insert missing items: "));
    EXPECT_FALSE(messages.front().contains('\n'));
    // Still one upload, from the first call. After a failure there is nothing new to send.
    EXPECT_EQ(uploads.size(), 1);
}

TEST_F(OrderMergeTest, HomeDeliveryAddressGoesToTheHookAndRevisionRises)
{
    OrderMergeRepository merge(*helper_);
    Json server = serverOrder("L5", "S5", Json::array({serverLine("a", "x", 100)}));
    server["orderType"] = "HomeDelivery";
    server["deliveryAddressDetail"] = {{"uuid", "ad-1"}, {"addressLine1", "1 Main St"}, {"pinCode", "1010"}};
    // One payment comes with the copy, so that storing it has to move the settlement revision.
    server["orderBillSettlementList"] = Json::array({{{"seqId", 1}, {"settlementSection", "Split"},
                                                      {"settlementType", "Cash"}, {"amount", 100}}});
    data::OrderMergeCallbacks hooks;
    QStringList saved;
    // The hook gets both ids, local first, because the address is kept outside the order row and
    // may later be looked up by either.
    hooks.saveDeliveryAddress = [&](const QString& local, const QString& serverId,
                                    const records::order::AddressDetail& address) {
        saved << local + "|" + serverId + "|" + address.addressLine1.value_or(QString());
    };
    // The revision is reached through a static call and shared by the whole process, so tests that
    // ran earlier may have raised it. It is compared with its value before the store, not with a
    // fixed number.
    const int revision = data::SettlementMergeRepository::settlementsRevision().get();
    ASSERT_TRUE(await(merge.insertOrderFromSocket(orderOf(server), context(), {}, hooks)).ok());
    EXPECT_EQ(saved, QStringList{"L5|S5|1 Main St"});
    EXPECT_EQ(data::SettlementMergeRepository::settlementsRevision().get(), revision + 1);
    EXPECT_EQ(scalar("SELECT customerAddressUuid FROM OrderTable").toString(), "ad-1");
}

TEST_F(OrderMergeTest, TimestampsAndDeliveryAddressLink)
{
    localOrder("L1", "S1");
    // An empty creation time is filled in with the same moment as the new modification time, which
    // is why the two are equal below.
    exec("UPDATE OrderTable SET createdAt = ''");
    OrderMergeRepository merge(*helper_);
    await(merge.updateOrderTimestamps("L1"));
    EXPECT_EQ(scalar("SELECT createdAt FROM OrderTable").toString(), scalar("SELECT modifiedAt FROM OrderTable").toString());
    EXPECT_NE(scalar("SELECT modifiedAt FROM OrderTable").toString(), "1000");
    // A creation time that is present is left alone; from then on the call moves only modifiedAt.
    exec("UPDATE OrderTable SET createdAt = '5'");
    await(merge.updateOrderTimestamps("L1"));
    EXPECT_EQ(scalar("SELECT createdAt FROM OrderTable").toString(), "5");
    // An unknown order must simply pass without a row to update.
    await(merge.updateOrderTimestamps("missing"));

    exec("INSERT INTO OrderDeliveryAddress (orderId, address, createdAt) VALUES ('L1', 'x', '1')");
    // The server id is trimmed before it is stored beside the local one, so that later comparisons
    // with a clean id match.
    await(merge.linkOrderDeliveryAddressServerId("L1", "  S77 "));
    EXPECT_EQ(scalar("SELECT serverOrderId FROM OrderDeliveryAddress").toString(), "S77");
}

}  // namespace
}  // namespace tabrune::testing
