/*
 * Stores printers and order lines, loads the lines back through KOTBuilder and hands them to
 * KitchenDisplayMarks to see which orders count as unsent, what gets marked and how lines are
 * worded. Setup and checks meet in the database: lines() reads order-1 anew at each call, so a
 * mark written by updateIsKotSent shows in the next hasUnsentLines.
 */
#include "data/repositories/repository_fixtures.h"
#include "features/kitchen_ticket/kitchen_display_marks.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "support/async_helpers.h"

namespace tabrune::testing {
namespace {

using namespace kitchen;

class KitchenDisplayMarksTest : public RepositoryTest {
protected:
    // The address is a DbValue so that a test can store either no value or an empty text, which
    // the check tells apart.
    void printer(const QString& id, const DbValue& ip, bool isDefault)
    {
        insertRow("PrinterTable", values({{"id", id}, {"name", id}, {"defaultPrinter", isDefault ? 1 : 0}, {"ipAddress", ip}}));
    }
    QString line(const QString& printers, const QString& sent = {})
    {
        const QString id = newUuid();
        insertRow("OrderItemTable", values({{"localItemId", id}, {"orderId", "order-1"}, {"itemTitle", "Soup"},
                                            {"quantity", 2}, {"printerId", printers}, {"isKotSend", sent}}));
        return id;
    }
    std::vector<DbRow> lines()
    {
        PrintQueueManager queue(helper());
        KOTBuilder builder(helper(), queue);
        return await(builder.loadOrderLines("order-1"));
    }
    QString sent(const QString& id) { return scalar("SELECT isKotSend FROM OrderItemTable WHERE localItemId = ?", {id}).toString(); }
};

TEST_F(KitchenDisplayMarksTest, EveryLineNamingItsPrinterNeedsNoDefault)
{
    printer("p1", DbValue("10.0.0.5"), false);
    const QString a = line("[p1]");
    KitchenDisplayMarks marks(helper());
    EXPECT_TRUE(await(marks.hasUnsentLines(lines())));
    await(marks.updateIsKotSent(a));
    EXPECT_EQ(sent(a), "true");
    EXPECT_FALSE(await(marks.hasUnsentLines(lines())));  // every line marked
}

TEST_F(KitchenDisplayMarksTest, ALineWithoutAPrinterAndNoDefaultChecksFalseAndMarksNothing)
{
    printer("p1", DbValue("10.0.0.5"), false);
    const QString a = line("[p1]");
    const QString b = line("");
    KitchenDisplayMarks marks(helper());
    // One line that resolves to no printer turns the answer false for the whole order, although
    // the line for p1 has a route and is unsent.
    EXPECT_FALSE(await(marks.hasUnsentLines(lines())));
    EXPECT_NE(sent(a), "true");
    EXPECT_NE(sent(b), "true");
}

TEST_F(KitchenDisplayMarksTest, APrinterWithoutAnAddressIsSkippedAndNamedEachTime)
{
    printer("p1", DbValue(), true);                 // no address value
    printer("p2", DbValue(QString("")), false);     // an empty text is an address
    const QString toDefault = line("");
    const QString toBoth = line("[p1, p2]");
    const QString toNowhere = line("[p3]");         // a printer without a row
    KitchenDisplayMarks marks(helper());
    QStringList notices;
    auto notice = [&notices](const QString& n) { notices << n; };
    EXPECT_TRUE(await(marks.hasUnsentLines(lines(), notice)));
    // Two lines lead to p1, one as the default and one by name, yet a single check names it once.
    // The p2 half of the second line raises no notice.
    EXPECT_EQ(notices, (QStringList{"No IP found for printer: p1, skipping...", "No IP found for printer: p3, skipping..."}));
    Q_UNUSED(toDefault);
    Q_UNUSED(toBoth);
    Q_UNUSED(toNowhere);
    notices.clear();
    EXPECT_TRUE(await(marks.hasUnsentLines(lines(), notice)));
    EXPECT_EQ(notices.size(), 2);  // shown again on every check
}

TEST_F(KitchenDisplayMarksTest, FormattedLinesShowVariationAndOptions)
{
    printer("p1", DbValue("10.0.0.5"), true);
    const QString id = newUuid();
    insertRow("OrderItemTable", values({{"localItemId", id}, {"orderId", "order-1"}, {"itemTitle", "Latte"}, {"quantity", 1},
                                        {"variationTitle", "Large"}, {"itemVariationTitle", "Size"}}));
    insertRow("ItemCustomizationTable", values({{"localItemId", id}, {"optionItems", R"([{"title":"Oat"},{"title":"Vanilla"}])"}}));
    line("", "true");  // sent: left out
    KitchenDisplayMarks marks(helper());
    // The variation prints as itemVariationTitle, then variationTitle, and each option takes a
    // line of its own. The line marked as sent adds no entry, so the list holds one string.
    EXPECT_EQ(await(marks.prepareFormattedKOTItems(lines())), QStringList{"1 x Latte\n  Size: Large\n  > Oat\n  > Vanilla\n"});
}

}  // namespace
}  // namespace tabrune::testing
