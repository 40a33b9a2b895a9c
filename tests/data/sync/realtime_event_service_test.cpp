#include "data/data_fixture.h"

#include "core/navigation/navigator.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/realtime_event_service.h"
#include "support/log_capture.h"

#include <QUrl>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

QByteArray pathOf(const QString& url) { return QUrl(url).path(QUrl::FullyEncoded).toUtf8(); }

// The order store as the down-sync sees it, recording what it was asked.
class FakeOrderStore final : public ServerOrderStore {
public:
    // Back-office ids of the orders this till holds. Deleting takes an id out again, so a test can
    // also check which orders stayed.
    QSet<QString> local;
    QStringList unsent;
    QStringList deleted;
    QList<QPair<QString, QString>> notedClosed;
    QList<QStringList> downloads;
    QList<Json> downloadBodies;
    // Goes up when a sync has done its deletes and downloads, so waiting for it to reach 1 makes
    // the other records ready to compare.
    int refreshes = 0;

    QCoro::Task<QSet<QString>> localBackendOrderIds() override
    {
        const QSet<QString> copy = local;  // GCC 12 moves from a member named in co_return
        co_return copy;
    }
    QCoro::Task<QStringList> withUnsentWork(QStringList ids) override
    {
        QStringList out;
        // Goes through the ids asked for, not the unsent list, so the answer keeps the caller's
        // order and never names an order that was not asked about.
        for (const QString& id : ids)
            if (unsent.contains(id))
                out << id;
        co_return out;
    }
    QCoro::Task<> noteRemoteClose(QList<QPair<QString, QString>> entries) override
    {
        notedClosed << entries;
        co_return;
    }
    QCoro::Task<> deleteOrders(QStringList ids) override
    {
        deleted << ids;
        for (const QString& id : ids)
            local.remove(id);
        co_return;
    }
    // These three answer "nothing there", so the tests here leave the handling of orders without a
    // back-office id with no work.
    QCoro::Task<QSet<QString>> localOrdersWithoutBackendId() override { co_return QSet<QString>{}; }
    QCoro::Task<std::optional<qint64>> earliestCreatedWithoutBackendId() override { co_return std::nullopt; }
    QCoro::Task<QStringList> closeByLocalIds(QList<QPair<QString, QString>>) override { co_return QStringList{}; }
    // Records the request and reports success but does not add the ids to local: a later sync in
    // the same test still sees them as missing here.
    QCoro::Task<bool> downloadAndStore(QStringList ids, Json body, qint64) override
    {
        downloads << ids;
        downloadBodies << body;
        co_return true;
    }
    QCoro::Task<> refreshAfterSync() override
    {
        ++refreshes;
        co_return;
    }
};

// Gives each test its own service, store and link. A test that changes a callback has to call
// relink() afterwards, because the link was built with the callbacks as they stood before.
class Realtime : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        service().resetForTests();
        store = std::make_shared<FakeOrderStore>();
        neighbours.orderStore = store;
        neighbours.hasNavigationContext = [] { return true; };
        neighbours.accountEvent = [this](const AccountEventMessage& m) { accountRuns << m.accountId; };
        // The run is noted at its start and then takes 100 ms of the clock. Until the clock has
        // moved that far, the queue stays busy and the next replacement cannot begin.
        neighbours.forceOrderReplace = [this](QString id) -> QCoro::Task<bool> {
            forceRuns << id;
            co_await Clock::instance().delay(100);
            co_return true;
        };
        relink();
        // Both default answers are valid but empty, so a sync that a test does not care about goes
        // through and changes nothing. Tests that need more replace them.
        backOffice.answer("POST", pathOf(AppUrl::getLiveOrderStatusMap()), test::BackOfficeStandIn::envelope(Json::object()));
        backOffice.answer("GET", pathOf(AppUrl::getLiveOrder()), test::BackOfficeStandIn::envelope(Json::array()));
        AppErrors::resetForTests();
    }
    void TearDown() override
    {
        // The service is reset while its link is still there; then the link goes, and the base
        // fixture last.
        service().resetForTests();
        link.reset();
        DataFixture::TearDown();
    }

    RealtimeEventService& service() { return events; }
    RealtimeEventService events;  // the till's realtime events, as the start builds them
    // What the events ask of the till, as the start gives it: a link built with `neighbours`.
    void relink()
    {
        link.reset();
        link.emplace(neighbours);
    }
    RealtimeEventService::Neighbours neighbours;
    std::optional<RealtimeEventService::Link> link;
    // Each bulk sync asks for the map once, so in these tests the count of requests is the count
    // of syncs that have begun.
    int statusMapCalls() { return backOffice.count("POST", pathOf(AppUrl::getLiveOrderStatusMap())); }
    QList<test::RecordedRequest> statusMapRequests()
    {
        return backOffice.server().requestsTo("POST", pathOf(AppUrl::getLiveOrderStatusMap()));
    }
    // Both halves are needed: a running job with nobody behind it has a waiting count of 0 and is
    // still work in progress.
    bool queueIdle() { return !events.orderDownloads().running() && events.orderDownloads().waiting() == 0; }

    std::shared_ptr<FakeOrderStore> store;
    QStringList accountRuns;
    QStringList forceRuns;
};

