// The account sync against the local back office (accounts kept in its database) and the
// stand-in (a 503, then a 200; a rejection), and the account log's upload.
#include "data/data_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "features/accounts/account_log_sync.h"
#include "features/accounts/account_sync.h"
#include "features/accounts/voucher_controller.h"
#include "core/network/networking_manager.h"
#include "core/session/session.h"
#include "support/log_capture.h"

#include <QTemporaryDir>

namespace {

using namespace tabrune;
using namespace tabrune::accounts;
using tabrune::test::RecordedRequest;
using tabrune::test::ScriptedResponse;
using Json = nlohmann::ordered_json;

constexpr const char* kSyncAccount = "/pos/v1/restaurant-employee/sync-account";

class AccountSyncTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        // The tables are emptied after the sign-in, so rows left by the steps before cannot
        // disturb tests that compare exact counts.
        emptyDatabase();
        service = std::make_unique<AccountSyncService>();
        // The connectivity question is answered with a fixed yes, so a push depends only on what
        // the back office answers.
        service->online = [] { return true; };
        // Counts the calls in place of the real effect. The lambda points into this fixture, so
        // the service must not outlive it.
        service->bumpRevision = [this] { ++revisions; };
    }

    void TearDown() override
    {
        // Members would otherwise live until the fixture object is destroyed, which is after
        // TearDown(). Releasing them here ends the service first, then the server it may talk to,
        // and both before the base class takes its own parts down.
        service.reset();
        server.reset();
        DataFixture::TearDown();
    }

    // Starts the local back office on an empty restaurant and points the till at it. Call it
    // before the first request of a test. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void useLocalBackOffice()
    {
        server = std::make_unique<back_office::BackOfficeServer>(back_office::RestaurantData{});
        ASSERT_TRUE(server->start(boDir.filePath(QStringLiteral("back_office.db"))));
        // The token is saved with the time of the test clock, not the wall clock, so its age
        // follows the same clock that the tests advance.
        ASSERT_TRUE(QCoro::waitFor(server->store().saveToken("tok-1", "access", clock.nowMs())).ok());
        // The port is known only once the server has started, so the address can't be set earlier.
        AppUrl::baseLive = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    }

    // Puts in an account and the one ledger row that explains its debt, both PENDING. `owed` goes
    // into usedLimit and into the LESS transaction, so the two agree: 74.5 owed means one
    // transaction of 74.5. Amounts are in whole currency units with decimals here, not in cents.
    void pendingAccount(const QString& localId, double owed)
    {
        auto& db = DatabaseHelper::instance();
        ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("accountTable"),
                                             DbValues({{QStringLiteral("localAccountId"), localId},
                                                       {QStringLiteral("name"), QStringLiteral("Harbour Rowing Club")},
                                                       {QStringLiteral("accountType"), QStringLiteral("Corporate")},
                                                       {QStringLiteral("accountLimit"), 500.0},
                                                       {QStringLiteral("usedLimit"), owed},
                                                       {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")},
                                                       {QStringLiteral("syncStatus"), QStringLiteral("PENDING")},
                                                       {QStringLiteral("createdOn"), QStringLiteral("1000")},
                                                       {QStringLiteral("modifiedOn"), QStringLiteral("2000")}})))
                        .ok());
        // The ledger id is made from the account's id, "acc-a" giving "acc-a-t1", so two accounts
        // in one test have distinct ledger rows. No accountId is set, since the back office has
        // not numbered the account yet.
        ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("accountTransactionTable"),
                                             DbValues({{QStringLiteral("localAccountId"), localId},
                                                       {QStringLiteral("localAccountTransactionId"), localId + QStringLiteral("-t1")},
                                                       {QStringLiteral("transactionType"), QStringLiteral("LESS")},
                                                       {QStringLiteral("transactionAmount"), owed},
                                                       {QStringLiteral("orderID"), QStringLiteral("order-1")},
                                                       {QStringLiteral("syncStatus"), QStringLiteral("PENDING")},
                                                       {QStringLiteral("createdOnThisDevice"), QStringLiteral("true")},
                                                       {QStringLiteral("createdOn"), QStringLiteral("1500")}})))
                        .ok());
    }

    // Reads the account afresh from the table on each call. A failed query or an unknown id gives
    // an empty row, so the comparison in the test fails instead of the access to a first row that
    // is not there.
    DbRow account(const QString& localId)
    {
        auto found = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM accountTable WHERE localAccountId = ?"), {localId}));
        return found.ok() && !found->empty() ? found->front() : DbRow();
    }

    // Declared before `server`, so it is destroyed after it and the directory is still there while
    // the server has its database open.
    QTemporaryDir boDir;
    std::unique_ptr<back_office::BackOfficeServer> server;
    std::unique_ptr<AccountSyncService> service;
    int revisions = 0;
};

