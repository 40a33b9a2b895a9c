// The Sektor client against a fake terminal over HTTPS on loopback: request bodies and headers,
// the merchant cache, answers of each kind (approved, declined, error, unreadable, silent), the
// certificate check, cancel outcomes (an approval already on its way survives an accepted
// cancel), and the verdict query recovery and retries use. Time-outs run on the ManualClock.
#include "data/data_fixture.h"
#include "features/card_terminal/sektor_fake_terminal.h"

#include "core/settings/shared_pref.h"
#include "features/card_terminal/sektor_payment_service.h"
#include "features/card_terminal/sektor_recovery_query.h"
#include "features/lock/idle_lock_service.h"
#include "features/card_payment_log/payment_log_service.h"

#include <QRegularExpression>

using namespace tabrune;
using namespace tabrune::card_terminal::sektor;
using tabrune::test::TestTlsIdentity;
using Json = nlohmann::ordered_json;

namespace {

// Gives each test a fake terminal, an idle lock, a payment log and one client wired to all three.
// Time stands still unless a test moves the clock, so a time-out cannot fire by accident.
class SektorClientTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        // The merchant cache is shared by the clients of the process. An entry left by an earlier
        // test would spare a merchantlist request that a later test counts.
        SectorPaymentService::forgetAllCachedMerchantIds();
    }
    void TearDown() override
    {
        // The client's log context holds the address of paymentLog, so the client goes first,
        // while the log and the database are still there.
        client.reset();
        SectorPaymentService::forgetAllCachedMerchantIds();
        // Log writes still on their way finish before the fixture's log goes.
        QCoro::waitFor(paymentLog.drain());
        DataFixture::TearDown();
    }

    // Builds a fresh context per call, so two clients never share a log row. correlationId stays
    // unset here; CorrelationIdsAndPorts presets one to show that the constructor keeps it.
    std::shared_ptr<paymentlog::PaymentLogContext> context()
    {
        auto c = std::make_shared<paymentlog::PaymentLogContext>();
        c->service = &paymentLog;  // the till's, as the payment flows hand it
        c->gateway = records::logs::PaymentGateway::sektor;
        c->orderId = QStringLiteral("order-1");
        c->amount = 12.50;
        return c;
    }

    // Replaces the fixture's client. A reference from an earlier call must not be used afterwards,
    // since the assignment drops the fixture's hold on the old object. The default trust pins the
    // fake terminal's own certificate.
    SectorPaymentService& make(SektorTrust trust = SektorTrust{{TestTlsIdentity::terminal().certificate()}})
    {
        client = std::make_shared<SectorPaymentService>(terminal.ip(), terminal.port(), context(), trust, &idleLock);
        return *client;
    }

    template <class T>
    T run(QCoro::Task<T> task)
    {
        auto started = tabrune::test::start(std::move(task));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a T.
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return started.done(); }));
        return started.result();
    }

    // Starts `task`, waits until the terminal has `requests` requests, moves the clock by `ms`
    // and gives the result.
    template <class T>
    T runPast(QCoro::Task<T> task, int requests, qint64 ms)
    {
        auto started = tabrune::test::start(std::move(task));
        // `requests` is the total the server has recorded, not the number this task adds: a query
        // after one purchase passes 2. Moving the clock before the request is out could advance it
        // before the time-out has started to count.
        EXPECT_TRUE(terminal.server.waitForRequests(requests));
        clock.advance(ms);
        EXPECT_TRUE(tabrune::test::waitUntil([&] { return started.done(); }));
        return started.result();
    }

    // The payment log row of the client's transaction.
    tabrune::DbRow logRow()
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM PaymentTransactionLogs WHERE TxnId = ?"), {DbValue(client->logContext()->correlationId)}));
        EXPECT_TRUE(rows.ok());
        EXPECT_EQ(rows->size(), 1u);
        // An empty row stands in when nothing was found, so the test reports wrong cells instead
        // of reading the front of an empty result.
        return rows->empty() ? tabrune::DbRow{} : rows->front();
    }
    QString cell(const tabrune::DbRow& row, const char* column) { return row.value(QLatin1String(column)).toString(); }
    // Log writes can finish after the payment call has returned, so the status is polled. False
    // means that it never showed up within waitUntil's limit.
    bool waitForLog(const char* status)
    {
        return tabrune::test::waitUntil([&] {
            auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
                QStringLiteral("SELECT Status FROM PaymentTransactionLogs WHERE TxnId = ?"), {DbValue(client->logContext()->correlationId)}));
            return rows.ok() && !rows->empty() && rows->front().value(QStringLiteral("Status")).toString() == QLatin1String(status);
        });
    }

    SektorFakeTerminal terminal;
    IdleLockService idleLock;  // the till's, handed to the client as the payment flows hand it
    paymentlog::PaymentLogService paymentLog{dataTestDatabase()};
    // Declared last and so destroyed first, before the terminal, lock and log it was given.
    std::shared_ptr<SectorPaymentService> client;
};

