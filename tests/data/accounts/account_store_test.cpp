/*
 * Exercises how accounts and their ledgers are stored: summing a ledger, merging a copy from the
 * back office or another till, building and marking an upload, and writing a charge or payment.
 * The fixture seeds both tables with raw inserts, then runs the store's static functions on a
 * connection inside a job or a transaction. The ledger is what counts: merges and movements work
 * out the account's used limit and status from its rows. Amounts are decimals in the tables but
 * whole cents in the JSON copies, so the tests convert by 100 in both directions.
 */
#include "data/accounts/account_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::AccountIdResolver;
using data::AccountLedger;
using data::AccountStore;
using data::NewLedgerRow;
using records::account::AccountModel;
using Json = nlohmann::ordered_json;

// Passed in as the current time, so stamps written by the store can be compared exactly.
constexpr qint64 kNow = 1'765'600'000'000;

class AccountStoreTest : public RepositoryTest {
protected:
    // The modification time of 100 differs from both kNow and the times in the copies, which shows
    // later who wrote the row last. The used limit is left unset, so a value in it can only come
    // from the store.
    void account(const QString& localId, double limit, const QString& status, const QString& sync = QStringLiteral("SYNCED"),
                 const QString& serverId = {})
    {
        insertRow(QStringLiteral("accountTable"),
                  DbValues({{QStringLiteral("localAccountId"), localId},
                            {QStringLiteral("accountId"), serverId},
                            {QStringLiteral("name"), QStringLiteral("Local Name")},
                            {QStringLiteral("accountLimit"), limit},
                            {QStringLiteral("accountStatus"), status},
                            {QStringLiteral("syncStatus"), sync},
                            {QStringLiteral("modifiedOn"), QStringLiteral("100")}}));
    }

    // The two origin flags decide what a back-office copy may replace: own marks a row made on
    // this till, fromTill one received from another till. A null pointer stores NULL, and a synced
    // row with neither flag counts as the back office's own.
    void ledger(const QString& localId, const QString& txnId, const char* type, double amount, const char* sync = "SYNCED",
                const char* own = nullptr, const char* fromTill = nullptr, const char* paymentType = nullptr)
    {
        insertRow(QStringLiteral("accountTransactionTable"),
                  DbValues({{QStringLiteral("localAccountId"), localId},
                            {QStringLiteral("localAccountTransactionId"), txnId},
                            {QStringLiteral("transactionType"), QString::fromLatin1(type)},
                            {QStringLiteral("transactionAmount"), amount},
                            {QStringLiteral("syncStatus"), QString::fromLatin1(sync)},
                            {QStringLiteral("createdOnThisDevice"), own ? DbValue(own) : DbValue()},
                            {QStringLiteral("fromTill"), fromTill ? DbValue(fromTill) : DbValue()},
                            {QStringLiteral("paymentType"), paymentType ? DbValue(paymentType) : DbValue()},
                            {QStringLiteral("createdOn"), QString::number(kNow)}}));
    }

    // Reads the sums straight from the ledger rows and not from the totals kept on the account.
    data::AccountTotals totals(const QString& localId)
    {
        auto t = await(data::runJob(helper(), [localId](SqliteConnection& c) { return AccountLedger::totals(c, localId); }));
        EXPECT_TRUE(t.ok());
        return t.ok() ? *t : data::AccountTotals{};
    }

    // Parses the JSON copy into a model and merges it in one transaction. The result is the status
    // change to be logged, if there is one. A failed merge also returns nothing, so the check on
    // ok() is what tells it apart from a merge without a change.
    std::optional<data::AccountStatusChange> merge(const Json& copy, bool fromTill = false)
    {
        const AccountModel model = AccountModel::fromJson(copy);
        auto r = await(data::runTransaction(helper(), [model, fromTill](SqliteConnection& c) {
            return AccountStore::mergeCopy(c, model, 100, fromTill, kNow);
        }));
        EXPECT_TRUE(r.ok()) << r.error().message.toStdString();
        return r.ok() ? *r : std::nullopt;
    }

    // An unknown account gives an empty row, so the comparisons on it fail instead of reading from
    // an empty list.
    DbRow accountRow(const QString& localId)
    {
        const DbRows found = rows(QStringLiteral("SELECT * FROM accountTable WHERE localAccountId = ?"), {localId});
        return found.empty() ? DbRow() : found.front();
    }

