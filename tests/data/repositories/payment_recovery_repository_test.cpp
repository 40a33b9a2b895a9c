/*
 * Exercises the payment recovery repository against the fixture's database: rows are written
 * directly, repository coroutines are awaited, and results are checked through other repository
 * calls or by reading the table with SQL. Times are counted back from one fixed instant that is
 * also handed to the repository, so age limits are tested without a real clock. Fallbacks passed
 * to valueOr differ from the expected value, so a failed query cannot pass as a right answer.
 */
#include "data/repositories/payment_recovery_repository.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using namespace records::logs;
using data::PaymentRecoveryRepository;

constexpr qint64 kNow = 1'700'000'000'000;
const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow);

class PaymentRecoveryRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repo_ = std::make_unique<PaymentRecoveryRepository>(helper());
    }

    // The defaults describe a transaction that counts as stranded, so a case that changes one
    // field shows the effect of that field alone. The update age of 31 seconds lies just past the
    // wait that the 29-second case has not yet served.
    struct Txn {
        QString txnId;
        QString operation = QStringLiteral("PURCHASE");
        QString status = QStringLiteral("APPROVED");
        qint64 startedAgo = 600'000;
        qint64 updatedAgo = 31'000;
        QString recovery = QStringLiteral("NOT_APPLICABLE");
        DbValue reason;
        int linked = 0;
    };

    // Ages become absolute millisecond times, so the default updatedAgo of 31'000 is stored as
    // 1'699'999'969'000. Rows start as SYNCED so that a later change to PENDING can be seen.
    void add(const Txn& t)
    {
        insertRow(QStringLiteral("PaymentTransactionLogs"),
                  values({{"LogId", newUuid()},
                          {"TxnId", t.txnId},
                          {"Gateway", "WINDCAVE"},
                          {"Operation", t.operation},
                          {"Status", t.status},
                          {"StartedAt", QString::number(kNow - t.startedAgo)},
                          {"UpdatedAt", QString::number(kNow - t.updatedAgo)},
                          {"RecoveryStatus", t.recovery},
                          {"RecoveryFailureReason", t.reason},
                          {"SettlementLinked", t.linked},
                          {"SyncStatus", "SYNCED"}}));
    }

    std::set<QString> stranded(bool screenOpen)
    {
        auto found = await(repo_->findStrandedTransactions(screenOpen, now));
        EXPECT_TRUE(found.ok()) << found.error().message.toStdString();
        std::set<QString> ids;
        for (const auto& log : *found)
            ids.insert(log.txnId);
        return ids;
    }

    std::unique_ptr<PaymentRecoveryRepository> repo_;
};

