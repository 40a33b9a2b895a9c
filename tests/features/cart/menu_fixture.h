#pragma once
// The menu area's tests: a signed-in till against the back-office stand-in with the process's
// database emptied before each test, a sample store's master data as the back office sends
// it, and a readable picture of the master-data tables to compare two states by.

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "data/data_fixture.h"
#include "support/log_capture.h"
#include "support/master_data_picture.h"

#include <QStringList>

namespace tabrune::test {

using Json = nlohmann::ordered_json;

// The routes of the master-data lists, as the till calls them.
struct MasterDataRoute {
    // Also the key into the sample data. serve looks it up with `at`, which throws on a missing
    // key, so a route added to the table needs an entry of exactly the same name in
    // sampleMasterData.
    const char* step;
    QByteArray method;
    QByteArray path;
};

inline const std::vector<MasterDataRoute>& masterDataRoutes()
{
    // Built on first use and shared by every file that includes this header, so the returned
    // reference stays valid for the whole test run.
    static const std::vector<MasterDataRoute> routes = {
        {"courses", "GET", "/pos/v1/restaurant-employee/menu-structure"},
        {"coupons", "GET", "/pos/v1/restaurant-employee/staff-coupon-code-list"},
        {"customers", "POST", "/pos/v1/restaurant-employee/get-customer-list"},
        {"addresses", "POST", "/pos/v1/restaurant-employee/get-customer-address-list"},
        {"payment types", "GET", "/pos/v1/restaurant-employee/get-payment-mode-list"},
        {"surcharges", "GET", "/pos/v1/restaurant-employee/get-holiday-surcharge-list"},
        {"dietary tags", "GET", "/pos/v1/restaurant-employee/get-dietary-tag-list"},
        {"complimentary heads", "GET", "/pos/v1/restaurant-employee/get-complementary-head-list"},
        {"printers", "GET", "/pos/v1/restaurant-employee/printer-list"},
    };
    return routes;
}

// A small store's master data, keyed by step; `couponValue` lets a second sync change a value.
inline Json sampleMasterData(double couponValue = 10)
{
    Json data = Json::object();
    data["courses"] = Json::parse(R"([{"uuid": "starters", "title": "Starters", "sortOrder": 1},
                                      {"uuid": "mains", "title": "Mains", "sortOrder": 2}])");
    data["coupons"] = Json::parse(R"([{"uuid": "c1", "title": "Ten off", "discountType": "FlatDiscount",
                                       "couponCode": "TEN", "postTaxCalculation": false}])");
    // Set after the parse because the raw string cannot take the parameter. As a double, the
    // default goes out as 10.0.
    data["coupons"][0]["discountValue"] = couponValue;
    // The second customer has no last name, e-mail or creation time, so a sync also has to cope
    // with absent fields. The first one's uuid, bo-ann, is what the address below refers to. The
    // log test searches for these names and numbers, so change both together.
    data["customers"] = Json::parse(R"([
        {"id": "srv-1", "uuid": "bo-ann", "isdCode": "+44", "mobile": "7700900123", "firstName": "Annabel",
         "lastName": "Quibbleworth", "email": "annabel.quibbleworth@example.org", "createdAtTimeStamp": 1700000000000},
        {"id": "srv-2", "uuid": "bo-raj", "isdCode": "+91", "mobile": "9800011122", "firstName": "Rajesh"}])");
    data["addresses"] = Json::parse(R"([
        {"id": "a1", "uuid": "addr-1", "userCustomerUuid": "bo-ann", "addressLine1": "17 Zanzibar Crescent",
         "cityTitle": "Leeds", "pinCode": "LS1 4AP", "latitude": 53.8, "longitude": -1.55, "addressType": "Home"}])");
    data["payment types"] = Json::parse(R"([{"key": "CASH", "value": "Cash", "label": "Cash"},
                                            {"key": "CARD", "value": "Card", "label": "Card"}])");
    data["surcharges"] = Json::parse(R"([{"id": "s1", "title": "Boxing Day", "availableAllDay": true,
                                          "holidayDateTimeStamp": 1703462400000, "percentage": 10}])");
    data["dietary tags"] = Json::parse(R"([{"key": "veg", "value": "Vegetarian", "label": "V"}])");
    data["complimentary heads"] = Json::parse(R"([{"key": "staff", "value": "Staff meal", "label": "Staff"}])");
    data["printers"] = Json::parse(R"([{"id": "p1", "name": "Kitchen", "defaultPrinter": true, "ipAddress": "10.0.0.7"},
                                       {"id": "p2", "name": "Bar", "defaultPrinter": false, "ipAddress": "10.0.0.8"}])");
    return data;
}

class MenuFixture : public DataFixture {
protected:
    // The database is emptied last, so rows that the set-up or the sign-in may have written are
    // gone before the test begins. A fixture that overrides SetUp has to call this one first.
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
    }

    // Every master-data route answers its part of `data` from now on.
    void serve(const Json& data)
    {
        // A new answer replaces the route's earlier one. A test that wants one route to fail
        // therefore serves the good data first and sets the fault afterwards; the other way round
        // the fault would be overwritten.
        for (const MasterDataRoute& route : masterDataRoutes())
            backOffice.answer(route.method, route.path, BackOfficeStandIn::envelope(data.at(route.step)));
    }

    // A failed query marks the test as failed but does not stop it, since a fatal assertion cannot
    // be used in a function that returns a value. The caller then gets an empty list, so front()
    // is only valid where the query is sure to give a row.
    DbRows rows(const QString& sql, const DbArgs& args = {})
    {
        auto result = QCoro::waitFor(DatabaseHelper::instance().rawQuery(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : DbRows{};
    }

    // A fatal assertion leaves only this helper: the failure is recorded and the calling test runs
    // on.
    void insert(const QString& table, const DbValues& row)
    {
        auto done = QCoro::waitFor(DatabaseHelper::instance().insert(table, row));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }

    void clearTable(const QString& table)
    {
        auto done = QCoro::waitFor(DatabaseHelper::instance().deleteAll(table));
        ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
    }

    // The master-data tables as a picture: equal pictures mean byte-identical data.
    QString snapshot() { return masterDataPicture(DatabaseHelper::instance()); }

    // Lists the reasons of everything reported so far, repeats included. A report may arrive after
    // the call that caused it, so callers poll this with waitUntil.
    QStringList reportedTags()
    {
        QStringList tags;
        for (const QVariant& report : reports())
            tags << report.toMap().value(QStringLiteral("reason")).toString();
        return tags;
    }
};

}  // namespace tabrune::test
