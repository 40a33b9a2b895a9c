// The accounts report's rows and totals from the local ledger: the period's activity, the
// balance over the whole ledger, accounts created after the period, write-offs, filters and
// the due-then-name order.
#include "data/accounts/accounts_summary.h"
#include "data/repositories/repository_fixtures.h"

#include <ctime>

namespace tabrune::testing {
namespace accounts_summary_test {

using data::AccountActivityFilter;
using data::AccountsSummaryData;
using data::AccountsSummaryRow;

// Milliseconds since the epoch for a day of March 2026 in local time, which SetUp pins to UTC, so
// call it after SetUp. The noon default keeps an entry clear of the day borders; hour 0 puts it
// exactly on one.
qint64 at(int day, int hour = 12) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toMSecsSinceEpoch(); }

class AccountsSummaryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // Set before the base set-up runs, so the instants do not depend on the machine's zone;
        // tzset makes the C library read the changed variable.
        qputenv("TZ", "UTC");
        tzset();
        RepositoryTest::SetUp();
    }
    void account(const char* id, const char* name, const char* business, double limit, DbValue created = DbValue())
    {
        insertRow("accountTable", DbValues({{"localAccountId", id}, {"name", name}, {"businessName", business}, {"accountLimit", limit},
                                            {"accountType", "Customer"}, {"accountStatus", "ACTIVE"}, {"createdOn", created}}));
    }
    // LESS raises what the account owes and ADD lowers it. A fresh transaction id lets one account
    // hold several rows, and the time is stored as decimal text.
    void ledger(const char* id, const char* type, double amount, qint64 when, const char* payment = nullptr)
    {
        insertRow("accountTransactionTable", DbValues({{"localAccountId", id}, {"localAccountTransactionId", newUuid()}, {"transactionType", type},
                                                       {"transactionAmount", amount}, {"paymentType", payment ? DbValue(payment) : DbValue()},
                                                       {"createdOn", QString::number(when)}}));
    }
    // ASSERT macros do not compile in a function that returns a value, so a failed load is
    // recorded with EXPECT and gives an empty list; the caller's size check then stops the test.
    std::vector<AccountsSummaryRow> load(int fromDay, int toDay)
    {
        auto rows = await(AccountsSummaryData::load(helper(), QDate(2026, 3, fromDay), QDate(2026, 3, toDay)));
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? *rows : std::vector<AccountsSummaryRow>{};
    }
    // The result points into the given vector, so keep that vector in a named variable while using
    // it. Null means the account is not listed.
    static const AccountsSummaryRow* find(const std::vector<AccountsSummaryRow>& rows, const QString& id)
    {
        for (const auto& r : rows)
            if (r.localAccountId == id)
                return &r;
        return nullptr;
    }
};

TEST_F(AccountsSummaryTest, PeriodColumnsBalancesAndWhoIsListed)
{
    account("a", "Ana", "null", 100, QString::number(at(1)));
    account("b", "Ben", "Ben's Boats", 50);
    // An unreadable creation time does not drop an account, and neither does Ben's null one: both
    // are expected in the list.
    account("c", "Cleo", "", 200, QStringLiteral("not a time"));
    account("late", "Late", "", 10, QString::number(at(25)));   // created after the period
    ledger("a", "LESS", 40, at(2));                            // before the period: balance only
    ledger("a", "LESS", 25.5, at(10, 0));                      // in the period (midnight)
    ledger("a", "ADD", 20, at(12), "Cash");                    // a payment
    ledger("a", "ADD", 5.25, at(13), "ClearBalance");          // a write-off
    ledger("a", "LESS", 9, at(21));                            // after the period: balance only
    ledger("b", "ADD", 80, at(11), "Card");                    // an advance
    const auto rows = load(10, 20);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(find(rows, "late"), nullptr);
    const AccountsSummaryRow* a = find(rows, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->businessName, "");  // "null" reads empty
    // The whole ledger counts, whatever the period: 40 + 25.5 - 20 - 5.25 + 9 = 49.25.
    EXPECT_DOUBLE_EQ(a->balance, 49.25);
    EXPECT_EQ(a->chargedCount, 1);
    EXPECT_DOUBLE_EQ(a->chargedTotal, 25.5);
    // Three of Ana's rows fall in the period, but the count is 2: the charge and the payment,
    // without the write-off.
    EXPECT_EQ(a->transactionCount, 2);
    EXPECT_EQ(a->paidCount, 1);
    EXPECT_DOUBLE_EQ(a->paidTotal, 20);
    EXPECT_DOUBLE_EQ(a->writtenOff, 5.25);
    EXPECT_DOUBLE_EQ(a->available(), 50.75);
    const AccountsSummaryRow* b = find(rows, "b");
    EXPECT_DOUBLE_EQ(b->advance(), 80);
    EXPECT_DOUBLE_EQ(b->due(), 0);
    // An advance adds to the limit: the balance is -80, so 50 + 80 = 130.
    EXPECT_DOUBLE_EQ(b->available(), 130);
    EXPECT_EQ(b->displayName(), "Ben's Boats");
    const AccountsSummaryRow* c = find(rows, "c");
    EXPECT_DOUBLE_EQ(c->balance, 0);
    EXPECT_DOUBLE_EQ(c->available(), 200);

    // The ids are compared in order. Balances run downwards, 49.25, 0, -80, so Cleo precedes Ben
    // although neither owes anything and Ben's name sorts first.
    struct Case {
        AccountActivityFilter filter;
        QStringList ids;
    };
    for (const Case& k : {Case{AccountActivityFilter::all, {"a", "c", "b"}}, Case{AccountActivityFilter::chargedOrders, {"a"}},
                          Case{AccountActivityFilter::transactions, {"a", "b"}}, Case{AccountActivityFilter::due, {"a"}},
                          Case{AccountActivityFilter::advance, {"b"}}}) {
        const AccountsSummaryData d = AccountsSummaryData::build(rows, k.filter, QDate(2026, 3, 10), QDate(2026, 3, 20));
        QStringList ids;
        for (const auto& r : d.rows)
            ids << r.localAccountId;
        EXPECT_EQ(ids, k.ids) << data::activityLabel(k.filter).toStdString();
    }
    const AccountsSummaryData all = AccountsSummaryData::build(rows, AccountActivityFilter::all, QDate(2026, 3, 10), QDate(2026, 3, 20));
    // Dues and advances are summed apart, not netted to -30.75. What is available takes in both:
    // 350 - 49.25 + 80 = 380.75.
    EXPECT_DOUBLE_EQ(all.totalDue(), 49.25);
    EXPECT_DOUBLE_EQ(all.totalAdvance(), 80);
    EXPECT_DOUBLE_EQ(all.totalLimit(), 350);
    EXPECT_DOUBLE_EQ(all.totalAvailable(), 380.75);
    EXPECT_EQ(all.chargedCount(), 1);
    EXPECT_EQ(all.paidCount(), 2);
    EXPECT_DOUBLE_EQ(all.paidTotal(), 100);
    EXPECT_DOUBLE_EQ(all.writtenOff(), 5.25);
}

}  // namespace accounts_summary_test
}  // namespace tabrune::testing