TEST_F(PaymentRecoveryRepositoryTest, StrandedTransactionsFollowTheSelectionRules)
{
    add({.txnId = "approved-31s"});
    // Two seconds separate this row from the one above, and just the older is expected, which
    // places the limit for approved payments between 29 and 31 seconds.
    add({.txnId = "approved-29s", .updatedAgo = 29'000});
    add({.txnId = "progress-60s", .status = "IN_PROGRESS", .updatedAgo = 60'000});
    add({.txnId = "progress-121s", .status = "IN_PROGRESS", .updatedAgo = 121'000});
    // Its last update is as old as that of the accepted base case, so the start 25 hours ago is
    // what rules it out.
    add({.txnId = "started-25h", .startedAgo = 25 * 3'600'000LL});
    add({.txnId = "refund", .operation = "REFUND"});
    add({.txnId = "status-op", .operation = "STATUS"});
    add({.txnId = "declined", .status = "DECLINED"});
    add({.txnId = "cancelled", .status = "CANCELLED"});
    add({.txnId = "timeout", .status = "TIMEOUT"});
    // RECOVERY_FAILED alone does not settle it: a terminal decline is left out, while a failure
    // with ORDER_NOT_FOUND is offered again.
    add({.txnId = "failed-declined", .recovery = "RECOVERY_FAILED", .reason = "TERMINAL_DECLINED"});
    add({.txnId = "failed-no-order", .recovery = "RECOVERY_FAILED", .reason = "ORDER_NOT_FOUND"});
    add({.txnId = "recovering", .recovery = "RECOVERING"});
    add({.txnId = "linked", .linked = 1});

    EXPECT_EQ(stranded(false), (std::set<QString>{"approved-31s", "progress-60s", "progress-121s", "timeout",
                                                  "failed-no-order"}));
    // With the screen open an IN_PROGRESS row must be older: 60 seconds is no longer enough, 121
    // still is. The approved, timed-out and failed rows give the same result as before.
    EXPECT_EQ(stranded(true),
              (std::set<QString>{"approved-31s", "progress-121s", "timeout", "failed-no-order"}));
}

TEST_F(PaymentRecoveryRepositoryTest, RecoveryStateAttemptsAndLink)
{
    add({.txnId = "t1"});
    EXPECT_EQ(await(repo_->incrementRecoveryAttempts("t1")).valueOr(-1), 1);
    EXPECT_EQ(await(repo_->incrementRecoveryAttempts("t1")).valueOr(-1), 2);
    EXPECT_EQ(await(repo_->incrementRecoveryAttempts("missing")).valueOr(-1), 0);

    ASSERT_TRUE(await(repo_->updateRecoveryStatus("t1", PaymentRecoveryStatus::recovering, now)).ok());
    DbRow row = rows("SELECT * FROM PaymentTransactionLogs WHERE TxnId = 't1'").front();
    EXPECT_EQ(row.value("RecoveryStatus").toString(), "RECOVERING");
    // Entering RECOVERING is an intermediate step: it sets no RecoveredAt and leaves the row
    // marked as synced.
    EXPECT_TRUE(row.value("RecoveredAt").isNull());
    EXPECT_EQ(row.value("SyncStatus").toString(), "SYNCED");

    ASSERT_TRUE(await(repo_->updateRecoveryStatus("t1", PaymentRecoveryStatus::recoveryFailed, now,
                                                  QStringLiteral("TERMINAL_DECLINED")))
                    .ok());
    ASSERT_TRUE(await(repo_->updateTransactionStatus("t1", PaymentTxnStatus::declined, now)).ok());
    // One read follows both updates, so it also shows that changing the transaction status keeps
    // the stored failure reason. RecoveredAt and CompletedAt both hold the time passed in.
    row = rows("SELECT * FROM PaymentTransactionLogs WHERE TxnId = 't1'").front();
    EXPECT_EQ(row.value("RecoveryFailureReason").toString(), "TERMINAL_DECLINED");
    EXPECT_EQ(row.value("RecoveredAt").toString(), QString::number(kNow));
    EXPECT_EQ(row.value("SyncStatus").toString(), "PENDING");
    EXPECT_EQ(row.value("Status").toString(), "DECLINED");
    EXPECT_EQ(row.value("CompletedAt").toString(), QString::number(kNow));

    auto found = await(repo_->findByTxnId("t1"));
    ASSERT_TRUE(found.ok() && found->has_value());
    EXPECT_EQ((*found)->recoveryStatus, PaymentRecoveryStatus::recoveryFailed);

    ASSERT_TRUE(await(repo_->markSettlementLinked("t1")).ok());
    EXPECT_EQ(scalar("SELECT SettlementLinked FROM PaymentTransactionLogs WHERE TxnId = 't1'").toInt(), 1);
}

TEST_F(PaymentRecoveryRepositoryTest, SettlementSequenceStartsAtOneAndIsTakenInTheInsertingTransaction)
{
    EXPECT_EQ(await(repo_->nextSettlementSeqId("order-1")).valueOr(-1), 1);
    for (int seq : {1, 2, 3})
        insertRow("OrderBillSettlement", values({{"orderId", "order-1"}, {"seqId", seq}}));
    EXPECT_EQ(await(repo_->nextSettlementSeqId("order-1")).valueOr(-1), 4);

    // Several inserts started together never share a number.
    std::vector<QCoro::Task<DbResult<qint64>>> inserts;
    // QCoro tasks begin running when called, so all five inserts are started before the first is
    // awaited. The set then drops repeats, and a shared number would leave fewer than five
    // entries.
    for (int n = 0; n < 5; ++n)
        inserts.push_back(repo_->insertSettlementWithNextSeqId(
            "order-2", values({{"paymentTransactionId", QStringLiteral("txn-%1").arg(n)}})));
    std::set<qint64> numbers;
    for (auto& task : inserts) {
        auto seq = QCoro::waitFor(task);
        ASSERT_TRUE(seq.ok()) << seq.error().message.toStdString();
        numbers.insert(*seq);
    }
    EXPECT_EQ(numbers, (std::set<qint64>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(await(repo_->hasSettlementForTxnId("txn-3")).valueOr(false));
    EXPECT_FALSE(await(repo_->hasSettlementForTxnId("txn-9")).valueOr(true));
}

TEST_F(PaymentRecoveryRepositoryTest, OrderIsFoundByLocalOrServerId)
{
    insertRow("OrderTable", values({{"orderId", "local-1"}, {"orderId1", "srv-1"}}));
    // The empty server id is there as bait: a lookup with an empty string must not match this row.
    insertRow("OrderTable", values({{"orderId", "local-2"}, {"orderId1", ""}}));
    auto byLocal = await(repo_->getOrderForRecovery("local-1"));
    auto byServer = await(repo_->getOrderForRecovery("srv-1"));
    ASSERT_TRUE(byLocal.ok() && byServer.ok());
    EXPECT_EQ((*byServer)->value("orderId").toString(), "local-1");
    EXPECT_EQ((*byLocal)->value("orderId1").toString(), "srv-1");
    EXPECT_FALSE(await(repo_->getOrderForRecovery(""))->has_value());
    EXPECT_FALSE(await(repo_->getOrderForRecovery("none"))->has_value());
}

}  // namespace
}  // namespace tabrune::testing
