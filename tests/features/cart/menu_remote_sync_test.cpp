/*
 * Runs the master-data downloads against the scripted back office and checks what reaches the
 * local tables. A download hands back either records or a tag and a message, and leaves the
 * writing to others: syncMasterData gathers nine results and passes them to the MenuLocalStore
 * writers in one transaction, provided that all nine succeeded. Failures are therefore judged by
 * comparing snapshots from before and after. Live orders take another path, from the download to a
 * ServerOrderStore, which is replaced here by one that records its calls. Answers have to be
 * scripted before the download that needs them starts.
 */
#include "features/cart/menu_remote_sync.h"

#include "data/repositories/db_jobs.h"
#include "data/repositories/master_data_store.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/server_order_store.h"
#include "features/cart/menu_fixture.h"

namespace tabrune::test {
namespace {

using data::MenuLocalStore;

// Every list of the master data, downloaded; written only when all arrived.
struct MasterDownloads {
    ListDownloadResult<records::menu::MenuStructure> courses;
    ListDownloadResult<records::CouponDetails> coupons;
    ListDownloadResult<records::customer::CustomerModel> customers;
    ListDownloadResult<records::customer::AddressModel> addresses;
    ListDownloadResult<records::payment::PaymentTypeModel> paymentTypes;
    ListDownloadResult<records::catalog::SurchargeModel> surcharges;
    ListDownloadResult<records::catalog::DietaryModel> dietary;
    ListDownloadResult<records::catalog::ComplementaryHead> heads;
    ListDownloadResult<records::print::PrinterModel> printers;

    // The gate in front of the writers, which dereference each `value` without a further check. A
    // list added to this struct has to be added here too, or a failed download would reach the
    // transaction.
    bool allOk() const
    {
        return courses.ok() && coupons.ok() && customers.ok() && addresses.ok() && paymentTypes.ok() &&
               surcharges.ok() && dietary.ok() && heads.ok() && printers.ok();
    }
};

// The data sync's two phases for these lists: download and read everything, then one
// transaction with every writer. True when the new data was stored.
bool syncMasterData()
{
    // The downloads run one after another, and a failure does not cut the sequence short: all nine
    // routes are called in every sync, and the decision falls afterwards.
    MasterDownloads d;
    d.courses = QCoro::waitFor(MenuRemoteSync::getAndStoreMenuStructure(nullptr));
    d.coupons = QCoro::waitFor(MenuRemoteSync::getAndStoreCoupons(nullptr));
    d.customers = QCoro::waitFor(MenuRemoteSync::getAndStoreCustomer(nullptr));
    d.addresses = QCoro::waitFor(MenuRemoteSync::getAndStoreAddress(nullptr));
    d.paymentTypes = QCoro::waitFor(MenuRemoteSync::getPaymentList(nullptr));
    d.surcharges = QCoro::waitFor(MenuRemoteSync::getSurchargeList(nullptr));
    d.dietary = QCoro::waitFor(MenuRemoteSync::getAndStoreDietary(nullptr));
    d.heads = QCoro::waitFor(MenuRemoteSync::getAndStoreComplementaryHead(nullptr));
    d.printers = QCoro::waitFor(MenuRemoteSync::getPrinterDetails(nullptr));
    if (!d.allOk())
        return false;
    // The lambda holds `d` by reference. That works because waitFor does not return before the
    // transaction has finished, so `d` outlives the job.
    auto job = [&d](SqliteConnection& c) -> DbStatus {
        // The elements of a braced list are evaluated from left to right, so the writers run in
        // the order given. All of them have run by the time the loop looks at the results and
        // hands the first failure to the transaction.
        const std::vector<DbStatus> steps = {
            MenuLocalStore::replaceMenuStructure(c, *d.courses.value),
            MenuLocalStore::storeCouponsInLocalDB(c, *d.coupons.value),
            MenuLocalStore::storeCustomerInLocalDB(c, *d.customers.value),
            MenuLocalStore::storeCustomerAddressInLocalDB(c, *d.addresses.value),
            MenuLocalStore::storePaymentTypeInLocalDB(c, *d.paymentTypes.value),
            MenuLocalStore::storeSurchargeTypeInLocalDB(c, *d.surcharges.value),
            MenuLocalStore::storeDietaryInLocalDB(c, *d.dietary.value),
            MenuLocalStore::storeHeaderInLocalDB(c, *d.heads.value),
            MenuLocalStore::storePrinterInLocalDB(c, *d.printers.value),
        };
        for (const DbStatus& step : steps)
            if (!step)
                return step;
        return DbStatus::success();
    };
    const DbStatus stored = QCoro::waitFor(data::runTransaction(DatabaseHelper::instance(), job));
    return stored.ok();
}

class MenuRemoteSyncTest : public MenuFixture {};

TEST_F(MenuRemoteSyncTest, AFirstSyncFillsEveryTableAndASecondSyncUpdatesAChangedValue)
{
    serve(sampleMasterData(10));
    ASSERT_TRUE(syncMasterData());

    // COUNT(*) gives one row even for an empty table, so front() is valid. The table name is put
    // into the SQL text because a name cannot be a bound argument.
    auto count = [&](const char* table) {
        return rows(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))).front().value("n").toInt();
    };
    EXPECT_EQ(count("MenuStructure"), 2);
    EXPECT_EQ(count("couponTable"), 1);
    EXPECT_EQ(count("CustomerDetails"), 2);
    EXPECT_EQ(count("CustomerAddress"), 1);
    EXPECT_EQ(count("PaymentTypeTable"), 2);
    EXPECT_EQ(count("SurchargeTable"), 1);
    EXPECT_EQ(count("dietaryTable"), 1);
    EXPECT_EQ(count("complementaryHead"), 1);
    EXPECT_EQ(count("PrinterTable"), 2);
    // The back office sends the default flag as a JSON true; the table holds it as 1.
    const DbRow kitchen = rows(QStringLiteral("SELECT * FROM PrinterTable WHERE id = 'p1'")).front();
    EXPECT_EQ(kitchen.value("defaultPrinter"), DbValue(1));
    EXPECT_EQ(kitchen.value("ipAddress"), DbValue("10.0.0.7"));
    EXPECT_EQ(rows(QStringLiteral("SELECT discountValue FROM couponTable")).front().value("discountValue"), DbValue(10.0));

