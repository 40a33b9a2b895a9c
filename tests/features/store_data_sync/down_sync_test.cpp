// The down-sync against the back-office stand-in: a first sync fills every table, a second one
// updates what changed, and a failure at any step leaves every table byte-identical.
#include "features/store_data_sync/sync_fixture.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/login_controller.h"
#include "features/customer/customer_controller.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "support/report_capture.h"

#include <QFile>
#include <QFileInfo>


using namespace tabrune;
using tabrune::test::BackOfficeStandIn;
using tabrune::test::ScriptedResponse;
using tabrune::test::SampleStore;

namespace {

// Runs the full down-sync against a scripted back office and judges it by what the local tables
// hold afterwards. A test usually adjusts the sample store, serves it, overrides single answers,
// and then syncs. Failures come in two kinds: a required step that fails makes the outcome not ok
// and leaves the stored tables as they were, while the provider lists and the payment types may
// fail alone, with the sync still ok. Before-and-after comparisons need a good sync first, so that
// there is something to keep.
class DownSyncTest : public SyncFixture {};

// Whether a report of `capture` came under `reason`.
bool reportedUnder(const tabrune::test::ReportCapture& capture, const char* reason)
{
    // One match is enough, so other reports in the same capture do not matter.
    for (const QVariant& r : capture.reports)
        if (r.toMap().value(QStringLiteral("reason")).toString() == QLatin1String(reason))
            return true;
    return false;
}

TEST_F(DownSyncTest, AFirstSyncFillsEveryTableOfTheStore)
{
    // A customer taken on this till and not yet sent to the back office.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("INSERT INTO CustomerDetails (customerId, customerUUId, isdCode, mobile, "
                                                  "firstName, modifiedAt) VALUES ('', 'local-1', '+353', '861111111', "
                                                  "'Local', '')")))
                    .ok());
    CustomerController customers;  // the order screens' customer form
    // The controller is handed in so that its lists are refreshed by the sync itself; the checks
    // below read them without any reload.
    const auto outcome = runFullSync(&customers);
    ASSERT_TRUE(outcome.ok) << outcome.failedStep.toStdString() << ": " << outcome.error.toStdString();
    EXPECT_EQ(customers.isdCodeList.get(), (QStringList{QStringLiteral("+353"), QStringLiteral("+44")}));
    EXPECT_FALSE(customers.tokenPrefixList.get().isEmpty()) << "the form's lists are the ones stored";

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
    // One row although there are two codes: the whole list is kept as a single JSON text, which is
    // compared further down.
    EXPECT_EQ(rowCount(QStringLiteral("isdCode")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("tokenPrefix")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("MenuStructure")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("PrinterTable")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("PaymentTypeTable")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("dietaryTable")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("complementaryHead")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("CustomerAddress")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("CustomerDetails")), 2);  // the back office's and the one not sent yet
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerDetails WHERE customerUUId = 'local-1'")),
              DbValue(qint64(1)));
    // The flag is stored as the text "false", not as a number or a boolean, and has to be compared
    // as such.
    EXPECT_EQ(scalar(QStringLiteral("SELECT menuBuilderCheck FROM menuBuilderTable")), DbValue("false"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT menuTimeStamp FROM menuUpdateTimestamp")), DbValue("1765870000000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT isdCodeList FROM isdCode")), DbValue("[\"+353\",\"+44\"]"));

    // Option prices stay reals: 12.75 is not cut to 12.
    EXPECT_EQ(scalar(QStringLiteral("SELECT price FROM customizationOptionsTable WHERE sequenceNumber = 1")), DbValue(12.75));
    EXPECT_EQ(scalar(QStringLiteral("SELECT maximumRetailPrice FROM itemTable WHERE uuid = 'item-0'")), DbValue(10.0));

    // Both providers get the shared menu (titles matched without case and spaces); item-0 is in
    // two categories of that menu and keeps both placements.
    const auto providers = rows(QStringLiteral("SELECT uuid, menuId FROM DeliveryProviderTable ORDER BY uuid"));
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_EQ(providers[0].value(QStringLiteral("menuId")), DbValue("m-1"));
    EXPECT_EQ(providers[1].value(QStringLiteral("menuId")), DbValue("m-1"));
    // Sorted by title, so that the indexes below do not depend on the order of insertion.
    const auto placements = rows(QStringLiteral("SELECT categoryTitle FROM DeliveryProviderMenuItemTable "
                                                "WHERE itemUuid = 'item-0' ORDER BY categoryTitle"));
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].value(QStringLiteral("categoryTitle")), DbValue("Mains"));
    EXPECT_EQ(placements[1].value(QStringLiteral("categoryTitle")), DbValue("Specials"));
    // Two placements of item-0 and one of another item. The menu that both providers share is
    // stored once, otherwise this would be six.
    EXPECT_EQ(rowCount(QStringLiteral("DeliveryProviderMenuItemTable")), 3);
}