TEST_F(SektorClientTest, CorrelationIdsAndPorts)
{
    const QString id = SectorPaymentService::newCorrelationId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^SEK-[0-9A-F]{8}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(id, SectorPaymentService::newCorrelationId());
    EXPECT_EQ(SectorPaymentService::portFrom(QStringLiteral("8443")), 8443);
    EXPECT_EQ(SectorPaymentService::portFrom(QString()), 5643);
    EXPECT_EQ(SectorPaymentService::portFrom(QStringLiteral("abc")), 5643);
    // 70000 is above 65535, the highest port, and falls back to the default just as empty and
    // non-numeric text do.
    EXPECT_EQ(SectorPaymentService::portFrom(QStringLiteral("70000")), 5643);

    auto kept = context();
    // This id is not hexadecimal, unlike generated ones, so the check also shows that a preset id
    // is taken as it stands.
    kept->correlationId = QStringLiteral("SEK-KEEPME00");
    SectorPaymentService withId(terminal.ip(), terminal.port(), kept, {});
    EXPECT_EQ(kept->correlationId, "SEK-KEEPME00");
    // Host and port together name the terminal. The same text becomes the log row's TerminalId,
    // from which recovery later finds the terminal again.
    EXPECT_EQ(withId.terminalKey(), QStringLiteral("127.0.0.1:%1").arg(terminal.port()));
    EXPECT_EQ(withId.baseUrl(), QStringLiteral("https://127.0.0.1:%1").arg(terminal.port()));
}

