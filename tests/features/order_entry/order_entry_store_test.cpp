// The order-entry store on a real database: adding plain items, deleting and voiding lines with
// the order's totals kept right, the payment guard, the header writes and the local save.
#include "order_entry_fixture.h"

#include "core/database/schema/columns.h"

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::order_entry;

namespace {

// Tests here compare the cart held by menu() with the rows in the database, so a change that
// reaches only one of the two shows up.
class OrderEntryStoreTest : public test::OrderEntryFixture {
protected:
    // Needs a stored row for order-1, since front() on an empty result is undefined; the tests add
    // an item first. The table is read again on every call, so each check sees the write made just
    // before it.
    DbRow order() { return rows(QStringLiteral("SELECT * FROM OrderTable WHERE orderId = 'order-1'")).front(); }
    // Writes the tax row straight into the table, past the store. The cart's tax total does not
    // count it until the cart is loaded again.
    void addTax(qint64 itemId, double amount)
    {
        const DbStatus done = QCoro::waitFor(DatabaseHelper::instance().execute(
            QStringLiteral("INSERT INTO ItemTaxTable (itemId, localItemId, taxUuid, taxTitle, taxPercentage, taxAmount) "
                           "VALUES (?, '', 'gst', 'GST', 10, ?)"),
            {itemId, amount}));
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(done.ok());
    }
};

TEST_F(OrderEntryStoreTest, AddingItemsCreatesTheOrderAndMergesEqualUnplacedLines)
{
    add(QStringLiteral("burger"), 2);
    add(QStringLiteral("cola"));
    // Two lines, not three: the quantity of 2 sits on one burger line. That line's itemPrice
    // covers the whole quantity, so 25.0 is 2 x 12.5, and the cola's 3.0 brings the order's
    // subtotal to 28.0.
    ASSERT_EQ(menu().cartItems.get().size(), 2);
    const RowMap burger = menu().cartItems.get().front();
    EXPECT_EQ(burger.value(QStringLiteral("quantity")).toInt(), 2);
    EXPECT_DOUBLE_EQ(burger.value(QStringLiteral("itemPrice")).toDouble(), 25.0);
    EXPECT_EQ(burger.value(QStringLiteral("itemServeType")).toString(), QStringLiteral("TakeAway"));
    EXPECT_DOUBLE_EQ(order().value(QStringLiteral("orderSubTotal")).toDouble(), 28.0);
    EXPECT_EQ(order().value(QStringLiteral("userUuid")).toString(), QStringLiteral("user-1"));
}

TEST_F(OrderEntryStoreTest, WithoutTheItemDialogATapAddsNothingAndSaysWhy)
{
    services->openItemDialog = nullptr;
    RowMap cola;
    for (const RowMap& row : menu().menuItems.get())
        if (row.value(QStringLiteral("uuid")).toString() == QLatin1String("cola"))
            cola = row;
    MenuItemTap tap;
    tap.item = cola;
    // With no dialog opener set, the tap must end in an error. Both tables are checked because a
    // first item normally creates the order's row as well as its line.
    const DbStatus tapped = QCoro::waitFor(services->tapItem(nullptr, tap));
    EXPECT_FALSE(tapped.ok());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM OrderItemTable")).empty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM OrderTable")).empty());
}