TEST_F(DownSyncTest, ASecondSyncWithAChangedPriceUpdatesItAndDuplicatesNothing)
{
    ASSERT_TRUE(runFullSync().ok);
    store.firstItemPrice = 12.5;
    store.serve(backOffice);
    ASSERT_TRUE(runFullSync().ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT maximumRetailPrice FROM itemTable WHERE uuid = 'item-0'")), DbValue(12.5));
    // The same counts as after the first sync: existing rows are replaced, not added to.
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
    // The builder layout changes where items are placed and what they are called, not how many
    // there are.
    EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 6);
    const auto item = rows(QStringLiteral("SELECT title, parentCategory, availabilityPrices, itemSequenceNo "
                                          "FROM itemTable WHERE uuid = 'item-0'"));
    ASSERT_EQ(item.size(), 1u);
    // The title comes from the builder's side, and the parent below is a builder section instead
    // of a category of the flat menu.
    EXPECT_EQ(item[0].value(QStringLiteral("title")), DbValue("Builder dish 0"));
    EXPECT_EQ(item[0].value(QStringLiteral("parentCategory")), DbValue("bcat-0"));
    // The placement's 0 is the item's own DineIn price; its own 4.5 stays.
    EXPECT_EQ(item[0].value(QStringLiteral("availabilityPrices")), DbValue("{\"DineIn\":10.0,\"TakeAway\":4.5}"));
    // Zero is a real position here and is stored as a whole number, not as null.
    EXPECT_EQ(item[0].value(QStringLiteral("itemSequenceNo")), DbValue(qint64(0)));
}

TEST_F(DownSyncTest, AClosedGateAsksNothingOfTheDeliveryProviders)
{
    store.deliveryProviders = false;
    store.serve(backOffice);
    ASSERT_TRUE(runFullSync().ok);
    // Counting requests shows that the closed gate stops the question itself; an empty table alone
    // could also come from an answer that was thrown away.
    EXPECT_EQ(backOffice.count("GET", SampleStore::kProviders), 0);
    EXPECT_EQ(rowCount(QStringLiteral("DeliveryProviderTable")), 0);
}

// One request path and the bad answer put in place of its good one. The HTTP method is not held
// here; the loop derives it from the path.
struct FailureCase {
    const char* name;
    const char* path;
    ScriptedResponse response;
};

// Status 200 and errorCode 0, but the body breaks off inside an object. Neither the status nor the
// start of the envelope gives the failure away, so it shows when the body is parsed.
ScriptedResponse truncated()
{
    return ScriptedResponse::json(200, R"({"errorCode":0,"message":"Success","responsePacket":[{"uuid":)");
}

