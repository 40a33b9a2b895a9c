// A log row its record cannot read (an amount that is no number) is set aside: the rows after it
// are still due for the upload, and a page full of such rows hides nothing behind it.
#include "repository_fixtures.h"

#include "data/repositories/cash_up_log_repository.h"
#include "data/repositories/log_rows.h"
#include "data/repositories/order_sync_failure_log_repository.h"
#include "data/repositories/payment_log_repository.h"

namespace tabrune::testing {
namespace {

using records::logs::CashUpLog;

// The tests plant text in amount columns. SQLite keeps text that is no number as it is, even in a
// numeric column, so the value reaches the record reader unchanged.
class LogRowsTest : public RepositoryTest {
protected:
    // One row of `table` with `cells`; `amount` is put under `amountColumn`.
    void row(const char* table, DbValues cells, const char* amountColumn, const DbValue& amount)
    {
        // `cells` is a copy, so the caller's values are not altered.
        cells.set(QString::fromLatin1(amountColumn), amount);
        insertRow(QString::fromLatin1(table), cells);
    }
};

// The same pattern for three repositories: one bad and one good row, then the upload query. The
// result must be ok, since failing the whole read over one row would hold back the good ones as
// well.
TEST_F(LogRowsTest, AnUnreadableRowIsSetAsideAndTheRowsAfterItAreStillDue)
{
    // The bad row gets the earlier CreatedAt, so in time order it stands in front of the good one.
    for (const auto& [id, balance] : {std::pair{"bad", DbValue(QStringLiteral("twelve"))}, std::pair{"good", DbValue(12.5)}})
        row("CashUpLogs",
            DbValues({{QStringLiteral("LogId"), QString::fromLatin1(id)}, {QStringLiteral("LogType"), QStringLiteral("MANUAL_OPEN_DAY")},
                      {QStringLiteral("Source"), QStringLiteral("EMPLOYEE")},
                      {QStringLiteral("CreatedAt"), QString::fromLatin1(id) == QLatin1String("bad") ? QStringLiteral("1") : QStringLiteral("2")}}),
            "NewBalance", balance);
    auto cashUp = await(data::CashUpLogRepository(helper()).pending());
    ASSERT_TRUE(cashUp.ok()) << cashUp.error().message.toStdString();
    ASSERT_EQ(cashUp->size(), 1u);
    EXPECT_EQ(cashUp->front().logId, QStringLiteral("good"));

    // Both rows carry the same times here, so only the amount tells them apart.
    for (const auto& [id, total] : {std::pair{"bad", DbValue(QStringLiteral("n/a"))}, std::pair{"good", DbValue(20.0)}})
        row("OrderSyncFailureLogs",
            DbValues({{QStringLiteral("LogId"), QString::fromLatin1(id)}, {QStringLiteral("Scope"), QStringLiteral("ORDER")},
                      {QStringLiteral("FailureKind"), QStringLiteral("REJECTED")}, {QStringLiteral("FirstFailedAt"), QStringLiteral("1")},
                      {QStringLiteral("LastFailedAt"), QStringLiteral("1")}}),
            "OrderTotal", total);
    auto failures = await(data::OrderSyncFailureLogRepository(helper()).pendingUpload());
    ASSERT_TRUE(failures.ok()) << failures.error().message.toStdString();
    ASSERT_EQ(failures->size(), 1u);
    EXPECT_EQ(failures->front().logId, QStringLiteral("good"));

    for (const auto& [id, amount] : {std::pair{"bad", DbValue(QStringLiteral("x"))}, std::pair{"good", DbValue(9.5)}})
        row("PaymentTransactionLogs",
            DbValues({{QStringLiteral("LogId"), QString::fromLatin1(id)}, {QStringLiteral("TxnId"), QString::fromLatin1(id)},
                      {QStringLiteral("Gateway"), QStringLiteral("WINDCAVE")}, {QStringLiteral("Operation"), QStringLiteral("PURCHASE")},
                      {QStringLiteral("Status"), QStringLiteral("APPROVED")}, {QStringLiteral("StartedAt"), QStringLiteral("1")},
                      {QStringLiteral("UpdatedAt"), QStringLiteral("1")}}),
            "Amount", amount);
    // The last argument limits the page to one row. If the bad row comes first, it fills that
    // page, and the good row is found only when the read goes on past it.
    auto payments = await(data::PaymentLogRepository(helper()).pending(1000, 1));
    ASSERT_TRUE(payments.ok()) << payments.error().message.toStdString();
    ASSERT_EQ(payments->size(), 1u) << "the page of one unreadable row hides nothing";
    EXPECT_EQ(payments->front().logId, QStringLiteral("good"));
}

// Rows 0 to 2 are unreadable, 3 and 4 are fine. In pages of two, the first holds only log-0 and
// log-1, and the second mixes log-2 with log-3, so the two rows asked for are complete only after
// looking at log-4.
TEST_F(LogRowsTest, APageOfUnreadableRowsHidesNothingAndEachIsReportedOnce)
{
    for (int i = 0; i < 5; ++i)
        row("CashUpLogs",
            DbValues({{QStringLiteral("LogId"), QStringLiteral("log-%1").arg(i)}, {QStringLiteral("LogType"), QStringLiteral("MANUAL_CLOSE_DAY")},
                      {QStringLiteral("Source"), QStringLiteral("EMPLOYEE")}, {QStringLiteral("CreatedAt"), QString::number(i)}}),
            "OldBalance", i < 3 ? DbValue(QStringLiteral("?")) : DbValue(qint64(i)));
    auto db = await(helper().database());
    ASSERT_TRUE(db.ok());
    // CreatedAt is written as text here, and text order would put "10" before "9"; the cast sorts
    // by number. The limit and offset stay open so that the reader can move on through the table
    // with the same statement.
    const QString select = QStringLiteral("SELECT * FROM CashUpLogs ORDER BY CAST(CreatedAt AS INTEGER) LIMIT ? OFFSET ?");
    auto read = await(db->run([select](SqliteConnection& c) {
        return data::firstReadableLogRows<CashUpLog>(c, select, {}, 2, &CashUpLog::fromMap, "LogId", QStringLiteral("LogRowsTest"));
    }));
    ASSERT_TRUE(read.ok());
    // The limit of 2 counts readable rows, not rows looked at.
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].logId, QStringLiteral("log-3"));
    EXPECT_EQ((*read)[1].logId, QStringLiteral("log-4"));
    // False means already reported. The read above met log-0 under the same name, so what has been
    // reported is remembered beyond a single call, by name and row id.
    EXPECT_FALSE(data::setAsideLogRow(QStringLiteral("LogRowsTest"), QStringLiteral("log-0"), QStringLiteral("again")))
        << "a row met again on the next pass is not reported again";
    // An id not met before gives true, which shows that the false above comes from the memory and
    // not from the function refusing in general.
    EXPECT_TRUE(data::setAsideLogRow(QStringLiteral("LogRowsTest"), QStringLiteral("log-9"), QStringLiteral("new")));
}

}  // namespace
}  // namespace tabrune::testing