    // The customers came from the back office: a second sync replaces them, it does not add.
    serve(sampleMasterData(12.75));
    ASSERT_TRUE(syncMasterData());
    // The coupon is the one value that differs between the two syncs, and its fraction would also
    // show a value cut to a whole number on the way.
    EXPECT_EQ(rows(QStringLiteral("SELECT discountValue FROM couponTable")).front().value("discountValue"), DbValue(12.75));
    EXPECT_EQ(count("CustomerDetails"), 2);
    EXPECT_EQ(count("CustomerAddress"), 1);
}

// Each failure of one step in turn: nothing of the sync is written, the earlier data stays
// byte-identical, and the failure is reported under the step's tag.
TEST_F(MenuRemoteSyncTest, ASyncThatFailsAtAnyStepLeavesThePreviousDataByteIdentical)
{
    serve(sampleMasterData(10));
    ASSERT_TRUE(syncMasterData());
    // A customer that exists on this till alone, with no back-office id. It is added before the
    // snapshot so that it belongs to the data a failed sync has to keep.
    insert(QStringLiteral("CustomerDetails"), DbValues({{"customerId", ""}, {"customerUUId", "local-new"},
                                                         {"isdCode", "+44"}, {"mobile", "7700900999"}}));
    insert(QStringLiteral("OrderTable"), DbValues({{"orderId", "o-1"}, {"customerUuid", "bo-ann"}}));
    const QString before = snapshot();

    struct Fault {
        const char* name;
        ScriptedResponse response;
    };
    // The faults strike at different depths: the HTTP status, the type of the packet, the type of
    // an element, the type of its fields, and a body that ends before its brackets close. The
    // refusal arrives with status 200, so only its error code, 1, gives it away. The misshapen
    // element has a number in several field names at once, which makes the same fault usable for
    // all nine routes.
    const std::vector<Fault> faults = {
        {"server error", BackOfficeStandIn::serverError(500, "Internal error")},
        {"not a list", BackOfficeStandIn::envelope(Json::object({{"items", Json::array()}}))},
        {"element not an object", BackOfficeStandIn::envelope(Json::array({1, 2}))},
        {"element of the wrong shape", BackOfficeStandIn::envelope(Json::array({Json::object({{"uuid", 7}, {"id", 7},
                                                                                               {"key", 7}, {"title", 7},
                                                                                               {"name", 7}})}))},
        {"truncated body", ScriptedResponse::json(200, R"({"errorCode": 0, "responsePacket": [{"uuid": "x")")},
        {"refused", BackOfficeStandIn::envelope(Json(), 1, "Not allowed", 200)},
    };
    // The stored coupon value is 10 and this data carries 99, so a failed sync that wrote the
    // coupons would change the snapshot.
    const Json changed = sampleMasterData(99);
    // Nine routes times six faults, less the one pair that is skipped, make 53 syncs. The tables
    // are not refilled in between: every round is held against the same snapshot, so a stray write
    // would also show in the rounds after it.
    for (const MasterDataRoute& failing : masterDataRoutes()) {
        for (const Fault& fault : faults) {
            // The course list leaves out elements that are not objects and keeps the others.
            if (QByteArray(failing.step) == "courses" && QByteArray(fault.name) == "element not an object")
                continue;
            // Serving everything again removes the fault of the previous round; only then is one
            // route broken. The two calls cannot change places.
            serve(changed);
            backOffice.answer(failing.method, failing.path, fault.response);
            // Reports add up over the rounds, so a new one is recognised by the growing count.
            const int reportsBefore = static_cast<int>(reports().size());
            EXPECT_FALSE(syncMasterData()) << failing.step << " / " << fault.name;
            EXPECT_EQ(snapshot(), before) << failing.step << " / " << fault.name;
            EXPECT_TRUE(waitUntil([&] { return static_cast<int>(reports().size()) > reportsBefore; }))
                << failing.step << " / " << fault.name;
        }
    }
}

