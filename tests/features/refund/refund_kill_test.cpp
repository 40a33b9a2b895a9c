// A till killed after the terminal approved a card refund and before the approval was stored
// pays nothing back twice: on its next start the recovery asks the terminal, records the approval
// once and tells the back office once. The till is this test executable run again as a child
// process; it stops itself with SIGKILL inside the write of the approval.

#include "features/refund/refund_service.h"

#include "data/repositories/db_jobs.h"
#include "features/lock/idle_lock_service.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/settlement/settlement_fixture.h"
#include "support/async_helpers.h"
#include "support/card_terminal_fakes.h"
#include "support/child_run.h"

#include <sqlite3.h>

#include <csignal>

using namespace tabrune;
using namespace tabrune::refund;
using tabrune::test::ScriptedResponse;

namespace {

constexpr const char* kChildFolder = "TABRUNE_REFUND_CHILD_DB";
constexpr const char* kChildUrl = "TABRUNE_REFUND_CHILD_URL";
constexpr const char* kChildTerminal = "TABRUNE_REFUND_CHILD_TERMINAL";
constexpr const char* kChildStep = "TABRUNE_REFUND_CHILD_STEP";
constexpr const char* kRefundInitiate = "/pos/v1/restaurant-employee/initiate-refund";
constexpr const char* kRefundUpdate = "/pos/v1/restaurant-employee/update-refund-status";

QString terminalsOf(const QString& url)
{
    return QStringLiteral(R"({"WindCave":[{"serialNumber":"WC1","paymentGateway":"WindCave","deviceName":"Front","id":"wc-1",)"
                          R"("otherPaymentOptionMap":{"User":"u","Key":"k","Url":"%1","Station":"77"}}]})")
        .arg(url);
}

RefundRequest cardRefund()
{
    RefundRequest r;
    r.orderId = QStringLiteral("BO-1");
    r.settlementSeqId = 2;
    r.settlementType = QStringLiteral("Card");
    r.amountMinor = 1250;
    r.paidMinor = 1250;
    r.originalTxnRef = QStringLiteral("TXN-9");
    r.reason = QStringLiteral("Cold food");
    return r;
}

// The child: step "refund" runs the refund and dies inside the write of the approval; step
// "restart" runs what a start runs, the recovery of refunds left behind.
class RefundChild : public ChildTillFixture {
protected:
    void SetUp() override
    {
        startChildTill(kChildFolder, kChildUrl);
        Session::instance().employeeUuid = QStringLiteral("emp-7");
        Session::instance().posPaymentDeviceIds = terminalsOf(qEnvironmentVariable(kChildTerminal));
        // The till's payment log and terminal clients, on the child's database once it is chosen.
        paymentLog = std::make_unique<paymentlog::PaymentLogService>(DatabaseHelper::instance());
        windcave = std::make_unique<card_terminal::WindcavePaymentService>(&idleLock, paymentLog.get());
        adyen = std::make_unique<card_terminal::AdyenTerminalClient>(&idleLock, paymentLog.get());
        service = std::make_unique<RefundService>(card_terminal::TerminalClients{*windcave, *adyen, &idleLock, paymentLog.get()},
                                                  nullptr);
    }
    IdleLockService idleLock;
    std::unique_ptr<paymentlog::PaymentLogService> paymentLog;
    std::unique_ptr<card_terminal::WindcavePaymentService> windcave;
    std::unique_ptr<card_terminal::AdyenTerminalClient> adyen;
    std::unique_ptr<RefundService> service;
};

TEST_F(RefundChild, DISABLED_RunsOneStep)
{
    if (qEnvironmentVariableIsEmpty(kChildFolder))
        GTEST_SKIP();
    if (qEnvironmentVariable(kChildStep) == QLatin1String("refund")) {
        // The till stops the moment it starts to store the terminal's approval.
        auto armed = QCoro::waitFor(data::runJob(DatabaseHelper::instance(), [](SqliteConnection& c) -> DbStatus {
            const int rc = sqlite3_create_function(
                c.handle(), "stop_the_till", 0, SQLITE_UTF8, nullptr,
                [](sqlite3_context*, int, sqlite3_value**) { ::raise(SIGKILL); }, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return DbError{rc, QStringLiteral("no function")};
            return c.execute(QStringLiteral("CREATE TEMP TRIGGER stop_on_approval BEFORE UPDATE OF status ON main.RefundRecords "
                                            "WHEN NEW.status = 'APPROVED' BEGIN SELECT stop_the_till(); END"));
        }));
        ASSERT_TRUE(armed.ok()) << armed.error().message.toStdString();
        QCoro::waitFor(service->processRefund(nullptr, cardRefund()));
        FAIL() << "the till should have stopped while storing the approval";
    }
    QCoro::waitFor(service->recoverPending());
    QCoro::waitFor(paymentLog->drain());
}

class RefundKill : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        backOffice.server().handle("POST", kRefundInitiate, [](const test::RecordedRequest&) {
            return std::optional<ScriptedResponse>(test::BackOfficeStandIn::envelope(Json{{"refundTxnId", "RF-1"}}));
        });
        backOffice.server().handle("POST", kRefundUpdate, [](const test::RecordedRequest&) {
            return std::optional<ScriptedResponse>(test::BackOfficeStandIn::envelope(Json::object()));
        });
        insert("PaymentTransactionLogs",
               {{"LogId", "log-TXN-9"}, {"TxnId", "TXN-9"}, {"Gateway", "WINDCAVE"}, {"Operation", "PURCHASE"},
                {"Status", "APPROVED"}, {"StartedAt", "1700000000000"}, {"UpdatedAt", "1700000001000"},
                {"OrderId", "L-1"}, {"Amount", 12.5}, {"TerminalId", "wc-1"}, {"Steps", "[]"}});
        // The terminal approves the refund whenever it is asked.
        terminal.standing = test::windcaveFinished(true);
    }
    void TearDown() override
    {
        terminal.server.shutDown();
        test::drainPosted();
        SettlementFixture::TearDown();
    }
    int runChild(const QString& step)
    {
        return tabrune::test::runTestInChild(QStringLiteral("RefundChild.DISABLED_RunsOneStep"),
                                             {{QString::fromLatin1(kChildFolder), dataTestDatabaseFolder()},
                                              {QString::fromLatin1(kChildUrl), backOffice.baseUrl()},
                                              {QString::fromLatin1(kChildTerminal), terminal.url()},
                                              {QString::fromLatin1(kChildStep), step}});
    }
    int refundsAsked() const
    {
        int n = 0;
        for (const auto& r : terminal.server.requestsTo("POST", "/pos"))
            n += r.body.contains("<TxnType>Refund</TxnType>") ? 1 : 0;
        return n;
    }
    test::FakeWindcaveTerminal terminal;
};