// updatedAt is fixed, so two calls with the same id and status give the same event, and one
// changed argument is enough to make it another.
Json accountEvent(const char* id, const char* status = "Active")
{
    return Json{{"message", "AccountEvent"}, {"accountId", id}, {"updatedAt", 5}, {"accountStatus", status}};
}

}  // namespace

TEST_F(Realtime, PollsAtStartAndEvery30SecondsWithTheCutOffAsANumber)
{
    signInFully();
    service().startListening(QStringLiteral("rest-1"));
    // The request is counted when it arrives, before its answer has been handled. Waiting for the
    // idle queue as well lets the sync finish before the next step.
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 1 && queueIdle(); }));
    EXPECT_EQ(statusMapRequests()[0].body, QByteArray(R"({"lastDownSyncTimeStamp":0})"));

    // Stored as text, but it has to go out as a bare number without quotes, as the body compared
    // below shows.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("1699999940000")));
    // One millisecond short of the period, so the next step of 1 proves that the poll comes at
    // 30000 and not before.
    clock.advance(29999);
    // A poll queues its job on the timer's call: the queue would not be idle now.
    EXPECT_TRUE(queueIdle());
    EXPECT_EQ(statusMapCalls(), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 2 && queueIdle(); }));
    EXPECT_EQ(statusMapRequests()[1].body, QByteArray(R"({"lastDownSyncTimeStamp":1699999940000})"));
    clock.advance(30000);
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 3 && queueIdle(); }));

    service().stopListening();
    // Two whole periods pass after the stop. A timer left running would have queued a sync and
    // raised the count above 3.
    clock.advance(60000);
    EXPECT_TRUE(queueIdle());
    EXPECT_EQ(statusMapCalls(), 3);
    EXPECT_FALSE(service().backgroundChannelOpen());
}

TEST_F(Realtime, PollsWhileABulkSyncStillWaitsQueueNoMoreOfThem)
{
    signInFully();
    // A download in front holds the queue for a minute, as a slow back office does.
    auto holding = events.orderDownloads().run(QStringLiteral("slow download"),
                                               []() -> QCoro::Task<> { co_await Clock::instance().delay(60000); });
    // Five polls while the queue is held leave one waiting sync, not five. A sync that has not
    // begun yet will fetch the newest state anyway, so more of them would add nothing.
    for (int poll = 0; poll < 5; ++poll)
        service().enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    EXPECT_EQ(events.orderDownloads().waiting(), 1);
    clock.advance(60000);
    ASSERT_TRUE(test::waitUntil([&] { return queueIdle(); }));
    EXPECT_EQ(statusMapCalls(), 1);
    // Once it has begun, the next poll queues the next one.
    service().enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 2 && queueIdle(); }));
    // A queue cleared with one waiting (a logout) takes the next poll's.
    auto holdingAgain = events.orderDownloads().run(QStringLiteral("slow download"),
                                                    []() -> QCoro::Task<> { co_await Clock::instance().delay(60000); });
    service().enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    // The stop empties the queue, waiting sync included. If the service still took that sync for
    // queued, the next call would be swallowed and the count would stay at 2.
    service().stopListening();
    service().enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    clock.advance(60000);
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 3 && queueIdle(); }));
    // So does a queue cleared by anyone else who holds it.
    auto holdingOnceMore = events.orderDownloads().run(QStringLiteral("slow download"),
                                                       []() -> QCoro::Task<> { co_await Clock::instance().delay(60000); });
    service().enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    // Here the queue is cleared directly and not through the service, which must still notice that
    // its waiting sync is gone and accept a new one.
    events.orderDownloads().clear();
    service().enqueueOrderBulkSync(QStringLiteral("desktop-poll"));
    clock.advance(60000);
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 4 && queueIdle(); }));
}

