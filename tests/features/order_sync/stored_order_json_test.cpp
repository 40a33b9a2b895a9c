// The back office's order JSON built from an order's stored rows.
#include "order_sync_fixture.h"

#include "data/repositories/db_jobs.h"
#include "features/order_sync/stored_order_json.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

// Shared base for the tests here: each one writes rows through the inherited insert helpers,
// builds the document through build() or storedOrderJson(), and compares it with fixed figures.
// The values passed in braces to order() and line() lie over the helpers' own defaults, which is
// why the expected documents hold fields that no test sets, such as posOrderId "12" or tableId
// "table-9".
class StoredOrderJson : public OrderSyncFixture {
protected:
    // A dine-in order: one live line with a price that included 15 % tax (20.00 = 17.39 + 2.61),
    // one voided line, a tip of 5.75 with tax, a coupon of 2.00 and one cash settlement.
    void dineInOrder()
    {
        // The currency row is a precondition of every successful build: without it
        // storedOrderJson() yields no document at all, as NoOrderOrNoCurrencyBuildsNothing shows.
        currency();
        // Amounts are stored as decimals and leave as cents (couponDiscountAmount 2.0 becomes 200,
        // tipAmount 5.75 becomes 575), while discountValue and tipPercentage stay the real numbers
        // 2.0 and 15.0. The settling time is stored as text and leaves as a number under
        // orderSettledDateTimestamp.
        order("order-1", "Delivered",
              {{"couponDiscountAmount", 2.0}, {"couponCode", "SAVE2"}, {"couponCodeUuid", "coupon-1"},
               {"discountType", "Flat"}, {"discountValue", 2.0}, {"tipAmount", 5.75}, {"tipPercentage", 15.0},
               {"orderSettledDateTime", "1700000000300"}, {"customerName", "Ana"}, {"covers", qint64(2)},
               {"paymentStatus", "Completed"}});
        // 17.39 is the price of the whole line before tax, not of one portion: with a quantity of
        // 2 the subtotal is still 1739. itemTotalPrice is stored as text and must come out as the
        // number 2000.
        line("order-1", 1, "L1", 17.39, 2.61, {{"quantity", qint64(2)}, {"itemTotalPrice", "20.00"}});
        // The flag is the text "true", not a boolean. It turns the line's orderItemStatus into
        // "Deleted" and keeps 4.35 and 0.65 out of the subtotal and the total, yet the line itself
        // stays in itemRequestList.
        line("order-1", 2, "L2", 4.35, 0.65, {{"deleteFlag", "true"}, {"itemTotalPrice", "5.00"}});
        // The amount is what the customer handed over less the change, 30.00 - 6.25 = 23.75, and
        // equals the order total of 2375 cents. The row names no device on purpose, so that the
        // document has to take the one from the context.
        insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", "1700000000300"}, {"settlementSection", "Remainder"},
                                       {"settlementType", "Cash"}, {"amount", 23.75}, {"cashIn", 30.0}, {"cashOut", 6.25},
                                       {"orderId", "order-1"}, {"paymentStatus", "Success"}});
        // One log row gives one entry in orderStatusLogs; its time is already an integer here,
        // unlike the text times of the order and the settlement.
        insert("OrderStatusLogTable", {{"orderId", "order-1"}, {"sequenceNumber", qint64(1)}, {"orderStatus", "Delivered"},
                                       {"modifiedAtTimestamp", qint64(1700000000300)}});
    }

    // Separates two outcomes that look alike to the caller. A failed build marks the test as
    // failed with the error's message, while a build that succeeds without a document passes
    // quietly as nullopt. A test that expects a failure must therefore call storedOrderJson()
    // itself, as ALineWhosePriceIsNoNumberFailsTheWholeOrder does.
    std::optional<Json> build(const QString& id)
    {
        StoredOrderContext context;
        context.currencySymbol = QStringLiteral("$");
        // Stands in for the device of a settlement row that stores none. A row with its own
        // deviceId keeps it, as "till-B" does in the larger order further down.
        context.serverDeviceId = QStringLiteral("pos-dev-3");
        // These two surface in the document as "tip": true and "tipTaxTitle": "GST"; changing
        // either one breaks both golden documents.
        context.tipEnabled = true;
        context.tipTaxTitle = QStringLiteral("GST");
        // storedOrderJson() is a coroutine task, so waitFor runs the event loop until it has
        // finished and the test can go on with a plain value.
        auto built = QCoro::waitFor(storedOrderJson(id, context));
        EXPECT_TRUE(built.ok()) << (built.ok() ? std::string() : built.error().message.toStdString());
        return built.ok() ? *built : std::nullopt;
    }
};