TEST_F(OrderEntryStoreTest, DeletingALineTakesItsTaxOffTheOrderTotal)
{
    add(QStringLiteral("burger"));
    add(QStringLiteral("cola"));
    // The ids are taken now because the burger leaves the cart below, while its tax row is still
    // looked up by id at the end.
    const qint64 burgerId = menu().cartItems.get()[0].value(QStringLiteral("itemId")).toLongLong();
    const qint64 colaId = menu().cartItems.get()[1].value(QStringLiteral("itemId")).toLongLong();
    addTax(burgerId, 1.25);
    addTax(colaId, 0.30);
    // The tax rows were written behind the cart's back, so it has to reload before its tax total
    // shows 1.25 + 0.30 = 1.55.
    ASSERT_TRUE(QCoro::waitFor(loadCart(menu())).ok());
    EXPECT_DOUBLE_EQ(menu().cartTaxTotal.get(), 1.55);

    const DbStatus done = QCoro::waitFor(deleteLine(menu(), menu().cartItems.get()[0]));
    ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    ASSERT_EQ(menu().cartItems.get().size(), 1);
    EXPECT_DOUBLE_EQ(menu().cartTaxTotal.get(), 0.30);
    // Only the cola is left: 3.0 plus its tax of 0.30 gives 3.30. Had the header kept the burger's
    // 1.25, the total would read 4.55.
    EXPECT_DOUBLE_EQ(order().value(QStringLiteral("orderSubTotal")).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(order().value(QStringLiteral("orderTaxTotal")).toDouble(), 0.30);
    EXPECT_DOUBLE_EQ(order().value(QStringLiteral("orderTotal")).toDouble(), 3.30);
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM ItemTaxTable WHERE itemId = ?"), {burgerId}).empty());
}

TEST_F(OrderEntryStoreTest, APlacedLineIsNeverDeletedButVoidedWithItsTax)
{
    add(QStringLiteral("burger"));
    // The local save is what turns the new line into a placed one. The line is read from the cart
    // after it, so that the copy carries the mark isPlacedItem looks for.
    ASSERT_TRUE(QCoro::waitFor(saveOrderLocally(menu(), {})).ok());
    const RowMap placed = menu().cartItems.get().front();
    ASSERT_TRUE(isPlacedItem(placed));
    addTax(placed.value(QStringLiteral("itemId")).toLongLong(), 1.25);
    // A refused delete must leave the line's row in the table, so the row count is checked along
    // with the error.
    EXPECT_FALSE(QCoro::waitFor(deleteLine(menu(), placed)).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM OrderItemTable")).size(), 1u);

    ASSERT_TRUE(QCoro::waitFor(voidLine(menu(), placed)).ok());
    // A void keeps the line in the cart, marked, while its price and its 1.25 of tax both leave
    // the order's total.
    ASSERT_EQ(menu().cartItems.get().size(), 1);
    EXPECT_TRUE(isVoided(menu().cartItems.get().front()));
    EXPECT_DOUBLE_EQ(order().value(QStringLiteral("orderTotal")).toDouble(), 0.0);
}

TEST_F(OrderEntryStoreTest, ThePaymentGuardBlocksOnlyLinesOlderThanTheLatestSettlement)
{
    // The guard compares createdAt values: the settlement stored below is at 2000, so the line
    // from 1000 counts as paid for and the one from 3000 does not. Before there is a settlement
    // even the older line is free.
    RowMap older{{QStringLiteral("createdAt"), QStringLiteral("1000")}};
    RowMap newer{{QStringLiteral("createdAt"), QStringLiteral("3000")}};
    EXPECT_FALSE(*QCoro::waitFor(isLinePaidFor(QStringLiteral("order-1"), older)));
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("INSERT INTO OrderBillSettlement (orderId, amount, createdAt) VALUES ('order-1', 5, 2000)")))
                    .ok());
    // No paid total is -1, so a later 5.0 proves that the callback ran.
    double paid = -1;
    EXPECT_TRUE(*QCoro::waitFor(isLinePaidFor(QStringLiteral("order-1"), older, [&paid](double total) { paid = total; })));
    EXPECT_DOUBLE_EQ(paid, 5.0) << "the payment state hears what was paid";
    EXPECT_FALSE(*QCoro::waitFor(isLinePaidFor(QStringLiteral("order-1"), newer)));
    // Without an order id there are no payments to match, so the older line is not held back.
    EXPECT_FALSE(*QCoro::waitFor(isLinePaidFor(QString(), older)));
}