TEST_F(AccountSyncTest, AnAccountGoesUpIsNumberedAndComesBackFromTheLocalBackOffice)
{
    useLocalBackOffice();
    pendingAccount(QStringLiteral("acc-1"), 74.5);

    const AccountPushSummary summary = QCoro::waitFor(service->pushPending());
    // The summary counts accounts, not rows: the ledger row that went along does not raise the 1.
    EXPECT_EQ(summary.toString(), "AccountPushSummary(pushed: 1, retryable: 0, rejected: 0)");
    const DbRow row = account(QStringLiteral("acc-1"));
    // The row was inserted without an accountId. The number the back office gave is written back
    // to the row that has the local id.
    EXPECT_EQ(row.value("accountId").toString(), "ACC-1001");
    EXPECT_EQ(row.value("syncStatus").toString(), "SYNCED");
    EXPECT_DOUBLE_EQ(row.value("usedLimit").toDouble(), 74.5);
    const DbRows ledger = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT * FROM accountTransactionTable"))).value();
    ASSERT_EQ(ledger.size(), 1u);  // the back office's copy of the row is the row itself
    EXPECT_EQ(ledger[0].value("syncStatus").toString(), "SYNCED");
    // The ledger row gets the new number too, so it can be found by either id afterwards.
    EXPECT_EQ(ledger[0].value("accountId").toString(), "ACC-1001");
    // One run with one accepted account bumps the revision once, not once for the account and
    // again for its ledger row.
    EXPECT_EQ(revisions, 1);

    // The back office keeps it in whole cents; nothing is pending any more.
    auto kept = QCoro::waitFor(server->store().accounts(QStringLiteral("ACC-1001")));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept->size(), 1u);
    // Units become cents on the way up: 74.5 × 100 = 7450 owed, and the limit of 500.0 becomes
    // 50000. The till's own row still reads 74.5, as checked above.
    EXPECT_EQ((*kept)[0]["usedLimit"], 7450);
    EXPECT_EQ((*kept)[0]["limit"], 50000);
    EXPECT_EQ(QCoro::waitFor(service->pushPending()).pushed, 0);

    // A realtime event for it is already applied once its stamp matches; a catch-up pulls the list.
    AccountEventMessage event;
    event.accountId = QStringLiteral("ACC-1001");
    event.accountStatus = QStringLiteral("ACTIVE");
    // The stamp comes from the row read after the push, so it equals what the till holds now. With
    // the same stamp the event has nothing new to bring.
    event.updatedAt = row.value("modifiedOn").toString();
    EXPECT_EQ(QCoro::waitFor(service->onAccountEvent(event)), AccountEventOutcome::alreadyApplied);
    event.accountId = QStringLiteral("ACC-404");
    // This id is on neither side. The stamp is cleared so that the value of the other account does
    // not travel with it, and the outcome must be notFound rather than a failure.
    event.updatedAt.clear();
    EXPECT_EQ(QCoro::waitFor(service->onAccountEvent(event)), AccountEventOutcome::notFound);
    EXPECT_TRUE(QCoro::waitFor(service->catchUp()));
}