TEST_F(DownSyncTest, AFailureAtAnyStepLeavesEveryTableByteIdentical)
{
    ASSERT_TRUE(runFullSync().ok);
    const QString before = dumpTables();
    // An empty dump would let the comparisons below pass without proving anything.
    ASSERT_FALSE(before.isEmpty());

    // The cases mix the ways an answer can go wrong: a server error, a body cut short, a
    // well-formed envelope around the wrong shape, a connection closed without an answer, and a
    // refusal that arrives with status 200 and errorCode 1.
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
        changed.firstItemPrice = 99.0;
        changed.items = 3;
        changed.serve(backOffice);
        // Customers and addresses are asked for with POST, the other paths with GET. Both sides
        // are compared as std::string because comparing the bare char pointers would compare
        // addresses instead of text.
        const bool post = std::string(c.path) == SampleStore::kCustomers || std::string(c.path) == SampleStore::kAddresses;
        // The override comes after serve(), which would otherwise put the good answer back. For
        // the same reason serve() at the start of the next round clears this round's failure.
        backOffice.answer(post ? "POST" : "GET", c.path, c.response);
        const auto outcome = runFullSync();
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.isEmpty());
        // One dump serves the whole loop: since no case may change anything, each round starts
        // from the same stored state.
        EXPECT_EQ(dumpTables(), before);
    }
}

TEST_F(DownSyncTest, AProviderListThatCannotBeHadKeepsWhatWasStoredAndTheRestOfTheSyncGoesOn)
{
    struct Case {
        const char* name;
        const char* path;
        ScriptedResponse response;
        bool providersReplaced;  // the provider rows were stored afresh, without their menus
    };
    // The flag follows the order of the two requests. When the provider list fails, neither table
    // is touched; when the menus fail, the provider list has already been read and its rows are
    // written again.
    const std::vector<Case> cases = {
        {"providers truncated", SampleStore::kProviders, truncated(), false},
        {"providers refused", SampleStore::kProviders, BackOfficeStandIn::envelope(nullptr, 1, "No", 200), false},
        {"provider menus 500", SampleStore::kProviderMenus, BackOfficeStandIn::serverError(500, "boom"), true},
        {"provider menus hang-up", SampleStore::kProviderMenus, ScriptedResponse::closed(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from empty tables, because a case that replaces the providers would
        // otherwise leave its rows without menus to the next one.
        emptyDatabase();
        store.serve(backOffice);
        ASSERT_TRUE(runFullSync().ok);
        const QString menuOf = QStringLiteral("SELECT menuId FROM DeliveryProviderTable WHERE uuid = 'dp-1'");
        // The link to the menu must exist beforehand, so that a null found later can be put down
        // to the second sync.
        ASSERT_EQ(scalar(menuOf), DbValue("m-1"));
        // Both tables are remembered in rowid order, so that the lists can be compared row by row
        // after the failing sync.
        const DbRows menuRows = rows(QStringLiteral("SELECT * FROM DeliveryProviderMenuItemTable ORDER BY rowid"));
        const DbRows providers = rows(QStringLiteral("SELECT * FROM DeliveryProviderTable ORDER BY rowid"));

        SampleStore changed = store;
        changed.firstItemPrice = 99.0;
        changed.serve(backOffice);
        backOffice.answer("GET", c.path, c.response);
        const auto outcome = runFullSync();
        // A provider failure must not fail the sync, unlike the steps in the test above.
        ASSERT_TRUE(outcome.ok) << outcome.failedStep.toStdString() << ": " << outcome.error.toStdString();
        // The rest of the store came down.
        EXPECT_EQ(scalar(QStringLiteral("SELECT maximumRetailPrice FROM itemTable WHERE uuid = 'item-0'")), DbValue(99.0));
        // The menu rows stay as they were; the providers too, unless they were stored afresh.
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM DeliveryProviderMenuItemTable ORDER BY rowid")), menuRows);
        // Stored afresh means two rows again, but with a null menuId, since the menus that would
        // supply it could not be had. The placement rows from the earlier sync are still there.
        if (c.providersReplaced) {
            EXPECT_EQ(rowCount(QStringLiteral("DeliveryProviderTable")), 2);
            EXPECT_TRUE(scalar(menuOf).isNull());
        } else {
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM DeliveryProviderTable ORDER BY rowid")), providers);
        }
    }
}

TEST_F(DownSyncTest, AProviderListWithAMapThatDoesNotReadIsReportedAndStoresNothingOfThatList)
{
    using Json = nlohmann::ordered_json;
    Json providers = store.providers();
    // Just the second provider is spoiled. The first is still good, yet nothing of the list may be
    // stored, so one bad entry rejects the whole list.
    providers[1]["uuid"] = 5;  // a number where the provider's id is a text
    Json menus = store.providerMenus();
    // The fault sits one level down, inside a category, to show that nested entries are checked as
    // strictly as the top level.
    menus[0]["menuCategoryList"][0]["sequenceNumber"] = "1";  // a text where a whole number belongs
    struct Case {
        const char* name;
        const char* path;
        Json packet;
        bool providersReplaced;  // the provider rows were stored afresh, without their menus
    };
    // The envelopes are in order and the JSON parses; a single value of the wrong type is what
    // makes each list unreadable.
    const std::vector<Case> cases = {
        {"provider with a number id", SampleStore::kProviders, providers, false},
        {"menu category with a text sequence", SampleStore::kProviderMenus, menus, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDatabase();
        store.serve(backOffice);
        ASSERT_TRUE(runFullSync().ok);
        const QString menuOf = QStringLiteral("SELECT menuId FROM DeliveryProviderTable WHERE uuid = 'dp-1'");
        const DbRows menuRows = rows(QStringLiteral("SELECT * FROM DeliveryProviderMenuItemTable ORDER BY rowid"));
        const DbRows before = rows(QStringLiteral("SELECT * FROM DeliveryProviderTable ORDER BY rowid"));

        backOffice.answer("GET", c.path, BackOfficeStandIn::envelope(c.packet));
        // Capturing starts after the good sync, so a report found below belongs to the sync with
        // the spoiled list.
        tabrune::test::ReportCapture capture;
        const auto outcome = runFullSync();
        ASSERT_TRUE(outcome.ok) << outcome.failedStep.toStdString() << ": " << outcome.error.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM DeliveryProviderMenuItemTable ORDER BY rowid")), menuRows);
        // As with a failed download: bad menus leave freshly written providers without a menu, and
        // a bad provider list leaves the old rows alone.
        if (c.providersReplaced)
            EXPECT_TRUE(scalar(menuOf).isNull());
        else
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM DeliveryProviderTable ORDER BY rowid")), before);
        // The report may arrive after the sync has returned, so it is waited for instead of being
        // checked once.
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return reportedUnder(capture, "DeliveryProviderSyncService.sync"); }));
    }
}

