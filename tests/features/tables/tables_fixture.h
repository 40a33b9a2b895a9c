#pragma once
// A signed-in till with an empty database, a stored floor plan built by the test and orders
// written straight into the real schema's OrderTable.

#include "data/data_fixture.h"
#include "features/tables/table_controller.h"

#include <QCoro/QCoroTask>

class TablesFixture : public DataFixture {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
    }

    static Json table(const std::string& id, const std::string& number, int x = 10, int y = 10,
                      const std::string& type = "SquareTable")
    {
        return Json{{"uuid", "u-" + id},
                    {"tableId", id},
                    {"tableNumber", number},
                    {"tableType", type},
                    {"tablePosition", {{"positionX", x}, {"positionY", y}}},
                    {"tableDimension", {{"width", 100}, {"height", 100}}}};
    }
    static Json floor(const std::string& uuid, const std::string& title, Json tables)
    {
        return Json{{"uuid", uuid}, {"floorTitle", title}, {"floorDimension", {{"width", 900}, {"height", 600}}},
                    {"floorTableList", std::move(tables)}};
    }

    void storeFloors(const Json& floors)
    {
        auto& db = tabrune::DatabaseHelper::instance();
        ASSERT_TRUE(QCoro::waitFor(db.deleteAll(QStringLiteral("table_List"))).ok());
        const tabrune::DbValues row({{QStringLiteral("jsonTableData"), QString::fromStdString(floors.dump())}});
        ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("table_List"), row)).ok());
    }

    // One order row; a status of none is stored as NULL.
    void insertOrder(const QString& orderId, const QString& tableId, const std::optional<QString>& status,
                     const QString& createdAt = QStringLiteral("1000"), const QString& serverId = {})
    {
        auto done = QCoro::waitFor(tabrune::DatabaseHelper::instance().execute(
            QStringLiteral("INSERT INTO OrderTable (orderId, tableUuid, orderStatus, createdAt, orderId1, orderType) "
                           "VALUES (?, ?, ?, ?, ?, 'DineIn')"),
            {orderId, tableId, status ? tabrune::DbValue(*status) : tabrune::DbValue(), createdAt, serverId}));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }

    void insertLine(const QString& orderId, const QString& localItemId, const QString& punchAt = QStringLiteral("5"),
                    qint64 sequence = 0)
    {
        auto done = QCoro::waitFor(tabrune::DatabaseHelper::instance().execute(
            QStringLiteral("INSERT INTO OrderItemTable (localItemId, orderId, itemTitle, punchAt, itemSequenceNo, "
                           "deleteFlag, itemBumped) VALUES (?, ?, 'Soup', ?, ?, 'false', 'false')"),
            {localItemId, orderId, punchAt, sequence}));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }

    tabrune::DbValue cell(const QString& sql, const tabrune::DbArgs& args = {})
    {
        auto rows = QCoro::waitFor(tabrune::DatabaseHelper::instance().rawQuery(sql, args));
        EXPECT_TRUE(rows.ok());
        return rows.ok() && !rows->empty() ? rows->front().cells().front().second : tabrune::DbValue();
    }

    tabrune::TableController controller;
};
