/*
 * Checks the values and rows that go into a printed bill: round-off, order number, staff, account
 * charge and tax. Most tests insert raw rows into the test database, await one lookup and compare
 * its result, while the row builders are called directly and their bytes compared. Round-off is
 * stored in minor units and read back in major ones, whereas account and tax amounts are in major
 * units throughout. Ids that match nothing are expected to give an empty or zero result, not an
 * error.
 */
#include "data/repositories/repository_fixtures.h"
#include "features/bill/bill_lookups.h"
#include "features/bill/bill_staff.h"

#include <QUuid>

namespace tabrune::testing {
namespace {

using namespace bill;
using kitchen::EscPosGenerator;

class BillLookupsTest : public RepositoryTest {};

// The text of rows without their bold switches between columns.
QByteArray plain(QByteArray bytes)
{
    // The first sequence ends in a zero byte. QByteArrayLiteral keeps it, where a plain C string
    // would end there and leave the zero behind in the text.
    return bytes.replace(QByteArrayLiteral("\x1b\x45\x00"), "").replace(QByteArrayLiteral("\x1b\x45\x01"), "");
}

TEST_F(BillLookupsTest, StoredRoundOffIsRoundedToAWholeMinorUnitNotCut)
{
    struct Case {
        DbValue stored;
        double expected;
    };
    // Halves round away from zero, so 4.5 gives 0.05, and -2.6 gives -0.03 where cutting would
    // give -0.02. Whole numbers, reals, numeric text and null must all be readable, since the
    // column can hold any of them.
    const std::vector<Case> cases = {
        {DbValue(qint64(-3)), -0.03}, {DbValue(2.0), 0.02},   {DbValue(-2.6), -0.03}, {DbValue(4.5), 0.05},
        {DbValue(2.4), 0.02},         {DbValue("-4.7"), -0.05}, {DbValue(), 0.0},
    };
    BillLookups lookups(helper(), 100);
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own order. The first, order-1 with -3, is used again after the loop.
        const QString id = QStringLiteral("order-%1").arg(++n);
        insertRow("OrderTable", values({{"orderId", id}, {"orderRoundOffAmount", c.stored}}));
        EXPECT_DOUBLE_EQ(await(lookups.roundOffForOrder(id)), c.expected) << c.stored.toString().toStdString();
    }
    // The back-office id finds the order too; an unknown one gives 0.
    exec("UPDATE OrderTable SET orderId1 = 'srv-1' WHERE orderId = 'order-1'");
    EXPECT_DOUBLE_EQ(await(lookups.roundOffForOrder("srv-1")), -0.03);
    EXPECT_DOUBLE_EQ(await(lookups.roundOffForOrder("nope")), 0.0);
}

TEST_F(BillLookupsTest, ConversionsAndOrderNumber)
{
    // A subdivision of 0 is treated as 100, so 250 still becomes 2.5 and nothing is divided by
    // zero.
    BillLookups noSubdivision(helper(), 0);
    EXPECT_DOUBLE_EQ(noSubdivision.centsToMajor(250), 2.5);
    EXPECT_DOUBLE_EQ(noSubdivision.centsToMajorDouble(1234.5), 12.35);
    // The double nearest to 1.005 lies slightly below it, and times 100 it gives 100.4999...,
    // which plain rounding would turn into 1.00.
    EXPECT_DOUBLE_EQ(round2(1.005), 1.01);
    EXPECT_DOUBLE_EQ(round2(-12.5), -12.5);
    // The first number wins only when it is filled and the flag is true; in the other cases the
    // third is used.
    EXPECT_EQ(BillOrderInfo::resolve("", "T-1", "1042", true).orderNumber, "1042");
    EXPECT_EQ(BillOrderInfo::resolve("FY-9", "T-1", "1042", true).orderNumber, "FY-9");
    EXPECT_EQ(BillOrderInfo::resolve("FY-9", "T-1", "1042", false).orderNumber, "1042");

    insertRow("OrderTable", values({{"orderId", "o-1"}, {"orderId1", "1042"}, {"sno", 7}, {"tillName", "Front"},
                                    {"deliveryProvider", " Rider Co "}}));
    insertRow("OrderTable", values({{"orderId", "o-2"}, {"orderId1", "1043"}, {"sno", 8}}));
    BillLookups lookups(helper(), 100);
    // The serial joins till name and sno with a dash. Order o-2 has no till name and gets the bare
    // number, without a leading dash.
    EXPECT_EQ(await(lookups.liveOrderInfo("o-1", false)).tillSerial, "Front-7");
    EXPECT_EQ(await(lookups.liveOrderInfo("o-2", false)).tillSerial, "8");
    EXPECT_EQ(await(lookups.liveOrderInfo("o-9", false)).orderNumber, "");
    EXPECT_EQ(await(lookups.deliveryProviderForOrder("o-1")), "Rider Co");
}

TEST_F(BillLookupsTest, RoundOffRowSignsTheAmount)
{
    const EscPosGenerator gen;
    EXPECT_TRUE(roundOffRow(gen, 0).isEmpty());
    // The label column is 32 characters wide (9 + 23) and the amount is set to the right in 16 (9
    // + 7). The sign stands in brackets before an amount that is itself printed without one.
    EXPECT_TRUE(plain(roundOffRow(gen, -0.03)).endsWith("Round Off" + QByteArray(23, ' ') + QByteArray(9, ' ') + "(-)0.03\n"));
    EXPECT_TRUE(roundOffRow(gen, 0.02).contains("(+)0.02"));
}

TEST_F(BillLookupsTest, AccountBlockShowsDueOrAdvance)
{
    const EscPosGenerator gen;
    EXPECT_TRUE(accountChargeRows(gen, nullptr).isEmpty());
    // The fields are name, amount, balance and discount. A negative balance means the account
    // holds money: it prints as 0.00 due with 12.50 as the advance, and a discount of 0 prints no
    // row.
    AccountChargeLine advance{QString(30, 'A'), 21.5, -12.5, 0};
    const QByteArray a = plain(accountChargeRows(gen, &advance));
    EXPECT_TRUE(a.contains("CHARGED TO ACCOUNT"));
    // The name has a column of 20 characters starting at 28. Of the 30 letters, 20 fill the first
    // row and two more are set to the right on the next (28 + 18 + 2 = 48); the other eight are
    // dropped.
    EXPECT_TRUE(a.contains("Account" + QByteArray(21, ' ') + QByteArray(20, 'A') + "\n" + QByteArray(28, ' ') + QByteArray(18, ' ') + "AA\n"));
    EXPECT_FALSE(a.contains(QByteArray(23, 'A')));
    EXPECT_TRUE(a.contains("0.00"));
    EXPECT_TRUE(a.contains("Advance Left"));
    EXPECT_TRUE(a.contains("12.50"));
    EXPECT_FALSE(a.contains("Account discount"));
    AccountChargeLine owing{"Quay", 21.5, 40, 2};
    const QByteArray o = plain(accountChargeRows(gen, &owing));
    EXPECT_TRUE(o.contains("40.00"));
    EXPECT_TRUE(o.contains("Account discount"));
    EXPECT_FALSE(o.contains("Advance Left"));
}

TEST_F(BillLookupsTest, CaptainsAndCashierOfALocalOrder)
{
    records::staff::RestaurentEmployeList maya;
    maya.uuid = "emp-1";
    maya.firstName = "Maya";
    maya.lastName = "Chen";
    records::staff::RestaurentEmployeList tom;
    tom.uuid = "emp-3";
    tom.firstName = "Tom";
    // emp-2 is not in the employee list and is known only as the signed-in user, yet has to
    // resolve to a name as well.
    OrderStaffService staff(helper(), EmployeeDirectory{{maya, tom}, "emp-2", "Ana Ruiz"});
    // Captains appear in the order of their first line: the second emp-1 adds nothing and the
    // unknown emp-x is skipped.
    const QStringList creators = {"emp-1", "emp-3", "emp-1", "emp-x", "emp-2"};
    int n = 0;
    for (const QString& who : creators)
        insertRow("OrderItemTable", values({{"localItemId", QString::number(++n)}, {"orderId", "o-1"},
                                            {"orderCreatedByUserUuid", who}}));
    insertRow("OrderItemTable", values({{"localItemId", "void"}, {"orderId", "o-1"}, {"orderCreatedByUserUuid", "emp-9"},
                                        {"deleteFlag", "true"}}));
    insertRow("OrderBillSettlement", values({{"orderId", "o-1"}, {"employeeUuid", "emp-2"}}));
    // Stored last, so this settlement names the cashier in place of emp-2.
    insertRow("OrderBillSettlement", values({{"orderId", "o-1"}, {"employeeUuid", "emp-1"}}));
    const OrderStaff found = await(staff.forLocalOrder("o-1"));
    EXPECT_EQ(found.captainLine(), "Maya Chen, Tom, Ana Ruiz");
    EXPECT_EQ(found.cashier, "Maya Chen");
    EXPECT_TRUE(await(staff.forLocalOrder("  ")).isEmpty());
}

TEST_F(BillLookupsTest, StaffOfABackOfficeOrderFallsThroughToTheSettlements)
{
    records::staff::RestaurentEmployeList maya;
    maya.uuid = "emp-1";
    maya.firstName = "Maya";
    OrderStaffService staff(helper(), EmployeeDirectory{{maya}, "", ""});
    using J = nlohmann::ordered_json;
    // A title, once trimmed, is taken before the uuid; an empty title sends the lookup to the
    // directory, which gives Maya for emp-1. For the cashier, "nobody" resolves nowhere, so the
    // settlements are searched from the last one back: the third is unknown and the second gives
    // Maya before Ana is reached.
    J order = J::parse(R"({"foodOrderItems":[
        {"orderCreatedByUserDetail":{"parentTitle":" Tom ","parentUuid":"x"}},
        {"orderCreatedByUserDetail":{"parentTitle":"","parentUuid":"emp-1"}},
        {},
        {"orderCreatedByUserDetail":{"parentTitle":"Tom"}}],
      "orderSettleByEmployeeDetail":{"parentTitle":"","parentUuid":"nobody"},
      "orderSettleByEmployeeUuid":"nobody","orderSettleByEmployeeId":null,
      "orderBillSettlementList":[{"employeeName":"Ana"},{"userDetail":{"parentUuid":"emp-1"}},{"employeeUuid":"nobody"}]})");
    const auto detail = records::orderdetail::OrderDetailModel::fromJson(order);
    const OrderStaff found = staff.fromOrderDetail(detail);
    EXPECT_EQ(found.captainLine(), "Tom, Maya");
    EXPECT_EQ(found.cashier, "Maya");
    EXPECT_EQ(staff.cashierFromSettlements(J::parse(R"([{"employeeName":"Ana"}])")), "Ana");
    // An object in place of a list gives no cashier and does not throw.
    EXPECT_EQ(staff.cashierFromSettlements(J::object()), "");
}

