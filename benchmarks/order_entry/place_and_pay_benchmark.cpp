// The till's busiest path, as its screens run it: "Place Order" of a 20-line dine-in order (the
// order screen's save, with its kitchen ticket printed at a printer listening on a loopback
// address and the order uploaded to a back office on a loopback port), then the whole bill paid
// in cash as the payment screen records it (the cash tender, the settlement, the bill printed).
// Each repetition places a fresh order; `place_ms` runs from the tap to the ticket's bytes at the
// printer, `pay_ms` from the payment screen's opening to the bill's bytes at the printer;
// `place_cart_reads` and `pay_cart_reads` count the reads of the order's lines through the cart's
// loader on the way. `tender_ms` is the cash tender alone (from the tap to the bill's bytes), and
// the `tender_*` counters the statements the database ran from the tap until the bill's job was
// queued (the print worker's own among them): all of them, and the reads of the order's
// settlement rows and of its lines.
#include "../support/benchmark_main.h"
#include "core/database/database_helper.h"
#include "features/bill/account_ticket_builder.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/customer/customer_controller.h"
#include "features/lock/idle_lock_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/cart_actions.h"
#include "features/order_entry/order_entry_services.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/payment/payment_controller.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/remaining_amount_service.h"
#include "features/tables/table_controller.h"
#include "start/order_screen_wiring.h"
#include "start/payment_entry.h"
#include "support/async_helpers.h"
#include "support/back_office_stand_in.h"
#include "support/counted_cart_loader.h"
#include "support/installed_cart.h"
#include "support/signed_in_till.h"
#include "support/tcp_sink.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>

namespace {

using namespace tabrune;
using Json = nlohmann::ordered_json;

constexpr int kLines = 20;

template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

DbResult<qint64> put(const char* table, DbValues values)
{
    return await(DatabaseHelper::instance().insert(QString::fromLatin1(table), std::move(values)));
}

DbValue scalar(const QString& sql, const DbArgs& args)
{
    auto rows = await(DatabaseHelper::instance().rawQuery(sql, args));
    return rows && !rows->empty() && !rows->front().isEmpty() ? rows->front().cells().front().second : DbValue();
}

// The statements the database runs while `on` is set, counted on its worker thread.
struct StatementCount {
    std::atomic<bool> on{false};
    std::atomic<int> all{0};
    std::atomic<int> settlementReads{0};
    std::atomic<int> lineReads{0};

    void reset()
    {
        all = 0;
        settlementReads = 0;
        lineReads = 0;
    }
    // A statement as it starts; the programs of the triggers it fires start too, with a text
    // beginning "--", and are not counted.
    static int traced(unsigned type, void* context, void* statement, void* text)
    {
        auto* count = static_cast<StatementCount*>(context);
        if (type != SQLITE_TRACE_STMT || !count->on)
            return 0;
        const char* started = static_cast<const char*>(text);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql || (started && std::strncmp(started, "--", 2) == 0))
            return 0;
        ++count->all;
        const bool select = std::strncmp(sql, "SELECT", 6) == 0;
        if (select && std::strstr(sql, "OrderBillSettlement"))
            ++count->settlementReads;
        if (select && std::strstr(sql, "OrderItemTable"))
            ++count->lineReads;
        return 0;
    }
};

// A signed-in till on a database of its own, with the store's printer on a loopback address, its
// print queue and worker, the payment controller and the cart with its ports as the start builds
// them, and the order screen's services joined as the start joins them.
struct Till {
    QTemporaryDir dir;
    test::BackOfficeStandIn backOffice;
    test::TcpSink printer;
    std::unique_ptr<kitchen::PrintQueueManager> queue;
    std::unique_ptr<kitchen::PrintQueueWorker> worker;
    IdleLockService idleLock;
    std::unique_ptr<paymentlog::PaymentLogService> paymentLog;
    std::unique_ptr<card_terminal::WindcavePaymentService> windcave;
    std::unique_ptr<card_terminal::AdyenTerminalClient> adyen;
    std::unique_ptr<payment::PaymentController> payments;
    std::unique_ptr<order_sync::ClosedElsewhereNotes> closedElsewhere;
    order_entry::OrderActionState actions;
    CustomerController customers;
    TableController tables;
    std::unique_ptr<order_sync::OrderSyncWorker> outbox;
    std::unique_ptr<order_entry::OrderEntryServices> services;
    std::shared_ptr<test::CountedCartLoader> loader;
    StatementCount statements;
    int orders = 0;

