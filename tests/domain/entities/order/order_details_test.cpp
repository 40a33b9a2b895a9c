// The order upload body and its lines.
#include "../json_text.h"
#include "domain/entities/order/order_details.h"
#include "domain/entities/record/record_report.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace order_details_test {

using namespace tabrune::records;
using namespace tabrune::records::order;

namespace {
using tabrune::test::j;

// Returns the keys in the order the object holds them, so comparing the result with a fixed list
// checks the order of the written keys as well as their names.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// The 56 keys an order writes, in writing order. The tests split this text on single spaces, so
// each piece but the last must end in one space; a doubled space would yield an empty key and a
// missing one would fuse two names.
const char* kOrderKeys =
    "localOrderId posDeviceDetail posOrderId orderId fyInvoiceNumber tip tipTaxTitle tipPercentage "
    "orderSyncedDateTimestamp createdAtTimestamp modifiedAtTimestamp orderPunchTimeStamp currencyDetail "
    "customerDetail deliveryAddressDetail tableId couponCodeId couponCode holidaySurchargeId tableDetail "
    "orderType deliveryProvider orderStatus pointOfSell tabName covers mobileNumber specialInstruction "
    "tableInstruction orderStatusLogs cookingInstruction orderSubTotal orderTaxes orderTaxTotal "
    "orderTaxDiscountAmount orderSurchargeAmount discountType discountValue couponDiscountAmount "
    "orderRoundOffAmount orderTotal complementary complementaryHeadNote orderSettledDateTimestamp "
    "orderBillSettlementList orderBillPrintCount orderRejectionCancellationNote paymentStatus "
    "itemRequestList schedule undoSettlement scheduleDateTimestamp tipAmount splitCount "
    "orderSettleByEmployeeUuid tokenNumber";

// The 45 keys of one order line, under the same spacing rule. itemImageUrls is absent on purpose
// of the check: a line may receive that key but does not write it.
const char* kLineKeys =
    "createdAtTimestamp itemSurchargeAmount modifiedAtTimestamp orderPunchTimeStamp orderCreatedByUserUuid "
    "itemId localItemId itemDetail parentCategoryId parentCategoryDetail subCategoryId subCategoryDetail "
    "orderItemStatus quantity pack miscellaneousItem itemType title description vegNonVeg imageSize "
    "itemImageUrl sticker offerApplicable maximumRetailPrice itemSpecialInstruction itemCustomizationIds "
    "itemCustomizations itemPrice itemDiscount taxes itemTotalTax itemTaxDiscount itemTotalPrice "
    "removeItemIngredientList aggregateTaxPercentage itemServeType printerId deleteFlag isKotPrint isKotSend "
    "itemBumped itemVariationUuid itemVariationTitle itemVariationRef";

// An order as the till builds it for upload.
const char* kUploadBody = R"({
  "localOrderId":"L-1","posDeviceDetail":{"parentUuid":"D1","parentTitle":"Till 1"},"posOrderId":"P-9",
  "orderId":null,"fyInvoiceNumber":null,"tip":false,"tipTaxTitle":null,"tipPercentage":10,
  "orderSyncedDateTimestamp":0,"createdAtTimestamp":1700000000000,"modifiedAtTimestamp":"1700000000001",
  "orderPunchTimeStamp":1700000000002,
  "currencyDetail":{"uuid":"C","currencyTitle":"Dollar","currencySubUnitTitle":"Cent","unitSubdivision":100,
    "currencyCode":"NZD","currencySymbol":"$","roundOffFactor":10},
  "customerDetail":{"id":"7","uuid":"U7","isdCode":"+64","mobile":"021","email":null,"firstName":"Ana","lastName":"Lé"},
  "deliveryAddressDetail":{"id":"A1","latitude":"12.5","longitude":174}, "tableId":"T1",
  "_mc.holidaySurchargeId":"X","holidaySurchargeId":"H1","orderType":"DineIn","covers":2.7,
  "orderStatusLogs":[{"sequenceNumber":1,"orderStatus":"Placed","modifiedAtTimestamp":"17"}],
  "orderSubTotal":2500,"orderTaxes":[{"taxId":"G","taxPercentage":15,"taxAmount":375,"localItemId":null}],
  "orderTaxTotal":375,"discountType":"","orderTotal":2875.0,"orderSettledDateTimestamp":"soon",
  "orderBillSettlementList":[{"seqId":1,"settlementSection":"Split","settlementType":"Cash","amount":2875,
    "createdAtTimestamp":"1700000000003","localOrderItemIds":["I1",7,null]}],
  "orderBillPrintCount":"2",
  "itemRequestList":[{"createdAtTimestamp":1700000000000.9,"localItemId":"I1","itemDetail":{"parentUuid":"M1","parentTitle":"Soup"},
    "quantity":2,"itemPrice":1250,"itemImageUrls":["x"],"isKotPrint":true,"isKotSend":"TRUE","itemBumped":1,
    "offerApplicable":"TRUE","maximumRetailPrice":"","removeItemIngredientList":"[Onion, Garlic]",
    "taxes":[{"taxId":"G","taxAmount":187.5}],"itemVariationRef":{"title":"Large","price":200}}],
  "tipAmount":150,"splitCount":1.9,"tokenNumber":"12"
})";
}  // namespace

