/*
 * Checks how order lines are priced, taxed, stored, edited and moved, by running the item-entry
 * code against a test database and reading the tables back with SQL. Parameterized suites cover
 * the tax split and the checks on a miscellaneous entry; the fixture tests build an ItemDraft and
 * pass it to addDraft or updateLine, or call CartLineRepository directly. QCoro::waitFor runs the
 * coroutines to their end, so a check sees what the step before it wrote. Several refusals and
 * failures are shown by comparing a snapshot from before the call with one from after. Items and
 * orders must be stored before a draft or a move names them.
 */
#include "features/item_entry/cart_line_store.h"

#include "data/repositories/order_outbox_repository.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_order_port.h"
#include "features/item_entry/item_entry_service.h"
#include "item_entry_fixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tabrune::item_entry {
namespace {

// Builds a tax as the miscellaneous form holds it, without storing a row. The texts go through
// fromLatin1, so they must stay within Latin-1.
TaxModel tax(const char* uuid, const char* title, double percentage)
{
    TaxModel t;
    t.uuid = QString::fromLatin1(uuid);
    t.taxTitle = QString::fromLatin1(title);
    t.taxPercentage = percentage;
    return t;
}

// ---- the tax split ----

struct SplitCase {
    // Becomes part of the gtest test name, so it must be unique in the suite and hold just
    // letters, digits and underscores.
    const char* name;
    double amount;
    // The line's own rate, which decides how much tax there is; the rates in taxes merely weigh
    // how that amount is divided.
    double percentage;
    bool inclusive;
    std::vector<double> taxes;
    // Expected base before tax. For inclusive prices it is worked back from the amount: 11.50 at
    // 15 percent gives 11.50 / 1.15 = 10.00.
    double base;
    double tax;
    double total;
    // Expected amounts in the order of taxes. The last entry is what the rounded earlier ones
    // leave over, so reordering the taxes can move a cent.
    std::vector<double> shares;
};

class TaxSplit : public ::testing::TestWithParam<SplitCase> {};

// Runs splitLineTax on a case and checks two rules beside the amounts: no share is negative, and
// the shares add up to the line's tax.
TEST_P(TaxSplit, GivesTheRemainderToTheLastTaxAndLosesNoCent)
{
    const SplitCase& c = GetParam();
    std::vector<LineTax> taxes;
    // The uuids t0, t1 and so on keep the taxes distinct; the title and number fields stay empty
    // because the split is checked by rate and position.
    for (std::size_t i = 0; i < c.taxes.size(); ++i)
        taxes.push_back(LineTax{QStringLiteral("t%1").arg(i), {}, {}, c.taxes[i]});
    const LineTaxSplit split = splitLineTax(c.amount, c.percentage, c.inclusive, taxes);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so an amount left unrounded, such as
    // 1.0005 where 1.00 is expected, fails here.
    EXPECT_DOUBLE_EQ(split.base, c.base);
    EXPECT_DOUBLE_EQ(split.tax, c.tax);
    EXPECT_DOUBLE_EQ(split.total, c.total);
    // Must be fatal: the loop below indexes split.shares by the expected count and would read past
    // its end if there were fewer shares.
    ASSERT_EQ(split.shares.size(), c.shares.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < c.shares.size(); ++i) {
        EXPECT_DOUBLE_EQ(split.shares[i].amount, c.shares[i]) << "share " << i;
        EXPECT_GE(split.shares[i].amount, 0.0);
        sum += split.shares[i].amount;
    }
    // Without taxes there is nobody to give a share to, so the sum rule is applied just to lines
    // that have some.
    if (!c.shares.empty()) {
        // A tolerance is needed because adding cents as binary doubles drifts slightly, although
        // the shares are exact to the cent.
        EXPECT_NEAR(sum, split.tax, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaxSplit,
    ::testing::Values(
        SplitCase{"three_equal_taxes_on_top", 6.67, 15, false, {5, 5, 5}, 6.67, 1.00, 7.67, {0.33, 0.33, 0.34}},
        SplitCase{"inclusive_prices", 11.50, 15, true, {5, 5, 5}, 10.00, 1.50, 11.50, {0.50, 0.50, 0.50}},
        SplitCase{"line_percentage_differs_from_the_taxes", 10.00, 15, false, {10, 10}, 10.00, 1.50, 11.50, {0.75, 0.75}},
        SplitCase{"one_cent_of_tax", 0.10, 10, false, {3.33, 3.33, 3.34}, 0.10, 0.01, 0.11, {0.00, 0.00, 0.01}},
        SplitCase{"no_percentage", 20.00, 0, false, {5, 5}, 20.00, 0.00, 20.00, {0.00, 0.00}},
        SplitCase{"inclusive_without_percentage", 20.005, 0, true, {}, 20.005, 0.00, 20.01, {}},
        SplitCase{"uneven_weights", 33.33, 17.5, false, {12.5, 5}, 33.33, 5.83, 39.16, {4.16, 1.67}},
        SplitCase{"large_line", 999999.99, 15, false, {7.5, 7.5}, 999999.99, 150000.00, 1149999.99, {75000.00, 75000.00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the small text formats around a line: comma lists of tax uuids and the bracketed lists of
// removed ingredients. Stray commas and spaces must not turn into entries with a blank name.
TEST(TaxSplitTest, TaxUuidListsDropBlankEntries)
{
    EXPECT_EQ(taxUuidList(QStringLiteral(" a, , b ,")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(taxUuidList(QStringLiteral("  ")).isEmpty());
    // Quoted and bare names are accepted side by side, surrounding spaces are trimmed, and the
    // empty piece after the last comma is dropped.
    EXPECT_EQ(ingredientNames(QStringLiteral("[\"Onion\", Garlic , ]")),
              (QStringList{QStringLiteral("Onion"), QStringLiteral("Garlic")}));
    // The bare word null stands for no ingredients, not for an ingredient of that name.
    EXPECT_TRUE(ingredientNames(QStringLiteral("null")).isEmpty());
    // Written back, the list has no quotes, which is why ingredientNames has to read bare names as
    // well.
    EXPECT_EQ(ingredientListText({QStringLiteral("Onion"), QStringLiteral("Garlic")}), QStringLiteral("[Onion, Garlic]"));
}

// ---- stored lines ----

class CartLineStoreTest : public ItemEntryTest {
protected:
    void SetUp() override
    {
        ItemEntryTest::SetUp();
        // These two rates add up to the 15 percent that the tests pass to insertItemTax with the
        // list "gst, city", so GST weighs 10/15 of a line's tax and City 5/15.
        addTax(QStringLiteral("gst"), QStringLiteral("GST"), 10);
        addTax(QStringLiteral("city"), QStringLiteral("City"), 5);
    }

    // A coffee with one variation (price 1.00, the Extras group) and a multi-choice group.
    void addCoffee()
    {
        // The figures the tests below build on: 4.00 for DineIn or 4.50 for TakeAway, plus 1.00
        // for Large, taxed at 10 percent. The option group hangs on the Large variation, so it is
        // reached by choosing that size.
        insert(QStringLiteral("itemTable"),
               DbValues({{QStringLiteral("uuid"), QStringLiteral("coffee")},
                         {QStringLiteral("title"), QStringLiteral("Flat White")},
                         {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":4.0,"TakeAway":4.5})")},
                         {QStringLiteral("maximumRetailPrice"), 4.0},
                         {QStringLiteral("aggregateTaxPercentage"), 10.0},
                         {QStringLiteral("taxUuids"), QStringLiteral(R"([{"uuid":"gst"}])")},
                         {QStringLiteral("printerId"), QStringLiteral("p1")},
                         {QStringLiteral("itemVariationUuid"), QStringLiteral("var-size")},
                         {QStringLiteral("itemVariationTitle"), QStringLiteral("Size")},
                         {QStringLiteral("itemVariationRefList"),
                          QStringLiteral(R"([{"sequenceNumber":1,"title":"Large","price":1.0,
                                             "itemCustomizationUuids":[{"uuid":"extras"}]}])")}}));
        // No selection is required and two are allowed, so a draft is valid with or without
        // options and one tap on Shot is accepted.
        insert(QStringLiteral("customizationTable"), DbValues({{QStringLiteral("uuid"), QStringLiteral("extras")},
                                                               {QStringLiteral("title"), QStringLiteral("Extras")},
                                                               {QStringLiteral("customizationType"), QStringLiteral("MultiSelection")},
                                                               {QStringLiteral("minimumSelection"), qint64(0)},
                                                               {QStringLiteral("maximumSelection"), qint64(2)}}));
        // Shot is numbered 1 and Syrup 2; coffeeDraft takes the first option of the group and
        // counts on it being the Shot at 0.50.
        qint64 sequence = 0;
        for (auto [title, price] : {std::pair{"Shot", 0.5}, std::pair{"Syrup", 0.7}})
            insert(QStringLiteral("customizationOptionsTable"),
                   DbValues({{QStringLiteral("customizationUuid"), QStringLiteral("extras")},
                             {QStringLiteral("title"), QString::fromLatin1(title)},
                             {QStringLiteral("price"), price},
                             {QStringLiteral("active"), qint64(0)},
                             {QStringLiteral("sequenceNumber"), ++sequence}}));
    }

    // Takes the path of the item dialog: read the item row, prepare it, open a draft with its
    // preselected size, tap an option, set the quantity. One piece then costs 4.00 + 1.00 + 0.50 =
    // 5.50 for DineIn. Needs addCoffee to have run and the controller's order type to be set,
    // since the price depends on how the order is served.
    ItemDraft coffeeDraft(qint64 quantity)
    {
        auto item = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).getItemDetailsByUuid(QStringLiteral("coffee")));
        // EXPECT is used here because gtest's fatal ASSERT macros need a function returning void.
        // The code goes on to dereference the item, so a missing row fails the test right after
        // this message.
        EXPECT_TRUE(item.ok() && *item);
        PreparedItem prepared = QCoro::waitFor(prepareItem(controller(), **item, QStringLiteral("mobile_item_dialog")));
        ItemDraft draft = openingDraft(controller(), prepared);
        // Large is chosen without a tap, as the first variation, so its 1.00 is part of the price
        // from the start.
        EXPECT_EQ(draft.variation.selectedIndex(), std::optional<int>(0));
        EXPECT_FALSE(draft.options.isEmpty());
        const qint64 shot = draft.options.groups().front().options.front().id;
        EXPECT_TRUE(draft.options.tap(0, shot).changed);
        // Written straight into the draft, past any dialog control, so that 0 or a huge quantity
        // reaches addDraft unchanged.
        draft.quantity = quantity;
        return draft;
    }

    // Sets controller state and writes no row: the first successful add creates the order. A test
    // that needs an order to exist beforehand calls addOrder as well.
    void openOrder(const QString& orderId)
    {
        controller().orderId.set(orderId);
        controller().orderType.set(QStringLiteral("DineIn"));
    }

    // A line row as an add stores it, without its taxes or options; its itemId.
    qint64 storeLine(const NewOrderLine& line)
    {
        // Writes the bare row directly, so the order's totals and tax rows do not know about the
        // line. A test that needs them adds them itself.
        return QCoro::waitFor(DatabaseHelper::instance().insert(QStringLiteral("OrderItemTable"),
                                                                data::OrderEntryRepository::orderItemRow(line)))
            .value();
    }
};

// At the till, the same item with the same size and options joins the line that is already there.
// The merged line is priced anew and its tax rows are replaced, so the figures must match one line
// of four pieces.
TEST_F(CartLineStoreTest, AddingTheSameChoicesAgainRaisesTheLineAndRebuildsTheOrderTaxes)
{
    addCoffee();
    openOrder(QStringLiteral("order-1"));
    ItemDraft first = coffeeDraft(3);
    // (4.00 + 1.00 + 0.50) × 3 = 16.50; shownPrice below is the price of a single piece.
    EXPECT_DOUBLE_EQ(first.amount(), 16.5);
    EXPECT_DOUBLE_EQ(first.shownPrice(), 5.5);
    EntryOutcome added = QCoro::waitFor(addDraft(controller(), first, ItemHeader{}, false));
    ASSERT_TRUE(added.done) << added.message.toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT orderSubTotal FROM OrderTable")).toDouble(), 16.5);
    // 10 percent of 16.50. The CAST makes SQLite return a number even where the amount is kept as
    // text.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT CAST(taxAmount AS REAL) FROM OrderTaxTable")).toDouble(), 1.65);

    // A freshly built draft, not the first one again: lines are matched by their choices, and the
    // quantities add up to 3 + 1 = 4.
    EntryOutcome again = QCoro::waitFor(addDraft(controller(), coffeeDraft(1), ItemHeader{}, false));
    ASSERT_TRUE(again.done) << again.message.toStdString();
    const DbRows lines = rows(QStringLiteral("SELECT * FROM OrderItemTable"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().value(QStringLiteral("quantity")).toInt(), 4);
    // itemPrice holds the amount of the whole line before tax, 5.50 × 4 = 22.00, and
    // itemTotalPrice adds the 2.20 of tax.
    EXPECT_DOUBLE_EQ(lines.front().value(QStringLiteral("itemPrice")).toDouble(), 22.0);
    EXPECT_DOUBLE_EQ(lines.front().value(QStringLiteral("itemTotalPrice")).toDouble(), 24.2);
    EXPECT_EQ(lines.front().value(QStringLiteral("variationTitle")).toString(), QStringLiteral("Large"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT orderSubTotal FROM OrderTable")).toDouble(), 22.0);
    // The order's tax is the line's tax now, not the two adds' taxes summed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderTaxTable")).toInt(), 1);
    // Adding the repriced line's 2.20 to the 1.65 already stored would give 3.85.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT CAST(taxAmount AS REAL) FROM OrderTaxTable")).toDouble(), 2.2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ItemTaxTable")).toInt(), 1);
    // The Shot is stored once for the line; a merge that inserted its option rows again would
    // leave two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ItemCustomizationTable")).toInt(), 1);
    // Titles are noted per add and not per line, so there are two although the table holds one
    // line.
    EXPECT_EQ(controller().addedItemTitles.get().size(), 2);

    // The phone never merges: a second line with its own rows.
    EntryOutcome phone = QCoro::waitFor(addDraft(controller(), coffeeDraft(1), ItemHeader{}, true));
    ASSERT_TRUE(phone.done);
    EXPECT_EQ(backgroundPays(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 2);
    // The lines now come to 22.00 and 5.50, taxed at 2.20 + 0.55 = 2.75 in one order tax row.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT CAST(taxAmount AS REAL) FROM OrderTaxTable")).toDouble(), 2.75);
}

// A new order takes the customer found in the customer form and, for a delivery, the address
// chosen for it, which the order keeps formatted for its bill; a dine-in order keeps no address.
TEST_F(CartLineStoreTest, ANewOrderTakesTheCustomerAndTheChosenAddressOfTheCustomerForm)
{
    addCoffee();
    // Must outlive the port installed below, whose function hands out a pointer to this local
    // object.
    CustomerController form;
    CustomerModel customer;
    customer.uuid = QStringLiteral("cust-7");
    form.foundCustomer.set(customer);
    AddressModel address;
    address.uuid = QStringLiteral("addr-3");
    address.addressLine1 = QStringLiteral("12 Wharf Road");
    address.addressLine2 = QStringLiteral("Pyrmont");
    address.pinCode = QStringLiteral("2009");
    form.selectedAddress.set(address);
    CartPorts ports;
    // A new CartPorts starts without the fixture's ports, so orderSync is passed on again beside
    // the customer port.
    ports.orderSync = orderSync;
    ports.customer = std::make_shared<CustomerOrderPort>([&form] { return &form; });
    test::installCart(ports);

    // The form keeps the same customer and address for both orders; the order type alone decides
    // whether the address is taken.
    for (const char* type : {"HomeDelivery", "DineIn"}) {
        const QString orderId = QStringLiteral("order-") + QString::fromLatin1(type);
        controller().orderId.set(orderId);
        controller().orderType.set(QString::fromLatin1(type));
        EntryOutcome added = QCoro::waitFor(addDraft(controller(), coffeeDraft(1), ItemHeader{}, false));
        ASSERT_TRUE(added.done) << type << ": " << added.message.toStdString();
        const DbRows order = rows(QStringLiteral("SELECT customerUuid, customerAddressUuid FROM OrderTable WHERE orderId = ?"),
                                  {orderId});
        // Fatal because order.front() below has no row to return if the add stored no order.
        ASSERT_EQ(order.size(), 1u) << type;
        EXPECT_EQ(order.front().value(QStringLiteral("customerUuid")).toString(), QStringLiteral("cust-7")) << type;
        EXPECT_EQ(order.front().value(QStringLiteral("customerAddressUuid")).toString(),
                  QString::fromLatin1(type) == QLatin1String("DineIn") ? QString() : QStringLiteral("addr-3"))
            << type;
    }
    // The formatted address is waited for instead of read at once, so the test also holds when
    // that row is written after addDraft has returned. The two address lines and the pin code are
    // joined with a comma and a space.
    EXPECT_TRUE(test::waitUntil([&] {
        return scalar(QStringLiteral("SELECT address FROM OrderDeliveryAddress WHERE orderId = 'order-HomeDelivery'")).toString() ==
               QStringLiteral("12 Wharf Road, Pyrmont, 2009");
    }));
    // Checked after the wait, when the delivery's row is in place, so a count of one means the
    // dine-in order added none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderDeliveryAddress")).toInt(), 1);
}

// A quantity has no limit of its own: none is refused, and so is one whose line amount would
// leave what the money helper holds to the cent; 10,000 coffees are a line like any other.
TEST_F(CartLineStoreTest, AQuantityOfNoneOrBeyondWhatALineAmountHoldsStoresNothing)
{
    addCoffee();
    openOrder(QStringLiteral("order-1"));
    // One billion coffees at 5.50 would make a line of 5,500,000,000.00. It gets the same message
    // as a quantity of zero.
    for (qint64 quantity : {qint64(0), qint64(1000000000)}) {
        EntryOutcome outcome = QCoro::waitFor(addDraft(controller(), coffeeDraft(quantity), ItemHeader{}, false));
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, QStringLiteral("Enter valid Item Quantity"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 0);
    // The quantity is refused before the order is created; otherwise an order without lines would
    // be left behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderTable")).toInt(), 0);
    // 10,000 × 5.50 = 55,000.00 is accepted here, while the miscellaneous form refuses the same
    // quantity.
    EXPECT_TRUE(QCoro::waitFor(addDraft(controller(), coffeeDraft(10000), ItemHeader{}, false)).done);
    EXPECT_EQ(scalar(QStringLiteral("SELECT quantity FROM OrderItemTable")).toInt(), 10000);
}

// The delivered status is read from the stored order, so the row has to be added before the
// controller is pointed at it.
TEST_F(CartLineStoreTest, ThePhoneRefusesADeliveredOrder)
{
    addCoffee();
    addOrder(QStringLiteral("order-1"), QStringLiteral("Delivered"));
    openOrder(QStringLiteral("order-1"));
    // Taken after the order is stored and before the add, so that a difference can come from the
    // add alone.
    const QString before = snapshot();
    EntryOutcome outcome = QCoro::waitFor(addDraft(controller(), coffeeDraft(1), ItemHeader{}, true));
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, QStringLiteral("This order is already delivered"));
    EXPECT_EQ(snapshot(), before);
}

// The closing is reported by the order sync port and not by a stored status, since no order row
// exists here. Both layouts must ask it before they write.
TEST_F(CartLineStoreTest, BothLayoutsRefuseAnOrderClosedOnAnotherTill)
{
    addCoffee();
    openOrder(QStringLiteral("order-1"));
    orderSync->closedElsewhere = true;
    const QString before = snapshot();
    // SCOPED_TRACE names the layout in a failure, as both passes run through the same checks.
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        EntryOutcome outcome = QCoro::waitFor(addDraft(controller(), coffeeDraft(1), ItemHeader{}, phone));
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, QStringLiteral("This order was closed on another till"));
        EXPECT_EQ(snapshot(), before);
    }
    // The port object is shared with the fixture, so the flag is put back. The loop holds no fatal
    // check that could skip this line.
    orderSync->closedElsewhere = false;
}

// Reopening a stored line prices it for the current serve type, and saving it replaces the line's
// amount in the order's subtotal. The line starts as 3 pieces at 5.50, which is 16.50.
TEST_F(CartLineStoreTest, EditingALineStoresTheServeTypePriceAndMovesTheSubTotalByTheDifference)
{
    addCoffee();
    openOrder(QStringLiteral("order-1"));
    ASSERT_TRUE(QCoro::waitFor(addDraft(controller(), coffeeDraft(3), ItemHeader{}, false)).done);
    const qint64 itemId = scalar(QStringLiteral("SELECT itemId FROM OrderItemTable")).toInt();
    // Has to come before the tap, because cartItemTap picks the unit price by serve type while it
    // builds the draft.
    controller().serveType.set(QStringLiteral("TakeAway"));
    auto draft = QCoro::waitFor(MobileItemDialog::cartItemTap(controller(), itemId));
    ASSERT_TRUE(draft);
    // The TakeAway price from the item's availability prices, not the 4.00 the line was stored
    // with.
    EXPECT_DOUBLE_EQ(draft->unitPrice, 4.5);
    // Quantity and options come from the stored line; a draft opened afresh would lose the chosen
    // Shot.
    EXPECT_EQ(draft->quantity, 3);
    EXPECT_EQ(draft->options.chosenRows().size(), 1u);
    // 4.50 + 1.00 + 0.50 = 6.00 for one piece.
    EXPECT_DOUBLE_EQ(draft->shownPrice(), 6.0);
    draft->quantity = 2;
    ASSERT_TRUE(QCoro::waitFor(updateLine(controller(), itemId, *draft)).done);
    // (4.50 + 1.00) × 2 + 0.50 × 2 = 12.00
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT itemPrice FROM OrderItemTable")).toDouble(), 12.0);
    // The subtotal moves by 12.00 − 16.50 = −4.50, from 16.50 to 12.00. Adding the new amount
    // without taking off the old one would give 28.50.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT orderSubTotal FROM OrderTable")).toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT CAST(taxAmount AS REAL) FROM OrderTaxTable")).toDouble(), 1.2);
}

// insertItemTax replaces what it stored for the line before, so it may be called again whenever a
// line is repriced.
TEST_F(CartLineStoreTest, PricingALineTwiceNeverAddsItsTaxTwice)
{
    addOrder(QStringLiteral("o"));
    // The fields left out stay at their defaults: the amount and rate are passed to insertItemTax
    // and not read from this row.
    NewOrderLine line;
    line.orderId = QStringLiteral("o");
    line.localItemId = QStringLiteral("l1");
    line.quantity = 1;
    const qint64 itemId = storeLine(line);
    CartLineRepository store(DatabaseHelper::instance());
    // Each pass taxes 6.67 at 15 percent, which rounds to 1.00: GST gets 10/15 of it, 0.67, and
    // City the remaining 0.33. If the passes added up, the rows would read 1.34 and 0.66.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QCoro::waitFor(store.insertItemTax(QStringLiteral("o"), QStringLiteral("l1"), QStringLiteral("gst, city"),
                                                       itemId, 6.67, 15, false))
                        .ok());
    // Sorted by uuid, so city is row 0 and gst row 1, the reverse of the order in which they were
    // passed.
    const DbRows taxes = rows(QStringLiteral("SELECT taxUuid, CAST(taxAmount AS REAL) AS amount FROM OrderTaxTable ORDER BY taxUuid"));
    ASSERT_EQ(taxes.size(), 2u);
    EXPECT_DOUBLE_EQ(taxes[0].value(QStringLiteral("amount")).toDouble(), 0.33);   // city takes the remainder
    EXPECT_DOUBLE_EQ(taxes[1].value(QStringLiteral("amount")).toDouble(), 0.67);
    // Deleting the line must also rebuild the order's taxes; otherwise the order would still
    // charge 1.00 for a line it no longer has.
    ASSERT_TRUE(QCoro::waitFor(store.deleteItemByItemId(itemId)).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderTaxTable")).toInt(), 0);
}

// Two sizes tapped one after the other: the first size's options may load last, yet the dialog
// keeps those of the size chosen last; a size without option groups of its own shows none.
TEST_F(CartLineStoreTest, TheSizeChosenLastKeepsItsOwnOptionsWhicheverLoadsLast)
{
    addCoffee();  // the Extras group
    // Held in memory and not stored; what the selection loads from the database are the option
    // groups named by the uuids in this list.
    DbRow item;
    item.set(QStringLiteral("itemVariationTitle"), QStringLiteral("Size"));
    item.set(QStringLiteral("itemVariationRefList"),
             QStringLiteral(R"([{"sequenceNumber":1,"title":"Small","price":0,"itemCustomizationUuids":[{"uuid":"extras"}]},
                                {"sequenceNumber":2,"title":"Large","price":1.0,"itemCustomizationUuids":[{"uuid":"extras"}]},
                                {"sequenceNumber":3,"title":"Plain","price":0}])"));
    ItemVariationSelection shown = ItemVariationSelection::fromItem(item);
    ItemVariationSelection working = shown;  // the dialog chooses on a copy of what it shows
    // The database's one worker is kept busy first, so the first size's options are still loading
    // when the second size is tapped (a query answered at once would end the first tap before).
    auto busy = DatabaseHelper::instance().rawQuery(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000000) SELECT COUNT(*) FROM n"), {});
    auto first = working.select(0);
    // The precondition of the whole test: had the first choice already finished, nothing would be
    // overtaken and the checks below would show nothing about it.
    ASSERT_FALSE(first.isReady());
    // Made on the other copy than the first choice. Copies of a selection therefore have to share
    // their count of choices, or the first one could not tell that it is out of date.
    auto second = shown.select(1);
    const auto overtaken = QCoro::waitFor(std::move(first));
    const auto chosen = QCoro::waitFor(std::move(second));
    // Waits for the long query as well, so that it is not still running when the test ends.
    QCoro::waitFor(std::move(busy));
    // An empty result means that a later choice has replaced this one, and the caller is to leave
    // the shown options alone.
    EXPECT_FALSE(overtaken);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->size(), 1u);
    EXPECT_EQ(chosen->front().title, QStringLiteral("Extras"));
    EXPECT_EQ(shown.current()->title, QStringLiteral("Large"));
    // Both choices are counted although each was made on a different copy.
    EXPECT_EQ(shown.selectionSerial(), 2);

    const auto plain = QCoro::waitFor(shown.select(2));
    // The result is present but holds an empty list. That differs from the overtaken case above:
    // here the dialog must clear its options instead of keeping them.
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->empty());
}

// ---- moving a line ----

class MoveLineTest : public CartLineStoreTest {
protected:
    // Puts a taxed line of two coffees into the order "source", which must have been added before.
    // An empty punchAt makes it a line not yet placed, a timestamp makes it a placed one, and
    // moveLine treats the two differently.
    qint64 lineInSource(const QString& punchAt)
    {
        NewOrderLine line;
        line.orderId = QStringLiteral("source");
        line.localItemId = QStringLiteral("moving");
        line.itemUuid = QStringLiteral("coffee");
        line.itemTitle = QStringLiteral("Flat White");
        line.quantity = 2;
        line.itemSpecialInstruction = QStringLiteral("extra hot");
        line.pack = true;
        line.removeItemIngredientList = QStringLiteral("[Sugar]");
        line.variation = data::OrderLineVariation{QStringLiteral("var"), QStringLiteral("Size"), QStringLiteral("Large"), 1, 1.0};
        const qint64 itemId = storeLine(line);
        // Set after the insert, because the NewOrderLine filled in above is given no punchAt.
        exec(QStringLiteral("UPDATE OrderItemTable SET punchAt = ? WHERE itemId = ?"), {punchAt, itemId});
        // 15 percent of 12.00 is 1.80, split into 1.20 for GST and 0.60 for City.
        EXPECT_TRUE(QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).insertItemTax(QStringLiteral("source"), QStringLiteral("moving"),
                                                                           QStringLiteral("gst, city"), itemId, 12.0, 15, false))
                        .ok());
        // One row is stored even for an empty list of choices; the move has to copy that row too.
        EXPECT_TRUE(QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).insertItemCustomization(itemId, QStringLiteral("moving"), {})).ok());
        // Set by hand, as storeLine leaves the order's totals alone: 12.00 + 1.80 = 13.80. Without
        // an order "source" this update would change nothing and report no error.
        exec(QStringLiteral("UPDATE OrderTable SET orderTotal = 13.80 WHERE orderId = 'source'"));
        return itemId;
    }
};

// A move writes to several tables for two orders, so it has to succeed or fail as a whole. The
// same move is made twice, first with a failure forced in the middle and then without.
TEST_F(MoveLineTest, AFailureHalfWayLeavesBothOrdersAsTheyWere)
{
    addOrder(QStringLiteral("source"));
    addOrder(QStringLiteral("target"));
    const qint64 itemId = lineInSource(QString());
    // Fires for the tax rows of the copy and lets those of the original through. RAISE(ABORT)
    // undoes just the failing statement in SQLite, so the line row written before it disappears
    // only if moveLine rolls back its transaction.
    exec(QStringLiteral("CREATE TRIGGER failHalfway BEFORE INSERT ON ItemTaxTable WHEN NEW.localItemId = 'copy' "
                        "BEGIN SELECT RAISE(ABORT, 'disk went away'); END"));
    const QString before = snapshot();
    auto moved = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveLine(QStringLiteral("source"), itemId, QStringLiteral("target"),
                                                                   QStringLiteral("copy"), QStringLiteral("1700000000000")));
    EXPECT_FALSE(moved.ok());
    EXPECT_EQ(snapshot(), before);
    // With the trigger gone, the same call with the same ids must succeed, which shows that the
    // failed attempt left nothing behind to collide with.
    exec(QStringLiteral("DROP TRIGGER failHalfway"));

    moved = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveLine(QStringLiteral("source"), itemId, QStringLiteral("target"),
                                                              QStringLiteral("copy"), QStringLiteral("1700000000000")));
    ASSERT_TRUE(moved.ok()) << moved.error().message.toStdString();
    // The line had no punchAt, so it is taken out of the source instead of being kept there as a
    // void.
    EXPECT_FALSE(moved->voidedInSource);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'source'")).toInt(), 0);
    const DbRows copied = rows(QStringLiteral("SELECT * FROM OrderItemTable WHERE orderId = 'target'"));
    ASSERT_EQ(copied.size(), 1u);
    const DbRow& copy = copied.front();
    // The copy is stamped with the time passed to moveLine, although the original had none.
    EXPECT_EQ(copy.value(QStringLiteral("punchAt")).toString(), QStringLiteral("1700000000000"));
    // Zero marks a line the back office has not acknowledged yet, which is true of the copy in its
    // new order.
    EXPECT_EQ(copy.value(QStringLiteral("itemSequenceNo")).toInt(), 0);
    EXPECT_EQ(copy.value(QStringLiteral("quantity")).toInt(), 2);
    EXPECT_EQ(copy.value(QStringLiteral("pack")).toString(), QStringLiteral("true"));
    EXPECT_EQ(copy.value(QStringLiteral("itemSpecialInstruction")).toString(), QStringLiteral("extra hot"));
    EXPECT_EQ(copy.value(QStringLiteral("variationTitle")).toString(), QStringLiteral("Large"));
    EXPECT_EQ(copy.value(QStringLiteral("removeItemIngredientList")).toString(), QStringLiteral("[Sugar]"));
    // One row each for GST and City.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ItemTaxTable WHERE localItemId = 'copy'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ItemCustomizationTable WHERE localItemId = 'copy'")).toInt(), 1);
    // The source total loses the line with its tax; the order taxes follow the lines.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT orderTotal FROM OrderTable WHERE orderId = 'source'")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderTaxTable WHERE orderId = 'source'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderTaxTable WHERE orderId = 'target'")).toInt(), 2);
}