TEST_F(DownSyncTest, TheFlatMenusCategoryIconsAreKeptAsLocalFilesAndOldOnesGo)
{
    using Json = nlohmann::ordered_json;
    // Not a complete picture, just bytes to recognise. They are compared with the stored file
    // further down, so the icon must be written without being changed.
    const QByteArray picture("\x89PNG the icon of the first category");
    backOffice.answer("GET", "/icons/cat-0.png", ScriptedResponse::text(200, picture, "image/png"));
    backOffice.answer("GET", "/icons/cat-1.png", ScriptedResponse::text(404, "gone"));
    Json menu = store.menu();
    menu["categoryDetails"][0]["categoryIconUrl"] = (backOffice.baseUrl() + QStringLiteral("/icons/cat-0.png")).toStdString();
    menu["categoryDetails"][1]["categoryIconUrl"] = (backOffice.baseUrl() + QStringLiteral("/icons/cat-1.png")).toStdString();
    // Replaces the menu answer alone; the other answers stay as the sample store set them.
    backOffice.answer("GET", SampleStore::kMenu, BackOfficeStandIn::envelope(menu));
    const auto outcome = runFullSync();
    ASSERT_TRUE(outcome.ok) << outcome.failedStep.toStdString() << ": " << outcome.error.toStdString();

    const QString iconOf = QStringLiteral("SELECT categoryIconUrl FROM categoryTable WHERE uuid = ?");
    const QString stored = scalar(iconOf, {QStringLiteral("cat-0")}).toString();
    ASSERT_FALSE(stored.isEmpty());
    // The column must hold the path of a local file and no longer the address it was fetched from.
    EXPECT_FALSE(stored.startsWith(QLatin1String("http")));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << stored.toStdString();
    EXPECT_EQ(file.readAll(), picture);
    // Closed before the next sync, which has to delete this file; Windows refuses to delete a file
    // that is still held open this way.
    file.close();
    // An icon that cannot be fetched leaves its category without one.
    EXPECT_EQ(scalar(iconOf, {QStringLiteral("cat-1")}), DbValue(QString()));

    // The next menu has no icons: the category loses it and the old file is deleted.
    store.serve(backOffice);
    // The plain sample menu is back, so this sync has to clear the column and remove the file
    // whose path was remembered in stored.
    ASSERT_TRUE(runFullSync().ok);
    EXPECT_EQ(scalar(iconOf, {QStringLiteral("cat-0")}), DbValue(QString()));
    EXPECT_FALSE(QFileInfo::exists(stored));
}