    Till()
    {
        test::signInOnLoopback(QDir(dir.path()), backOffice);
        backOffice.server().setFallback(test::BackOfficeStandIn::envelope(Json::object()));
        backOffice.server().handle("POST", "/pos/v1/restaurant-employee/sync-order", [](const test::RecordedRequest& r) {
            const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
            const std::string local = sent.is_object() ? sent.value("localOrderId", std::string()) : std::string();
            Json copy{{"localOrderId", local}, {"orderId", "srv-" + local}, {"orderSyncedDateTimestamp", 1700000009000}};
            return std::optional<test::ScriptedResponse>(test::BackOfficeStandIn::envelope(copy));
        });

        DatabaseHelper::setFolder(dir.path());
        DatabaseHelper& db = DatabaseHelper::instance();
        auto open = await(db.database());
        if (!open)
            qFatal("the database did not open");
        StatementCount* counted = &statements;
        (void)await(open->run([counted](SqliteConnection& c) {
            return sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &StatementCount::traced, counted);
        }));
        if (!printer.listenOnOwnLoopback(9100))
            qFatal("no loopback address free for the printer");
        (void)put("PrinterTable", DbValues({{QStringLiteral("id"), QStringLiteral("p1")},
                                             {QStringLiteral("name"), QStringLiteral("Counter")},
                                             {QStringLiteral("defaultPrinter"), qint64(1)},
                                             {QStringLiteral("ipAddress"), printer.address()}}));
        (void)put("currencyTable", DbValues({{QStringLiteral("uuid"), QStringLiteral("cur-1")},
                                              {QStringLiteral("currencyTitle"), QStringLiteral("Dollar")},
                                              {QStringLiteral("unitSubdivision"), qint64(100)},
                                              {QStringLiteral("currencyCode"), QStringLiteral("NZD")},
                                              {QStringLiteral("currencySymbol"), QStringLiteral("$")},
                                              {QStringLiteral("roundOffFactor"), 0.1}}));

        queue = std::make_unique<kitchen::PrintQueueManager>(db);
        queue->billPrinterId = [] { return QString(); };
        worker = std::make_unique<kitchen::PrintQueueWorker>(db);
        queue->kickWorker = [this] { worker->kick(); };
        test::start(worker->start());

        paymentLog = std::make_unique<paymentlog::PaymentLogService>(db);
        windcave = std::make_unique<card_terminal::WindcavePaymentService>(&idleLock, paymentLog.get());
        adyen = std::make_unique<card_terminal::AdyenTerminalClient>(&idleLock, paymentLog.get());
        payments = makePaymentController({*windcave, *adyen, &idleLock, paymentLog.get()},
                                         std::make_shared<bill::AccountTicketBuilder>(db, *queue, test::installedCartSource()),
                                         test::installedCartSource(), *queue, AccountsScreenStart{},
                                         [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); });
        closedElsewhere = makeClosedElsewhereNotes();
        CartPorts ports = cartPorts(actions, *payments, {}, nullptr, *closedElsewhere, *queue);
        // The cart's loader as the start gives it.
        loader = std::make_shared<test::CountedCartLoader>();
        ports.cartLoader = loader;
        MenuListController& menu = test::installCart(std::move(ports));
        menu.unitSubdivision.set(100);
        menu.tillDeviceType.set(QStringLiteral("Till"));
        menu.currencySymbol.set(QStringLiteral("$"));
        RestaurentDetailModel store;
        store.kot = true;
        store.autoPrintKot = true;
        store.autoPrintBot = true;
        store.dineInPostPaid = true;
        menu.restaurantDetail.set(store);
        outbox = std::make_unique<order_sync::OrderSyncWorker>(orderSyncWorkerNeighbours({}));
        services = std::make_unique<order_entry::OrderEntryServices>(menu, actions, customers);
        services->screensStartThemselves = false;
        wireOrderScreens(*services, tables, *closedElsewhere, *outbox);
        connectPayment(*payments, nullptr);
    }

    ~Till()
    {
        worker->stop();
        test::waitUntil([this] { return worker->activeLanes() == 0; }, 30000);
    }

    // A dine-in order at table 9 with 20 lines the kitchen has not had (each 10.00 + 1.50 tax,
    // so 230.00 in all), open in the cart as the order screen opens it.
    QString openNewOrder()
    {
        const QString id = QStringLiteral("bench-%1").arg(++orders);
        (void)put("OrderTable", DbValues({{QStringLiteral("orderId"), id},
                                           {QStringLiteral("sno"), qint64(orders)},
                                           {QStringLiteral("orderType"), QStringLiteral("DineIn")},
                                           {QStringLiteral("tableUuid"), QStringLiteral("table-9")},
                                           {QStringLiteral("couponDiscountAmount"), 0.0},
                                           {QStringLiteral("tipAmount"), 0.0},
                                           {QStringLiteral("empUuid"), QStringLiteral("emp-1")},
                                           {QStringLiteral("createdAt"), QStringLiteral("1700000000000")},
                                           {QStringLiteral("modifiedAt"), QStringLiteral("1700000000200")},
                                           {QStringLiteral("pointOfSale"), QStringLiteral("PosApp")}}));
        for (int i = 0; i < kLines; ++i) {
            const QString local = QStringLiteral("%1-L%2").arg(id).arg(i);
            auto row = put("OrderItemTable",
                           DbValues({{QStringLiteral("localItemId"), local},
                                     {QStringLiteral("orderId"), id},
                                     {QStringLiteral("itemUuid"), QStringLiteral("item-%1").arg(i)},
                                     {QStringLiteral("itemTitle"), QStringLiteral("Dish %1").arg(i)},
                                     {QStringLiteral("quantity"), qint64(1)},
                                     {QStringLiteral("itemPrice"), 10.0},
                                     {QStringLiteral("itemTotalPrice"), QStringLiteral("11.50")},
                                     {QStringLiteral("deleteFlag"), QStringLiteral("false")},
                                     {QStringLiteral("punchAt"), QString()},
                                     {QStringLiteral("itemSequenceNo"), qint64(0)},
                                     {QStringLiteral("createdAt"), QStringLiteral("1700000000000")},
                                     {QStringLiteral("modifiedAt"), QStringLiteral("1700000000100")},
                                     {QStringLiteral("parentTitle"), QStringLiteral("Mains")},
                                     {QStringLiteral("orderItemStatus"), QStringLiteral("Pending")}}));
            if (!row)
                qFatal("%s", qPrintable(row.error().message));
            (void)put("ItemTaxTable", DbValues({{QStringLiteral("itemId"), *row},
                                                 {QStringLiteral("localItemId"), local},
                                                 {QStringLiteral("taxUuid"), QStringLiteral("tax-gst")},
                                                 {QStringLiteral("taxTitle"), QStringLiteral("GST")},
                                                 {QStringLiteral("taxPercentage"), 15.0},
                                                 {QStringLiteral("taxAmount"), 1.5},
                                                 {QStringLiteral("taxDiscountAmount"), 0.0}}));
        }
        MenuListController& menu = services->menu;
        menu.orderId.set(id);
        menu.orderType.set(QStringLiteral("DineIn"));
        menu.tableUuid.set(QStringLiteral("table-9"));
        if (!await(menu.fetchCartDataFor(id)))
            qFatal("the cart did not load");
        return id;
    }

    // The bytes of the order's job of `printType` once the printer has them.
    bool printedAtPrinter(const QString& orderId, const QString& printType)
    {
        const auto sent = [&] {
            const DbValue status = scalar(QStringLiteral("SELECT Status FROM PrintJobs WHERE OrderId = ? AND PrintType = ? "
                                                         "ORDER BY rowid DESC LIMIT 1"),
                                          {orderId, printType});
            return status.toString() == QLatin1String("PRINTED");
        };
        return test::waitUntil(sent, 60000);
    }
};