// Checks the totals columns of both orders. They are worked out from the lines, so the target does
// not depend on what the source's total held before.
TEST_F(MoveLineTest, TheTargetsTotalsTakeTheMovedLine)
{
    addOrder(QStringLiteral("source"));
    addOrder(QStringLiteral("target"));
    const qint64 itemId = lineInSource(QString());
    auto moved = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveLine(QStringLiteral("source"), itemId, QStringLiteral("target"),
                                                                   QStringLiteral("copy"), QStringLiteral("1700000000000")));
    ASSERT_TRUE(moved.ok()) << moved.error().message.toStdString();
    // 12.00 before tax and 1.80 of GST and city tax move with the line: both orders' totals
    // are their lines' sums.
    const DbRow target = rows(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = 'target'")).front();
    // The stored row carries no amounts of its own from storeLine; the 12.00 is the one
    // insertItemTax was given.
    EXPECT_DOUBLE_EQ(target.value(QStringLiteral("orderSubTotal")).toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(target.value(QStringLiteral("orderTaxTotal")).toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(target.value(QStringLiteral("orderTotal")).toDouble(), 13.8);
    const DbRow source = rows(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = 'source'")).front();
    EXPECT_DOUBLE_EQ(source.value(QStringLiteral("orderSubTotal")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(source.value(QStringLiteral("orderTotal")).toDouble(), 0.0);
}

// A line with a punchAt has been sent out, so the source keeps the row, marked as deleted, while
// the target gets a copy.
TEST_F(MoveLineTest, APlacedLineStaysInItsOrderAsAVoid)
{
    addOrder(QStringLiteral("source"));
    addOrder(QStringLiteral("target"));
    const qint64 itemId = lineInSource(QStringLiteral("1699999999999"));
    auto moved = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveLine(QStringLiteral("source"), itemId, QStringLiteral("target"),
                                                                   QStringLiteral("copy"), QStringLiteral("1700000000000")));
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(moved->voidedInSource);
    // Looked up by the old itemId: the original row is updated in place and not replaced by a new
    // one.
    const DbRow source = rows(QStringLiteral("SELECT * FROM OrderItemTable WHERE itemId = ?"), {itemId}).front();
    // These flags are stored as the text "true" and "false", so they are compared as strings.
    EXPECT_EQ(source.value(QStringLiteral("deleteFlag")).toString(), QStringLiteral("true"));
    EXPECT_EQ(source.value(QStringLiteral("isKotSend")).toString(), QStringLiteral("true"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT isDeletedKotItem FROM OrderTable WHERE orderId = 'source'")).toString(),
              QStringLiteral("true"));
    // Moving it again finds no line: nothing is in two orders.
    auto twice = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveLine(QStringLiteral("source"), itemId, QStringLiteral("target"),
                                                                   QStringLiteral("copy2"), QStringLiteral("1700000000001")));
    // The source row still exists, so moveLine must refuse it by its delete flag. The new local id
    // copy2 rules out that a duplicate id causes the refusal.
    EXPECT_FALSE(twice.ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'target'")).toInt(), 1);
}

// A move and a void change what the back office must hold: the orders they touch are in the
// order outbox with the change (one transaction), so a till stopped before its upload still
// sends them when it starts again.
TEST_F(MoveLineTest, AMoveOrAVoidPutsTheOrdersItTouchesInTheOutbox)
{
    // The expected ids are listed alphabetically, because the result is sorted before the
    // comparison. A move concerns both orders, a void just the one that holds the line.
    const struct {
        const char* name;
        bool move;
        QStringList waiting;
    } cases[] = {{"move", true, {QStringLiteral("source"), QStringLiteral("target")}}, {"void", false, {QStringLiteral("source")}}};
    for (const auto& c : cases) {
        // The cases use the same order ids, so the lines and orders of the pass before have to go
        // first.
        exec(QStringLiteral("DELETE FROM OrderItemTable"));
        exec(QStringLiteral("DELETE FROM OrderTable"));
        addOrder(QStringLiteral("source"));
        addOrder(QStringLiteral("target"));
        const qint64 itemId = lineInSource(QStringLiteral("1699999999999"));
        // Lines of both orders the back office has acknowledged; the one in the source stays.
        for (const char* order : {"source", "target"})
            exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, punchAt, itemSequenceNo, deleteFlag) "
                                "VALUES (?, ?, '1699999999000', 1699999999500, 'false')"),
                 {QString::fromLatin1(order), QStringLiteral("kept-") + QString::fromLatin1(order)});
        // Marks the line under test as acknowledged too, so the outbox starts empty and whatever
        // waits later comes from the change itself.
        exec(QStringLiteral("UPDATE OrderItemTable SET itemSequenceNo = 1699999999500 WHERE itemId = ?"), {itemId});
        auto before = QCoro::waitFor(data::OrderOutboxRepository(DatabaseHelper::instance()).pendingOpenOrderIds());
        ASSERT_TRUE(before.ok());
        // Without this check, an order that was waiting from the start would pass for an effect of
        // the move or void.
        EXPECT_TRUE(before->isEmpty()) << c.name;
        CartLineRepository store(DatabaseHelper::instance());
        const bool done = c.move ? QCoro::waitFor(store.moveLine(QStringLiteral("source"), itemId, QStringLiteral("target"),
                                                                 QStringLiteral("copy"), QStringLiteral("1700000000000")))
                                       .ok()
                                 : QCoro::waitFor(store.voidPlacedLine(QStringLiteral("source"), QStringLiteral("moving"), itemId,
                                                                       QStringLiteral("1700000000000")))
                                       .ok();
        ASSERT_TRUE(done) << c.name;
        auto after = QCoro::waitFor(data::OrderOutboxRepository(DatabaseHelper::instance()).pendingOpenOrderIds());
        ASSERT_TRUE(after.ok());
        QStringList waiting = *after;
        // The order in which the outbox lists its ids is not part of what is tested here.
        waiting.sort();
        EXPECT_EQ(waiting, c.waiting) << c.name;
    }
}

// Closed orders are kept out twice: moveTargets leaves them off the list, and moveLine checks the
// target again, since an order can be closed between being listed and being picked.
TEST_F(MoveLineTest, ClosedOrdersAreNeitherOfferedNorAccepted)
{
    addOrder(QStringLiteral("source"));
    addOrder(QStringLiteral("open-old"), QStringLiteral("Accepted"), QStringLiteral("5"));
    addOrder(QStringLiteral("open-new"), QStringLiteral("Preparing"), QStringLiteral("9"));
    // Each status doubles as the order's id, so the refused move below can name its target as
    // "Rejected".
    for (const char* status : {"Rejected", "Delivered", "CancelByPos", "CancelByAdmin", "CancelByCustomer", "CancelByRestaurant"})
        addOrder(QString::fromLatin1(status), QString::fromLatin1(status));
    auto targets = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveTargets(QStringLiteral("source")));
    ASSERT_TRUE(targets.ok());
    // Of nine stored orders two remain: the six closed ones and the source itself are left out.
    ASSERT_EQ(targets->size(), 2u);
    // The order added with 9 comes before the one added with 5, so the latest is offered first.
    EXPECT_EQ(targets->at(0).orderId, QStringLiteral("open-new"));
    EXPECT_EQ(targets->at(1).orderId, QStringLiteral("open-old"));
    EXPECT_EQ(targets->at(0).orderTypeLabel, QStringLiteral("Dine-In"));
    EXPECT_EQ(targets->at(0).deviceOrderNum, QStringLiteral("Front-7"));

    const qint64 itemId = lineInSource(QString());
    const QString before = snapshot();
    // Here moveLine is given a target that the list would not have offered.
    auto moved = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).moveLine(QStringLiteral("source"), itemId, QStringLiteral("Rejected"),
                                                                   QStringLiteral("copy"), QStringLiteral("1")));
    EXPECT_FALSE(moved.ok());
    EXPECT_EQ(snapshot(), before);
}