    // Builds a charge with an order and no payment type, or a payment with a payment type and no
    // order; for a charge the paymentType argument is ignored. Each call makes a new transaction
    // id, so writing the same amount twice gives two rows.
    DbResult<data::LedgerMovement> write(const QString& localId, bool charge, double amount, const char* paymentType = "Cash")
    {
        NewLedgerRow row;
        row.localAccountTransactionId = newUuid();
        row.localAccountId = localId;
        row.isCharge = charge;
        row.amount = amount;
        row.orderId = charge ? std::optional<QString>(QStringLiteral("order-1")) : std::nullopt;
        row.paymentType = charge ? std::nullopt : std::optional<QString>(QString::fromLatin1(paymentType));
        row.createdOn = kNow;
        // The ledger row and the account's update share this transaction, so a failure in either
        // undoes both. Only a payment of type ClearBalance is passed on as clearing the balance.
        return await(data::runTransaction(helper(), [row, charge](SqliteConnection& c) {
            return AccountStore::writeMovement(c, row, true, !charge && row.paymentType == QLatin1String("ClearBalance"), kNow);
        }));
    }
};

TEST_F(AccountStoreTest, LedgerTotalsRoundTheDifferenceOfTheSums)
{
    // An account without any rows owes 0; the empty sum must not come back as NULL or an error.
    EXPECT_DOUBLE_EQ(totals("none").owed, 0.0);
    account("a", 100, "ACTIVE");
    ledger("a", "t1", "LESS", 10.10);
    ledger("a", "t2", "LESS", 5.05);
    ledger("a", "t3", "ADD", 15.15);
    // 10.10 + 5.05 - 15.15 need not be exactly 0 in binary fractions. The difference is therefore
    // rounded to cents, as a tiny rest would fail this comparison and could leave a settled
    // account owing.
    EXPECT_DOUBLE_EQ(totals("a").owed, 0.0);
    EXPECT_DOUBLE_EQ(totals("a").cleared, 15.15);
    ledger("a", "t4", "ADD", 5, "SYNCED", nullptr, nullptr, "ClearBalance");
    // A ClearBalance row counts like any other payment: 0 - 5 = -5 owed, and 15.15 + 5 = 20.15
    // cleared.
    EXPECT_DOUBLE_EQ(totals("a").owed, -5.0);
    EXPECT_DOUBLE_EQ(totals("a").cleared, 20.15);
}

TEST_F(AccountStoreTest, ATenThousandRowLedgerSumsInOneQuery)
{
    account("big", 1e9, "ACTIVE");
    // One statement creates all the rows: even numbers become payments and odd ones charges, 5,000
    // of each at 0.01. They cancel out, and 5,000 x 0.01 = 50 is cleared.
    exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
                        "INSERT INTO accountTransactionTable (localAccountId, localAccountTransactionId, transactionType, "
                        "transactionAmount) SELECT 'big', 'r' || x, CASE WHEN x % 2 = 0 THEN 'ADD' ELSE 'LESS' END, 0.01 FROM c"));
    EXPECT_DOUBLE_EQ(totals("big").owed, 0.0);
    EXPECT_DOUBLE_EQ(totals("big").cleared, 50.0);
}

