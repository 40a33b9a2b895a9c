// Opening the order history and searching it on a till that kept N finished orders (the argument:
// 20,000 and 200,000) with 5 lines and a settlement each, the back office out of reach: the
// controller's load (the first page of the till's own orders, their count and the first order's
// detail); from the tap, up to the painted frames that show the screen's first page of rows and
// the selected order's detail (medians, the slowest open and the first one of the run, as
// counters); and a search typed into the box, run by the database. Each against raw SQLite
// reading the same rows and columns on a connection of its own, in the same iterations: the count,
// the newest page with its settlements and the selected order's rows; the same search. Read the
// figures from a Release build.
#include "../support/baseline.h"
#include "../support/benchmark_main.h"
#include "core/database/schema/tables.h"
#include "data/repositories/db_jobs.h"
#include "features/history/history_controller.h"
#include "features/history/history_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tabrune;

constexpr int kPage = history::HistoryController::kPageSize;
constexpr int kLinesPerOrder = 5;
constexpr qint64 kFirstSettled = 1'760'000'000'000;

struct HistoryOfOrders {
    const int orders_;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history-bench.db"));
    std::unique_ptr<DatabaseHelper> helper = std::make_unique<DatabaseHelper>(path);
    sqlite3* raw = nullptr;
    sqlite3_stmt* counted = nullptr;
    sqlite3_stmt* search = nullptr;
    sqlite3_stmt* newestOrders = nullptr;
    sqlite3_stmt* newestSettlements = nullptr;
    sqlite3_stmt* selectedOrder = nullptr;
    sqlite3_stmt* selectedLines = nullptr;

