/*
 * Fills a database with raw rows, runs the order row reads, the course sort and the kitchen
 * display marking on it, and checks which rows come back and in what order. Calls go through
 * OrderRowsRepository, or through data::runJob where a function needs the connection itself, and
 * await hands back the result to assert on. Row lists are compared as lists of strings, so order
 * and repeats count as well as content. Most inserts are chosen so that a missing filter or sort
 * would show in the expected list.
 */
#include "data/repositories/order_rows_repository.h"
#include "data/repositories/course_sort.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::OrderRows;

class OrderRowsRepositoryTest : public RepositoryTest {
protected:
    // The returned value serves as the line's itemId when a test links tax or option rows by row
    // id. isKotSend is left out of the insert, so a line nobody marked reads back as empty text.
    qint64 line(const QString& orderId, const QString& localId, const char* deleteFlag = "false")
    {
        return insertRow("OrderItemTable", values({{"orderId", orderId}, {"localItemId", localId},
                                                   {"itemTitle", "Dish " + localId}, {"deleteFlag", deleteFlag}}));
    }

    static QStringList texts(const DbRows& rows, const char* column)
    {
        QStringList out;
        for (const DbRow& r : rows)
            out << r.value(QString::fromLatin1(column)).toString();
        return out;
    }
};

// o2 gets a line, a tax, an option, a settlement and a status log of its own, so a query that
// forgets to filter by order fails one of the list checks.
TEST_F(OrderRowsRepositoryTest, AnOrderIsReadWithEveryRowOfItsOwnAndNoneOfAnotherOrder)
{
    insertRow("OrderTable", values({{"orderId", "o1"}, {"tipAmount", 2.0}}));
    insertRow("OrderTable", values({{"orderId", "o2"}}));
    const qint64 a = line("o1", "a");
    const qint64 voided = line("o1", "v", "true");
    const qint64 other = line("o2", "x");
    // A tax or option row names its line by row id, by local id, or both.
    insertRow("ItemTaxTable", values({{"itemId", a}, {"localItemId", "a"}, {"taxTitle", "both"}}));
    // Linked by row id alone, and to a voided line: taxes of voided lines must be read too.
    insertRow("ItemTaxTable", values({{"itemId", voided}, {"taxTitle", "row id"}}));
    insertRow("ItemTaxTable", values({{"localItemId", "a"}, {"taxTitle", "local id"}}));
    insertRow("ItemTaxTable", values({{"itemId", other}, {"localItemId", "x"}, {"taxTitle", "other order"}}));
    insertRow("ItemCustomizationTable", values({{"localItemId", "a"}, {"optionItems", "by local id"}}));
    insertRow("ItemCustomizationTable", values({{"itemId", a}, {"optionItems", "by row id"}}));
    insertRow("ItemCustomizationTable", values({{"itemId", other}, {"optionItems", "other order"}}));
    // seqId 2 goes in before seqId 1, so the expected Cash, Card can only come from sorting by
    // seqId, not from insertion order.
    insertRow("OrderBillSettlement", values({{"orderId", "o1"}, {"seqId", 2}, {"settlementType", "Card"}}));
    insertRow("OrderBillSettlement", values({{"orderId", "o1"}, {"seqId", 1}, {"settlementType", "Cash"}}));
    insertRow("OrderBillSettlement", values({{"orderId", "o2"}, {"seqId", 1}, {"settlementType", "Other"}}));
    insertRow("OrderStatusLogTable", values({{"orderId", "o1"}, {"orderStatus", "Ordered"}}));
    insertRow("OrderStatusLogTable", values({{"orderId", "o2"}, {"orderStatus", "Delivered"}}));

    data::OrderRowsRepository repository(helper());
    const auto read = await(repository.read("o1"));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    // Two layers to unwrap: ok() says the queries ran, has_value() says the order exists. Hence
    // the double dereference below.
    ASSERT_TRUE(read->has_value());
    const OrderRows& rows = **read;
    EXPECT_DOUBLE_EQ(rows.order.value("tipAmount").toDouble(), 2.0);
    EXPECT_EQ(texts(rows.lines, "localItemId"), (QStringList{"a", "v"}));  // voided lines too, by row id
    // The row titled "both" matches line a by row id and by local id, yet must appear once;
    // joining on either key without care would list it twice.
    EXPECT_EQ(texts(rows.lineTaxes, "taxTitle"), (QStringList{"both", "row id", "local id"}));
    EXPECT_EQ(texts(rows.lineOptions, "optionItems"), (QStringList{"by local id", "by row id"}));
    EXPECT_EQ(texts(rows.settlements, "settlementType"), (QStringList{"Cash", "Card"}));
    EXPECT_EQ(texts(rows.statusLogs, "orderStatus"), QStringList{"Ordered"});
    EXPECT_FALSE(data::isVoidedLine(rows.lines[0]));
    EXPECT_TRUE(data::isVoidedLine(rows.lines[1]));

    // An unknown order id is a successful read with an empty optional, not an error.
    const auto missing = await(repository.read("o9"));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
}

