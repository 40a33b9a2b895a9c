// The coupon rules: scope, eligibility, the saving with its caps, the refusals and the card
// texts, in tables of cases.
#include "domain/entities/catalog/coupon_rules.h"

#include <gtest/gtest.h>

#include <QHash>

namespace tabrune::records {
namespace coupon_rules_test {

// 2026-12-17 12:00 UTC, in a zone 13 hours ahead (the local day is the 18th).
constexpr qint64 kNoon = 1'797'508'800'000;
// One day in milliseconds, the unit of kNoon, so start and end dates can be moved by whole days.
constexpr qint64 kDay = 86'400'000;
// The moment is in milliseconds but the zone offset is in seconds: 13 * 3600 = 46800.
const CouponDay kToday{kNoon, 13 * 3600};

// Builds a valid ten percent coupon and lets a case override or add cells, so each table row names
// just what it changes. With no discountOn cell, the coupon covers the whole bill.
DbRow coupon(std::vector<std::pair<QString, DbValue>> cells)
{
    DbRow row({{"uuid", "c-1"}, {"title", "Ten"}, {"discountType", "PercentageDiscount"}, {"discountValue", 10.0}});
    for (auto& [k, v] : cells)
        row.set(k, v);
    return row;
}

// Builds an order line whose total is stored as text with two decimals, 12.5 becoming "12.50", so
// the rules have to parse the price. The categories are empty unless a case gives them.
DbRow line(const QString& itemUuid, double total, const QString& parent = {}, const QString& sub = {})
{
    return DbRow({{"itemId", 1}, {"itemUuid", itemUuid}, {"itemTotalPrice", QString::number(total, 'f', 2)},
                  {"parentCategoryId", parent}, {"subCategoryId", sub}});
}

TEST(CouponRules, ScopeFollowsTheWordAndTheUuids)
{
    struct Case {
        DbValue on;
        DbValue uuids;
        CouponScope expected;
    };
    // The word is trimmed but its case matters: " Order " is accepted, and "Item" is a known word
    // where "item" is unsupported. An item or category coupon whose uuid list is empty, blank or
    // unreadable falls back to the whole bill, so bad list data widens the scope instead of
    // refusing the coupon.
    const std::vector<Case> cases = {
        {DbValue(), DbValue(), CouponScope::wholeBill},
        {"None", R"(["a"])", CouponScope::wholeBill},
        {" Order ", DbValue(), CouponScope::wholeBill},
        {"ItemDiscount", R"(["a"])", CouponScope::items},
        {"ItemDiscount", "", CouponScope::wholeBill},
        {"Item", R"(["", " "])", CouponScope::wholeBill},
        {"ItemDiscount", "not json", CouponScope::wholeBill},
        {"CategoryDiscount", R"(["cat"])", CouponScope::categories},
        {"Category", "[]", CouponScope::wholeBill},
        {"item", R"(["a"])", CouponScope::unsupported},
        {"Menu", DbValue(), CouponScope::unsupported},
        {"Bill", DbValue(), CouponScope::unsupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CouponRules::scopeOf(coupon({{"discountOn", c.on}, {"applicableOnUuids", c.uuids}})), c.expected)
            << c.on.toString().toStdString() << " " << c.uuids.toString().toStdString();
}

TEST(CouponRules, TheSavingIsCappedByTheBaseAndTheMaximum)
{
    struct Case {
        const char* type;
        double value;
        double max;
        double amount;
        double expected;
    };
    // Ten percent of 250.00 is 25.00, cut to the maximum of 20.00, while 150.00 gives 15.00 and
    // stays below it. A maximum of 0 means no cap. The result is rounded to cents, 12.5% of 33.33
    // being 4.16625 and so 4.17, and it stays between zero and the amount: 101% of 30.00 gives
    // 30.00, and negative values give 0.00.
    const std::vector<Case> cases = {
        {"PercentageDiscount", 10, 20, 250.00, 20.00},
        {"PercentageDiscount", 10, 20, 150.00, 15.00},
        {"PercentageDiscount", 10, 0, 80.00, 8.00},
        {"PercentageDiscount", 10, 5, 80.00, 5.00},
        {"PercentageDiscount", 12.5, 0, 33.33, 4.17},
        {"PercentageDiscount", 101, 0, 30.00, 30.00},
        {"PercentageDiscount", -5, 0, 30.00, 0.00},
        {"FlatDiscount", 30, 0, 25.00, 25.00},
        {"FlatDiscount", -4, 0, 25.00, 0.00},
        {"FlatDiscount", 50, 0, 30.00, 30.00},
        {"None", 50, 0, 30.00, 0.00},
    };
    // The one line totals 10 while the amounts go up to 250, which shows that a whole-bill coupon
    // works from the amount passed in and not from the sum of the lines.
    const DbRows lines{line("x", 10)};
    for (const Case& c : cases) {
        const DbRow cp = coupon({{"discountType", c.type}, {"discountValue", c.value}, {"maxDiscountAmount", c.max}});
        EXPECT_DOUBLE_EQ(CouponRules::discountFor(cp, lines, c.amount), c.expected) << c.type << " " << c.value << " on " << c.amount;
    }
}

TEST(CouponRules, AScopedCouponTakesOnlyItsLines)
{
    // The flat value of 100 is far above any line, so the result shows the limit set by the
    // eligible lines. The uuid "absent" matches no line and adds nothing.
    const DbRow items = coupon({{"discountOn", "ItemDiscount"}, {"applicableOnUuids", R"(["burger","absent"])"}, {"discountType", "FlatDiscount"},
                                {"discountValue", 100.0}});
    const DbRows lines{line("burger", 12.5), line("soup", 8.0)};
    // Just the burger line counts towards the base, 12.5 out of 20.5.
    EXPECT_DOUBLE_EQ(CouponRules::baseFor(items, lines, 20.5), 12.5);
    EXPECT_DOUBLE_EQ(CouponRules::baseFor(items, lines, 10.0), 10.0);  // never above the order amount
    // The flat 100 is cut to the base of 12.5, not to the order amount of 20.5.
    EXPECT_DOUBLE_EQ(CouponRules::discountFor(items, lines, 20.5), 12.5);

    const DbRow categories = coupon({{"discountOn", "CategoryDiscount"}, {"applicableOnUuids", R"(["starters"])"}});
    // A category coupon matches on either the subcategory or the parent category, so the same uuid
    // is tried in both places.
    EXPECT_TRUE(CouponRules::isItemEligible(categories, line("soup", 8, "", "starters")));
    EXPECT_TRUE(CouponRules::isItemEligible(categories, line("soup", 8, "starters")));
    EXPECT_FALSE(CouponRules::isItemEligible(categories, line("soup", 8, "mains", "")));
    EXPECT_FALSE(CouponRules::isItemEligible(items, line("", 8)));
}

TEST(CouponRules, TheFirstReasonThatAppliesIsGiven)
{
    const DbRows lines{line("burger", 30)};
    // Expected local date of kNoon, compared at the end of the test.
    const QString today = "18 Dec";
    struct Case {
        DbRow coupon;
        DbRows lines;
        QString orderType;
        double amount;
        std::optional<QString> expected;
    };
    // An empty result means the coupon can be used. Dates are compared by local day and both ends
    // are included, so a coupon that starts or ends at kNoon is valid today. An end date of "0"
    // counts as no end, and a blank order type skips the availability check. The minimum is met by
    // an equal amount: 20.00 passes and 19.99 does not.
    const std::vector<Case> cases = {
        {coupon({}), lines, "DineIn", 30, std::nullopt},
        {coupon({{"startDate", kNoon + kDay}}), lines, "DineIn", 30, QString("Starts on 19 Dec")},
        {coupon({{"startDate", kNoon}}), lines, "DineIn", 30, std::nullopt},
        {coupon({{"endDate", kNoon - kDay}}), lines, "DineIn", 30, QString("Expired on 17 Dec")},
        {coupon({{"endDate", kNoon}}), lines, "DineIn", 30, std::nullopt},  // the end day itself is valid
        {coupon({{"endDate", "0"}}), lines, "DineIn", 30, std::nullopt},
        {coupon({{"availabilityList", R"(["DineIn"])"}}), lines, "TakeAway", 30, QString("Not for TakeAway orders")},
        {coupon({{"availabilityList", R"(["DineIn"])"}}), lines, " ", 30, std::nullopt},
        {coupon({{"discountType", "None"}}), lines, "DineIn", 30, QString("This coupon cannot be applied")},
        {coupon({{"discountOn", "item"}}), lines, "DineIn", 30, QString("This coupon type is not supported yet")},
        {coupon({}), DbRows{}, "DineIn", 30, QString("No items in this order are eligible for this coupon")},
        {coupon({{"minOrderValue", 20.0}}), lines, "DineIn", 19.99, QString("Minimum order €20.00")},
        {coupon({{"minOrderValue", 20.0}}), lines, "DineIn", 20.00, std::nullopt},
        // 0.1 + 0.2 is not 0.3 as a double; in cents it is.
        {coupon({{"minOrderValue", 0.3}}), lines, "DineIn", 0.1 + 0.2, std::nullopt},
    };
    // The streamed text names the expected reason, which tells the table rows apart when one
    // fails.
    for (const Case& c : cases)
        EXPECT_EQ(CouponRules::unavailableReason(c.coupon, "€", c.lines, c.orderType, c.amount, kToday), c.expected)
            << c.expected.value_or("none").toStdString();
    // Noon UTC plus 13 hours is 01:00 on the 18th; without the offset the text would be 17 Dec.
    EXPECT_EQ(CouponRules::dayMonth(kNoon, kToday.offsetSeconds), today);
}

TEST(CouponRules, CardTexts)
{
    // A fractional percentage gets two decimals and a whole one gets none, while the flat amount
    // of 5 is written as $5.00.
    EXPECT_EQ(CouponRules::headlineFor(coupon({{"discountValue", 12.5}}), "$"), "12.50% OFF");
    EXPECT_EQ(CouponRules::headlineFor(coupon({}), "$"), "10% OFF");
    EXPECT_EQ(CouponRules::headlineFor(coupon({{"discountType", "FlatDiscount"}, {"discountValue", 5}}), "$"), "$5.00 OFF");
    // "Percentage" is not the stored word "PercentageDiscount", so the headline is a dash and not
    // a guess at the type.
    EXPECT_EQ(CouponRules::headlineFor(coupon({{"discountType", "Percentage"}}), "$"), "—");
    EXPECT_EQ(CouponRules::capFor(coupon({{"maxDiscountAmount", 20}}), "$"), QString("up to $20.00"));
    // A flat coupon shows no cap text, even with the same maximum of 20 that gives a text for the
    // percentage coupon above.
    EXPECT_EQ(CouponRules::capFor(coupon({{"discountType", "FlatDiscount"}, {"maxDiscountAmount", 20}}), "$"), std::nullopt);

    // Titles by uuid, items and categories together. The uuid "zz" is left out on purpose, to
    // reach the cases where no title is found.
    const QHash<QString, QString> names{{"a", "Burger"}, {"b", "Fries"}, {"c", "Shake"}, {"cat", "Starters"}};
    auto scope = [&](const char* on, const char* uuids) {
        return CouponRules::scopeTextFor(coupon({{"discountOn", on}, {"applicableOnUuids", uuids}}), names);
    };
    EXPECT_EQ(scope("Order", ""), "Whole bill");
    EXPECT_EQ(scope("Menu", ""), "—");
    // Two known titles are listed by name. Three items, or a uuid without a title, switch to a
    // count, so "a" with "zz" reads "2 items" and not "Burger" alone. The count picks its word by
    // number, as in "1 category".
    EXPECT_EQ(scope("ItemDiscount", R"(["a","b"])"), "Burger, Fries");
    EXPECT_EQ(scope("ItemDiscount", R"(["a","b","c"])"), "3 items");
    EXPECT_EQ(scope("ItemDiscount", R"(["a","zz"])"), "2 items");
    EXPECT_EQ(scope("CategoryDiscount", R"(["cat"])"), "Starters");
    EXPECT_EQ(scope("CategoryDiscount", R"(["zz"])"), "1 category");

    // Counted from the local 18th, 17 days back is 1 Dec and 13 days on is 31 Dec.
    const DbRow dated = coupon({{"minOrderValue", 20}, {"startDate", kNoon - 17 * kDay}, {"endDate", kNoon + 13 * kDay}});
    // The order of the list is part of the result: the minimum comes first, then the dates.
    EXPECT_EQ(CouponRules::conditionsFor(dated, "$", kToday), (QStringList{"Min $20.00", "1 Dec – 31 Dec"}));
    // Equal start and end days collapse into one date instead of a range from 18 Dec to 18 Dec.
    EXPECT_EQ(CouponRules::validityText(coupon({{"startDate", kNoon}, {"endDate", kNoon}}), kToday), QString("18 Dec"));
    EXPECT_EQ(CouponRules::validityText(coupon({{"startDate", kNoon}}), kToday), QString("from 18 Dec"));
    EXPECT_EQ(CouponRules::validityText(coupon({{"endDate", kNoon}}), kToday), QString("till 18 Dec"));
    EXPECT_EQ(CouponRules::validityText(coupon({}), kToday), std::nullopt);

    // This message formats money differently from the card texts: 25 becomes 25.0, with at least
    // one decimal, and 12.25 keeps both of its own, where the card would show two decimals for a
    // whole amount.
    EXPECT_EQ(CouponRules::minimumOrderMessage("$", 25), "Minimum order value should be $25.0 to apply this coupon.");
    EXPECT_EQ(CouponRules::minimumOrderMessage("€", 12.5), "Minimum order value should be €12.5 to apply this coupon.");
    EXPECT_EQ(CouponRules::minimumOrderMessage("$", 12.25), "Minimum order value should be $12.25 to apply this coupon.");
}

}  // namespace coupon_rules_test
}  // namespace tabrune::records
