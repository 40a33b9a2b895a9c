/*
 * Pins the cart's rules on rows held in memory, with no database and no controller: when a line
 * counts as placed or voided, how amounts add up, how variations are decoded and synced, and what
 * closing the menu removes. The rows come from line(), which holds just the cells a test names, so
 * missing cells are covered as well. Amounts are compared with EXPECT_EQ, which for doubles means
 * exact equality, so a sum that drifts in its last bits fails.
 */
#include "features/cart/cart_line.h"
#include "features/cart/cart_totals.h"
#include "features/cart/item_variation.h"
#include "features/cart/order_actions_service.h"

#include <gtest/gtest.h>

namespace tabrune {
namespace {

// A cell that is not listed is absent from the row, which is different from a cell holding a null
// value.
RowMap line(std::initializer_list<std::pair<QString, QVariant>> cells)
{
    RowMap m;
    for (const auto& [k, v] : cells)
        m.insert(k, v);
    return m;
}

TEST(CartLineRules, PlacedMeansASequenceNumberOrAPunchStamp)
{
    // Either field is enough on its own. Zero counts as no value whether it comes as a number, as
    // text or with blanks around it, and text that is no number, such as "abc", does not place a
    // line.
    struct Case {
        QVariant seq;
        QVariant punch;
        bool placed;
    } cases[] = {
        {0, QStringLiteral("0"), false},  {0, QString(), false},         {0, QStringLiteral("abc"), false},
        {QVariant(), QVariant(), false},   {4, QString(), true},          {0, QStringLiteral("1700000000000"), true},
        {QStringLiteral("0"), QString(), false}, {0, QStringLiteral(" 0 "), false},
    };
    for (const Case& c : cases) {
        const RowMap l = line({{QStringLiteral("itemSequenceNo"), c.seq}, {QStringLiteral("punchAt"), c.punch}});
        EXPECT_EQ(cartline::isPlaced(l), c.placed) << c.seq.toString().toStdString() << " / " << c.punch.toString().toStdString();
    }
}

TEST(CartLineRules, OnlyTheExactTextTrueVoidsALine)
{
    // Case matters and a missing cell means the line is live, so code that voids a line has to
    // store the lowercase text.
    EXPECT_TRUE(cartline::isVoided(line({{QStringLiteral("deleteFlag"), QStringLiteral("true")}})));
    EXPECT_FALSE(cartline::isVoided(line({{QStringLiteral("deleteFlag"), QStringLiteral("TRUE")}})));
    EXPECT_FALSE(cartline::isVoided(line({{QStringLiteral("deleteFlag"), QStringLiteral("false")}})));
    EXPECT_FALSE(cartline::isVoided(RowMap{}));
}

TEST(CartTotals, AHundredLinesOfTenCentsSumToTenExactlyAndVoidsAddNothing)
{
    // Adding 0.1 a hundred times in binary doubles does not give exactly 10, so this holds only if
    // the sum is kept in a decimal or whole-cent form.
    RowMaps lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back(line({{QStringLiteral("itemPrice"), 0.1}, {QStringLiteral("itemSurchargeAmount"), 0.01},
                              {QStringLiteral("quantity"), 3}}));
    // Were the voided line counted, the item total would be 60.
    lines.push_back(line({{QStringLiteral("itemPrice"), 50.0}, {QStringLiteral("deleteFlag"), QStringLiteral("true")}}));
    // The bill is 10.00 + 1.00 + 1.01. The double nearest 1.005 lies just below it, so rounding
    // the binary value would give 1.00 and a bill of 12.00.
    const CartTotals t = computeCartTotals(lines, 1.005);
    EXPECT_EQ(t.itemTotal, 10.0);  // the stored amount is the whole line's: never times the quantity
    EXPECT_EQ(t.surchargeTotal, 1.0);
    EXPECT_EQ(t.billTotal, 12.01);  // 1.005 rounds to 1.01 on its decimal form
}

TEST(CartTotals, PricesWithManyDecimalsAndTextAmountsStayExactToTheCent)
{
    // 19.999 + 0.333333333 is 20.332333333, which rounds to 20.33. The unreadable text and the
    // infinite amount add nothing and do not spoil the sum.
    const RowMaps lines = {line({{QStringLiteral("itemPrice"), QStringLiteral("19.999")}}),
                           line({{QStringLiteral("itemPrice"), 0.333333333}}),
                           line({{QStringLiteral("itemPrice"), QStringLiteral("abc")}}),
                           line({{QStringLiteral("itemPrice"), std::numeric_limits<double>::infinity()}})};
    EXPECT_EQ(computeCartTotals(lines, 0).itemTotal, 20.33);
    EXPECT_EQ(computeCartTotals({}, 0), CartTotals{});
}

TEST(ItemVariations, StoredListsDecodeSortedOrNotAtAll)
{
    // The entry titled "S" has no price and still decodes, so a missing price is allowed.
    const QList<ItemVariation> sorted = ItemVariation::decodeList(QStringLiteral(
        R"([{"sequenceNumber":3,"title":"L","price":2},{"sequenceNumber":1,"title":"S"},{"sequenceNumber":2,"title":"M","price":1}])"));
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].title, QStringLiteral("S"));
    EXPECT_EQ(sorted[2].price, 2.0);
    // A price given as text rejects the entire list; no partial list comes back.
    for (const char* bad : {"", "not json", R"({"a":1})", R"([{"title":"S","price":"1.5"}])"})
        EXPECT_TRUE(ItemVariation::decodeList(QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_TRUE(ItemVariation::decodeList(QVariant(42)).isEmpty());
    // Initial choice: the only variation; an edited line's by title, then by sequence number.
    EXPECT_EQ(initialVariationIndex(sorted.mid(0, 1)), 0);
    // With several variations and no edited line nothing is preselected, so the choice stays with
    // staff.
    EXPECT_FALSE((initialVariationIndex(sorted)).has_value());
    // No variation is titled "Gone", so the sequence number 2 decides and finds "M" at index 1.
    const RowMap edited = LineVariation{std::nullopt, std::nullopt, QStringLiteral("Gone"), 2, 0}.toRow();
    EXPECT_EQ(initialVariationIndex(sorted, edited), 1);
    EXPECT_EQ(missingVariationMessage(QString()), QStringLiteral("Please select a Variant option"));
    // Server prices are in minor units: 1250 at 100 per unit becomes 12.5.
    const auto fromServer = LineVariation::fromServer(std::nullopt, std::nullopt, nlohmann::ordered_json{{"title", "L"}, {"price", 1250}}, 100);
    ASSERT_TRUE(fromServer);
    EXPECT_EQ(fromServer->price, 12.5);
}

// The variation's price goes up in minor units as every other amount of the order JSON does:
// the double product rounded, halves away from zero (1.005 is 100.49999999999999 cents).
TEST(ItemVariationRules, TheSyncedPriceIsInMinorUnitsLikeTheRestOfTheOrder)
{
    // A subdivision of 0 is treated as 100, so 19.99 becomes 1999. 12.345 gives 1234.5 and rounds
    // up to 1235. The cart totals round 1.005 up to 1.01 while the sync sends 100 for it, so the
    // two roundings are not interchangeable.
    const struct {
        double price;
        qint64 subdivision;
        qint64 cents;
    } cases[] = {{2.5, 100, 250}, {1.005, 100, 100}, {12.345, 100, 1235}, {19.99, 0, 1999}, {1.2345, 1000, 1235}};
    for (const auto& c : cases) {
        const RowMap row = LineVariation{QStringLiteral("v-1"), QStringLiteral("Size"), QStringLiteral("Large"), 2, c.price}.toRow();
        EXPECT_EQ(LineVariation::syncKeysForRow(row, c.subdivision)["itemVariationRef"]["price"], c.cents) << c.price;
    }
}

TEST(MenuClosePlanning, NeverPlacedOrdersGoUnplacedLinesLeaveAndAllVoidedIsSeen)
{
    auto l = [](int id, int seq, const char* del) {
        return line({{QStringLiteral("itemId"), id}, {QStringLiteral("itemSequenceNo"), seq},
                     {QStringLiteral("deleteFlag"), QString::fromLatin1(del)}});
    };
    // The plan reads: whether the whole order goes, the ids of the lines to remove, and whether
    // all lines are voided. The same two unplaced lines drop the order when the flag is false, but
    // with true the order stays and only the lines leave.
    EXPECT_EQ(planMenuClose({l(1, 0, "false"), l(2, 0, "false")}, false), (MenuClosePlan{true, {}, false}));
    EXPECT_EQ(planMenuClose({l(1, 0, "false"), l(2, 0, "false")}, true), (MenuClosePlan{false, {1, 2}, false}));
    EXPECT_EQ(planMenuClose({l(1, 3, "false"), l(2, 0, "false"), l(3, 0, "false")}, false),
              (MenuClosePlan{false, {2, 3}, false}));
    // Voided lines that were placed are not removed; the plan only reports them, and with the flag
    // set it does not report them either.
    EXPECT_EQ(planMenuClose({l(1, 3, "true"), l(2, 4, "true")}, false), (MenuClosePlan{false, {}, true}));
    EXPECT_EQ(planMenuClose({l(1, 3, "true")}, true), (MenuClosePlan{false, {}, false}));
    // An unplaced line whose itemId is not a number cannot be named for removal, so it is left out
    // of the list and the order stays.
    RowMap noId = l(0, 0, "false");
    noId.insert(QStringLiteral("itemId"), QStringLiteral("x"));
    EXPECT_EQ(planMenuClose({l(1, 3, "false"), noId}, false), (MenuClosePlan{false, {}, false}));
}

}  // namespace
}  // namespace tabrune
