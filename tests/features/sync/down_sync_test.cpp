// The down-sync against the back-office stand-in: a first sync fills every table, a second one
// updates what changed, and a failure at any step leaves every table byte-identical.
#include "features/sync/sync_fixture.h"


using namespace tabrune;
using tabrune::test::BackOfficeStandIn;
using tabrune::test::ScriptedResponse;
using tabrune::test::SampleStore;

namespace {

class DownSyncTest : public SyncFixture {};

TEST_F(DownSyncTest, AFirstSyncFillsEveryTableOfTheStore)
{
    // A customer taken on this till and not yet sent to the back office.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("INSERT INTO CustomerDetails (customerId, customerUUId, isdCode, mobile, "
                                                  "firstName, modifiedAt) VALUES ('', 'local-1', '+353', '861111111', "
                                                  "'Local', '')")))
                    .ok());
    const auto outcome = runFullSync();
    // The failed step and its error are printed here, since the row counts below would say nothing
    // about why a sync stopped.
    ASSERT_TRUE(outcome.ok) << outcome.failedStep.toStdString() << ": " << outcome.error.toStdString();

    EXPECT_EQ(rowCount(QStringLiteral("restaurent_Detail")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("restaurent_List")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("table_List")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("categoryTable")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    EXPECT_EQ(rowCount(QStringLiteral("customizationTable")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("customizationOptionsTable")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("timingGroup")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("timingDetails")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("taxDetails")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("currencyTable")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("isdCode")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("tokenPrefix")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("MenuStructure")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("PrinterTable")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("PaymentTypeTable")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("dietaryTable")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("complementaryHead")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("CustomerAddress")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("CustomerDetails")), 2);  // the back office's and the one not sent yet
    // The total of 2 could also come from two back-office customers. This shows that the unsent
    // one, which has no customerId yet, survived the filling of its table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerDetails WHERE customerUUId = 'local-1'")),
              DbValue(qint64(1)));
    EXPECT_EQ(scalar(QStringLiteral("SELECT menuBuilderCheck FROM menuBuilderTable")), DbValue("false"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT menuTimeStamp FROM menuUpdateTimestamp")), DbValue("1765870000000"));
    // The codes are kept as JSON text in a single row, which is why the table counts 1 although
    // there are two codes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT isdCodeList FROM isdCode")), DbValue("[\"+353\",\"+44\"]"));

    // Option prices stay reals: 12.75 is not cut to 12.
    EXPECT_EQ(scalar(QStringLiteral("SELECT price FROM customizationOptionsTable WHERE sequenceNumber = 1")), DbValue(12.75));
    EXPECT_EQ(scalar(QStringLiteral("SELECT maximumRetailPrice FROM itemTable WHERE uuid = 'item-0'")), DbValue(10.0));

    // Both providers get the shared menu (titles matched without case and spaces); item-0 is in
    // two categories of that menu and keeps both placements.
    const auto providers = rows(QStringLiteral("SELECT uuid, menuId FROM DeliveryProviderTable ORDER BY uuid"));
    // Stops the test before the rows are indexed. The ORDER BY in the query makes the positions
    // below dependable.
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_EQ(providers[0].value(QStringLiteral("menuId")), DbValue("m-1"));
    EXPECT_EQ(providers[1].value(QStringLiteral("menuId")), DbValue("m-1"));
    const auto placements = rows(QStringLiteral("SELECT categoryTitle FROM DeliveryProviderMenuItemTable "
                                                "WHERE itemUuid = 'item-0' ORDER BY categoryTitle"));
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].value(QStringLiteral("categoryTitle")), DbValue("Mains"));
    EXPECT_EQ(placements[1].value(QStringLiteral("categoryTitle")), DbValue("Specials"));
    // Two of the three rows are the placements of item-0. The menu's rows are stored once although
    // two providers use it; a copy for each provider would make 6.
    EXPECT_EQ(rowCount(QStringLiteral("DeliveryProviderMenuItemTable")), 3);
}