TEST_F(BillLookupsTest, TheLatestChargeWinsAndTheBalanceCountsPaymentsUpToIt)
{
    insertRow("accountTable", values({{"localAccountId", "acc-1"}, {"accountId", "srv-1"}, {"name", " Club "}}));
    // Charged 30, paid 10 at the same time as the second charge but recorded after it.
    insertRow("accountTransactionTable", values({{"localAccountId", "acc-1"}, {"orderID", "o-1"}, {"transactionType", "LESS"},
                                                 {"transactionAmount", 30.0}, {"createdOn", "100"}}));
    insertRow("accountTransactionTable", values({{"localAccountId", "acc-1"}, {"orderID", "o-1"}, {"transactionType", "LESS"},
                                                 {"transactionAmount", 12.5}, {"discountAmount", "1.5"}, {"createdOn", 200}}));
    // Same time as the second charge but stored later, so it stays out of the balance: 30.00 +
    // 12.50 = 42.50. Counted, it would give 32.50.
    insertRow("accountTransactionTable", values({{"localAccountId", "acc-1"}, {"transactionType", "ADD"},
                                                 {"transactionAmount", 10.0}, {"createdOn", 200}}));
    // The ids are alternatives for one order; spaces, repeats and empty entries among them do no
    // harm.
    const auto line = await(AccountChargeLine::forOrder(helper(), {" o-1 ", "o-1", ""}));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->accountName, "Club");
    EXPECT_DOUBLE_EQ(line->amount, 12.5);
    EXPECT_DOUBLE_EQ(line->discount, 1.5);
    ASSERT_TRUE(line->balance);
    EXPECT_DOUBLE_EQ(*line->balance, 42.5);
    // No charge: the fallback account by its server id, without a balance.
    const auto fallback = await(AccountChargeLine::forOrder(helper(), {"o-2"}, QString("srv-1"), 7.0));
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(fallback->balance);
    EXPECT_DOUBLE_EQ(fallback->amount, 7.0);
    EXPECT_FALSE(await(AccountChargeLine::forOrder(helper(), {"o-2"})));
}

}  // namespace
}  // namespace tabrune::testing

