/*
 * Checks that reordered lines, their options and their taxes reach an order as one unit. The
 * fixture stores one live and one voided line, and each test hands addLines two new lines together
 * with a writer that stores a line's tax row. One test lets every write succeed and checks the new
 * totals. The other makes the writer fail for the second line and checks that nothing of the first
 * remains. Both read the tables back with plain SQL instead of asking the repository.
 */
#include "data/repositories/reorder_repository.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::ReorderedLine;
using data::ReorderRepository;

class ReorderRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The stored totals start at 0 although a live line of 10.0 is on the order, so a later
        // subtotal of 18.0 can only come from a sum over the lines, not from adding 8.0 to the
        // stored value.
        insertRow("OrderTable", values({{"orderId", "o1"}, {"orderSubTotal", 0.0}, {"orderTotal", 0.0}, {"modifiedAt", "1"}}));
        // A live line already on the order, and a voided one that no total counts.
        const qint64 kept = insertRow("OrderItemTable", values({{"orderId", "o1"}, {"localItemId", "kept"}, {"itemPrice", 10.0},
                                                                {"itemSurchargeAmount", 0.5}, {"deleteFlag", "false"}}));
        insertRow("ItemTaxTable", values({{"itemId", kept}, {"localItemId", "kept"}, {"taxAmount", 1.0}}));
        const qint64 voided = insertRow("OrderItemTable", values({{"orderId", "o1"}, {"localItemId", "voided"}, {"itemPrice", 99.0},
                                                                  {"deleteFlag", "true"}}));
        insertRow("ItemTaxTable", values({{"itemId", voided}, {"localItemId", "voided"}, {"taxAmount", 9.0}}));
    }

    static ReorderedLine line(const QString& localId, double price, const QString& options = {})
    {
        ReorderedLine l;
        l.line.orderId = QStringLiteral("o1");
        l.line.localItemId = localId;
        l.line.itemTitle = QStringLiteral("Dish ") + localId;
        l.line.itemPrice = price;
        l.line.miscellaneousItem = QStringLiteral("false");
        // One unit, so the line's amount is the same as its price.
        l.quantity = qint64(1);
        l.amount = price;
        l.optionItems = options;
        return l;
    }

    // Writes a tax row of a tenth of the line's amount; fails for the line `failing`.
    ReorderRepository::LineTaxWrite taxWriter(const QString& failing = {})
    {
        // The writer runs after this method has returned, so it holds its own copy of the id.
        // Without an argument it matches neither r1 nor r2.
        return [failing](SqliteConnection& c, const ReorderedLine& l, qint64 itemId) -> DbStatus {
            if (l.line.localItemId == failing)
                return DbError{1, QStringLiteral("no tax for ") + failing};
            // The row goes through the connection handed in, not through helper(), so it is undone
            // with the lines when one fails. The conversion keeps success or error and drops the
            // new row id.
            return DbStatus(c.insert(QStringLiteral("ItemTaxTable"),
                                     DbValues({{QStringLiteral("itemId"), itemId},
                                               {QStringLiteral("localItemId"), l.line.localItemId},
                                               {QStringLiteral("taxAmount"), l.amount / 10.0}})));
        };
    }
};

TEST_F(ReorderRepositoryTest, TheLinesTheirOptionsAndTaxesAreAddedAndTheTotalsCountEveryLiveLine)
{
    ReorderRepository repository(helper());
    std::vector<ReorderedLine> lines{line("r1", 4.8, R"([{"title":"Oat"}])"), line("r2", 3.2)};
    const DbStatus written = await(repository.addLines("o1", lines, taxWriter(), "2000"));
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'o1'").toInt(), 4);
    EXPECT_EQ(scalar("SELECT optionItems FROM ItemCustomizationTable WHERE localItemId = 'r1'").toString(), R"([{"title":"Oat"}])");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ItemCustomizationTable WHERE localItemId = 'r2'").toInt(), 0);
    const DbRow order = rows("SELECT * FROM OrderTable WHERE orderId = 'o1'").front();
    // 10.0 + 4.8 + 3.2, without the voided 99.0. Tax is 1.0 + 0.48 + 0.32 = 1.8, and the total is
    // 18.0 + 1.8 + 0.5 surcharge = 20.3.
    EXPECT_DOUBLE_EQ(order.value("orderSubTotal").toDouble(), 18.0);
    EXPECT_DOUBLE_EQ(order.value("orderTaxTotal").toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(order.value("orderSurchargeAmount").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(order.value("orderTotal").toDouble(), 20.3);
    EXPECT_EQ(order.value("modifiedAt").toString(), "2000");
}

TEST_F(ReorderRepositoryTest, ALineThatCannotBeWrittenLeavesTheOrderAsItWas)
{
    ReorderRepository repository(helper());
    std::vector<ReorderedLine> lines{line("r1", 4.8, R"([{"title":"Oat"}])"), line("r2", 3.2)};
    const DbStatus written = await(repository.addLines("o1", lines, taxWriter("r2"), "2000"));
    ASSERT_FALSE(written.ok());

    // The two lines and two tax rows left are those of SetUp.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = 'o1'").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ItemTaxTable").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ItemCustomizationTable").toInt(), 0);
    const DbRow order = rows("SELECT * FROM OrderTable WHERE orderId = 'o1'").front();
    EXPECT_DOUBLE_EQ(order.value("orderSubTotal").toDouble(), 0.0);
    EXPECT_EQ(order.value("modifiedAt").toString(), "1");
}

}  // namespace
}  // namespace tabrune::testing
