#pragma once
// A signed-in till against the back-office stand-in, with the process's database emptied before
// each test, and short ways to store an order the way the order screens leave it.

#include "core/database/database_helper.h"
#include "core/network/app_url.h"
#include "data/data_fixture.h"
#include "data/sync/order_down_sync_queue.h"
#include "features/order_sync/order_sync_service.h"

#include <QStringList>

using tabrune::test::ScriptedResponse;

class OrderSyncFixture : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
    }

    // The one queue of order downloads, linked for the order down-sync as the till's realtime
    // events link theirs.
    tabrune::OrderDownSyncQueue downloads;
    tabrune::OrderDownSyncQueue::Link downloadsLink{&downloads};

    static constexpr const char* kSyncOrder = "/pos/v1/restaurant-employee/sync-order";

    tabrune::DbRows rows(const QString& sql, const tabrune::DbArgs& args = {})
    {
        auto result = QCoro::waitFor(tabrune::DatabaseHelper::instance().rawQuery(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : tabrune::DbRows{};
    }

    tabrune::DbValue scalar(const QString& sql, const tabrune::DbArgs& args = {})
    {
        const auto found = rows(sql, args);
        return found.empty() || found.front().isEmpty() ? tabrune::DbValue() : found.front().cells().front().second;
    }

    void exec(const QString& sql)
    {
        auto done = QCoro::waitFor(tabrune::DatabaseHelper::instance().execute(sql));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }

    void currency(tabrune::DbValue subdivision = tabrune::DbValue(qint64(100)))
    {
        insert("currencyTable", {{"uuid", "cur-1"}, {"currencyTitle", "Dollar"}, {"currencySubUnitTitle", "Cent"},
                                 {"unitSubdivision", subdivision}, {"currencyCode", "NZD"}, {"currencySymbol", "$"},
                                 {"roundOffFactor", 0.1}});
    }

    // An order row with the given status (none for an empty text); the rest as a dine-in order leaves it.
    void order(const QString& id, const QString& status, std::vector<std::pair<QString, tabrune::DbValue>> more = {})
    {
        std::vector<std::pair<QString, tabrune::DbValue>> cells{
            {"orderId", id}, {"sno", qint64(12)}, {"orderType", "DineIn"},
            {"orderStatus", status.isEmpty() ? tabrune::DbValue() : tabrune::DbValue(status)},
            {"tableUuid", "table-9"}, {"couponDiscountAmount", 0.0}, {"tipAmount", 0.0}, {"empUuid", "emp-7"},
            {"createdAt", "1700000000000"}, {"modifiedAt", "1700000000200"}, {"pointOfSale", "PosApp"}};
        insert("OrderTable", withOverrides(std::move(cells), std::move(more)));
    }

    using Cells = std::vector<std::pair<QString, tabrune::DbValue>>;

    // `cells` with each of `more` in place of the cell of its name, or added.
    static Cells withOverrides(Cells cells, Cells more)
    {
        for (auto& cell : more) {
            bool replaced = false;
            for (auto& c : cells)
                if (c.first == cell.first) {
                    c.second = cell.second;
                    replaced = true;
                }
            if (!replaced)
                cells.push_back(cell);
        }
        return cells;
    }

    // The cells of a placed line (punch time set, no sequence number), without its row id.
    static Cells lineCells(const QString& orderId, const QString& localId, double price, double tax, Cells more = {})
    {
        return withOverrides({{"localItemId", localId}, {"orderId", orderId}, {"itemUuid", "item-" + localId},
                              {"itemTitle", "Dish " + localId}, {"quantity", qint64(1)}, {"itemPrice", price},
                              {"itemTotalPrice", QString::number(price + tax, 'f', 2)}, {"deleteFlag", "false"},
                              {"punchAt", "1700000000500"}, {"itemSequenceNo", qint64(0)}, {"createdAt", "1700000000000"},
                              {"modifiedAt", "1700000000100"}, {"parentTitle", "Mains"}, {"orderItemStatus", "Pending"}},
                             std::move(more));
    }
    // The cells of a line's one tax row.
    static Cells taxCells(qint64 rowId, const QString& localId, double tax)
    {
        return {{"itemId", rowId}, {"localItemId", localId}, {"taxUuid", "tax-gst"}, {"taxTitle", "GST"},
                {"taxDescription", "Goods and services"}, {"taxPercentage", 15.0}, {"taxAmount", tax}, {"taxDiscountAmount", 0.0}};
    }

    // A placed line with one tax row, under the row id given.
    void line(const QString& orderId, qint64 rowId, const QString& localId, double price, double tax, Cells more = {})
    {
        Cells cells = lineCells(orderId, localId, price, tax, std::move(more));
        cells.insert(cells.begin(), {"itemId", rowId});
        insert("OrderItemTable", std::move(cells));
        if (tax != 0.0)
            insert("ItemTaxTable", taxCells(rowId, localId, tax));
    }

    qint64 failureRows(const QString& orderId)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM OrderSyncFailureLogs WHERE LocalOrderId = ?"), {orderId}).toInt(-1);
    }
};

// A till started as a child process by a kill test: signed in, on the parent's database folder
// and back office, which two environment variables name.
class ChildTillFixture : public OrderSyncFixture {
protected:
    void startChildTill(const char* folderVariable, const char* urlVariable)
    {
        DataFixture::SetUp();
        signInFully();
        tabrune::DatabaseHelper::setFolder(qEnvironmentVariable(folderVariable));
        tabrune::AppUrl::baseLive = qEnvironmentVariable(urlVariable);
    }
};
