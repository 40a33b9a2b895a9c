// The readers every reader of the settlement rows shares, and the summary's paid state.
#include "features/settlement/payment_summary.h"
#include "features/settlement/tender_line.h"

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::settlement;

namespace {

DbRow row(std::vector<std::pair<QString, DbValue>> cells) { return DbRow(std::move(cells)); }

}  // namespace

TEST(TenderLine, CountsSuccessInAnyCaseAndAccountRowsAsPaid)
{
    EXPECT_TRUE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", "SUCCESS"}, {"settlementType", "Cash"}})));
    EXPECT_TRUE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", "Pending"}, {"settlementType", "Account"}})));
    EXPECT_TRUE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", ""}, {"settlementType", "account"}})));
    EXPECT_FALSE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", "Failure"}, {"settlementType", "Cash"}})));
    EXPECT_FALSE(PaymentTenderLine::countsAsPaid(row({})));
}

TEST(TenderLine, AnAccountRowCoversItsPositiveDiscountToo)
{
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Account"}, {"amount", 10.0}, {"accountDiscountAmount", 2.0}})), 12.0);
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Account"}, {"amount", 10.0}, {"accountDiscountAmount", -2.0}})), 10.0);
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Account"}, {"amount", 10.0}, {"accountDiscountAmount", "x"}})), 10.0);
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Cash"}, {"amount", 10.0}, {"accountDiscountAmount", 2.0}})), 10.0);
}

TEST(TenderLine, ReadsEveryLineIdEncoding)
{
    const std::vector<std::pair<QString, QStringList>> cases{
        {"a, b,c", {"a", "b", "c"}},
        {"[1, 2, 3]", {"1", "2", "3"}},
        {R"(["x", "", "null", "y"])", {"x", "y"}},
        {R"([{"localItemId": "p"}, {"other": 1}, {"localItemId": 7}])", {"p", "7"}},
        {"[]", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(PaymentTenderLine::parseItemIds(text), ids) << text.toStdString();
}

TEST(TenderLine, UnitCountsAddUpAndEncodeNeverAsAnEmptyList)
{
    const auto units = ItemQuantityShare::parse(
        R"([{"localOrderItemId": "a", "quantity": 2}, {"localOrderItemId": "a", "quantity": "3"}, {"localOrderItemId": "b", "quantity": 0}])");
    EXPECT_EQ(units, (QMap<QString, int>{{"a", 5}}));
    EXPECT_EQ(ItemQuantityShare::parse(R"({"a": 2.9})"), (QMap<QString, int>{{"a", 2}}));
    EXPECT_TRUE(ItemQuantityShare::parse("not json").isEmpty());
    EXPECT_EQ(ItemQuantityShare::encode({}), QString());
    EXPECT_EQ(ItemQuantityShare::encode({{"a", 0}}), QString());
    EXPECT_EQ(ItemQuantityShare::parse(ItemQuantityShare::encode({{"a", 1}, {"b", 2}})), (QMap<QString, int>{{"a", 1}, {"b", 2}}));
}

TEST(TenderLine, LabelsNameTheOtherTypeOrTheComplimentaryHead)
{
    EXPECT_EQ(PaymentTenderLine::fromRow(row({{"settlementType", "Other"}, {"otherSettlementType", "Uber"}})).label, "Uber");
    EXPECT_EQ(PaymentTenderLine::fromRow(row({{"settlementType", "Complementary"}, {"complementaryHead", "Staff"}})).label, "Comp (Staff)");
    EXPECT_EQ(PaymentTenderLine::fromRow(row({{"settlementType", "Cash"}})).label, "Cash");
    EXPECT_EQ(PaymentTenderLine::fromRow(row({})).label, "N/A");
}

TEST(PaymentSummaryState, PaidBelowOneMinorUnit)
{
    PaymentSummary s;
    EXPECT_EQ(s.statusLabel(), "UNPAID");
    EXPECT_FALSE(s.belongsTo(""));
    s.orderId = "o";
    s.orderTotal = 10.0;
    s.totalPaid = 9.996;
    s.balanceDue = 0.004;
    EXPECT_EQ(s.statusLabel(), "PAID");
    s.balanceDue = 0.005;  // one minor unit
    EXPECT_EQ(s.statusLabel(), "PARTIALLY PAID");
    s.totalPaid = 0.0;
    EXPECT_EQ(s.statusLabel(), "UNPAID");
    s.orderTotal = 0.0;
    s.balanceDue = 0.0;
    EXPECT_EQ(s.statusLabel(), "UNPAID");
}