// The body mixes numbers, numeric text, nulls, blanks and an unlisted key, so that one read and
// write passes through the lenient readers and shows which fields are normalised and which keep
// the form they came in.
TEST(OrderDetails, UploadBodyKeysAndValues)
{
    const auto order = OrderDetails::fromJson(j(kUploadBody));
    const Json out = order.toJson();
    EXPECT_EQ(keysOf(out), QString::fromLatin1(kOrderKeys).split(QLatin1Char(' ')));
    EXPECT_EQ(out.size(), 56u);
    EXPECT_FALSE(out.contains("settlementList"));
    // This timestamp arrives as text and is written as a number.
    EXPECT_EQ(out["modifiedAtTimestamp"], 1700000000001);
    // Fractions are cut, not rounded: 2.7 covers become 2, and a splitCount of 1.9 becomes 1.
    EXPECT_EQ(out["covers"], 2);
    EXPECT_EQ(out["splitCount"], 1);
    EXPECT_EQ(out["discountType"], "None");
    // The body also holds "_mc.holidaySurchargeId" with the value X; that key must neither
    // override the plain one nor appear in the output.
    EXPECT_EQ(out["holidaySurchargeId"], "H1");
    // The text of the number is compared because Json equality treats 2875 and 2875.0 as the same
    // value and would not notice a lost decimal point.
    EXPECT_EQ(out["orderTotal"].dump(), "2875.0");
    // The print count and the settled time keep their text, even when it is no number, unlike the
    // timestamps above that are converted.
    EXPECT_EQ(out["orderBillPrintCount"], "2");
    EXPECT_EQ(out["orderSettledDateTimestamp"], "soon");
    // Latitude comes in as text and longitude as a whole number; both are written as doubles, so
    // 174 turns into 174.0.
    EXPECT_EQ(out["deliveryAddressDetail"]["latitude"].dump(), "12.5");
    EXPECT_EQ(out["deliveryAddressDetail"]["longitude"].dump(), "174.0");
    EXPECT_EQ(out["customerDetail"]["id"], "7");
    EXPECT_EQ(out["orderBillSettlementList"][0]["createdAtTimestamp"], 1700000000003);
    EXPECT_EQ(out["orderBillSettlementList"][0]["amount"].dump(), "2875.0");

    const Json line = out["itemRequestList"][0];
    EXPECT_EQ(keysOf(line), QString::fromLatin1(kLineKeys).split(QLatin1Char(' ')));
    EXPECT_EQ(line.size(), 45u);
    EXPECT_EQ(line["createdAtTimestamp"], 1700000000000);
    // The two print flags and itemBumped are written as the texts "true" and "false", not as
    // booleans. "TRUE" counts as true in any letter case, while the number 1 given for itemBumped
    // counts as false.
    EXPECT_EQ(line["isKotPrint"], "true");
    EXPECT_EQ(line["isKotSend"], "true");
    EXPECT_EQ(line["itemBumped"], "false");
    // This flag is a real boolean and matches only the exact lower-case text, so the "TRUE" in the
    // body reads as false although the same text sets isKotSend.
    EXPECT_EQ(line["offerApplicable"], false);
    EXPECT_EQ(line["maximumRetailPrice"].dump(), "0.0");
    EXPECT_EQ(line["removeItemIngredientList"], j(R"(["Onion","Garlic"])"));
    EXPECT_EQ(line["taxes"][0]["taxAmount"].dump(), "187.5");
    EXPECT_EQ(line["itemVariationRef"], j(R"({"title":"Large","price":200})"));

    // Reading the written body again gives the same order.
    EXPECT_EQ(OrderDetails::fromJson(out), order);
    // Equality of the two orders alone would not show a field that is written differently the
    // second time, so the JSON is compared too.
    EXPECT_EQ(OrderDetails::fromJson(out).toJson(), out);
}