TEST_F(SektorClientTest, AsyncPurchaseSendsItsBodyInOrderWithTheCachedMerchant)
{
    SectorPaymentService& c = make();
    const auto merchant = run(c.resolveMerchantId());
    ASSERT_TRUE(merchant.ok()) << merchant.failure().message.toStdString();
    // Two layers: the outer result says whether the terminal answered, the optional inside says
    // whether it has a merchant.
    EXPECT_EQ(merchant.value(), std::optional<QString>(QStringLiteral("M1")));
    // The second payment of the process asks no merchant list.
    SectorPaymentService again(terminal.ip(), terminal.port(), context(), SektorTrust{{TestTlsIdentity::terminal().certificate()}});
    EXPECT_EQ(run(again.resolveMerchantId()).value(), std::optional<QString>(QStringLiteral("M1")));
    EXPECT_EQ(terminal.count("merchantlist"), 1);

    // Amounts go to the client in cents, so 1250 is the 12.50 of the log context.
    const auto first = run(c.purchaseAsync(1250, merchant.value()));
    ASSERT_TRUE(first.ok()) << first.failure().message.toStdString();
    EXPECT_EQ(first->status, 4);
    const auto posts = terminal.requestsOf(QStringLiteral("transaction"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
    // Compared as raw bytes, so key order counts, as does the type of each value: the flags are
    // strings while the amount and the receipt type are numbers. AsyncMode "1" is what makes the
    // fake terminal answer with a status instead of a finished transaction.
    EXPECT_EQ(posts[0].body, R"({"TxnType":"P","Amount":1250,"Merchant":"M1","EnableTip":"0","EnableSurcharge":"1","AsyncMode":"1","WithReceiptImageData":"1","ReceiptType":2})");
    EXPECT_EQ(c.activeSessionId(), std::optional<QString>(terminal.sessionOf(posts[0])));
    const auto gets = terminal.requestsOf(QStringLiteral("merchantlist"));
    EXPECT_EQ(gets[0].header("Accept"), "*/*");
    EXPECT_EQ(gets[0].header("Connection"), "keep-alive");

    const tabrune::DbRow row = logRow();
    EXPECT_EQ(cell(row, "Gateway"), "SEKTOR");
    // The first status does not settle the payment, so the row stays open. The session and
    // terminal stored with it are what recovery needs to ask for the outcome later.
    EXPECT_EQ(cell(row, "Status"), "IN_PROGRESS");
    EXPECT_EQ(cell(row, "GatewayTxnId"), terminal.sessionOf(posts[0]));
    EXPECT_EQ(cell(row, "TerminalId"), QStringLiteral("127.0.0.1:%1").arg(terminal.port()));
    EXPECT_EQ(cell(row, "OrderId"), "order-1");
}

TEST_F(SektorClientTest, ATerminalWithoutMerchantsGetsNoMerchantKey)
{
    terminal.merchants = Json::array();
    SectorPaymentService& c = make();
    const auto merchant = run(c.resolveMerchantId());
    ASSERT_TRUE(merchant.ok());
    // An empty merchant list is a successful answer without a merchant, not a failure, and the
    // payment goes ahead.
    EXPECT_FALSE(merchant.value().has_value());
    ASSERT_TRUE(run(c.purchaseAndCash(1000, 2000, merchant.value())).ok());
    const auto posts = terminal.requestsOf(QStringLiteral("transaction"));
    // The sale and the cash-out travel as separate amounts, 1000 and 2000, and are not added up.
    // The Merchant key is left out altogether rather than sent empty.
    EXPECT_EQ(posts[0].body, R"({"TxnType":"PC","Amount":1000,"AmtCash":2000,"EnableSurcharge":"1","AsyncMode":"0","WithReceiptImageData":"1","ReceiptType":2})");
}

// What a synchronous transaction's answer becomes, and the payment log row's status after it.
TEST_F(SektorClientTest, SynchronousAnswersOfEachKind)
{
    // `ok` tells whether the client could read an answer, `success` whether that answer approved
    // the payment. A decline is therefore ok without success, and `failure` is compared just for
    // cases that are not ok.
    struct Case {
        const char* name;
        QByteArray body;  // the whole answer; empty: the standard one with `response`
        Json response;
        bool ok;
        bool success;
        const char* logStatus;
        const char* failure;
    };
    const std::vector<Case> cases{
        {"approved", {}, Json{{"Transaction", SektorFakeTerminal::transaction(true, "APPROVED", 1255, 50, 5)}}, true, true, "APPROVED", ""},
        {"declined", {}, Json{{"Transaction", SektorFakeTerminal::transaction(false, "INSUFFICIENT FUNDS")}}, true, false, "DECLINED", ""},
        {"error form", {}, Json{{"ErrMessage", "Card read error"}, {"Suggestion", "Retry"}, {"StatusCode", "E12"}}, true, false, "ERROR", ""},
        {"truncated", R"({"SessionId":"x","Response":{"Transaction":{"Success":"1","lAuth)", {}, false, false, "ERROR",
         "Transaction failed: unreadable terminal answer - the payment's outcome is unknown"},
        // Only "Success" "1" approves: an answer without the key has declined.
        {"no Success key", {}, Json{{"Transaction", Json{{"ResponseText", "??"}}}}, true, false, "DECLINED", ""},
        {"not an object", R"([1,2,3])", {}, false, false, "ERROR", "Transaction failed: unreadable terminal answer - the payment's outcome is unknown"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round starts with an empty log and no recorded requests, so nothing from the
        // previous case can satisfy the checks below.
        emptyDatabase();
        terminal.server.clearRecords();
        const QByteArray body = !k.body.isEmpty() ? k.body : QByteArray::fromStdString(Json{{"SessionId", "s"}, {"Response", k.response}}.dump());
        // Takes over from the fake terminal's own answers. `body` is captured by value because the
        // server keeps the handler after this round's local variable is gone.
        terminal.server.handleUnmatched([body](const tabrune::test::RecordedRequest& r) {
            if (!r.path.endsWith("/transaction"))
                return std::optional<tabrune::test::ScriptedResponse>();
            return std::optional<tabrune::test::ScriptedResponse>(tabrune::test::ScriptedResponse::json(200, body));
        });
        SectorPaymentService& c = make();
        const auto answer = run(c.purchaseAndCash(1200, 500, QStringLiteral("M1")));
        EXPECT_EQ(answer.ok(), k.ok);
        if (answer.ok()) {
            EXPECT_EQ(answer->success, k.success);
        } else {
            EXPECT_EQ(answer.failure().message, QString::fromUtf8(k.failure));
            // The terminal may have charged the card although its answer could not be read, so the
            // failure must not pass for a decline.
            EXPECT_TRUE(answer.failure().outcomeUnknown());
        }
        // The session is released after unreadable answers too, not just after approvals and
        // declines.
        EXPECT_FALSE(c.activeSessionId().has_value());
        EXPECT_TRUE(waitForLog(k.logStatus));
        // Wrapped in QByteArray to compare the text; two const char pointers would compare
        // addresses.
        if (QByteArray(k.name) == "approved") {
            const tabrune::DbRow row = logRow();
            EXPECT_EQ(cell(row, "AuthCode"), "AUTH42");
            // The surcharge is the fee plus its tax: 50 + 5 cents gives 0.55, and the remaining
            // 1200 of the 1255 total is the sale.
            EXPECT_DOUBLE_EQ(row.value(QStringLiteral("SurchargeAmount")).toDouble(), 0.55);
        }
    }
}

TEST_F(SektorClientTest, ASilentTransactionTimesOutAfter120SecondsAndForgetsTheMerchant)
{
    terminal.silent.insert(QStringLiteral("transaction"));
    SectorPaymentService& c = make();
    ASSERT_TRUE(run(c.resolveMerchantId()).ok());
    auto started = tabrune::test::start(c.purchaseAndCash(1000, 500, QStringLiteral("M1")));
    // The merchant list was the first request, so the second is the transaction, and its time-out
    // is running from here on.
    ASSERT_TRUE(terminal.server.waitForRequests(2));
    clock.advance(119'000);
    // Lets queued work run first, so that a time-out firing too early would show in the next
    // check. Together with the last second below this places the limit after 119 and no later than
    // 120 seconds.
    EXPECT_TRUE(tabrune::test::drainPosted());
    EXPECT_FALSE(started.done());
    EXPECT_EQ(idleLock.holdCount(), 1);  // "sektor-purchase" while it waits
    clock.advance(1'000);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return started.done(); }));
    ASSERT_FALSE(started.result().ok());
    EXPECT_EQ(started.result().failure().message, "Transaction timeout - terminal did not respond");
    EXPECT_EQ(started.result().failure().kind, PaxException::Kind::timeout);
    // The hold has to end with the time-out as well, or the till would stay unlocked after a
    // failed payment.
    EXPECT_EQ(idleLock.holdCount(), 0);
    EXPECT_TRUE(waitForLog("TIMEOUT"));
    // The next payment asks the terminal for its merchant again.
    ASSERT_TRUE(run(c.resolveMerchantId()).ok());
    // The time-out dropped the cached merchant, which makes this the second request for the list;
    // with the cache intact the count would still be 1.
    EXPECT_EQ(terminal.count("merchantlist"), 2);
}

TEST_F(SektorClientTest, ShortCallsTimeOutAfter15Seconds)
{
    terminal.silent.insert(QStringLiteral("querytransaction"));
    SectorPaymentService& c = make();
    ASSERT_TRUE(run(c.purchaseAsync(1000, std::nullopt)).ok());
    const QString session = *c.activeSessionId();
    // The purchase was request 1 and the query is request 2.
    const auto answer = runPast(c.queryTransaction(session), 2, 15'000);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.failure().message, "Query timeout");
    EXPECT_EQ(answer.failure().kind, PaxException::Kind::timeout);
}

TEST_F(SektorClientTest, ACertificateOutsideTheTrustFailsTheHandshake)
{
    // The server now shows a certificate other than the one make() pins by default.
    terminal.server.useTls(TestTlsIdentity::other().serverConfiguration());
    SectorPaymentService& c = make();
    const auto merchants = run(c.getMerchants());
    ASSERT_FALSE(merchants.ok());
    EXPECT_EQ(merchants.failure().message, "SSL Handshake failed - terminal may use self-signed certificate");
    EXPECT_EQ(merchants.failure().kind, PaxException::Kind::tls);
    // The sale fails for the same reason as the merchant list but words it differently, so both
    // messages are checked.
    const auto sale = run(c.purchaseAndCash(1000, 100, std::nullopt));
    ASSERT_FALSE(sale.ok());
    EXPECT_EQ(sale.failure().message, "SSL error - check terminal certificate");
    EXPECT_TRUE(terminal.server.requests().isEmpty());  // nothing was ever said to it

    // The system's authorities do not vouch for a self-signed terminal either.
    terminal.server.useTls(TestTlsIdentity::terminal().serverConfiguration());
    // An empty trust pins nothing, which leaves the terminal's own certificate without anyone to
    // vouch for it.
    SectorPaymentService& untrusted = make(SektorTrust{});
    EXPECT_EQ(run(untrusted.getMerchants()).failure().kind, PaxException::Kind::tls);
}

TEST_F(SektorClientTest, APinnedCertificateIsAcceptedForTheTerminalsAddress)
{
    // The terminal's certificate names no address; pinned, it is the terminal.
    terminal.server.useTls(TestTlsIdentity::noName().serverConfiguration());
    // Identity rests on the pinned certificate here, since there is no name in it to match against
    // 127.0.0.1.
    SectorPaymentService& c = make(SektorTrust{{TestTlsIdentity::noName().certificate()}});
    const auto merchants = run(c.getMerchants());
    ASSERT_TRUE(merchants.ok()) << merchants.failure().message.toStdString();
    EXPECT_EQ(merchants->merchants.size(), 1u);
}

TEST_F(SektorClientTest, CancelOutcomes)
{
    SectorPaymentService& c = make();
    // Without a session there is nothing to cancel, and the client answers without contacting the
    // terminal.
    EXPECT_EQ(run(c.cancelTransaction()), SektorCancelOutcome::noActiveSession);
    EXPECT_TRUE(terminal.server.requests().isEmpty());

    ASSERT_TRUE(run(c.purchaseAsync(1000, std::nullopt)).ok());
    terminal.cancelSuccess = QStringLiteral("0");
    EXPECT_EQ(run(c.cancelTransaction()), SektorCancelOutcome::refused);
    // A refused cancel leaves the transaction running, so the session must be kept for further
    // queries or another cancel. The accepted one below clears it.
    EXPECT_TRUE(c.activeSessionId().has_value());
    const auto cancels = terminal.requestsOf(QStringLiteral("canceltransaction"));
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].method, "POST");
    // The session to cancel is named in the request path, so the body stays empty.
    EXPECT_TRUE(cancels[0].body.isEmpty());

    terminal.cancelSuccess = QStringLiteral("1");
    EXPECT_EQ(run(c.cancelTransaction()), SektorCancelOutcome::accepted);
    EXPECT_FALSE(c.activeSessionId().has_value());

    // `c` is no longer valid from here on. The new client has its own correlation id, so the
    // CANCELLED row belongs to this purchase.
    SectorPaymentService& next = make();
    ASSERT_TRUE(run(next.purchaseAsync(1000, std::nullopt)).ok());
    EXPECT_EQ(run(next.cancelTransaction()), SektorCancelOutcome::accepted);
    EXPECT_TRUE(waitForLog("CANCELLED"));

    terminal.silent.insert(QStringLiteral("canceltransaction"));
    ASSERT_TRUE(run(next.purchaseAsync(1000, std::nullopt)).ok());
    // The expected count is one more than the requests already recorded, which is the cancel
    // itself. Silence is reported as failed, not as refused, because the terminal never gave an
    // answer.
    EXPECT_EQ(runPast(next.cancelTransaction(), terminal.server.requests().size() + 1, 15'000), SektorCancelOutcome::failed);
}

// A cancel the terminal accepts ends a purchase with cash-out (or a refund) still waiting for its
// answer at once: it fails as cancelled, the idle-lock hold goes, the log row ends CANCELLED and
// the terminal's late answer changes nothing.
TEST_F(SektorClientTest, AnAcceptedCancelEndsTheTransactionStillWaiting)
{
    terminal.syncTransaction = SektorFakeTerminal::transaction(true, "APPROVED");
    SectorPaymentService& c = make();
    // The sale's approval is held back for 30 seconds while the cancel is answered at once, so the
    // cancel overtakes an answer that is already scripted.
    terminal.server.handleUnmatched([&](const tabrune::test::RecordedRequest& r) -> std::optional<tabrune::test::ScriptedResponse> {
        const QString session = terminal.sessionOf(r);
        if (r.path.endsWith("/transaction")) {
            terminal.sessions.insert(session);
            return tabrune::test::ScriptedResponse::json(200, QByteArray::fromStdString(
                                                                      Json{{"SessionId", session.toStdString()},
                                                                           {"Response", Json{{"Transaction", terminal.syncTransaction}}}}
                                                                          .dump()))
                    .after(30'000);
        }
        if (r.path.endsWith("/canceltransaction"))
            return tabrune::test::ScriptedResponse::json(200, R"({"SessionId":"s","Response":{"Success":"1"}})");
        return std::nullopt;
    });
    auto sale = tabrune::test::start(c.purchaseAndCash(1000, 500, std::nullopt));
    // The cancel must come after the sale has reached the terminal, otherwise it could find no
    // active session.
    ASSERT_TRUE(terminal.server.waitForRequests(1));
    EXPECT_EQ(run(c.cancelTransaction()), SektorCancelOutcome::accepted);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return sale.done(); }));  // no time passed on the till's clock
    ASSERT_FALSE(sale.result().ok());
    EXPECT_EQ(sale.result().failure().kind, PaxException::Kind::cancelled);
    // The terminal confirmed the cancel, so the outcome is known, unlike after an unreadable
    // answer.
    EXPECT_FALSE(sale.result().failure().outcomeUnknown());
    EXPECT_EQ(idleLock.holdCount(), 0);
    EXPECT_TRUE(waitForLog("CANCELLED"));
    // Now the held-back approval falls due. The row must still read CANCELLED afterwards.
    clock.advance(30'000);
    EXPECT_TRUE(tabrune::test::drainPosted());
    EXPECT_TRUE(waitForLog("CANCELLED"));
}

// An answer other than 200: the merchant list names the status and its reason phrase; a
// transaction fails with the status, logged as the transaction's failure.
TEST_F(SektorClientTest, HttpFailuresNameTheStatus)
{
    terminal.server.handleUnmatched([](const tabrune::test::RecordedRequest&) {
        return std::optional<tabrune::test::ScriptedResponse>(tabrune::test::ScriptedResponse::json(503, R"({"busy":true})"));
    });
    SectorPaymentService& c = make();
    const auto merchants = run(c.getMerchants());
    ASSERT_FALSE(merchants.ok());
    EXPECT_EQ(merchants.failure().message, "HTTP 503: Service Unavailable");
    const auto sale = run(c.purchaseAndCash(1000, 500, QStringLiteral("M1")));
    ASSERT_FALSE(sale.ok());
    EXPECT_EQ(sale.failure().message, "HTTP 503");
    EXPECT_TRUE(waitForLog("ERROR"));
    // The log keeps the failure text among the row's steps, so the HTTP status can be found there
    // later.
    EXPECT_TRUE(cell(logRow(), "Steps").contains(QStringLiteral("Transaction failed: HTTP 503"))) << cell(logRow(), "Steps").toStdString();
}

TEST_F(SektorClientTest, QueryAnswersAreReadLeniently)
{
    SectorPaymentService& c = make();
    ASSERT_TRUE(run(c.purchaseAsync(1000, std::nullopt)).ok());
    const QString session = *c.activeSessionId();
    // The answers are given in turn: first a Status sent as text, "11", which must be read as the
    // number 11, then a completed one whose Transaction is an empty object.
    terminal.queries = {Json{{"Status", "11"}, {"StatusText", "Sign"}, {"DigitalSig", "QUJD"}}, Json{{"Status", 1}, {"Transaction", Json::object()}}};
    const auto sign = run(c.queryTransaction(session));
    ASSERT_TRUE(sign.ok());
    EXPECT_EQ(sign->status, 11);
    EXPECT_EQ(sign->digitalSig, "QUJD");
    const auto done = run(c.queryTransaction(session));
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done->completed());
    // An empty object counts as no transaction data, yet the completed status still ends the
    // active session.
    EXPECT_FALSE(done->transaction.has_value());
    EXPECT_FALSE(c.activeSessionId().has_value());
    // Completed without transaction data is no verdict.
    EXPECT_EQ(verdictOf(done.value()).kind, SektorVerdict::Kind::unknown);
}

TEST_F(SektorClientTest, TheVerdictOfAnEarlierSession)
{
    SectorPaymentService& c = make();
    ASSERT_TRUE(run(c.purchaseAsync(1000, std::nullopt)).ok());
    // queryOutcome is static and gets everything as arguments, the way a later run would have it
    // from the log, so these values are copied out of the client.
    const QString session = *c.lastSessionId();
    const QString terminalId = c.terminalKey();
    const QString txnId = c.logContext()->correlationId;
    const SektorTrust trust{{TestTlsIdentity::terminal().certificate()}};

    struct Case {
        const char* name;
        Json query;
        SektorVerdict::Kind kind;
    };
    // Declined and cancelled differ just in their response text, as both come back completed
    // without success. The approved case carries 1255 cents in total, of which 50 + 5 are
    // surcharge, giving 12.55 and 0.55.
    const std::vector<Case> cases{
        {"approved", SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED", 1255, 50, 5)), SektorVerdict::Kind::approved},
        {"declined", SektorFakeTerminal::completed(SektorFakeTerminal::transaction(false, "DECLINED")), SektorVerdict::Kind::declined},
        {"cancelled", SektorFakeTerminal::completed(SektorFakeTerminal::transaction(false, "CANCELLED BY USER")), SektorVerdict::Kind::cancelled},
        {"running", SektorFakeTerminal::status(5), SektorVerdict::Kind::inProgress},
        {"unknown status", SektorFakeTerminal::status(42), SektorVerdict::Kind::unknown},
        {"no transaction data", Json{{"Status", 1}}, SektorVerdict::Kind::unknown},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A single queued answer repeats, so the verdict does not depend on how often the terminal
        // is asked.
        terminal.queries = {k.query};
        const SektorVerdict v = run(SectorPaymentService::queryOutcome(terminalId, session, txnId, trust));
        EXPECT_EQ(v.kind, k.kind) << toString(v.kind).toStdString();
        if (k.kind == SektorVerdict::Kind::approved) {
            EXPECT_EQ(v.authCode, "AUTH42");
            EXPECT_EQ(v.reference, "000123");
            EXPECT_DOUBLE_EQ(v.amount, 12.55);
            EXPECT_DOUBLE_EQ(v.surchargeAmount, 0.55);
        }
    }
    // The fake terminal answers 404 for a session it never saw, and that alone becomes notFound.
    EXPECT_EQ(run(SectorPaymentService::queryOutcome(terminalId, QStringLiteral("never-seen"), txnId, trust)).kind,
              SektorVerdict::Kind::notFound);
    terminal.silent.insert(QStringLiteral("querytransaction"));
    auto silent = tabrune::test::start(SectorPaymentService::queryOutcome(terminalId, session, txnId, trust));
    ASSERT_TRUE(terminal.server.waitForRequests(terminal.server.requests().size() + 1));
    clock.advance(15'000);
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return silent.done(); }));
    // Silence proves nothing about the payment, so it must stay unknown and not turn into notFound
    // or declined.
    EXPECT_EQ(silent.result().kind, SektorVerdict::Kind::unknown);
    EXPECT_EQ(run(SectorPaymentService::queryOutcome(QString(), session, txnId, trust)).kind, SektorVerdict::Kind::unknown);
}

}  // namespace

namespace {

TEST_F(SektorClientTest, RecoveryAsksTheTerminalTheLogRowNames)
{
    // The recovery query is given no trust, so the terminal's certificate has to be in the
    // settings before it runs.
    ASSERT_TRUE(QCoro::waitFor(SharedPref::setSharedData(SharedPref::sektorTerminalCertificates(),
                                                 QString::fromLatin1(TestTlsIdentity::terminal().certificatePem)))
                    .ok);
    SectorPaymentService& c = make();
    ASSERT_TRUE(run(c.purchaseAsync(1000, std::nullopt)).ok());
    terminal.queries = {SektorFakeTerminal::completed(SektorFakeTerminal::transaction(true, "APPROVED", 1255, 50, 5))};
    // Just these three fields are filled in: the transaction id, the session and the terminal to
    // ask.
    records::logs::PaymentTransactionLog row;
    row.txnId = c.logContext()->correlationId;
    row.gatewayTxnId = *c.lastSessionId();
    row.terminalId = c.terminalKey();
    const cardrecovery::TerminalVerdict v = run(sektorRecoveryQuery()(row));
    EXPECT_EQ(v.kind, cardrecovery::TerminalVerdictKind::approved);
    EXPECT_EQ(v.amount, std::optional<double>(12.55));
    EXPECT_EQ(v.authCode, "AUTH42");
    row.gatewayTxnId = QStringLiteral("unknown-session");
    // The terminal answers 404 here too, but recovery reports notFound as unknown, so the payment
    // is not taken as failed.
    EXPECT_EQ(run(sektorRecoveryQuery()(row)).kind, cardrecovery::TerminalVerdictKind::unknown);
    // Removes the stored certificate so that it does not carry over into later tests.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::sektorTerminalCertificates(), QString()));
}

}  // namespace
