// The order-sync failure log through its one service: what a failure, a repeat and a resolution
// leave in OrderSyncFailureLogs, and what the stuck-order map and the counts read.
#include "data/data_fixture.h"
#include "data/sync/order_sync_failure_log_service.h"

#include <gtest/gtest.h>

namespace {

using namespace tabrune;
using records::logs::OrderSyncFailureKind;
using Service = data::OrderSyncFailureLogService;

class OrderSyncFailureLogServiceTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
    }

    DbRows logRows()
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT Scope, FailureKind, ErrorCode, Attempts, Status, UploadStatus, Reason, LocalOrderId "
                           "FROM OrderSyncFailureLogs ORDER BY Id")));
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? *rows : DbRows{};
    }

    Service log{dataTestDatabase()};
};

TEST_F(OrderSyncFailureLogServiceTest, AFailureWithoutACodeStoresNoCodeAndOneWithACodeKeepsIt)
{
    // A down-sync failure has no code: the screen must not read "code 0" for it.
    QCoro::waitFor(log.logOrderFailure(OrderSyncFailureKind::exception, QStringLiteral("L1"), QString(),
                                       QStringLiteral("Down-sync failed: bad packet"), QStringLiteral("S1")));
    Service::OrderFailureDetails rejected;
    rejected.errorCode = 5;
    QCoro::waitFor(log.logOrderFailure(OrderSyncFailureKind::rejected, QStringLiteral("L2"), QStringLiteral("DineIn"),
                                       QStringLiteral("No"), QString(), rejected));
    const DbRows rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].value(QStringLiteral("ErrorCode")).isNull());
    EXPECT_EQ(rows[1].value(QStringLiteral("ErrorCode")).toInt(0), 5);
}

TEST_F(OrderSyncFailureLogServiceTest, RepeatsRaiseTheAttemptsAndResolvingClosesTheRightRows)
{
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(log.logOrderFailure(OrderSyncFailureKind::transport, QStringLiteral("L1"), QString(),
                                           QStringLiteral("Offline"), QString()));
    QCoro::waitFor(log.logItemSkipped(2.0, QStringLiteral("Soup"), QStringLiteral("item-1"), QStringLiteral("L1"), QString()));
    QCoro::waitFor(log.logOrderFailure(OrderSyncFailureKind::exception, QStringLiteral("L2"), QString(),
                                       QStringLiteral("Down-sync failed: x"), QString()));
    // Nothing is recorded without a local order id, or a line without its item.
    QCoro::waitFor(log.logOrderFailure(OrderSyncFailureKind::transport, QStringLiteral("  "), QString(), QStringLiteral("x"), QString()));
    QCoro::waitFor(log.logItemSkipped(1.0, QStringLiteral("Tea"), QString(), QStringLiteral("L1"), QString()));

    DbRows rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value(QStringLiteral("Attempts")).toInt(0), 3);
    EXPECT_EQ(QCoro::waitFor(log.stuckCount()), 3);
    const auto stuck = QCoro::waitFor(log.stuckByOrder());
    EXPECT_EQ(stuck.size(), 2);
    EXPECT_TRUE(stuck.contains(QStringLiteral("L1")));

    // A down-sync resolution closes only what a failed down-sync opened.
    QCoro::waitFor(log.markDownSyncResolved(QStringLiteral("L1")));
    QCoro::waitFor(log.markDownSyncResolved(QStringLiteral("L2")));
    EXPECT_EQ(QCoro::waitFor(log.stuckCount()), 2);
    QCoro::waitFor(log.markOrderResolved(QStringLiteral("L1")));
    EXPECT_EQ(QCoro::waitFor(log.stuckCount()), 0);
    rows = logRows();
    for (const DbRow& row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("Status")).toString(), QStringLiteral("SYNCED"));
        EXPECT_EQ(row.value(QStringLiteral("UploadStatus")).toString(), QStringLiteral("PENDING")) << "the resolution goes up too";
    }
    // A failure after the resolution opens a new row.
    QCoro::waitFor(log.logOrderFailure(OrderSyncFailureKind::transport, QStringLiteral("L1"), QString(), QStringLiteral("Offline"),
                                       QString()));
    EXPECT_EQ(logRows().size(), 4u);
    EXPECT_EQ(QCoro::waitFor(log.recent(QStringLiteral("   "), records::logs::OrderStuckStatus::pending)).size(), 1u);
}

}  // namespace