TEST_F(AccountSyncTest, A503IsRetriedLaterAndARejectionIsKeptOnTheAccount)
{
    // Two accounts are needed to see the difference between an answer that ends the run and one
    // that concerns a single account.
    pendingAccount(QStringLiteral("acc-a"), 10);
    pendingAccount(QStringLiteral("acc-b"), 20);
    int calls = 0;
    backOffice.server().handle("POST", kSyncAccount, [&calls](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
        ++calls;
        const Json body = Json::parse(r.body.toStdString(), nullptr, false);
        // The 503 belongs to the first request alone, whichever account it carries. After that the
        // local id decides: "acc-b" is refused each time it is offered, anything else is accepted.
        if (calls == 1)
            return ScriptedResponse::json(503, "{}");
        if (body.value("localAccountId", "") == "acc-b")
            return ScriptedResponse::json(422, R"({"errorCode":1,"message":"bad"})");
        // The stamp in the answer, 1700, is lower than the 2000 in the account's modifiedOn. The
        // account still counts as SYNCED below.
        return tabrune::test::BackOfficeStandIn::envelope(Json{{"accountId", "ACC-7"}, {"updatedAt", "1700"}});
    });

    AccountPushSummary first = QCoro::waitFor(service->pushPending());
    // A retryable answer ends the run. Only the account that was tried is counted, so the summary
    // shows 1 and not 2.
    EXPECT_EQ(first.toString(), "AccountPushSummary(pushed: 0, retryable: 1, rejected: 0)");
    EXPECT_EQ(calls, 1);  // the second account waits for the next run
    EXPECT_EQ(account(QStringLiteral("acc-a")).value("syncError").toString(), "HTTP 503");

    AccountPushSummary second = QCoro::waitFor(service->pushPending());
    // Unlike the 503, a 422 is the account's own affair: in the same run "acc-a" is accepted and
    // "acc-b" is refused, and each is counted under its own heading.
    EXPECT_EQ(second.toString(), "AccountPushSummary(pushed: 1, retryable: 0, rejected: 1)");
    EXPECT_EQ(account(QStringLiteral("acc-a")).value("syncStatus").toString(), "SYNCED");
    // Success sets the error of the earlier run back to null, not to an empty text.
    EXPECT_TRUE(account(QStringLiteral("acc-a")).value("syncError").isNull());
    const DbRow rejected = account(QStringLiteral("acc-b"));
    // A rejection has no status of its own. The account stays PENDING and only syncError tells
    // that it was refused.
    EXPECT_EQ(rejected.value("syncStatus").toString(), "PENDING");
    EXPECT_EQ(rejected.value("syncError").toString(), "HTTP 422");
    // The rejected account is offered again on the next run; nothing was charged twice.
    EXPECT_EQ(QCoro::waitFor(service->pushPending()).rejected, 1);
    // By now "acc-a" has been sent twice (503, then 200) and "acc-b" twice (422 both times). The
    // ledger still has the two rows it began with, one for each account.
    EXPECT_EQ(QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT * FROM accountTransactionTable"))).value().size(), 2u);
}

TEST_F(AccountSyncTest, AnUploadIsTakenByItsErrorCodeOrItsSuccessFlagAndARefusalKeepsTheBackOfficesWords)
{
    // All answers come with HTTP 200, so the body alone decides between taken and refused.
    struct Case {
        const char* name;
        QByteArray answer;
        bool pushed;
        QString accountId;  // the account's back-office id afterwards
        QString syncError;  // kept on a refused account
    };
    // The first case is accepted without a packet, so the account is SYNCED though it has no
    // back-office id. In the second the code is the text "0" and counts as zero. A refusal without
    // a message gets a text made from its code, 7 giving "errorCode 7".
    const std::vector<Case> cases = {
        {"success flag, no error code, no packet", R"({"success":true,"message":"ok"})", true, QString(), QString()},
        {"error code 0 as a text", R"({"errorCode":"0","responsePacket":{"accountId":"ACC-9","updatedAt":"1700"}})", true,
         QStringLiteral("ACC-9"), QString()},
        {"refused with a message", R"({"errorCode":5,"message":"Limit too low"})", false, QString(), QStringLiteral("Limit too low")},
        {"refused without a message", R"({"errorCode":7})", false, QString(), QStringLiteral("errorCode 7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same local id is inserted for each case, and a refused account stays PENDING.
        // Without emptying, the leftover would be pushed again in the next case and spoil its
        // counts.
        emptyDatabase();
        pendingAccount(QStringLiteral("acc-s"), 10);
        backOffice.answerOnce("POST", kSyncAccount, ScriptedResponse::json(200, c.answer));
        const AccountPushSummary summary = QCoro::waitFor(service->pushPending());
        EXPECT_EQ(summary.pushed, c.pushed ? 1 : 0);
        EXPECT_EQ(summary.rejected, c.pushed ? 0 : 1);
        const DbRow row = account(QStringLiteral("acc-s"));
        EXPECT_EQ(row.value("accountId").toString(), c.accountId);
        EXPECT_EQ(row.value("syncStatus").toString(), c.pushed ? "SYNCED" : "PENDING");
        // A taken account has no refusal text to compare, so the field is read only for the
        // refused ones.
        if (!c.pushed) {
            EXPECT_EQ(row.value("syncError").toString(), c.syncError);
        }
    }
}

// An answer that is not JSON is tried again later and says so on the account; a pull of one
// fails rather than telling the account is gone.
TEST_F(AccountSyncTest, AnAnswerThatIsNotJsonIsRetriedAndAPullOfItFails)
{
    // The first body is no JSON at all. The second is valid JSON but a list where an object is
    // needed, and it must be treated the same way.
    for (const QByteArray& body : {QByteArray("<html>busy</html>"), QByteArray("[1,2]")}) {
        SCOPED_TRACE(body.toStdString());
        emptyDatabase();
        pendingAccount(QStringLiteral("acc-u"), 10);
        backOffice.answerOnce("POST", kSyncAccount, ScriptedResponse::json(200, body));
        const AccountPushSummary summary = QCoro::waitFor(service->pushPending());
        // An unreadable answer leaves open whether the account was taken, so it counts as
        // retryable and not as rejected.
        EXPECT_EQ(summary.toString(), "AccountPushSummary(pushed: 0, retryable: 1, rejected: 0)");
        EXPECT_EQ(account(QStringLiteral("acc-u")).value("syncError").toString(), "unparseable response");

        backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/get-account-detail/ACC-1", ScriptedResponse::json(200, body));
        // Neither a status nor a stamp is set and the till holds no "ACC-1", so the event can't be
        // settled from local data and the detail must be fetched.
        AccountEventMessage event;
        event.accountId = QStringLiteral("ACC-1");
        // The outcome is "failed", not notFound: only a readable answer may lead to the conclusion
        // that an account does not exist.
        EXPECT_EQ(toString(QCoro::waitFor(service->onAccountEvent(event))), "AccountEventOutcome.failed");
        // The api is asked directly here, because its result carries the message that the
        // service's outcome leaves out.
        HttpAccountSyncApi api;
        backOffice.answerOnce("GET", "/pos/v1/restaurant-employee/get-account-list", ScriptedResponse::json(200, body));
        const AccountPullResult all = QCoro::waitFor(api.fetchAll());
        // No value is different from an empty list. An empty list would say that the back office
        // has no accounts, while this pull learned nothing.
        EXPECT_FALSE(all.accounts.has_value());
        EXPECT_EQ(all.message.value_or(QString()), "unparseable response");
    }
}

TEST_F(AccountSyncTest, TheWorkerBacksOffAfterARetryableRunAndKicksFoldIntoOneRun)
{
    pendingAccount(QStringLiteral("acc-w"), 10);
    int calls = 0;
    // This answer does not change, so each run that uploads ends as retryable.
    backOffice.server().handle("POST", kSyncAccount, [&calls](const RecordedRequest&) -> std::optional<ScriptedResponse> {
        ++calls;
        return ScriptedResponse::json(503, "{}");
    });
    AccountSyncWorker worker(*service);
    worker.start();  // a catch-up at once
    // The first run is over once lastRun is no longer 0. Reading attempt() or `calls` before that
    // would race with it.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return worker.lastRun.get() != 0; }));
    EXPECT_EQ(worker.attempt(), 0);  // a catch-up resets the count whatever it gave
    // How many uploads the catch-up made is not fixed by this test, so the later check is relative
    // to this number.
    const int afterCatchUp = calls;
    worker.kick();
    worker.kick();
    // Both kicks fall before the clock moves, so they share one delay. When it has passed, a
    // single run follows: `calls` grows by 1, not 2, and the 503 raises attempt() from 0 to 1.
    clock.advance(AccountSyncWorker::kKickDelayMs);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return worker.attempt() == 1; }));
    EXPECT_EQ(calls, afterCatchUp + 1);
    worker.stop();
}