// Keys in the order the back office reads them; every amount in whole cents.
const char* kGolden = R"json({
  "mobileNumber": "",
  "tokenNumber": "",
  "localOrderId": "order-1",
  "posOrderId": "12",
  "orderId": null,
  "fyInvoiceNumber": null,
  "orderSyncedDateTimestamp": 0,
  "createdAtTimestamp": 1700000000000,
  "modifiedAtTimestamp": 1700000000200,
  "currencyDetail": {
    "uuid": "cur-1",
    "currencyTitle": "Dollar",
    "currencySubUnitTitle": "Cent",
    "unitSubdivision": 100,
    "currencyCode": "NZD",
    "currencySymbol": "$",
    "roundOffFactor": 0.1
  },
  "tableId": "table-9",
  "tableDetail": {
    "parentUuid": "",
    "parentTitle": ""
  },
  "orderType": "DineIn",
  "deliveryProvider": "",
  "orderStatus": "Delivered",
  "pointOfSell": "PosApp",
  "orderStatusLogs": [
    {
      "sequenceNumber": 1,
      "orderStatus": "Delivered",
      "modifiedAtTimestamp": 1700000000300
    }
  ],
  "tabName": "Ana",
  "covers": 2,
  "specialInstruction": "",
  "tableInstruction": "",
  "orderSubTotal": 1739,
  "orderTaxes": [
    {
      "taxId": "tax-gst",
      "taxTitle": "GST",
      "taxDescription": "Goods and services",
      "taxPercentage": 15.0,
      "taxAmount": 326.0,
      "taxDiscountAmount": 0.0,
      "itemId": 1
    }
  ],
  "orderTaxTotal": 310,
  "orderTaxDiscountAmount": null,
  "couponCodeId": "coupon-1",
  "couponCode": "SAVE2",
  "discountType": "Flat",
  "discountValue": 2.0,
  "couponDiscountAmount": 200,
  "orderRoundOffAmount": null,
  "orderTotal": 2375,
  "complementary": false,
  "complementaryHeadNote": null,
  "orderSettledDateTimestamp": 1700000000300,
  "orderBillSettlementList": [
    {
      "seqId": 1,
      "createdAtTimestamp": 1700000000300,
      "settlementSection": "Remainder",
      "settlementType": "Cash",
      "amount": 2375,
      "paymentTransactionId": "",
      "accountId": "",
      "accountTransactionId": "",
      "complementaryHead": "",
      "complementaryNote": "",
      "orderId": "order-1",
      "paymentStatus": "Success",
      "localOrderItemIds": [],
      "localOrderItemQuantities": [],
      "cashIn": 3000,
      "cashOut": 625,
      "deviceId": "pos-dev-3",
      "employeeUuid": "",
      "accountDiscountAmount": null
    }
  ],
  "splitCount": 0,
  "orderBillPrintCount": null,
  "orderRejectionCancellationNote": null,
  "paymentStatus": "Completed",
  "itemRequestList": [
    {
      "createdAtTimestamp": 1700000000000,
      "modifiedAtTimestamp": 1700000000100,
      "orderPunchTimeStamp": 1700000000500,
      "orderCreatedByUserUuid": "",
      "itemId": "item-L1",
      "localItemId": "L1",
      "itemDetail": {
        "parentUuid": null,
        "parentTitle": "Dish L1"
      },
      "parentCategoryId": null,
      "parentCategoryDetail": {
        "parentUuid": "",
        "parentTitle": "Mains"
      },
      "subCategoryId": null,
      "subCategoryDetail": {
        "parentUuid": "",
        "parentTitle": null
      },
      "orderItemStatus": "Pending",
      "quantity": 2,
      "pack": false,
      "itemType": "Recipe",
      "title": "Dish L1",
      "description": "",
      "vegNonVeg": null,
      "imageSize": "NONE",
      "itemImageUrl": "",
      "itemImageUrls": [],
      "sticker": "",
      "offerApplicable": false,
      "itemSpecialInstruction": "",
      "itemPrice": 1739,
      "maximumRetailPrice": "",
      "itemSurchargeAmount": 0,
      "itemDiscount": 0,
      "taxes": [
        {
          "taxId": "tax-gst",
          "taxTitle": "GST",
          "taxDescription": "Goods and services",
          "taxPercentage": 15.0,
          "taxAmount": 261,
          "taxDiscountAmount": 0
        }
      ],
      "itemTotalTax": 261,
      "itemTaxDiscount": 0,
      "itemTotalPrice": 2000,
      "removeItemIngredientList": [],
      "itemCustomizationIds": [],
      "itemCustomizations": [],
      "aggregateTaxPercentage": 0.0,
      "itemServeType": "",
      "printerId": "",
      "isKotSend": "false",
      "isKotPrint": "false",
      "itemBumped": "false",
      "deleteFlag": "false",
      "miscellaneousItem": false
    },
    {
      "createdAtTimestamp": 1700000000000,
      "modifiedAtTimestamp": 1700000000100,
      "orderPunchTimeStamp": 1700000000500,
      "orderCreatedByUserUuid": "",
      "itemId": "item-L2",
      "localItemId": "L2",
      "itemDetail": {
        "parentUuid": null,
        "parentTitle": "Dish L2"
      },
      "parentCategoryId": null,
      "parentCategoryDetail": {
        "parentUuid": "",
        "parentTitle": "Mains"
      },
      "subCategoryId": null,
      "subCategoryDetail": {
        "parentUuid": "",
        "parentTitle": null
      },
      "orderItemStatus": "Deleted",
      "quantity": 1,
      "pack": false,
      "itemType": "Recipe",
      "title": "Dish L2",
      "description": "",
      "vegNonVeg": null,
      "imageSize": "NONE",
      "itemImageUrl": "",
      "itemImageUrls": [],
      "sticker": "",
      "offerApplicable": false,
      "itemSpecialInstruction": "",
      "itemPrice": 435,
      "maximumRetailPrice": "",
      "itemSurchargeAmount": 0,
      "itemDiscount": 0,
      "taxes": [
        {
          "taxId": "tax-gst",
          "taxTitle": "GST",
          "taxDescription": "Goods and services",
          "taxPercentage": 15.0,
          "taxAmount": 65,
          "taxDiscountAmount": 0
        }
      ],
      "itemTotalTax": 65,
      "itemTaxDiscount": 0,
      "itemTotalPrice": 500,
      "removeItemIngredientList": [],
      "itemCustomizationIds": [],
      "itemCustomizations": [],
      "aggregateTaxPercentage": 0.0,
      "itemServeType": "",
      "printerId": "",
      "isKotSend": "false",
      "isKotPrint": "false",
      "itemBumped": "false",
      "deleteFlag": "true",
      "miscellaneousItem": false
    }
  ],
  "schedule": false,
  "tipAmount": 575,
  "tip": true,
  "tipTaxTitle": "GST",
  "tipPercentage": 15.0,
  "scheduleDateTimestamp": 0,
  "orderSettleByEmployeeUuid": "emp-7",
  "orderSurchargeAmount": 0,
  "customerDetail": null,
  "deliveryAddressDetail": null
})json";

// The single figures are checked before the whole text, so that a wrong amount is reported under
// its own key and not just as a difference somewhere in a long document. A deliberate change to
// the document has to be made in kGolden as well as in these figures.
TEST_F(StoredOrderJson, ADineInOrderMatchesTheGoldenDocument)
{
    dineInOrder();
    const auto built = build(QStringLiteral("order-1"));
    // This has to be an ASSERT: dereferencing an empty optional on the next line would be
    // undefined behaviour, and an EXPECT would let the test run on into it.
    ASSERT_TRUE(built.has_value());
    const Json& j = *built;
    // The figures that matter, in whole minor units.
    EXPECT_EQ(j["orderSubTotal"], 1739);                 // the voided line adds nothing
    // Worked through: 1739 + 575 + 261 - 200 = 2375. The 65 cents of tax on the voided line would
    // make it 2440 if they slipped in.
    EXPECT_EQ(j["orderTotal"], 1739 + 575 + 261 - 200);  // tip, live tax, coupon; voided tax left out
    // The goods with tax are 20.00, less the coupon 18.00, and 15/115 of that is 2.35. The tip of
    // 5.75 includes its tax in the same way, 15/115 of it being 0.75. Together they make 3.10,
    // which is less than the 326 in orderTaxes, since that list takes neither the coupon nor the
    // void into account.
    EXPECT_EQ(j["orderTaxTotal"], 310);                  // 2.35 on the goods after the coupon, 0.75 in the tip
    EXPECT_EQ(j["tipAmount"], 575);
    EXPECT_EQ(j["couponDiscountAmount"], 200);
    // Compared as text because the JSON library holds 326 and 326.0 to be equal, so a plain
    // comparison would miss a change of number type. The value is 261 + 65, with one entry for the
    // tax however many lines carry it.
    EXPECT_EQ(j["orderTaxes"][0]["taxAmount"].dump(), "326.0");  // voided taxes still listed, as reals
    EXPECT_EQ(j["itemRequestList"][1]["orderItemStatus"], "Deleted");
    // The text again pins the type: a whole number here, whereas the open order's document writes
    // the same quantity as "2.0".
    EXPECT_EQ(j["itemRequestList"][0]["quantity"].dump(), "2");
    EXPECT_EQ(j["orderBillSettlementList"][0]["amount"], 2375);
    EXPECT_EQ(j["orderBillSettlementList"][0]["deviceId"], "pos-dev-3");
    // Comparing the dumped text also pins the order of the keys, the nulls and the difference
    // between whole and real numbers. The argument 2 is the indent and must match the two spaces
    // used in kGolden.
    EXPECT_EQ(j.dump(2), std::string(kGolden));
}