TEST_F(MenuRemoteSyncTest, ABackOfficeThatNeverAnswersFailsTheStepAfterTheClientsTimeOuts)
{
    serve(sampleMasterData(10));
    ASSERT_TRUE(syncMasterData());
    const QString before = snapshot();
    serve(sampleMasterData(99));
    backOffice.answer("GET", "/pos/v1/restaurant-employee/printer-list", ScriptedResponse::stalled());

    const QByteArray printerList = "/pos/v1/restaurant-employee/printer-list";
    // The sync above has already asked for this list once, so the attempts are counted from here
    // and not from zero.
    const int sent = backOffice.count("GET", printerList);
    // Started without waiting, because the test itself has to move the clock while the download is
    // under way.
    auto printers = start(MenuRemoteSync::getPrinterDetails(nullptr));
    // Each of the three attempts arrives, times out after 15 s and waits its back-off (under 2 s).
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The clock moves only after the request has arrived; moved earlier, the time would pass
        // before this attempt's time-out had begun. The 17 s cover the 15 s time-out and the
        // back-off of less than 2 s, which brings on the next attempt.
        ASSERT_TRUE(waitUntil([&] { return backOffice.count("GET", printerList) == sent + attempt; })) << attempt;
        clock.advance(17000);
    }
    // The result may be read only once the task is done, which is after the third attempt has been
    // given up.
    ASSERT_TRUE(waitUntil([&] { return printers.done(); }));
    EXPECT_FALSE(printers.result().ok());
    EXPECT_EQ(printers.result().tag, "MenuRemoteSync.getPrinterDetails");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MenuRemoteSyncTest, AFailureNamesTheOperationAndTheElementButNeverItsContent)
{
    // The second customer's mobile is a number where text is expected. Elements are counted from
    // 0, so the message has to begin with "element 1", and it must not quote the phone number it
    // stumbled over.
    backOffice.answer("POST", "/pos/v1/restaurant-employee/get-customer-list",
                      BackOfficeStandIn::envelope(Json::parse(R"([{"uuid": "a", "mobile": "7700900123"},
                                                                  {"uuid": "b", "mobile": 7700900456}])")));
    const auto customers = QCoro::waitFor(MenuRemoteSync::getAndStoreCustomer(nullptr));
    ASSERT_FALSE(customers.ok());
    EXPECT_EQ(customers.tag, "MenuRemoteSync.getAndStoreCustomer");
    EXPECT_TRUE(customers.message.startsWith("element 1")) << customers.message.toStdString();
    EXPECT_FALSE(customers.message.contains("7700900456"));
    EXPECT_TRUE(waitUntil([&] { return reportedTags().contains("MenuRemoteSync.getAndStoreCustomer"); }));
}

TEST_F(MenuRemoteSyncTest, ListsAboveFiftyElementsAreReadOffTheUiThreadIntoTheSameRecords)
{
    // 50 is the last size that stays on the calling thread, 51 the first that does not, and 2000
    // is a long list. The results must not differ between the two ways.
    for (int size : {50, 51, 2000}) {
        Json list = Json::array();
        // Numbered keys make a lost, doubled or reordered element visible: with 51 elements the
        // last key has to be k50.
        for (int i = 0; i < size; ++i)
            list.push_back({{"key", "k" + std::to_string(i)}, {"value", "v"}, {"label", "l"}});
        backOffice.answer("GET", "/pos/v1/restaurant-employee/get-dietary-tag-list", BackOfficeStandIn::envelope(list));
        const auto tags = QCoro::waitFor(MenuRemoteSync::getAndStoreDietary(nullptr));
        ASSERT_TRUE(tags.ok()) << size;
        ASSERT_EQ(tags.value->size(), static_cast<size_t>(size));
        EXPECT_EQ(tags.value->back().key, QStringLiteral("k%1").arg(size - 1));
        // Each record is turned back into JSON and held against the element that was served, so a
        // dropped field shows as well. The assertion is fatal, so a broken reader gives one
        // message and not 2000.
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(tags.value->at(static_cast<size_t>(i)).toJson(), list[static_cast<size_t>(i)]) << size;
    }
}

TEST_F(MenuRemoteSyncTest, TheCourseListSkipsElementsThatAreNotObjectsButRefusesAnAnswerThatIsNotAList)
{
    const QByteArray path = "/pos/v1/restaurant-employee/menu-structure";
    // Four elements, of which the 3 and the "x" are left out, so two courses remain and the
    // download still succeeds.
    backOffice.answer("GET", path, BackOfficeStandIn::envelope(Json::parse(R"([{"uuid": "a"}, 3, "x", {"uuid": "b"}])")));
    const auto courses = QCoro::waitFor(MenuRemoteSync::getAndStoreMenuStructure(nullptr));
    ASSERT_TRUE(courses.ok());
    EXPECT_EQ(courses.value->size(), 2u);

    // The leniency covers single elements, not the packet: an object in place of the list is a
    // failure, even an empty one.
    backOffice.answer("GET", path, BackOfficeStandIn::envelope(Json::object()));
    EXPECT_FALSE(QCoro::waitFor(MenuRemoteSync::getAndStoreMenuStructure(nullptr)).ok());
}

TEST_F(MenuRemoteSyncTest, TheMenuBuilderAnswersItsRawListAnEmptyListOrAFailure)
{
    const QByteArray path = "/pos/v1/restaurant-employee/get-menu-builder/PosApp/All";
    struct Case {
        const char* name;
        ScriptedResponse answer;
        bool ok;
        Json expected;
    };
    // A missing packet and an empty list give the same successful answer, an empty array, so a
    // caller cannot tell them apart. An empty object is a failure all the same.
    const std::vector<Case> cases = {
        {"a list", BackOfficeStandIn::envelope(Json::parse(R"([{"parentCategory": "p"}])")), true,
         Json::parse(R"([{"parentCategory": "p"}])")},
        {"an empty list", BackOfficeStandIn::envelope(Json::array()), true, Json::array()},
        {"no data", BackOfficeStandIn::envelope(Json()), true, Json::array()},
        {"a server error", BackOfficeStandIn::serverError(500, "down"), false, Json()},
        {"an object", BackOfficeStandIn::envelope(Json::object()), false, Json()},
    };
    for (const Case& c : cases) {
        backOffice.answer("GET", path, c.answer);
        const auto builder = QCoro::waitFor(MenuRemoteSync::getMenuBuilder(nullptr));
        EXPECT_EQ(builder.ok(), c.ok) << c.name;
        // Both conditions are needed: if a call fails against expectation, the check above has
        // recorded it and the test goes on, and then there is no value to dereference.
        if (c.ok && builder.ok()) {
            EXPECT_EQ(*builder.value, c.expected) << c.name;
        } else if (!c.ok) {
            EXPECT_EQ(builder.tag, "MenuRemoteSync.getMenuBuilder") << c.name;
        }
    }
}

TEST_F(MenuRemoteSyncTest, TheLogsOfTheCustomerDownloadsHoldNoPersonalData)
{
    serve(sampleMasterData());
    // Capturing starts before the first download. The full sync is run as well, so that the log
    // lines of the writers are searched along with those of the downloads.
    LogCapture log;
    ASSERT_TRUE(QCoro::waitFor(MenuRemoteSync::getAndStoreCustomer(nullptr)).ok());
    ASSERT_TRUE(QCoro::waitFor(MenuRemoteSync::getAndStoreAddress(nullptr)).ok());
    ASSERT_TRUE(syncMasterData());
    const QString logged = log.all();
    EXPECT_TRUE(logged.contains("DOWN-SYNC")) << logged.toStdString();  // the flow did log
    // These texts come from sampleMasterData. If the sample changes without this list, the search
    // finds nothing and the test passes without proving anything.
    for (const char* personal : {"7700900123", "Annabel", "Quibbleworth", "annabel.quibbleworth", "Zanzibar", "LS1 4AP"})
        EXPECT_FALSE(logged.contains(QLatin1String(personal))) << personal << "\n" << logged.toStdString();
}

// The order store of the order down-sync, recording what it was asked to do.
class RecordingOrderStore : public ServerOrderStore {
public:
    // This store claims to hold no orders and no unsent work, so it gives the sync no reason to
    // hold back an id from the list.
    QCoro::Task<QSet<QString>> localBackendOrderIds() override { co_return QSet<QString>{}; }
    QCoro::Task<QStringList> withUnsentWork(QStringList) override { co_return QStringList{}; }
    QCoro::Task<> noteRemoteClose(QList<QPair<QString, QString>>) override { co_return; }
    QCoro::Task<> deleteOrders(QStringList) override { co_return; }
    QCoro::Task<QSet<QString>> localOrdersWithoutBackendId() override { co_return QSet<QString>{}; }
    QCoro::Task<std::optional<qint64>> earliestCreatedWithoutBackendId() override { co_return std::nullopt; }
    QCoro::Task<QStringList> closeByLocalIds(QList<QPair<QString, QString>>) override { co_return QStringList{}; }
    // Notes the arguments and reports success without downloading. `asked` gets one entry per call
    // in call order, so its size also tells whether the store was called at all.
    QCoro::Task<bool> downloadAndStore(QStringList ids, nlohmann::ordered_json body, qint64 startMs) override
    {
        asked.push_back({ids, body, startMs});
        co_return true;
    }
    QCoro::Task<> refreshAfterSync() override { co_return; }

    struct Ask {
        QStringList ids;
        nlohmann::ordered_json body;
        qint64 startMs;
    };
    std::vector<Ask> asked;
};

TEST_F(MenuRemoteSyncTest, LiveOrdersGoToTheOrderStoreOrMoveTheCutOffWhenThereAreNone)
{
    OrderDownSyncQueue downloads;  // the realtime events' queue, linked as the till links it
    // Declared after the queue, so it is destroyed first, while the queue it points to still
    // exists.
    const OrderDownSyncQueue::Link downloadsLink(&downloads);
    const QByteArray path = "/pos/v1/restaurant-employee/get-restaurant-live-order-list";
    auto store = std::make_shared<RecordingOrderStore>();
    // Reads the stored cut-off afresh at each call, so it can be used after every step.
    auto cutOff = [] { return QCoro::waitFor(SharedPref::getSharedData(SharedPref::lastOrderDownSyncTimestamp())).value; };

    // One id is text and the other a number. Both have to reach the store as text, in the id list
    // as well as in the request body.
    backOffice.answer("GET", path, BackOfficeStandIn::envelope(Json::parse(R"(["srv-o1", 42])")));
    // Taken from the test clock once and used twice: as the start time the store is given, and as
    // the base of the cut-off below.
    const qint64 now = clock.nowMs();
    EXPECT_TRUE(QCoro::waitFor(MenuRemoteSync::getAndStoreOrder(nullptr, store)));
    ASSERT_EQ(store->asked.size(), 1u);
    EXPECT_EQ(store->asked[0].ids, QStringList({"srv-o1", "42"}));
    EXPECT_EQ(store->asked[0].body, Json::parse(R"({"orderIds": ["srv-o1", "42"]})"));
    EXPECT_EQ(store->asked[0].startMs, now);

    // With no live orders there is nothing to fetch, and the cut-off moves to one minute before
    // the current time: a clock at 1'000'000 ms would store "940000".
    backOffice.answer("GET", path, BackOfficeStandIn::envelope(Json::array()));
    EXPECT_TRUE(QCoro::waitFor(MenuRemoteSync::getAndStoreOrder(nullptr, store)));
    EXPECT_EQ(cutOff(), QString::number(now - 60'000));

    backOffice.answer("GET", path, BackOfficeStandIn::serverError(500, "down"));
    // A recognisable value is written before the failing call, so that any change of the cut-off
    // would show.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("5")));
    EXPECT_FALSE(QCoro::waitFor(MenuRemoteSync::getAndStoreOrder(nullptr, store)));
    EXPECT_EQ(cutOff(), "5");
    // Still the one call from the first step: neither the empty list nor the server error has
    // reached the store.
    EXPECT_EQ(store->asked.size(), 1u);
}

}  // namespace
}  // namespace tabrune::test
