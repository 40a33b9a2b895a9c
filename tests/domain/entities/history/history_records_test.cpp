// Order history pages, entries from local rows, and the order-detail answer.
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/history/order_history_model.h"

#include <gtest/gtest.h>

namespace history_records_test {

using namespace tabrune;
using namespace tabrune::records;

namespace {
// Checks the order history and the order-detail answer, from single number converters up to whole
// nested records. History entries come from a service page or from a local row, and the row reader
// has its own column names and fallbacks. The order-detail record keeps loosely typed fields just
// as they came but is strict about its nested records. Both are written and read again to show
// that nothing is lost on the way.
Json j(const char* text) { return Json::parse(text); }
DbRow row(std::vector<std::pair<QString, DbValue>> cells) { return DbRow(std::move(cells)); }
}  // namespace

TEST(OrderHistory, Converters)
{
    // Text and numbers are both accepted, but only in plain decimal digits: 123.0 is refused
    // although its value is whole. Hexadecimal text gives an empty value here, unlike the customer
    // time converter, which reads "0x10" as 16.
    const std::pair<const char*, Whole> ints[] = {
        {"\"123\"", 123}, {"123", 123}, {"123.0", std::nullopt}, {"\"1234.0\"", std::nullopt}, {"1.7e12", std::nullopt},
        {"123.5", std::nullopt}, {"\"\"", std::nullopt}, {"\"abc\"", std::nullopt}, {"true", std::nullopt},
        {"\"0x10\"", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& [in, expected] : ints)
        EXPECT_EQ(history::parseInt(j(in)), expected) << in;
    // Blank or unreadable text gives an empty value and not zero, so a missing amount is not
    // mistaken for a free order. NaN is treated the same way.
    const std::pair<const char*, Real> reals[] = {
        {"\"12.50\"", 12.5}, {"12", 12.0}, {"\"abc\"", std::nullopt}, {"\"\"", std::nullopt}, {"\" \"", std::nullopt},
        {"false", std::nullopt}, {"\"NaN\"", std::nullopt},
    };
    for (const auto& [in, expected] : reals)
        EXPECT_EQ(history::parseDouble(j(in)), expected) << in;
}

TEST(OrderHistory, PageReadsAndWrites)
{
    const auto page = history::OrderHistoryModel::fromJson(j(R"({"currentPage":2.0,"data":[{"orderId":"O1",
        "orderTotal":"1250","createdAtTimestamp":"1700000000000",
        "orderBillSettlementList":[{"seqId":1,"amount":1250}]}]})"));
    // The page number may be written as 2.0, which the converter above would refuse, but as text
    // it throws further down.
    EXPECT_EQ(page.currentPage, 2);
    const auto& entry = page.data[0];
    EXPECT_EQ(entry.orderTotal, 1250.0);
    EXPECT_EQ(entry.createdAtTimestamp, 1700000000000);
    const Json out = page.toJson();
    // An entry is written with its 28 keys even though the input held four.
    EXPECT_EQ(out["data"][0].size(), 28u);
    EXPECT_EQ(out["data"][0]["orderBillSettlementList"][0]["amount"].dump(), "1250.0");
    EXPECT_EQ(history::OrderHistoryModel::fromJson(out), page);
    EXPECT_EQ(history::OrderHistoryModel::fromJson(Json::object()).toJson()["data"], Json::array());
    EXPECT_THROW(history::OrderHistoryModel::fromJson(j(R"({"currentPage":"2"})")), RecordTypeError);
    // The JSON key is orderBillSettlementList, while the field and its text form are called
    // settlementList.
    EXPECT_TRUE(entry.toString().contains(QStringLiteral("settlementList: [BillSettlementModel(")));

    // The list is emptied in the copy, and the original entry must still hold its one settlement.
    const auto filled = entry.copyWith([](history::Datum& d) { d.settlementList = {}; });
    EXPECT_TRUE(filled.settlementList.isEmpty());
    EXPECT_EQ(entry.settlementList.size(), 1);
}

TEST(OrderHistory, EntryFromLocalRow)
{
    const auto d = history::Datum::fromMap(row({{"orderId", "L1"}, {"orderId1", ""}, {"sno", qint64(42)},
                                                {"isOrderSchedule", "true"}, {"createdAt", "1700000000000"},
                                                {"orderSettledDateTime", nullptr}, {"modifiedAt", "950"},
                                                {"orderTaxTotal", "1.5"}, {"pointOfSale", "POS"}}));
    // The empty orderId1 is replaced by the serial number as text, so 42 becomes "42".
    EXPECT_EQ(d.orderId1, QStringLiteral("42"));
    EXPECT_EQ(d.sno, 42);
    EXPECT_EQ(d.schedule, true);
    EXPECT_EQ(d.createdAtTimestamp, 1700000000000);
    // The settled time is null, so the modification time of 950 stands in for it.
    EXPECT_EQ(d.orderSettledDateTimestamp, 950);
    EXPECT_EQ(d.orderTaxTotal, 1.5);
    EXPECT_EQ(d.pointOfSell, QStringLiteral("POS"));
    EXPECT_TRUE(d.settlementList.isEmpty());

    const auto zero = history::Datum::fromMap(row({{"orderSettledDateTime", qint64(0)}, {"modifiedAt", "950"},
                                                   {"isOrderSchedule", "TRUE"}}));
    // Zero is a value and not a gap, so the fallback to modifiedAt does not apply. A check for
    // zero instead of null would give 950 here.
    EXPECT_EQ(zero.orderSettledDateTimestamp, 0);
    // The flag needs the exact lowercase word, so "TRUE" reads as false.
    EXPECT_EQ(zero.schedule, false);
    // With neither orderId1 nor sno in the row, nothing is left to fall back on and the field
    // stays empty.
    EXPECT_FALSE(zero.orderId1.has_value());
    // The serial number must be a whole number in the row. Text and 4.5 both throw, although the
    // time columns above accept text.
    EXPECT_THROW(history::Datum::fromMap(row({{"sno", "42"}})), RecordTypeError);
    EXPECT_THROW(history::Datum::fromMap(row({{"sno", 4.5}})), RecordTypeError);
    EXPECT_THROW(history::Datum::fromMap(row({{"orderType", qint64(1)}})), RecordTypeError);
}

