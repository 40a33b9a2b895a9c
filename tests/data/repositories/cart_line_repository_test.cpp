// The cart's lines as stored: the order's totals always follow its live lines.
#include "order_store_fixtures.h"

#include "data/repositories/cart_line_repository.h"
#include "support/log_capture.h"

#include <QUuid>

#include <functional>

namespace tabrune::testing {
namespace {

using data::AddLineRequest;
using data::CartLineRepository;
using data::EditLineRequest;

// The helpers write rows by plain SQL instead of through the repository, so a test can store cell
// forms of its own choosing, such as a price held as text, a null surcharge or a voided line, and
// then see how the repository reads them.
class CartLineRepositoryTest : public OrderStoreTest {
protected:
    // The order starts with a subtotal and total of 0, so any other figure read back later was
    // written by the repository. The tax total and surcharge are left unset.
    void order(const QString& id)
    {
        exec(QStringLiteral("INSERT INTO OrderTable (orderId, orderStatus, orderType, orderSubTotal, orderTotal) "
                            "VALUES (?, 'Accepted', 'DineIn', 0, 0)"),
             {id});
    }
    // Price and surcharge are DbValue so that a number, a text or a null can be bound as it is.
    // The quantity is fixed at 1, and each line gets a fresh localItemId.
    qint64 line(const QString& orderId, const DbValue& price, const DbValue& surcharge, const QString& deleteFlag)
    {
        exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, quantity, itemPrice, itemSurchargeAmount, "
                            "deleteFlag) VALUES (?, ?, 1, ?, ?, ?)"),
             {orderId, QUuid::createUuid().toString(QUuid::WithoutBraces), price, surcharge, deleteFlag});
        // The highest itemId is taken as that of the row just inserted, which holds while ids grow
        // with each insert. The caller passes it on to tax().
        return scalar(QStringLiteral("SELECT MAX(itemId) FROM OrderItemTable")).toInt();
    }
    void tax(qint64 itemId, const DbValue& amount)
    {
        exec(QStringLiteral("INSERT INTO ItemTaxTable (itemId, taxUuid, taxAmount) VALUES (?, 'gst', ?)"), {itemId, amount});
    }
    // The id must name a stored order: front() on an empty result is undefined behaviour, not a
    // failed expectation.
    DbRow orderRow(const QString& id) { return rows(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = ?"), {id}).front(); }
};

TEST_F(CartLineRepositoryTest, StoredTotalsAreTheLiveLinesInWholeCents)
{
    order("o");
    // The inner call stores the line and hands its id to tax(). The price has a half cent on
    // purpose: 10.005 has to count as 10.01 in the subtotal.
    tax(line("o", 10.005, 0.5, "false"), 1.0);
    // Price and tax are texts here and the surcharge is null, so the sum must read "2.10" as a
    // number and take a missing surcharge as nothing. A null QString as the delete flag leaves the
    // line live.
    tax(line("o", QStringLiteral("2.10"), DbValue(), QString()), QStringLiteral("0.21"));
    // The voided line has a price, a surcharge and a tax, so counting it in any one of the three
    // sums would show up in the figures below.
    tax(line("o", 50.0, 5.0, "true"), 5.0);  // voided: adds nothing
    CartLineRepository repository(*helper_);
    ASSERT_TRUE(await(repository.storeOrderTotals(QStringLiteral("o"))).ok());
    const DbRow row = orderRow("o");
    EXPECT_DOUBLE_EQ(row.value("orderSubTotal").toDouble(), 12.11);  // 10.01 + 2.10
    // 1.00 + 0.21; the voided line's tax of 5.00 stays out although its tax row is still stored.
    EXPECT_DOUBLE_EQ(row.value("orderTaxTotal").toDouble(), 1.21);
    EXPECT_DOUBLE_EQ(row.value("orderSurchargeAmount").toDouble(), 0.5);
    // The total is the three parts together: 12.11 subtotal + 1.21 tax + 0.50 surcharge = 13.82.
    // The surcharge is not part of the subtotal.
    EXPECT_DOUBLE_EQ(row.value("orderTotal").toDouble(), 13.82);
}

TEST_F(CartLineRepositoryTest, AnEditedLineOfAnInclusiveStoreLeavesTheOrdersTotalsEqualToItsLines)
{
    // The stored rate of 'gst' and the line's aggregateTaxPercentage below are both 10. Keep them
    // equal when changing the amounts, as the expected net prices rest on that rate.
    exec(QStringLiteral("INSERT INTO taxDetails (uuid, taxTitle, taxDescription, taxPercentage) VALUES ('gst', 'GST', '', 10)"));
    AddLineRequest add;
    add.order.orderId = QStringLiteral("o");
    add.order.orderType = QStringLiteral("DineIn");
    add.order.amount = 11.0;
    add.context.tillUuid = QStringLiteral("till-1");
    add.line.orderId = QStringLiteral("o");
    add.line.localItemId = QStringLiteral("l1");
    add.line.itemUuid = QStringLiteral("cake");
    add.line.quantity = 1;
    add.line.aggregateTaxPercentage = 10;
    add.line.modifiedAt = QStringLiteral("100");
    add.taxUuids = QStringLiteral("gst");
    // With inclusive set, this amount already holds the tax: 11.00 at 10 percent is 10.00 net and
    // 1.00 tax.
    add.lineAmount = 11.0;
    add.inclusive = true;
    CartLineRepository repository(*helper_);
    auto added = await(repository.addLine(add));
    ASSERT_TRUE(added.ok()) << added.error().message.toStdString();

    EditLineRequest edit;
    edit.orderId = QStringLiteral("o");
    // The edit finds its line by the id the add returned, so the add must have succeeded first;
    // the ASSERT above stops the test otherwise.
    edit.itemId = added->itemId;
    // The new amount is for the whole line, not per unit: 22.00 / 1.10 = 20.00 net, which is what
    // itemPrice must hold for the quantity of 2.
    edit.newAmount = 22.0;  // two cakes at 11.00, tax included
    edit.quantity = 2;
    edit.modifiedAt = QStringLiteral("200");
    edit.inclusive = true;
    edit.removedIngredients = {QStringLiteral("onion"), QStringLiteral("garlic")};
    edit.hasVariations = true;
    edit.variation = data::OrderLineVariation{"v1", "Size", "Large", 2, 1.5};
    edit.dishPreparationTime = 12.0;
    ASSERT_TRUE(await(repository.editLine(edit)).ok());
    EXPECT_DOUBLE_EQ(scalar("SELECT itemPrice FROM OrderItemTable").toDouble(), 20.0);
    // The edit stores the removed ingredients, the chosen variation and its preparation time.
    EXPECT_EQ(scalar("SELECT removeItemIngredientList FROM OrderItemTable").toString(), QStringLiteral("[onion, garlic]"));
    // SQLite joins a real 12.0 to a text as "12.0" and an integer 12 as "12", so this also checks
    // the form in which the preparation time is stored.
    EXPECT_EQ(scalar("SELECT variationTitle || '/' || dishPreparationTime FROM OrderItemTable").toString(),
              QStringLiteral("Large/12.0"));
    const DbRow row = orderRow("o");
    EXPECT_DOUBLE_EQ(row.value("orderSubTotal").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(row.value("orderTaxTotal").toDouble(), 2.0);
    // Net 20.00 and tax 2.00 must come back to exactly the 22.00 that was entered; totals left
    // over from the add would still show 11.00.
    EXPECT_DOUBLE_EQ(row.value("orderTotal").toDouble(), 22.0);
    // The edit also stamps the order row, not just the line: 200 is the edit's time, 100 was the
    // add's.
    EXPECT_EQ(row.value("modifiedAt").toString(), QStringLiteral("200"));
}

// An add raises the first unplaced line equal to it: same item, instruction (letter case counts,
// outer spaces do not), pack, serve type, removed ingredients (in any order), variation and
// options. A voided, miscellaneous or placed line never takes new units.
struct EqualLineCase {
    const char* name;
    // Works on a fresh copy of latte(), so a case names only what differs from the first add.
    std::function<void(AddLineRequest&)> change;   // the second add differs thus
    // An empty text means no update. It must not be null, because the test dereferences it to find
    // out.
    const char* storedUpdate;                      // applied to the stored line before the second add
    bool merged;
};

// The base fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class EqualLine : public CartLineRepositoryTest, public ::testing::WithParamInterface<EqualLineCase> {
protected:
    static AddLineRequest latte()
    {
        AddLineRequest add;
        add.order.orderId = QStringLiteral("o");
        add.order.orderType = QStringLiteral("DineIn");
        add.context.tillUuid = QStringLiteral("till-1");
        add.line.orderId = QStringLiteral("o");
        // Two calls give two different local ids, so a merge in these cases comes from equal
        // contents and not from an equal id.
        add.line.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        add.line.itemUuid = QStringLiteral("latte");
        add.line.quantity = 1;
        // The outer spaces are deliberate: one case adds "no foam" without them and must still
        // merge.
        add.line.itemSpecialInstruction = QStringLiteral(" no foam ");
        add.line.itemServeType = QStringLiteral("DineIn");
        add.line.removeItemIngredientList = QStringLiteral("[onion, garlic]");
        // The cases change this list and leave the text above as it is. Since dropping "garlic"
        // here alone must prevent a merge, the comparison has to go by this list for the new line.
        add.removedIngredients = {QStringLiteral("onion"), QStringLiteral("garlic")};
        add.hasOptionGroups = true;
        add.chosenOptions = {DbRow({{QStringLiteral("title"), QStringLiteral("Oat")}})};
        add.taxUuids = QStringLiteral("gst");
        add.lineAmount = 4.5;
        return add;
    }
};

TEST_P(EqualLine, DecidesWhetherAnAddRaisesTheStoredLine)
{
    const EqualLineCase& c = GetParam();
    exec(QStringLiteral("INSERT INTO taxDetails (uuid, taxTitle, taxDescription, taxPercentage) VALUES ('gst', 'GST', '', 10)"));
    CartLineRepository repository(*helper_);
    auto first = await(repository.addLine(latte()));
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    // This has to run between the two adds, when the table holds one line. The updates carry no
    // WHERE and would otherwise change the second line as well.
    if (*c.storedUpdate)
        exec(QString::fromLatin1(c.storedUpdate));
    AddLineRequest second = latte();
    c.change(second);
    auto added = await(repository.addLine(second));
    ASSERT_TRUE(added.ok()) << added.error().message.toStdString();
    EXPECT_EQ(added->merged, c.merged);
    // The row count backs up the merged flag: a merge leaves one row, a refusal two. A voided line
    // stays in the table, so it counts here too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), c.merged ? 1 : 2);
    if (c.merged) {
        EXPECT_EQ(added->itemId, first->itemId);
        EXPECT_EQ(added->quantity, 2);
    }
}

// The last argument turns each case's name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EqualLine,
    ::testing::Values(
        EqualLineCase{"same_choices", [](AddLineRequest&) {}, "", true},
        EqualLineCase{"outer_spaces_of_the_instruction",
                      [](AddLineRequest& a) { a.line.itemSpecialInstruction = QStringLiteral("no foam"); }, "", true},
        EqualLineCase{"ingredients_in_another_order",
                      [](AddLineRequest& a) { a.removedIngredients = {QStringLiteral("garlic"), QStringLiteral("onion")}; },
                      "", true},
        EqualLineCase{"letter_case_of_the_instruction",
                      [](AddLineRequest& a) { a.line.itemSpecialInstruction = QStringLiteral("No foam"); }, "", false},
        EqualLineCase{"packed", [](AddLineRequest& a) { a.line.pack = true; }, "", false},
        EqualLineCase{"another_serve_type", [](AddLineRequest& a) { a.line.itemServeType = QStringLiteral("TakeAway"); },
                      "", false},
        EqualLineCase{"fewer_removed_ingredients", [](AddLineRequest& a) { a.removedIngredients = {QStringLiteral("onion")}; },
                      "", false},
        EqualLineCase{"a_variation",
                      [](AddLineRequest& a) { a.line.variation = data::OrderLineVariation{"v", "Size", "Large", 2, 1.5}; },
                      "", false},
        EqualLineCase{"another_option",
                      [](AddLineRequest& a) { a.chosenOptions = {DbRow({{QStringLiteral("title"), QStringLiteral("Soy")}})}; },
                      "", false},
        EqualLineCase{"a_stored_misc_line", [](AddLineRequest&) {},
                      "UPDATE OrderItemTable SET miscellaneousItem = 'true'", false},
        EqualLineCase{"a_voided_line", [](AddLineRequest&) {}, "UPDATE OrderItemTable SET deleteFlag = 'true'", false},
        EqualLineCase{"a_placed_line", [](AddLineRequest&) {}, "UPDATE OrderItemTable SET punchAt = '5'", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The comparison of a stored line with a new one, for what the stored texts may hold.
struct MatchCase {
    const char* name;
    // Gets the three inputs of cartLineMatches by reference: the stored row, the new line and the
    // stored line's options, which are not part of the row.
    std::function<void(DbRow&, data::CartLineAdd&, std::vector<nlohmann::ordered_json>&)> change;
    bool equal;
};

// The comparison works on values in memory, so these cases need no database fixture.
class LineMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LineMatch, ComparesTheStoredLineWithTheNewOne)
{
    // The stored list has quoted entries here, while the repository tests above store [onion,
    // garlic] without quotes; both forms have to be understood. The new line lists the same two in
    // the opposite order.
    DbRow stored({{QStringLiteral("itemUuid"), QStringLiteral("burger")},
                  {QStringLiteral("itemSpecialInstruction"), QStringLiteral("well done")},
                  {QStringLiteral("pack"), QStringLiteral("false")},
                  {QStringLiteral("itemServeType"), QStringLiteral("DineIn")},
                  {QStringLiteral("removeItemIngredientList"), QStringLiteral("[\"onion\", \"garlic\"]")}});
    data::CartLineAdd add;
    add.itemUuid = QStringLiteral("burger");
    add.instruction = QStringLiteral("well done");
    add.lineServeType = QStringLiteral("DineIn");
    add.removedIngredientList = {QStringLiteral("garlic"), QStringLiteral("onion")};
    std::vector<nlohmann::ordered_json> options;
    GetParam().change(stored, add, options);
    EXPECT_EQ(data::cartLineMatches(stored, add, options), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineMatch,
    ::testing::Values(
        MatchCase{"quoted_ingredients_in_another_order", [](DbRow&, data::CartLineAdd&, auto&) {}, true},
        MatchCase{"an_ingredient_twice_on_one_side",
                  [](DbRow& s, data::CartLineAdd& a, auto&) {
                      // Order does not matter but number does: two onions against one are unequal,
                      // so comparing the lists as plain sets would wrongly match.
                      s.set(QStringLiteral("removeItemIngredientList"), QStringLiteral("[onion, onion]"));
                      a.removedIngredientList = {QStringLiteral("onion")};
                  },
                  false},
        MatchCase{"null_stored_ingredients_and_none_new",
                  [](DbRow& s, data::CartLineAdd& a, auto&) {
                      // The stored text is the word null and the new list holds one blank entry.
                      // Both have to count as no ingredients at all.
                      s.set(QStringLiteral("removeItemIngredientList"), QStringLiteral("null"));
                      a.removedIngredientList = {QStringLiteral(" ")};
                  },
                  true},
        MatchCase{"an_option_without_an_id_by_its_title",
                  [](DbRow&, data::CartLineAdd& a, auto& o) {
                      // The stored option's uuid is empty and the new one has none, so the title
                      // has to decide.
                      o.push_back({{"uuid", ""}, {"title", "Cheese"}});
                      a.optionList = {DbRow({{QStringLiteral("title"), QStringLiteral("Cheese")}})};
                  },
                  true},
        MatchCase{"another_variation_of_the_item",
                  [](DbRow& s, data::CartLineAdd& a, auto&) {
                      // Both sides have the variation uuid "size" and differ only in title, Small
                      // against Large, so equal uuids alone must not make a match.
                      s.set(QStringLiteral("itemVariationUuid"), QStringLiteral("size"));
                      s.set(QStringLiteral("variationTitle"), QStringLiteral("Small"));
                      a.variation = data::OrderLineVariation{"size", "Size", "Large", 2, 1.5};
                  },
                  false},
        MatchCase{"a_variation_against_none",
                  [](DbRow& s, data::CartLineAdd&, auto&) {
                      s.set(QStringLiteral("itemVariationUuid"), QStringLiteral("size"));
                      s.set(QStringLiteral("variationTitle"), QStringLiteral("Small"));
                  },
                  false},
        MatchCase{"a_misc_line", [](DbRow& s, data::CartLineAdd&, auto&) {
                      // Everything else still matches, so the flag on its own must rule the line
                      // out.
                      s.set(QStringLiteral("miscellaneousItem"), QStringLiteral("true"));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A merge goes into the oldest equal unplaced line; the new line gross is the added units'
// gross per unit times the new quantity (nothing for no units), and the merge is logged.
TEST_F(CartLineRepositoryTest, AMergeRaisesTheOldestEqualLineAtTheAddedUnitsPrice)
{
    struct Case {
        // In order: the units the add brings, the gross amount for those units together, then the
        // quantity and line amount expected after the merge. In log, %1 stands for the id of the
        // merged line.
        qint64 added;
        double gross;
        qint64 quantity;
        double lineGross;
        const char* log;
    };
    // First case: 10.00 for 2 units is 5.00 each, times 3 + 2 = 5 units gives 25.00. Second case:
    // no units, so there is no price per unit to work out; the quantity stays 3 and the line
    // amount becomes 0.00.
    for (const Case& c : {Case{2, 10.0, 5, 25.0, "[CART-MERGE] itemId=%1 qty 3 \u2192 5 (line taxable 25.00)"},
                          Case{0, 10.0, 3, 0.0, "[CART-MERGE] itemId=%1 qty 3 \u2192 3 (line taxable 0.00)"}}) {
        // Lines left from the previous case would be older equal lines and would take this case's
        // merge.
        for (const char* table : {"OrderItemTable", "ItemTaxTable", "OrderTable"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        order("o");
        // Two lines equal in all but their local id, so either could take the units and only their
        // age decides.
        for (int i = 0; i < 2; ++i)
            exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemUuid, quantity, itemPrice, "
                                "itemServeType, pack) VALUES ('o', ?, 'tea', 3, 15, 'DineIn', 'false')"),
                 {QStringLiteral("l%1").arg(i)});
        const qint64 oldest = scalar(QStringLiteral("SELECT MIN(itemId) FROM OrderItemTable")).toInt();
        AddLineRequest add;
        add.order.orderId = QStringLiteral("o");
        add.order.orderType = QStringLiteral("DineIn");
        add.context.tillUuid = QStringLiteral("till-1");
        add.line.orderId = QStringLiteral("o");
        add.line.localItemId = QStringLiteral("new");
        add.line.itemUuid = QStringLiteral("tea");
        add.line.itemServeType = QStringLiteral("DineIn");
        add.line.quantity = c.added;
        add.line.modifiedAt = QStringLiteral("300");
        // The add names no taxes, so the stored itemPrice can be compared directly with the
        // expected gross.
        add.lineAmount = c.gross;
        CartLineRepository repository(*helper_);
        // Set up before the add, so that the merge's log line is captured.
        test::LogCapture log;
        auto added = await(repository.addLine(add));
        ASSERT_TRUE(added.ok()) << added.error().message.toStdString();
        EXPECT_TRUE(added->merged);
        EXPECT_EQ(added->itemId, oldest);
        EXPECT_EQ(added->quantity, c.quantity);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT itemPrice FROM OrderItemTable WHERE itemId = ?"), {oldest}).toDouble(),
                         c.lineGross);
        // The pattern is read as UTF-8 because of the arrow in it; fromLatin1 would turn its bytes
        // into three other characters.
        EXPECT_TRUE(log.lines().contains(QString::fromUtf8(c.log).arg(oldest))) << log.all().toStdString();
    }
}

}  // namespace
}  // namespace tabrune::testing
