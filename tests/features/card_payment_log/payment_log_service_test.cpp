/*
 * Drives the payment log service against a database and a test clock, then reads the stored rows
 * back. A logged step finds its transaction by correlation id, creates or updates that row and
 * adds itself to the row's step list; status polls take a second path that counts repeats instead
 * of storing them. The later tests follow a finished row onwards through upload, acknowledgement,
 * purge and listing. Time moves only when a test advances the clock, so steps logged without an
 * advance carry the same time.
 */
#include "features/card_payment_log/payment_log_fixture.h"

#include <QRegularExpression>

namespace tabrune::testing {
namespace {

using namespace records::logs;
using paymentlog::PaymentLogContext;
using paymentlog::PaymentLogEntry;
using paymentlog::PaymentStatusPoll;
using Ev = PaymentLogEvent;
using Op = PaymentLogOperation;

const QString kTxn = QStringLiteral("TXN-1");

// The step supplies the amounts, order and terminal, while employee and device come from the
// session. Start and update times are equal because a single step has been written.
TEST_F(PaymentLogTest, FirstStepCreatesTheRowStampedFromTheSession)
{
    log(Ev::request, Op::purchase,
        {.amount = 12.5, .correlationId = kTxn, .orderId = "ord-1", .requestPayload = "<Key>k</Key>",
         .surchargeAmount = 0.3, .terminalId = "10.0.0.5:5643"});
    const PaymentTransactionLog r = row(kTxn);
    EXPECT_FALSE(r.logId.isEmpty());
    EXPECT_EQ(r.gateway, PaymentGateway::windcave);
    EXPECT_EQ(r.operation, PaymentLogOperation::purchase);
    EXPECT_EQ(r.status, PaymentTxnStatus::inProgress);
    EXPECT_EQ(r.startedAt, kStart);
    EXPECT_EQ(r.updatedAt, kStart);
    EXPECT_FALSE(r.completedAt);
    EXPECT_EQ(r.amount, 12.5);
    EXPECT_EQ(r.surchargeAmount, 0.3);
    EXPECT_EQ(r.orderId, "ord-1");
    EXPECT_EQ(r.terminalId, "10.0.0.5:5643");
    EXPECT_EQ(r.employeeUuid, "emp-7");
    EXPECT_EQ(r.employeeName, "Ana Ruiz");
    EXPECT_EQ(r.deviceId, "srv-dev-3");
    EXPECT_EQ(r.deviceName, "Till 3");
    EXPECT_EQ(r.syncStatus, PaymentLogSyncStatus::pending);
    EXPECT_EQ(r.recoveryStatus, PaymentRecoveryStatus::notApplicable);
    ASSERT_EQ(r.steps.size(), 1u);
    // The payload passes through the redactor before it is stored, so the key never reaches the
    // table.
    EXPECT_EQ(r.steps[0].requestPayload, "<Key>***REDACTED***</Key>");
    EXPECT_EQ(cell(kTxn, "StepCount").toInt(), 1);
}

// A step without an id cannot be matched to an earlier one, so each call makes up a LOCAL- id with
// eight uppercase hex digits. Two calls in a row must not share one, or unrelated errors would
// merge into one transaction.
TEST_F(PaymentLogTest, StepsWithoutATransactionIdGetRowsOfTheirOwn)
{
    log(Ev::error, Op::purchase);
    log(Ev::error, Op::purchase);
    const DbRows found = rows(QStringLiteral("SELECT TxnId FROM PaymentTransactionLogs"));
    ASSERT_EQ(found.size(), 2u);
    const QRegularExpression local(QStringLiteral("^LOCAL-[0-9A-F]{8}$"));
    for (const DbRow& r : found)
        EXPECT_TRUE(local.match(r.value("TxnId").toString()).hasMatch()) << r.value("TxnId").toString().toStdString();
    EXPECT_NE(found[0].value("TxnId"), found[1].value("TxnId"));
}

// A sequence of steps for one transaction and the row it must lead to. completedAtStep is the
// index of the step whose time becomes completedAt, which shows which step decided the result.
struct StatusCase {
    const char* name;
    std::vector<std::pair<Op, Ev>> steps;
    PaymentTxnStatus status;
    int completedAtStep;  // -1: none
    Op operation;
};

// Rules behind the table: an approval can replace a timeout, but nothing listed here replaces an
// approval or a decline. Status polls, signature steps and plain requests or responses leave the
// payment in progress. The row's operation is purchase or refund, so a poll, teardown or txnId
// step that comes first still leaves it as purchase.
TEST_F(PaymentLogTest, StatusFollowsTheStatusMachine)
{
    const std::vector<StatusCase> cases = {
        {"timeout then approved", {{Op::purchase, Ev::timeout}, {Op::purchase, Ev::approved}}, PaymentTxnStatus::approved, 1, Op::purchase},
        {"approved then timeout", {{Op::purchase, Ev::approved}, {Op::purchase, Ev::timeout}}, PaymentTxnStatus::approved, 0, Op::purchase},
        {"declined then cancelled", {{Op::purchase, Ev::declined}, {Op::cancel, Ev::cancelled}}, PaymentTxnStatus::declined, 0, Op::purchase},
        {"status poll first", {{Op::status, Ev::timeout}, {Op::status, Ev::error}}, PaymentTxnStatus::inProgress, -1, Op::purchase},
        {"refund first", {{Op::refund, Ev::request}}, PaymentTxnStatus::inProgress, -1, Op::refund},
        {"teardown then purchase", {{Op::teardown, Ev::response}, {Op::purchase, Ev::declined}}, PaymentTxnStatus::declined, 1, Op::purchase},
        {"txn id error", {{Op::txnId, Ev::error}}, PaymentTxnStatus::error, 0, Op::purchase},
        {"signature never decides", {{Op::purchase, Ev::request}, {Op::signature, Ev::declined}}, PaymentTxnStatus::inProgress, -1, Op::purchase},
        {"request never decides", {{Op::purchase, Ev::request}, {Op::purchase, Ev::response}}, PaymentTxnStatus::inProgress, -1, Op::purchase},
    };
    int n = 0;
    for (const StatusCase& c : cases) {
        // Each case has an id of its own, so all of them can share one table without touching each
        // other's rows.
        const QString id = QStringLiteral("case-%1").arg(++n);
        std::vector<qint64> times;
        for (const auto& [op, ev] : c.steps) {
            times.push_back(clock.nowMs());
            log(ev, op, {.correlationId = id});
            // Sets the steps a second apart, so completedAt can match only one of them. In
            // "timeout then approved" it must be the later time, since the approval takes over
            // from the timeout.
            clock.advance(1000);
        }
        const PaymentTransactionLog r = row(id);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.operation, c.operation) << c.name;
        EXPECT_EQ(r.steps.size(), c.steps.size()) << c.name;
        if (c.completedAtStep < 0)
            EXPECT_FALSE(r.completedAt) << c.name;
        else
            EXPECT_EQ(r.completedAt, times[c.completedAtStep]) << c.name;
    }
}

// An error during cancelling must not hide why the payment itself ended. Code, text and reason
// stay with the timeout that decided the status, and only lastStatusText follows the newest step.
TEST_F(PaymentLogTest, ALaterFailureKeepsTheDecidingResult)
{
    log(Ev::timeout, Op::purchase,
        {.correlationId = kTxn, .failureReason = "no answer", .resultCode = "T1", .resultText = "Timed out"});
    log(Ev::error, Op::cancel, {.correlationId = kTxn, .failureReason = "cancel failed", .resultCode = "E9", .resultText = "Cancel error"});
    const PaymentTransactionLog r = row(kTxn);
    EXPECT_EQ(r.status, PaymentTxnStatus::timeout);
    EXPECT_EQ(r.resultCode, "T1");
    EXPECT_EQ(r.resultText, "Timed out");
    EXPECT_EQ(r.failureReason, "no answer");
    EXPECT_EQ(r.lastStatusText, "Cancel error");
    EXPECT_EQ(r.steps.size(), 2u);
}

// Saving to the server is tracked apart from the payment: its failure has its own status and
// reason, and the approval and the payment's failureReason stay as they were.
TEST_F(PaymentLogTest, BackendUpdateStepsSetTheBackendFieldsOnly)
{
    log(Ev::approved, Op::purchase, {.correlationId = kTxn, .failureReason = "none"});
    log(Ev::error, Op::backendUpdate, {.correlationId = kTxn, .failureReason = "HTTP 500"});
    PaymentTransactionLog r = row(kTxn);
    EXPECT_EQ(r.status, PaymentTxnStatus::approved);
    EXPECT_EQ(r.backendUpdate, PaymentBackendUpdateStatus::failed);
    EXPECT_EQ(r.backendFailureReason, "HTTP 500");
    EXPECT_EQ(r.failureReason, "none");
    // A later successful save replaces the failed state, so a retry can clear it.
    log(Ev::response, Op::backendUpdate, {.correlationId = kTxn});
    EXPECT_EQ(row(kTxn).backendUpdate, PaymentBackendUpdateStatus::ok);
}

// The second step changes no status, so its amount of 11.0 is dropped, while ids that were still
// empty are filled in. The approval changes the status and therefore brings in its own amount and
// surcharge.
TEST_F(PaymentLogTest, AmountsAndIdsFollowTheUpdateRules)
{
    log(Ev::request, Op::purchase, {.amount = 10.0, .correlationId = kTxn, .surchargeAmount = 0.5});
    log(Ev::response, Op::purchase, {.amount = 11.0, .authCode = "A1", .correlationId = kTxn, .gatewayTxnId = "G1", .surchargeAmount = 0.0});
    PaymentTransactionLog r = row(kTxn);
    EXPECT_EQ(r.amount, 10.0);           // an amount is stored: kept until the status changes
    EXPECT_EQ(r.surchargeAmount, 0.5);   // a zero surcharge never overwrites one
    EXPECT_EQ(r.authCode, "A1");
    EXPECT_EQ(r.gatewayTxnId, "G1");
    log(Ev::approved, Op::purchase, {.amount = 12.0, .correlationId = kTxn, .surchargeAmount = 0.7});
    r = row(kTxn);
    EXPECT_EQ(r.amount, 12.0);
    EXPECT_EQ(r.surchargeAmount, 0.7);
}

// For polls and teardowns only the request text is left out; the response is kept, as is the
// request of a purchase.
TEST_F(PaymentLogTest, RequestPayloadsOfPollsAndTeardownsAreNotStored)
{
    log(Ev::response, Op::status, {.correlationId = kTxn, .requestPayload = "req", .responsePayload = "res"});
    log(Ev::response, Op::teardown, {.correlationId = kTxn, .requestPayload = "req2"});
    log(Ev::request, Op::purchase, {.correlationId = kTxn, .requestPayload = "req3"});
    const PaymentTransactionLog r = row(kTxn);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_FALSE(r.steps[0].requestPayload);
    EXPECT_EQ(r.steps[0].responsePayload, "res");
    EXPECT_FALSE(r.steps[1].requestPayload);
    EXPECT_EQ(r.steps[2].requestPayload, "req3");
}

// logStatusChange() returns true when the poll became a step and false when it was only counted.
// Repeats are held back and folded into the stored step 5 s after it was written, or when another
// step of the transaction is logged.
TEST_F(PaymentLogTest, RepeatedStatusPollsAreCountedAndFolded)
{
    const auto poll = [&](const QString& key) {
        PaymentStatusPoll p{.correlationId = kTxn, .durationMs = 40, .gateway = PaymentGateway::windcave, .statusKey = key};
        return await(service->logStatusChange(p));
    };
    EXPECT_TRUE(poll("busy"));
    // Marked as uploaded by hand, to show below that folding repeats does not queue the row for
    // upload again.
    exec(QStringLiteral("UPDATE PaymentTransactionLogs SET SyncStatus = 'SYNCED'"));
    for (int i = 1; i <= 9; ++i) {
        clock.advance(1000);
        EXPECT_FALSE(poll("busy")) << i;
        if (i == 5) {
            // 5 s after the written poll: the five repeats are folded into it.
            const PaymentTransactionLog r = row(kTxn);
            ASSERT_EQ(r.steps.size(), 1u);
            // The written poll counts as one, so five repeats make 6.
            EXPECT_EQ(r.steps[0].repeatCount, 6);
            EXPECT_EQ(r.steps[0].lastAt, kStart + 5000);
            EXPECT_EQ(r.updatedAt, kStart + 5000);
            EXPECT_EQ(r.syncStatus, PaymentLogSyncStatus::synced);
        }
    }
    // Repeats 6 to 9 come less than 5 s after that fold, so they are counted but not yet in the
    // row.
    EXPECT_EQ(row(kTxn).steps[0].repeatCount, 6);
    clock.advance(1000);
    // A real step first folds in the held repeats, 6 + 4 = 10, and then adds itself. lastAt is the
    // time of the last poll, 9 s, and not of the approval at 10 s. Unlike a fold, the new step
    // makes the row pending again.
    log(Ev::approved, Op::purchase, {.correlationId = kTxn});
    const PaymentTransactionLog r = row(kTxn);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].repeatCount, 10);
    EXPECT_EQ(r.steps[0].lastAt, kStart + 9000);
    EXPECT_EQ(r.steps[1].event, Ev::approved);
    EXPECT_EQ(r.syncStatus, PaymentLogSyncStatus::pending);
    // A new state after the verdict is written again.
    EXPECT_TRUE(poll("busy"));
}