TEST_F(Realtime, ClosedOrdersAreDeletedAndActiveOrMissingOnesDownloaded)
{
    signInFully();
    store->local = {QStringLiteral("A"), QStringLiteral("C")};
    // A is held here and closed, so it is deleted. B is active and not held here, so it is
    // downloaded.
    backOffice.answer("POST", pathOf(AppUrl::getLiveOrderStatusMap()),
                      test::BackOfficeStandIn::envelope(Json{{"A", "CancelByCustomer"}, {"B", "Preparing"}}));
    // The blank and the null entry are dropped, and " D " is trimmed and merges with "D". C is
    // live but already held, which leaves B and D to download.
    backOffice.answer("GET", pathOf(AppUrl::getLiveOrder()),
                      test::BackOfficeStandIn::envelope(Json::array({"B", "  ", "C", "D", nullptr, " D "})));
    service().enqueueOrderBulkSync(QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return store->refreshes == 1; }));
    EXPECT_EQ(store->deleted, QStringList{"A"});
    ASSERT_EQ(store->notedClosed.size(), 1);
    EXPECT_EQ(store->notedClosed[0].second, QStringLiteral("CancelByCustomer"));
    ASSERT_EQ(store->downloads.size(), 1);
    EXPECT_EQ(store->downloads[0], (QStringList{"B", "D"}));
    EXPECT_EQ(store->downloadBodies[0], (Json{{"orderIds", {"B", "D"}}}));
}

TEST_F(Realtime, FromTheBeginningAnOrderHeldHereThatIsNoLongerLiveEndsAsItsCopySays)
{
    // Asked with cut-off 0 the map names live orders only: A and B ended (or moved on) while this
    // till was stopped, C is live, U is no longer live but holds work of this till not yet sent.
    signInFully();
    // After the live list names C, the orders A, B and U are left over. U holds unsent work and is
    // not asked about, so the request names A and B.
    store->local = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("U")};
    store->unsent = {QStringLiteral("U")};
    backOffice.answer("POST", pathOf(AppUrl::getLiveOrderStatusMap()), test::BackOfficeStandIn::envelope(Json::object()));
    backOffice.answer("GET", pathOf(AppUrl::getLiveOrder()), test::BackOfficeStandIn::envelope(Json::array({"C"})));
    // The answer also carries what was not asked for or cannot be used: U, Z, an entry without a
    // status and a bare text. None of them may cause a delete; A's valid entry closes it once.
    backOffice.answer("POST", pathOf(AppUrl::orderDownSyncList()),
                      test::BackOfficeStandIn::envelope(Json::array({Json{{"orderId", "A"}, {"orderStatus", "Delivered"}},
                                                                     Json{{"orderId", "B"}, {"orderStatus", "Preparing"}},
                                                                     Json{{"orderId", "U"}, {"orderStatus", "CancelByPos"}},
                                                                     Json{{"orderId", "Z"}, {"orderStatus", "Delivered"}},
                                                                     Json{{"orderId", "A"}}, Json("A")})));
    service().enqueueFullOrderCatchUp(QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return store->refreshes == 1; }));
    const auto asked = backOffice.server().requestsTo("POST", pathOf(AppUrl::orderDownSyncList()));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].body, QByteArray(R"({"orderIds":["A","B"]})"));  // U's work goes first
    EXPECT_EQ(store->deleted, QStringList{"A"});
    ASSERT_EQ(store->notedClosed.size(), 1);
    EXPECT_EQ(store->notedClosed[0], (QPair<QString, QString>{"A", "Delivered"}));
    EXPECT_TRUE(store->local.contains(QStringLiteral("U")));
    ASSERT_EQ(store->downloads.size(), 1);
    // B is held here but still "Preparing", so it is neither deleted nor left alone: it is
    // downloaded afresh.
    EXPECT_EQ(store->downloads[0], QStringList{"B"});

    // Past the beginning, the map names every order changed since the cut-off, finished ones
    // too: no order is asked for beyond it.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), QStringLiteral("1699999940000")));
    service().enqueueOrderBulkSync(QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == 2 && queueIdle(); }));
    // B and U are still held here and still not in the live list, but with a cut-off set that is
    // no sign of an ended order. The count stays at 1 from the first sync.
    EXPECT_EQ(backOffice.count("POST", pathOf(AppUrl::orderDownSyncList())), 1);
    EXPECT_EQ(store->deleted, QStringList{"A"});
}

