// An account's statement of 10,000 rows (the opening balance, every row with its running balance,
// the totals), alone in its ledger and inside a ledger of 100,000 rows of 200 accounts (the first
// argument: the other accounts' rows, laid between the account's own; the second 0 reads the
// ledger as it was before it had its indexes by account and time, to show what they save), and the accounts report over 500 accounts with 20 ledger rows
// each, each against raw SQLite reading the same rows (the same aggregate for the report) on a
// connection of its own, in the same iterations. Read the figures from a Release build.
#include "../support/baseline.h"
#include "data/accounts/account_statement.h"
#include "data/accounts/accounts_summary.h"
#include "data/repositories/db_jobs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <string_view>
#include <sqlite3.h>

namespace {

using namespace tabrune;

// Sizes the account's own ledger, wraps the other accounts' timestamps, and is the entry count the
// benchmark checks at the end.
constexpr int kRows = 10'000;
// Milliseconds since the epoch. Account rows follow one per minute, so the last of the 10,000 is
// at kFirst + 9,999 * 60,000 = 1,700,599,940,000.
constexpr qint64 kFirst = 1'700'000'000'000;

// Member order matters: `path` and `helper` are built from `dir`, so it is declared first. On the
// way out the destructor body closes the raw handle, then `helper` goes, and the directory is
// removed last, when neither connection holds the file.
struct LedgerOf10000Rows {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("accounts-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;
    sqlite3_stmt* opening = nullptr;
    sqlite3_stmt* rows = nullptr;

    // Each failure here ends the process through qFatal, because figures from a half-filled ledger
    // would mean nothing. With `otherRows` at 0 the second fill runs an empty loop.
    explicit LedgerOf10000Rows(int otherRows = 0, bool indexed = true)
    {
        auto opened = QCoro::waitFor(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        // One transaction for the whole fill, so that 10,000 inserts do not each pay for a commit.
        auto filled = QCoro::waitFor(data::runTransaction(*helper, [](SqliteConnection& c) -> DbStatus {
            for (int i = 0; i < kRows; ++i) {
                // Two charges, then one payment: rows 0 and 1 are LESS, row 2 is ADD. Over 10,000
                // rows that makes 6,667 charges and 3,333 payments.
                const bool charge = i % 3 != 2;
                // createdOn is bound as text, which is why the raw queries cast it to an integer
                // before comparing or sorting. Amounts run from 10.00 to 22.25 in quarters, which
                // a double holds exactly, so the running balance gathers no rounding error.
                auto r = c.execute(QStringLiteral("INSERT INTO accountTransactionTable (localAccountTransactionId, localAccountId, orderID, "
                                                  "transactionType, paymentType, transactionAmount, note, createdOn, discountAmount) "
                                                  "VALUES (?, 'acc-1', ?, ?, ?, ?, ?, ?, 0)"),
                                   {QStringLiteral("t-%1").arg(i), QStringLiteral("o-%1").arg(i),
                                    charge ? QStringLiteral("LESS") : QStringLiteral("ADD"),
                                    charge ? DbValue() : DbValue(QStringLiteral("Card")), 10.0 + (i % 50) * 0.25,
                                    QString::number(1000 + i), QString::number(kFirst + qint64(i) * 60'000)});
                if (!r)
                    return r.error();
            }
            return DbStatus();
        }));
        if (!filled)
            qFatal("%s", qPrintable(filled.error().message));
        // The other rows go to 199 accounts, which with acc-1 makes 200. Each is stamped one
        // millisecond after a row of acc-1, and the minutes wrap at kRows: rows 0 and 10,000 both
        // get kFirst + 1, for acc-other-0 and acc-other-50. They lie between the account's rows in
        // time only, since they are inserted after them.
        filled = QCoro::waitFor(data::runTransaction(*helper, [otherRows](SqliteConnection& c) -> DbStatus {
            for (int i = 0; i < otherRows; ++i) {
                auto r = c.execute(QStringLiteral("INSERT INTO accountTransactionTable (localAccountTransactionId, localAccountId, orderID, "
                                                  "transactionType, transactionAmount, createdOn, discountAmount) "
                                                  "VALUES (?, ?, ?, 'LESS', 12.5, ?, 0)"),
                                   {QStringLiteral("x-%1").arg(i), QStringLiteral("acc-other-%1").arg(i % 199),
                                    QStringLiteral("xo-%1").arg(i), QString::number(kFirst + qint64(i % kRows) * 60'000 + 1)});
                if (!r)
                    return r.error();
            }
            return DbStatus();
        }));
        if (!filled)
            qFatal("%s", qPrintable(filled.error().message));
        // Dropped before the raw connection prepares its statements, so both sides read the ledger
        // without the indexes. There is no IF EXISTS: if an index is renamed, the run stops here
        // instead of passing off an indexed ledger as an unindexed one.
        if (!indexed) {
            auto dropped = QCoro::waitFor(data::runJob(*helper, [](SqliteConnection& c) -> DbStatus {
                if (auto r = c.execute(QStringLiteral("DROP INDEX idx_account_txn_account_created")); !r)
                    return r.error();
                return c.execute(QStringLiteral("DROP INDEX idx_account_txn_created"));
            }));
            if (!dropped)
                qFatal("%s", qPrintable(dropped.error().message));
        }
        // Opened read-only and without the create flag, so the file must already exist; the helper
        // has made and filled it by now.
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("raw open failed");
        const auto prepare = [this](const char* sql, sqlite3_stmt** into) {
            if (sqlite3_prepare_v2(raw, sql, -1, into, nullptr) != SQLITE_OK)
                qFatal("raw prepare failed: %s", sqlite3_errmsg(raw));
        };
        // No row is dated before 0, so both sums are NULL and the opening balance reads as 0. The
        // query still runs because the statement also needs an opening balance. An aggregate
        // without GROUP BY returns one row even when nothing matches.
        prepare("SELECT SUM(CASE WHEN transactionType = 'LESS' THEN transactionAmount END), SUM(CASE WHEN transactionType = 'ADD' "
                "THEN transactionAmount END) FROM accountTransactionTable WHERE localAccountId = 'acc-1' AND CAST(createdOn AS INTEGER) < 0",
                &opening);
        // rawStatement() reads these columns by position: 2 is the transaction type, 5 the amount.
        // Changing the list means changing those numbers and the loop over ten columns. The rowid
        // settles the order of rows with equal times.
        prepare("SELECT localAccountTransactionId, orderID, transactionType, paymentType, otherPaymentType, transactionAmount, note, "
                "createdOn, remark, discountAmount FROM accountTransactionTable WHERE localAccountId = 'acc-1' "
                "AND CAST(createdOn AS INTEGER) BETWEEN 0 AND 9000000000000 ORDER BY CAST(createdOn AS INTEGER), rowid",
                &rows);
    }
    // Statements are finalized before the close, because sqlite3_close refuses a connection that
    // still has unfinalized statements.
    ~LedgerOf10000Rows()
    {
        sqlite3_finalize(opening);
        sqlite3_finalize(rows);
        sqlite3_close(raw);
    }

    // The same rows as the statement reads, with the running balance summed as it goes.
    double rawStatement()
    {
        // Statements are reused between iterations, so each is rewound before it is stepped;
        // preparing them stays outside the measured work.
        sqlite3_reset(opening);
        sqlite3_step(opening);
        // sqlite3_column_double turns a NULL sum into 0.0, so an empty period before the statement
        // needs no branch.
        double balance = sqlite3_column_double(opening, 0) - sqlite3_column_double(opening, 1);
        sqlite3_reset(rows);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            // The view points into SQLite's own buffer, which lasts only until the next step, so
            // it is compared at once and not kept. The type must not be NULL here; the fill sets
            // it on every row.
            const bool charge = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2))) == "LESS";
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, i));
            // Charges raise what is owed and payments lower it. The first three rows give 10.00 +
            // 10.25 - 10.50 = 9.75.
            balance += charge ? sqlite3_column_double(rows, 5) : -sqlite3_column_double(rows, 5);
        }
        return balance;
    }
};

void BM_AccountStatementOver10000LedgerRows(benchmark::State& state)
{
    // The ledger is built once per argument pair, before the measured work starts.
    LedgerOf10000Rows ledger(static_cast<int>(state.range(0)), state.range(1) != 0);
    data::AccountStatementService service(*ledger.helper);
    std::size_t entries = 0;
    double closing = 0;
    double rawClosing = 0;
    bench::againstBaseline(
        state,
        [&] {
            // The end of the range is one minute after the last row, so all 10,000 rows fall
            // inside it.
            auto s = QCoro::waitFor(service.load(QStringLiteral("acc-1"), QDateTime::fromMSecsSinceEpoch(0),
                                                 QDateTime::fromMSecsSinceEpoch(kFirst + qint64(kRows) * 60'000)));
            // A failed load leaves 0 entries, which the check after the run reports as an error.
            entries = s ? s->entries.size() : 0;
            // Adding both totals into one value that is kept makes sure the two are computed
            // inside the measured part.
            closing = s ? s->closingBalance() + s->chargesTotal() : 0;
            benchmark::DoNotOptimize(closing);
        },
        [&] {
            rawClosing = ledger.rawStatement();
            benchmark::DoNotOptimize(rawClosing);
        });
    // Looks at the last iteration only, outside the measured work.
    if (entries != static_cast<std::size_t>(kRows))
        state.SkipWithError("the statement does not list every row");
    state.counters["rows"] = static_cast<double>(entries);
}
// The pairs are other rows and indexed or not: the account alone and among 90,000 more, first with
// the indexes, then without.
BENCHMARK(BM_AccountStatementOver10000LedgerRows)
    ->Args({0, 1})
    ->Args({90'000, 1})
    ->Args({0, 0})
    ->Args({90'000, 0})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// 500 accounts of 20 rows give 10,000 ledger rows, as many as the account has in the statement
// benchmark.
constexpr int kAccounts = 500;
constexpr int kRowsPerAccount = 20;

// Follows the statement ledger's lifetime rules: `dir` is declared first and so outlives both
// connections to the file inside it.
struct ReportOf500Accounts {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("report-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;
    sqlite3_stmt* aggregate = nullptr;
    sqlite3_stmt* accounts = nullptr;

    ReportOf500Accounts()
    {
        auto opened = QCoro::waitFor(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        auto filled = QCoro::waitFor(data::runTransaction(*helper, [](SqliteConnection& c) -> DbStatus {
            for (int a = 0; a < kAccounts; ++a) {
                const QString id = QStringLiteral("acc-%1").arg(a);
                auto account = c.execute(QStringLiteral("INSERT INTO accountTable (localAccountId, name, accountType, accountStatus, "
                                                        "accountLimit, createdOn) VALUES (?, ?, 'Customer', 'ACTIVE', 500, '1')"),
                                         {id, QStringLiteral("Account %1").arg(a)});
                if (!account)
                    return account.error();
                for (int i = 0; i < kRowsPerAccount; ++i) {
                    // Every fourth row is a payment. With amounts 5 to 24, an account has 15
                    // charges worth 210 and 5 payments worth 80, leaving 130 owed.
                    const bool charge = i % 4 != 3;
                    // Rows are a day apart, so 20 rows span more days than the reported period and
                    // the date conditions have something to exclude.
                    auto r = c.execute(QStringLiteral("INSERT INTO accountTransactionTable (localAccountTransactionId, localAccountId, "
                                                      "transactionType, paymentType, transactionAmount, createdOn) VALUES (?, ?, ?, ?, ?, ?)"),
                                       {QStringLiteral("t-%1-%2").arg(a).arg(i), id, charge ? QStringLiteral("LESS") : QStringLiteral("ADD"),
                                        charge ? DbValue() : DbValue(QStringLiteral("Cash")), 5.0 + i,
                                        QString::number(kFirst + qint64(i) * 86'400'000)});
                    if (!r)
                        return r.error();
                }
            }
            return DbStatus();
        }));
        if (!filled)
            qFatal("%s", qPrintable(filled.error().message));
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("raw open failed");
        const auto prepare = [this](const char* sql, sqlite3_stmt** into) {
            if (sqlite3_prepare_v2(raw, sql, -1, into, nullptr) != SQLITE_OK)
                qFatal("raw prepare failed: %s", sqlite3_errmsg(raw));
        };
        // There is no WHERE clause: the first two sums cover the whole ledger, while the other
        // four columns count and sum only the period. ?1 and ?2 are numbered so that one binding
        // serves all four.
        prepare("SELECT localAccountId, SUM(CASE WHEN transactionType = 'LESS' THEN transactionAmount END), "
                "SUM(CASE WHEN transactionType = 'ADD' THEN transactionAmount END), "
                "COUNT(CASE WHEN transactionType = 'LESS' AND CAST(createdOn AS INTEGER) BETWEEN ?1 AND ?2 THEN 1 END), "
                "SUM(CASE WHEN transactionType = 'LESS' AND CAST(createdOn AS INTEGER) BETWEEN ?1 AND ?2 THEN transactionAmount END), "
                "COUNT(CASE WHEN transactionType = 'ADD' AND CAST(createdOn AS INTEGER) BETWEEN ?1 AND ?2 THEN 1 END), "
                "SUM(CASE WHEN transactionType = 'ADD' AND CAST(createdOn AS INTEGER) BETWEEN ?1 AND ?2 THEN transactionAmount END) "
                "FROM accountTransactionTable GROUP BY localAccountId",
                &aggregate);
        prepare("SELECT * FROM accountTable", &accounts);
    }
    ~ReportOf500Accounts()
    {
        sqlite3_finalize(aggregate);
        sqlite3_finalize(accounts);
        sqlite3_close(raw);
    }

    // Reads each cell and returns how many there were. sqlite3_column_bytes is never negative,
    // even for NULL, so each cell adds 1: the aggregate alone gives 500 * 7 = 3,500. The count
    // only gives the optimizer a result to keep.
    qint64 rawReport(qint64 from, qint64 to)
    {
        qint64 cells = 0;
        sqlite3_reset(aggregate);
        // Bound after the reset, since SQLite rejects a bind on a statement that is still being
        // stepped.
        sqlite3_bind_int64(aggregate, 1, from);
        sqlite3_bind_int64(aggregate, 2, to);
        while (sqlite3_step(aggregate) == SQLITE_ROW)
            for (int i = 0; i < 7; ++i)
                cells += sqlite3_column_bytes(aggregate, i) >= 0;
        sqlite3_reset(accounts);
        while (sqlite3_step(accounts) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(accounts); ++i)
                cells += sqlite3_column_bytes(accounts, i) >= 0;
        return cells;
    }
};

void BM_AccountsReportOver500Accounts(benchmark::State& state)
{
    ReportOf500Accounts till;
    // A local date, turned back into milliseconds in the same time zone for the raw query, so both
    // sides report the same days.
    const QDate from = QDateTime::fromMSecsSinceEpoch(kFirst).date();
    const QDate to = from.addDays(10);
    std::size_t listed = 0;
    bench::againstBaseline(
        state,
        [&] {
            // Loading and building are measured together. A failed load builds from an empty list,
            // so `listed` becomes 0 and the check below reports it.
            auto rows = QCoro::waitFor(data::AccountsSummaryData::load(*till.helper, from, to));
            const data::AccountsSummaryData shown =
                data::AccountsSummaryData::build(rows ? *rows : std::vector<data::AccountsSummaryRow>{}, data::AccountActivityFilter::all, from, to);
            listed = shown.rows.size();
            benchmark::DoNotOptimize(shown.totalDue() + shown.totalAvailable());
        },
        [&] {
            // BETWEEN includes both ends, so the last day runs to its final millisecond.
            qint64 cells = till.rawReport(QDateTime(from, QTime(0, 0)).toMSecsSinceEpoch(), QDateTime(to, QTime(23, 59, 59, 999)).toMSecsSinceEpoch());
            benchmark::DoNotOptimize(cells);
        });
    if (listed != static_cast<std::size_t>(kAccounts))
        state.SkipWithError("the report does not list every account");
    state.counters["accounts"] = static_cast<double>(listed);
}
// Manual time means the reported figure is the one handed to the library per iteration, not the
// whole loop with the raw reading in it.
BENCHMARK(BM_AccountsReportOver500Accounts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
