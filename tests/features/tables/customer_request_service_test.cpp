/*
 * Runs CustomerRequestService against a real local back office over HTTP, so that paths, refusals
 * and stored rows are tested together. The fixture starts the server, points the app's base
 * address at it, signs in with its token and then builds the service with links for the online
 * state, the employee's name and toasts. Tests raise and complete requests through the service, or
 * feed it messages through apply(), and then compare the toasts, the pending list, the
 * CustomerRequests table and the server's list of served requests.
 */
#include "tables_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/network/app_url.h"
#include "features/tables/customer_request_service.h"
#include "tools/back_office/http_client.h"
#include "support/local_back_office.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// The till signed in with the local back office serving the sample restaurant.
class CustomerRequests : public TablesFixture {
protected:
    void SetUp() override
    {
        TablesFixture::SetUp();
        test::LocalBackOffice office;
        // A fatal failure inside the helper ends only the helper. This wrapper stops SetUp as
        // well, so the lines below do not use a server that never started.
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        restaurant = office.restaurant;
        // The server is moved into the fixture because office is a local; left there, it would be
        // destroyed when SetUp returns.
        local = std::move(office.server);
        AppUrl::baseLive = local->baseUrl();
        signIn(office.token);
        CustomerRequestService::Links links;
        // Reads the member at each call, so a test can go offline halfway by setting online to
        // false.
        links.canRead = [this]() -> QCoro::Task<bool> { co_return online; };
        links.employeeName = [] { return QStringLiteral("Sam Server"); };
        links.toast = [this](const QString& m) { toasts << m; };
        service = std::make_unique<CustomerRequestService>(nullptr, std::move(links));
    }

    // Takes zero-based positions in the sample plan, not the numbers staff see: tableId(0, 2) is
    // the third table of the first floor.
    QString tableId(int floor, int index) const
    {
        return QString::fromStdString(restaurant.floors[floor]["floorTableList"][index]["tableId"].get<std::string>());
    }

    // Declared before the server and the service because members are destroyed in reverse order:
    // the service goes first, then the server, and the folder with its database file last.
    QTemporaryDir dir;
    back_office::RestaurantData restaurant;
    std::unique_ptr<back_office::BackOfficeServer> local;
    std::unique_ptr<CustomerRequestService> service;
    bool online = true;
    QStringList toasts;
};

}  // namespace

TEST_F(CustomerRequests, RaisedAndCompletedAgainstTheLocalBackOffice)
{
    QCoro::waitFor(service->fetchAndStoreTypes(nullptr));
    ASSERT_EQ(service->requestTypes.get().size(), 2);
    EXPECT_EQ(service->requestTypes.get()[0].key, QStringLiteral("CleanTable"));
    // The index is the position in the downloaded list, counted from zero: CleanTable is at 0, so
    // CallCaptain is stored with 1.
    EXPECT_EQ(cell(QStringLiteral("SELECT sortIndex FROM CustomerRequestTypes WHERE key = 'CallCaptain'")).toInt(), 1);

    const QString table = tableId(0, 2);
    const CustomerRequestType clean = service->requestTypes.get()[0];
    // The table number is there for the toast and the id for the request itself.
    ASSERT_TRUE(QCoro::waitFor(service->raise(nullptr, QStringLiteral("3"), table, clean)));
    EXPECT_EQ(toasts.last(), QStringLiteral("Clean Table raised for Table 3"));
    const auto pending = service->pendingFor(table, {});
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].requestType, QStringLiteral("CleanTable"));
    EXPECT_EQ(rowCount(QStringLiteral("CustomerRequests")), 1);

    ASSERT_TRUE(QCoro::waitFor(service->complete(nullptr, clean.displayText(), pending[0], QStringLiteral("3"))));
    EXPECT_EQ(toasts.last(), QStringLiteral("Clean Table completed for Table 3"));
    EXPECT_TRUE(service->pendingFor(table, {}).isEmpty());
    EXPECT_EQ(rowCount(QStringLiteral("CustomerRequests")), 0);
}