TEST_F(Realtime, AClosedOrderThatStillHoldsUnsentWorkIsKeptAndReported)
{
    signInFully();
    store->local = {QStringLiteral("A"), QStringLiteral("E")};
    store->unsent = {QStringLiteral("E")};
    ASSERT_EQ(store->local.size(), 2);
    // Both orders are closed for the back office, but only A may go. Deleting E would lose work
    // that exists on this till alone.
    backOffice.answer("POST", pathOf(AppUrl::getLiveOrderStatusMap()),
                      test::BackOfficeStandIn::envelope(Json{{"A", "Delivered"}, {"E", "CancelByAdmin"}}));
    service().enqueueOrderBulkSync(QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return store->refreshes == 1; }));
    EXPECT_EQ(store->deleted, QStringList{"A"});
    EXPECT_TRUE(store->local.contains(QStringLiteral("E")));
    // Other reports may be present too, so it is enough that one of them names the reason.
    bool reported = false;
    for (const QVariant& r : reports())
        reported |= r.toMap().value(QStringLiteral("reason")).toString().contains(QStringLiteral("keepUnsent"));
    EXPECT_TRUE(reported);
}

TEST_F(Realtime, AnEmptyStatusMapOrOneOfTheWrongShapeChangesNothing)
{
    signInFully();
    for (const Json& packet : {Json::object(), Json::array({"A"}), Json("text"), Json(nullptr)}) {
        SCOPED_TRACE(packet.dump());
        backOffice.answer("POST", pathOf(AppUrl::getLiveOrderStatusMap()), test::BackOfficeStandIn::envelope(packet));
        // The count runs on through the loop, so each packet is measured against the value before
        // it.
        const int before = statusMapCalls();
        service().enqueueOrderBulkSync(QStringLiteral("test"));
        // The job has ended: whatever it would have deleted or downloaded is done.
        ASSERT_TRUE(test::waitUntil([&] { return statusMapCalls() == before + 1 && queueIdle(); }));
        EXPECT_TRUE(store->deleted.isEmpty());
        EXPECT_TRUE(store->downloads.isEmpty());
        // These syncs end without a refresh, which is why the wait above looks at the queue and
        // not at the refresh count.
        EXPECT_EQ(store->refreshes, 0);
    }
}

TEST_F(Realtime, RepeatsInsideTheSuppressionWindowRunOnce)
{
    signInFully();
    service().handleEventMessage(accountEvent("acc-1"), QStringLiteral("FCM"));
    // The repeat at 9999 ms is dropped, and the one at 10000 runs. So the window counts from the
    // event that ran, and a dropped repeat does not make it longer.
    clock.advance(9999);
    service().handleEventMessage(accountEvent("acc-1"), QStringLiteral("FCM"));
    EXPECT_EQ(accountRuns.size(), 1);
    clock.advance(1);
    service().handleEventMessage(accountEvent("acc-1"), QStringLiteral("FCM"));
    EXPECT_EQ(accountRuns.size(), 2);
    // Another status is another key.
    service().handleEventMessage(accountEvent("acc-1", "Closed"), QStringLiteral("FCM"));
    EXPECT_EQ(accountRuns.size(), 3);
}

TEST_F(Realtime, EventsNotFromAPushAreHeldThreeSecondsUnlessAPushClaimsThem)
{
    signInFully();
    // The source decides: the same kind of event from a push runs at once, while one from the
    // master waits 3000 ms to see whether a push brings it too.
    service().handleEventMessage(accountEvent("acc-2"), QStringLiteral("master"));
    EXPECT_TRUE(accountRuns.isEmpty());
    clock.advance(2999);
    EXPECT_TRUE(accountRuns.isEmpty());
    clock.advance(1);
    EXPECT_EQ(accountRuns, QStringList{"acc-2"});

    // A push within the hold runs at once and the fallback never runs.
    clock.advance(20000);
    service().handleEventMessage(accountEvent("acc-3"), QStringLiteral("master"));
    clock.advance(1000);
    service().handleEventMessage(accountEvent("acc-3"), QStringLiteral("FCM"));
    EXPECT_EQ(accountRuns.last(), QStringLiteral("acc-3"));
    // The push takes the held copy out of the list. Left there, it would run the account event a
    // second time when its hold ends.
    EXPECT_EQ(service().heldCount(), 0);
    // The hold's fallback would run on the timer's call.
    clock.advance(5000);
    EXPECT_EQ(accountRuns.count(QStringLiteral("acc-3")), 1);
}