TEST_F(DownSyncTest, ASecondSyncWithAChangedPriceUpdatesItAndDuplicatesNothing)
{
    ASSERT_TRUE(runFullSync().ok);
    // The first sync stored 10.0 for this item. The new price is served before the second sync, so
    // the same item arrives with a different value.
    store.firstItemPrice = 12.5;
    store.serve(backOffice);
    ASSERT_TRUE(runFullSync().ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT maximumRetailPrice FROM itemTable WHERE uuid = 'item-0'")), DbValue(12.5));
    // These counts equal those after one sync. A sync that added rows without replacing the old
    // ones would leave 12 items here.
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    EXPECT_EQ(rowCount(QStringLiteral("timingDetails")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("restaurent_Detail")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("DeliveryProviderMenuItemTable")), 3);
}

TEST_F(DownSyncTest, TheBuilderLayoutPlacesItemsUnderTheBuilderSections)
{
    store.builderLayout = true;
    store.serve(backOffice);
    ASSERT_TRUE(runFullSync().ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT menuBuilderCheck FROM menuBuilderTable")), DbValue("true"));
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    const auto item = rows(QStringLiteral("SELECT title, parentCategory, availabilityPrices, itemSequenceNo "
                                          "FROM itemTable WHERE uuid = 'item-0'"));
    ASSERT_EQ(item.size(), 1u);
    // The item is still found by its own uuid, but its title and its parent category now come from
    // the builder layout.
    EXPECT_EQ(item[0].value(QStringLiteral("title")), DbValue("Builder dish 0"));
    EXPECT_EQ(item[0].value(QStringLiteral("parentCategory")), DbValue("bcat-0"));
    // The placement's 0 is the item's own DineIn price; its own 4.5 stays.
    EXPECT_EQ(item[0].value(QStringLiteral("availabilityPrices")), DbValue("{\"DineIn\":10.0,\"TakeAway\":4.5}"));
    EXPECT_EQ(item[0].value(QStringLiteral("itemSequenceNo")), DbValue(qint64(0)));
}

TEST_F(DownSyncTest, AClosedGateAsksNothingOfTheDeliveryProviders)
{
    store.deliveryProviders = false;
    store.serve(backOffice);
    ASSERT_TRUE(runFullSync().ok);
    // Counting the requests tells a sync that never asked from one that asked and threw the answer
    // away. The empty table alone would fit both.
    EXPECT_EQ(backOffice.count("GET", SampleStore::kProviders), 0);
    EXPECT_EQ(rowCount(QStringLiteral("DeliveryProviderTable")), 0);
}

// One way for a sync to fail: the request path whose good answer is replaced, the answer it gets
// instead, and a name that identifies the case in the test output.
struct FailureCase {
    const char* name;
    const char* path;
    ScriptedResponse response;
};

// Status 200 and errorCode 0 both claim success, but the body ends in the middle of an object.
// Only parsing the JSON can reveal this failure.
ScriptedResponse truncated()
{
    return ScriptedResponse::json(200, R"({"errorCode":0,"message":"Success","responsePacket":[{"uuid":)");
}

// All cases run on the same database after one good sync. Since each must leave the tables as they
// were, a single dump taken at the start serves for every comparison.
TEST_F(DownSyncTest, AFailureAtAnyStepLeavesEveryTableByteIdentical)
{
    ASSERT_TRUE(runFullSync().ok);
    const QString before = dumpTables();
    // If the dump were empty, the comparisons below would hold without proving anything.
    ASSERT_FALSE(before.isEmpty());

    // The cases mix HTTP errors, closed connections, cut-off JSON, valid JSON of the wrong shape,
    // and a refusal sent inside an answer with status 200. They run from the first data fetched to
    // the customers and addresses, so early and late failures are both covered.
    const std::vector<FailureCase> cases = {
        {"restaurant detail 500", SampleStore::kRestaurantDetail, BackOfficeStandIn::serverError(500, "boom")},
        {"restaurant detail not an object", SampleStore::kRestaurantDetail, BackOfficeStandIn::envelope(nlohmann::ordered_json::array())},
        {"floors truncated", SampleStore::kFloors, truncated()},
        {"floors of the wrong shape", SampleStore::kFloors, BackOfficeStandIn::envelope(nlohmann::ordered_json::array({1, 2}))},
        {"menu builder 500", SampleStore::kMenuBuilder, BackOfficeStandIn::serverError(500, "boom")},
        {"menu hang-up", SampleStore::kMenu, ScriptedResponse::closed()},
        {"menu of the wrong shape", SampleStore::kMenu, BackOfficeStandIn::envelope({{"itemDetails", "many"}})},
        {"country codes refused", SampleStore::kIsdCodes, BackOfficeStandIn::envelope(nullptr, 1, "No", 200)},
        {"token prefixes 500", SampleStore::kTokenPrefixes, BackOfficeStandIn::serverError(500, "boom")},
        {"providers truncated", SampleStore::kProviders, truncated()},
        {"provider menus 500", SampleStore::kProviderMenus, BackOfficeStandIn::serverError(500, "boom")},
        {"courses of the wrong shape", SampleStore::kCourses, BackOfficeStandIn::envelope({{"uuid", "c"}})},
        {"printers 500", SampleStore::kPrinters, BackOfficeStandIn::serverError(500, "boom")},
        {"payment modes truncated", SampleStore::kPaymentModes, truncated()},
        {"coupons hang-up", SampleStore::kCoupons, ScriptedResponse::closed()},
        {"customers truncated", SampleStore::kCustomers, truncated()},
        {"addresses 500", SampleStore::kAddresses, BackOfficeStandIn::serverError(500, "boom")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything else has changed at the back office: none of it may land either.
        SampleStore changed = store;
        // The edits go to a copy, so the fixture's store stays as it was. A price of 99.0 and 3
        // items instead of 6 would show up in the dump if any part of this sync were written.
        changed.firstItemPrice = 99.0;
        changed.items = 3;
        // Good answers are served for every path first, and then one is replaced. This also
        // repairs the path that the previous case broke; in the other order the failure would be
        // overwritten.
        changed.serve(backOffice);
        // Customers and addresses are requested with POST and the others with GET. Under the wrong
        // method the replacement would not be used, and the sync would succeed. The paths are
        // compared as strings, so it is their text that counts.
        const bool post = std::string(c.path) == SampleStore::kCustomers || std::string(c.path) == SampleStore::kAddresses;
        backOffice.answer(post ? "POST" : "GET", c.path, c.response);
        const auto outcome = runFullSync();
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.isEmpty());
        EXPECT_EQ(dumpTables(), before);
    }
}

TEST_F(DownSyncTest, AFailedWriteRollsBackEveryTable)
{
    ASSERT_TRUE(runFullSync().ok);
    const QString before = dumpTables();
    // A changed price gives the sync something to write before it fails. With the same data as
    // before, a missing rollback could go unnoticed.
    store.firstItemPrice = 99.0;
    store.serve(backOffice);
    // The last writer of the menu fails after the earlier ones have replaced their tables.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral(
                                   "CREATE TRIGGER failing_tax BEFORE INSERT ON taxDetails "
                                   "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END")))
                    .ok());
    // Every answer is good this time, so the sync gets past fetching and fails while it writes.
    // The trigger is dropped right after it, before any check.
    const auto outcome = runFullSync();
    (void)QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TRIGGER failing_tax")));
    EXPECT_FALSE(outcome.ok);
    // The trigger's own text in the error proves that the sync failed at this insert and not at
    // some earlier step.
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("the disk said no"))) << outcome.error.toStdString();
    // The whole dump is compared, so tables written before the failing one must be back to their
    // old content as well.
    EXPECT_EQ(dumpTables(), before);
}

}  // namespace