// Absence is not an error: build() also checks that each of these calls succeeded, so a missing
// order and a missing currency both have to come back as success without a document.
TEST_F(StoredOrderJson, NoOrderOrNoCurrencyBuildsNothing)
{
    order("order-1", "Delivered");
    EXPECT_FALSE(build(QStringLiteral("order-1")).has_value());  // no currency row
    // Adding the currency now, with the order left as it was, shows that the row was the one thing
    // the first build lacked. It also means the next check can only come out empty because of the
    // unknown order id.
    currency();
    EXPECT_FALSE(build(QStringLiteral("missing")).has_value());
    // The order has no lines, settlements or log rows, so this also shows that an order without
    // any of them still gives a document.
    EXPECT_TRUE(build(QStringLiteral("order-1")).has_value());
}

// Guards the conversion to minor units against a stored subdivision of 0, which would otherwise
// turn every amount into 0. The fallback is used for the arithmetic alone, and the stored 0 is
// still what the document reports.
TEST_F(StoredOrderJson, ASubdivisionOfZeroConvertsWithAHundredAndAMissingTipReadsAsZero)
{
    currency(DbValue(qint64(0)));
    // A default-constructed DbValue puts a null in the column, which is a different case from a
    // stored 0.0.
    order("order-1", "Delivered", {{"tipAmount", DbValue()}});
    line("order-1", 1, "L1", 10.0, 1.5);
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    // 10.00 × 100 = 1000; multiplied by the stored subdivision it would be 0.
    EXPECT_EQ((*built)["orderSubTotal"], 1000);
    EXPECT_EQ((*built)["tipAmount"], 0);
    // The currency's own row is passed on unchanged, so the fallback of 100 must not leak into
    // currencyDetail.
    EXPECT_EQ((*built)["currencyDetail"]["unitSubdivision"], 0);
}

// One unreadable price has to stop the whole order. Leaving the line out, or counting it as 0,
// would send a document whose total looks valid but does not match what was sold.
TEST_F(StoredOrderJson, ALineWhosePriceIsNoNumberFailsTheWholeOrder)
{
    currency();
    order("order-1", "Delivered");
    line("order-1", 1, "L1", 10.0, 1.5);
    // The text "ten" replaces the 0.0 given as the line's price. The first line is sound, so the
    // failure can come from this one alone.
    line("order-1", 2, "L2", 0.0, 0.0, {{"itemPrice", "ten"}});
    // Called directly because build() would report the expected failure as a failed test. A
    // default context is enough, as nothing from it is checked.
    auto built = QCoro::waitFor(storedOrderJson(QStringLiteral("order-1"), StoredOrderContext{}));
    EXPECT_FALSE(built.ok());
}

// Covers how stored text is read when it may be incomplete or in more than one notation: an option
// whose group is not defined, an options row that cannot be parsed, and ingredient lists written
// as JSON or as bare words. None of these may fail the order, in contrast to an unreadable price.
TEST_F(StoredOrderJson, OptionGroupsNeedTheirDefinitionAndRemovedIngredientsReadAnyStoredForm)
{
    currency();
    order("order-1", "Delivered");
    // The words carry no quotes, so this is not valid JSON, and a strict parser would reject it.
    // It still has to come out as the two entries "Onion" and "Garlic".
    line("order-1", 1, "L1", 10.0, 0.0, {{"removeItemIngredientList", "[Onion, Garlic]"}, {"miscellaneousItem", "false"}});
    // This is the definition that the option's customizationUuid points to. The group's title
    // "Sauce" comes from here, since the option row holds nothing but the group's uuid.
    insert("customizationTable", {{"uuid", "grp-1"}, {"title", "Sauce"}});
    // itemId 1 is the line's row number, the second argument of line(), and not its local id "L1".
    // The group "gone" has no row in customizationTable, so its option must vanish from the
    // document without an error.
    insert("ItemCustomizationTable",
           {{"itemId", qint64(1)}, {"optionItems", R"([{"customizationUuid":"grp-1","title":"Mayo","price":0.5,"active":1},)"
                                                   R"({"customizationUuid":"gone","title":"Old"}])"}});
    // A second options row for the same line that cannot be parsed. It must be passed over without
    // costing the line the group read from the first row.
    insert("ItemCustomizationTable", {{"itemId", qint64(1)}, {"optionItems", "{not json"}});
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    const Json& l = (*built)["itemRequestList"][0];
    // Comparing the whole array, and not just its first entry, proves that "gone" is not in it.
    EXPECT_EQ(l["itemCustomizationIds"], Json::array({"grp-1"}));
    EXPECT_EQ(l["itemCustomizations"][0]["customizationOptions"][0]["title"], "Mayo");
    // The row stores the number 1. The JSON library does not treat 1 and true as equal, so this
    // holds only if the value really was turned into a boolean.
    EXPECT_EQ(l["itemCustomizations"][0]["customizationOptions"][0]["active"], true);
    EXPECT_EQ(l["removeItemIngredientList"], Json::array({"Onion", "Garlic"}));
    // The reader is called directly for two more notations: proper JSON, where entries are trimmed
    // and those left empty are dropped (" Salt " becomes "Salt" and "" disappears), and the text
    // "null", which gives an empty array and not a null.
    EXPECT_EQ(removedIngredientsFromRow(DbValue(R"([" Salt ",""])")), Json::array({"Salt"}));
    EXPECT_EQ(removedIngredientsFromRow(DbValue("null")), Json::array());
}

// The subtotal and surcharge are the sums of the live lines' own figures, each taken to whole
// cents as the line is: three lines of 12.5 cents go up as 13 each and add up to 39 (summed
// first they would make 37.5 and go up as 38, a cent off the lines the back office receives).
TEST_F(StoredOrderJson, TheSubtotalAndSurchargeAreTheSumsOfTheLinesOwnFigures)
{
    currency();
    order("order-1", "Delivered");
    // 0.125 can be held exactly in binary, so times 100 it is exactly 12.5 and the result depends
    // on the rounding rule alone. A value such as 0.145 could fall on either side through its
    // representation and prove nothing.
    for (qint64 i = 1; i <= 3; ++i)
        line("order-1", i, QStringLiteral("L%1").arg(i), 0.125, 0.0, {{"itemSurchargeAmount", 0.125}});
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    qint64 prices = 0;
    qint64 surcharges = 0;
    // Adds up the figures as the document itself states them, which is how a reader of the
    // document would check the order's sums.
    for (const Json& l : (*built)["itemRequestList"]) {
        prices += l["itemPrice"].get<qint64>();
        surcharges += l["itemSurchargeAmount"].get<qint64>();
    }
    // The fixed 39 is needed beside the comparisons below: if each line were rounded down to 12,
    // both sides would agree on 36 and the error would go unseen.
    EXPECT_EQ(prices, 39);
    EXPECT_EQ((*built)["orderSubTotal"], prices);
    EXPECT_EQ((*built)["orderSurchargeAmount"], surcharges);
    // With no tax, tip or discount in these rows the total is just the two sums, 39 + 39 = 78.
    EXPECT_EQ((*built)["orderTotal"], prices + surcharges);
}