// ---- the miscellaneous item ----

struct MiscCheckCase {
    const char* name;
    const char* itemName;
    const char* price;
    const char* quantity;
    bool withTax;
    // The message expected for the entry; an empty one means that the entry is accepted.
    const char* message;
};

// Needs no database fixture, because checkMiscEntry works on the typed texts alone.
class MiscChecks : public ::testing::TestWithParam<MiscCheckCase> {};

// Each refused case spoils one field of an otherwise valid entry, so the message shows which check
// refused it.
TEST_P(MiscChecks, RefuseWithTheFieldsMessage)
{
    const MiscCheckCase& c = GetParam();
    MiscEntry entry;
    entry.name = QString::fromUtf8(c.itemName);
    entry.priceText = QString::fromUtf8(c.price);
    entry.quantityText = QString::fromUtf8(c.quantity);
    if (c.withTax)
        entry.taxes = {tax("gst", "GST", 10)};
    // The result holds either the message of the first failed check or the parsed entry; an
    // accepted entry is turned into an empty message for the comparison.
    auto checked = checkMiscEntry(entry);
    const QString message = std::holds_alternative<QString>(checked) ? std::get<QString>(checked) : QString();
    EXPECT_EQ(message, QString::fromUtf8(c.message));
}

// The accepted cases mark where the checks are lenient: "." is read as a price of zero, two spaces
// count as a name, and "007" is a quantity of 7. On the other side, "12a" is refused as a whole
// instead of being read as 12, and a quantity of 10000 is too large.
INSTANTIATE_TEST_SUITE_P(
    Cases, MiscChecks,
    ::testing::Values(MiscCheckCase{"valid", "Cake", "5.50", "2", true, ""},
                      MiscCheckCase{"lone_point_is_zero", "Cake", ".", "1", true, ""},
                      MiscCheckCase{"spaces_are_a_name", "  ", "1", "1", true, ""},
                      MiscCheckCase{"leading_zeros", "Cake", "1", "007", true, ""},
                      MiscCheckCase{"no_name", "", "1", "1", true, "Enter Item Name"},
                      MiscCheckCase{"no_price", "Cake", "", "1", true, "Enter Price"},
                      MiscCheckCase{"negative_price", "Cake", "-1", "1", true, "Enter Price"},
                      MiscCheckCase{"huge_price", "Cake", "1000000000000", "1", true, "Enter Price"},
                      MiscCheckCase{"letters_in_price", "Cake", "12a", "1", true, "Enter Price"},
                      MiscCheckCase{"no_tax", "Cake", "1", "1", false, "Select tax"},
                      MiscCheckCase{"quantity_zero", "Cake", "1", "0", true, "Enter valid Item Quantity"},
                      MiscCheckCase{"quantity_too_large", "Cake", "1", "10000", true, "Enter valid Item Quantity"},
                      MiscCheckCase{"quantity_text", "Cake", "1", "two", true, "Enter valid Item Quantity"},
                      MiscCheckCase{"quantity_empty", "Cake", "1", " ", true, "Enter valid Item Quantity"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CartLineStoreTest, AMiscItemWithAnInclusiveTaxAndTwoPrintersIsStoredAndReplacedByItsOwnId)
{
    openOrder(QStringLiteral("order-1"));
    RestaurentDetailModel store;
    // Makes the typed price include tax: 11 at 10 percent is 10.00 plus 1.00. Without it the same
    // price would be taxed on top.
    store.showItemPriceWithTax = true;
    controller().restaurantDetail.set(store);
    // Marks printer 1 as the default, which the second entry below relies on.
    RowMap kitchen{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("defaultPrinter"), 1}};
    controller().miscPrinterOptions.set({kitchen});
    MiscEntry entry;
    entry.name = QStringLiteral("Birthday cake");
    entry.priceText = QStringLiteral("11");
    entry.quantityText = QStringLiteral("2");
    entry.taxes = {tax("gst", "GST", 10)};
    entry.printerIds = {QStringLiteral("3"), QStringLiteral("7")};
    EntryOutcome outcome = QCoro::waitFor(storeMiscItem(controller(), entry, ItemHeader{}, false));
    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    DbRow line = rows(QStringLiteral("SELECT * FROM OrderItemTable")).front();
    // Several printers are stored as one bracketed list in the line's printerId.
    EXPECT_EQ(line.value(QStringLiteral("printerId")).toString(), QStringLiteral("[3, 7]"));
    EXPECT_EQ(line.value(QStringLiteral("miscellaneousItem")).toString(), QStringLiteral("true"));
    // Two pieces: 20.00 before tax, 2.00 of tax, 22.00 together.
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("itemPrice")).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("itemTotalPrice")).toDouble(), 22.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT taxAmount FROM ItemTaxTable")).toDouble(), 2.0);
    // With inclusive prices the subtotal carries the tax, so it is 22.00 and not 20.00.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT orderSubTotal FROM OrderTable")).toDouble(), 22.0);

    // A second misc line in the same millisecond keeps a misc uuid of its own.
    entry.printerIds = {QStringLiteral("1")};
    // Apart from the printer the entry is unchanged, yet a second line is stored: miscellaneous
    // items do not merge the way catalogue items do.
    ASSERT_TRUE(QCoro::waitFor(storeMiscItem(controller(), entry, ItemHeader{}, false)).done);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT miscUuid) FROM OrderItemTable")).toInt(), 2);
    // Choosing the default printer alone is stored as no printer. Sorting by itemId downwards puts
    // the newest line first.
    EXPECT_EQ(scalar(QStringLiteral("SELECT printerId FROM OrderItemTable ORDER BY itemId DESC")).toString(), QString());

    // Updating the first replaces exactly that line.
    entry.replaceLocalItemId = line.value(QStringLiteral("localItemId")).toString();
    entry.priceText = QStringLiteral("5.5");
    entry.quantityText = QStringLiteral("1");
    ASSERT_TRUE(QCoro::waitFor(storeMiscItem(controller(), entry, ItemHeader{}, false)).done);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable")).toInt(), 2);
    // The replacement gets a local id of its own, so the old id is gone from the table while the
    // count stays at two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemTable WHERE localItemId = ?"), {entry.replaceLocalItemId}).toInt(), 0);
    // The replaced line's tax row went with it; otherwise there would be three.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ItemTaxTable")).toInt(), 2);
    // 5.50 with 10 percent included holds 0.50 of tax, and the untouched second line has 2.00:
    // together 2.50.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT CAST(taxAmount AS REAL) FROM OrderTaxTable")).toDouble(), 2.5);

    // Updating a line that is gone stores nothing.
    const QString before = snapshot();
    // The entry still names the local id that the update above removed, so the line to replace
    // cannot be found. Storing it as a new line would add an item nobody asked for.
    EntryOutcome gone = QCoro::waitFor(storeMiscItem(controller(), entry, ItemHeader{}, false));
    EXPECT_FALSE(gone.done);
    EXPECT_EQ(snapshot(), before);
}