// A till not yet signed in (at the login or brand code screen) asks the back office nothing about
// accounts: such a call would only end in "the sign-in is gone" and move staff to the brand code
// screen. The catch-up it owes is done at the first run after the sign-in.
TEST_F(AccountSyncTest, BeforeTheSignInTheWorkerCallsNothingAndCatchesUpAfterIt)
{
    // The session is shared by the whole process. The token is put aside so that the same sign-in
    // can be restored halfway through.
    Session& session = Session::instance();
    const QString token = session.authToken;
    session.authToken.clear();
    session.loggedIn = false;
    // Forgets what was sent during the setup, so the check for an empty request list covers only
    // the worker.
    backOffice.server().clearRecords();
    int sentToBrandCode = 0;
    NetworkingManager::Screens screens;
    screens.showBrandCodeScreen = [&sentToBrandCode] { ++sentToBrandCode; };
    // The link replaces the navigation while this object lives, so a move to the brand code screen
    // is counted.
    const NetworkingManager::ScreensLink link(screens);
    AccountSyncWorker worker(*service);
    worker.start();  // the catch-up of the start
    // Lets the work that start() has posted run through. Without this the request list would be
    // empty simply because nothing had had its turn yet.
    ASSERT_TRUE(tabrune::test::drainPosted());
    EXPECT_TRUE(backOffice.server().requests().isEmpty());
    EXPECT_EQ(sentToBrandCode, 0);

    session.authToken = token;
    session.loggedIn = true;
    // No kick is given. One period of the clock must be enough for the worker to notice the
    // sign-in by itself.
    clock.advance(AccountSyncWorker::kPeriodMs);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return worker.lastRun.get() != 0; }));
    bool pulledTheList = false;
    // Other requests may be made in the same run. The list request is the sign that the owed
    // catch-up took place.
    for (const auto& request : backOffice.server().requests())
        pulledTheList = pulledTheList || request.path.contains("get-account-list");
    EXPECT_TRUE(pulledTheList);
    worker.stop();
}

