// An account's statement over a ledger of 10,000 rows (the opening balance, every row with its
// running balance, the totals), against raw SQLite reading the same rows and summing the same
// opening balance on a connection of its own, in the same iterations. Read the figures from a
// Release build.
#include "../support/baseline.h"
#include "data/accounts/account_statement.h"
#include "data/repositories/db_jobs.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <string_view>
#include <sqlite3.h>

namespace {

using namespace tabrune;

constexpr int kRows = 10'000;
constexpr qint64 kFirst = 1'700'000'000'000;

struct LedgerOf10000Rows {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("accounts-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;
    sqlite3_stmt* opening = nullptr;
    sqlite3_stmt* rows = nullptr;

    LedgerOf10000Rows()
    {
        auto opened = QCoro::waitFor(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        auto filled = QCoro::waitFor(data::runTransaction(*helper, [](SqliteConnection& c) -> DbStatus {
            for (int i = 0; i < kRows; ++i) {
                const bool charge = i % 3 != 2;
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
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("raw open failed");
        const auto prepare = [this](const char* sql, sqlite3_stmt** into) {
            if (sqlite3_prepare_v2(raw, sql, -1, into, nullptr) != SQLITE_OK)
                qFatal("raw prepare failed: %s", sqlite3_errmsg(raw));
        };
        prepare("SELECT SUM(CASE WHEN transactionType = 'LESS' THEN transactionAmount END), SUM(CASE WHEN transactionType = 'ADD' "
                "THEN transactionAmount END) FROM accountTransactionTable WHERE localAccountId = 'acc-1' AND CAST(createdOn AS INTEGER) < 0",
                &opening);
        prepare("SELECT localAccountTransactionId, orderID, transactionType, paymentType, otherPaymentType, transactionAmount, note, "
                "createdOn, remark, discountAmount FROM accountTransactionTable WHERE localAccountId = 'acc-1' "
                "AND CAST(createdOn AS INTEGER) BETWEEN 0 AND 9000000000000 ORDER BY CAST(createdOn AS INTEGER), rowid",
                &rows);
    }
    ~LedgerOf10000Rows()
    {
        sqlite3_finalize(opening);
        sqlite3_finalize(rows);
        sqlite3_close(raw);
    }

    // The same rows as the statement reads, with the running balance summed as it goes.
    double rawStatement()
    {
        sqlite3_reset(opening);
        sqlite3_step(opening);
        double balance = sqlite3_column_double(opening, 0) - sqlite3_column_double(opening, 1);
        sqlite3_reset(rows);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const bool charge = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2))) == "LESS";
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, i));
            balance += charge ? sqlite3_column_double(rows, 5) : -sqlite3_column_double(rows, 5);
        }
        return balance;
    }
};

void BM_AccountStatementOver10000LedgerRows(benchmark::State& state)
{
    LedgerOf10000Rows ledger;
    data::AccountStatementService service(*ledger.helper);
    std::size_t entries = 0;
    double closing = 0;
    double rawClosing = 0;
    bench::againstBaseline(
        state,
        [&] {
            auto s = QCoro::waitFor(service.load(QStringLiteral("acc-1"), QDateTime::fromMSecsSinceEpoch(0),
                                                 QDateTime::fromMSecsSinceEpoch(kFirst + qint64(kRows) * 60'000)));
            entries = s ? s->entries.size() : 0;
            closing = s ? s->closingBalance() + s->chargesTotal() : 0;
            benchmark::DoNotOptimize(closing);
        },
        [&] {
            rawClosing = ledger.rawStatement();
            benchmark::DoNotOptimize(rawClosing);
        });
    if (entries != static_cast<std::size_t>(kRows))
        state.SkipWithError("the statement does not list every row");
    state.counters["rows"] = static_cast<double>(entries);
}
BENCHMARK(BM_AccountStatementOver10000LedgerRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