TEST_F(OrderRowsRepositoryTest, CourseOrderPutsEarlierCoursesFirstAndLinesWithoutACourseLast)
{
    insertRow("MenuStructure", values({{"uuid", "c1"}, {"sortOrder", 1}}));
    insertRow("MenuStructure", values({{"uuid", "c2"}, {"sortOrder", 2}}));
    // The sort key is reached in two steps: starter leads to c1 and sortOrder 1, main to c2 and
    // sortOrder 2. "none" has no itemTable row and so no course.
    insertRow("itemTable", values({{"uuid", "main"}, {"courseUuid", "c2"}}));
    insertRow("itemTable", values({{"uuid", "starter"}, {"courseUuid", "c1"}}));
    DbRows lines;
    for (const char* item : {"none", "main", "starter", "main"})
        lines.push_back(DbRow({{QStringLiteral("itemUuid"), DbValue(QString::fromLatin1(item))}}));
    // The lines exist in memory only; the job captures its own copy and uses the connection to
    // look up the courses.
    auto job = [lines](SqliteConnection& c) { return data::CourseSort::sort(c, lines); };
    const auto sorted = await(data::runJob(helper(), job));
    ASSERT_TRUE(sorted.ok()) << sorted.error().message.toStdString();
    EXPECT_EQ(texts(*sorted, "itemUuid"), (QStringList{"starter", "main", "main", "none"}));
}

TEST_F(OrderRowsRepositoryTest, MarkingLinesSentToKitchenDisplaysTouchesOnlyThoseLines)
{
    line("o1", "a");
    line("o1", "b");
    data::OrderRowsRepository repository(helper());
    // The empty id and the repeated one must neither fail the call nor mark line b.
    ASSERT_TRUE(await(repository.markSentToKitchenDisplays({"a", "", "a"})).ok());
    const auto read = await(repository.read("o1"));
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->has_value());  // no order row: nothing to build
    // Reads the lines directly, since repository.read gives nothing for an order without its
    // OrderTable row.
    auto job = [](SqliteConnection& c) { return data::readOrderLineRows(c, QStringLiteral("o1")); };
    const auto lines = await(data::runJob(helper(), job));
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(texts(lines->lines, "isKotSend"), (QStringList{"true", ""}));
}

// The orders whose display send a restart resumes: this till's own open orders with a live line
// the kitchen had and the displays did not. Another till's order copied here, or a line another
// till placed, is that till's to send.
TEST_F(OrderRowsRepositoryTest, TheDisplaysAreOwedOnlyThisTillsOwnKitchenLines)
{
    struct Case {
        const char* order;
        const char* till;
        const char* status;
        const char* sent;
        const char* voided;
        qint64 lanPending;
    };
    // "own" is the base case. Each case from "sent" down changes one field of it, so each shows a
    // single reason for leaving an order out.
    const Case cases[] = {{"own", "till-1", "Ordered", "", "false", 0},
                          {"unnamed", "", "Ordered", "false", "false", 0},
                          {"sent", "till-1", "Ordered", "true", "false", 0},
                          {"voided", "till-1", "Ordered", "", "true", 0},
                          {"closed", "till-1", "Delivered", "", "false", 0},
                          {"otherTills", "till-2", "Ordered", "", "false", 0},
                          {"lineFromLan", "till-1", "Ordered", "", "false", 1}};
    for (const Case& c : cases) {
        insertRow("OrderTable", values({{"orderId", c.order}, {"tillUuid", c.till}, {"orderStatus", c.status}}));
        // One line per order, with isKotPrint true throughout, so the outcome rests on the columns
        // that vary.
        insertRow("OrderItemTable", values({{"orderId", c.order}, {"localItemId", QString::fromLatin1(c.order) + "-1"},
                                            {"isKotPrint", "true"}, {"isKotSend", c.sent}, {"deleteFlag", c.voided},
                                            {"lanPending", c.lanPending}}));
    }
    data::OrderRowsRepository repository(helper());
    const auto owed = await(repository.ordersOwedToKitchenDisplays(false, QStringLiteral("till-1")));
    ASSERT_TRUE(owed.ok()) << owed.error().message.toStdString();
    // Both forms of not sent count, empty text in "own" and "false" in "unnamed", and an order
    // with an empty tillUuid is treated as this till's.
    EXPECT_EQ(*owed, (QStringList{"own", "unnamed"}));
}

}  // namespace
}  // namespace tabrune::testing
