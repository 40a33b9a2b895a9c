// A till killed in the middle of charging an order to a customer account leaves the charge
// whole or not at all: the account's ledger row, its balance, its record of the order, the
// order's "Account" settlement and the order's totals are written together. The till is this
// test executable run again as a child process; it stops itself with SIGKILL when the charge,
// with the ledger row and the account's balance already written, comes to the settlement.
#include "features/settlement/settlement_fixture.h"

#include "data/repositories/db_jobs.h"
#include "features/account_screens/account_charge_service.h"
#include "support/child_run.h"
#include "support/installed_cart.h"

#include <sqlite3.h>

#include <csignal>

using namespace tabrune;
using namespace tabrune::account_screens;

namespace {

constexpr const char* kChargeChildFolder = "TABRUNE_ACCOUNT_CHARGE_CHILD_DB";
constexpr const char* kChargeChildUrl = "TABRUNE_ACCOUNT_CHARGE_CHILD_URL";
constexpr const char* kChargeChildStep = "TABRUNE_ACCOUNT_CHARGE_CHILD_STEP";

// The child: step "cut" charges the order and dies when the settlement row is about to be
// stored; step "charge" charges it as a restarted till does.
class AccountChargeChild : public ChildTillFixture {
protected:
    void SetUp() override
    {
        startChildTill(kChargeChildFolder, kChargeChildUrl);
        printQueue = std::make_unique<kitchen::PrintQueueManager>(DatabaseHelper::instance());
        payments = preparePaymentTill({windcave, adyen}, std::make_shared<FakeBillPrinter>(), nullptr, *printQueue);
    }
    card_terminal::WindcavePaymentService windcave;
    card_terminal::AdyenTerminalClient adyen;
    // The till's print queue, built on the child's database once it is open.
    std::unique_ptr<kitchen::PrintQueueManager> printQueue;
    std::unique_ptr<payment::PaymentController> payments;
};

TEST_F(AccountChargeChild, DISABLED_RunsOneStep)
{
    if (qEnvironmentVariableIsEmpty(kChargeChildFolder))
        GTEST_SKIP();
    payment::PaymentController& pc = *payments;
    pc.orderId.set("order-ak");
    ASSERT_TRUE(QCoro::waitFor(pc.remaining().getRemainingAmount("order-ak")));
    AccountChargeService service(pc, {}, &tabrune::test::cart());
    if (qEnvironmentVariable(kChargeChildStep) == QLatin1String("cut")) {
        auto armed = QCoro::waitFor(data::runJob(DatabaseHelper::instance(), [](SqliteConnection& c) -> DbStatus {
            const int rc = sqlite3_create_function(
                c.handle(), "stop_the_till", 0, SQLITE_UTF8, nullptr,
                [](sqlite3_context*, int, sqlite3_value**) { ::raise(SIGKILL); }, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return DbError{rc, QStringLiteral("no function")};
            return c.execute(QStringLiteral("CREATE TEMP TRIGGER stop_on_settlement BEFORE INSERT ON main.OrderBillSettlement "
                                            "BEGIN SELECT stop_the_till(); END"));
        }));
        ASSERT_TRUE(armed.ok()) << armed.error().message.toStdString();
        QCoro::waitFor(service.charge("charge-cut", "acc-k", 12.34, std::nullopt));
        FAIL() << "the till should have stopped while storing the settlement";
    }
    const ChargeResult result = QCoro::waitFor(service.charge("charge-again", "acc-k", 12.34, std::nullopt));
    EXPECT_TRUE(result.charged) << result.refusal.toStdString();
}

class AccountChargeKill : public SettlementFixture {
protected:
    int runChild(const QString& step)
    {
        return tabrune::test::runTestInChild(QStringLiteral("AccountChargeChild.DISABLED_RunsOneStep"),
                                             {{QString::fromLatin1(kChargeChildFolder), dataTestDatabaseFolder()},
                                              {QString::fromLatin1(kChargeChildUrl), backOffice.baseUrl()},
                                              {QString::fromLatin1(kChargeChildStep), step}});
    }
    int count(const char* table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
};

TEST_F(AccountChargeKill, AChargeCutOffBeforeItsSettlementLeavesNothingAndALaterChargeIsWhole)
{
    order("order-ak", "Ordered");
    line("order-ak", 1, "K1", 10.00, 2.34);
    insert("accountTable", {{"localAccountId", "acc-k"}, {"accountId", ""}, {"name", "Kai"}, {"userName", "kai@example.com"},
                            {"accountType", "Customer"}, {"accountLimit", 100.0}, {"usedLimit", 0.0}, {"discountValue", 0.0},
                            {"accountStatus", "ACTIVE"}, {"syncStatus", "SYNCED"}, {"createdOn", "1700000000000"},
                            {"modifiedOn", "1700000000000"}});
    const double totalBefore = scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'order-ak'").toDouble();

    EXPECT_EQ(runChild("cut"), -9);
    // Neither the ledger row nor the account's balance written before the cut survived it.
    EXPECT_EQ(count("accountTransactionTable"), 0);
    EXPECT_EQ(count("accountOrderTable"), 0);
    EXPECT_EQ(count("OrderBillSettlement"), 0);
    EXPECT_DOUBLE_EQ(scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'acc-k'").toDouble(), 0.0);
    EXPECT_EQ(scalar("SELECT accountStatus FROM accountTable WHERE localAccountId = 'acc-k'").toString(), "ACTIVE");
    EXPECT_EQ(scalar("SELECT syncStatus FROM accountTable WHERE localAccountId = 'acc-k'").toString(), "SYNCED");
    EXPECT_DOUBLE_EQ(scalar("SELECT orderTotal FROM OrderTable WHERE orderId = 'order-ak'").toDouble(), totalBefore);
    EXPECT_TRUE(scalar("SELECT paymentType FROM OrderTable WHERE orderId = 'order-ak'").toString() != "Account");
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-ak'").toString(), "Ordered");

    // The restarted till charges the order once, with every row of the charge.
    EXPECT_EQ(runChild("charge"), 0);
    EXPECT_EQ(count("accountTransactionTable"), 1);
    EXPECT_EQ(scalar("SELECT localAccountTransactionId FROM accountTransactionTable").toString(), "charge-again");
    EXPECT_EQ(count("accountOrderTable"), 1);
    EXPECT_EQ(count("OrderBillSettlement"), 1);
    EXPECT_EQ(scalar("SELECT accountTransactionId FROM OrderBillSettlement").toString(), "charge-again");
    EXPECT_DOUBLE_EQ(scalar("SELECT amount FROM OrderBillSettlement").toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(scalar("SELECT usedLimit FROM accountTable WHERE localAccountId = 'acc-k'").toDouble(), 12.34);
    EXPECT_EQ(scalar("SELECT orderStatus FROM OrderTable WHERE orderId = 'order-ak'").toString(), "Delivered");
}

}  // namespace
