/*
 * Checks the refund rules as plain function calls, with no database, terminal or back office. A
 * table of cases each changes one valid cash request and compares the problem text returned, or
 * its absence, with the expected one. A second test covers the conversion from minor units to
 * currency units.
 */
#include "features/refund/refund_service.h"

#include <gtest/gtest.h>

namespace tabrune::refund {
namespace {

// The valid starting point: 2000 of 2000 paid, with no terminal reference set. The case of a card
// without a reference relies on that gap, as it changes only the settlement type.
RefundRequest cash()
{
    RefundRequest r;
    r.orderId = QStringLiteral("srv-1");
    r.settlementSeqId = 1;
    r.settlementType = QStringLiteral("Cash");
    r.amountMinor = 2000;
    r.paidMinor = 2000;
    r.reason = QStringLiteral("Wrong order");
    return r;
}

// What is refused before anything is started, and the message staff see.
TEST(RefundRequestTest, ProblemsFoundBeforeAnythingStarts)
{
    struct Case {
        const char* name;
        std::function<void(RefundRequest&)> change;
        const char* problem;  // null: none
    };
    const Case cases[] = {
        {"whole cash settlement", [](RefundRequest&) {}, nullptr},
        {"part of it", [](RefundRequest& r) { r.amountMinor = 500; }, nullptr},
        {"other tender", [](RefundRequest& r) { r.settlementType = QStringLiteral("Other"); }, nullptr},
        {"card with its reference",
         [](RefundRequest& r) {
             // Both fields must change together: the type alone gives the refusal in the last
             // case.
             r.settlementType = QStringLiteral("Card");
             r.originalTxnRef = QStringLiteral("TXN-1");
         },
         nullptr},
        {"nothing", [](RefundRequest& r) { r.amountMinor = 0; }, "A refund must be more than 0"},
        {"negative", [](RefundRequest& r) { r.amountMinor = -100; }, "A refund must be more than 0"},
        {"more than paid", [](RefundRequest& r) { r.amountMinor = 2001; },
         "A refund cannot be more than was paid and not yet refunded ($20.00)"},
        {"more than is left after a refund",
         [](RefundRequest& r) {
             // 2000 paid less 1500 refunded leaves 500, so 600 is refused although it is below the
             // amount paid, and the message names $5.00.
             r.alreadyRefundedMinor = 1500;
             r.amountMinor = 600;
         },
         "A refund cannot be more than was paid and not yet refunded ($5.00)"},
        {"already refunded in full", [](RefundRequest& r) { r.alreadyRefundedMinor = 2000; },
         "A refund cannot be more than was paid and not yet refunded ($0.00)"},
        {"account tender", [](RefundRequest& r) { r.settlementType = QStringLiteral("Account"); },
         "Only cash, card and other payments can be refunded"},
        {"blank reason", [](RefundRequest& r) { r.reason = QStringLiteral("   "); }, "Enter a reason for the refund"},
        {"no order", [](RefundRequest& r) { r.orderId.clear(); }, "No order to refund"},
        {"card without reference", [](RefundRequest& r) { r.settlementType = QStringLiteral("Card"); },
         "This card payment has no terminal reference and cannot be refunded to the card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each case, so no change carries over to the next.
        RefundRequest r = cash();
        c.change(r);
        const auto problem = refundRequestProblem(r);
        // A missing problem compares as "none" and fails with readable text; in the other branch
        // the problem is dereferenced only when the check fails, and so when it holds a value.
        if (c.problem)
            EXPECT_EQ(problem.value_or(QStringLiteral("none")), QString::fromUtf8(c.problem));
        else
            EXPECT_FALSE(problem.has_value()) << problem->toStdString();
    }
}

TEST(RefundRequestTest, MinorUnitsToCurrencyUnits)
{
    // The second argument is the number of minor units in one currency unit: 1250 / 100 = 12.5,
    // 1250 / 1000 = 1.25.
    EXPECT_DOUBLE_EQ(refundUnits(1250, 100), 12.5);
    EXPECT_DOUBLE_EQ(refundUnits(1250, 1000), 1.25);
    EXPECT_DOUBLE_EQ(refundUnits(1250, 0), 12.5);  // a till without a factor counts cents
}

}  // namespace
}  // namespace tabrune::refund
