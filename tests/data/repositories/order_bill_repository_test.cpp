#include "data/repositories/order_bill_repository.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::OrderBillRepository;
using data::StoredBill;

class OrderBillRepositoryTest : public RepositoryTest {
protected:
    // A line of `orderId` with one tax row of `tax` (none for 0); its row id.
    qint64 line(const QString& orderId, const QString& localId, double tax, const char* deleteFlag = "false")
    {
        const qint64 id = insertRow("OrderItemTable", values({{"orderId", orderId}, {"localItemId", localId},
                                                              {"itemTitle", "Dish " + localId}, {"deleteFlag", deleteFlag}}));
        if (tax != 0)
            insertRow("ItemTaxTable", values({{"itemId", id}, {"localItemId", localId}, {"taxTitle", "GST"}, {"taxAmount", tax}}));
        return id;
    }
};

TEST_F(OrderBillRepositoryTest, TheBillOfAnOrderIsItsRowLiveLinesTheirTaxesAndItsSettlements)
{
    insertRow("OrderTable", values({{"orderId", "o1"}, {"tipAmount", 2.0}}));
    insertRow("OrderTable", values({{"orderId", "o2"}}));
    line("o1", "a", 1.50);
    line("o1", "voided", 0.90, "true");  // a voided line and its tax stay off the bill
    const qint64 b = line("o1", "b", 0.0);
    insertRow("ItemTaxTable", values({{"itemId", b}, {"localItemId", "b"}, {"taxTitle", "GST"}, {"taxAmount", "0.45"}}));
    insertRow("ItemTaxTable", values({{"itemId", b}, {"localItemId", "b"}, {"taxTitle", "Levy"}, {"taxAmount", 0.10}}));
    insertRow("ItemCustomizationTable", values({{"localItemId", "b"}, {"optionItems", R"([{"title":"Oat"}])"}}));
    insertRow("ItemCustomizationTable", values({{"localItemId", "b"}, {"optionItems", ""}}));
    line("o2", "other", 7.00);  // another order's line
    insertRow("OrderBillSettlement", values({{"orderId", "o1"}, {"seqId", 2}, {"settlementType", "Card"},
                                             {"cardSurchargeAmount", 0.46}}));
    insertRow("OrderBillSettlement", values({{"orderId", "o1"}, {"seqId", 1}, {"settlementType", "Cash"}}));

    OrderBillRepository repository(helper());
    const auto read = await(repository.read("o1"));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    ASSERT_TRUE(read->has_value());
    const StoredBill& bill = **read;
    EXPECT_DOUBLE_EQ(bill.order.value("tipAmount").toDouble(), 2.0);
    ASSERT_EQ(bill.lines.size(), 2u);
    EXPECT_EQ(bill.lines[0].row.value("localItemId").toString(), "a");
    EXPECT_TRUE(bill.lines[0].optionTexts.isEmpty());
    EXPECT_EQ(bill.lines[1].row.value("localItemId").toString(), "b");
    EXPECT_EQ(bill.lines[1].optionTexts, QStringList{R"([{"title":"Oat"}])"});
    ASSERT_EQ(bill.taxes.size(), 3u);
    EXPECT_EQ(bill.taxes[0].title, "GST");
    EXPECT_DOUBLE_EQ(bill.taxes[0].amount, 1.50);
    EXPECT_DOUBLE_EQ(bill.taxes[1].amount, 0.45);  // stored as text, read as a number
    EXPECT_EQ(bill.taxes[2].title, "Levy");
    ASSERT_EQ(bill.settlements.size(), 2u);
    EXPECT_EQ(bill.settlements[0].value("settlementType").toString(), "Cash");
    EXPECT_DOUBLE_EQ(bill.settlements[1].value("cardSurchargeAmount").toDouble(), 0.46);

    const auto taxes = await(repository.taxRows("o1"));
    ASSERT_TRUE(taxes.ok());
    EXPECT_EQ(taxes->size(), 3u);

    const auto missing = await(repository.read("o9"));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace tabrune::testing