// With no id, two polls cannot be known to belong together, so an equal statusKey is not enough to
// fold them and each gets a row.
TEST_F(PaymentLogTest, PollsWithoutATransactionIdAreNeverCollapsed)
{
    PaymentStatusPoll p{.statusKey = "same"};
    EXPECT_TRUE(await(service->logStatusChange(p)));
    EXPECT_TRUE(await(service->logStatusChange(p)));
    EXPECT_EQ(count(), 2);
}

// The context's values win over the ones in the entry: the "ignored" order id is not stored, and
// the final count of one row shows that the "ignored" correlation id opened no second transaction.
TEST_F(PaymentLogTest, ContextFillsItsOwnFields)
{
    PaymentLogContext ctx{.gateway = PaymentGateway::sektor, .correlationId = kTxn, .orderId = "ord-9", .amount = 20.0,
                          .terminalId = "10.1.1.1:5643", .service = service.get()};
    await(ctx.log(Ev::request, Op::purchase, {.correlationId = "ignored", .orderId = "ignored"}));
    // Set after the first step, as happens when the id is known only later; the next step logged
    // through the context carries it into the existing row.
    ctx.gatewayTxnId = "sess-1";
    PaymentStatusPoll p{.durationMs = 12, .event = Ev::response, .httpStatus = 200, .resultText = "waiting", .statusKey = "2"};
    // The poll names neither a transaction nor a gateway. Both come from the context, which is
    // also what lets the second, equal poll be recognised as a repeat.
    EXPECT_TRUE(await(ctx.logStatusChange(p)));
    EXPECT_FALSE(await(ctx.logStatusChange(p)));
    const PaymentTransactionLog r = row(kTxn);
    EXPECT_EQ(r.gateway, PaymentGateway::sektor);
    EXPECT_EQ(r.orderId, "ord-9");
    EXPECT_EQ(r.amount, 20.0);
    EXPECT_EQ(r.terminalId, "10.1.1.1:5643");
    EXPECT_EQ(r.gatewayTxnId, "sess-1");
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[1].operation, Op::status);
    EXPECT_EQ(r.steps[1].httpStatus, 200);
    EXPECT_EQ(count(), 1);
}