TEST(OrderDetails, EmptyObjectIsTheEmptyOrder)
{
    // An object without any keys must read as a default-constructed order, with the defaults
    // appearing only where the JSON is written or a converter supplies them.
    const auto empty = OrderDetails::fromJson(Json::object());
    EXPECT_EQ(empty, OrderDetails{});
    const Json out = empty.toJson();
    EXPECT_EQ(out.size(), 56u);
    // These four timestamps fall back to 0 when absent, whereas scheduleDateTimestamp below stays
    // null.
    for (const char* key : {"orderSyncedDateTimestamp", "createdAtTimestamp", "modifiedAtTimestamp", "orderPunchTimeStamp"})
        EXPECT_EQ(out[key], 0) << key;
    EXPECT_EQ(out["discountType"], "None");
    // Absent lists are written as empty arrays, not as null, so a reader can iterate over them
    // without a null check.
    for (const char* key : {"orderStatusLogs", "orderTaxes", "orderBillSettlementList", "itemRequestList"})
        EXPECT_EQ(out[key], Json::array()) << key;
    EXPECT_TRUE(out["tabName"].is_null());
    EXPECT_TRUE(out["scheduleDateTimestamp"].is_null());
    // scheduleDateTimestamp is strict: the text "1" is refused with an exception, although
    // modifiedAtTimestamp accepts numeric text.
    EXPECT_THROW(OrderDetails::fromJson(j(R"({"scheduleDateTimestamp":"1"})")), RecordTypeError);
}

TEST(OrderDetails, CopyWithReplacesOnlyTheGivenFields)
{
    const auto order = OrderDetails::fromJson(j(kUploadBody));
    // The callback edits a copy, so the source order still has its one line afterwards while the
    // copy has none.
    const auto moved = order.copyWith([](OrderDetails& c) {
        c.localOrderId = QStringLiteral("L-2");
        c.itemRequestList = {};
    });
    EXPECT_EQ(*moved.localOrderId, QStringLiteral("L-2"));
    EXPECT_TRUE(moved.itemRequestList.isEmpty());
    EXPECT_EQ(order.itemRequestList.size(), 1);
    // A list the callback leaves alone is shared between both orders instead of being copied
    // element by element.
    EXPECT_TRUE(moved.orderTaxes.sharesStorageWith(order.orderTaxes));
    EXPECT_NE(moved, order);
}

