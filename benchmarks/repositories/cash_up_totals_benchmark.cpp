// What a trading day's figures cost while offline: the per-mode totals and counts of the open
// day over 2,000 orders with 6,000 settlements, and over ten times as many (the argument: the
// day's orders) (cash, card, complimentary and other tenders, some
// of another till, some before the opening), through the database worker, against a raw SQLite
// aggregate of the same rows on a connection of its own, in the same iterations; and the whole
// offline cash-up of such a day.
#include "../support/baseline.h"
#include "data/repositories/cash_up_data_service.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/offline_cash_up_totals.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tabrune;

constexpr int kOrders = 2000;
constexpr int kSettlementsPerOrder = 3;
constexpr qint64 kOpened = 1'760'000'000'000;

template <class T>
T awaitDay(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

struct DayOf2000Orders {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("cashup-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;
    sqlite3_stmt* aggregate = nullptr;

    explicit DayOf2000Orders(int orders = kOrders)
    {
        auto opened = awaitDay(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        auto filled = awaitDay(data::runTransaction(*helper, [orders](SqliteConnection& c) -> DbStatus {
            const char* types[] = {"Cash", "Card", "Complementary", "Other"};
            for (int o = 0; o < orders; ++o) {
                const QString order = QStringLiteral("order-%1").arg(o);
                auto placed = c.execute(QStringLiteral("INSERT INTO OrderTable (orderId, tipAmount, orderRoundOffAmount, createdAt) "
                                                       "VALUES (?, ?, ?, ?)"),
                                        {order, double(o % 5), double(o % 7), kOpened + o});
                if (!placed)
                    return placed.error();
                for (int s = 0; s < kSettlementsPerOrder; ++s) {
                    const int n = o * kSettlementsPerOrder + s;
                    // Every tenth row another till's, every 50th before the opening.
                    const DbValue device = n % 10 == 0 ? DbValue("dev-other") : (n % 3 ? DbValue("dev-1") : DbValue());
                    auto settled = c.execute(QStringLiteral("INSERT INTO OrderBillSettlement (orderId, "
                                                            "settlementType, otherSettlementType, amount, cashOut, createdAt, "
                                                            "deviceId) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                             {order, QString::fromLatin1(types[n % 4]),
                                              n % 4 == 3 ? DbValue("Uber") : DbValue(), 5.0 + (n % 17) * 0.25,
                                              n % 4 == 1 ? 2.0 : 0.0, n % 50 == 0 ? kOpened - 1 : kOpened + n, device});
                    if (!settled)
                        return settled.error();
                }
            }
            return c.execute(QStringLiteral("INSERT INTO CashUPTable (dayOpening, dayClosing, dayOpeningAt) VALUES "
                                            "('true', 'false', ?)"),
                             {QString::number(kOpened)});
        }));
        if (!filled)
            qFatal("%s", qPrintable(filled.error().message));
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("raw open failed");
        const char* sql =
            "SELECT settlementType, otherSettlementType, TOTAL(amount), TOTAL(cashOut), COUNT(*) FROM OrderBillSettlement "
            "WHERE createdAt > ?1 AND (deviceId IS NULL OR deviceId = '' OR deviceId = ?2) "
            "GROUP BY settlementType, otherSettlementType";
        if (sqlite3_prepare_v2(raw, sql, -1, &aggregate, nullptr) != SQLITE_OK)
            qFatal("raw prepare failed: %s", sqlite3_errmsg(raw));
    }
    ~DayOf2000Orders()
    {
        sqlite3_finalize(aggregate);
        sqlite3_close(raw);
    }

    double rawCash() { return cashOf(aggregate); }

    // The "Cash" total of a per-mode aggregate bound to the opening and "dev-1".
    static double cashOf(sqlite3_stmt* perMode)
    {
        sqlite3_reset(perMode);
        sqlite3_bind_int64(perMode, 1, kOpened);
        sqlite3_bind_text(perMode, 2, "dev-1", -1, SQLITE_STATIC);
        double cash = 0;
        while (sqlite3_step(perMode) == SQLITE_ROW)
            if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(perMode, 0))) == "Cash")
                cash = sqlite3_column_double(perMode, 2);
        return cash;
    }
};

