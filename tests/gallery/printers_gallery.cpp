// The printer and print-log screens: the print history tab of the logs hub, a print job's
// detail, an order's KOT print log, the printers screen with its KDS tab, and the printer and
// display detail dialogs, drawn from sample rows on a database of their own.

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_health_repository.h"
#include "features/kds_log/kds_send_log.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/logs/logs_screen.h"
#include "features/cart/menu_list_controller.h"
#include "features/print_log/order_print_log.h"
#include "features/print_log/print_job_detail_dialog.h"
#include "features/print_log/printer_detail_dialog.h"
#include "features/print_log/printer_history.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/printers/kds_devices_tab.h"
#include "features/printers/printers_screen.h"
#include "gallery.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include "support/stored_printers.h"

namespace tabrune::gallery {
namespace {

using namespace records::print;

DatabaseHelper& printDb()
{
    static QTemporaryDir dir;
    static DatabaseHelper helper(dir.filePath(QStringLiteral("print.db")));
    static bool filled = false;
    if (!filled) {
        filled = true;
        const qint64 now = Clock::instance().nowMs();
        struct Sample {
            const char* printer;
            const char* name;
            PrintType type;
            const char* encoder;
            const char* status;
            const char* code;
            const char* reason;
            const char* message;
            const char* pos;
        };
        const Sample samples[] = {
            {"p1", "Kitchen", PrintType::kot, "", "PRINTED", "", "", "", "POS-1042"},
            {"p1", "Kitchen", PrintType::kot, "", "FAILED", "E_CONNECT_TIMEOUT", "CONNECT_TIMEOUT",
             "connect to 192.168.1.60:9100 timed out after 5000 ms; the printer did not answer", "POS-1042"},
            {"p2", "Front Counter Receipt Printer", PrintType::bot, "printHistoryBillFunction", "PRINTED", "", "", "", "POS-1041"},
            {"p2", "Front Counter Receipt Printer", PrintType::cashUp, "", "PRINTED", "", "", "", ""},
            {"p1", "Kitchen", PrintType::kot, "", "SKIPPED", "EXCLUDED_BY_ADMIN", "NO_PRINTER", "", "POS-1042"},
            {"p2", "Front Counter Receipt Printer", PrintType::drawer, "", "CANCELLED", "", "CANCELLED_BY_USER", "", ""},
        };
        int i = 0;
        for (const Sample& s : samples) {
            PrintJob::NewJob n;
            n.jobId = QStringLiteral("6f1c2a9e-0000-4000-8000-00000000000%1").arg(i);
            n.parentJobId = QStringLiteral("a1b2c3d4-1111-4000-8000-0000000000%1").arg(i / 2);
            n.now = records::MicroDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(now - 600'000 + i * 60'000));
            n.payload = QByteArray(480 + i * 20, 'x');
            n.printerId = QString::fromLatin1(s.printer);
            n.printerName = QString::fromLatin1(s.name);
            n.printerIp = QStringLiteral("192.168.1.%1").arg(s.printer == QLatin1String("p1") ? 60 : 61);
            n.printType = s.type;
            n.encoderName = QString::fromLatin1(s.encoder);
            n.orderId = QStringLiteral("L-0042");
            if (*s.pos)
                n.posOrderId = QString::fromLatin1(s.pos);
            n.kotId = QString::number(now - 660'000);
            n.employeeName = QStringLiteral("Maya Chen");
            n.deviceName = QStringLiteral("Front Till");
            n.itemIds = records::List<QString>({QStringLiteral("line-1")});
            (void)QCoro::waitFor(data::PrintJobRepository(helper).enqueueAll({PrintJob::create(n)}));
            const qint64 done = now - 590'000 + i * 60'000;
            (void)QCoro::waitFor(helper.execute(
                QStringLiteral("UPDATE PrintJobs SET Status = ?, CompletedAt = ?, PrintedAt = ?, ProcessingAt = ?, ErrorCode = ?, "
                               "FailureReason = ?, ErrorMessage = ?, CopiesPrinted = Copies, ConnectionTimeMs = 38, SendTimeMs = 12, "
                               "TotalDurationMs = 54, SocketConnected = ?, BytesSent = ?, SyncStatus = ? WHERE JobId = ?"),
                {QString::fromLatin1(s.status), done, QLatin1String(s.status) == QLatin1String("PRINTED") ? DbValue(done) : DbValue(),
                 done - 60, *s.code ? DbValue(QString::fromLatin1(s.code)) : DbValue(),
                 *s.reason ? DbValue(QString::fromLatin1(s.reason)) : DbValue(), *s.message ? DbValue(QString::fromLatin1(s.message)) : DbValue(),
                 QLatin1String(s.status) == QLatin1String("PRINTED") ? 1 : 0, QLatin1String(s.status) == QLatin1String("PRINTED") ? 480 : 0,
                 i % 2 ? QStringLiteral("PENDING") : QStringLiteral("SYNCED"), n.jobId}));
            ++i;
        }
        std::vector<PrinterModel> printers(3);
        printers[0].id = QStringLiteral("p1");
        printers[0].name = QStringLiteral("Kitchen");
        printers[0].defaultPrinter = true;
        printers[0].ipAddress = "192.168.1.60";
        printers[1].id = QStringLiteral("p2");
        printers[1].name = QStringLiteral("Front Counter Receipt Printer");
        printers[1].defaultPrinter = false;
        printers[1].ipAddress = "192.168.1.61";
        printers[2].id = QStringLiteral("p3");
        printers[2].name = QStringLiteral("Upstairs Function Room Bar and Terrace Printer");  // long enough to fade out
        printers[2].defaultPrinter = false;
        (void)test::storePrintersAsSynced(helper, printers);
    }
    return helper;
}

data::PrintJobRepository& printJobs()
{
    static data::PrintJobRepository repo(printDb());
    return repo;
}

PrintJobSummary sampleJob(int index)
{
    auto jobs = QCoro::waitFor(printJobs().byOrder(QStringLiteral("L-0042")));
    for (const PrintJobSummary& j : *jobs)
        if (j.jobId.endsWith(QString::number(index)))
            return j;
    return jobs->front();
}

// The kitchen-display sends of the sample, in the same database as the print jobs, where the
// screen's own "KDS" tab reads them.
kdslog::KdsSendLog& devicesLog()
{
    static kdslog::KdsSendLog log(printDb(), test::installedCartSource());
    static bool filled = false;
    if (!filled) {
        filled = true;
        log.menu = [] { return static_cast<MenuListController*>(nullptr); };
        const qint64 now = Clock::instance().nowMs();
        const nlohmann::ordered_json payload{{"itemRequestList", nlohmann::ordered_json::array({{{"title", "Soup"}, {"quantity", 1}}})}};
        using cartport::KdsLogAction;
        using cartport::KdsLogMessage;
        using cartport::KdsLogReason;
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-0042")},
                                             QStringLiteral("192.168.1.41"), 28082, payload, now - 300'000 + i * 1000, now - 299'960 + i * 1000,
                                             std::nullopt, std::nullopt, 200));
        QCoro::waitFor(log.recordAttempt({KdsLogAction::itemVoid, KdsLogMessage::orderUpdate, QStringLiteral("L-0043")},
                                         QStringLiteral("192.168.1.41"), 28082, payload, now - 60'000, now - 50'000,
                                         QStringLiteral("Operation timed out"), KdsLogReason::timeout, std::nullopt));
    }
    return log;
}