// With no sign-in token the uploads and pulls send nothing and say why.
TEST_F(AccountSyncTest, WithoutASignInTokenNothingIsSentAndTheResultsSaySo)
{
    Session& session = Session::instance();
    const QString token = session.authToken;
    session.authToken.clear();
    backOffice.server().clearRecords();
    HttpAccountSyncApi api;
    const AccountPushResult pushed = QCoro::waitFor(api.push(Json::object()));
    // Retryable, not rejected: the missing token says nothing against the account, so it can go up
    // after a sign-in.
    EXPECT_TRUE(pushed.retryable);
    EXPECT_EQ(pushed.message, QStringLiteral("no auth token"));
    // Both pulls are awaited while the list is built, so their requests, if there were any, would
    // be recorded before the check below.
    for (const AccountPullResult& pulled : {QCoro::waitFor(api.fetchOne(QStringLiteral("acc-1"))), QCoro::waitFor(api.fetchAll())})
        EXPECT_EQ(pulled.message, QStringLiteral("no auth token"));
    EXPECT_TRUE(backOffice.server().requests().isEmpty());
    session.authToken = token;
}

// A changed account reaches the other tills also while this till's uploads are stopped.
TEST_F(AccountSyncTest, AChangedAccountIsToldToTheOtherTillsWhetherOrNotTheWorkerRuns)
{
    int told = 0;
    // The third argument is called for each changed account, apart from the uploads.
    AccountSyncWorker worker(*service, {}, [&told] { ++told; });
    // The worker can be found from its construction on, before start(). The three calls cover not
    // started, running and stopped, and each must add exactly one.
    AccountSyncWorker::kickIfRunning();
    EXPECT_EQ(told, 1);
    worker.start();
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return worker.lastRun.get() != 0; }));
    AccountSyncWorker::kickIfRunning();
    EXPECT_EQ(told, 2);
    worker.stop();
    AccountSyncWorker::kickIfRunning();
    EXPECT_EQ(told, 3);
}