// Adding an item (both layouts) and a miscellaneous item each write in one go: a store that fails
// after the line row leaves the database as it was and says so.
TEST_F(CartLineStoreTest, AnAddThatFailsHalfWayLeavesTheOrderAsItWasAndSaysSo)
{
    addCoffee();
    // The order exists beforehand, so the snapshot also shows whether its totals or taxes were
    // touched by the failed add.
    addOrder(QStringLiteral("order-1"));
    openOrder(QStringLiteral("order-1"));
    // Stops every insert into the tax table, which comes after the line row, so each add fails
    // with part of its work already written.
    exec(QStringLiteral("CREATE TRIGGER failHalfway BEFORE INSERT ON ItemTaxTable "
                        "BEGIN SELECT RAISE(ABORT, 'disk went away'); END"));
    const QString before = snapshot();
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        EntryOutcome outcome = QCoro::waitFor(addDraft(controller(), coffeeDraft(1), ItemHeader{}, phone));
        EXPECT_FALSE(outcome.done);
        EXPECT_FALSE(outcome.message.isEmpty()) << "a failure says so";
        // An equal snapshot after each pass also means that the second layout starts from the same
        // state as the first.
        EXPECT_EQ(snapshot(), before);
    }
    MiscEntry entry;
    entry.name = QStringLiteral("Birthday cake");
    entry.priceText = QStringLiteral("11");
    entry.quantityText = QStringLiteral("2");
    entry.taxes = {tax("gst", "GST", 10)};
    // The entry passes its field checks, so the failure comes from the store and not from a
    // refused field.
    EntryOutcome misc = QCoro::waitFor(storeMiscItem(controller(), entry, ItemHeader{}, false));
    EXPECT_FALSE(misc.done);
    EXPECT_FALSE(misc.message.isEmpty());
    EXPECT_EQ(snapshot(), before);
    exec(QStringLiteral("DROP TRIGGER failHalfway"));
}

