// Pairing the server's settlements with the till's own, one to one, on a real database file.
#include "order_store_fixtures.h"

#include "data/repositories/settlement_merge_repository.h"

namespace tabrune::testing {
namespace {

using data::SettlementMergeRepository;

// Stores the till's rows with local(), builds the server's with server() and runs both through
// merge(). The two sides count money differently: local amounts are in whole currency units and
// server amounts in the smallest unit, so 10.0 here matches 1000 there at a subdivision of 100.
class SettlementMergeTest : public OrderStoreTest {
protected:
    void SetUp() override
    {
        OrderStoreTest::SetUp();
        localOrder("L1", "S1");
    }
    void local(qint64 seq, const QString& createdAt, const QString& type, double amount, const QString& status)
    {
        // A seq of 0 binds an empty value, which gives a row without a number.
        exec("INSERT INTO OrderBillSettlement (seqId, createdAt, settlementSection, settlementType, amount, orderId, "
             "paymentStatus) VALUES (?, ?, 'Split', ?, ?, 'L1', ?)",
             {seq == 0 ? DbValue() : DbValue(seq), createdAt, type, amount, status});
    }
    // Sends the settlements as part of a server copy of order L1. A failed merge is reported and
    // gives a default result, so the caller's checks still run.
    data::SettlementMergeResult merge(const Json& settlements, qint64 subdivision = 100)
    {
        Json order = serverOrder("L1", "S1", Json::array());
        order["orderBillSettlementList"] = settlements;
        order["splitCount"] = 3;
        SettlementMergeRepository repository(*helper_);
        auto result = await(repository.mergeServerSettlementsOnly(orderOf(order), {subdivision, {}, {}}));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : data::SettlementMergeResult{};
    }
    // The number is a Json so that a caller can pass Json() for a row the server has not numbered.
    // A created time of 0 stands for no time.
    static Json server(Json seq, qint64 created, const char* type, double amount, const char* status = "Success")
    {
        return Json{{"seqId", seq}, {"createdAtTimestamp", created}, {"settlementSection", "Split"},
                    {"settlementType", type}, {"amount", amount}, {"paymentStatus", status}};
    }
};

TEST_F(SettlementMergeTest, TwoEqualAmountsPairOneToOne)
{
    // Two local cash rows of 10.00 without times or numbers, and the server's two copies of them.
    local(0, "", "Cash", 10.0, "Success");
    local(0, "", "Cash", 10.0, "Success");
    const auto result = merge(Json::array({server(Json(), 0, "Cash", 1000), server(Json(), 0, "Cash", 1000)}));
    // Each local row serves as partner once. If one row could answer for both server rows, the
    // other would be left over and counted in localOnly.
    EXPECT_EQ(result.inserted, 0);
    EXPECT_EQ(result.localOnly, 0);
    EXPECT_EQ(countOf("OrderBillSettlement"), 2);
    // Three server rows of the same amount against two local ones: exactly one is new.
    const auto third = merge(Json::array({server(Json(), 0, "Cash", 1000), server(Json(), 0, "Cash", 1000),
                                          server(Json(), 0, "Cash", 1000)}));
    EXPECT_EQ(third.inserted, 1);
    EXPECT_EQ(countOf("OrderBillSettlement"), 3);
    // Only the row that came from the server is marked remote; the two paired rows stay the till's
    // own.
    EXPECT_EQ(countOf("OrderBillSettlement", "deviceId = 'remote'"), 1);
    EXPECT_EQ(scalar("SELECT splitCount FROM OrderTable").toInt(), 3);
}

TEST_F(SettlementMergeTest, PairingRules)
{
    struct Case {
        const char* what;
        qint64 localSeq;
        QString localCreated;
        double localAmount;
        Json server;
        int inserted;
    };
    // Both sides carry number 1 in each case, so an equal number alone does not make a pair. With
    // a local time, the time decides: 500 pairs with 500 even for 10.00 against 20.00. Without
    // one, type and amount decide: 1230.4 / 100 = 12.304 is 0.004 away and pairs, while 12.31 is
    // 0.01 away and is inserted.
    const std::vector<Case> cases = {
        {"equal times pair though amounts differ", 1, "500", 10.0, server(1, 500, "Cash", 2000), 0},
        {"different times never pair", 1, "500", 10.0, server(1, 501, "Cash", 1000), 1},
        {"no local time: 12.30 against 12.304", 1, "", 12.30, server(1, 900, "Cash", 1230.4), 0},
        {"no local time: 12.30 against 12.31", 1, "", 12.30, server(1, 900, "Cash", 1231), 1},
        {"no local time: another type", 1, "", 12.30, server(1, 900, "Card", 1230), 1},
    };
    for (const Case& c : cases) {
        // A row left from the case before could become a partner in this one.
        exec("DELETE FROM OrderBillSettlement");
        local(c.localSeq, c.localCreated, "Cash", c.localAmount, "Success");
        EXPECT_EQ(merge(Json::array({c.server})).inserted, c.inserted) << c.what;
        EXPECT_EQ(countOf("OrderBillSettlement"), 1 + c.inserted) << c.what;
    }
}

TEST_F(SettlementMergeTest, LocalPaymentsAreNeverLostAndNumbersStayUnique)
{
    local(2, "100", "Card", 5.0, "Success");     // local-only, paid
    local(2, "101", "Cash", 3.0, "Failed");      // local-only, not paid, same number
    local(0, "102", "Account", 4.0, "Pending");  // local-only, counts as paid
    local(0, "103", "Card", 7.0, "");            // partner of the server's row 1: status repaired
    // The refund entry is not stored, but its number 2 counts as taken by the server. The last
    // entry has no number and must be given one.
    Json list = Json::array({server(1, 103, "Card", 700, ""),
                             Json{{"seqId", 2}, {"settlementSection", "Refund"}, {"settlementType", "Cash"}, {"amount", 100}},
                             server(Json(), 104, "Other", 250)});
    // Ids are trimmed, and blank ones and the word null are dropped, which leaves a1,b2. Of the
    // quantities only a1 remains, as the others have no id or no units.
    list[2]["localOrderItemIds"] = Json::array({" a1 ", "", "null", "b2"});
    list[2]["localOrderItemQuantities"] = Json::array({{{"localOrderItemId", "a1"}, {"quantity", 2}},
                                                       {{"localOrderItemId", ""}, {"quantity", 1}},
                                                       {{"localOrderItemId", "b2"}, {"quantity", 0}}});
    // A blank device id is treated as missing and stored as remote.
    list[2]["deviceId"] = "  ";
    const auto result = merge(list);
    EXPECT_EQ(result.inserted, 2);  // one row inserted, one status repaired
    // Three local rows have no partner, but the failed one is not counted here. It still stays in
    // the table: four local rows and one inserted make the five below.
    EXPECT_EQ(result.localOnly, 2);
    EXPECT_EQ(countOf("OrderBillSettlement"), 5);
    EXPECT_EQ(scalar("SELECT paymentStatus FROM OrderBillSettlement WHERE createdAt = '103'").toString(), "Success");
    EXPECT_EQ(scalar("SELECT seqId FROM OrderBillSettlement WHERE createdAt = '103'").toInt(), 1);
    // Numbers 1 and 2 are the server's; the local-only rows move above every known number.
    const DbRows numbers = rows("SELECT seqId FROM OrderBillSettlement ORDER BY seqId");
    QList<qint64> seen;
    for (const DbRow& r : numbers)
        seen << r.value("seqId").toInt();
    // The paired row takes the server's 1. The three local-only rows and the server's unnumbered
    // row share 3 to 6, and 2 stays free because the refund that owns it is not stored.
    EXPECT_EQ(seen, (QList<qint64>{1, 3, 4, 5, 6}));
    EXPECT_EQ(scalar("SELECT localOrderItemIds FROM OrderBillSettlement WHERE createdAt = '104'").toString(), "a1,b2");
    EXPECT_EQ(scalar("SELECT localOrderItemQuantities FROM OrderBillSettlement WHERE createdAt = '104'").toString(),
              R"([{"localOrderItemId":"a1","quantity":2}])");
    EXPECT_EQ(scalar("SELECT deviceId FROM OrderBillSettlement WHERE createdAt = '104'").toString(), "remote");
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE createdAt = '104'").toDouble(), 2.5);
}

// The units an Item tender of the server's copy paid are kept in the text the till writes for
// its own Item tenders, so the split screens read both alike.
TEST_F(SettlementMergeTest, ServerUnitsPerLineAreKeptAsTheTillKeepsItsOwn)
{
    // Ids are trimmed, a quantity may be text, and the units of one line are summed: b2 comes as 1
    // and 1 and is stored as 2, after a1. A quantity of 1.5 is cut to 1. When no entry survives,
    // the text is empty rather than an empty array.
    const struct {
        const char* name;
        Json entries;
        const char* stored;
    } cases[] = {
        {"one line", Json::array({{{"localOrderItemId", "a1"}, {"quantity", 2}}}), R"([{"localOrderItemId":"a1","quantity":2}])"},
        {"a line named twice adds up, in line order",
         Json::array({{{"localOrderItemId", "b2"}, {"quantity", 1}}, {{"localOrderItemId", " a1 "}, {"quantity", "2"}},
                      {{"localOrderItemId", "b2"}, {"quantity", 1}}}),
         R"([{"localOrderItemId":"a1","quantity":2},{"localOrderItemId":"b2","quantity":2}])"},
        {"whole units only", Json::array({{{"localOrderItemId", "a1"}, {"quantity", 1.5}}}),
         R"([{"localOrderItemId":"a1","quantity":1}])"},
        {"nothing left", Json::array({{{"localOrderItemId", "null"}, {"quantity", 1}}, {{"localOrderItemId", "a1"}, {"quantity", 0}}}),
         ""},
    };
    // Rows of earlier cases stay in the table, so each case gets its own time, from 201 on.
    // Different times never pair, so the row is inserted, and the time also finds it again.
    qint64 created = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json row = server(Json(), ++created, "Cash", 100);
        row["settlementSection"] = "Item";
        row["localOrderItemQuantities"] = c.entries;
        EXPECT_EQ(merge(Json::array({row})).inserted, 1);
        EXPECT_EQ(scalar("SELECT localOrderItemQuantities FROM OrderBillSettlement WHERE createdAt = ?", {QString::number(created)})
                      .toString(),
                  QString::fromLatin1(c.stored));
    }
}

TEST_F(SettlementMergeTest, AccountRowsAreNeverRepairedAndDivisorFallsBackTo100)
{
    local(1, "", "Account", 12.5, "");
    // The counter is reached without a repository object and may already have been raised, so only
    // its change from here on is compared.
    const int revision = SettlementMergeRepository::settlementsRevision().get();
    // A subdivision of 0 cannot divide, so 100 is used: 1250 becomes 12.5 and pairs with the local
    // row. An empty status is repaired on a Card row, but not on an Account row.
    const auto result = merge(Json::array({server(1, 0, "Account", 1250, "")}), 0);
    EXPECT_EQ(result.inserted, 0);
    EXPECT_EQ(scalar("SELECT paymentStatus FROM OrderBillSettlement").toString(), "");
    EXPECT_EQ(SettlementMergeRepository::settlementsRevision().get(), revision);
    // The Account row pairs again and changes nothing; the new Cash row raises the revision by
    // one.
    merge(Json::array({server(1, 0, "Account", 1250, ""), server(2, 0, "Cash", 1250, "")}), 0);
    EXPECT_EQ(SettlementMergeRepository::settlementsRevision().get(), revision + 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement WHERE seqId = 2").toDouble(), 12.5);

    // A copy without a local id touches nothing.
    SettlementMergeRepository repository(*helper_);
    Json order = serverOrder(nullptr, "S1", Json::array());
    order["orderBillSettlementList"] = Json::array({server(9, 0, "Cash", 100)});
    auto none = await(repository.mergeServerSettlementsOnly(orderOf(order), {}));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none->inserted, 0);
    EXPECT_EQ(countOf("OrderBillSettlement"), 2);
}

}  // namespace
}  // namespace tabrune::testing