TEST_F(Realtime, ForceOrderUpdatesForTheSameOrderAreQueuedOnce)
{
    signInFully();
    // The id comes with blanks and must be trimmed to "S-9". Both device fields are empty, which
    // addresses the event to no particular till, so this one accepts it.
    const Json event{{"message", "ForceOrderUpdated"}, {"orderId", " S-9 "}, {"deviceId", ""}, {"posDeviceId", ""}};
    // Keep the queue busy so that the job waits past the suppression window.
    auto blocker = test::start(events.orderDownloads().run(
        "blocker", []() -> QCoro::Task<> { co_await Clock::instance().delay(20000); }));
    service().handleEventMessage(event, QStringLiteral("FCM"));
    // At 10000 ms the window for repeats is over but the blocker still has 10000 to go. From here
    // on only the set of pending ids keeps the second event from queueing another replacement.
    clock.advance(10000);
    service().handleEventMessage(event, QStringLiteral("FCM"));  // not suppressed any more, but queued
    EXPECT_EQ(service().pendingForceOrderIds(), QSet<QString>{"S-9"});
    clock.advance(10000);  // the blocker ends; the one queued replacement starts
    ASSERT_TRUE(test::waitUntil([&] { return blocker.done() && forceRuns.size() == 1; }));
    clock.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return queueIdle(); }));
    EXPECT_EQ(forceRuns, QStringList{"S-9"});
    // The id leaves the set once its replacement has run; otherwise later updates of that order
    // would be ignored.
    EXPECT_TRUE(service().pendingForceOrderIds().isEmpty());
}

TEST_F(Realtime, ForceOrderUpdatesForAnotherTillOrRelayedByTheMasterAreIgnored)
{
    signInFully();  // this till is "pos-dev-3"
    service().handleEventMessage(Json{{"message", "ForceOrderUpdated"}, {"orderId", "S-1"}, {"deviceId", "other"}},
                                 QStringLiteral("FCM"));
    service().handleEventMessage(Json{{"message", "ForceOrderUpdated"}, {"orderId", "S-2"}}, QStringLiteral("master"));
    service().handleEventMessage(Json{{"message", "ForceOrderUpdated"}, {"orderId", "S-3"}, {"posDeviceId", "pos-dev-3"}},
                                 QStringLiteral("FCM"));
    // S-3 was sent last, so a replacement wrongly queued for S-1 or S-2 would have run before it
    // and would show in the list.
    ASSERT_TRUE(test::waitUntil([&] { return !forceRuns.isEmpty(); }));
    clock.advance(100);
    // Idle: nothing else was queued behind the one replacement.
    ASSERT_TRUE(test::waitUntil([&] { return queueIdle(); }));
    EXPECT_EQ(forceRuns, QStringList{"S-3"});
}

