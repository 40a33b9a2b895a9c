#pragma once
// The item-entry tests: the process's database on a temporary folder built from the real
// schema and emptied before each test, a manual clock, one cart controller, and short ways to
// seed taxes, orders, lines and menu items.

#include "core/database/database_helper.h"
#include "core/di/container.h"
#include "features/item_entry/cart_line_store.h"
#include "features/item_entry/item_entry_service.h"
#include "features/cart/menu_list_controller.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/manual_clock.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tabrune::item_entry {

// The cart's order-sync port as far as adding items needs it: the totals the background pay
// stores are counted, and the order may be said closed on another till.
class CountingOrderSync final : public cartport::OrderSyncPort {
public:
    int totalsStored = 0;
    bool closedElsewhere = false;

    QCoro::Task<DbStatus> updateTotal(QString, double) override
    {
        ++totalsStored;
        co_return DbStatus{};
    }
    QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString) override { co_return DbStatus{}; }
    DbStatus recalcOrderTotalsIn(SqliteConnection&, const QString&) override { return DbStatus{}; }
    QCoro::Task<cartport::Json> kdsOrderJson(QString) override { co_return cartport::Json::object(); }
    QCoro::Task<> markOrderAsDelivered(QString) override { co_return; }
    QCoro::Task<bool> blockIfClosedElsewhere(QString) override { co_return closedElsewhere; }
    QCoro::Task<DbResult<bool>> cancelOrder(QString, QString, bool, bool) override { co_return false; }
};

inline QString itemEntryDatabaseFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

class ItemEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool chosen = [] {
            DatabaseHelper::setFolder(itemEntryDatabaseFolder());
            return true;
        }();
        (void)chosen;
        clock.install();
        auto& db = DatabaseHelper::instance();
        auto tables = QCoro::waitFor(db.rawQuery(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")));
        ASSERT_TRUE(tables.ok()) << tables.error().message.toStdString();
        for (const auto& row : *tables)
            ASSERT_TRUE(QCoro::waitFor(db.deleteAll(row.value(QStringLiteral("name")).toString())).ok());
        exec(QStringLiteral("DROP TRIGGER IF EXISTS failHalfway"));
        // The cart's order sync: the phone's background pay stores the order's totals through it.
        CartPorts ports;
        ports.orderSync = orderSync;
        test::installCart(ports);
    }
    void TearDown() override
    {
        // What a background pay started ends within the test.
        test::drainPosted();
        Container::instance().reset();
    }

    DbRows rows(const QString& sql, const DbArgs& args = {})
    {
        auto result = QCoro::waitFor(DatabaseHelper::instance().rawQuery(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : DbRows{};
    }
    DbValue scalar(const QString& sql, const DbArgs& args = {})
    {
        const DbRows found = rows(sql, args);
        return found.empty() || found.front().isEmpty() ? DbValue() : found.front().cells().front().second;
    }
    void exec(const QString& sql, const DbArgs& args = {})
    {
        auto result = QCoro::waitFor(DatabaseHelper::instance().execute(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
    }
    qint64 insert(const QString& table, const DbValues& row)
    {
        auto result = QCoro::waitFor(DatabaseHelper::instance().insert(table, row));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : -1;
    }

    void addTax(const QString& uuid, const QString& title, double percentage)
    {
        insert(QStringLiteral("taxDetails"), DbValues({{QStringLiteral("uuid"), uuid},
                                                       {QStringLiteral("taxTitle"), title},
                                                       {QStringLiteral("taxDescription"), title + QStringLiteral(" tax")},
                                                       {QStringLiteral("taxPercentage"), percentage}}));
    }
    void addOrder(const QString& orderId, const QString& status = QStringLiteral("Accepted"), const QString& createdAt = QStringLiteral("1"))
    {
        insert(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), orderId},
                                                       {QStringLiteral("orderStatus"), status},
                                                       {QStringLiteral("orderType"), QStringLiteral("DineIn")},
                                                       {QStringLiteral("orderSubTotal"), 0.0},
                                                       {QStringLiteral("orderTotal"), 0.0},
                                                       {QStringLiteral("createdAt"), createdAt},
                                                       {QStringLiteral("sno"), qint64(7)},
                                                       {QStringLiteral("tillName"), QStringLiteral("Front")}}));
    }

    // Every row of the tables a line touches, as text, to compare two states of the database.
    QString snapshot()
    {
        QString out;
        for (const char* table : {"OrderTable", "OrderItemTable", "ItemTaxTable", "OrderTaxTable", "ItemCustomizationTable"}) {
            out += QString::fromLatin1(table) + QLatin1Char('\n');
            for (const DbRow& row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
                for (const auto& [column, value] : row.cells())
                    out += column + QLatin1Char('=') + value.toString() + QLatin1Char(';');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }

    MenuListController& controller() { return tabrune::test::cart(); }

    // The background pays the phone's adds ran.
    int backgroundPays() const { return orderSync->totalsStored; }

    test::ManualClock clock{1'700'000'000'000};
    std::shared_ptr<CountingOrderSync> orderSync = std::make_shared<CountingOrderSync>();
};

}  // namespace tabrune::item_entry