// An account charge goes up naming the account by the back office's id once the account has one;
// an account the back office has not numbered yet is still named by the till's local id.
TEST_F(StoredOrderJson, AnAccountChargeNamesTheAccountByTheBackOfficesId)
{
    currency();
    order("order-1", "Delivered");
    line("order-1", 1, "L1", 10.0, 1.5);
    insert("accountTable", {{"localAccountId", "local-acct-1"}, {"accountId", "ACC-0002"}, {"name", "Maya Chen"}});
    // An empty accountId is the state before the back office has given a number. Sending it as it
    // is would leave the charge without any account, hence the fall back to the local id.
    insert("accountTable", {{"localAccountId", "local-acct-2"}, {"accountId", ""}, {"name", "New Account"}});
    // Writes one settlement in which just the sequence number, the type and the account vary, so
    // any difference between the three results comes from these. It captures by reference because
    // insert() belongs to the fixture.
    const auto settle = [&](qint64 seq, const char* type, const char* account) {
        insert("OrderBillSettlement", {{"seqId", seq}, {"createdAt", "1700000000300"}, {"settlementSection", "Partial"},
                                       {"settlementType", type}, {"amount", 5.0}, {"cashIn", 0.0}, {"cashOut", 0.0},
                                       {"accountId", account}, {"orderId", "order-1"}, {"paymentStatus", "Pending"}});
    };
    settle(1, "Account", "local-acct-1");
    settle(2, "Account", "local-acct-2");
    // Names the same account as the first settlement but is paid in cash, which shows that the
    // type of the settlement, not the presence of a matching account row, decides whether the id
    // is exchanged.
    settle(3, "Cash", "local-acct-1");
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    const Json& list = (*built)["orderBillSettlementList"];
    // The size is asserted first because reading past the end of a JSON array through a const
    // reference is undefined behaviour.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["accountId"], "ACC-0002");
    EXPECT_EQ(list[1]["accountId"], "local-acct-2");
    EXPECT_EQ(list[2]["accountId"], "local-acct-1");  // not an account settlement: as stored
}

// A line goes up with the variation it names, whether or not the variation's uuid is stored (a
// copy from the back office may bring none); a line that names none carries no variation keys.
TEST_F(StoredOrderJson, ALineCarriesTheVariationItNamesWithOrWithoutItsUuid)
{
    currency();
    order("order-1", "Delivered");
    // The variation is named by its titles, price and sequence number, and itemVariationUuid is
    // left out on purpose. A builder that decided by the uuid would drop the variation here.
    line("order-1", 1, "L1", 2.5, 0.0,
         {{"itemVariationTitle", "Size"}, {"variationTitle", "Large"}, {"variationPrice", 2.5},
          {"variationSequenceNumber", qint64(2)}});
    line("order-1", 2, "L2", 1.0, 0.0);
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    const Json& large = (*built)["itemRequestList"][0];
    // Must stop the test when the key is absent: on a const JSON object the [] operator needs the
    // key to exist and does not supply a null for a missing one.
    ASSERT_TRUE(large.contains("itemVariationRef"));
    // The key is still written, with null for the uuid that is not stored, so the reader finds the
    // same set of variation keys either way.
    EXPECT_TRUE(large["itemVariationUuid"].is_null());
    EXPECT_EQ(large["itemVariationTitle"], "Size");
    // The text pins the order of the keys and the conversion of the price, 2.50 to 250. The
    // preparation time is null because no row here holds one.
    EXPECT_EQ(large["itemVariationRef"].dump(), R"({"sequenceNumber":2,"title":"Large","price":250,"dishPreparationTime":null})");
    // The check is for the key being absent, not for it being null; the golden documents likewise
    // show no variation keys on plain lines.
    EXPECT_FALSE((*built)["itemRequestList"][1].contains("itemVariationRef"));
}

// The order's total comes down by the account discounts its settlement entries carry: each
// 0.125 goes up as 13 cents, so two take 26 off the total (summed first they would take 25, a
// cent off the entries the back office receives).
TEST_F(StoredOrderJson, TheAccountDiscountsTakenOffTheTotalAreTheSettlementsOwnFigures)
{
    currency();
    order("order-1", "Delivered");
    line("order-1", 1, "L1", 10.0, 1.5);
    // Like the line prices above, 0.125 gives exactly 12.5 cents and so tests the rounding of each
    // entry. The entries are cash settlements, so the discount is taken off whatever the type of
    // the settlement.
    for (qint64 seq = 1; seq <= 2; ++seq)
        insert("OrderBillSettlement", {{"seqId", seq}, {"createdAt", "1700000000300"}, {"settlementSection", "Partial"},
                                       {"settlementType", "Cash"}, {"amount", 5.0}, {"cashIn", 5.0}, {"cashOut", 0.0},
                                       {"accountDiscountAmount", 0.125}, {"orderId", "order-1"},
                                       {"paymentStatus", "Success"}});
    const auto built = build(QStringLiteral("order-1"));
    ASSERT_TRUE(built.has_value());
    qint64 discounts = 0;
    for (const Json& e : (*built)["orderBillSettlementList"])
        discounts += e["accountDiscountAmount"].get<qint64>();
    // Pins 13 + 13. Without it, entries rounded down to 12 each would still agree with a total
    // reduced by 24.
    EXPECT_EQ(discounts, 26);
    // 1000 for the line, 150 for its tax, less 26, makes 1124.
    EXPECT_EQ((*built)["orderTotal"], 1000 + 150 - discounts);
}