TEST_F(Realtime, TableUpdatedDuringARefreshFetchesExactlyOnceMore)
{
    signInFully();
    int refreshes = 0;
    // Replaces the callback after the fixture's link was built, hence the relink below. The 500 ms
    // keep the fetch open long enough for further events to fall into it.
    neighbours.refreshTableLayout = [&]() -> QCoro::Task<> {
        ++refreshes;
        co_await Clock::instance().delay(500);
    };
    relink();
    service().handleEventMessage(Json{{"message", "TableUpdated"}}, QStringLiteral("master"));
    // A table update from the master is not held back as an account event is: the fetch runs as
    // soon as the call returns.
    EXPECT_TRUE(service().layoutFetchRunning());
    // The layout may have changed after the running fetch read it, so one more is needed. Two
    // events during the fetch still ask for a single extra one.
    service().handleEventMessage(Json{{"message", "TableUpdated"}}, QStringLiteral("FCM"));
    service().handleEventMessage(Json{{"message", "TableUpdated"}}, QStringLiteral("FCM"));
    clock.advance(500);  // the first fetch ends; the one more starts
    ASSERT_TRUE(test::waitUntil([&] { return refreshes == 2; }));
    clock.advance(500);
    // A third fetch would start as the second ends.
    ASSERT_TRUE(test::waitUntil([&] { return !service().layoutFetchRunning(); }));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(Realtime, MenuEventsWhileOfflineOnlyMarkTheSyncAsPending)
{
    signInFully();
    int pending = 0;
    int prompts = 0;
    neighbours.markMenuSyncPending = [&] { ++pending; };
    neighbours.askMenuUpdate = [&]() -> QCoro::Task<bool> {
        ++prompts;
        co_return false;
    };
    relink();
    // Offline is set by hand on the registered gate, before the event comes in. The event then may
    // not prompt, but the need for a menu sync must be remembered.
    NetworkGate* gate = registerGate();
    QCoro::waitFor(gate->setManualOnline(false));
    service().handleEventMessage(Json{{"message", "RequestMenuUpdated"}}, QStringLiteral("FCM"));
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(pending, 1);
}

TEST_F(Realtime, APromptThatCannotBeShownEndsTheEventAndTheNextOneAsksAgain)
{
    signInFully();
    int prompts = 0;
    int pending = 0;
    neighbours.markMenuSyncPending = [&] { ++pending; };
    neighbours.askMenuUpdate = [&]() -> QCoro::Task<bool> {
        // The first prompt fails, the second is answered with no. That tells a failure, which
        // leaves pending at 0, from a refusal, which raises it to 1.
        if (++prompts == 1)
            throw std::runtime_error("no screen to show it on");
        co_return false;
    };
    relink();
    service().handleEventMessage(Json{{"message", "RequestMenuUpdated"}}, QStringLiteral("FCM"));
    ASSERT_EQ(prompts, 1);
    // The mark for an open prompt must be taken back on an exception too, or no later event could
    // ask again.
    EXPECT_FALSE(service().menuPromptOpen());
    EXPECT_EQ(pending, 0);  // the failure is the event's: nothing is decided about the menu
    // It ends as a failed event does, not as a crash report of its own.
    for (const QVariant& r : reports())
        EXPECT_FALSE(r.toMap().value(QStringLiteral("reason")).toString().contains(QLatin1String("_promptMenuUpdate")));
    // Moves past the 10 s window for repeats, so the same event is looked at again and not dropped
    // as a repeat.
    clock.advance(11000);
    service().handleEventMessage(Json{{"message", "RequestMenuUpdated"}}, QStringLiteral("FCM"));
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(pending, 1);
}

TEST_F(Realtime, BadInputIsReportedAndDroppedWithoutACrash)
{
    signInFully();
    QStringList recorded;
    // Set and linked before the first message, as the list below must show which of the messages
    // got as far as being recorded.
    neighbours.recordEvent = [&](const QString& name) { recorded << name; };
    relink();
    const test::LogCapture log;
    service().handleEventMessage(QStringLiteral("not json"), QStringLiteral("master"));
    service().handleEventMessage(QStringLiteral("[1,2]"), QStringLiteral("master"));
    // Two hundred opening brackets and no closing one: deep nesting in a broken text must end as a
    // parse error like the others.
    service().handleEventMessage(QString(QStringLiteral("[")).repeated(200), QStringLiteral("master"));
    service().handleEventMessage(Json{{"message", 42}}, QStringLiteral("FCM"));
    service().handleEventMessage(Json{{"orderId", "S-1"}}, QStringLiteral("FCM"));  // no name: not even logged
    // An array is no usable order id. The message has a name, so it is recorded first and dropped
    // afterwards.
    service().handleEventMessage(Json{{"message", "ForceOrderUpdated"}, {"orderId", {1, 2}}}, QStringLiteral("FCM"));
    service().handleEventMessage(Json{{"message", "AccountEvent"}, {"accountId", "  "}}, QStringLiteral("FCM"));
    service().handleEventMessage(Json{{"message", "SomethingNew"}}, QStringLiteral("FCM"));
    service().handleEventMessage(Json{{"message", "PrintKot"}, {"orderId", ""}}, QStringLiteral("FCM"));
    // An event is recorded by name before its content is checked, so unusable and unknown ones are
    // in the list. The texts that did not parse, the number as name and the message without a name
    // are not.
    EXPECT_EQ(recorded, (QStringList{"ForceOrderUpdated", "AccountEvent", "SomethingNew", "PrintKot"}));
    // Each drop says why in its debug line.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Failed to handle message from master")).size(), 3) << log.all().toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("ForceOrderUpdated ignored — no usable orderId: ")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("AccountEvent ignored — no accountId: ")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Unknown message type received: SomethingNew")).size(), 1);
    EXPECT_TRUE(forceRuns.isEmpty());
    EXPECT_TRUE(accountRuns.isEmpty());
}

// ---- background push channel ----

TEST_F(Realtime, BackgroundEventsAreBufferedByKeyAndReplayedOnResume)
{
    signInFully();
    // Listening opens the channel that the pushes below travel on. It also queues the first
    // catch-up, which the replayed replacements then wait behind.
    service().startListening(QStringLiteral("rest-1"));
    // While paused, an event that arrives over the channel is put in the buffer and not handled.
    service().didChangeAppLifecycleState(AppLifecycleState::paused);
    const test::LogCapture log;
    const QString channel = QString::fromLatin1(RealtimeEventService::kChannelName);
    auto push = [&](Json data) { QCoro::waitFor(RealtimeEventService::recordBackgroundEvent(std::move(data))); };
    // A push may carry its event as JSON text inside "message", as here, or just the plain name,
    // as the table updates below do.
    push(Json{{"message", R"({"message":"ForceOrderUpdated","orderId":"A"})"}});
    push(Json{{"message", R"({"message":"ForceOrderUpdated","orderId":"B"})"}});
    push(Json{{"message", "TableUpdated"}});
    // Same key as the one before, so it takes no second place in the buffer. The order updates for
    // A and B have the order id in their key and stay apart.
    push(Json{{"message", "TableUpdated"}});
    ASSERT_TRUE(BackgroundEventChannel::send(channel, QStringLiteral("{broken")));
    // This one is valid JSON, but its data is a list and not an object.
    ASSERT_TRUE(BackgroundEventChannel::send(channel, QStringLiteral(R"({"type":"x","data":[1]})")));
    // Channel messages arrive as posted events, in order: once the ones posted so far are
    // delivered, the two bad envelopes have been read too.
    ASSERT_TRUE(test::drainPosted());
    EXPECT_EQ(service().bufferedKeys(), (QStringList{"ForceOrderUpdated:A", "ForceOrderUpdated:B", "TableUpdated"}));
    // The envelope that cannot be read is dropped with its reader's error; the other bad one silently.
    const QStringList unreadable = log.lines().filter(QStringLiteral("Unreadable background envelope: "));
    ASSERT_EQ(unreadable.size(), 1) << log.all().toStdString();
    // Longer than the prefix alone, so the line carries the parser's reason too.
    EXPECT_GT(unreadable[0].size(), QStringLiteral("Unreadable background envelope: ").size());

    // Coming back replays the buffer in order of arrival and empties it, so another resume would
    // not run the same events again.
    service().didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(service().bufferedKeys().isEmpty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral(
        "Replaying 3 background FCM event(s): [ForceOrderUpdated:A, ForceOrderUpdated:B, TableUpdated]")))
        << log.all().toStdString();
    // The replacements run one after the other behind the start's catch-up, 100 ms each.
    ASSERT_TRUE(test::waitUntil([&] { return forceRuns.size() == 1; }));
    // Ends the replacement for A; B cannot start before, as both share the one queue.
    clock.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return forceRuns.size() == 2; }));
    EXPECT_EQ(forceRuns, (QStringList{"A", "B"}));
    // The second replacement ends before the test does.
    clock.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return queueIdle(); }));
    EXPECT_TRUE(service().pendingForceOrderIds().isEmpty());
}