TEST_F(DownSyncTest, AFailedWriteRollsBackEveryTable)
{
    ASSERT_TRUE(runFullSync().ok);
    const QString before = dumpTables();
    // The new price gives the sync something to write before it fails, so an unchanged dump means
    // the write was taken back.
    store.firstItemPrice = 99.0;
    store.serve(backOffice);
    // The last writer of the menu fails after the earlier ones have replaced their tables.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral(
                                   "CREATE TRIGGER failing_tax BEFORE INSERT ON taxDetails "
                                   "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END")))
                    .ok());
    const auto outcome = runFullSync();
    (void)QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TRIGGER failing_tax")));
    EXPECT_FALSE(outcome.ok);
    // The text raised by the trigger has to reach the outcome, so that a failed write can be told
    // from a failed download.
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("the disk said no"))) << outcome.error.toStdString();
    // RAISE(ABORT) undoes no more than the INSERT that met it. Tables replaced earlier in the same
    // sync return to their old content because the surrounding transaction is rolled back.
    EXPECT_EQ(dumpTables(), before);
}

TEST_F(DownSyncTest, AListItsTableRefusesIsDroppedOnItsOwnAndTheRestIsStored)
{
    ASSERT_TRUE(runFullSync().ok);
    const DbRows paymentTypes = rows(QStringLiteral("SELECT * FROM PaymentTypeTable ORDER BY rowid"));
    // With no payment types stored, the comparison at the end could not tell kept rows from lost
    // ones.
    ASSERT_FALSE(paymentTypes.empty());
    store.firstItemPrice = 99.0;
    store.serve(backOffice);
    // The payment types' writer fails after it has emptied its table.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral(
                                   "CREATE TRIGGER failing_payment_type BEFORE INSERT ON PaymentTypeTable "
                                   "BEGIN SELECT RAISE(ABORT, 'a payment type without a label'); END")))
                    .ok());
    tabrune::test::ReportCapture capture;
    const auto outcome = runFullSync();
    (void)QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TRIGGER failing_payment_type")));
    ASSERT_TRUE(outcome.ok) << outcome.failedStep.toStdString() << ": " << outcome.error.toStdString();
    // The items of the same sync were stored, so the refusal cost the payment types alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT maximumRetailPrice FROM itemTable WHERE uuid = 'item-0'")), DbValue(99.0));
    // The old rows are back although their table had already been emptied when the insert failed,
    // so the deletion is undone together with the insert.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM PaymentTypeTable ORDER BY rowid")), paymentTypes);
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return reportedUnder(capture, "MenuLocalStore.storePaymentTypeInLocalDB"); }));
}

}  // namespace