// Covers are typed as text and have to be a whole number in range; a refused text leaves the name
// and instructions unsaved too.
TEST_F(CartLineStoreTest, TheTabInformationRefusesABadCoverCount)
{
    addOrder(QStringLiteral("order-1"));
    openOrder(QStringLiteral("order-1"));
    TabInfoValues values{QStringLiteral(" Ann "), 0, QStringLiteral("0211"), QStringLiteral("no nuts"), QStringLiteral("window")};
    for (const char* covers : {"0", "", "x", "-3", "100"})
        EXPECT_EQ(QCoro::waitFor(updateTabInfo(controller(), values, QString::fromLatin1(covers))).message,
                  QStringLiteral("Enter Valid Cover"))
            << covers;
    // Read as the number 7: the leading zero is dropped in the database and in the controller
    // alike.
    ASSERT_TRUE(QCoro::waitFor(updateTabInfo(controller(), values, QStringLiteral("07"))).done);
    const DbRow order = rows(QStringLiteral("SELECT * FROM OrderTable")).front();
    EXPECT_EQ(order.value(QStringLiteral("covers")).toInt(), 7);
    // The name is stored as typed, with its outer spaces.
    EXPECT_EQ(order.value(QStringLiteral("customerName")).toString(), QStringLiteral(" Ann "));
    // The controller keeps the covers as text, written from the parsed number, so the screen shows
    // the same value as the order row.
    EXPECT_EQ(controller().covers.get(), QStringLiteral("7"));
    EXPECT_EQ(controller().tableInstruction.get(), QStringLiteral("window"));
}