TEST_F(Realtime, APrintPushForAnotherTillIsNotSentOnTheChannel)
{
    signInFully();  // this till is "pos-dev-3"
    service().startListening(QStringLiteral("rest-1"));
    QList<QMessage> printed;
    // Set after listening has begun: the new link has to take effect for a service that is already
    // running.
    neighbours.print = [&](const QString&, const QMessage& m) { printed << m; };
    relink();
    QCoro::waitFor(RealtimeEventService::recordBackgroundEvent(
        Json{{"message", "PrintKot"}, {"orderId", "S-1"}, {"deviceId", "other"}}));
    // The sequence numbers come as a JSON list inside a text, "[1,2]", and must reach the printer
    // callback as the texts "1" and "2".
    QCoro::waitFor(RealtimeEventService::recordBackgroundEvent(
        Json{{"message", "PrintKot"}, {"orderId", "S-2"}, {"deviceId", "pos-dev-3"}, {"itemSequenceNumberList", "[1,2]"}}));
    ASSERT_TRUE(test::waitUntil([&] { return printed.size() == 1; }));
    // Delivers what is still posted, so that a message for S-1 sent by mistake would have arrived
    // before the count is checked again.
    ASSERT_TRUE(test::drainPosted());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].orderId, QStringLiteral("S-2"));
    EXPECT_EQ(printed[0].itemSequenceNumbers, (QStringList{"1", "2"}));
}