namespace tabrune::testing {
namespace {

TEST_F(BillLookupsTest, TaxBreakdownSumsEachTitleOverTheLiveLines)
{
    // Returns the new row's id, which the tax rows below use as itemId to refer to their line.
    auto line = [this](const QString& orderId, const QString& deleteFlag) {
        return insertRow("OrderItemTable", values({{"localItemId", QUuid::createUuid().toString()}, {"orderId", orderId},
                                                   {"itemTitle", "Dish"}, {"deleteFlag", deleteFlag}}));
    };
    auto tax = [this](qint64 itemId, const QString& title, const DbValue& amount) {
        insertRow("ItemTaxTable", values({{"itemId", itemId}, {"taxTitle", title}, {"taxAmount", amount}}));
    };
    const qint64 soup = line("order-1", "false");
    // A null deleteFlag counts as live, just like "false".
    const qint64 wine = line("order-1", QString());
    const qint64 voided = line("order-1", "true");
    const qint64 other = line("order-2", "false");
    tax(soup, "GST", DbValue(1.5));
    tax(wine, "GST", DbValue("2.25"));
    tax(wine, "Liquor", DbValue(qint64(3)));
    // Neither this 9.00 nor the 7.00 of order-2 may be counted: GST is 1.50 + 2.25 = 3.75, and
    // with 3.00 for Liquor the total is 6.75.
    tax(voided, "GST", DbValue(9.0));
    tax(other, "GST", DbValue(7.0));

    BillLookups lookups(helper(), 100);
    const DbResult<TaxDetails> details = await(lookups.taxDetailsForOrder("order-1"));
    ASSERT_TRUE(details.ok());
    const QMap<QString, double> expected{{"GST", 3.75}, {"Liquor", 3.0}};
    EXPECT_EQ(details->taxWiseTotal, expected);
    EXPECT_DOUBLE_EQ(details->finalTaxTotal, 6.75);

    // An order without lines is a successful lookup with empty totals, so ok() does not tell
    // whether the order exists.
    const DbResult<TaxDetails> none = await(lookups.taxDetailsForOrder("order-9"));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->taxWiseTotal.isEmpty());
    EXPECT_DOUBLE_EQ(none->finalTaxTotal, 0.0);
}

}  // namespace
}  // namespace tabrune::testing
