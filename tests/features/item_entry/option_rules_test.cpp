/*
 * Checks how options and item variations are chosen, validated, priced and turned into the cart's
 * records, working on rows built in memory instead of a stored menu. Small builders make the
 * option rows, group details and items. Two tables of cases drive an OptionSelection through taps,
 * one looking at what ends up chosen and the other at the message that stops an add. The remaining
 * tests go from rows through buildOptionGroups to a selection, to modification groups or headings,
 * and from an item's variation list to the values kept on a cart line. Groups are addressed by
 * their position, options by their id.
 */
#include "features/item_entry/option_rules.h"

#include <gtest/gtest.h>

namespace tabrune::item_entry {
namespace {

// The defaults give an inactive option with sequence number 0, so a test names these two only when
// preselection or order matters to it.
DbRow optionRow(qint64 id, const QString& group, const QString& title, std::optional<double> price, int active = 0,
                qint64 seq = 0)
{
    DbRow row;
    row.set(QStringLiteral("id"), id);
    row.set(QStringLiteral("customizationUuid"), group);
    row.set(QStringLiteral("title"), title);
    // Without a price the column is still set, but to an empty value, which keeps "no price"
    // distinct from a price of 0.
    row.set(QStringLiteral("price"), price ? DbValue(*price) : DbValue());
    row.set(QStringLiteral("active"), qint64(active));
    row.set(QStringLiteral("sequenceNumber"), seq);
    return row;
}

// No uuid is written here. A test that expects one on the resulting group has to set it on the
// returned row.
DbRow detail(const QString& title, const QString& type, qint64 min, qint64 max)
{
    DbRow row;
    row.set(QStringLiteral("title"), title);
    row.set(QStringLiteral("customizationType"), type);
    row.set(QStringLiteral("minimumSelection"), min);
    row.set(QStringLiteral("maximumSelection"), max);
    return row;
}

// Builds a group directly, without buildOptionGroups. Option ids run from 1, and each price is the
// id times the base price, so with 0.5 option 3 costs 1.5. The title doubles as the uuid.
OptionGroup group(const QString& title, const QString& type, qint64 min, qint64 max, int options, double price = 0.5)
{
    OptionGroup g;
    g.uuid = title;
    g.title = title;
    g.type = type;
    g.minimum = min;
    g.maximum = max;
    for (int i = 1; i <= options; ++i) {
        OptionChoice o;
        o.id = i;
        o.title = QStringLiteral("o%1").arg(i);
        o.price = price * i;
        // The row repeats the choice's id, title and price so that the two agree, and its active
        // value stays 0, so no option is marked as a default.
        o.row = optionRow(i, title, o.title, o.price);
        g.options.push_back(o);
    }
    return g;
}

struct TapCase {
    // Becomes the suffix of the generated test's name, so it must be unique within its table and
    // hold only letters, digits and underscores.
    const char* name;
    const char* type;
    qint64 minimum;
    qint64 maximum;
    std::vector<qint64> taps;     // option ids tapped in turn
    // Listed in ascending id order whatever the order of the taps, because the test collects ids
    // from 1 to 4: taps 4, 1 are expected as 1, 4.
    std::vector<qint64> chosen;   // what is chosen afterwards
    const char* lastMessage;      // the message of the last tap
};

class OptionTapRules : public ::testing::TestWithParam<TapCase> {};

// Plays the taps on one group of four options and compares the final state. Each tap overwrites
// the previous result, so a message given by an earlier tap would not be noticed; a refusal has to
// be the last tap of its case.
TEST_P(OptionTapRules, FollowTheGroupType)
{
    const TapCase& c = GetParam();
    OptionSelection selection({group(QStringLiteral("Sides"), QString::fromLatin1(c.type), c.minimum, c.maximum, 4)});
    OptionTap last;
    for (qint64 id : c.taps)
        last = selection.tap(0, id);
    std::vector<qint64> chosen;
    for (qint64 id = 1; id <= 4; ++id)
        if (selection.isChosen(0, id))
            chosen.push_back(id);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(last.message, QString::fromUtf8(c.lastMessage));
}

// A maximum of 0 means two things: no limit for a MultiSelection, but no option at all for a
// FixedSelection. A refused tap leaves the earlier choices in place and does not push out the
// oldest. In multi_unselect_then_choose the taps 1, 2, 1, 3 choose 1 and 2, drop 1, and so leave
// room under the maximum of 2 for 3. A SingleSelection replaces its choice and keeps it when it is
// tapped again, even with a minimum of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTapRules,
    ::testing::Values(
        TapCase{"single_moves_the_choice", "SingleSelection", 1, 5, {1, 3}, {3}, ""},
        TapCase{"single_tap_on_chosen_keeps_it", "SingleSelection", 1, 5, {2, 2}, {2}, ""},
        TapCase{"optional_single_tap_on_chosen_keeps_it", "SingleSelection", 0, 1, {2, 2}, {2}, ""},
        TapCase{"optional_single_moves_after_a_repeated_tap", "SingleSelection", 0, 1, {2, 2, 4}, {4}, ""},
        TapCase{"multi_up_to_its_maximum", "MultiSelection", 0, 2, {1, 2}, {1, 2}, ""},
        TapCase{"multi_refuses_a_third", "MultiSelection", 0, 2, {1, 2, 3}, {1, 2},
                "You can select only 2 options. Unselect one first."},
        TapCase{"multi_unselect_then_choose", "MultiSelection", 0, 2, {1, 2, 1, 3}, {2, 3}, ""},
        TapCase{"multi_without_maximum_has_no_limit", "MultiSelection", 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}, ""},
        TapCase{"fixed_up_to_its_number", "FixedSelection", 0, 2, {4, 1}, {1, 4}, ""},
        TapCase{"fixed_refuses_one_more", "FixedSelection", 0, 2, {1, 2, 3}, {1, 2},
                "You can select only 2 options. Unselect one first."},
        TapCase{"fixed_zero_takes_nothing", "FixedSelection", 0, 0, {1}, {},
                "You can select only 0 options. Unselect one first."},
        TapCase{"unknown_type_ignores_taps", "Whatever", 0, 5, {1, 2}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One group of three options, the taps made on it, and the answer expected when the line is about
// to be added.
struct CheckCase {
    const char* name;
    const char* type;
    qint64 minimum;
    qint64 maximum;
    std::vector<qint64> taps;
    const char* message;   // "" when Add may go on
};

class OptionAddChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(OptionAddChecks, GiveTheRuleBrokenAsItsMessage)
{
    const CheckCase& c = GetParam();
    OptionSelection selection({group(QStringLiteral("Toppings"), QString::fromLatin1(c.type), c.minimum, c.maximum, 3)});
    for (qint64 id : c.taps)
        selection.tap(0, id);
    // No message means the add may go on. It is turned into an empty string so that such cases can
    // be written as "" in the table.
    const auto message = selection.checkForAdd();
    EXPECT_EQ(message.value_or(QString()), QString::fromUtf8(c.message));
}

// For a FixedSelection the maximum is the exact number required: with a maximum of 2 and one tap,
// the message asks for exactly 2 although the minimum is 0. The minimum is enforced for a
// MultiSelection only; a SingleSelection with a minimum of 1 passes with nothing chosen.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionAddChecks,
    ::testing::Values(
        CheckCase{"multi_below_minimum", "MultiSelection", 1, 3, {}, "Please select at least 1 options in 'Toppings'"},
        CheckCase{"multi_at_minimum", "MultiSelection", 1, 3, {2}, ""},
        CheckCase{"fixed_short", "FixedSelection", 0, 2, {1}, "Please select exactly 2 options in 'Toppings'"},
        CheckCase{"fixed_exact", "FixedSelection", 0, 2, {1, 3}, ""},
        CheckCase{"fixed_zero_passes_empty", "FixedSelection", 0, 0, {}, ""},
        CheckCase{"single_minimum_is_not_checked", "SingleSelection", 1, 5, {}, ""},
        CheckCase{"single_with_a_choice", "SingleSelection", 1, 5, {3}, ""},
        CheckCase{"single_without_minimum_may_stay_empty", "SingleSelection", 0, 5, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Three options share the title "Oat", two of them in one group. Matching by title would choose
// several of them or charge the wrong price, so ids must decide both in a tap and when a stored
// line is reopened.
TEST(OptionSelectionTest, OptionsWithTheSameTitleAreChosenByTheirOwnId)
{
    std::vector<DbRow> rows = {optionRow(10, QStringLiteral("milk"), QStringLiteral("Oat"), 0.5),
                               optionRow(11, QStringLiteral("milk"), QStringLiteral("Oat"), 0.9, 0, 1),
                               optionRow(20, QStringLiteral("syrup"), QStringLiteral("Oat"), 0.3)};
    QHash<QString, DbRow> details{{QStringLiteral("milk"), detail(QStringLiteral("Milk"), QStringLiteral("MultiSelection"), 0, 3)},
                                  {QStringLiteral("syrup"), detail(QStringLiteral("Syrup"), QStringLiteral("MultiSelection"), 0, 3)}};
    // The uuid list sets the group positions used below: 0 is milk and 1 is syrup.
    OptionSelection selection(buildOptionGroups(rows, {QStringLiteral("milk"), QStringLiteral("syrup")}, details));
    selection.tap(0, 11);
    EXPECT_FALSE(selection.isChosen(0, 10));
    EXPECT_TRUE(selection.isChosen(0, 11));
    EXPECT_FALSE(selection.isChosen(1, 20));
    // Only option 11 counts, at 0.9. Its namesake in the same group would have given 0.5, and both
    // together 1.4.
    EXPECT_DOUBLE_EQ(selection.chosenPrice(), 0.9);
    const auto chosen = selection.chosenRows();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front().value(QStringLiteral("id")).toInt(), 11);

    // A stored line brings back exactly its options by id.
    OptionSelection reopened(selection.groups());
    // The reopened selection shares the groups but not the taps, so what is chosen in it comes
    // from the stored rows alone.
    reopened.chooseStored(chosen);
    EXPECT_TRUE(reopened.isChosen(0, 11));
    EXPECT_FALSE(reopened.isChosen(0, 10));
    EXPECT_FALSE(reopened.isChosen(1, 20));
}

// Small comes first by sequence number but is not active, so the group opens on Large at 1.5,
// ahead of Huge, which is active too. A tap on Huge reports 2.25 - 1.5 = 0.75, the amount to add
// to a price that already includes Large.
TEST(OptionSelectionTest, ASingleGroupOpensOnItsFirstActiveOptionAndMovesThePriceByTheDifference)
{
    std::vector<DbRow> rows = {optionRow(1, QStringLiteral("g"), QStringLiteral("Small"), 0.0, 0, 1),
                               optionRow(2, QStringLiteral("g"), QStringLiteral("Large"), 1.5, 1, 2),
                               optionRow(3, QStringLiteral("g"), QStringLiteral("Huge"), 2.25, 1, 3)};
    QHash<QString, DbRow> details{{QStringLiteral("g"), detail(QStringLiteral("Size"), QStringLiteral("SingleSelection"), 1, 1)}};
    OptionSelection selection(buildOptionGroups(rows, {QStringLiteral("g")}, details));
    EXPECT_TRUE(selection.isChosen(0, 2));
    EXPECT_DOUBLE_EQ(selection.chosenPrice(), 1.5);
    const OptionTap tap = selection.tap(0, 3);
    EXPECT_TRUE(tap.changed);
    EXPECT_DOUBLE_EQ(tap.priceDelta, 0.75);
    // Tapping the option already chosen must report no change, or a caller that reacts to changes
    // would act on it twice.
    EXPECT_FALSE(selection.tap(0, 3).changed);
}

// The uuid list decides both order and number of groups: "none" has no option rows and is left
// out, while "a" is listed twice and appears twice, which makes three groups from four entries.
// Within "b" the options go by sequence number, so y (1) comes before x (2) although its row comes
// later.
TEST(OptionSelectionTest, GroupsFollowTheCustomisationOrderWithDefaultsForMissingDetails)
{
    std::vector<DbRow> rows = {optionRow(1, QStringLiteral("b"), QStringLiteral("x"), std::nullopt, 0, 2),
                               optionRow(2, QStringLiteral("b"), QStringLiteral("y"), 1.0, 0, 1),
                               optionRow(3, QStringLiteral("a"), QStringLiteral("z"), 1.0)};
    auto groups = buildOptionGroups(rows, {QStringLiteral("a"), QStringLiteral("none"), QStringLiteral("b"), QStringLiteral("a")}, {});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].uuid, QStringLiteral("a"));
    EXPECT_EQ(groups[1].uuid, QStringLiteral("b"));
    EXPECT_EQ(groups[2].uuid, QStringLiteral("a"));
    EXPECT_EQ(groups[1].title, QStringLiteral("Unknown Customization"));
    EXPECT_EQ(groups[1].type, QStringLiteral("SingleSelection"));
    EXPECT_EQ(groups[1].minimum, 0);
    EXPECT_EQ(groups[1].maximum, 5);
    EXPECT_EQ(groups[1].options.front().title, QStringLiteral("y"));
}

TEST(OptionSelectionTest, TheControllerHoldsTheGroupsAsModificationGroups)
{
    DbRow unnumbered = optionRow(4, QStringLiteral("milk"), QStringLiteral("Soy"), std::nullopt, 0, 0);
    // The helper can only write a number and a text, so both are replaced by empty values here to
    // get an option that lacks them.
    unnumbered.set(QStringLiteral("sequenceNumber"), DbValue());
    unnumbered.set(QStringLiteral("title"), DbValue());
    std::vector<DbRow> rows = {optionRow(1, QStringLiteral("milk"), QStringLiteral("Oat"), 0.8, 1, 2), unnumbered,
                               optionRow(3, QStringLiteral("extra"), QStringLiteral("Shot"), 0.5, 2, 1)};
    DbRow milk = detail(QStringLiteral("Milk"), QStringLiteral("MultiSelection"), 1, 2);
    // The uuid on the modification group comes from this detail row. The "extra" group has no
    // detail row and is expected without one, even though its options name it.
    milk.set(QStringLiteral("uuid"), QStringLiteral("milk"));
    // Stored as a number but expected as the text "3" on the modification group.
    milk.set(QStringLiteral("sortOrder"), qint64(3));
    milk.set(QStringLiteral("iconUrl"), QStringLiteral("milk.png"));
    const auto groups = modificationGroupsOf(
        buildOptionGroups(rows, {QStringLiteral("extra"), QStringLiteral("milk")}, {{QStringLiteral("milk"), milk}}));
    ASSERT_EQ(groups.size(), 2);

    // A customisation without a stored row: the defaults, and empty texts for what it lacks.
    records::ModificationGroup extra;
    extra.headerTitle = QStringLiteral("Unknown Customization");
    extra.customizationType = QStringLiteral("SingleSelection");
    extra.maximumSelection = 5;
    // The stored active value of this option is 2, which gives false here.
    records::ModificationOption shot{QStringLiteral("Shot"), 0.5, false, std::nullopt, 1};
    extra.options = records::List<records::ModificationOption>({shot});
    EXPECT_EQ(groups[0], extra) << groups[0].toString().toStdString();

    const records::ModificationGroup& m = groups[1];
    EXPECT_EQ(m.headerTitle, QStringLiteral("Milk"));
    EXPECT_EQ(m.UUid, QStringLiteral("milk"));
    EXPECT_EQ(m.sortOrder, QStringLiteral("3"));
    EXPECT_EQ(m.iconUrl, QStringLiteral("milk.png"));
    EXPECT_EQ(m.customizationType, QStringLiteral("MultiSelection"));
    EXPECT_EQ(m.minimumSelection, 1);
    EXPECT_EQ(m.maximumSelection, 2);
    // Options by sequence number, a missing one counting as 0 but kept as none; "active" only for 1.
    ASSERT_EQ(m.options.size(), 2);
    EXPECT_EQ(m.options[0], (records::ModificationOption{std::nullopt, std::nullopt, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(m.options[1], (records::ModificationOption{QStringLiteral("Oat"), 0.8, true, std::nullopt, 2}));
    EXPECT_TRUE(m.toString().startsWith(QStringLiteral("ModificationGroup(headerTitle: Milk, UUid: milk, ")));
}

// A SingleSelection shows no limit even when its maximum is 1. A MultiSelection shows "max" only
// for a maximum above 0, since 0 stands for no limit, and a FixedSelection shows the bare number.
TEST(OptionSelectionTest, HeadingsNameTheTypeAndItsLimit)
{
    EXPECT_EQ(groupHeading(group(QStringLiteral("Milk"), QStringLiteral("SingleSelection"), 0, 1, 1)),
              QStringLiteral("Milk (SingleSelection)"));
    EXPECT_EQ(groupHeading(group(QStringLiteral("Toppings"), QStringLiteral("MultiSelection"), 0, 3, 1)),
              QStringLiteral("Toppings (MultiSelection max 3)"));
    EXPECT_EQ(groupHeading(group(QStringLiteral("Any"), QStringLiteral("MultiSelection"), 0, 0, 1)),
              QStringLiteral("Any (MultiSelection)"));
    EXPECT_EQ(groupHeading(group(QStringLiteral("Sides"), QStringLiteral("FixedSelection"), 0, 2, 1)),
              QStringLiteral("Sides (FixedSelection 2)"));
}

// The list is the JSON text as the item row stores it. An empty label stands for an item that has
// no name for its choice.
DbRow itemWithVariations(const char* list, const char* label = "Size")
{
    DbRow item;
    item.set(QStringLiteral("itemVariationRefList"), QString::fromUtf8(list));
    item.set(QStringLiteral("itemVariationTitle"), QString::fromUtf8(label));
    item.set(QStringLiteral("itemVariationUuid"), QStringLiteral("var-1"));
    return item;
}

// The variations are sorted by sequence number, not kept in list order, so the positions are 0
// Small, 1 Large, 2 Huge, and select(1) picks Large at 1.0. With more than one variation nothing
// is preselected, and the add has to ask.
TEST(ItemVariationSelectionTest, SeveralVariationsStartUnchosenAndAskForOne)
{
    const DbRow item = itemWithVariations(
        R"([{"sequenceNumber":2,"title":"Large","price":1.0},{"sequenceNumber":1,"title":"Small","price":0},
            {"sequenceNumber":3,"title":"Huge","price":2}])");
    ItemVariationSelection choice = ItemVariationSelection::fromItem(item);
    EXPECT_TRUE(choice.isMissingSelection());
    EXPECT_EQ(choice.missingSelectionMessage(), QStringLiteral("Please select a Size option"));
    EXPECT_EQ(choice.variations().front().title, QStringLiteral("Small"));
    // A variation without option groups of its own shows none.
    const auto groups = QCoro::waitFor(choice.select(1));
    ASSERT_TRUE(groups);
    EXPECT_TRUE(groups->empty());
    EXPECT_DOUBLE_EQ(choice.price(), 1.0);
    ASSERT_TRUE(choice.line());
    EXPECT_EQ(choice.line()->variationTitle, QStringLiteral("Large"));
    EXPECT_EQ(choice.line()->itemVariationTitle, QStringLiteral("Size"));

    // Reopening a line finds its variation again by title: Huge is at position 2 once sorted.
    DbRow line;
    line.set(QStringLiteral("variationTitle"), QStringLiteral("Huge"));
    EXPECT_EQ(ItemVariationSelection::fromItem(item, line).selectedIndex(), std::optional<int>(2));
    // A sole variation is chosen without asking, and it needs no sequence number.
    EXPECT_EQ(ItemVariationSelection::fromItem(itemWithVariations(R"([{"title":"Only","price":1}])", "")).selectedIndex(),
              std::optional<int>(0));
    // Without a label on the item, the question falls back to the word "Variant".
    EXPECT_EQ(ItemVariationSelection::fromItem(itemWithVariations("[]", "")).missingSelectionMessage(),
              QStringLiteral("Please select a Variant option"));
}

TEST(ItemVariationSelectionTest, AnItemWithoutANameForItsChoiceStoresNoneOnTheLine)
{
    // "Variant" words the question only: the ticket prints "Large", not "Variant: Large".
    ItemVariationSelection choice =
        ItemVariationSelection::fromItem(itemWithVariations(R"([{"title":"Large","price":1.5}])", ""));
    // There is no call to select() before this: the only variation in the list is already the
    // current one.
    ASSERT_TRUE(choice.current());
    EXPECT_EQ(choice.current()->title, QStringLiteral("Large"));
    ASSERT_TRUE(choice.line());
    EXPECT_EQ(choice.line()->itemVariationTitle, QString());
    EXPECT_EQ(choice.line()->variationTitle, QStringLiteral("Large"));
    EXPECT_EQ(choice.missingSelectionMessage(), QStringLiteral("Please select a Variant option"));
}

// A stored variation list the dialog cannot read whole offers no variation at all, so the
// item is added without asking for one; a line whose variation was renamed keeps the one of
// its sequence number.
TEST(ItemVariationSelectionTest, AListThatCannotBeReadWholeOffersNoVariation)
{
    // Each list fails for its own reason: a price given as text, text that is not JSON, an object
    // where an array is needed, and a sequence number given as text. In the last one Small is
    // readable by itself, yet one bad entry drops the whole list, so no partial choice is offered.
    for (const char* list : {R"([{"sequenceNumber":1,"title":"Small","price":"1.50"}])", "not json",
                             R"({"title":"Small"})", R"([{"sequenceNumber":1,"title":"Small","price":0},
                                                         {"sequenceNumber":"2","title":"Large","price":1}])"}) {
        const ItemVariationSelection choice = ItemVariationSelection::fromItem(itemWithVariations(list));
        EXPECT_FALSE(choice.hasVariations()) << list;
        EXPECT_FALSE(choice.isMissingSelection()) << list;
    }
    // No variation is called "Medium" any more, so the title finds nothing and sequence number 2
    // decides, which gives position 1, "Mid". These entries have no price at all, and unlike a
    // price given as text that does not spoil the list.
    DbRow line;
    line.set(QStringLiteral("variationTitle"), QStringLiteral("Medium"));
    line.set(QStringLiteral("variationSequenceNumber"), 2);
    const DbRow item = itemWithVariations(R"([{"sequenceNumber":1,"title":"Small"},{"sequenceNumber":2,"title":"Mid"}])");
    EXPECT_EQ(ItemVariationSelection::fromItem(item, line).selectedIndex(), std::optional<int>(1));
}

// With DineIn null, a DineIn sale takes the TakeAway price of 4.5, while HomeDelivery, which is
// not listed, goes straight to the maximum retail price of 9.0. The fallback does not work in
// reverse: when only DineIn has a price, TakeAway gets 9.0 and not 3.
TEST(PricingTest, ServeTypePricesFallBackAsTheMenuSays)
{
    DbRow item;
    item.set(QStringLiteral("availabilityPrices"), QStringLiteral(R"({"TakeAway":4.5,"DineIn":null})"));
    item.set(QStringLiteral("maximumRetailPrice"), 9.0);
    EXPECT_DOUBLE_EQ(priceForServeType(item, QStringLiteral("DineIn")), 4.5);
    EXPECT_DOUBLE_EQ(priceForServeType(item, QStringLiteral("HomeDelivery")), 9.0);
    item.set(QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":3})"));
    EXPECT_DOUBLE_EQ(priceForServeType(item, QStringLiteral("TakeAway")), 9.0);
    // The three amounts are summed before the quantity is applied: (4.0 + 1.0 + 0.5) * 3 = 16.5.
    // Adding the last one once per line would give 15.5.
    EXPECT_DOUBLE_EQ(lineAmount(4.0, 1.0, 3, 0.5), 16.5);
}

}  // namespace
}  // namespace tabrune::item_entry