TEST_F(CustomerRequests, OfflineRaisesAreRefusedWithTheMessageAndNothingIsSent)
{
    online = false;
    // Counted first and compared later, so requests served earlier do not matter.
    const int before = int(local->served().size());
    EXPECT_FALSE(QCoro::waitFor(service->raise(nullptr, QStringLiteral("3"), tableId(0, 2),
                                               CustomerRequestType{QStringLiteral("CleanTable"), {}, {}})));
    EXPECT_FALSE(QCoro::waitFor(service->complete(nullptr, QStringLiteral("Clean Table"),
                                                  CustomerRequest{QStringLiteral("r1"), tableId(0, 2), {}, {}, {}},
                                                  QStringLiteral("3"))));
    EXPECT_EQ(toasts, (QStringList{CustomerRequestService::offlineMessage, CustomerRequestService::offlineMessage}));
    EXPECT_EQ(int(local->served().size()), before);
    EXPECT_EQ(rowCount(QStringLiteral("CustomerRequests")), 0);
}

TEST_F(CustomerRequests, ARefusalShowsTheBackOfficesMessageAndIdsInPathsAreEncoded)
{
    // The service is online here, so the request does reach the back office, which refuses the
    // unknown table. Nothing may be stored for a raise that was not accepted.
    EXPECT_FALSE(QCoro::waitFor(service->raise(nullptr, QStringLiteral("3"), QStringLiteral("no-such-table"),
                                               CustomerRequestType{QStringLiteral("CleanTable"), {}, {}})));
    ASSERT_FALSE(toasts.isEmpty());  // the back office's refusal, as the client reads it
    EXPECT_FALSE(toasts.last().contains(QStringLiteral("raised")));
    EXPECT_EQ(rowCount(QStringLiteral("CustomerRequests")), 0);

    // A stored request whose id holds a slash, a blank and a question mark.
    EXPECT_TRUE(QCoro::waitFor(service->apply(Json{{"requestId", "a/b c?d"}, {"tableId", "t1"},
                                                    {"requestType", "CallCaptain"}, {"requestStatus", "Pending"}}))
                    .ok());
    // This request was stored through apply() alone, so the back office has never heard of it and
    // refuses to complete it.
    const auto pending = service->pendingFor(QStringLiteral("t1"), {});
    ASSERT_EQ(pending.size(), 1);
    EXPECT_FALSE(QCoro::waitFor(service->complete(nullptr, QStringLiteral("Call Captain"), pending[0], QStringLiteral("1"))));
    // The slash becomes %2F, the blank %20 and the question mark %3F. Unencoded, the slash would
    // split the id into two path segments and the question mark would start a query.
    EXPECT_TRUE(local->served().contains(QStringLiteral("PUT /pos/v1/customer-request/a%2Fb%20c%3Fd/complete")))
        << local->served().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(rowCount(QStringLiteral("CustomerRequests")), 1);  // kept: the back office did not complete it
}

TEST_F(CustomerRequests, RequestsAreFoundUnderTheTableIdOrItsUuidAndCompletionsDelete)
{
    // The status still counts as pending with blanks around it and in capitals.
    EXPECT_TRUE(QCoro::waitFor(service->apply(Json{{"requestId", "r1"}, {"tableId", "u-7"},
                                                    {"requestType", "CleanTable"}, {"requestStatus", " PENDING "}}))
                    .ok());
    // A message with an empty request id is accepted without an error but stores nothing, which is
    // why the count below is still 1.
    EXPECT_TRUE(QCoro::waitFor(service->apply(Json{{"requestId", ""}, {"tableId", "u-7"}, {"requestStatus", "Pending"}})).ok());
    // The row was stored under u-7, so t7 finds nothing and the second id is what matches.
    EXPECT_EQ(service->pendingFor(QStringLiteral("t7"), QStringLiteral("u-7")).size(), 1);
    // A completion needs no table id; the request id is enough to find the row and delete it.
    EXPECT_TRUE(QCoro::waitFor(service->apply(Json{{"requestId", "r1"}, {"requestStatus", "Completed"}})).ok());
    EXPECT_TRUE(service->pendingFor(QStringLiteral("t7"), QStringLiteral("u-7")).isEmpty());
}
