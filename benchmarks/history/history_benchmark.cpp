// Opening the order history and searching it on a till that kept 20,000 finished orders with
// 100,000 lines and 20,000 settlements, the back office out of reach: the whole load (the newest
// orders and the first order's detail, then every order: the local read, the merge, the sort);
// from the tap, up to the screen's first page of rows and the selected order's detail built; and
// a search over every entry. Each against raw SQLite reading the same rows and columns on a connection of its
// own, in the same iterations: every order for the whole load, the newest page with its settlements
// and the selected order's rows for the first page. Read the figures from a Release build.
#include "../support/baseline.h"
#include "core/database/schema/tables.h"
#include "data/repositories/db_jobs.h"
#include "features/history/history_controller.h"
#include "features/history/history_screen.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tabrune;

constexpr int kOrders = 20'000;
constexpr int kLinesPerOrder = 5;
constexpr qint64 kFirstSettled = 1'760'000'000'000;

struct HistoryOf20000Orders {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;
    sqlite3_stmt* orders = nullptr;
    sqlite3_stmt* settlements = nullptr;
    sqlite3_stmt* search = nullptr;
    sqlite3_stmt* newestOrders = nullptr;
    sqlite3_stmt* newestSettlements = nullptr;
    sqlite3_stmt* selectedOrder = nullptr;
    sqlite3_stmt* selectedLines = nullptr;

