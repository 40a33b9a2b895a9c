// Bill settlements, the tab information record and modification groups.
#include "../json_text.h"
#include "domain/entities/order/bill_settlement.h"
#include "domain/entities/order/modifications.h"
#include "domain/entities/order/order_info_model.h"

#include <gtest/gtest.h>

namespace settlement_and_small_records_test {

using namespace tabrune::records;

namespace {
using tabrune::test::j;
using tabrune::test::ReadsJson;
using tabrune::test::WritesJson;
}  // namespace

TEST(BillSettlement, Converters)
{
    // Whole numbers are read from integers or from text, with outer spaces and hexadecimal
    // allowed, so " 0x1f " gives 31. A fraction gives 0 rather than being cut, even for 1234.0.
    const std::pair<const char*, qint64> ints[] = {
        {"1234", 1234}, {"\"1234\"", 1234}, {"1234.0", 0}, {"\"1234.0\"", 0}, {"1234.5", 0}, {"\"\"", 0},
        {"\"abc\"", 0}, {"null", 0}, {"true", 0}, {"\" 0x1f \"", 31},
    };
    for (const auto& [in, expected] : ints)
        EXPECT_EQ(settlement::flexibleInt(j(in)), expected) << in;
    // Blank or unreadable text leaves the amount empty, which keeps it apart from a real amount of
    // 0.
    const std::pair<const char*, Real> reals[] = {
        {"1250", 1250.0}, {"\"12.5\"", 12.5}, {"\"\"", std::nullopt}, {"\"  \"", std::nullopt},
        {"\"abc\"", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& [in, expected] : reals)
        EXPECT_EQ(settlement::flexibleDouble(j(in)), expected) << in;
    // Elements are turned into text, null included. A bare "a,b" is not split at the comma but
    // gives an empty list.
    EXPECT_EQ(settlement::stringList(j(R"(["a",7,null])")), (List<QString>{"a", "7", "null"}));
    EXPECT_TRUE(settlement::stringList(j(R"("a,b")")).isEmpty());
    // The entry 5 is no object and is dropped while its neighbour is kept; JSON wrapped in a text
    // is not parsed at all.
    EXPECT_EQ(settlement::quantityList(j(R"([{"localOrderItemId":"L","quantity":2},5])")).size(), 1);
    EXPECT_TRUE(settlement::quantityList(j(R"("[{}]")")).isEmpty());
}

TEST(BillSettlement, ReadWriteAndStrictWholes)
{
    const auto empty = BillSettlementModel::fromJson(Json::object());
    EXPECT_EQ(empty.createdAtTimestamp, 0);
    EXPECT_EQ(empty.toJson().size(), 23u);
    // A plain number loses its fraction, but numeric text throws for seqId and cashIn, although
    // amount accepts it.
    EXPECT_EQ(BillSettlementModel::fromJson(j(R"({"seqId":3.9})")).seqId, 3);
    EXPECT_THROW(BillSettlementModel::fromJson(j(R"({"seqId":"3"})")), RecordTypeError);
    EXPECT_THROW(BillSettlementModel::fromJson(j(R"({"cashIn":"500"})")), RecordTypeError);
    // The amounts 12.5 and "12.5" read as the same value, so only the order of the ids makes these
    // two settlements differ.
    const auto a = BillSettlementModel::fromJson(j(R"({"localOrderItemIds":["a","b"],"amount":"12.5"})"));
    const auto b = BillSettlementModel::fromJson(j(R"({"localOrderItemIds":["b","a"],"amount":12.5})"));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, BillSettlementModel::fromJson(a.toJson()));
    EXPECT_EQ(a.hash(), BillSettlementModel::fromJson(a.toJson()).hash());
}

TEST(SmallRecords, OrderInfoAndModificationGroups)
{
    // Built on the till from its own rows, never exchanged as JSON.
    static_assert(ReadsJson<BillSettlementModel> && WritesJson<BillSettlementModel>);
    // Checked while compiling, so giving one of these types a JSON reader or writer breaks the
    // build.
    static_assert(!ReadsJson<OrderInfoModel> && !WritesJson<OrderInfoModel>);
    static_assert(!ReadsJson<ModificationGroup> && !WritesJson<ModificationGroup>);
    static_assert(!ReadsJson<ModificationOption> && !WritesJson<ModificationOption>);
    const OrderInfoModel a{.covers = 2, .customerName = QStringLiteral("Ana")};
    const OrderInfoModel b{.covers = 2, .customerName = QStringLiteral("Ana")};
    // Covers is left unset here, and an unset value must not equal a covers of 2.
    const OrderInfoModel c{.customerName = QStringLiteral("Ana")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, c);
    EXPECT_EQ(a.toString(), QStringLiteral("OrderInfoModel(covers: 2, customerName: Ana, mobileNumber: null, "
                                           "cookingInstruction: null, tableInstruction: null)"));

    const ModificationOption chips{.title = QStringLiteral("Chips"), .price = 2.0, .active = true, .sequenceNumber = 1};
    const ModificationOption salad{.title = QStringLiteral("Salad"), .sequenceNumber = 2};
    const ModificationGroup g1{.headerTitle = QStringLiteral("Sides"), .UUid = QStringLiteral("G"), .options = {chips, salad}};
    const ModificationGroup g2{.headerTitle = QStringLiteral("Sides"), .UUid = QStringLiteral("G"), .options = {salad, chips}};
    // Both groups hold the same options, so the inequality shows that their sequence is part of
    // the value.
    EXPECT_NE(g1, g2);
    // An unset description prints as nothing between the colon and the comma, not as null.
    EXPECT_TRUE(g1.toString().startsWith(QStringLiteral("ModificationGroup(headerTitle: Sides, UUid: G, description: , ")));
    EXPECT_TRUE(g1.toString().contains(QStringLiteral("options: [ModificationOption(title: Chips, price: 2.0, active: true")));
}

}  // namespace settlement_and_small_records_test
