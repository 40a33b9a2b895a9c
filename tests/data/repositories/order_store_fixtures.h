/*
 * Gives order tests a database opened afresh for each test, SQL helpers that report failures to
 * the test, and builders for the two sides of a sync: local rows and server JSON. SetUp opens the
 * database through helper_, which every SQL helper then uses, so none of them works before it.
 * Local rows carry modifiedAt 1000 by default and server data 2000, which makes the server side
 * the newer one unless a test says otherwise. serverLine feeds serverOrder, and orderOf parses the
 * outcome into OrderDetails.
 */
#pragma once
// Helpers of the order repository tests: a real database file built from the real schema, raw
// reads and writes beside the repositories, and server order JSON built the way the back office
// sends it (amounts in minor units).

#include "database/database_fixtures.h"

#include "domain/entities/order/order_details.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tabrune::testing {

using Json = nlohmann::ordered_json;

class OrderStoreTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        helper_ = std::make_unique<DatabaseHelper>(path());
        // Opening here makes a database that cannot be created fail in SetUp with its own message,
        // before the test body runs.
        auto db = await(helper_->database());
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    }
    void TearDown() override { helper_.reset(); }

    DbRows rows(const QString& sql, const DbArgs& args = {})
    {
        // A failed query marks the test as failed but lets it go on with no rows; ASSERT cannot be
        // used in a function that returns a value.
        auto r = await(helper_->rawQuery(sql, args));
        EXPECT_TRUE(r.ok()) << r.error().message.toStdString();
        return r.ok() ? *r : DbRows{};
    }
    DbValue scalar(const QString& sql, const DbArgs& args = {})
    {
        // No rows gives a null DbValue, so a caller cannot tell a missing row from a NULL cell by
        // this alone.
        const DbRows r = rows(sql, args);
        return r.empty() || r.front().isEmpty() ? DbValue() : r.front().cells().front().second;
    }
    void exec(const QString& sql, const DbArgs& args = {})
    {
        auto r = await(helper_->execute(sql, args));
        // The ASSERT leaves only this helper: the calling test is marked failed but continues with
        // its next statement.
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString() << " in " << sql.toStdString();
    }
    qint64 countOf(const QString& table, const QString& where = QStringLiteral("1"), const DbArgs& args = {})
    {
        // Table and condition are spliced into the SQL text, while args bind to the ? marks inside
        // the condition. The default condition 1 counts every row.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), args).toInt();
    }

    // Every row of the order tables as text, to show that a failed write changed nothing.
    std::string dumpOrderTables()
    {
        std::string out;
        // A table missing from this list can change without the dump showing it, so a new order
        // table has to be added here.
        for (const char* table : {"OrderTable", "OrderItemTable", "ItemTaxTable", "ItemCustomizationTable", "OrderTaxTable",
                                  "OrderStatusLogTable", "OrderBillSettlement", "recordTable"}) {
            out += std::string(table) + ":\n";
            // SELECT * takes in columns added later, and the rowid order keeps two dumps of
            // unchanged tables equal.
            for (const DbRow& row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
                for (const auto& [name, value] : row.cells())
                    out += name.toStdString() + "=" + value.toString().toStdString() + ";";
                out += "\n";
            }
        }
        return out;
    }

    // A local order row and lines as the till writes them.
    void localOrder(const QString& orderId, const QString& serverId = {}, double couponDiscount = 0.0)
    {
        // Only the order id, orderId1 and the coupon discount vary. Values such as 'served',
        // 'rec-1', sno 7 and 'till-1' have no counterpart in serverOrder, so a test can see
        // whether they outlast a server update.
        exec(QStringLiteral("INSERT INTO OrderTable (orderId, orderId1, orderType, orderStatus, paymentStatus, pointOfSale, "
                            "kdsServedStatus, paymentRecord, couponCodeUuid, couponCode, discountType, discountValue, "
                            "couponDiscountAmount, orderRoundOffAmount, splitCount, deliveryProvider, modifiedAt, sno, "
                            "tillUuid) VALUES (?, ?, 'DineIn', 'Accepted', 'Pending', 'PosApp', 'served', 'rec-1', 'cp-1', "
                            "'SAVE5', 'FlatDiscount', 5.0, ?, 3, 2, 'Wolt', '1000', 7, 'till-1')"),
             {orderId, serverId, couponDiscount});
    }
    qint64 localLine(const QString& orderId, const QString& localItemId, const QString& itemUuid, double price,
                     qint64 quantity = 1, const QString& punchAt = {}, const QString& kotPrint = {},
                     qint64 sequenceNo = 1, qint64 modifiedAt = 1000)
    {
        // kotPrint is bound twice, to isKotPrint and isKotSend, so a line starts with both flags
        // equal.
        exec(QStringLiteral("INSERT INTO OrderItemTable (orderId, localItemId, itemUuid, itemTitle, itemPrice, quantity, "
                            "punchAt, isKotPrint, isKotSend, itemSequenceNo, modifiedAt, orderItemStatus, deleteFlag) "
                            "VALUES (?, ?, ?, 'Local', ?, ?, ?, ?, ?, ?, ?, 'Accepted', 'false')"),
             {orderId, localItemId, itemUuid, price, quantity, punchAt, kotPrint, kotPrint, sequenceNo,
              QString::number(modifiedAt)});
        // The highest itemId is taken as the row just inserted; pass it to localTax to attach a
        // tax.
        return scalar(QStringLiteral("SELECT MAX(itemId) FROM OrderItemTable")).toInt();
    }
    void localTax(qint64 itemId, double amount)
    {
        // Linked by row id only; localItemId stays unset.
        exec(QStringLiteral("INSERT INTO ItemTaxTable (itemId, taxUuid, taxAmount, taxDiscountAmount) VALUES (?, 't', ?, 0)"),
             {itemId, amount});
    }

    std::unique_ptr<DatabaseHelper> helper_;
};