// The demo's first order: with the menu builder's layout the order screen shows its first
// category before any tap, and a search shows items of every category; the line still names
// the title of the item's own category, as its category id does.
TEST_F(CartLineStoreTest, ALineCarriesTheTitleOfItsItemsOwnCategoryWhateverTheScreenShows)
{
    for (auto [uuid, title] : {std::pair{"breakfast", "Breakfast"}, std::pair{"drinks", "Drinks"},
                               std::pair{"builder-morning", "Morning"}})
        insert(QStringLiteral("categoryTable"), DbValues({{QStringLiteral("uuid"), QString::fromLatin1(uuid)},
                                                          {QStringLiteral("title"), QString::fromLatin1(title)}}));
    // Stores an item with two category references: the uuid of its own category, and the one it is
    // placed under in the layout. The two empty subcategories make the parent category the one to
    // look up.
    auto item = [&](const char* uuid, const char* ownCategory, const char* placedUnder) {
        insert(QStringLiteral("itemTable"),
               DbValues({{QStringLiteral("uuid"), QString::fromLatin1(uuid)},
                         {QStringLiteral("title"), QString::fromLatin1(uuid)},
                         {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":12.0})")},
                         {QStringLiteral("maximumRetailPrice"), 12.0},
                         {QStringLiteral("parentCategoryUuid"), QString::fromLatin1(ownCategory)},
                         {QStringLiteral("subCategoryUuid"), QString()},
                         {QStringLiteral("parentCategory"), QString::fromLatin1(placedUnder)},
                         {QStringLiteral("childCategory"), QString()}}));
    };
    item("avocado", "breakfast", "breakfast");
    // Its own category uuid has no row, so the title has to come from the category it is placed
    // under: Morning.
    item("porridge", "not-stored", "builder-morning");  // the builder keeps categories of its own

    struct Case {
        const char* name;
        const char* builder;
        const char* shownCategory;  // the title of the category the screen shows
        const char* item;
        const char* parentTitle;
    };
    const std::vector<Case> cases = {
        {"builder layout, nothing tapped yet", "true", "", "avocado", "Breakfast"},
        {"builder layout, found by a search from another category", "true", "Drinks", "avocado", "Breakfast"},
        {"flat layout", "false", "Drinks", "avocado", "Breakfast"},
        {"an own category the builder layout does not store", "true", "Drinks", "porridge", "Morning"},
    };
    // Gives each case an order of its own, so the query at the end finds exactly the line of that
    // case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString orderId = QStringLiteral("order-%1").arg(++n);
        openOrder(orderId);
        controller().menuBuilderCheck.set(QString::fromLatin1(c.builder));
        // In some cases this is deliberately a different category than the item's. Copying it to
        // the line would store Drinks for an avocado.
        controller().parentTitle.set(QString::fromLatin1(c.shownCategory));
        auto row = QCoro::waitFor(CartLineRepository(DatabaseHelper::instance()).getItemDetailsByUuid(QString::fromLatin1(c.item)));
        ASSERT_TRUE(row.ok() && *row);
        PreparedItem prepared = QCoro::waitFor(prepareItem(controller(), **row, QStringLiteral("update_item_dialog")));
        // The draft is added just as it opens: these items have no sizes or options to choose.
        EntryOutcome added = QCoro::waitFor(addDraft(controller(), openingDraft(controller(), prepared), ItemHeader{}, false));
        ASSERT_TRUE(added.done) << added.message.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT parentTitle FROM OrderItemTable WHERE orderId = ?"), {orderId}).toString(),
                  QString::fromLatin1(c.parentTitle));
    }
}

}  // namespace
}  // namespace tabrune::item_entry
