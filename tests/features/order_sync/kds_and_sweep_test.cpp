// The kitchen display document and the sweep of orders that were never placed.
#include "order_sync_fixture.h"

#include "features/kitchen_ticket/kds_order_json.h"
#include "features/order_sync/never_placed_sweep.h"

using namespace tabrune;
using namespace tabrune::order_sync;
using namespace tabrune::kitchen;

namespace {

class KdsOrderJson : public OrderSyncFixture {
protected:
    KdsDocument build(const QString& id)
    {
        KdsContext context;
        context.currentTableTitle = QStringLiteral("T4");
        auto doc = QCoro::waitFor(kdsOrderJson(id, context));
        EXPECT_TRUE(doc.ok()) << (doc.ok() ? std::string() : doc.error().message.toStdString());
        return doc.ok() ? *doc : KdsDocument{};
    }

    static QStringList titles(const KdsDocument& doc)
    {
        QStringList out;
        for (const Json& l : doc.order["itemRequestList"])
            out << QString::fromStdString(l["title"].get<std::string>());
        return out;
    }
};

TEST_F(KdsOrderJson, NewLinesInCourseOrderAreMarkedOnlyAfterTheDisplayAccepted)
{
    insert("MenuStructure", {{"uuid", "course-1"}, {"title", "Starters"}, {"sortOrder", qint64(1)}});
    insert("MenuStructure", {{"uuid", "course-2"}, {"title", "Mains"}, {"sortOrder", qint64(2)}});
    insert("itemTable", {{"uuid", "item-A"}, {"courseUuid", "course-2"}, {"condimentList", "[Salt, Pepper]"},
                         {"dishPreparationTime", 15.0}});
    insert("itemTable", {{"uuid", "item-C"}, {"courseUuid", "course-1"}, {"dishPreparationTime", 20.0}});
    order("order-1", "Ordered");
    line("order-1", 1, "A", 10, 0);
    line("order-1", 2, "B", 5, 0);
    line("order-1", 3, "C", 7, 0, {{"dishPreparationTime", 4.0}});
    line("order-1", 4, "S", 3, 0, {{"isKotSend", "true"}});  // sent before

    const KdsDocument first = build(QStringLiteral("order-1"));
    EXPECT_EQ(titles(first), (QStringList{"Dish C", "Dish A", "Dish B"}));  // course 1, course 2, no course
    EXPECT_EQ(first.order["tableTitle"], "T4");
    EXPECT_EQ(first.order["itemRequestList"][1]["itemCondiments"], Json::array({"Salt", "Pepper"}));
    // The preparation time: the line's own, else its item's, else none.
    EXPECT_EQ(first.order["itemRequestList"][0]["dishPreparationTime"], 4.0);
    EXPECT_EQ(first.order["itemRequestList"][1]["dishPreparationTime"], 15.0);
    EXPECT_TRUE(first.order["itemRequestList"][2]["dishPreparationTime"].is_null());
    EXPECT_DOUBLE_EQ(first.order["orderSubTotal"].get<double>(), 22.0);
    // A send that failed: building again gives the same lines.
    EXPECT_EQ(titles(build(QStringLiteral("order-1"))), titles(first));
    ASSERT_TRUE(QCoro::waitFor(markKdsSent(first.linesToMark)).ok());
    EXPECT_TRUE(build(QStringLiteral("order-1")).isEmpty());

    // A sent line that is voided goes again, in every document, and is never marked.
    exec(QStringLiteral("UPDATE OrderItemTable SET deleteFlag = 'true' WHERE localItemId = 'A'"));
    const KdsDocument voided = build(QStringLiteral("order-1"));
    EXPECT_EQ(titles(voided), QStringList{QStringLiteral("Dish A")});
    EXPECT_TRUE(voided.linesToMark.isEmpty());
    // The display hears of the void, but a voided line adds nothing to the subtotal.
    EXPECT_EQ(voided.order["orderSubTotal"].dump(), "0.0");
}

// The subtotal is the order's one totals rule over the document's lines: each line in whole
// cents, so ten and twenty cents make thirty, not a binary neighbour of it.
TEST_F(KdsOrderJson, TheSubtotalAddsTheLinesInWholeCents)
{
    order("order-3", "Ordered");
    line("order-3", 1, "A", 0.1, 0);
    line("order-3", 2, "B", 0.2, 0);
    EXPECT_EQ(build(QStringLiteral("order-3")).order["orderSubTotal"].dump(), "0.3");
}

TEST_F(KdsOrderJson, NoOrderGivesNothingAndATakeawayHasNoTableTitle)
{
    EXPECT_TRUE(build(QStringLiteral("missing")).isEmpty());
    order("order-2", "Ordered", {{"orderType", "TakeAway"}});
    line("order-2", 1, "A", 10, 0);
    const KdsDocument doc = build(QStringLiteral("order-2"));
    EXPECT_EQ(doc.order["tableTitle"], "");
    EXPECT_EQ(doc.order["tokenNumber"], "");
    EXPECT_EQ(doc.order["orderSettledDateTimestamp"], 0);
}

class NeverPlacedSweep : public OrderSyncFixture {};

TEST_F(NeverPlacedSweep, RemovesOnlyOrdersNobodyPlacedOrPaid)
{
    order("unplaced", "Ordered");
    line("unplaced", 1, "U1", 5, 1, {{"punchAt", "0"}});
    order("empty", "Ordered");
    order("placed", "Ordered");
    line("placed", 2, "P1", 5, 0);
    order("voidedPlaced", "Ordered");
    line("voidedPlaced", 3, "V1", 5, 0, {{"deleteFlag", "true"}});
    order("paid", "Ordered");
    insert("OrderBillSettlement", {{"orderId", "paid"}, {"amount", 1.0}, {"createdAt", "1"}});
    order("known", "Ordered", {{"orderId1", "srv-1"}});
    order("settled", "Delivered");
    order("noStatus", "");
    EXPECT_EQ(QCoro::waitFor(NeverPlacedOrderSweep::run()), 2);
    const auto left = rows(QStringLiteral("SELECT orderId FROM OrderTable ORDER BY orderId"));
    QStringList ids;
    for (const auto& r : left)
        ids << r.value("orderId").toString();
    EXPECT_EQ(ids, (QStringList{"known", "noStatus", "paid", "placed", "settled", "voidedPlaced"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ItemTaxTable WHERE localItemId = 'U1'").toInt(), 0);
}

}  // namespace
