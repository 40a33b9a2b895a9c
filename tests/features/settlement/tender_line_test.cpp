// The readers every reader of the settlement rows shares, and the summary's paid state.
#include "features/settlement/payment_summary.h"
#include "features/settlement/tender_line.h"

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::settlement;

namespace {

// Feeds hand-made settlement rows to the static readers of PaymentTenderLine and then walks a
// PaymentSummary through its status labels. Nothing here opens a database: row() wraps name and
// value pairs into a DbRow, so a case spells out just the columns it is about, and a column left
// out is missing from the row. The tests build on each other: which rows count as paid comes
// first, then the sum over such rows, the amount a single row covers, and the texts read from it.
DbRow row(std::vector<std::pair<QString, DbValue>> cells) { return DbRow(std::move(cells)); }

}  // namespace

TEST(TenderLine, CountsSuccessInAnyCaseAndAccountRowsAsPaid)
{
    EXPECT_TRUE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", "SUCCESS"}, {"settlementType", "Cash"}})));
    // The type Account is enough by itself, whatever the status says and in either letter case.
    EXPECT_TRUE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", "Pending"}, {"settlementType", "Account"}})));
    EXPECT_TRUE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", ""}, {"settlementType", "account"}})));
    EXPECT_FALSE(PaymentTenderLine::countsAsPaid(row({{"paymentStatus", "Failure"}, {"settlementType", "Cash"}})));
    // A row with neither column reads as not paid instead of failing.
    EXPECT_FALSE(PaymentTenderLine::countsAsPaid(row({})));
}

TEST(TenderLine, PaymentCheckSumsPaidRowsAndTakesTheFirstNamedSection)
{
    using records::payment::PaymentCheckResult;
    // Carries a section on purpose: it comes first in the third case, where its "Split" must not
    // be taken because the row is not paid.
    const DbRow failedCard = row({{"paymentStatus", "Failure"}, {"settlementType", "Card"}, {"amount", 9.0}, {"settlementSection", "Split"}});
    const DbRow account = row({{"paymentStatus", "Pending"}, {"settlementType", "Account"}, {"amount", 4.0}});
    const DbRow cashNoSection = row({{"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"amount", 3.0}, {"settlementSection", ""}});
    const DbRow itemCash = row({{"paymentStatus", "success"}, {"settlementType", "Cash"}, {"amount", 2.5}, {"settlementSection", "Item"}});
    const DbRow splitCard = row({{"paymentStatus", "Success"}, {"settlementType", "Card"}, {"amount", 1.0}, {"settlementSection", "Split"}});
    const DbRow refund = row({{"paymentStatus", "Success"}, {"settlementType", "Cash"}, {"amount", -5.0}, {"settlementSection", "Refund"}});
    struct Case {
        const char* name;
        DbRows rows;
        PaymentCheckResult expected;
    };
    // In the third case the failed 9.0 is left out and 3.0 + 2.5 + 1.0 gives 6.5; the section
    // passes over the failed row and the empty one and stops at "Item". In the fourth, 1.0 - 5.0
    // gives -4.0, so two successful rows still add up to not paid.
    const Case cases[] = {
        {"only failed card rows: a result, not paid", {failedCard, failedCard}, {false, 0.0, std::nullopt}},
        {"an account charge counts whatever its status", {account}, {true, 4.0, std::nullopt}},
        {"a first paid row without a section leaves it to a later one", {failedCard, cashNoSection, itemCash, splitCard},
         {true, 6.5, QStringLiteral("Item")}},
        {"a refund that outweighs the payment is not paid", {splitCard, refund}, {false, -4.0, QStringLiteral("Split")}},
    };
    for (const Case& c : cases) {
        const auto got = PaymentTenderLine::paymentCheck(c.rows);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, c.expected) << c.name << ": " << got->toString().toStdString();
    }
    // No rows give no result, which differs from the first case, where rows exist and the result
    // says not paid.
    EXPECT_FALSE(PaymentTenderLine::paymentCheck({}).has_value());
}

TEST(TenderLine, AnAccountRowCoversItsPositiveDiscountToo)
{
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Account"}, {"amount", 10.0}, {"accountDiscountAmount", 2.0}})), 12.0);
    // A negative discount is ignored, not subtracted: 10.0 and not 8.0.
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Account"}, {"amount", 10.0}, {"accountDiscountAmount", -2.0}})), 10.0);
    // A discount that is no number counts as none.
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Account"}, {"amount", 10.0}, {"accountDiscountAmount", "x"}})), 10.0);
    EXPECT_DOUBLE_EQ(PaymentTenderLine::coveredAmount(row({{"settlementType", "Cash"}, {"amount", 10.0}, {"accountDiscountAmount", 2.0}})), 10.0);
}

TEST(TenderLine, ReadsEveryLineIdEncoding)
{
    // Three encodings are read: a comma list, a JSON array of plain values, and a JSON array of
    // objects with localItemId. Empty texts, the text "null" and objects without that key are
    // dropped, and the number 7 becomes "7".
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
    // An empty id must not match a summary that has no order yet.
    EXPECT_FALSE(s.belongsTo(""));
    s.orderId = "o";
    s.orderTotal = 10.0;
    s.totalPaid = 9.996;
    // 10.0 - 9.996 leaves 0.004, which is below the limit of 0.005 and so counts as settled.
    s.balanceDue = 0.004;
    EXPECT_EQ(s.statusLabel(), "PAID");
    s.balanceDue = 0.005;  // one minor unit
    EXPECT_EQ(s.statusLabel(), "PARTIALLY PAID");
    s.totalPaid = 0.0;
    EXPECT_EQ(s.statusLabel(), "UNPAID");
    // A zero balance is not enough for PAID: with nothing ordered and nothing paid the label stays
    // UNPAID.
    s.orderTotal = 0.0;
    s.balanceDue = 0.0;
    EXPECT_EQ(s.statusLabel(), "UNPAID");
}