// A home delivery goes up with its customer and its whole address as their records write them
// (the address row keeps the country, state and city titles under its "Uuid" columns): times as
// numbers or null, coordinates as numbers. Another order type carries the customer and no address.
TEST_F(StoredOrderJson, AnOrderCarriesItsCustomerAndAHomeDeliveryItsWholeAddressAsTheirRecordsWriteThem)
{
    currency();
    // The order row holds nothing but the uuids of the customer and the address; the details have
    // to be looked up in the two tables filled below.
    order("order-1", "Delivered",
          {{"orderType", "HomeDelivery"}, {"customerUuid", "cust-1"}, {"customerAddressUuid", "addr-1"}});
    // Points to an address that does exist, so the null expected for this order can come from its
    // type alone and not from a failed lookup.
    order("order-2", "Delivered", {{"customerUuid", "cust-2"}, {"customerAddressUuid", "addr-1"}});
    insert("CustomerDetails", {{"customerId", "C9"}, {"customerUUId", "cust-1"}, {"isdCode", "+64"}, {"mobile", "0211112222"},
                               {"email", ""}, {"firstName", "Ana"}, {"lastName", ""}, {"createdAtTimeStamp", "1700000000000"},
                               {"modifiedAt", ""}});
    // This customer has an empty id and an empty creation time, and the two are treated
    // differently: the id stays an empty text, while the time becomes null.
    insert("CustomerDetails", {{"customerId", ""}, {"customerUUId", "cust-2"}, {"isdCode", "+64"}, {"mobile", "0213334444"},
                               {"email", ""}, {"firstName", "Ben"}, {"lastName", ""}, {"createdAtTimeStamp", ""},
                               {"modifiedAt", ""}});
    // The columns named for uuids hold readable titles here, which go out as countryTitle,
    // stateTitle and cityTitle. The coordinates are stored as text and must leave as numbers, so
    // "-36.85" becomes -36.85.
    insert("CustomerAddress", {{"addressId", "A4"}, {"addressUUId", "addr-1"}, {"customerUUId", "cust-1"},
                               {"createdAtTimeStamp", "1700000000"}, {"countryUuid", "New Zealand"},
                               {"stateUuid", "Auckland"}, {"cityUuid", "Ponsonby"}, {"latitude", "-36.85"},
                               {"longitude", "174.74"}, {"addressLine1", "1 Harbour St"}, {"addressLine2", ""},
                               {"addressLine3", ""}, {"pinCode", "1011"}, {"addressType", "Home"}});
    const auto delivery = build(QStringLiteral("order-1"));
    ASSERT_TRUE(delivery.has_value());
    // The whole object is compared as text, which also proves that modifiedAt is not passed on and
    // that the time has become a number without quotes.
    EXPECT_EQ((*delivery)["customerDetail"].dump(),
              R"({"id":"C9","uuid":"cust-1","createdAtTimeStamp":1700000000000,"firstName":"Ana","lastName":"",)"
              R"("isdCode":"+64","mobile":"0211112222","email":""})");
    // The address row's time has ten digits where the customer's has thirteen. It goes out just as
    // stored, without being scaled to match.
    EXPECT_EQ((*delivery)["deliveryAddressDetail"].dump(),
              R"({"id":"A4","uuid":"addr-1","createdAtTimeStamp":1700000000,"userCustomerUuid":"cust-1",)"
              R"("countryTitle":"New Zealand","stateTitle":"Auckland","cityTitle":"Ponsonby","latitude":-36.85,)"
              R"("longitude":174.74,"addressLine1":"1 Harbour St","addressLine2":"","addressLine3":"",)"
              R"("pinCode":"1011","addressType":"Home"})");
    const auto dineIn = build(QStringLiteral("order-2"));
    ASSERT_TRUE(dineIn.has_value());
    EXPECT_TRUE((*dineIn)["deliveryAddressDetail"].is_null());
    EXPECT_EQ((*dineIn)["customerDetail"]["id"], "") << "a customer not uploaded yet";
    EXPECT_TRUE((*dineIn)["customerDetail"]["createdAtTimeStamp"].is_null()) << "no creation time is null, not a text";
    // The order's own values give no customerName here, so the tab takes its name from the
    // customer's record.
    EXPECT_EQ((*dineIn)["tabName"], "Ben");
}

// A dine-in order names its own table: the open screen's title while the screen shows that
// table, else the table's number in the stored floor plan (the order sent from the outbox after
// its screen closed, or while another table is open). A takeaway on the hidden table, and a table
// the floor plan does not hold, name none.
TEST_F(StoredOrderJson, ADineInOrderNamesItsOwnTableWhateverTheScreenShows)
{
    currency();
    // The floor plan is one JSON text: a list of floors, each with its own list of tables. A
    // table's number is found by going through that list, as it has no row of its own.
    insert("table_List", {{"jsonTableData", R"([{"floorTitle":"Dining Room","floorTableList":[)"
                                            R"({"tableId":"table-9","tableNumber":"9"},{"tableId":"table-2","tableNumber":"2"}]}])"}});
    order("order-1", "Delivered");
    // table-2 is in the floor plan, so a lookup by uuid alone would find "2". The empty name
    // expected for this order therefore shows that the order type is taken into account.
    order("order-2", "Delivered", {{"orderType", "TakeAway"}, {"tableUuid", "table-2"}});
    order("order-3", "Delivered", {{"tableUuid", "table-404"}});
    // One row of the table of cases: the order to build, what the screen is showing at that
    // moment, and the table name the document must carry. The text in "what" is printed on
    // failure, since all the cases share the same checks.
    struct Case {
        const char* what;
        const char* id;
        const char* screenTable;
        const char* screenTitle;
        const char* named;
    };
    // The title "Nine" differs from the stored number "9" so that the result tells which source
    // was used. In the second case the screen's title "2" must not be taken for an order that sits
    // at table-9.
    const Case cases[] = {
        {"from its rows alone", "order-1", "", "", "9"},
        {"while the screen shows another table", "order-1", "table-2", "2", "9"},
        {"while the screen shows its table", "order-1", "table-9", "Nine", "Nine"},
        {"a takeaway", "order-2", "", "", ""},
        {"a table the floor plan does not hold", "order-3", "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps the table of one case from being carried into the
        // next. These orders need a context of their own, as build() sets no current table.
        StoredOrderContext context;
        context.currencySymbol = QStringLiteral("$");
        context.currentTableUuid = QString::fromLatin1(c.screenTable);
        context.currentTableTitle = QString::fromLatin1(c.screenTitle);
        auto built = QCoro::waitFor(storedOrderJson(QString::fromLatin1(c.id), context));
        // Checks for a failure first and for a missing document second, because the line below
        // dereferences both layers. A failed ASSERT leaves the test, so the cases after it are not
        // run.
        ASSERT_TRUE(built.ok() && built->has_value()) << c.what;
        EXPECT_EQ((**built)["tableDetail"]["parentTitle"], c.named) << c.what;
    }
}

}  // namespace

