#include "data/repositories/refund_repository.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::RefundRepository;
using records::payment::RefundRecord;
using records::payment::RefundStatus;

class RefundRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repo_ = std::make_unique<RefundRepository>(helper());
    }

    static RefundRecord card(qint64 seq = 2)
    {
        RefundRecord r;
        r.orderId = QStringLiteral("srv-1");
        r.settlementSeqId = seq;
        r.settlementType = QStringLiteral("Card");
        r.amountMinor = 1250;
        r.paidMinor = 1250;
        r.reason = QStringLiteral("Cold food");
        r.originalTxnRef = QStringLiteral("TXN-9");
        r.gateway = QStringLiteral("WindCave");
        r.terminalId = QStringLiteral("wc-1");
        r.createdAt = 1'700'000'000'000;
        return r;
    }

    std::unique_ptr<RefundRepository> repo_;
};

// A settlement is claimed once while its refund lives: a second claim (a second tap, a retry, a
// restart) gets the first record back as it stands, whatever state it reached; a refund that
// failed or was cancelled frees its settlement for a new one.
TEST_F(RefundRepositoryTest, OneLiveRefundPerSettlement)
{
    struct Case {
        RefundStatus first;
        bool secondIsFresh;
    };
    const Case cases[] = {
        {RefundStatus::starting, false},   {RefundStatus::atTerminal, false}, {RefundStatus::approved, false},
        {RefundStatus::done, false},       {RefundStatus::backendUpdateFailed, false},
        {RefundStatus::failed, true},      {RefundStatus::cancelled, true},
    };
    qint64 seq = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(records::payment::refundStatusText(c.first).toStdString());
        auto first = await(repo_->claim(card(seq)));
        ASSERT_TRUE(first.ok());
        EXPECT_TRUE(first->fresh);
        ASSERT_TRUE(await(repo_->update(first->record.id, c.first, 1'700'000'000'500, QStringLiteral("RF-1"))).ok());
        auto second = await(repo_->claim(card(seq)));
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second->fresh, c.secondIsFresh);
        if (!c.secondIsFresh) {
            EXPECT_EQ(second->record.id, first->record.id);
            EXPECT_EQ(second->record.status, c.first);
            EXPECT_EQ(second->record.refundTxnId, QStringLiteral("RF-1"));
        }
        ++seq;
    }
}

// The table itself refuses a second live refund of a settlement, whoever writes it.
TEST_F(RefundRepositoryTest, TheIndexRefusesASecondLiveRefund)
{
    ASSERT_TRUE(await(repo_->claim(card())).ok());
    auto result = await(helper().execute(
        QStringLiteral("INSERT INTO RefundRecords (orderId, settlementSeqId, settlementType, amountMinor, paidMinor, "
                       "reason, status, createdAt, updatedAt) VALUES ('srv-1', 2, 'Card', 100, 1250, 'x', 'STARTING', 1, 1)")));
    EXPECT_FALSE(result.ok());
}

// The unfinished refunds are those whose verdict or report is still owed, oldest first.
TEST_F(RefundRepositoryTest, UnfinishedRefunds)
{
    const RefundStatus states[] = {RefundStatus::starting, RefundStatus::atTerminal, RefundStatus::approved,
                                   RefundStatus::done, RefundStatus::backendUpdateFailed, RefundStatus::failed};
    qint64 seq = 1;
    for (RefundStatus s : states) {
        auto c = await(repo_->claim(card(seq++)));
        ASSERT_TRUE(c.ok());
        ASSERT_TRUE(await(repo_->update(c->record.id, s, 5)).ok());
    }
    auto open = await(repo_->unfinished());
    ASSERT_TRUE(open.ok());
    ASSERT_EQ(open->size(), 3u);
    EXPECT_EQ((*open)[0].status, RefundStatus::atTerminal);
    EXPECT_EQ((*open)[1].status, RefundStatus::approved);
    EXPECT_EQ((*open)[2].status, RefundStatus::backendUpdateFailed);
}

// The audit trail lists only refund steps, newest first, a page at a time.
TEST_F(RefundRepositoryTest, AuditPages)
{
    ASSERT_TRUE(await(repo_->insertAudit("srv-1", "orderDelete", "emp", "{}", 50)).ok());
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(await(repo_->insertAudit("srv-1", i % 2 ? "refundInitiated" : "RefundApproved", "emp", "{}", 100 + i)).ok());
    auto first = await(repo_->auditPage(0, 100));
    auto second = await(repo_->auditPage(100, 100));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first->size(), 100u);
    EXPECT_EQ(second->size(), 50u);
    EXPECT_EQ(first->front().value("timestamp"), DbValue(qint64(249)));
    EXPECT_EQ(first->front().value("orderStatus"), DbValue("Refund"));
    EXPECT_EQ(first->front().value("localOrderId"), DbValue("srv-1"));
    EXPECT_EQ(second->back().value("timestamp"), DbValue(qint64(100)));
}

}  // namespace
}  // namespace tabrune::testing