// A server line: amounts in minor units.
inline Json serverLine(const char* localItemId, const char* itemUuid, qint64 priceMinor, qint64 quantity = 1)
{
    // The line total follows the arguments (1000 at quantity 2 gives 2000), but the tax is always
    // 150, which is 15% only for a line total of 1000.
    Json line = {{"itemId", itemUuid},
                 {"title", std::string("Server ") + itemUuid},
                 {"quantity", quantity},
                 {"itemPrice", priceMinor},
                 {"itemTotalPrice", priceMinor * quantity},
                 {"orderItemStatus", "Accepted"},
                 {"modifiedAtTimestamp", 2000},
                 {"createdAtTimestamp", 1500},
                 {"taxes", Json::array({{{"taxId", "gst"}, {"taxTitle", "GST"}, {"taxPercentage", 15}, {"taxAmount", 150}}})}};
    // With nullptr the key is left out altogether, as opposed to being sent as null.
    if (localItemId)
        line["localItemId"] = localItemId;
    return line;
}

inline Json serverOrder(const char* localOrderId, const char* serverId, Json lines)
{
    // The totals are fixed and agree with each other (4000 plus 15%, 600, is 4600), but are not
    // summed from the lines passed in.
    Json order = {{"orderId", serverId},
                  {"posOrderId", "12"},
                  {"orderType", "DineIn"},
                  {"orderStatus", "Accepted"},
                  {"paymentStatus", "Pending"},
                  {"orderSubTotal", 4000},
                  {"orderTotal", 4600},
                  {"orderTaxTotal", 600},
                  {"createdAtTimestamp", 1500},
                  {"modifiedAtTimestamp", 2000},
                  {"orderTaxes", Json::array({{{"taxId", "gst"}, {"taxTitle", "GST"}, {"taxPercentage", 15}, {"taxAmount", 600}}})},
                  {"orderStatusLogs", Json::array({{{"sequenceNumber", 1}, {"orderStatus", "Ordered"}, {"modifiedAtTimestamp", 1500}},
                                                   {{"sequenceNumber", 2}, {"orderStatus", "Accepted"}, {"modifiedAtTimestamp", 1600}}})},
                  {"itemRequestList", std::move(lines)}};
    if (localOrderId)
        order["localOrderId"] = localOrderId;
    return order;
}

inline records::order::OrderDetails orderOf(const Json& json)
{
    return records::order::OrderDetails::fromJson(json);
}

}  // namespace tabrune::testing