namespace {

// An order with every part the builder joins: a line with options, a surcharge and removed
// ingredients, a voided line, a line with two taxes and a variation, a coupon, an account
// discount and two settlements. Its whole document is pinned, and the open order's document
// built from the same rows differs from it only where the screens' values stand in.
class StoredOrderJsonWhole : public StoredOrderJson {
protected:
    // Writes order-2 with its lines numbered 1 to 3. The options row and the extra tax row refer
    // to these numbers through itemId, so renumbering a line means changing them too, along with
    // the itemId values in the golden document's orderTaxes.
    void fullOrder()
    {
        currency();
        // cookingInstruction goes out as specialInstruction. It is one of the values that the open
        // order's document later replaces, so "No rush" must stay different from the screen's
        // "Quick".
        order("order-2", "Delivered",
              {{"couponDiscountAmount", 3.0}, {"couponCode", "TAKE3"}, {"couponCodeUuid", "coupon-3"},
               {"discountType", "Flat"}, {"discountValue", 3.0}, {"tipAmount", 2.0}, {"tipPercentage", 15.0},
               {"orderSettledDateTime", "1700000000900"}, {"customerName", "Ben"}, {"covers", qint64(3)},
               {"paymentStatus", "Completed"}, {"cookingInstruction", "No rush"}});
        // The surcharge of 0.87 is not part of the line's itemTotalPrice (17.39 + 2.61 = 20.00).
        // It is added once at the level of the order, as 87 cents in orderSurchargeAmount and in
        // the total.
        line("order-2", 1, "L1", 17.39, 2.61,
             {{"quantity", qint64(2)}, {"itemTotalPrice", "20.00"}, {"itemSurchargeAmount", 0.87},
              {"removeItemIngredientList", "[Onion]"}, {"isKotSend", "true"}});
        insert("customizationTable", {{"uuid", "grp-1"}, {"title", "Sauce"}});
        // The option's price goes out as 0.5, just as its JSON holds it, and adds nothing to the
        // line's itemPrice or to the order's total.
        insert("ItemCustomizationTable",
               {{"itemId", qint64(1)}, {"optionItems", R"([{"customizationUuid":"grp-1","title":"Mayo","price":0.5,"active":1}])"}});
        line("order-2", 2, "L2", 4.35, 0.65, {{"deleteFlag", "true"}, {"itemTotalPrice", "5.00"}});
        // Here the variation's uuid is stored, so itemVariationUuid is "var-1" and not null. The
        // line's total of 10.44 is 8.70 plus both of its taxes, 1.30 and 0.44.
        line("order-2", 3, "L3", 8.70, 1.30,
             {{"itemTotalPrice", "10.44"}, {"itemVariationUuid", "var-1"}, {"itemVariationTitle", "Large"},
              {"variationTitle", "Large"}, {"variationPrice", 8.70}, {"variationSequenceNumber", qint64(2)}});
        // Adds a second tax beside the GST that the line already has. It is tied to the third line
        // alone, so its entry in orderTaxes carries itemId 3, whereas GST carries 1, the first
        // line that bears it.
        insert("ItemTaxTable", {{"itemId", qint64(3)}, {"localItemId", "L3"}, {"taxUuid", "tax-svc"}, {"taxTitle", "Service"},
                                {"taxDescription", "Service charge"}, {"taxPercentage", 5.0}, {"taxAmount", 0.44},
                                {"taxDiscountAmount", 0.02}});
        // Has a device and an employee of its own, and both must survive: "till-B" may not be
        // replaced by the context's device.
        insert("OrderBillSettlement", {{"seqId", qint64(1)}, {"createdAt", "1700000000800"}, {"settlementSection", "Partial"},
                                       {"settlementType", "Card"}, {"amount", 20.0}, {"cashIn", 0.0}, {"cashOut", 0.0},
                                       {"paymentTransactionId", "txn-77"}, {"orderId", "order-2"}, {"paymentStatus", "Success"},
                                       {"deviceId", "till-B"}, {"employeeUuid", "emp-7"}});
        // Leaves the device out, so that it is filled from the context, and carries an account
        // discount of 1.50 that comes off the order's total. The item ids and quantities are
        // stored as JSON text and must leave as real arrays; for the first settlement, which
        // stores none, they are empty arrays.
        insert("OrderBillSettlement", {{"seqId", qint64(2)}, {"createdAt", "1700000000900"}, {"settlementSection", "Remainder"},
                                       {"settlementType", "Cash"}, {"amount", 9.21}, {"cashIn", 10.0}, {"cashOut", 0.79},
                                       {"accountDiscountAmount", 1.5}, {"orderId", "order-2"}, {"paymentStatus", "Success"},
                                       {"localOrderItemIds", R"(["L1","L3"])"},
                                       {"localOrderItemQuantities", R"([{"localOrderItemId":"L1","quantity":2}])"}});
        insert("OrderStatusLogTable", {{"orderId", "order-2"}, {"sequenceNumber", qint64(1)}, {"orderStatus", "Delivered"},
                                       {"modifiedAtTimestamp", qint64(1700000000900)}});
    }
};

// Every amount in whole cents: 2 × 17.39 with 0.87 surcharge and a sauce, a voided 4.35, a
// large 8.70 with GST and a service tax; coupon 3.00, tip 2.00, account discount 1.50.
const char* kWholeGolden = R"json({
  "mobileNumber": "",
  "tokenNumber": "",
  "localOrderId": "order-2",
  "posOrderId": "12",
  "orderId": null,
  "fyInvoiceNumber": null,
  "orderSyncedDateTimestamp": 0,
  "createdAtTimestamp": 1700000000000,
  "modifiedAtTimestamp": 1700000000200,
  "currencyDetail": {
    "uuid": "cur-1",
    "currencyTitle": "Dollar",
    "currencySubUnitTitle": "Cent",
    "unitSubdivision": 100,
    "currencyCode": "NZD",
    "currencySymbol": "$",
    "roundOffFactor": 0.1
  },
  "tableId": "table-9",
  "tableDetail": {
    "parentUuid": "",
    "parentTitle": ""
  },
  "orderType": "DineIn",
  "deliveryProvider": "",
  "orderStatus": "Delivered",
  "pointOfSell": "PosApp",
  "orderStatusLogs": [
    {
      "sequenceNumber": 1,
      "orderStatus": "Delivered",
      "modifiedAtTimestamp": 1700000000900
    }
  ],
  "tabName": "Ben",
  "covers": 3,
  "specialInstruction": "No rush",
  "tableInstruction": "",
  "orderSubTotal": 2609,
  "orderTaxes": [
    {
      "taxId": "tax-gst",
      "taxTitle": "GST",
      "taxDescription": "Goods and services",
      "taxPercentage": 15.0,
      "taxAmount": 456.0,
      "taxDiscountAmount": 0.0,
      "itemId": 1
    },
    {
      "taxId": "tax-svc",
      "taxTitle": "Service",
      "taxDescription": "Service charge",
      "taxPercentage": 5.0,
      "taxAmount": 44.0,
      "taxDiscountAmount": 2.0,
      "itemId": 3
    }
  ],
  "orderTaxTotal": 409,
  "orderTaxDiscountAmount": null,
  "couponCodeId": "coupon-3",
  "couponCode": "TAKE3",
  "discountType": "Flat",
  "discountValue": 3.0,
  "couponDiscountAmount": 300,
  "orderRoundOffAmount": null,
  "orderTotal": 2881,
  "complementary": false,
  "complementaryHeadNote": null,
  "orderSettledDateTimestamp": 1700000000900,
  "orderBillSettlementList": [
    {
      "seqId": 1,
      "createdAtTimestamp": 1700000000800,
      "settlementSection": "Partial",
      "settlementType": "Card",
      "amount": 2000,
      "paymentTransactionId": "txn-77",
      "accountId": "",
      "accountTransactionId": "",
      "complementaryHead": "",
      "complementaryNote": "",
      "orderId": "order-2",
      "paymentStatus": "Success",
      "localOrderItemIds": [],
      "localOrderItemQuantities": [],
      "cashIn": 0,
      "cashOut": 0,
      "deviceId": "till-B",
      "employeeUuid": "emp-7",
      "accountDiscountAmount": null
    },
    {
      "seqId": 2,
      "createdAtTimestamp": 1700000000900,
      "settlementSection": "Remainder",
      "settlementType": "Cash",
      "amount": 921,
      "paymentTransactionId": "",
      "accountId": "",
      "accountTransactionId": "",
      "complementaryHead": "",
      "complementaryNote": "",
      "orderId": "order-2",
      "paymentStatus": "Success",
      "localOrderItemIds": [
        "L1",
        "L3"
      ],
      "localOrderItemQuantities": [
        {
          "localOrderItemId": "L1",
          "quantity": 2
        }
      ],
      "cashIn": 1000,
      "cashOut": 79,
      "deviceId": "pos-dev-3",
      "employeeUuid": "",
      "accountDiscountAmount": 150
    }
  ],
  "splitCount": 0,
  "orderBillPrintCount": null,
  "orderRejectionCancellationNote": null,
  "paymentStatus": "Completed",
  "itemRequestList": [
    {
      "createdAtTimestamp": 1700000000000,
      "modifiedAtTimestamp": 1700000000100,
      "orderPunchTimeStamp": 1700000000500,
      "orderCreatedByUserUuid": "",
      "itemId": "item-L1",
      "localItemId": "L1",
      "itemDetail": {
        "parentUuid": null,
        "parentTitle": "Dish L1"
      },
      "parentCategoryId": null,
      "parentCategoryDetail": {
        "parentUuid": "",
        "parentTitle": "Mains"
      },
      "subCategoryId": null,
      "subCategoryDetail": {
        "parentUuid": "",
        "parentTitle": null
      },
      "orderItemStatus": "Pending",
      "quantity": 2,
      "pack": false,
      "itemType": "Recipe",
      "title": "Dish L1",
      "description": "",
      "vegNonVeg": null,
      "imageSize": "NONE",
      "itemImageUrl": "",
      "itemImageUrls": [],
      "sticker": "",
      "offerApplicable": false,
      "itemSpecialInstruction": "",
      "itemPrice": 1739,
      "maximumRetailPrice": "",
      "itemSurchargeAmount": 87,
      "itemDiscount": 0,
      "taxes": [
        {
          "taxId": "tax-gst",
          "taxTitle": "GST",
          "taxDescription": "Goods and services",
          "taxPercentage": 15.0,
          "taxAmount": 261,
          "taxDiscountAmount": 0
        }
      ],
      "itemTotalTax": 261,
      "itemTaxDiscount": 0,
      "itemTotalPrice": 2000,
      "removeItemIngredientList": [
        "Onion"
      ],
      "itemCustomizationIds": [
        "grp-1"
      ],
      "itemCustomizations": [
        {
          "itemCustomizationId": "grp-1",
          "itemCustomizationDetail": {
            "parentUuid": "",
            "parentTitle": "Sauce"
          },
          "title": "Sauce",
          "description": "",
          "sortOrder": 0,
          "iconUrl": "",
          "customizationType": "FixedSelection",
          "minimumSelection": 1,
          "maximumSelection": 1,
          "customizationOptions": [
            {
              "sequenceNumber": 0,
              "title": "Mayo",
              "price": 0.5,
              "active": true,
              "iconUrl": ""
            }
          ]
        }
      ],
      "aggregateTaxPercentage": 0.0,
      "itemServeType": "",
      "printerId": "",
      "isKotSend": "true",
      "isKotPrint": "false",
      "itemBumped": "false",
      "deleteFlag": "false",
      "miscellaneousItem": false
    },
    {
      "createdAtTimestamp": 1700000000000,
      "modifiedAtTimestamp": 1700000000100,
      "orderPunchTimeStamp": 1700000000500,
      "orderCreatedByUserUuid": "",
      "itemId": "item-L2",
      "localItemId": "L2",
      "itemDetail": {
        "parentUuid": null,
        "parentTitle": "Dish L2"
      },
      "parentCategoryId": null,
      "parentCategoryDetail": {
        "parentUuid": "",
        "parentTitle": "Mains"
      },
      "subCategoryId": null,
      "subCategoryDetail": {
        "parentUuid": "",
        "parentTitle": null
      },
      "orderItemStatus": "Deleted",
      "quantity": 1,
      "pack": false,
      "itemType": "Recipe",
      "title": "Dish L2",
      "description": "",
      "vegNonVeg": null,
      "imageSize": "NONE",
      "itemImageUrl": "",
      "itemImageUrls": [],
      "sticker": "",
      "offerApplicable": false,
      "itemSpecialInstruction": "",
      "itemPrice": 435,
      "maximumRetailPrice": "",
      "itemSurchargeAmount": 0,
      "itemDiscount": 0,
      "taxes": [
        {
          "taxId": "tax-gst",
          "taxTitle": "GST",
          "taxDescription": "Goods and services",
          "taxPercentage": 15.0,
          "taxAmount": 65,
          "taxDiscountAmount": 0
        }
      ],
      "itemTotalTax": 65,
      "itemTaxDiscount": 0,
      "itemTotalPrice": 500,
      "removeItemIngredientList": [],
      "itemCustomizationIds": [],
      "itemCustomizations": [],
      "aggregateTaxPercentage": 0.0,
      "itemServeType": "",
      "printerId": "",
      "isKotSend": "false",
      "isKotPrint": "false",
      "itemBumped": "false",
      "deleteFlag": "true",
      "miscellaneousItem": false
    },
    {
      "createdAtTimestamp": 1700000000000,
      "modifiedAtTimestamp": 1700000000100,
      "orderPunchTimeStamp": 1700000000500,
      "orderCreatedByUserUuid": "",
      "itemId": "item-L3",
      "localItemId": "L3",
      "itemDetail": {
        "parentUuid": null,
        "parentTitle": "Dish L3"
      },
      "parentCategoryId": null,
      "parentCategoryDetail": {
        "parentUuid": "",
        "parentTitle": "Mains"
      },
      "subCategoryId": null,
      "subCategoryDetail": {
        "parentUuid": "",
        "parentTitle": null
      },
      "orderItemStatus": "Pending",
      "quantity": 1,
      "pack": false,
      "itemType": "Recipe",
      "title": "Dish L3",
      "description": "",
      "vegNonVeg": null,
      "imageSize": "NONE",
      "itemImageUrl": "",
      "itemImageUrls": [],
      "sticker": "",
      "offerApplicable": false,
      "itemSpecialInstruction": "",
      "itemPrice": 870,
      "maximumRetailPrice": "",
      "itemSurchargeAmount": 0,
      "itemDiscount": 0,
      "taxes": [
        {
          "taxId": "tax-gst",
          "taxTitle": "GST",
          "taxDescription": "Goods and services",
          "taxPercentage": 15.0,
          "taxAmount": 130,
          "taxDiscountAmount": 0
        },
        {
          "taxId": "tax-svc",
          "taxTitle": "Service",
          "taxDescription": "Service charge",
          "taxPercentage": 5.0,
          "taxAmount": 44,
          "taxDiscountAmount": 2
        }
      ],
      "itemTotalTax": 174,
      "itemTaxDiscount": 0,
      "itemTotalPrice": 1044,
      "removeItemIngredientList": [],
      "itemCustomizationIds": [],
      "itemCustomizations": [],
      "itemVariationUuid": "var-1",
      "itemVariationTitle": "Large",
      "itemVariationRef": {
        "sequenceNumber": 2,
        "title": "Large",
        "price": 870,
        "dishPreparationTime": null
      },
      "aggregateTaxPercentage": 0.0,
      "itemServeType": "",
      "printerId": "",
      "isKotSend": "false",
      "isKotPrint": "false",
      "itemBumped": "false",
      "deleteFlag": "false",
      "miscellaneousItem": false
    }
  ],
  "schedule": false,
  "tipAmount": 200,
  "tip": true,
  "tipTaxTitle": "GST",
  "tipPercentage": 15.0,
  "scheduleDateTimestamp": 0,
  "orderSettleByEmployeeUuid": "emp-7",
  "orderSurchargeAmount": 87,
  "customerDetail": null,
  "deliveryAddressDetail": null
})json";