void BM_OpenDayFiguresPerModeOver6000Settlements(benchmark::State& state)
{
    DayOf2000Orders day(static_cast<int>(state.range(0)));
    data::OfflineCashUpTotalsService totals(*day.helper);
    const QString device = QStringLiteral("dev-1");
    double viaTill = 0;
    double viaRaw = 0;
    bench::againstBaseline(
        state,
        [&] {
            auto figures = awaitDay(totals.currentDayFigures(device));
            if (!figures || !*figures)
                state.SkipWithError("no figures");
            else
                viaTill = (*figures)->cash();
            benchmark::DoNotOptimize(viaTill);
        },
        [&] {
            viaRaw = day.rawCash();
            benchmark::DoNotOptimize(viaRaw);
        });
    if (std::abs(viaTill - viaRaw) > 1e-6)
        state.SkipWithError("the till's figures differ from the raw aggregate");
    state.counters["cash"] = viaTill;
}
BENCHMARK(BM_OpenDayFiguresPerModeOver6000Settlements)->Arg(kOrders)->Arg(10 * kOrders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void BM_OpenDayTipsAndRoundOffOver2000Orders(benchmark::State& state)
{
    DayOf2000Orders day(static_cast<int>(state.range(0)));
    data::OfflineCashUpTotalsService totals(*day.helper);
    const QString device = QStringLiteral("dev-1");
    for (auto _ : state) {
        auto tips = awaitDay(totals.getOfflineTipByTender(device));
        auto roundOff = awaitDay(totals.getOfflineCashRoundOff(100, device));
        benchmark::DoNotOptimize(tips);
        benchmark::DoNotOptimize(roundOff);
    }
}
BENCHMARK(BM_OpenDayTipsAndRoundOffOver2000Orders)->Arg(kOrders)->Arg(10 * kOrders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The whole offline cash-up the Cash Up screen loads without the back office (the local
// round-off and tips, the open day's row, its figures per mode, its ledger sums and its "Other"
// tenders by type), over a day whose first half of orders the back office already has: those
// the till removed, and only the day's records of their tenders are left. Goal: under 50 ms at
// 20,000 orders. Baseline: the raw per-mode aggregate of the same records.
void BM_OfflineCashUpOfADayWithHalfItsOrdersUploaded(benchmark::State& state)
{
    const int orders = static_cast<int>(state.range(0));
    DayOf2000Orders day(orders);
    const double wholeDayCash = day.rawCash();
    auto removed = awaitDay(data::runTransaction(*day.helper, [](SqliteConnection& c) -> DbStatus {
        for (const char* sql : {"INSERT INTO DayRecordKeep (active) VALUES (1)",
                                "DELETE FROM OrderBillSettlement WHERE CAST(substr(orderId, 7) AS INTEGER) % 2 = 0",
                                "DELETE FROM OrderTable WHERE CAST(substr(orderId, 7) AS INTEGER) % 2 = 0",
                                "DELETE FROM DayRecordKeep"})
            if (auto done = c.execute(QString::fromLatin1(sql)); !done)
                return done.error();
        return {};
    }));
    if (!removed)
        qFatal("%s", qPrintable(removed.error().message));
    sqlite3_stmt* records = nullptr;
    if (sqlite3_prepare_v2(day.raw,
                           "SELECT settlementType, otherSettlementType, TOTAL(amount), TOTAL(cashOut), COUNT(*) FROM "
                           "DayTenderRecord WHERE CAST(createdAt AS INTEGER) > ?1 AND (deviceId IS NULL OR deviceId = '' "
                           "OR deviceId = ?2) GROUP BY settlementType, otherSettlementType",
                           -1, &records, nullptr) != SQLITE_OK)
        qFatal("raw prepare failed: %s", sqlite3_errmsg(day.raw));
    data::OfflineCashUpTotalsService totals(*day.helper);
    data::CashUpDataService days(*day.helper);
    const QString device = QStringLiteral("dev-1");
    double viaTill = 0;
    double viaRaw = 0;
    bench::againstBaseline(
        state,
        [&] {
            auto roundOff = awaitDay(totals.getOfflineCashRoundOff(100, device));
            auto tips = awaitDay(totals.getOfflineTipByTender(device));
            auto row = awaitDay(days.openDayRow());
            auto figures = awaitDay(totals.currentDayFigures(device));
            auto accounts = awaitDay(totals.currentDayAccounts(device));
            auto others = awaitDay(totals.otherSettlementSummary(100, device, false));
            if (!roundOff || !tips || !row || !figures || !*figures || !accounts || !others)
                state.SkipWithError("the offline cash-up failed");
            else
                viaTill = (*figures)->cash();
            benchmark::DoNotOptimize(viaTill);
        },
        [&] {
            viaRaw = DayOf2000Orders::cashOf(records);
            benchmark::DoNotOptimize(viaRaw);
        });
    sqlite3_finalize(records);
    // Every order's cash counts, also of the orders removed: the same as the raw aggregate, and
    // as the full day's figure before any removal.
    if (std::abs(viaTill - viaRaw) > 1e-6 || std::abs(viaTill - wholeDayCash) > 1e-6)
        state.SkipWithError("the offline cash-up misses tenders of removed orders");
    state.counters["cash"] = viaTill;
}
BENCHMARK(BM_OfflineCashUpOfADayWithHalfItsOrdersUploaded)
    ->Arg(kOrders)
    ->Arg(10 * kOrders)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