// QCoro tasks start running when they are created, so all twelve writes are under way before the
// first is awaited. Two transactions take turns, which shows that order holds within each row
// while writes overlap.
TEST_F(PaymentLogTest, StepsOfOneTransactionAreWrittenInTheOrderLogged)
{
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 12; ++i)
        writes.push_back(service->log(Ev::response, PaymentGateway::windcave, Op::purchase,
                                      {.correlationId = i % 2 ? kTxn : QStringLiteral("other"),
                                       .resultText = QString::number(i)}));
    for (auto& w : writes)
        await(std::move(w));
    for (const QString& id : {kTxn, QStringLiteral("other")}) {
        const PaymentTransactionLog r = row(id);
        ASSERT_EQ(r.steps.size(), 6u);
        // Odd numbers went to kTxn and even ones to "other", so step k holds 2k + 1 or 2k: for k =
        // 2 that is 5 and 4.
        for (std::size_t k = 0; k < r.steps.size(); ++k)
            EXPECT_EQ(r.steps[k].statusText, QString::number(static_cast<int>(k) * 2 + (id == kTxn ? 1 : 0)));
    }
}

// The trigger makes SQLite refuse one particular insert. The failure must not stop the calls that
// follow, and since no row was left behind, the next step of the same transaction creates it.
TEST_F(PaymentLogTest, AFailedWriteIsReportedAndLaterStepsAreStillWritten)
{
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON PaymentTransactionLogs WHEN NEW.ResultText = 'boom' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    log(Ev::request, Op::purchase, {.correlationId = kTxn, .resultText = "boom"});
    EXPECT_EQ(count(), 0);
    log(Ev::approved, Op::purchase, {.correlationId = kTxn, .resultText = "fine"});
    EXPECT_EQ(row(kTxn).status, PaymentTxnStatus::approved);
}

