/*
 * Checks how an order's settlements become one line of text, from the JSON list, from tender
 * records and from a ready list of names. Wherever no name is left, the text is "N/A".
 */
#include "shared/format/payment_mode.h"

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// An order's payment mode names every kind of tender it was paid with, once, in the order taken;
// an "Other" tender by the payment type chosen; refunds and nameless tenders name nothing.
TEST(PaymentMode, EveryKindOfTenderOnceInTheOrderTaken)
{
    struct Case {
        const char* what;
        Json settlements;
        const char* mode;
    };
    // In the refund row the second Cash is dropped as a repeat, the Other tender gives its trimmed
    // type, and the refunded Card is left out, leaving "Cash, Gift voucher". Entries that are no
    // object are skipped without spoiling the rest.
    const Case cases[] = {
        {"none", Json::array(), "N/A"},
        {"not a list", Json(), "N/A"},
        {"an Other tender without its type", Json::array({{{"settlementType", "Other"}, {"otherSettlementType", ""}}}), "N/A"},
        {"an Other tender", Json::array({{{"settlementType", "Other"}, {"otherSettlementType", " Voucher "}}}), "Voucher"},
        {"one tender", Json::array({{{"settlementType", "Cash"}}}), "Cash"},
        {"two kinds, as taken", Json::array({{{"settlementType", "Card"}}, {{"settlementType", "Cash"}}}), "Card, Cash"},
        {"a kind twice, an Other tender and a refund",
         Json::array({{{"settlementType", "Cash"}, {"settlementSection", "Split"}},
                      {{"settlementType", "Cash"}, {"settlementSection", "Split"}},
                      {{"settlementType", "Other"}, {"otherSettlementType", "Gift voucher"}},
                      {{"settlementType", "Card"}, {"settlementSection", "REFUND"}}}),
         "Cash, Gift voucher"},
        {"entries that are no map", Json::array({"Cash", 5, {{"settlementType", "Card"}}}), "Card"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paymentModeOf(c.settlements), c.mode) << c.what;
    // Names are trimmed here too, and a section other than a refund, such as "Remainder", does not
    // exclude its tender.
    EXPECT_EQ(tenderNames({{"Cash", "", ""}, {" Card ", "", "Remainder"}, {"", "", ""}, {"Cash", "", "refund"}}),
              (QStringList{"Cash", "Card"}));
    EXPECT_EQ(paymentModeText({}), "N/A");
}

}  // namespace
