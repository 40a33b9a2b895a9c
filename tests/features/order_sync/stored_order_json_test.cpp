// The back office's order JSON built from an order's stored rows.
#include "order_sync_fixture.h"

#include "features/order_sync/stored_order_json.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

class StoredOrderJson : public OrderSyncFixture {
protected:
    // A dine-in order: one live line with a price that included 15 % tax (20.00 = 17.39 + 2.61),
    // one voided line, a tip of 5.75 with tax, a coupon of 2.00 and one cash settlement.
    void dineInOrder()
    {
        currency();
        order("order-1", "Delivered",
              {{"couponDiscountAmount", 2.0}, {"couponCode", "SAVE2"}, {"couponCodeUuid", "coupon-1"},
               {"discountType", "Flat"}, {"discountValue", 2.0}, {"tipAmount", 5.75}, {"tipPercentage", 15.0},
               {"orderSettledDateTime", "1700000000300"}, {"customerName", "Ana"}, {"covers", qint64(2)},
               {"paymentStatus", "Completed"}});
        line("order-1", 1, "L1", 17.39, 2.61, {{"quantity", qint64(2)}, {"itemTotalPrice", "20.00"}});
        line("order-1", 2, "L2", 4.35, 0.65, {{"deleteFlag", "true"}, {"itemTotalPrice", "5.00"}});
        insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", "1700000000300"}, {"settlementSection", "Bill"},
                                       {"settlementType", "Cash"}, {"amount", 23.75}, {"cashIn", 30.0}, {"cashOut", 6.25},
                                       {"orderId", "order-1"}, {"paymentStatus", "Success"}});
        insert("OrderStatusLogTable", {{"orderId", "order-1"}, {"sequenceNumber", qint64(1)}, {"orderStatus", "Delivered"},
                                       {"modifiedAtTimestamp", qint64(1700000000300)}});
    }

    std::optional<Json> build(const QString& id)
    {
        StoredOrderContext context;
        context.currencySymbol = QStringLiteral("$");
        context.serverDeviceId = QStringLiteral("pos-dev-3");
        context.tipEnabled = true;
        context.tipTaxTitle = QStringLiteral("GST");
        auto built = QCoro::waitFor(storedOrderJson(id, context));
        EXPECT_TRUE(built.ok()) << (built.ok() ? std::string() : built.error().message.toStdString());
        return built.ok() ? *built : std::nullopt;
    }
};

const char* kGolden = R"json(GOLDEN)json";

TEST_F(StoredOrderJson, ADineInOrderMatchesTheGoldenDocument)
{
    dineInOrder();
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    const Json& j = *built;
    // The figures that matter, in whole minor units.
    EXPECT_EQ(j["orderSubTotal"], 1739);                 // the voided line adds nothing
    EXPECT_EQ(j["orderTotal"], 1739 + 575 + 261 - 200);  // tip, live tax, coupon; voided tax left out
    EXPECT_EQ(j["orderTaxTotal"], 310);                  // 2.35 on the goods after the coupon, 0.75 in the tip
    EXPECT_EQ(j["tipAmount"], 575);
    EXPECT_EQ(j["couponDiscountAmount"], 200);
    EXPECT_EQ(j["orderTaxes"][0]["taxAmount"].dump(), "326.0");  // voided taxes still listed, as reals
    EXPECT_EQ(j["itemRequestList"][1]["orderItemStatus"], "Deleted");
    EXPECT_EQ(j["itemRequestList"][0]["quantity"].dump(), "2");
    EXPECT_EQ(j["orderBillSettlementList"][0]["amount"], 2375);
    EXPECT_EQ(j["orderBillSettlementList"][0]["deviceId"], "pos-dev-3");
    if (std::string(kGolden) == "GOLDEN")
        ADD_FAILURE() << j.dump(2);
    else
        EXPECT_EQ(j.dump(2), std::string(kGolden));
}

TEST_F(StoredOrderJson, NoOrderOrNoCurrencyBuildsNothing)
{
    order("order-1", "Delivered");
    EXPECT_FALSE(build(QStringLiteral("order-1")).has_value());  // no currency row
    currency();
    EXPECT_FALSE(build(QStringLiteral("missing")).has_value());
    EXPECT_TRUE(build(QStringLiteral("order-1")).has_value());
}

TEST_F(StoredOrderJson, ASubdivisionOfZeroConvertsWithAHundredAndAMissingTipReadsAsZero)
{
    currency(DbValue(qint64(0)));
    order("order-1", "Delivered", {{"tipAmount", DbValue()}});
    line("order-1", 1, "L1", 10.0, 1.5);
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ((*built)["orderSubTotal"], 1000);
    EXPECT_EQ((*built)["tipAmount"], 0);
    EXPECT_EQ((*built)["currencyDetail"]["unitSubdivision"], 0);
}

TEST_F(StoredOrderJson, ALineWhosePriceIsNoNumberFailsTheWholeOrder)
{
    currency();
    order("order-1", "Delivered");
    line("order-1", 1, "L1", 10.0, 1.5);
    line("order-1", 2, "L2", 0.0, 0.0, {{"itemPrice", "ten"}});
    auto built = QCoro::waitFor(storedOrderJson(QStringLiteral("order-1"), StoredOrderContext{}));
    EXPECT_FALSE(built.ok());
}

TEST_F(StoredOrderJson, OptionGroupsNeedTheirDefinitionAndRemovedIngredientsReadAnyStoredForm)
{
    currency();
    order("order-1", "Delivered");
    line("order-1", 1, "L1", 10.0, 0.0, {{"removeItemIngredientList", "[Onion, Garlic]"}, {"miscellaneousItem", "false"}});
    insert("customizationTable", {{"uuid", "grp-1"}, {"title", "Sauce"}});
    insert("ItemCustomizationTable",
           {{"itemId", qint64(1)}, {"optionItems", R"([{"customizationUuid":"grp-1","title":"Mayo","price":0.5,"active":1},)"
                                                   R"({"customizationUuid":"gone","title":"Old"}])"}});
    insert("ItemCustomizationTable", {{"itemId", qint64(1)}, {"optionItems", "{not json"}});
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    const Json& l = (*built)["itemRequestList"][0];
    EXPECT_EQ(l["itemCustomizationIds"], Json::array({"grp-1"}));
    EXPECT_EQ(l["itemCustomizations"][0]["customizationOptions"][0]["title"], "Mayo");
    EXPECT_EQ(l["itemCustomizations"][0]["customizationOptions"][0]["active"], true);
    EXPECT_EQ(l["removeItemIngredientList"], Json::array({"Onion", "Garlic"}));
    EXPECT_EQ(removedIngredientsFromRow(DbValue(R"([" Salt ",""])")), Json::array({"Salt"}));
    EXPECT_EQ(removedIngredientsFromRow(DbValue("null")), Json::array());
}

}  // namespace
