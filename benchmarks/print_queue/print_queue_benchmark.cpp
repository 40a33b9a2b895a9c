// What kitchen printing costs: building and encoding a 40-line kitchen ticket, and sending 100
// stored jobs to a printer on loopback (a TCP sink) through the worker, in jobs per second.
#include "core/database/database_helper.h"
#include "features/kitchen_ticket/kot_builder.h"
#include "features/kitchen_ticket/kot_layout.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "data/repositories/print_job_repository.h"
#include "features/print_queue/print_queue_worker.h"
#include "support/async_helpers.h"
#include "support/tcp_sink.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tabrune;
using namespace tabrune::kitchen;
using namespace tabrune::records::print;

// Measures kitchen printing in two parts that share the ticket from fortyLineTicket(). The first
// benchmark builds the receipt and encodes it in every iteration. The second encodes it once,
// stores it as 100 jobs in a new database, and then times a PrintQueueWorker emptying that queue
// into a local TcpSink. Jobs are stored before the worker starts, so it finds the whole backlog
// waiting. This helper blocks on a coroutine task and returns its result.
template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Describes every line twice, as structured items in the options and as legacy text, filled in the
// same loop so both lists have the same order and length. Quantities run 1, 2, 3 and repeat.
std::shared_ptr<const ReceiptWidget> fortyLineTicket()
{
    std::vector<KotTicketItem> items;
    QStringList texts;
    for (int i = 0; i < 40; ++i) {
        KotTicketItem item;
        item.quantity = QString::number(1 + i % 3);
        item.itemTitle = QStringLiteral("Chargrilled chicken burger with café sauce %1").arg(i);
        item.customizations = {QStringLiteral("Cheese"), QStringLiteral("Bacon")};
        item.removedIngredients = {QStringLiteral("onion")};
        item.itemSpecialInstruction = QStringLiteral("well done, sauce on the side");
        items.push_back(item);
        texts << item.toLegacyText();
    }
    ReceiptOptions options;
    options.kotItems = std::make_shared<const std::vector<KotTicketItem>>(items);
    options.orderType = QStringLiteral("DineIn");
    options.printerName = QStringLiteral("Kitchen");
    return std::make_shared<ReceiptWidget>(QStringLiteral("Maya Chen"), QString(), false, texts, QStringLiteral("42"), 0, 0, 0,
                                           QStringLiteral("1765000000000"), QStringList{}, QString(), QString(),
                                           QStringLiteral("0400 000 000"), QString(), QStringLiteral("k"),
                                           QStringLiteral("Ana"), QStringLiteral("12"), ReceiptWidget::TaxWiseTotal{},
                                           QString(), options);
}

void BM_BuildAndEncodeFortyLineTicket(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        KotEncodeInput in;
        // Built inside the loop, so the cost of making the receipt is part of the result. The
        // input holds only a raw pointer to it, so this shared pointer must stay alive until
        // encoding is done.
        const auto receipt = fortyLineTicket();
        in.receipt = receipt.get();
        in.tillName = QStringLiteral("Front");
        in.jobId = QStringLiteral("0b6f1c1e-6a53-4a63-9d2c-4d4f1f3b2a10");
        in.printedAt = QDateTime::currentDateTime();
        const QByteArray payload = KOTBuilder::printKOTFunction(in);
        bytes = static_cast<size_t>(payload.size());
        benchmark::DoNotOptimize(payload.data());
    }
    // Reports the size from the last iteration, as bytes is overwritten each time.
    state.counters["payload_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildAndEncodeFortyLineTicket)->Unit(benchmark::kMicrosecond);

void BM_SendHundredJobsToLoopbackPrinter(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration gets its own database and sink, so no finished jobs or received bytes
        // carry over. The worker is declared later than the helper it uses and is therefore
        // destroyed before it.
        QTemporaryDir dir;
        DatabaseHelper helper(dir.filePath(QStringLiteral("bench.db")));
        test::TcpSink sink;
        sink.listen();
        KotEncodeInput in;
        const auto receipt = fortyLineTicket();
        in.receipt = receipt.get();
        in.printedAt = QDateTime::currentDateTime();
        const QByteArray payload = KOTBuilder::printKOTFunction(in);
        std::vector<PrintJob> jobs;
        for (int i = 0; i < 100; ++i) {
            PrintJob::NewJob n;
            // Each job needs its own id, while all 100 share one encoded payload and one printer.
            n.jobId = newUuid();
            n.now = records::MicroDateTime::fromQDateTime(QDateTime::currentDateTime());
            n.payload = payload;
            n.printerId = QStringLiteral("p1");
            n.printerIp = QStringLiteral("127.0.0.1");
            // Read after listen(), since the jobs have to carry the port the sink is listening on.
            n.printerPort = sink.port();
            n.printType = PrintType::kot;
            n.itemIds = records::List<QString>({QStringLiteral("line")});
            jobs.push_back(PrintJob::create(n));
        }
        if (!await(data::PrintJobRepository(helper).enqueueAll(jobs)).ok())
            state.SkipWithError("the jobs could not be stored");
        state.ResumeTiming();
        // The reported time is the one passed to SetIterationTime, so the clock starts here, after
        // encoding and storing, and covers creating and starting the worker.
        const auto started = std::chrono::steady_clock::now();
        PrintQueueWorker worker(helper);
        test::start(worker.start());
        // All jobs carry the same payload, so the full run amounts to 100 times its size.
        sink.waitForBytes(payload.size() * 100, 120000);
        // Received bytes alone do not show that the worker is done with its jobs, so the clock
        // also runs until no lane is active.
        test::waitUntil([&] { return worker.activeLanes() == 0; }, 120000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        // A run of 2 seconds, for example, gives 50 jobs per second.
        state.counters["jobs_per_second"] = 100.0 / seconds;
        // Comes after the time is taken, so shutting down does not count.
        worker.stop();
    }
}
BENCHMARK(BM_SendHundredJobsToLoopbackPrinter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