TEST_F(OrderEntryStoreTest, TokenAndTableExcludeEachOther)
{
    add(QStringLiteral("burger"));
    ASSERT_TRUE(QCoro::waitFor(applyTable(menu(), QStringLiteral("t-12"), QStringLiteral("12"))).ok());
    EXPECT_EQ(order().value(QStringLiteral("tableUuid")).toString(), QStringLiteral("t-12"));
    ASSERT_TRUE(QCoro::waitFor(applyTokenNumber(menu(), QString())).ok());
    EXPECT_EQ(order().value(QStringLiteral("tableUuid")).toString(), QStringLiteral("t-12"));  // an empty token keeps the table
    // A real token, unlike the empty one, clears the table in the order's row and its title in the
    // cart. Applying a table afterwards does the same to the token.
    ASSERT_TRUE(QCoro::waitFor(applyTokenNumber(menu(), QStringLiteral("A-7"))).ok());
    EXPECT_EQ(order().value(QStringLiteral("tokenNumber")).toString(), QStringLiteral("A-7"));
    EXPECT_EQ(order().value(QStringLiteral("tableUuid")).toString(), QString());
    EXPECT_TRUE(menu().tableTitle.get().isEmpty());
    ASSERT_TRUE(QCoro::waitFor(applyTable(menu(), QStringLiteral("t-3"), QStringLiteral("3"))).ok());
    EXPECT_EQ(order().value(QStringLiteral("tokenNumber")).toString(), QString());
    EXPECT_EQ(menu().tokenNumber.get(), QString());
}

TEST_F(OrderEntryStoreTest, ANewOrderTypeRewritesEveryLineAndDropsTheDineInDetails)
{
    add(QStringLiteral("burger"));
    add(QStringLiteral("cola"));
    // Gives the covers a value to lose, so that the empty field checked at the end is the result
    // of the clearing.
    menu().covers.set(QStringLiteral("4"));
    ASSERT_TRUE(QCoro::waitFor(applyOrderType(menu(), QStringLiteral("DineIn"))).ok());
    ASSERT_TRUE(QCoro::waitFor(clearDetailsOnOrderTypeChange(menu())).ok());
    for (const DbRow& line : rows(QStringLiteral("SELECT itemServeType FROM OrderItemTable")))
        EXPECT_EQ(line.value(QStringLiteral("itemServeType")).toString(), QStringLiteral("DineIn"));
    EXPECT_EQ(order().value(QStringLiteral("orderType")).toString(), QStringLiteral("DineIn"));
    EXPECT_EQ(order().value(QStringLiteral("covers")).toInt(), 0);
    EXPECT_TRUE(menu().covers.get().isEmpty());
}

TEST_F(OrderEntryStoreTest, TheCounterOrderSaveWritesThreeValuesTrimmed)
{
    add(QStringLiteral("burger"));
    ASSERT_TRUE(QCoro::waitFor(applyTable(menu(), QStringLiteral("t-12"), QStringLiteral("12"))).ok());
    // Unlike applyTokenNumber, which drops the table for a token, this save stores the token and
    // leaves the table applied above in place.
    ASSERT_TRUE(QCoro::waitFor(saveCounterOrder(menu(), QStringLiteral(" 12 "), QStringLiteral(" Ann "), QStringLiteral("DineIn"))).ok());
    EXPECT_EQ(order().value(QStringLiteral("tokenNumber")).toString(), QStringLiteral("12"));
    EXPECT_EQ(order().value(QStringLiteral("customerName")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(order().value(QStringLiteral("tableUuid")).toString(), QStringLiteral("t-12"));  // the table stays
    EXPECT_EQ(menu().serveType.get(), QStringLiteral("DineIn"));
}

TEST_F(OrderEntryStoreTest, TheLocalSaveStampsNewLinesAndStoresTheTotals)
{
    add(QStringLiteral("burger"));
    add(QStringLiteral("cola"));
    ASSERT_TRUE(QCoro::waitFor(saveOrderLocally(menu(), {})).ok());
    for (const RowMap& line : menu().cartItems.get())
        EXPECT_TRUE(isPlacedItem(line));
    // One burger at 12.5 and one cola at 3.0, with no tax, make 15.5.
    EXPECT_DOUBLE_EQ(order().value(QStringLiteral("orderTotal")).toDouble(), 15.5);
    // An order without a row is not saved silently.
    menu().orderId.set(QStringLiteral("missing"));
    // The cart still holds both lines here, so the error comes from the missing order row and not
    // from an empty cart.
    EXPECT_FALSE(QCoro::waitFor(saveOrderLocally(menu(), {})).ok());
}

}  // namespace