TEST_F(Realtime, WithoutAListeningServiceABackgroundEventIsDropped)
{
    service().stopListening();
    // With no listener there is nobody to take the event, yet the call must come to its end.
    QCoro::waitFor(RealtimeEventService::recordBackgroundEvent(Json{{"message", "OrderUpdated"}}));
    EXPECT_FALSE(BackgroundEventChannel::isRegistered(QString::fromLatin1(RealtimeEventService::kChannelName)));
}

// Needs no fixture, since both functions work on the push alone. Name and payload are separate
// answers: {"nope":1} has a payload but no name, and broken text gives neither.
TEST(RealtimeMessages, PushMessageNamesAndPayloads)
{
    struct Case {
        Json push;
        std::optional<QString> name;
        bool hasPayload;
    };
    // A plain name makes the push its own payload. In the row with "body" and "payload", the plain
    // text in the first is passed over and the JSON in the second is used.
    const std::vector<Case> cases = {
        {Json::object(), std::nullopt, false},
        {Json{{"message", "OrderUpdated"}}, QStringLiteral("OrderUpdated"), true},
        {Json{{"message", R"({"message":"TableUpdated"})"}}, QStringLiteral("TableUpdated"), true},
        {Json{{"message", R"({"nope":1})"}}, std::nullopt, true},
        {Json{{"data", R"( {"message":"AccountEvent","accountId":"a"})"}}, QStringLiteral("AccountEvent"), true},
        {Json{{"body", "plain"}, {"payload", R"({"message":"X"})"}}, QStringLiteral("X"), true},
        {Json{{"data", "{broken"}}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.push.dump());
        EXPECT_EQ(RealtimeEventService::messageTypeOf(c.push), c.name);
        EXPECT_EQ(RealtimeEventService::payloadOf(c.push).has_value(), c.hasPayload);
    }
}

TEST(RealtimeMessages, ForceOrderAndAccountEventParsing)
{
    // The id may come as a number and becomes the text "77". With no deviceId given, posDeviceId
    // takes its place, trimmed from " d " to "d".
    auto force = ForceOrderUpdatedMessage::tryParse(Json{{"message", "ForceOrderUpdated"}, {"orderId", 77}, {"posDeviceId", " d "}});
    ASSERT_TRUE(force);
    EXPECT_EQ(force->orderId, QStringLiteral("77"));
    EXPECT_EQ(force->deviceId, QStringLiteral("d"));
    EXPECT_EQ(force->toString(), QStringLiteral("ForceOrderUpdatedMessage(order=77, device=d)"));
    // A blank order id counts as none, so no message is made.
    EXPECT_FALSE(ForceOrderUpdatedMessage::tryParse(Json{{"message", "ForceOrderUpdated"}, {"orderId", " "}}));

    // A floating-point time must become plain digits, without an exponent or a decimal point.
    auto fromMs = AccountEventMessage::tryParse(Json{{"accountId", "a"}, {"modifiedAtTimeStamp", 1.7e12}});
    ASSERT_TRUE(fromMs);
    EXPECT_EQ(fromMs->updatedAt, QStringLiteral("1700000000000"));
    // With both times present updatedAt wins, so the result is the trimmed "12" and not 9.
    auto fromText = AccountEventMessage::tryParse(Json{{"accountId", "a"}, {"updatedAt", " 12 "}, {"modifiedAtTimeStamp", 9}});
    EXPECT_EQ(fromText->updatedAt, QStringLiteral("12"));
    // A time that is no number is left empty, but the event itself stays valid. A missing account
    // id, as in the last line, makes it invalid.
    auto bad = AccountEventMessage::tryParse(Json{{"accountId", "a"}, {"updatedAt", "soon"}});
    EXPECT_EQ(bad->updatedAt, QString());
    EXPECT_FALSE(AccountEventMessage::tryParse(Json{{"updatedAt", 1}}));
}