TEST(OrderConverters, Timestamp)
{
    // Only whole numbers count, either as JSON integers or as text, where outer spaces and a 0x
    // prefix are allowed ("0x10" gives 16). A decimal point or an exponent gives 0 even if the
    // value is whole, as with 1234.0 and 1.7e12, and unreadable input gives 0 without an
    // exception.
    const std::pair<const char*, qint64> cases[] = {
        {"1700000000000", 1700000000000}, {"\"1700000000000\"", 1700000000000}, {"\" 42 \"", 42},
        {"\"0x10\"", 16}, {"1.7e12", 0}, {"1234.0", 0}, {"\"1234.0\"", 0}, {"1234.5", 0}, {"\"abc\"", 0},
        {"null", 0}, {"true", 0}, {"[1]", 0}, {"\"\"", 0},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(timestampFromJson(j(in)), expected) << in;
}

TEST(OrderConverters, DiscountTypeAndFlexibleDouble)
{
    // Null and blank both become the word "None", and a number is turned into its text, so the
    // discount type is never empty in these cases.
    EXPECT_EQ(discountTypeFromJson(j("null")), QStringLiteral("None"));
    EXPECT_EQ(discountTypeFromJson(j("\"\"")), QStringLiteral("None"));
    EXPECT_EQ(discountTypeFromJson(j("5")), QStringLiteral("5"));
    EXPECT_EQ(discountTypeFromJson(j("\"Percentage\"")), QStringLiteral("Percentage"));

    // Text that is blank or no number gives an empty value instead of 0, so a missing coordinate
    // cannot be mistaken for a real zero. A boolean is not taken as 1.
    const std::pair<const char*, Real> reals[] = {
        {"\"12.5\"", 12.5}, {"\"\"", std::nullopt}, {"12", 12.0}, {"null", std::nullopt},
        {"\" 3 \"", 3.0}, {"\"north\"", std::nullopt}, {"true", std::nullopt},
    };
    for (const auto& [in, expected] : reals)
        EXPECT_EQ(flexibleDouble(j(in)), expected) << in;
}

TEST(OrderConverters, LineFlags)
{
    struct Case {
        const char* in;
        const char* kot;
        bool offer;
    };
    // One input is read by both converters to show where they differ: "TRUE" and "True" set the
    // kitchen flag but not the offer flag, while the boolean true and the text "true" set both.
    // The number 1 and "yes" set neither.
    const Case cases[] = {
        {"true", "true", true}, {"\"true\"", "true", true}, {"\"TRUE\"", "true", false}, {"\"True\"", "true", false},
        {"1", "false", false},  {"false", "false", false},  {"\"yes\"", "false", false}, {"null", "false", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kotFlagFromJson(j(c.in)), QString::fromLatin1(c.kot)) << c.in;
        EXPECT_EQ(offerApplicableFromJson(j(c.in)), Json(c.offer)) << c.in;
    }
}

TEST(OrderConverters, LinePassThroughs)
{
    // Only the empty text is replaced, by 0.0; "12.5" stays text and null stays null, so the
    // result need not be a number.
    const std::pair<const char*, const char*> emptyToZeroCases[] = {
        {"\"\"", "0.0"}, {"\"12.5\"", "\"12.5\""}, {"null", "null"}, {"7", "7"}};
    for (const auto& [in, out] : emptyToZeroCases)
        EXPECT_EQ(emptyToZero(j(in)).dump(), out) << in;

    // An empty id becomes null, and other values pass through with their JSON type, so 7 is not
    // turned into text.
    const std::pair<const char*, const char*> subCategoryIds[] = {{"\"\"", "null"}, {"7", "7"}, {"\"S\"", "\"S\""}, {"null", "null"}};
    for (const auto& [in, out] : subCategoryIds)
        EXPECT_EQ(subCategoryIdFromJson(j(in)).dump(), out) << in;

    // The detail survives only as an object with a non-empty parentTitle; a parentUuid alone is
    // not enough. A surviving object is kept whole, including keys such as x that the check does
    // not look at.
    const std::pair<const char*, const char*> subCategoryDetails[] = {
        {R"({"parentTitle":""})", "null"}, {R"({"parentUuid":"S"})", "null"}, {R"({"parentTitle":null})", "null"},
        {R"({"parentTitle":"Soups","x":1})", R"({"parentTitle":"Soups","x":1})"}, {"\"Soups\"", "null"}};
    for (const auto& [in, out] : subCategoryDetails)
        EXPECT_EQ(subCategoryDetailFromJson(j(in)).dump(), out) << in;
}

TEST(OrderConverters, RemovedIngredients)
{
    // Text is stripped of its brackets, split at commas and trimmed, and an empty list text gives
    // no entries rather than one blank entry. In a real array each element becomes text, so null
    // turns into the word "null". An object, a number or a null gives an empty list.
    const std::pair<const char*, const char*> cases[] = {
        {"\"[Onion, Garlic]\"", R"(["Onion","Garlic"])"}, {"\"Onion,Garlic\"", R"(["Onion","Garlic"])"},
        {"\" Onion , Garlic \"", R"(["Onion","Garlic"])"}, {"\"[]\"", "[]"}, {"\"\"", "[]"},
        {"[1,2]", R"(["1","2"])"}, {"[\"a\",null]", R"(["a","null"])"}, {"{}", "[]"}, {"5", "[]"}, {"null", "[]"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(removeItemIngredientListFromJson(j(in)).dump(), out) << in;
    // Read, write, read keeps the list.
    const auto line = ItemRequestList::fromJson(j(R"({"removeItemIngredientList":"[Onion, Garlic]"})"));
    // The first read sees bracketed text and the second sees the array that toJson wrote, so both
    // forms must lead to the same list.
    EXPECT_EQ(ItemRequestList::fromJson(line.toJson()), line);
}

TEST(OrderLine, ImageUrlsStayOutOfJsonAndVariationMapIsReadOnly)
{
    // The image addresses are ignored on reading, so the list is empty even though the JSON holds
    // one entry. The line's own timestamp takes any number and cuts its fraction, 5.9 giving 5.
    const auto line = ItemRequestList::fromJson(j(R"({"itemImageUrls":["a"],"createdAtTimestamp":5.9})"));
    EXPECT_TRUE(line.itemImageUrls.isEmpty());
    EXPECT_EQ(*line.createdAtTimestamp, 5);
    EXPECT_FALSE(line.itemVariationRef.has_value());
    EXPECT_TRUE(line.toJson()["itemVariationRef"].is_null());
    EXPECT_FALSE(line.toJson().contains("itemImageUrls"));
    // Numeric text is refused here, whereas the order's timestamps accept it; the two readers must
    // not be swapped.
    EXPECT_THROW(ItemRequestList::fromJson(j(R"({"createdAtTimestamp":"5"})")), RecordTypeError);
    // The variation must be an object when it is present; only its absence is read as empty and
    // written as null.
    EXPECT_THROW(ItemRequestList::fromJson(j(R"({"itemVariationRef":"Large"})")), RecordTypeError);
    // Checked while compiling: json() yields a const type, so callers cannot edit the stored map
    // through it.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(line.itemVariationRef.json())>>);
}

}  // namespace order_details_test