TEST_F(RefundKill, AnApprovalCutOffBeforeItWasStoredIsRecordedOnceAfterRestart)
{
    EXPECT_EQ(runChild("refund"), -9);
    // The refund went to the terminal once; the approval never reached the store.
    EXPECT_EQ(refundsAsked(), 1);
    EXPECT_EQ(scalar("SELECT status FROM RefundRecords").toString(), "AT_TERMINAL");
    EXPECT_EQ(backOffice.server().count("POST", kRefundUpdate), 0);

    // The next start asks the terminal what became of it, records the approval and tells the
    // back office, without a second refund at the terminal.
    EXPECT_EQ(runChild("restart"), 0);
    EXPECT_EQ(scalar("SELECT status FROM RefundRecords").toString(), "DONE");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM RefundRecords").toInt(), 1);
    EXPECT_EQ(refundsAsked(), 1);
    EXPECT_EQ(backOffice.server().count("POST", kRefundInitiate), 1);
    EXPECT_EQ(backOffice.server().count("POST", kRefundUpdate), 1);

    // A further start finds nothing left to do.
    EXPECT_EQ(runChild("restart"), 0);
    EXPECT_EQ(backOffice.server().count("POST", kRefundUpdate), 1);
    EXPECT_EQ(refundsAsked(), 1);
}

}  // namespace