// Puts every part into one order, so that a mistake in how the parts combine shows up even when
// each one works in its own test. As above, the single figures come first and make a failure
// easier to place than the long text comparison.
TEST_F(StoredOrderJsonWhole, AnOrderWithOptionsAVoidDiscountsTaxesAndTwoSettlementsKeepsItsWholeDocument)
{
    fullOrder();
    const auto built = build(QStringLiteral("order-2"));
    ASSERT_TRUE(built.has_value());
    const Json& j = *built;
    EXPECT_EQ(j["orderSubTotal"], 1739 + 870);                             // the voided line adds nothing
    // Just the first line has a surcharge, so the sum is its 87.
    EXPECT_EQ(j["orderSurchargeAmount"], 87);
    // Worked through: 2609 + 87 + 435 + 200 - 300 - 150 = 2881. The service tax counts with its
    // full 44; its tax discount of 2 is reported beside it but does not lower the total.
    EXPECT_EQ(j["orderTotal"], 1739 + 870 + 87 + (261 + 130 + 44) + 200 - 300 - 150);  // live taxes, tip, coupon, account
    // 261 + 65 + 130 = 456 across the three lines. The total above uses 391 of it, because the
    // voided line's 65 is left out there.
    EXPECT_EQ(j["orderTaxes"][0]["taxAmount"].dump(), "456.0");            // every line's GST, the voided one's too
    // The stored 0.02 becomes 2 cents, again written as a real number in this list, while the same
    // figure inside the line's own taxes is the whole number 2.
    EXPECT_EQ(j["orderTaxes"][1]["taxDiscountAmount"].dump(), "2.0");
    // A line's tax total is the sum of its own tax rows, 174, without taking off the 2 cents of
    // tax discount.
    EXPECT_EQ(j["itemRequestList"][2]["itemTotalTax"], 130 + 44);
    EXPECT_EQ(j["orderBillSettlementList"][1]["accountDiscountAmount"], 150);
    // Everything not singled out above is held by this comparison alone, including the options,
    // the arrays of the second settlement and the null of a settlement without an account
    // discount.
    EXPECT_EQ(j.dump(2), std::string(kWholeGolden));
}

