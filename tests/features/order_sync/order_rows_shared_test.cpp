// The upload JSON, the kitchen display's document and the bill read an order through the one
// reader of its rows: a change of a stored row reaches all three alike.
#include "order_sync_fixture.h"

#include "data/repositories/order_bill_repository.h"
#include "features/kitchen_ticket/kds_order_json.h"
#include "features/order_sync/stored_order_json.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

class OrderRowsShared : public OrderSyncFixture {
protected:
    struct Seen {
        QStringList upload;  // live lines of the upload JSON
        QStringList kitchen; // lines of the kitchen display's document
        QStringList bill;    // lines of the bill
        qint64 uploadTaxCents = 0;
        double billTax = 0;
    };

    Seen seen(const QString& id)
    {
        Seen s;
        auto upload = QCoro::waitFor(storedOrderJson(id, StoredOrderContext{}));
        EXPECT_TRUE(upload.ok() && upload->has_value());
        if (upload.ok() && upload->has_value())
            for (const Json& l : (**upload)["itemRequestList"])
                if (l["deleteFlag"] != "true") {
                    s.upload << QString::fromStdString(l["title"].get<std::string>());
                    s.uploadTaxCents += l["itemTotalTax"].get<qint64>();
                }
        auto kitchen = QCoro::waitFor(kitchen::kdsOrderJson(id, kitchen::KdsContext{}));
        EXPECT_TRUE(kitchen.ok());
        if (kitchen.ok() && !kitchen->isEmpty())
            for (const Json& l : kitchen->order["itemRequestList"])
                s.kitchen << QString::fromStdString(l["title"].get<std::string>());
        data::OrderBillRepository bills(DatabaseHelper::instance());
        auto bill = QCoro::waitFor(bills.read(id));
        EXPECT_TRUE(bill.ok() && bill->has_value());
        if (bill.ok() && bill->has_value()) {
            for (const data::StoredBillLine& l : (*bill)->lines)
                s.bill << l.row.value(QStringLiteral("itemTitle")).toString();
            for (const data::BillTaxRow& t : (*bill)->taxes)
                s.billTax += t.amount;
        }
        return s;
    }
};

TEST_F(OrderRowsShared, AStoredChangeReachesTheUploadTheKitchenDisplayAndTheBillAlike)
{
    currency();
    order("order-1", "Ordered");
    line("order-1", 1, "A", 10.0, 1.5);
    line("order-1", 2, "B", 5.0, 0.75);
    line("order-3", 3, "C", 7.0, 1.05);  // another order's line

    Seen before = seen(QStringLiteral("order-1"));
    EXPECT_EQ(before.upload, (QStringList{"Dish A", "Dish B"}));
    EXPECT_EQ(before.kitchen, before.upload);
    EXPECT_EQ(before.bill, before.upload);
    EXPECT_EQ(before.uploadTaxCents, 225);
    EXPECT_DOUBLE_EQ(before.billTax, 2.25);

    // B is voided: it leaves the upload's live lines and the bill, and goes to the kitchen as a void.
    exec(QStringLiteral("UPDATE OrderItemTable SET deleteFlag = 'true' WHERE localItemId = 'B'"));
    exec(QStringLiteral("UPDATE OrderItemTable SET isKotSend = 'true' WHERE localItemId = 'A'"));
    Seen after = seen(QStringLiteral("order-1"));
    EXPECT_EQ(after.upload, QStringList{"Dish A"});
    EXPECT_EQ(after.bill, QStringList{"Dish A"});
    EXPECT_EQ(after.kitchen, QStringList{"Dish B"});
    EXPECT_EQ(after.uploadTaxCents, 150);
    EXPECT_DOUBLE_EQ(after.billTax, 1.5);
}

}  // namespace