kds::KdsHealth& galleryKdsHealth()
{
    static MenuListController cart;
    static kds::KdsHealth health(cart);
    return health;
}

void sampleDevices()
{
    kds::KdsHealth& health = galleryKdsHealth();
    health.cart().kdsDevices.set({QStringLiteral("192.168.1.41"), QStringLiteral("192.168.1.42")});
    health.results.set({{QStringLiteral("192.168.1.41"), kds::KdsCheck{true, 12}},
                        {QStringLiteral("192.168.1.42"), kds::KdsCheck{false, std::nullopt}}});
    health.lastCheckedAt.set(Clock::instance().nowMs());
}

QWidget* sampleLogTab(logs::LogTab tab)
{
    if (tab == logs::LogTab::printer)
        return new printlog::PrinterHistoryScreen(printJobs());
    static paymentlog::PaymentLogService paymentLog(DatabaseHelper::instance());
    static MenuListController cart;
    return logs::LogsScreen::screenFor(cart, tab, paymentLog);
}

printers::PrintersScreen* printersScreen(Stage& s)
{
    devicesLog();
    auto* screen = new printers::PrintersScreen(galleryKdsHealth(), {}, &printDb());
    s.navigator->push(screen, QStringLiteral("printerScreen"));
    test::waitUntil([screen] { return screen->rows().size() == 3; });
    return screen;
}