// A JSON Patch that turns the stored order's document into the open order's: "replace" for values
// that differ and "add" for keys the stored one lacks. Paths count from 0, so /itemRequestList/2
// is the line L3, whose two taxes each gain a localItemId. No "remove" appears, so the open
// order's document keeps every key of the stored one. The tax total falls from 409 to 402 because
// the larger coupon lowers the tax on the goods by more than the larger tip adds.
const char* kOpenOrderDiff = R"json([
  {
    "op": "replace",
    "path": "/specialInstruction",
    "value": "Quick"
  },
  {
    "op": "replace",
    "path": "/orderTaxTotal",
    "value": 402
  },
  {
    "op": "replace",
    "path": "/couponDiscountAmount",
    "value": 400
  },
  {
    "op": "replace",
    "path": "/orderTotal",
    "value": 2831
  },
  {
    "op": "add",
    "path": "/itemRequestList/0/taxes/0/localItemId",
    "value": "L1"
  },
  {
    "op": "add",
    "path": "/itemRequestList/1/taxes/0/localItemId",
    "value": "L2"
  },
  {
    "op": "add",
    "path": "/itemRequestList/2/taxes/0/localItemId",
    "value": "L3"
  },
  {
    "op": "add",
    "path": "/itemRequestList/2/taxes/1/localItemId",
    "value": "L3"
  },
  {
    "op": "replace",
    "path": "/tipAmount",
    "value": 250
  },
  {
    "op": "replace",
    "path": "/orderSettleByEmployeeUuid",
    "value": "emp-9"
  },
  {
    "op": "add",
    "path": "/orderSyncedAtTimestamp",
    "value": 0
  },
  {
    "op": "add",
    "path": "/holidaySurchargeId",
    "value": "hs-1"
  }
])json";

// The open order's document over the same rows: the screens' values where they hold one.
TEST_F(StoredOrderJsonWhole, TheOpenOrdersDocumentDiffersOnlyWhereTheScreensValuesStandIn)
{
    fullOrder();
    // Built first from the same rows as the baseline of the comparison, so that every entry of the
    // patch comes from the other builder or from the live values.
    const auto stored = build(QStringLiteral("order-2"));
    ASSERT_TRUE(stored.has_value());
    // Must hold the same values as the context in build(). If one of them differed, the patch
    // would show a difference that has nothing to do with the screens.
    StoredOrderContext context;
    context.currencySymbol = QStringLiteral("$");
    context.serverDeviceId = QStringLiteral("pos-dev-3");
    context.tipEnabled = true;
    context.tipTaxTitle = QStringLiteral("GST");
    // Each of these values is chosen to differ from its stored counterpart: coupon 4.00 against
    // 3.00, tip 2.50 against 2.00, "Quick" against "No rush" and emp-9 against emp-7. With equal
    // values the patch could not show which source was used. The holiday surcharge id has no key
    // at all in the stored document.
    LiveOrderValues live;
    live.couponDiscountAmount = 4.0;
    live.tipAmount = 2.5;
    live.specialInstruction = QStringLiteral("Quick");
    live.holidaySurchargeId = QStringLiteral("hs-1");
    live.employeeUuid = QStringLiteral("emp-9");
    // Unlike storedOrderJson(), this builder works on a connection handed to it, so it has to run
    // inside a database job. The lambda holds context and live by reference, which is sound as
    // long as the test waits for the job before those locals go out of scope, as the next line
    // does.
    auto job = [&](SqliteConnection& c) { return buildLiveOrderJson(c, QStringLiteral("order-2"), context, live); };
    auto open = QCoro::waitFor(data::runJob(DatabaseHelper::instance(), job));
    // Two layers again: the job may have failed, or it may have succeeded without a document. Both
    // must be ruled out before **open is read.
    ASSERT_TRUE(open.ok() && open->has_value());
    // The coupon, tip, instruction and settling employee of the screens, with the totals they
    // move (2609 + 87 + 435 + 250 - 400 - 150); each tax row names its line; two more keys.
    EXPECT_EQ(Json::diff(*stored, **open).dump(2), std::string(kOpenOrderDiff));
    // A difference the comparison above does not see: the quantity as a real number.
    EXPECT_EQ((**open)["itemRequestList"][0]["quantity"].dump(), "2.0");
}

}  // namespace