namespace {

using Json = nlohmann::ordered_json;

// The sample menu with one value changed at `path` (a JSON pointer).
Json menuWith(const SampleStore& store, const char* path, Json value)
{
    Json menu = store.menu();
    // Indexes in the pointer count from 0, so "/itemDetails/2/..." is the third item. A member
    // that does not exist is created instead of being reported, so a misspelt path would quietly
    // test nothing.
    menu[Json::json_pointer(path)] = std::move(value);
    return menu;
}

// The same for the restaurant detail. The value replaces the whole member: passing {"printCount":
// ...} for "/kotSetup" leaves an object with that one key.
Json detailWith(const SampleStore& store, const char* path, Json value)
{
    Json detail = store.restaurantDetail();
    detail[Json::json_pointer(path)] = std::move(value);
    return detail;
}

// Unlike FailureCase this holds a packet, not a finished response: the answer arrives complete and
// the fault lies in what it says. A null packet stands for a refusal by the back office.
struct LooseCase {
    const char* name;
    const char* method;
    const char* path;
    Json packet;
    const char* errorPart;  // a part of the failure text
};

TEST_F(DownSyncTest, AnswersThatCannotBeRightFailTheSyncAndKeepTheStoredStore)
{
    ASSERT_TRUE(runFullSync().ok);
    const QString before = dumpTables();
    // The empty-menu case below relies on this: its expected message is about keeping the menu
    // already on the till.
    ASSERT_EQ(rowCount(QStringLiteral("itemTable")), 6);

    // Numbers such as 1.0e308 still fit a double and parse without error, so a check of the range
    // has to refuse them. Negative values are covered too, such as the tax percentage of -5. The
    // four staff cases share one message, whether the list is refused, empty or of the wrong kind.
    const std::vector<LooseCase> cases = {
        {"menu without an item list", "GET", SampleStore::kMenu, Json::object(), "Menu"},
        {"menu with an item list of the wrong kind", "GET", SampleStore::kMenu, Json{{"itemDetails", "many"}}, "Menu"},
        {"an empty menu in place of the stored one", "GET", SampleStore::kMenu,
         menuWith(store, "/itemDetails", Json::array()), "menu on this till is kept"},
        {"a price of 1.0e308", "GET", SampleStore::kMenu, menuWith(store, "/itemDetails/2/availabilityPrices/DineIn", 1.0e308),
         "DineIn price"},
        {"a retail price of -1.0e308", "GET", SampleStore::kMenu, menuWith(store, "/itemDetails/0/maximumRetailPrice", -1.0e308),
         "maximum retail price"},
        {"an option price of 1.0e308", "GET", SampleStore::kMenu,
         menuWith(store, "/itemCustomizationDetails/0/customizationOptions/0/price", 1.0e308), "option"},
        {"a tax percentage of 1.0e40", "GET", SampleStore::kMenu, menuWith(store, "/taxDetails/0/taxPercentage", 1.0e40),
         "tax percentage"},
        {"an item tax percentage of -5", "GET", SampleStore::kMenu, menuWith(store, "/itemDetails/1/aggregateTaxPercentage", -5),
         "tax percentage"},
        {"restaurant detail {}", "GET", SampleStore::kRestaurantDetail, Json::object(), "Restaurant detail"},
        {"restaurant detail of the wrong types", "GET", SampleStore::kRestaurantDetail,
         Json{{"uuid", "rest-1"}, {"kot", "yes"}, {"restaurantTitle", 7}}, "Restaurant detail"},
        {"restaurant detail with a numeric uuid", "GET", SampleStore::kRestaurantDetail, Json{{"uuid", 5}},
         "Restaurant detail"},
        {"a tip percentage of 1e+40", "GET", SampleStore::kRestaurantDetail, detailWith(store, "/tipPercentage", 1e40),
         "tip percentage"},
        {"a day opening balance of 1e+40", "GET", SampleStore::kRestaurantDetail,
         detailWith(store, "/defaultDayOpeningBalance", 1e40), "day opening balance"},
        {"a kitchen ticket print count of 1e+40", "GET", SampleStore::kRestaurantDetail,
         detailWith(store, "/kotSetup", Json{{"printCount", 1e40}}), "print count"},
        {"an idle duration of 1e+40 seconds", "GET", SampleStore::kRestaurantDetail,
         detailWith(store, "/deviceIdleDurationSeconds", 1e40), "idle duration"},
        {"a round-off factor of 1e+308", "GET", SampleStore::kRestaurantDetail,
         detailWith(store, "/currencyDetail", Json{{"roundOffFactor", 1e308}}), "round-off factor"},
        {"staff list refused", "GET", SampleStore::kEmployees, Json(nullptr), "Restaurent Detail Not Found"},
        {"staff list empty", "GET", SampleStore::kEmployees, Json::array(), "Restaurent Detail Not Found"},
        {"staff list of numbers", "GET", SampleStore::kEmployees, Json::array({1, 2}), "Restaurent Detail Not Found"},
        {"staff of the wrong types", "GET", SampleStore::kEmployees, Json::array({Json{{"uuid", "e"}, {"firstName", 3}}}),
         "Restaurent Detail Not Found"},
    };
    for (const LooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the answer that the previous case replaced, so that each round has a single
        // fault.
        store.serve(backOffice);
        if (c.packet.is_null())
            backOffice.answer(c.method, c.path, BackOfficeStandIn::envelope(nullptr, 1, "No staff", 200));
        else
            backOffice.answer(c.method, c.path, BackOfficeStandIn::envelope(c.packet));
        const auto outcome = runFullSync();
        EXPECT_FALSE(outcome.ok);
        // Checking a part of the message ties the failure to the value under test; without it, a
        // sync that failed for another reason would pass.
        EXPECT_TRUE(outcome.error.contains(QString::fromLatin1(c.errorPart))) << outcome.error.toStdString();
        EXPECT_EQ(dumpTables(), before);
    }
}

TEST_F(DownSyncTest, AFreshTillRefusesAMenuWithoutItemsAndAnAbsurdPrice)
{
    // Here no menu is stored yet, so refusing {} cannot depend on there being one to protect.
    const std::vector<std::pair<const char*, Json>> menus = {
        {"{}", Json::object()},
        {"a price of 1.0e308", menuWith(store, "/itemDetails/0/availabilityPrices/TakeAway", 1.0e308)},
    };
    for (const auto& [name, menu] : menus) {
        SCOPED_TRACE(name);
        store.serve(backOffice);
        backOffice.answer("GET", SampleStore::kMenu, BackOfficeStandIn::envelope(menu));
        const auto outcome = runFullSync();
        EXPECT_FALSE(outcome.ok);
        // Items and taxes both come with the menu, so a refused menu must leave both tables empty
        // instead of storing the parts that were readable.
        EXPECT_EQ(rowCount(QStringLiteral("itemTable")), 0);
        EXPECT_EQ(rowCount(QStringLiteral("taxDetails")), 0);
    }
}

TEST_F(DownSyncTest, TheLanSecretGoesToTheSecureStoreAndNeverIntoTheStoredProfile)
{
    Json detail = store.restaurantDetail();
    // Added to the detail as the back office would send it; the sample detail without this key is
    // what the stored profile is compared with below.
    detail["tillSyncSecret"] = "lan-secret-1";
    backOffice.answer("GET", SampleStore::kRestaurantDetail, BackOfficeStandIn::envelope(detail));
    ASSERT_TRUE(runFullSync().ok);
    // The secret has to arrive in two places, in the running session and in the store that
    // outlasts it.
    EXPECT_EQ(Session::instance().tillSyncSecret, QStringLiteral("lan-secret-1"));
    const auto stored = QCoro::waitFor(SharedPref::getSharedData(SharedPref::tillSyncSecret()));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value, QStringLiteral("lan-secret-1"));
    // The dump is searched as text, so the secret would be found in any column of any dumped
    // table, not just in the profile.
    EXPECT_FALSE(dumpTables().contains(QStringLiteral("lan-secret-1")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT jsonRestaurentData FROM restaurent_Detail")).toString(),
              QString::fromStdString(store.restaurantDetail().dump()));

    // A detail without the key keeps the secret; one whose secret is no text fails the sync.
    store.serve(backOffice);
    // An absent key means no change, so it must not be taken as an empty secret.
    ASSERT_TRUE(runFullSync().ok);
    EXPECT_EQ(Session::instance().tillSyncSecret, QStringLiteral("lan-secret-1"));
    detail["tillSyncSecret"] = 42;
    backOffice.answer("GET", SampleStore::kRestaurantDetail, BackOfficeStandIn::envelope(detail));
    // The number 42 is refused instead of being turned into text, and the secret in use is still
    // the first one.
    EXPECT_FALSE(runFullSync().ok);
    EXPECT_EQ(Session::instance().tillSyncSecret, QStringLiteral("lan-secret-1"));
}

TEST_F(DownSyncTest, AStoredProfileFetchesTheBillLogoAgainAndAFailedSyncDoesNot)
{
    // Declared before link, so it is destroyed after it; the callback holds a reference to this
    // vector.
    std::vector<Json> refreshedFrom;
    AuthApiService::Neighbours binding;
    // Stands in for fetching the logo and records the detail it is given, so the test can see how
    // often it is called and with what.
    binding.refreshBillLogo = [&refreshedFrom](const Json& detail) { refreshedFrom.push_back(detail); };
    AuthApiService::Link link(std::move(binding));

    Json detail = store.restaurantDetail();
    // The blanks around the address belong to the test: the detail handed on is compared whole, so
    // they must still be there.
    detail["printerSetup"]["restaurantLogo"] = " http://127.0.0.1:1/logo.png ";
    detail["tillSyncSecret"] = "lan-secret-2";
    backOffice.answer("GET", SampleStore::kRestaurantDetail, BackOfficeStandIn::envelope(detail));
    ASSERT_TRUE(runFullSync().ok);
    // One stored profile leads to exactly one refresh.
    ASSERT_EQ(refreshedFrom.size(), 1u);
    detail.erase("tillSyncSecret");
    EXPECT_EQ(refreshedFrom.front(), detail) << "the profile as stored, without the LAN secret";

    // A sync that fails after the profile's download stores nothing and fetches no logo.
    backOffice.answer("GET", SampleStore::kMenu, ScriptedResponse::closed());
    EXPECT_FALSE(runFullSync().ok);
    // Still the one call from the first sync. The restaurant detail was served well again, so it
    // is the failure of the menu that holds the refresh back.
    EXPECT_EQ(refreshedFrom.size(), 1u);
}

TEST_F(DownSyncTest, TheStaffCacheHoldsTheListAsTheEmployeeRecordWritesIt)
{
    Json staff = Json::array();
    // Has a null list of rights and a key the employee record does not know; the checks below
    // expect different treatment for each.
    staff.push_back({{"uuid", "E1"}, {"firstName", "Ana"}, {"lockCode", "0cc175b9c0f1b6a831c399e269772661"},
                     {"drawerAccess", nullptr}, {"pinHint", "kept out"}});
    // Leaves out the rights altogether, to be told apart from the null above.
    staff.push_back({{"uuid", "E2"}, {"lastName", "Berg"}});
    // Mixes a text and a number in the list of rights; both have to come back with their types
    // unchanged.
    staff.push_back({{"uuid", "E3"}, {"drawerAccess", Json::array({"refund", 7})}});
    backOffice.answer("GET", SampleStore::kEmployees, BackOfficeStandIn::envelope(staff));
    ASSERT_TRUE(runFullSync().ok);

    const QString stored = scalar(QStringLiteral("SELECT jsonTableData FROM restaurent_List")).toString();
    const Json cached = Json::parse(stored.toStdString());
    ASSERT_EQ(cached.size(), 3u);
    EXPECT_FALSE(cached[0].contains("pinHint")) << "keys the record does not know are not kept";
    EXPECT_EQ(cached[0]["drawerAccess"], Json::array()) << "a null list of rights is kept as no rights";
    EXPECT_FALSE(cached[1].contains("drawerAccess")) << "an absent list of rights stays absent";
    // A missing username is written out as null, whereas missing rights are left out, so the two
    // fields follow different rules.
    EXPECT_TRUE(cached[1].contains("username") && cached[1]["username"].is_null());
    EXPECT_EQ(cached[2]["drawerAccess"], Json::array({"refund", 7}));
    const auto employees = records::staff::employeeListFromJson(stored.toUtf8());
    ASSERT_EQ(employees.size(), 3);
    // Reading the cached text into records and writing it again gives the same text, so nothing is
    // lost or reordered between the cache and the record.
    EXPECT_EQ(QString::fromUtf8(records::staff::employeeListToJson(employees)), stored);
}

}  // namespace