TABRUNE_GALLERY("logs-printer", [](Stage& s) {
    printDb();
    auto* hub = new logs::LogsScreen(&sampleLogTab);
    hub->select(logs::LogTab::printer);
    s.navigator->push(hub, QStringLiteral("LogsScreen"));
    auto* history = static_cast<printlog::PrinterHistoryScreen*>(hub->tabScreen());
    test::waitUntil([history] { return !history->controller().loading.get(); });
});
// As the Printer Log opens it: a kitchen ticket that did not print offers "Reprint".
TABRUNE_GALLERY("dialog-print-job-detail-failed", [](Stage& s) {
    static kitchen::PrintQueueManager queue(printDb());
    printlog::showPrintJobDetailDialog(s.screen, sampleJob(1), &queue);
});
TABRUNE_GALLERY("dialog-print-job-detail-bill", [](Stage& s) { printlog::showPrintJobDetailDialog(s.screen, sampleJob(2)); });
TABRUNE_GALLERY("dialog-order-print-log", [](Stage& s) {
    static printlog::OrderPrintLogService service(printJobs());
    static kitchen::PrintQueueManager queue(printDb());
    printlog::showOrderPrintLogDialog(s.screen, QStringLiteral("L-0042"), service, queue);
    test::waitUntil([&s] {
        auto* panel = s.window->findChild<printlog::OrderPrintLogPanel*>();
        return panel && !panel->rows().isEmpty();
    });
});
TABRUNE_GALLERY("printers-screen", [](Stage& s) { printersScreen(s); });
TABRUNE_GALLERY("printers-screen-kds", [](Stage& s) {
    sampleDevices();
    auto* screen = printersScreen(s);
    screen->selectKds(true);
    test::waitUntil([screen] {
        auto* tab = screen->findChild<printers::KdsDevicesTab*>();
        return tab && tab->stats().size() == 2;
    });
});
TABRUNE_GALLERY("dialog-printer-detail", [](Stage& s) {
    PrinterModel p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Kitchen");
    p.ipAddress = "192.168.1.60";
    printlog::showPrinterDetailDialog(s.screen, p, data::PrinterHealthRepository(printDb()));
    test::waitUntil([&s] {
        auto* panel = s.window->findChild<printlog::PrinterDetailPanel*>();
        return panel && panel->controller().stats.get().has_value() && !panel->controller().loadingFailures.get();
    });
});
TABRUNE_GALLERY("dialog-kds-device-detail", [](Stage& s) {
    printers::showKdsDeviceDetailDialog(s.screen, Clock::instance().nowMs(), QStringLiteral("192.168.1.41"), kds::KdsReachability::reachable,
                                        devicesLog());
    test::waitUntil([&s] { return s.window->findChild<QWidget*>(QStringLiteral("kds-device-panes")) != nullptr; });
});

}  // namespace
}  // namespace tabrune::gallery