double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void BM_PlaceATwentyLineDineInOrderThenPayItInCash(benchmark::State& state)
{
    static Till till;
    double place = 0;
    double pay = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = till.openNewOrder();
        state.ResumeTiming();

        // "Place Order" on the order screen.
        till.loader->reads = 0;
        const auto placing = std::chrono::steady_clock::now();
        order_entry::CartActionContext context;
        context.services = till.services.get();
        const order_entry::SaveOutcome saved = await(order_entry::saveOrderAction(context));
        if (saved != order_entry::SaveOutcome::saved) {
            state.SkipWithError("the order was not placed");
            break;
        }
        if (!till.printedAtPrinter(id, QStringLiteral("KOT"))) {
            state.SkipWithError("no kitchen ticket reached the printer");
            break;
        }
        place = msSince(placing);
        const int placeReads = till.loader->reads;
        till.loader->reads = 0;

        // The payment screen opens on the order; 230.00 is tendered in cash.
        const auto paying = std::chrono::steady_clock::now();
        payment::PaymentController& pc = *till.payments;
        pc.insertOrderLogs(false);
        pc.orderId.set(id);
        (void)await(pc.remaining().getRemainingAmount(id));
        settlement::DispatchArgs cash;
        cash.cashIn = 230.0;
        cash.tapToken = QStringLiteral("tap-") + id;
        till.statements.reset();
        till.statements.on = true;
        const auto tendering = std::chrono::steady_clock::now();
        const settlement::RecordResult paid = await(pc.dispatch().runPaymentDispatch(QStringLiteral("Cash"), cash));
        till.statements.on = false;  // the bill's job is queued by now; the rest is the printer's
        if (!paid.cleared) {
            state.SkipWithError(qPrintable(QStringLiteral("the bill was not cleared: ") + paid.refusal));
            break;
        }
        if (!till.printedAtPrinter(id, QStringLiteral("BOT"))) {
            state.SkipWithError("no bill reached the printer");
            break;
        }
        pay = msSince(paying);
        state.counters["tender_ms"] = msSince(tendering);
        state.counters["tender_statements"] = till.statements.all.load();
        state.counters["tender_settlement_reads"] = till.statements.settlementReads.load();
        state.counters["tender_line_reads"] = till.statements.lineReads.load();
        state.SetIterationTime((place + pay) / 1000.0);
        state.counters["place_ms"] = place;
        state.counters["pay_ms"] = pay;
        state.counters["place_cart_reads"] = placeReads;
        state.counters["pay_cart_reads"] = till.loader->reads;
    }
}
BENCHMARK(BM_PlaceATwentyLineDineInOrderThenPayItInCash)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

// The screens it builds need a QApplication.
const tabrune::bench::ProgramNeeds needs({.widgets = true});

}  // namespace