// The list holds at most 60 entries, and the marker takes one of them, so 61 steps lose two: steps
// 0 to 9 stay, one marker stands for 10 and 11, and steps 12 to 60 follow, 10 + 1 + 49 = 60.
TEST_F(PaymentLogTest, LongStepListsAreTrimmed)
{
    for (int i = 0; i < 61; ++i) {
        log(Ev::response, Op::purchase, {.correlationId = kTxn, .resultText = QString::number(i)});
        clock.advance(10);
    }
    const PaymentTransactionLog r = row(kTxn);
    ASSERT_EQ(r.steps.size(), 60u);
    EXPECT_EQ(r.steps[9].statusText, "9");
    EXPECT_EQ(r.steps[10].statusText, QStringLiteral("… 2 step(s) omitted — log limit reached"));
    EXPECT_EQ(r.steps[10].repeatCount, 2);
    // The marker covers the time of what it replaces. Steps are 10 ms apart, so step 10 was at
    // +100 and step 11 at +110.
    EXPECT_EQ(r.steps[10].at, kStart + 100);
    EXPECT_EQ(r.steps[10].lastAt, kStart + 110);
    EXPECT_EQ(r.steps[11].statusText, "12");
    EXPECT_EQ(r.steps[59].statusText, "60");
}

// Only payloads go, never the steps, so the list still shows what happened and when. The first and
// the last two payloads survive, because dropping starts after the first.
TEST_F(PaymentLogTest, HeavyPayloadsAreDroppedMiddleFirst)
{
    // Kept below the redactor's cut at 8000 characters, so each payload arrives whole. Twenty of
    // them weigh 20 × (7900 + 120) = 160,400, and at least four must go to get under 131,072.
    const QString big(7900, QLatin1Char('x'));
    for (int i = 0; i < 20; ++i)
        log(Ev::response, Op::purchase, {.correlationId = kTxn, .responsePayload = big});
    const PaymentTransactionLog r = row(kTxn);
    ASSERT_EQ(r.steps.size(), 20u);
    qint64 weight = 0;
    for (const auto& s : r.steps)
        weight += s.responsePayload.value_or(QString()).size() + 120;
    EXPECT_LE(weight, 131072);
    EXPECT_TRUE(r.steps.front().hasPayload());
    EXPECT_TRUE(r.steps[18].hasPayload());
    EXPECT_TRUE(r.steps[19].hasPayload());
    EXPECT_FALSE(r.steps[1].hasPayload());
}