TEST(OrderDetailModel, LooseFieldsAndStatusTimes)
{
    const auto order = orderdetail::OrderDetailModel::fromJson(j(R"({"orderId":"O1","covers":-2.5,
        "orderBillSettlementList":"not a list","customerDetail":{"a":[1,{"b":2}]},
        "tableDetail":{"parentTitle":"T4"},
        "orderStatusLogs":[{"sequenceNumber":1,"modifiedAt":"2024-03-05T10:15:30"},
                           {"sequenceNumber":2,"modifiedAt":"2024-03-05T10:15:30+05:00"},
                           {"sequenceNumber":3,"modifiedAt":"2024-03-05T10:15:30.123456Z"},{"sequenceNumber":4}],
        "foodOrderItems":[{"quantity":"2","itemTotalPrice":1250,"itemImageUrls":[1,"a",null],
          "removeItemIngredientList":["Onion","Garlic"],"itemVariationRef":null}]})"));
    // The cut goes towards zero: -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(order.covers, -2);
    EXPECT_FALSE(order.tableDetail->parentUuid.has_value());
    const Json out = order.toJson();
    EXPECT_EQ(out.size(), 60u);
    // This field takes any JSON, so even a plain text is carried through unchanged.
    EXPECT_EQ(out["orderBillSettlementList"], "not a list");
    // A time without a zone stays without one and gains milliseconds. A time with an offset is
    // turned into UTC, 10:15:30 at +05:00 becoming 05:15:30Z. Microseconds are kept when present,
    // which is why the third time has six digits.
    EXPECT_EQ(out["orderStatusLogs"][0]["modifiedAt"], "2024-03-05T10:15:30.000");
    EXPECT_EQ(out["orderStatusLogs"][1]["modifiedAt"], "2024-03-05T05:15:30.000Z");
    EXPECT_EQ(out["orderStatusLogs"][2]["modifiedAt"], "2024-03-05T10:15:30.123456Z");
    EXPECT_TRUE(out["orderStatusLogs"][3]["modifiedAt"].is_null());
    EXPECT_EQ(out["foodOrderItems"][0]["quantity"], "2");
    // Mixed elements and the null are kept in the image list, whereas a null in the removed
    // ingredients list is refused below.
    EXPECT_EQ(out["foodOrderItems"][0]["itemImageUrls"], j(R"([1,"a",null])"));
    EXPECT_EQ(out["foodOrderItems"][0].size(), 32u);
    EXPECT_EQ(orderdetail::OrderDetailModel::fromJson(out), order);
    // Equal records must have equal hashes, or lookups in hashed containers would miss them.
    EXPECT_EQ(orderdetail::OrderDetailModel::fromJson(out).hash(), order.hash());

    // The change sits three levels down in a loosely typed field, which shows that equality
    // compares the nested JSON in full.
    auto changed = out;
    changed["customerDetail"]["a"][1]["b"] = 3;
    EXPECT_NE(orderdetail::OrderDetailModel::fromJson(changed), order);

    // One wrong type anywhere in the tree, even in a customization option of an item, is enough to
    // reject the whole order.
    const char* failures[] = {
        R"({"covers":"3"})", R"({"tableDetail":"T"})", R"({"complementary":"true"})",
        R"({"orderStatusLogs":[{"modifiedAt":"yesterday"}]})",
        R"({"foodOrderItems":[{"removeItemIngredientList":["a",null]}]})",
        R"({"foodOrderItems":[{"orderCreatedByUserDetail":"Ann"}]})",
        R"({"foodOrderItems":[{"itemVariationRef":"Large"}]})", R"({"foodOrderItems":[{"title":5}]})",
        R"({"foodOrderItems":[{"itemCustomizations":[1]}]})", R"({"foodOrderItems":[{"itemImageUrls":"a.png"}]})",
        R"({"foodOrderItems":[{"itemCustomizations":[{"customizationOptions":[{"title":2}]}]}]})",
        R"({"orderTaxes":[{"taxUuid":7}]})", R"({"foodOrderItems":[1]})", R"({"posDeviceDetail":{"parentUuid":3}})",
    };
    for (const char* in : failures)
        EXPECT_FALSE(orderdetail::OrderDetailModel::tryFromJson(j(in))) << in;

    const auto onlyId = orderdetail::OrderDetailModel::fromJson(j(R"({"orderId":"O9"})")).toJson();
    int nulls = 0;
    for (auto it = onlyId.begin(); it != onlyId.end(); ++it)
        nulls += it->is_null();
    // Of the 60 keys written, orderId is set and 56 are null, which leaves three that have a
    // default other than null.
    EXPECT_EQ(nulls, 56);
}

}  // namespace history_records_test