TEST_F(AccountStoreTest, AServerCopyNeverDropsRowsThisTillHasNotSent)
{
    // PENDING means that this account has local edits which the back office has not received.
    account("acc-1", 500, "ACTIVE", "PENDING");
    // The first three rows must survive the merge: one not sent yet, one sent by this till and one
    // received from another till. "bo-old" has no origin flag and is missing from the copy, so it
    // is the only one to go.
    ledger("acc-1", "own-unsent", "LESS", 30, "PENDING", "true");
    ledger("acc-1", "own-sent", "LESS", 20, "SYNCED", "true");
    ledger("acc-1", "other-till", "LESS", 5, "SYNCED", nullptr, "true");
    ledger("acc-1", "bo-old", "LESS", 99, "SYNCED");
    // The back office's copy: its own new row, and its copies of this till's sent row and of
    // the other till's row (with another amount, which must not replace ours).
    const Json copy = {{"accountId", "ACC-9"}, {"localAccountId", "acc-1"}, {"name", "Server Name"}, {"limit", 90000},
                       {"accountStatus", "ACTIVE"},
                       {"accountTransactionList",
                        Json::array({{{"id", "T1"}, {"localAccountTransactionId", "bo-new"}, {"transactionType", "ADD"},
                                      {"transactionAmount", 1000}, {"paymentType", "Cash"}, {"clearBalance", false}},
                                     {{"id", "T2"}, {"localAccountTransactionId", "own-sent"}, {"transactionType", "LESS"},
                                      {"transactionAmount", 1}},
                                     {{"id", "T3"}, {"localAccountTransactionId", "other-till"}, {"transactionType", "LESS"},
                                      {"transactionAmount", 500}}})}};
    // 45 owed is below the limit of 500 and both sides say ACTIVE, so there is no status change to
    // log.
    EXPECT_FALSE(merge(copy).has_value());

    // Sorting by id fixes the positions: bo-new, other-till, own-sent, own-unsent.
    const DbRows kept = rows(QStringLiteral("SELECT localAccountTransactionId, transactionAmount, fromTill FROM accountTransactionTable "
                                            "ORDER BY localAccountTransactionId"));
    ASSERT_EQ(kept.size(), 4u);  // bo-old replaced by bo-new
    EXPECT_EQ(kept[0].value("localAccountTransactionId").toString(), "bo-new");
    // The copy sends 1000 cents, stored as 10.00.
    EXPECT_DOUBLE_EQ(kept[0].value("transactionAmount").toDouble(), 10.0);
    EXPECT_EQ(kept[1].value("localAccountTransactionId").toString(), "other-till");
    EXPECT_DOUBLE_EQ(kept[1].value("transactionAmount").toDouble(), 5.0);
    EXPECT_TRUE(kept[1].value("fromTill").isNull());  // confirmed: a later copy may replace it
    // This till's own amount stands, although the copy gave the same row as 1 cent.
    EXPECT_DOUBLE_EQ(kept[2].value("transactionAmount").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(kept[3].value("transactionAmount").toDouble(), 30.0);

    // The pending row keeps its own fields; the id, totals and status follow.
    const DbRow a = accountRow("acc-1");
    EXPECT_EQ(a.value("name").toString(), "Local Name");
    // The copy's 90000 cents would be 900.00; the local edit wins until it has been uploaded.
    EXPECT_DOUBLE_EQ(a.value("accountLimit").toDouble(), 500.0);
    EXPECT_EQ(a.value("accountId").toString(), "ACC-9");
    EXPECT_EQ(a.value("syncStatus").toString(), "PENDING");
    EXPECT_DOUBLE_EQ(a.value("usedLimit").toDouble(), 45.0);  // 30 + 20 + 5 - 10
    EXPECT_DOUBLE_EQ(a.value("totalClearedBalance").toDouble(), 10.0);
}

// One merge: the account as the till has it, the status the back office sends, and what must be
// stored afterwards. The last field says whether the merge reports a status change, which is a
// separate matter from whether the stored status differs.
struct StatusCase {
    const char* name;
    const char* localStatus;
    double owed;  // in the local ledger
    double limit;
    const char* sent;
    const char* stored;
    const char* adminHold;
    const char* sync;
    bool change;
};

TEST_F(AccountStoreTest, TheTillsBalanceRuleAndTheBackOfficesStatesMeetInTheMerge)
{
    // The till decides by balance: 120 owed against 100 gives HOLD even if ACTIVE was sent, and
    // the row turns PENDING so that the back office learns of it. With 20 owed of 500 the balance
    // gives no cause, so a HOLD sent is recorded as the admin's. Putting an account on hold for
    // its balance and lifting a hold are not reported as changes, while the other three cases are.
    const StatusCase cases[] = {
        {"balance over the limit overrides ACTIVE", "ACTIVE", 120, 100, "ACTIVE", "HOLD", "false", "PENDING", false},
        {"a hold under the limit is the admin's", "ACTIVE", 20, 500, "HOLD", "HOLD", "true", "SYNCED", true},
        {"suspension is the back office's", "ACTIVE", 20, 500, "SUSPENDED", "SUSPENDED", "false", "SYNCED", true},
        {"lifted hold under the limit", "HOLD", 20, 500, "ACTIVE", "ACTIVE", "false", "SYNCED", false},
        {"approval", "PENDING", 0, 500, "ACTIVE", "ACTIVE", "false", "SYNCED", true},
    };
    int i = 0;
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("s%1").arg(i++);
        account(id, c.limit, QString::fromLatin1(c.localStatus));
        // Marked as this till's own row, so it survives the merge and the balance rule has an
        // amount to weigh.
        if (c.owed > 0)
            ledger(id, id + QStringLiteral("-t"), "LESS", c.owed, "SYNCED", "true");
        const Json copy = {{"accountId", ("ACC-" + id).toStdString()}, {"localAccountId", id.toStdString()},
                           {"limit", static_cast<long long>(c.limit * 100)}, {"accountStatus", c.sent},
                           {"modifiedAtTimeStamp", 555}};
        const auto change = merge(copy);
        const DbRow a = accountRow(id);
        EXPECT_EQ(a.value("accountStatus").toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(a.value("adminHold").toString(), QString::fromLatin1(c.adminHold));
        EXPECT_EQ(a.value("syncStatus").toString(), QString::fromLatin1(c.sync));
        // When the till's rule overrides the copy, the change is the till's and gets the current
        // time. Otherwise the row takes over the back office's own time, 555.
        EXPECT_EQ(a.value("modifiedOn").toString(), QString::number(QLatin1String(c.sync) == QLatin1String("PENDING") ? kNow : 555));
        EXPECT_EQ(change.has_value(), c.change);
        if (change) {
            EXPECT_EQ(change->to, QString::fromLatin1(c.stored));
            EXPECT_EQ(change->from.value_or(QString()), QString::fromLatin1(c.localStatus));
        }
    }
}

TEST_F(AccountStoreTest, ATillCopyNeverDeletesAndMarksItsRowsFromAnotherTill)
{
    account("t-1", 100, "ACTIVE", "SYNCED", "ACC-1");
    // In a back-office merge this unflagged row would be replaced, but another till's copy may
    // only add rows.
    ledger("t-1", "bo-row", "LESS", 10, "SYNCED");
    const Json copy = {{"localAccountId", "t-1"}, {"name", "From Till"}, {"limit", 10000}, {"accountStatus", "SUSPENDED"},
                       {"discountValue", 12.75},
                       {"accountTransactionList", Json::array({{{"localAccountTransactionId", "till-row"}, {"transactionType", "LESS"},
                                                                {"transactionAmount", 1250}, {"remark", std::string(250, 'r')}},
                                                               {{"localAccountTransactionId", "bad-kind"}, {"transactionType", "REFUND"},
                                                                {"transactionAmount", 5}}})}};
    // Another till's SUSPENDED is not reported as a status change.
    EXPECT_FALSE(merge(copy, true).has_value());
    // "bo-row" stays and "till-row" is added.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM accountTransactionTable")).size(), 2u);  // the bad kind is not stored
    const DbRow till = rows(QStringLiteral("SELECT * FROM accountTransactionTable WHERE localAccountTransactionId = 'till-row'")).front();
    EXPECT_EQ(till.value("fromTill").toString(), "true");
    EXPECT_DOUBLE_EQ(till.value("transactionAmount").toDouble(), 12.5);
    // The remark of 250 characters is cut to 200.
    EXPECT_EQ(till.value("remark").toString().size(), 200);
    const DbRow a = accountRow("t-1");
    EXPECT_EQ(a.value("accountId").toString(), "ACC-1");  // kept: the other till's copy has none
    // The fraction is cut off, not rounded: 12.75 is stored as 12.
    EXPECT_EQ(a.value("discountValue").toInt(), 12);
    EXPECT_EQ(a.value("syncStatus").toString(), "SYNCED");

    // Sent back out, the amount is whole cents again.
    auto built = await(data::runJob(helper(), [](SqliteConnection& c) {
        return AccountStore::constructAccountJson(c, {QStringLiteral("t-1")}, 0, true);
    }));
    ASSERT_TRUE(built.ok());
    ASSERT_EQ(built->size(), 1u);
    // Without this flag the test would also pass if the row were missing from the upload, since
    // the loop would then check nothing.
    bool found = false;
    for (const Json& e : (*built)[0]["accountTransactionList"])
        if (e["localAccountTransactionId"] == "till-row") {
            found = true;
            EXPECT_EQ(e["transactionAmount"], 1250);
        }
    EXPECT_TRUE(found);
}

// A back-office copy that lacks the account's id (an answer that echoes the account by its local
// id only) never takes away the id the till already holds: later uploads would number it again.
TEST_F(AccountStoreTest, AServerCopyWithoutTheBackOfficesIdKeepsTheOneKnown)
{
    account("s-1", 100, "ACTIVE", "SYNCED", "ACC-9");
    const Json copy = {{"localAccountId", "s-1"}, {"name", "From Office"}, {"limit", 10000}, {"accountStatus", "ACTIVE"}};
    merge(copy);
    const DbRow a = accountRow("s-1");
    // The new name proves that the copy was merged, so the id below was kept on purpose and not
    // because the copy was ignored.
    EXPECT_EQ(a.value("name").toString(), "From Office");
    EXPECT_EQ(a.value("accountId").toString(), "ACC-9");
}

TEST_F(AccountStoreTest, AnUploadMarksOnlyWhatDidNotChangeMeanwhile)
{
    account("p-1", 100, "ACTIVE", "PENDING");
    ledger("p-1", "u1", "LESS", 10, "PENDING", "true");
    auto built = await(data::runJob(helper(), [](SqliteConnection& c) {
        return AccountStore::constructAccountJson(c, {QStringLiteral("p-1")}, std::nullopt, false);
    }));
    ASSERT_TRUE(built.ok());
    // Read back from the JSON of the upload, so it holds the account as it was when sent, with its
    // modification time of 100.
    const AccountModel sent = AccountModel::fromJson((*built)[0]);
    exec(QStringLiteral("UPDATE accountTable SET modifiedOn = '200' WHERE localAccountId = 'p-1'"));  // edited during the upload
    auto marked = await(data::runTransaction(helper(), [sent](SqliteConnection& c) -> DbResult<bool> {
        // Marking compares the account as sent with the row as it is now, which is why it gets the
        // whole model and not just an id.
        DbStatus s = AccountStore::markAccountPushed(c, sent);
        if (!s.ok())
            return s.error();
        return true;
    }));
    ASSERT_TRUE(marked.ok());
    // The row now says 200 and the upload said 100, so the account stays PENDING and the edit goes
    // out next time. Its ledger row was part of the upload and did not change, so that one is
    // marked as sent.
    EXPECT_EQ(accountRow("p-1").value("syncStatus").toString(), "PENDING");
    EXPECT_EQ(scalar(QStringLiteral("SELECT syncStatus FROM accountTransactionTable")).toString(), "SYNCED");
    // The account is therefore still listed for upload, even though none of its ledger rows is
    // waiting.
    auto pending = await(data::runJob(helper(), [](SqliteConnection& c) { return AccountStore::pendingLocalAccountIds(c); }));
    EXPECT_EQ(*pending, QStringList{QStringLiteral("p-1")});
}

TEST_F(AccountStoreTest, AChargeOfExactlyTheAvailableCreditIsAllowedAndOneCentMoreIsNot)
{
    account("c-1", 100, "ACTIVE");
    ledger("c-1", "old", "LESS", 30.10, "SYNCED", "true");
    // 100 - 30.10 leaves 69.90 of credit, so 69.91 is one cent too much.
    auto over = write("c-1", true, 69.91);
    EXPECT_FALSE(over.ok());
    // A negative charge is refused too; it would otherwise work like a payment.
    EXPECT_FALSE(write("c-1", true, -1).ok());
    // Only the seeded row is there, so the refused charges left nothing behind.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM accountTransactionTable")).size(), 1u);

    auto exact = write("c-1", true, 69.90);
    ASSERT_TRUE(exact.ok()) << exact.error().message.toStdString();
    // For a charge these two balances are the credit still available, not the amount owed: 69.90
    // before and 0 after.
    EXPECT_DOUBLE_EQ(*exact->openingBalance, 69.9);
    EXPECT_DOUBLE_EQ(*exact->closingBalance, 0.0);
    const DbRow a = accountRow("c-1");
    EXPECT_DOUBLE_EQ(a.value("usedLimit").toDouble(), 100.0);
    // 30.10 + 69.90 reaches the limit exactly. The charge that gets there is allowed, but the
    // account goes on HOLD at once and not only when the limit is passed.
    EXPECT_EQ(a.value("accountStatus").toString(), "HOLD");
    EXPECT_EQ(a.value("syncStatus").toString(), "PENDING");

    // Clearing the balance brings it back to ACTIVE and stamps the clearing.
    auto cleared = write("c-1", false, 100, "ClearBalance");
    ASSERT_TRUE(cleared.ok());
    // Nothing is owed after the payment of 100, so the hold set by the balance is lifted in the
    // same write.
    EXPECT_EQ(cleared->statusAfter, "ACTIVE");
    EXPECT_EQ(accountRow("c-1").value("lastClearBalanceAt").toString(), QString::number(kNow));
    EXPECT_EQ(rows(QStringLiteral("SELECT clearBalance FROM accountTransactionTable WHERE transactionType = 'ADD'"))
                  .front()
                  .value("clearBalance")
                  .toString(),
              "true");
}

TEST_F(AccountStoreTest, ALedgerRowAndItsAccountUpdateAreWrittenTogetherOrNotAtAll)
{
    account("x-1", 100, "ACTIVE");
    ledger("x-1", "old", "LESS", 40, "SYNCED", "true");
    // The account's update fails after the row was inserted: the row must go with it.
    exec(QStringLiteral("CREATE TRIGGER refuse_account AFTER UPDATE ON accountTable BEGIN SELECT RAISE(ABORT, 'disk gone'); END"));
    auto failed = write("x-1", false, 10);
    EXPECT_FALSE(failed.ok());
    // ABORT undoes only the failing UPDATE, not the INSERT before it. The row is gone because the
    // whole transaction was rolled back.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM accountTransactionTable")).size(), 1u);
    // The fixture never sets the used limit, so NULL shows that the failed update left no trace.
    EXPECT_TRUE(accountRow("x-1").value("usedLimit").isNull());
    exec(QStringLiteral("DROP TRIGGER refuse_account"));
    // The same payment goes through once the trigger is dropped, so the trigger alone caused the
    // failure. It leaves 40 - 10 = 30 owed.
    ASSERT_TRUE(write("x-1", false, 10).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM accountTransactionTable")).size(), 2u);
    EXPECT_DOUBLE_EQ(accountRow("x-1").value("usedLimit").toDouble(), 30.0);
}

TEST_F(AccountStoreTest, SettlementsMapToTheBackOfficesIdsOnlyWhenNumbered)
{
    // Both accounts exist on the till, but only the first has been given an id by the back office.
    account("n-1", 0, "ACTIVE", "SYNCED", "ACC-1");
    account("n-2", 0, "ACTIVE", "SYNCED", "");
    // Settlements refer to an account by its local id, although the field is called accountId. The
    // third names n-1 again, with its type in capitals.
    const DbRows settlements = {
        DbRow({{QStringLiteral("settlementType"), QStringLiteral("Account")}, {QStringLiteral("accountId"), QStringLiteral("n-1")}}),
        DbRow({{QStringLiteral("settlementType"), QStringLiteral("Account")}, {QStringLiteral("accountId"), QStringLiteral("n-2")}}),
        DbRow({{QStringLiteral("settlementType"), QStringLiteral("ACCOUNT")}, {QStringLiteral("accountId"), QStringLiteral("n-1")}}),
    };
    auto map = await(data::runJob(helper(), [settlements](SqliteConnection& c) { return AccountIdResolver::serverIdsForSettlements(c, settlements); }));
    ASSERT_TRUE(map.ok());
    // n-1 appears once despite its two settlements. n-2 is left out instead of being mapped to an
    // empty id, so a lookup for it finds no entry.
    EXPECT_EQ(map->size(), 1);
    EXPECT_EQ(map->value(QStringLiteral("n-1")), "ACC-1");
}

}  // namespace
}  // namespace tabrune::testing