    HistoryOf20000Orders()
    {
        auto opened = QCoro::waitFor(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        auto filled = QCoro::waitFor(data::runTransaction(*helper, [](SqliteConnection& c) -> DbStatus {
            const char* types[] = {"DineIn", "TakeAway", "HomeDelivery"};
            const char* tenders[] = {"Cash", "Card", "Other"};
            for (int o = 0; o < kOrders; ++o) {
                const QString order = QStringLiteral("L-%1").arg(o);
                const qint64 settled = kFirstSettled + qint64(o) * 60'000;
                auto placed = c.execute(QStringLiteral("INSERT INTO OrderTable (orderId, sno, orderStatus, orderType, orderTotal, "
                                                       "orderSettledDateTime, createdAt, couponDiscountAmount, tipAmount, "
                                                       "orderRoundOffAmount) VALUES (?, ?, 'Delivered', ?, ?, ?, ?, '0', 0, '0')"),
                                        {order, qint64(o + 1), QString::fromLatin1(types[o % 3]), 10.0 + (o % 90) * 0.5,
                                         QString::number(settled), QString::number(settled - 900'000)});
                if (!placed)
                    return placed.error();
                for (int l = 0; l < kLinesPerOrder; ++l) {
                    auto line = c.execute(QStringLiteral("INSERT INTO OrderItemTable (itemId, localItemId, orderId, itemTitle, "
                                                         "quantity, itemPrice, itemTotalPrice, deleteFlag) "
                                                         "VALUES (?, ?, ?, ?, '1', ?, ?, 'false')"),
                                          {qint64(o) * kLinesPerOrder + l, order + QLatin1Char('-') + QString::number(l), order,
                                           QStringLiteral("Item %1").arg((o + l) % 120), 2.0 + l, 2.0 + l});
                    if (!line)
                        return line.error();
                }
                auto paid = c.execute(QStringLiteral("INSERT INTO OrderBillSettlement (seqId, orderId, settlementType, amount, "
                                                     "createdAt) VALUES (1, ?, ?, ?, ?)"),
                                      {order, QString::fromLatin1(tenders[o % 3]), 10.0 + (o % 90) * 0.5, QString::number(settled)});
                if (!paid)
                    return paid.error();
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
        // The columns a list entry reads, as the till's query names them.
        prepare("SELECT orderId, orderId1, sno, orderType, deliveryProvider, orderStatus, tableUuid, isOrderSchedule, "
                "discountValue, createdAt, orderSyncedAtTimestamp, orderSettledDateTime, modifiedAt, orderTotal, "
                "orderTaxTotal, tipAmount, pointOfSale, tokenNumber FROM OrderTable WHERE orderStatus = 'Delivered'",
                &orders);
        prepare("SELECT orderBillSettlementId, seqId, createdAt, settlementSection, settlementType, otherSettlementType, "
                "paymentTransactionId, accountId, accountTransactionId, complementaryHead, complementaryNote, "
                "paymentStatus, orderId, cashIn, cashOut, amount FROM OrderBillSettlement ORDER BY orderBillSettlementId",
                &settlements);
        // The first page: the newest orders as the till sorts them, their settlements, and the
        // selected (newest) order's row and lines.
        const QByteArray key = schema::orderHistoryKeySql().toUtf8();
        const QByteArray newest = "SELECT orderId, orderId1, sno, orderType, deliveryProvider, orderStatus, tableUuid, "
                                  "isOrderSchedule, discountValue, createdAt, orderSyncedAtTimestamp, orderSettledDateTime, "
                                  "modifiedAt, orderTotal, orderTaxTotal, tipAmount, pointOfSale, tokenNumber FROM OrderTable "
                                  "WHERE orderStatus = 'Delivered' ORDER BY " + key + " DESC LIMIT 30";
        prepare(newest.constData(), &newestOrders);
        const QByteArray settlementsOfNewest =
            "SELECT orderBillSettlementId, seqId, createdAt, settlementSection, settlementType, otherSettlementType, "
            "paymentTransactionId, accountId, accountTransactionId, complementaryHead, complementaryNote, paymentStatus, "
            "orderId, cashIn, cashOut, amount FROM OrderBillSettlement WHERE orderId IN (SELECT orderId FROM OrderTable "
            "WHERE orderStatus = 'Delivered' ORDER BY " + key + " DESC LIMIT 30) ORDER BY orderBillSettlementId";
        prepare(settlementsOfNewest.constData(), &newestSettlements);
        prepare("SELECT * FROM OrderTable WHERE orderId = 'L-19999'", &selectedOrder);
        prepare("SELECT * FROM OrderItemTable WHERE orderId = 'L-19999' ORDER BY itemId", &selectedLines);
        prepare("SELECT orderId FROM OrderTable WHERE orderStatus = 'Delivered' AND "
                "instr(lower('Counter-' || sno), ?1) > 0",
                &search);
    }
    ~HistoryOf20000Orders()
    {
        sqlite3_finalize(orders);
        sqlite3_finalize(settlements);
        sqlite3_finalize(search);
        for (sqlite3_stmt* statement : {newestOrders, newestSettlements, selectedOrder, selectedLines})
            sqlite3_finalize(statement);
        sqlite3_close(raw);
    }

    // Every column of every row of a statement, read as the till's row reader would.
    static qint64 readAll(sqlite3_stmt* statement)
    {
        sqlite3_reset(statement);
        qint64 cells = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int i = 0; i < columns; ++i)
                cells += sqlite3_column_bytes(statement, i) >= 0;
        }
        return cells;
    }

    qint64 rawSearch(const char* text)
    {
        sqlite3_reset(search);
        sqlite3_bind_text(search, 1, text, -1, SQLITE_STATIC);
        qint64 found = 0;
        while (sqlite3_step(search) == SQLITE_ROW)
            ++found;
        return found;
    }

    history::HistoryServices services()
    {
        history::HistoryServices s;
        s.database = helper.get();
        s.canReadServer = [] { return false; };
        s.store = [] {
            history::HistoryStore store;
            store.tillName = QStringLiteral("Counter");
            return store;
        };
        return s;
    }
};

void BM_HistoryFirstPageOver20000Orders(benchmark::State& state)
{
    HistoryOf20000Orders till;
    size_t listed = 0;
    bench::againstBaseline(
        state,
        [&] {
            history::HistoryController controller(till.services());
            QCoro::waitFor(controller.load(nullptr));
            listed = controller.historyOrders.get().size();
            benchmark::DoNotOptimize(listed);
        },
        [&] {
            qint64 cells = HistoryOf20000Orders::readAll(till.orders) + HistoryOf20000Orders::readAll(till.settlements);
            benchmark::DoNotOptimize(cells);
        });
    if (listed != static_cast<size_t>(kOrders))
        state.SkipWithError("the history does not list every order");
    state.counters["orders"] = static_cast<double>(listed);
}
BENCHMARK(BM_HistoryFirstPageOver20000Orders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// From the tap: the screen is made and shown, and the time runs until its first page of rows and
// the newest order's detail are built, laid out and drawn. The rest of the history then loads
// untimed before the screen goes; the baseline (raw SQLite reading what the first page shows) is
// timed after it, in the same iteration.
void BM_HistoryScreenFirstPageOver20000Orders(benchmark::State& state)
{
    using Steady = std::chrono::steady_clock;
    HistoryOf20000Orders till;
    int rows = 0;
    size_t listed = 0;
    double screenSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Steady::now();
        history::HistoryScreenServices services;
        services.data = till.services();
        auto screen = std::make_unique<history::HistoryScreen>(services);
        screen->resize(1280, 800);
        screen->show();
        history::HistoryController& controller = screen->controller();
        const auto shown = [&] {
            return !controller.historyOrders.get().empty() && !controller.isDetailLoading.get()
                   && !controller.selectedOrderId.get().isEmpty();
        };
        while (!shown())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The shown rows and detail laid out and drawn, as the first frame would; nothing else
        // that waits in the event loop (the rows below the screen, the rest of the history).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap frame = screen->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        const double op = std::chrono::duration<double>(Steady::now() - t0).count();
        rows = static_cast<int>(screen->findChildren<QPushButton*>(QStringLiteral("history-row")).size());
        state.SetIterationTime(op);
        screenSeconds += op;
        state.PauseTiming();
        while (controller.historyOrders.get().size() < static_cast<size_t>(kOrders))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        listed = controller.historyOrders.get().size();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto t1 = Steady::now();
        qint64 cells = 0;
        for (sqlite3_stmt* statement : {till.newestOrders, till.newestSettlements, till.selectedOrder, till.selectedLines})
            cells += HistoryOf20000Orders::readAll(statement);
        benchmark::DoNotOptimize(cells);
        baselineSeconds += std::chrono::duration<double>(Steady::now() - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = n > 0 ? baselineSeconds / n * 1e6 : 0;
    state.counters["x_baseline"] = baselineSeconds > 0 ? screenSeconds / baselineSeconds : 0;
    if (rows < 1 || listed != static_cast<size_t>(kOrders))
        state.SkipWithError("the screen shows no rows, or the history not every order");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_HistoryScreenFirstPageOver20000Orders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_HistorySearchOver20000Orders(benchmark::State& state)
{
    HistoryOf20000Orders till;
    history::HistoryController controller(till.services());
    QCoro::waitFor(controller.load(nullptr));
    history::HistoryFilter filter;
    filter.searchText = QStringLiteral("counter-1999");
    size_t found = 0;
    qint64 rawFound = 0;
    bench::againstBaseline(
        state,
        [&] {
            found = history::applyFilter(controller.historyOrders.get(), filter, QStringLiteral("Counter")).size();
            benchmark::DoNotOptimize(found);
        },
        [&] {
            rawFound = till.rawSearch("counter-1999");
            benchmark::DoNotOptimize(rawFound);
        });
    if (found == 0 || static_cast<qint64>(found) != rawFound)
        state.SkipWithError("the search found other orders than SQLite");
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_HistorySearchOver20000Orders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