    explicit HistoryOfOrders(int count) : orders_(count)
    {
        auto opened = QCoro::waitFor(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        auto filled = QCoro::waitFor(data::runTransaction(*helper, [count](SqliteConnection& c) -> DbStatus {
            const char* types[] = {"DineIn", "TakeAway", "HomeDelivery"};
            const char* tenders[] = {"Cash", "Card", "Other"};
            for (int o = 0; o < count; ++o) {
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
        const auto prepare = [this](const QByteArray& sql, sqlite3_stmt** into) {
            if (sqlite3_prepare_v2(raw, sql.constData(), -1, into, nullptr) != SQLITE_OK)
                qFatal("raw prepare failed: %s", sqlite3_errmsg(raw));
        };
        prepare("SELECT COUNT(*) FROM OrderTable WHERE orderStatus = 'Delivered'", &counted);
        // The first page: the newest orders as the till sorts them, their settlements, and the
        // selected (newest) order's row and lines.
        const QByteArray key = schema::orderHistoryKeySql().toUtf8();
        const QByteArray newest = "SELECT orderId, orderId1, sno, orderType, deliveryProvider, orderStatus, tableUuid, "
                                  "isOrderSchedule, discountValue, createdAt, orderSyncedAtTimestamp, orderSettledDateTime, "
                                  "modifiedAt, orderTotal, orderTaxTotal, tipAmount, pointOfSale, tokenNumber FROM OrderTable "
                                  "WHERE orderStatus = 'Delivered' ORDER BY " + key + " DESC LIMIT " + QByteArray::number(kPage);
        prepare(newest, &newestOrders);
        const QByteArray settlementsOfNewest =
            "SELECT orderBillSettlementId, seqId, createdAt, settlementSection, settlementType, otherSettlementType, "
            "paymentTransactionId, accountId, accountTransactionId, complementaryHead, complementaryNote, paymentStatus, "
            "orderId, cashIn, cashOut, amount FROM OrderBillSettlement WHERE orderId IN (SELECT orderId FROM OrderTable "
            "WHERE orderStatus = 'Delivered' ORDER BY " + key + " DESC LIMIT " + QByteArray::number(kPage) +
            ") ORDER BY orderBillSettlementId";
        prepare(settlementsOfNewest, &newestSettlements);
        const QByteArray newestId = "'L-" + QByteArray::number(count - 1) + "'";
        prepare("SELECT * FROM OrderTable WHERE orderId = " + newestId, &selectedOrder);
        prepare("SELECT * FROM OrderItemTable WHERE orderId = " + newestId + " ORDER BY itemId", &selectedLines);
        prepare("SELECT orderId FROM OrderTable WHERE orderStatus = 'Delivered' AND "
                "instr(lower('Counter-' || sno), ?1) > 0",
                &search);
    }
    ~HistoryOfOrders()
    {
        sqlite3_finalize(counted);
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
        s.canReadServer = []() -> QCoro::Task<bool> { co_return false; };
        s.store = [] {
            history::HistoryStore store;
            store.tillName = QStringLiteral("Counter");
            return store;
        };
        return s;
    }
};

// One filled till per size, shared by the benchmarks of that size.
std::map<int, std::unique_ptr<HistoryOfOrders>>& tills()
{
    static std::map<int, std::unique_ptr<HistoryOfOrders>> filled;
    return filled;
}

HistoryOfOrders& tillOf(int count)
{
    auto& held = tills()[count];
    if (!held)
        held = std::make_unique<HistoryOfOrders>(count);
    return *held;
}

// What the first page shows, read by raw SQLite: the count, the newest page with its settlements,
// the selected (newest) order's row and lines.
qint64 rawFirstPage(HistoryOfOrders& till)
{
    qint64 cells = 0;
    for (sqlite3_stmt* statement : {till.counted, till.newestOrders, till.newestSettlements, till.selectedOrder, till.selectedLines})
        cells += HistoryOfOrders::readAll(statement);
    return cells;
}

void BM_HistoryFirstPage(benchmark::State& state)
{
    HistoryOfOrders& till = tillOf(static_cast<int>(state.range(0)));
    size_t listed = 0;
    qint64 matching = 0;
    bench::againstBaseline(
        state,
        [&] {
            history::HistoryController controller(till.services());
            QCoro::waitFor(controller.load(nullptr));
            listed = controller.historyOrders.get().size();
            matching = controller.offlineMatching.get();
            benchmark::DoNotOptimize(listed);
        },
        [&] { benchmark::DoNotOptimize(rawFirstPage(till)); });
    if (listed != static_cast<size_t>(std::min(kPage, till.orders_)) || matching != till.orders_)
        state.SkipWithError("the history does not list the first page, or miscounts the orders");
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_HistoryFirstPage)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The till's window: notes when each frame has been painted in full, and whether it showed an
// order row, or the selected order's number strip (its detail pane filled).
class FrameWatch : public QWidget {
public:
    using Steady = std::chrono::steady_clock;
    std::optional<Steady::time_point> rowFrame;
    std::optional<Steady::time_point> detailFrame;

    FrameWatch() { qApp->installEventFilter(this); }
    ~FrameWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString name = watched->objectName();
            rowPainted_ = rowPainted_ || name == QLatin1String("history-row");
            detailPainted_ = detailPainted_ || name == QLatin1String("history-detail-number");
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        // A window's frame is painted while it handles its update request.
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::UpdateRequest) {
            if (rowPainted_ && !rowFrame)
                rowFrame = Steady::now();
            if (detailPainted_ && !detailFrame)
                detailFrame = Steady::now();
        }
        return handled;
    }

private:
    bool rowPainted_ = false;
    bool detailPainted_ = false;
};

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// From the tap: the screen is made and shown, and the event loop runs as the till's would. Two
// moments: the first frame painted with the first page's rows ("page"), and the frame painted
// with the selected (newest) order's detail as well (the benchmark's time). The rest of the
// history then loads untimed before the screen goes; the baseline (raw SQLite reading what the
// first page shows: the newest orders, their settlements, the selected order's row and lines) is
// timed after it, in the same iteration.
void BM_HistoryScreenFirstPage(benchmark::State& state)
{
    using Steady = std::chrono::steady_clock;
    HistoryOfOrders& till = tillOf(static_cast<int>(state.range(0)));
    int rows = 0;
    size_t listed = 0;
    std::vector<double> pageMs;
    std::vector<double> detailMs;
    double baselineSeconds = 0;
    for (auto _ : state) {
        auto window = std::make_unique<FrameWatch>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();  // the screen the history opens over, drawn
        const auto t0 = Steady::now();
        history::HistoryScreenServices services;
        services.data = till.services();
        auto* screen = new history::HistoryScreen(services);
        column->addWidget(screen);
        screen->show();
        while (!window->detailFrame)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const auto msTo = [t0](Steady::time_point t) { return std::chrono::duration<double, std::milli>(t - t0).count(); };
        const double page = msTo(*window->rowFrame);
        const double detail = msTo(*window->detailFrame);
        pageMs.push_back(page);
        detailMs.push_back(detail);
        state.SetIterationTime(detail / 1000);
        rows = static_cast<int>(screen->findChildren<QPushButton*>(QStringLiteral("history-row")).size());
        state.PauseTiming();
        listed = screen->controller().historyOrders.get().size();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto t1 = Steady::now();
        benchmark::DoNotOptimize(rawFirstPage(till));
        baselineSeconds += std::chrono::duration<double>(Steady::now() - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    const double baselineMs = n > 0 ? baselineSeconds / n * 1e3 : 0;
    state.counters["baseline_us"] = baselineMs * 1e3;
    state.counters["page_median_ms"] = medianOf(pageMs);
    state.counters["page_max_ms"] = pageMs.empty() ? 0 : *std::max_element(pageMs.begin(), pageMs.end());
    state.counters["detail_median_ms"] = medianOf(detailMs);
    state.counters["detail_max_ms"] = detailMs.empty() ? 0 : *std::max_element(detailMs.begin(), detailMs.end());
    state.counters["detail_first_ms"] = detailMs.empty() ? 0 : detailMs.front();  // the first open of this run
    state.counters["page_x_baseline"] = baselineMs > 0 ? medianOf(pageMs) / baselineMs : 0;
    state.counters["x_baseline"] = baselineMs > 0 ? medianOf(detailMs) / baselineMs : 0;
    if (rows < 1 || listed != static_cast<size_t>(std::min(kPage, till.orders_)))
        state.SkipWithError("the screen shows no rows, or the history not its first page");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_HistoryScreenFirstPage)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A search typed into the box: the controller asks the database and lists its first page.
void BM_HistorySearch(benchmark::State& state)
{
    HistoryOfOrders& till = tillOf(static_cast<int>(state.range(0)));
    history::HistoryController controller(till.services());
    QCoro::waitFor(controller.load(nullptr));
    qint64 found = 0;
    qint64 rawFound = 0;
    bool typed = false;
    bench::againstBaseline(
        state,
        [&] {
            // two texts in turn, so each iteration is a new search
            history::HistoryFilter filter;
            filter.searchText = (typed = !typed) ? QStringLiteral("counter-1999") : QStringLiteral("Counter-1999");
            controller.filter.set(filter);
            while (!controller.offlineReadForFilter())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            found = controller.filteredOfflineCount();
            benchmark::DoNotOptimize(found);
        },
        [&] {
            rawFound = till.rawSearch("counter-1999");
            benchmark::DoNotOptimize(rawFound);
        });
    if (found == 0 || found != rawFound)
        state.SkipWithError("the search found other orders than SQLite");
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_HistorySearch)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The till draws its own screens (with the same kinds of widgets) long before anyone opens the
// history: the toolkit's one-time costs of a process (its font database, its styles, the image
// format plug-ins the till has loaded by its first screen) are paid here, untimed, by drawing a
// plain form once.
void warmUpTheToolkit()
{
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    auto* title = new QLabel(QStringLiteral("Tables"));
    title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700; color: #212121;"));
    column->addWidget(title);
    auto* search = new QLineEdit(QStringLiteral("Search"));
    search->setClearButtonEnabled(true);  // its icon is read through the image plug-ins
    column->addWidget(search);
    auto* choice = new QComboBox;
    choice->addItem(QStringLiteral("All"));
    column->addWidget(choice);
    column->addWidget(new QCheckBox(QStringLiteral("Only mine")));
    auto* button = new QPushButton(QStringLiteral("Ok"));
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #424242; border-radius: 8px; font-size: 15px; }"));
    column->addWidget(button);
    form.resize(640, 480);
    form.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(form.grab().cacheKey());
    // The till has set text in these pixel sizes, plain and bold, on the screens it shows before
    // the history can be opened, so the toolkit has matched and opened those fonts already:
    // profiled in the running till, the history's first open opens fonts for a few of its labels
    // only, and none for its buttons. Only their metrics are asked here.
    for (const int pixels : {11, 12, 13, 14, 15, 16, 17, 18, 20, 22}) {
        for (const bool bold : {false, true}) {
            QFont font = form.font();
            font.setPixelSize(pixels);
            font.setBold(bold);
            benchmark::DoNotOptimize(QFontMetrics(font).ascent());
        }
    }
    // The till's start sets the history's texts once, after its first screen; the same step runs
    // here, to its end.
    history::drawHistoryTextsAhead();
    while (!history::historyTextsDrawn())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The filled tills go before the application.
const tabrune::bench::ProgramNeeds needs({.widgets = true, .beforeRuns = warmUpTheToolkit, .afterRuns = [] { tills().clear(); }});

}  // namespace