// A decided payment is ready for upload at once. One still in progress waits for ten idle minutes,
// so that it is not sent while more steps are likely.
TEST_F(PaymentLogTest, RowsAreDueWhenFinalOrIdleForTenMinutes)
{
    log(Ev::request, Op::purchase, {.correlationId = "open"});
    log(Ev::approved, Op::purchase, {.correlationId = "done"});
    clock.advance(9 * 60'000);
    auto due = await(service->pending());
    ASSERT_TRUE(due.ok());
    ASSERT_EQ(due->size(), 1u);
    EXPECT_EQ(due->front().txnId, "done");
    EXPECT_EQ(*await(service->pendingCount()), 1);
    // Brings the idle time to 600,001 ms, just past the ten minutes, and the open row joins the
    // finished one.
    clock.advance(60'001);
    EXPECT_EQ(*await(service->pendingCount()), 2);
}

// Covers a step that is logged between reading the batch and its acknowledgement. Marking that row
// as synced would mean its new step is never uploaded.
TEST_F(PaymentLogTest, AnAcknowledgedRowThatChangedMeanwhileStaysPending)
{
    log(Ev::approved, Op::purchase, {.correlationId = "a"});
    log(Ev::approved, Op::purchase, {.correlationId = "b"});
    auto due = await(service->pending());
    ASSERT_TRUE(due.ok());
    ASSERT_EQ(due->size(), 2u);
    clock.advance(1000);
    log(Ev::response, Op::backendUpdate, {.correlationId = "b"});  // written while the batch was out
    // Both ids are acknowledged, but the batch is passed along as it was read, so the service can
    // tell which rows have changed since. Only "a" is marked, hence a count of 1.
    auto marked = await(service->markSynced(*due, {due->at(0).logId, due->at(1).logId}));
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(*marked, 1);
    EXPECT_EQ(cell("a", "SyncStatus").toString(), "SYNCED");
    EXPECT_EQ(cell("a", "SyncedAt").toString(), QString::number(kStart + 1000));
    EXPECT_EQ(cell("b", "SyncStatus").toString(), "PENDING");
    EXPECT_EQ(row("b").steps.size(), 2u);
}

// Each of the three surviving rows misses exactly one condition: it is not uploaded, not finished,
// or not old enough.
TEST_F(PaymentLogTest, PurgeDeletesOnlyUploadedFinishedRows)
{
    // Inserts directly because log() cannot produce a row that is already old and uploaded.
    // startedAgo is in milliseconds before kStart.
    const auto add = [&](const char* txn, const char* status, const char* sync, qint64 startedAgo, int linked = 1) {
        insertRow(QStringLiteral("PaymentTransactionLogs"),
                  values({{"LogId", newUuid()}, {"TxnId", txn}, {"Gateway", "POS"}, {"Operation", "PURCHASE"},
                          {"Status", status}, {"StartedAt", QString::number(kStart - startedAgo)},
                          {"UpdatedAt", QString::number(kStart - startedAgo)}, {"SyncStatus", sync},
                          {"SettlementLinked", linked}}));
    };
    // One millisecond more than 24 hours, so the row is just past the age limit.
    add("old-synced", "APPROVED", "SYNCED", 86'400'001);
    add("old-pending", "APPROVED", "PENDING", 86'400'001);
    add("old-open", "IN_PROGRESS", "SYNCED", 86'400'001);
    add("young-synced", "APPROVED", "SYNCED", 1000);
    EXPECT_EQ(await(service->purgeOldSynced()), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PaymentTransactionLogs WHERE TxnId = 'old-synced'")).toInt(), 0);
    EXPECT_EQ(count(), 3);
}

// These rows are too young for the age rule, so only the limit of 5000 rows can delete one. With
// 5001 rows a single one has to go.
TEST_F(PaymentLogTest, TheCeilingDeletesTheOldestUploadedRowsOnly)
{
    // A recursive query makes the rows in one statement, which is far quicker than 5001 calls to
    // log(). Both placeholders take kStart, so all the times are equal and age follows the order
    // of insertion.
    const QString fill = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5001) "
        "INSERT INTO PaymentTransactionLogs (LogId, TxnId, Gateway, Operation, Status, StartedAt, UpdatedAt, SyncStatus, "
        "SettlementLinked) SELECT 'L' || x, 'T' || x, 'POS', 'PURCHASE', 'DECLINED', ?, ?, "
        "CASE WHEN x = 1 THEN 'PENDING' ELSE 'SYNCED' END, 0 FROM c");
    const QString now = QString::number(kStart);
    exec(fill, {now, now});
    // The oldest row was never uploaded: it stays, and the next uploaded one goes instead.
    EXPECT_EQ(await(service->purgeOldSynced()), 1);
    // The ceiling counts T1 as well, but passes over it as pending and takes T2, the oldest row
    // that was uploaded.
    EXPECT_EQ(count(), 5000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PaymentTransactionLogs WHERE TxnId = 'T1'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PaymentTransactionLogs WHERE TxnId = 'T2'")).toInt(), 0);
}

// The clock stands still, so the newest-first order rests on the order of logging. T-4 is approved
// with a failed server save, which puts it in both the failure and the success lists.
TEST_F(PaymentLogTest, RecentListsFiltersAndSearches)
{
    log(Ev::approved, Op::purchase, {.correlationId = "T-1234-a", .orderId = "o1"});
    log(Ev::declined, Op::purchase, {.correlationId = "T-2"}, PaymentGateway::sektor);
    log(Ev::cancelled, Op::purchase, {.authCode = "xx1234", .correlationId = "T-3"});
    log(Ev::approved, Op::purchase, {.correlationId = "T-4"});
    log(Ev::error, Op::backendUpdate, {.correlationId = "T-4"});
    const auto ids = [](const std::vector<PaymentTransactionLog>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.txnId;
        return out;
    };
    EXPECT_EQ(ids(await(service->recent(std::nullopt, "", std::nullopt))), QStringList({"T-4", "T-3", "T-2", "T-1234-a"}));
    // The search text is trimmed and may match anywhere in a field: T-1234-a is found by its
    // transaction id and T-3 by its auth code.
    EXPECT_EQ(ids(await(service->recent(std::nullopt, "  1234 ", std::nullopt))), QStringList({"T-3", "T-1234-a"}));
    EXPECT_EQ(ids(await(service->recent(PaymentGateway::sektor, "", std::nullopt))), QStringList({"T-2"}));
    EXPECT_EQ(ids(await(service->recent(std::nullopt, "", PaymentLogStatusFilter::failure))), QStringList({"T-4", "T-2"}));
    EXPECT_EQ(ids(await(service->recent(std::nullopt, "", PaymentLogStatusFilter::success))), QStringList({"T-4", "T-1234-a"}));
    EXPECT_EQ(ids(await(service->recent(std::nullopt, "", PaymentLogStatusFilter::cancelled))), QStringList({"T-3"}));
    // The last argument skips rows from the top: after three of the four, only the oldest is left.
    EXPECT_EQ(ids(await(service->recent(std::nullopt, "", std::nullopt, 3))), QStringList({"T-1234-a"}));
    // As a wildcard, % would match all four rows. The empty result shows that it is searched for
    // as a plain character.
    EXPECT_TRUE(ids(await(service->recent(std::nullopt, "%", std::nullopt))).isEmpty());
}

}  // namespace
}  // namespace tabrune::testing