// The back office's audit of an account reads each entry whole: the account's name and the
// profile the entry records.
TEST_F(AccountSyncTest, TheAccountLogGoesUpWithTheAccountAndTheProfileItRecords)
{
    // The local back office is used because it keeps the uploaded bodies, so the test can read
    // what really arrived.
    useLocalBackOffice();
    data::AccountLogService log(DatabaseHelper::instance());
    DbRow created({{QStringLiteral("localAccountId"), QStringLiteral("acc-9")},
                   {QStringLiteral("name"), QStringLiteral("Maya Chen")},
                   {QStringLiteral("userName"), QStringLiteral("maya@example.com")},
                   {QStringLiteral("phone"), QStringLiteral("0400000000")},
                   {QStringLiteral("accountType"), QStringLiteral("Staff")},
                   {QStringLiteral("accountLimit"), 200.0},
                   {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")}});
    QCoro::waitFor(log.logCreated(created));
    // A count that could not be read becomes -1, which matches no expected number, so a failed
    // query can't pass for an empty log.
    ASSERT_EQ(QCoro::waitFor(log.pendingCount()).valueOr(-1), 1);

    AccountLogSyncService sync(log);
    sync.online = [] { return true; };
    const logupload::LogUploadResult r = QCoro::waitFor(sync.runOnce());
    EXPECT_EQ(r.summary(AccountLogSyncService::kSummaryLabel), "account log sync: 1 row(s) uploaded");
    EXPECT_EQ(QCoro::waitFor(log.pendingCount()).valueOr(-1), 0);
    // Bodies are kept as they were received, under the kind of the upload.
    auto bodies = QCoro::waitFor(server->store().uploadBodies(QStringLiteral("log:account")));
    ASSERT_TRUE(bodies.ok());
    ASSERT_EQ(bodies->size(), 1);
    const Json body = Json::parse(bodies->front().toStdString());
    // The name appears twice: on the entry itself and in the profile under "detail". The account's
    // userName arrives as the profile's "email".
    EXPECT_EQ(body["logs"][0]["accountName"], "Maya Chen");
    EXPECT_EQ(body["logs"][0]["detail"]["name"], "Maya Chen");
    EXPECT_EQ(body["logs"][0]["detail"]["email"], "maya@example.com");
    EXPECT_EQ(body["logs"][0]["detail"]["phone"], "0400000000");
    EXPECT_EQ(body["logs"][0]["logType"], "ACCOUNT_CREATED");
    // The limit of 200.0 is sent in cents, 200 × 100 = 20000, both on the entry and in its
    // profile.
    EXPECT_EQ(body["logs"][0]["creditLimit"], 20000);
    EXPECT_EQ(body["logs"][0]["detail"]["limit"], 20000);
    EXPECT_EQ(body["logs"][0]["remark"], "Auto-approved");
}

// An account-log row that cannot be read (its amount is no number) is set aside: the entries
// after it still go up, and it stays in the table as it was.
TEST_F(AccountSyncTest, AnAccountLogRowThatCannotBeReadIsSetAsideAndTheRestGoesUp)
{
    useLocalBackOffice();
    auto& db = DatabaseHelper::instance();
    // The row is inserted directly, past the log service, because the amount is a text that no
    // normal entry would have. The table takes it, so the trouble shows only on reading.
    ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("AccountLogs"),
                                         DbValues({{QStringLiteral("LogId"), QStringLiteral("damaged")},
                                                   {QStringLiteral("LogType"), QStringLiteral("CHARGE")},
                                                   {QStringLiteral("Source"), QStringLiteral("EMPLOYEE")},
                                                   {QStringLiteral("CreatedAt"), QStringLiteral("1")},
                                                   {QStringLiteral("Amount"), QStringLiteral("twelve")}})))
                    .ok());
    data::AccountLogService log(db);
    QCoro::waitFor(log.logCreated(DbRow({{QStringLiteral("localAccountId"), QStringLiteral("acc-9")},
                                         {QStringLiteral("name"), QStringLiteral("Maya Chen")},
                                         {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")}})));
    // The count includes the damaged row: counting does not need its amount.
    ASSERT_EQ(QCoro::waitFor(log.pendingCount()).valueOr(-1), 2);

    AccountLogSyncService sync(log);
    sync.online = [] { return true; };
    const logupload::LogUploadResult r = QCoro::waitFor(sync.runOnce());
    EXPECT_EQ(r.summary(AccountLogSyncService::kSummaryLabel), "account log sync: 1 row(s) uploaded");
    auto bodies = QCoro::waitFor(server->store().uploadBodies(QStringLiteral("log:account")));
    ASSERT_TRUE(bodies.ok());
    // One body with one entry went up, so the damaged row neither blocked the batch nor was sent
    // with it.
    ASSERT_EQ(bodies->size(), 1);
    EXPECT_EQ(Json::parse(bodies->front().toStdString())["logs"][0]["accountName"], "Maya Chen");
    EXPECT_EQ(QCoro::waitFor(log.pendingCount()).valueOr(-1), 1) << "the damaged row stays, untouched";
    EXPECT_EQ(QCoro::waitFor(log.recent(QString(), std::nullopt, 0)).size(), 1u) << "the screen lists the readable entry";
}

// The account log's upload tells in its own words what became of a batch: the entries the back
// office named are "SYNCED", the others stay "PENDING".
TEST_F(AccountSyncTest, TheAccountLogUploadSaysWhichEntriesBecameSynced)
{
    constexpr const char* kAccountLogs = "/pos/v1/restaurant-employee/sync-bulk-account-audit-log";
    struct Case {
        const char* name;
        int status;
        bool namesTheEntry;  // the answer names the entry it was sent
        const char* line;
        const char* summary;
    };
    // HTTP 200 alone is not enough: an entry is marked only if its id is in the answer. The line
    // of the rejected case stops after "Body: " because it is looked for as a part of the log, and
    // the body follows it.
    const std::vector<Case> cases = {
        {"taken", 200, true, "[ACCOUNTLOGSYNC] ✅ 1/1 acknowledged → SYNCED", "account log sync: 1 row(s) uploaded"},
        {"none named", 200, false,
         "[ACCOUNTLOGSYNC] HTTP 200 but the response named none of the 1 log id(s) sent — nothing marked SYNCED",
         "account log sync failed after 0 row(s): HTTP 200 acknowledged no log ids"},
        {"rejected", 422, false, "[ACCOUNTLOGSYNC] ❌ HTTP 422 — batch rejected, backing off hard. Rows stay PENDING. Body: ",
         "account log sync rejected: HTTP 422 — rows kept"},
    };
    data::AccountLogService log(DatabaseHelper::instance());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In two of the cases the entry stays PENDING and would otherwise be sent along in the
        // next case, making the 1 in the texts a 2.
        emptyDatabase();
        QCoro::waitFor(log.logCreated(DbRow({{QStringLiteral("localAccountId"), QStringLiteral("acc-l")},
                                             {QStringLiteral("name"), QStringLiteral("Harbour Rowing Club")},
                                             {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")}})));
        // The service gives the entry its id, so the id has to be read back before an answer that
        // names it can be scripted.
        const std::vector<records::logs::AccountLog> pending = QCoro::waitFor(log.pending()).value();
        ASSERT_EQ(pending.size(), 1u);
        const std::string logId = pending.front().logId.toStdString();
        if (c.status == 200)
            backOffice.answerOnce("POST", kAccountLogs,
                                  tabrune::test::BackOfficeStandIn::envelope(
                                      Json{{"acceptedLogIds", c.namesTheEntry ? Json::array({logId}) : Json::array()}}));
        else
            backOffice.answerOnce("POST", kAccountLogs, ScriptedResponse::json(c.status, R"({"errorCode":1,"message":"bad"})"));
        AccountLogSyncService sync(log);
        sync.online = [] { return true; };
        // Started just before the run, so lines logged while the case was being prepared are not
        // among those searched.
        tabrune::test::LogCapture capture;
        const AccountLogSyncResult r(QCoro::waitFor(sync.runOnce()));
        EXPECT_EQ(r.summary(), c.summary);
        // The expected lines hold signs outside Latin-1, such as the arrow, and have to be decoded
        // as UTF-8 to match.
        EXPECT_TRUE(capture.all().contains(QString::fromUtf8(c.line))) << capture.all().toStdString();
        EXPECT_EQ(QCoro::waitFor(log.pendingCount()).valueOr(-1), c.namesTheEntry ? 0 : 1);
    }
}

}  // namespace
