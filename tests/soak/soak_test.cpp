// A trading day under faults. The till is this executable run again as a child process, on the
// parent's database folder, with the till's real cart, kitchen-ticket, print-queue, kitchen
// display, card, payment and outbox services wired as the start wires them; the staff's actions
// come from a seeded schedule and call what the order, table and payment screens call (open a
// table's order and add its lines, "Save" with its kitchen ticket and upload, add to a placed
// order, void a placed line, move a line to another order, switch an order's table, pay in cash,
// by card on the terminal and split, reprint a kitchen ticket from the print log). The parent
// plays the back office, the kitchen printer, the kitchen display and the card terminal on
// loopback and injects the faults drawn from the seed: the back office answering 500, dropping
// connections or hanging until the till's time-out; the printer refusing connections or dropping
// them half-way through a ticket; the kitchen display unreachable; SIGKILL of the till between
// actions, inside a save, inside a payment, inside a kitchen send and inside a table switch, each
// followed by a restart. Time runs on the child's injected clock, moved on while it waits.
//
// A second till, the first one's slave on the LAN, runs beside it on a database of its own and
// takes a modest share (it opens a table's order, adds lines and sends them); each till's server
// is reached by the other through a relay the schedule cuts and restores, and the second till is
// killed now and then too.
//
// Once the faults stop and the tills have drained their queues, the parent checks what the staff
// were told against the back office, the printer, the display, the terminal and the tills'
// databases, that both tills hold the same open orders once they have caught up from each other,
// and prints one line of figures. TABRUNE_SOAK_SEED and TABRUNE_SOAK_OPERATIONS choose
// the run (scripts/soak).

#include "features/settlement/settlement_fixture.h"
#include "features/bill/account_ticket_builder.h"
#include "support/card_terminal_fakes.h"
#include "support/cash_up_objects.h"
#include "features/cashup/cash_up_totals.h"

#include "core/session/session.h"
#include "core/settings/shared_pref.h"

#include "data/repositories/db_jobs.h"
#include "features/card_recovery/payment_recovery_service.h"
#include "features/item_entry/move_item_dialog.h"
#include "features/kds/kds_display_port.h"
#include "features/kds_log/kds_send_log.h"
#include "features/order_entry/order_entry_rules.h"
#include "features/order_entry/order_entry_services.h"
#include "features/order_entry/order_entry_store.h"
#include "features/order_sync/closed_elsewhere_notes.h"
#include "features/order_sync/never_placed_sweep.h"
#include "features/order_sync/order_down_sync.h"
#include "features/payment/card_recording.h"
#include "features/payment/card_status_dialog.h"
#include "features/payment/card_status_flow.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "features/settlement/order_settlement_service.h"
#include "features/tables/table_switch.h"
#include "start/lan_entry.h"
#include "start/order_screen_wiring.h"
#include "start/payment_entry.h"
#include "back_office/back_office_server.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"
#include "support/child_run.h"
#include "support/tcp_sink.h"
#include "support/tcp_proxy.h"
#include "features/till_sync/lan_fixture.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_driver.h"
#include "core/network/network_gate.h"

#include <QDateTime>
#include <QDir>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <set>

using namespace tabrune;

namespace {

constexpr const char* kFolder = "TABRUNE_SOAK_CHILD_DB";
constexpr const char* kUrl = "TABRUNE_SOAK_CHILD_URL";
constexpr const char* kJournal = "TABRUNE_SOAK_CHILD_JOURNAL";
constexpr const char* kFrom = "TABRUNE_SOAK_CHILD_FROM";
constexpr const char* kTo = "TABRUNE_SOAK_CHILD_TO";
constexpr const char* kKillOp = "TABRUNE_SOAK_CHILD_KILL_OP";
constexpr const char* kKillAt = "TABRUNE_SOAK_CHILD_KILL_AT";
constexpr const char* kChildSeed = "TABRUNE_SOAK_CHILD_SEED";
constexpr const char* kDrain = "TABRUNE_SOAK_CHILD_DRAIN";
constexpr const char* kStartMs = "TABRUNE_SOAK_CHILD_START_MS";
constexpr const char* kPrefsFile = "TABRUNE_SOAK_CHILD_PREFS";
constexpr const char* kPrinterAddress = "TABRUNE_SOAK_CHILD_PRINTER";
constexpr const char* kAnchorMs = "TABRUNE_SOAK_CHILD_ANCHOR_MS";
constexpr const char* kDisplay = "TABRUNE_SOAK_CHILD_KDS";
constexpr const char* kTerminal = "TABRUNE_SOAK_CHILD_TERMINAL";
// The LAN between the two tills: this till's role ("master" or "slave"), the port its till
// server binds, the port it reaches the other till at (through the parent's relay, which the
// schedule cuts), and the file whose presence ends the second till's run.
constexpr const char* kRole = "TABRUNE_SOAK_CHILD_ROLE";
// Where a till that crashes writes the signal it died of (a SIGKILL leaves no such file).
constexpr const char* kCrashFile = "TABRUNE_SOAK_CHILD_CRASH_FILE";
constexpr const char* kTillPort = "TABRUNE_SOAK_CHILD_TILL_PORT";
constexpr const char* kPeerPort = "TABRUNE_SOAK_CHILD_PEER_PORT";
constexpr const char* kStopFile = "TABRUNE_SOAK_CHILD_STOP";
constexpr const char* kOpenOrdersFile = "TABRUNE_SOAK_CHILD_OPEN_ORDERS";
constexpr const char* kMasterId = "till-master";
constexpr const char* kSlaveId = "till-slave";
// Card purchases whose outcome the till has not yet settled: no tender carries them and the
// recovery has not closed them.
constexpr const char* kStrandedCards =
    "SELECT COUNT(*) FROM PaymentTransactionLogs l WHERE l.Operation = 'PURCHASE' AND l.SettlementLinked = 0 "
    "AND l.Status IN ('APPROVED', 'IN_PROGRESS', 'TIMEOUT', 'ERROR') "
    "AND l.RecoveryStatus IN ('NOT_APPLICABLE', 'PENDING_RECOVERY', 'RECOVERING') "
    "AND NOT EXISTS (SELECT 1 FROM OrderBillSettlement s WHERE s.paymentTransactionId = l.TxnId) "
    "AND EXISTS (SELECT 1 FROM OrderTable o WHERE o.orderId = l.OrderId OR o.orderId1 = l.OrderId)";

// The menu of the soak: each price with its tax comes to whole ten cents, so cash needs no
// rounding and a tender's amount is the amount due.
struct Dish {
    const char* name;
    qint64 priceCents;
    qint64 taxCents;
};
constexpr Dish kDishes[] = {{"Burger", 1000, 150}, {"Fish", 1300, 170}, {"Soup", 800, 120},
                            {"Cola", 350, 50},     {"Steak", 2600, 390}, {"Salad", 1210, 180}};

// The marker of a line on the kitchen ticket, unique in the run: "K<operation>-<index>" for a
// line of the first till, "S<operation>-<index>" for one of the second (its operations are
// numbered on their own). The tills write it at the start of the line's title ("K12-0 Fish").
QString marker(int op, int index, bool secondTill = false)
{
    return QStringLiteral("%1%2-%3").arg(QLatin1Char(secondTill ? 'S' : 'K')).arg(op).arg(index);
}
// The markers of the first till's lines, and of either till's, as patterns.
const QString kFirstTillMarker = QStringLiteral("K\\d+-\\d+");
const QString kKitchenMarker = QStringLiteral("[KS]\\d+-\\d+");

// What the staff were told, one line per fact, written before the next action starts: a kill
// loses none of it (each line reaches the kernel at once).
class Journal {
public:
    explicit Journal(const QString& path) : file_(std::fopen(path.toLocal8Bit().constData(), "a")) {}
    ~Journal()
    {
        if (file_)
            std::fclose(file_);
    }
    void write(const QString& line)
    {
        if (!file_)
            return;
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file_);
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

// The cart's payment port without the payment screen (the soak pays through the controller).
class NoPaymentScreen final : public cartport::PaymentPort {
public:
    explicit NoPaymentScreen(std::shared_ptr<cartport::PaymentPort> port) : port_(std::move(port)) {}
    void setBill(QString orderId, double billTotal, double taxTotal, RowMaps lines) override
    {
        port_->setBill(orderId, billTotal, taxTotal, lines);
    }
    QCoro::Task<> refreshRemainingAmount(QString orderId) override { return port_->refreshRemainingAmount(orderId); }
    void openPaymentScreen(QString, QString) override {}
    QCoro::Task<bool> settleThirdPartyOrder(QString orderId) override { return port_->settleThirdPartyOrder(orderId); }
    void clearPayBusy() override { port_->clearPayBusy(); }

private:
    std::shared_ptr<cartport::PaymentPort> port_;
};

// ---------------------------------------------------------------------------------------------
// The till.

class SoakTill : public ChildTillFixture {
protected:
    // A till that dies of a fault of its own (not the soak's SIGKILL) says which signal and where,
    // so that a long run's crash can be traced from its log.
    static void installCrashReport()
    {
        static char head[64];
        static char crashFile[1024];
        const QByteArray role = qEnvironmentVariable(kRole).toUtf8().left(16);
        std::snprintf(head, sizeof head, "[%s] crashed with signal ", role.constData());
        std::snprintf(crashFile, sizeof crashFile, "%s", qEnvironmentVariable(kCrashFile).toLocal8Bit().constData());
        auto report = [](int signal) {
            ::write(2, head, std::strlen(head));
            char number[4] = {char('0' + signal / 10), char('0' + signal % 10), '\n', 0};
            ::write(2, number, 3);
            if (crashFile[0] != 0) {
                const int fd = ::open(crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    ::write(fd, number, 2);
                    ::close(fd);
                }
            }
            void* frames[64];
            backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
            std::signal(signal, SIG_DFL);
            ::raise(signal);
        };
        void* warm[1];
        backtrace(warm, 1);  // loads the unwinder now, not inside the handler
        for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            std::signal(signal, report);
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kFolder))
            GTEST_SKIP();
        // Each debug line says which till wrote it (both tills write to the one console).
        static const QByteArray role = qEnvironmentVariable(kRole).toUtf8();
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            const QByteArray line = '[' + role + "] " + qFormatLogMessage(type, context, message).toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        });
        installCrashReport();
        startChildTill(kFolder, kUrl);
        // The till's preferences store lives on across its restarts, as on a real till (the
        // memo of finished orders, the catch-up cursors, the master's address).
        if (const QString prefs = qEnvironmentVariable(kPrefsFile); !prefs.isEmpty()) {
            SharedPref::unload();
            QCoro::waitFor(SharedPref::warmUp(prefs));
        }
        // The wall clock goes on across restarts: the parent starts each till after the last
        // time the one before wrote down.
        if (const qint64 startMs = qEnvironmentVariable(kStartMs).toLongLong(); startMs > clock.nowMs())
            clock.setNow(startMs);
        timelineStartMs = clock.nowMs();
        anchorMs = qEnvironmentVariable(kAnchorMs).toLongLong();
        journal = std::make_unique<Journal>(qEnvironmentVariable(kJournal));
        seed = qEnvironmentVariable(kChildSeed).toUInt();
        // A till of its own database (the second one) is set up as the first: the currency and
        // the kitchen printer.
        if (scalar("SELECT COUNT(*) FROM currencyTable").toInt() == 0) {
            currency();
            insert("PrinterTable", {{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", qint64(1)},
                                    {"ipAddress", qEnvironmentVariable(kPrinterAddress)}});
        }

        // The till's print queue as the start builds it, telling the till's notice.
        queue = std::make_unique<kitchen::PrintQueueManager>(DatabaseHelper::instance(), &notice);
        queue->billPrinterId = [] { return QString(); };
        queue->kickWorker = [this] {
            if (worker)
                worker->kick();
        };
        worker = std::make_unique<kitchen::PrintQueueWorker>(DatabaseHelper::instance(), kitchen::PrintWorkerConfig{},
                                                             &notice);
        test::start(worker->start());

        // The till's card terminal: one Windcave terminal.
        Session::instance().posPaymentDeviceIds =
            QStringLiteral(R"({"WindCave":[{"serialNumber":"WC-SOAK-1","paymentGateway":"WindCave","deviceName":"Counter",)"
                           R"("id":"dev-soak","otherPaymentOptionMap":{"User":"till","WindCaveKey":"k1","Url":"%1",)"
                           R"("CurrencyCode":"NZD","Station":"ST1"}}]})")
                .arg(qEnvironmentVariable(kTerminal));
        // The till's payment log and terminal clients, on the child's database.
        paymentLog = std::make_unique<paymentlog::PaymentLogService>(DatabaseHelper::instance());
        windcave = std::make_unique<card_terminal::WindcavePaymentService>(nullptr, paymentLog.get());
        adyen = std::make_unique<card_terminal::AdyenTerminalClient>(nullptr, paymentLog.get());
        payments = makePaymentController(
            {*windcave, *adyen, nullptr, paymentLog.get()},
            std::make_shared<bill::AccountTicketBuilder>(DatabaseHelper::instance(), *queue, test::installedCartSource()), test::installedCartSource(), *queue,
            AccountsScreenStart{});
        CartPorts ports = cartPorts(orderActions, *payments, [this] { return cashUp ? cashUp->gate.get() : nullptr; },
                                    std::make_shared<kds::KdsDisplayPort>(kdslog::KdsSendLog(DatabaseHelper::instance(), test::installedCartSource())),
                                    *closedElsewhere, *queue);
        ports.payment = std::make_shared<NoPaymentScreen>(ports.payment);
        MenuListController& menu = test::installCart(ports);
        menu.currencySymbol.set(QStringLiteral("$"));
        menu.unitSubdivision.set(100);
        menu.tillDeviceType.set(QStringLiteral("Till"));
        // The till's own device, as the home screen's loading gives it: the orders taken here
        // name it, and this till resumes the kitchen-display sends of those orders only.
        Session::instance().serverDeviceId = QString::fromLatin1(qEnvironmentVariable(kRole) == QLatin1String("slave") ? kSlaveId : kMasterId);
        menu.serverDeviceId.set(Session::instance().serverDeviceId);
        RestaurentDetailModel store;
        store.autoPrintBot = true;
        store.kot = true;
        store.autoPrintKot = true;
        store.dineInPostPaid = true;
        store.kds = true;
        store.uuid = test::harbourKey().restaurantUuid;
        menu.restaurantDetail.set(store);
        test::linkKeyRestaurant();  // the LAN key's restaurant, as the start links its cart's
        cashUp = std::make_unique<test::CashUpObjects>();
        cashUp->printQueue = queue.get();
        // The Cash Up screen the day's uploads are made from (never shown: no dialog opens on it).
        dayScreen = std::make_unique<QWidget>();
        cashUp->screen = [this] { return dayScreen.get(); };
        // The order exchange with the other till and its discovery, as the start builds them
        // (joined to the LAN below), the other till found on loopback at the parent's port.
        const quint16 peerPort = static_cast<quint16>(qEnvironmentVariableIntValue(kPeerPort));
        till_sync::TillDiscoveryInputs discoveryInputs = till_sync::masterTillDiscoveryInputs();
        discoveryInputs.ownAddress = [this] {
            return std::optional<QString>(slave ? QStringLiteral("127.0.0.78") : QStringLiteral("127.0.0.77"));
        };
        discoveryInputs.sweepHosts = [peerPort](const QString&) {
            return std::vector<LanHost>{LanHost{QStringLiteral("127.0.0.1"), peerPort}};
        };
        lan = std::make_unique<LanServices>(*closedElsewhere, discoveryInputs);
        // The outbox as the start builds it (no order is open on a screen here), which the
        // payment state's order upload asks for a cycle; started below.
        order_sync::OrderSyncWorker::Neighbours neighbours =
            orderSyncWorkerNeighbours([cart = &menu] { return cart; }, [this] { return lan ? lan->tills.get() : nullptr; });
        neighbours.openOrderIds = {};
        // Every cycle also sends the days closed offline, as the start has it.
        neighbours.pushWaitingDays = [this] {
            return cashup::pushWaitingDays(cashUp ? cashUp->controller.get() : nullptr);
        };
        // An accepted order's removal waits behind the order downloads under way.
        neighbours.downloads = &realtimeEvents.orderDownloads();
        outbox = std::make_unique<order_sync::OrderSyncWorker>(std::move(neighbours));
        connectPayment(*payments, outbox.get());
        // Card payments a killed till left between the terminal's approval and its record: the
        // recovery asks the terminal, as the start has it do.
        recovery = makePaymentRecovery(payments.get());
        recovery->start();
        // The displays known: the sends an earlier run left unfinished go out again, as the
        // start does once a scan finds them.
        resumingDisplays = resumeDisplaySendsWhenFound(menu);
        // The placed lines a kill inside "Save" kept from the kitchen, printed as the start does.
        resumingTickets = resumeKitchenTicketsWhenReady(menu);
        menu.kdsDevices.set({qEnvironmentVariable(kDisplay)});
        // What the start does before the first screen: the orders never placed go.
        QCoro::waitFor(order_sync::NeverPlacedOrderSweep::run());
        outbox->start();
        startLan();
    }

    // The till's LAN side as the start joins it, on the ports the parent chose: master or slave
    // as the back office names them, the other till found by a scan (through the parent's relay).
    void startLan()
    {
        slave = qEnvironmentVariable(kRole) == QLatin1String("slave");
        prefix = slave ? QStringLiteral("s") : QStringLiteral("o");
        const quint16 tillPort = static_cast<quint16>(qEnvironmentVariableIntValue(kTillPort));
        const quint16 peerPort = static_cast<quint16>(qEnvironmentVariableIntValue(kPeerPort));
        if (tillPort == 0 || peerPort == 0)
            return;
        Session& session = Session::instance();
        const till_sync::KeyMaterial key = test::harbourKey();
        session.loggedIn = true;
        session.brandCodeValue = key.brandCode;
        session.brandUuid = key.brandUuid;
        session.tillSyncSecret = key.lanSecret;
        session.serverDeviceId = QString::fromLatin1(slave ? kSlaveId : kMasterId);
        session.deviceName = slave ? QStringLiteral("Terrace") : QStringLiteral("Front Counter");
        till_sync::MasterPos::tillPort = peerPort;
        till_sync::MasterPos::applyFromPacket(
            nlohmann::ordered_json{{"masterPosDeviceId", kMasterId}, {"masterPosDeviceName", "Front Counter"}});
        till_sync::MasterPos::watch();
        connectLan(tabrune::test::cart(), floors, realtimeEvents, *lan);
        startLanServer(key.restaurantUuid, QHostAddress::LocalHost, 0, tillPort, *lan);
        lanStarted = true;
        // The back office is the tills' meeting point, as on the home screen: a full order
        // catch-up now, then the bulk order sync every 30 seconds, into the store the start gives it.
        RealtimeEventService::Neighbours realtime;
        realtime.restaurantUuid = [uuid = key.restaurantUuid] { return uuid; };
        realtime.hasNavigationContext = [] { return true; };
        realtime.orderStore = std::make_shared<order_sync::DownSyncOrderStore>(*closedElsewhere);
        addLanEventNeighbours(realtime, *lan);
        realtimeLink = std::make_unique<RealtimeEventService::Link>(std::move(realtime));
        realtimeEvents.startListening(key.restaurantUuid);
        // The home screen's first scan; staff start once the till has counted its changes so far
        // (those go to the other tills by their catch-up, the ones after by pushes).
        lan->discovery->scanNow();
        for (int i = 0; i < 500; ++i) {
            till_sync::TillSyncDriver* driver = lan->driver.get();
            if (!driver || driver->announced() >= 0)
                break;
            step();
        }
        // A slave's staff start once it has found its master (until then its changes go to no
        // till: the back office carries them).
        for (int i = 0; slave && i < 300 && !till_sync::MasterPos::masterReachable().get(); ++i)
            step();
    }
    bool slave = false;
    bool lanStarted = false;
    QString prefix = QStringLiteral("o");

    // One step of the till's time: 2 ms of real time for its events, then 100 ms more on its
    // clock (time-outs, retries and the workers' timers run on it, fifty times as fast as real
    // time, so the database and the sockets keep up with it). The slice sleeps until an event
    // arrives rather than spinning: the database worker and the parent's peers get the cores.
    void step()
    {
        QDeadlineTimer slice(2);
        QTimer wake;
        wake.setTimerType(Qt::PreciseTimer);
        wake.setSingleShot(true);
        do {
            if (!wake.isActive())
                wake.start(static_cast<int>(std::max<qint64>(1, slice.remainingTime())));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } while (!slice.hasExpired());
        // Both tills keep to one time line, fifty times as fast as the wall clock from the
        // moment the parent gave (their requests to each other carry their time): a till whose
        // steps took longer catches up.
        qint64 by = 100;
        if (anchorMs > 0)
            by = std::max<qint64>(by, timelineStartMs + 50 * (QDateTime::currentMSecsSinceEpoch() - anchorMs) - clock.nowMs());
        clock.advance(by);
        if (++steps % 100 == 0) {
            journal->write(QStringLiteral("clock %1").arg(clock.nowMs()));
            // How far a drain has come, so that a drain that does not end shows where it stands.
            if (!stage.isEmpty() && outbox)
                journal->write(QStringLiteral("progress %1: %2 waiting, %3 of %4, %5")
                                   .arg(stage)
                                   .arg(outbox->pendingCount.get())
                                   .arg(outbox->drainDone.get())
                                   .arg(outbox->drainTotal.get())
                                   .arg(outbox->busy.get() ? QStringLiteral("busy") : QStringLiteral("idle")));
        }
    }
    qint64 steps = 0;
    qint64 timelineStartMs = 0;
    qint64 anchorMs = 0;
    // Runs `task` to its end while the clock moves on. A task that does not end in a minute of
    // real time (or the `deadlineMs` given) is a hang.
    template <class T>
    T pump(QCoro::Task<T> task, qint64 deadlineMs = 60'000)
    {
        auto started = test::start(std::move(task));
        QDeadlineTimer deadline(deadlineMs);
        while (!started.done()) {
            if (deadline.hasExpired())
                hung();
            step();
        }
        return started.result();
    }
    void pumpVoid(QCoro::Task<> task, qint64 deadlineMs = 60'000)
    {
        pumpWhileMoving(std::move(task), [] { return QString(); }, deadlineMs, deadlineMs);
    }
    // Runs `task` to its end while the clock moves on, for as long as the till gets on with it:
    // a hang is `progress()` unchanged for `stillMs` of real time (looked at every five
    // seconds), or the task still running after `capMs`.
    void pumpWhileMoving(QCoro::Task<> task, const std::function<QString()>& progress, qint64 stillMs, qint64 capMs)
    {
        auto started = test::start(std::move(task));
        QDeadlineTimer cap(capMs);
        QDeadlineTimer still(stillMs);
        QDeadlineTimer look(5000);
        QString last = progress();
        while (!started.done()) {
            if (cap.hasExpired() || still.hasExpired())
                hung();
            step();
            if (look.hasExpired()) {
                look.setRemainingTime(5000);
                if (QString now = progress(); now != last) {
                    last = std::move(now);
                    still.setRemainingTime(stillMs);
                }
            }
        }
    }
    // What the till was doing, named in the journal's "hang" line.
    QString stage;
    [[noreturn]] void hung()
    {
        journal->write(stage.isEmpty() ? QStringLiteral("hang") : QStringLiteral("hang ") + stage);
        std::cerr << "[soak] the till hung" << std::endl;
        std::_Exit(3);
    }
    // Lets the workers run for `clockMs` of the till's clock.
    void idle(qint64 clockMs)
    {
        for (qint64 t = 0; t < clockMs; t += 100)
            step();
    }

    QStringList column(const QString& sql, const DbArgs& args = {})
    {
        QStringList values;
        for (const DbRow& row : rows(sql, args))
            values << row.cells().front().second.toVariant().toString();
        return values;
    }

    void killHere(int op, const QString& point)
    {
        if (killOp == op && killAt == point) {
            journal->write(QStringLiteral("killed %1 %2").arg(op).arg(point));
            ::raise(SIGKILL);
        }
    }

    // Staff open a table's order, the item dialog stores each line (unplaced), then "Save":
    // the local save, the kitchen ticket and the upload.
    void newOrder(int op, std::mt19937& rng)
    {
        const QString id = prefix + QString::number(op);
        order(id, "Accepted", {{"sno", qint64(op)}, {"tableUuid", QStringLiteral("table-%1").arg(op % 12)}});
        addLinesAndSave(op, id, 1 + static_cast<int>(rng() % 4), rng);
    }

    // A line being entered, with its tax, as the till's item entry writes it: one transaction, the
    // row id from the table's own numbering. (A row id worked out beforehand could meet a line the
    // other till's copy stored meanwhile, and an insert that replaced it would inherit its tax.)
    bool placeLine(const QString& orderId, const QString& localId, const QString& title, qint64 priceCents, qint64 taxCents)
    {
        const double price = priceCents / 100.0;
        const double tax = taxCents / 100.0;
        auto job = [=](SqliteConnection& c) -> DbStatus {
            auto itemId = c.insert(QStringLiteral("OrderItemTable"),
                                   DbValues(lineCells(orderId, localId, price, tax, {{"punchAt", ""}, {"itemTitle", title}})));
            if (!itemId)
                return itemId.error();
            if (taxCents == 0)
                return {};
            return DbStatus(c.insert(QStringLiteral("ItemTaxTable"), DbValues(taxCells(*itemId, localId, tax))));
        };
        return pump(data::runTransaction(DatabaseHelper::instance(), job)).ok();
    }

    void addLinesAndSave(int op, const QString& id, int count, std::mt19937& rng)
    {
        QStringList told;
        for (int i = 0; i < count; ++i) {
            const Dish& dish = kDishes[rng() % std::size(kDishes)];
            const QString local = QStringLiteral("%1%2-%3").arg(prefix).arg(op).arg(i);
            const QString mark = marker(op, i, slave);
            if (!placeLine(id, local, mark + QLatin1Char(' ') + QLatin1String(dish.name), dish.priceCents, dish.taxCents)) {
                journal->write(QStringLiteral("refused %1 line").arg(op));
                return;
            }
            told << QStringLiteral("line %1 %2 %3 %4").arg(id, local, mark).arg(dish.priceCents + dish.taxCents);
        }
        MenuListController& menu = tabrune::test::cart();
        menu.orderType.set(QStringLiteral("DineIn"));
        menu.orderId.set(id);
        if (!pump(menu.fetchCartDataFor(id)).ok()) {
            journal->write(QStringLiteral("refused %1 cart").arg(op));
            return;
        }
        const DbStatus saved = pump(order_entry::saveOrderLocally(menu, QString()));
        if (!saved) {
            journal->write(QStringLiteral("refused %1 %2").arg(op).arg(saved.error().message));
            return;
        }
        // The lines on their way: a kill inside this "Save" leaves them to the till's next start.
        for (const QString& l : told)
            journal->write(QStringLiteral("saving ") + l.mid(5));
        if (killOp == op && killAt == QLatin1String("save") && op % 2 == 1) {
            // Inside "Save": its lines stamped as placed, their kitchen ticket not stored yet.
            (void)pump(menu.orderActions().stampPunchAtForNewItems(id, false));
            journal->write(QStringLiteral("killed %1 stamped").arg(op));
            ::raise(SIGKILL);
        }
        killHere(op, QStringLiteral("save"));
        pumpVoid(menu.payTap(true, QStringLiteral("Save"), QString()));
        // "Order saved successfully": the staff were told.
        for (const QString& l : told)
            journal->write(l);
        journal->write(QStringLiteral("saved %1").arg(id));
    }

    // The payment screen opened on `id`: the amount due; a fully paid order left open is closed
    // as the screen's opening does.
    std::optional<qint64> openForPayment(const QString& id)
    {
        payment::PaymentController& pc = *payments;
        pc.insertOrderLogs(false);
        pc.orderId.set(id);
        if (!pump(pc.remaining().getRemainingAmount(id)))
            return std::nullopt;
        const qint64 due = std::llround(pc.remainingAmount.get() * 100.0);
        if (due < 10) {
            pump(pc.settlement().healUnsettledPaidOrder(id));
            journal->write(QStringLiteral("healed %1").arg(id));
            return std::nullopt;
        }
        return due;
    }

    void cashTender(int op, const QString& id, qint64 cents, payment::Section section, const QString& suffix)
    {
        payment::PaymentController& pc = *payments;
        pc.paymentIndex.set(section);
        if (section == payment::Section::partial) {
            pc.clearKeypad();
            for (QChar ch : QString::number(cents / 100.0, 'f', 2))
                pc.calculations(ch == QLatin1Char('.') ? -1 : ch.digitValue());
        }
        settlement::DispatchArgs args;
        args.cashIn = cents / 100.0;
        args.cashOut = 0.0;
        args.tapToken = QStringLiteral("tap-%1%2").arg(op).arg(suffix);
        journal->write(QStringLiteral("paying %1 %2 Cash").arg(op).arg(id));
        const settlement::RecordResult result = pump(pc.dispatch().runPaymentDispatch(QStringLiteral("Cash"), args));
        killHere(op, QStringLiteral("tender"));
        if (!result.rows.empty())
            journal->write(QStringLiteral("tender %1 Cash %2 -").arg(id).arg(cents));
        else
            journal->write(QStringLiteral("refused %1 cash %2 %3").arg(op).arg(id, result.refusal));
    }

    // "Card" for `cents`: the back office reserves the transaction id, the terminal takes the
    // card and the payment screen's card flow records its approval.
    void cardTender(int op, const QString& id, qint64 cents, payment::Section section)
    {
        auto screen = std::make_unique<QWidget>();  // what the card dialogs open over
        payment::CardStatusRequest request;
        request.gateway = QStringLiteral("WindCave");
        request.orderId = id;
        request.section = static_cast<int>(section);
        request.amountDue = cents / 100.0;
        request.cashIn = cents / 100.0;
        journal->write(QStringLiteral("paying %1 %2 Card").arg(op).arg(id));
        const QString logged = column(QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM PaymentTransactionLogs")).value(0);
        const std::shared_ptr<payment::CardStatusFlow> flow =
            pump(payment::startCardStatusPayment(screen.get(), *payments, request));
        if (!flow) {
            // Why, for the check and the replay: a card still followed in this run, the
            // reservation's failure as the payment log has it, else a card of the order cut short.
            pumpVoid(paymentLog->drain());
            QString why;
            if (const std::optional<QString> followed = payment::CardStatusFlow::unresolvedOrder())
                why = QStringLiteral("the card of %1 still followed").arg(*followed);
            else
                why = column(QStringLiteral("SELECT IFNULL(FailureReason, '') FROM PaymentTransactionLogs WHERE rowid > ? "
                                            "AND IFNULL(FailureReason, '') <> '' ORDER BY rowid DESC LIMIT 1"),
                             {logged})
                          .value(0);
            if (why.isEmpty())
                why = QStringLiteral("a card of the order cut short");
            journal->write(QStringLiteral("refused %1 card %2 start %3").arg(op).arg(id, why.simplified()));
            return;
        }
        auto running = [&flow] {
            const payment::CardFlowStage stage = flow->stage.get();
            return stage == payment::CardFlowStage::waiting || stage == payment::CardFlowStage::signature ||
                   stage == payment::CardFlowStage::recording;
        };
        QDeadlineTimer deadline(60'000);
        while (running()) {
            if (deadline.hasExpired())
                hung();
            step();
        }
        killHere(op, QStringLiteral("tender"));
        if (flow->stage.get() == payment::CardFlowStage::recorded) {
            const QString reference =
                column(QStringLiteral("SELECT paymentTransactionId FROM OrderBillSettlement WHERE orderId = ? "
                                      "AND settlementType = 'Card' ORDER BY rowid DESC LIMIT 1"),
                       {id})
                    .value(0);
            journal->write(QStringLiteral("tender %1 Card %2 %3").arg(id).arg(cents).arg(reference));
        } else {
            journal->write(QStringLiteral("refused %1 card %2 %3").arg(op).arg(id).arg(static_cast<int>(flow->stage.get())));
        }
    }

    void runOperation(int op)
    {
        std::mt19937 rng((slave ? 7'919u : 1u) * (seed * 1'000'003u + static_cast<unsigned>(op)));
        const int roll = static_cast<int>(rng() % 100);
        // Staff work on the orders of their own till (copies from the other till are shown too).
        const QStringList open = column(QStringLiteral(
            "SELECT orderId FROM OrderTable WHERE orderStatus IN ('Accepted', 'Ordered', 'Preparing', 'Ready') "
            "AND IFNULL(paymentStatus, '') <> 'Completed' AND substr(orderId, 1, 1) = ? ORDER BY orderId"), {prefix});
        const QString some = open.isEmpty() ? QString() : open[static_cast<int>(rng() % open.size())];
        journal->write(QStringLiteral("begin %1").arg(op));
        killHere(op, QStringLiteral("between"));
        if (!slave && op % 100 == 40) {
            // The day's close and the next day's opening (the first time: the day's opening).
            closeAndOpenDay(op);
        } else if (slave) {
            // The second till's share: open a table's order, add to one of its own and send, or,
            // with a dozen of its own open, take one's payment in cash (a restaurant's tables
            // turn over; its open orders do not pile up all day).
            if (open.size() > 12) {
                if (auto due = openForPayment(some))
                    cashTender(op, some, *due, payment::Section::remainder, QString());
            } else if (roll < 50 || some.isEmpty()) {
                newOrder(op, rng);
            } else {
                addLinesAndSave(op, some, 1 + static_cast<int>(rng() % 2), rng);
            }
        } else if (open.size() > 40 && roll < 60) {
            // Forty tables taken: staff take payments before they seat more.
            if (auto due = openForPayment(some)) {
                if (roll % 2 == 0)
                    cashTender(op, some, *due, payment::Section::remainder, QString());
                else
                    cardTender(op, some, *due, payment::Section::remainder);
            }
        } else if (roll < 30 || some.isEmpty() || open.size() < 3) {
            newOrder(op, rng);
        } else if (roll < 42) {
            addLinesAndSave(op, some, 1 + static_cast<int>(rng() % 2), rng);
        } else if (roll < 60) {
            if (auto due = openForPayment(some))
                cashTender(op, some, *due, payment::Section::remainder, QString());
        } else if (roll < 68) {
            // Split: part in cash, the rest by card.
            if (auto due = openForPayment(some)) {
                const qint64 part = std::max<qint64>(10, (*due / 2) / 10 * 10);
                if (part < *due) {
                    cashTender(op, some, part, payment::Section::partial, QStringLiteral("a"));
                    if (auto rest = openForPayment(some))
                        cardTender(op, some, *rest, payment::Section::remainder);
                } else {
                    cashTender(op, some, *due, payment::Section::remainder, QString());
                }
            }
        } else if (roll < 76) {
            if (auto due = openForPayment(some))
                cardTender(op, some, *due, payment::Section::remainder);
        } else if (roll < 82) {
            voidALine(op, some, rng);
        } else if (roll < 87) {
            moveALine(op, some, rng);
        } else if (roll < 92) {
            switchTable(op, some, rng);
        } else {
            reprintKitchenTicket(op, rng);
        }
        journal->write(QStringLiteral("done %1").arg(op));
    }

    // A placed line of `id` staff may void or move: not voided and not paid for. None when the
    // order has fewer than two such lines (it keeps one to pay for).
    std::optional<RowMap> touchableLine(const QString& id, std::mt19937& rng)
    {
        MenuListController& menu = tabrune::test::cart();
        menu.orderType.set(QStringLiteral("DineIn"));
        menu.orderId.set(id);
        if (!pump(menu.fetchCartDataFor(id)).ok())
            return std::nullopt;
        RowMaps placed;
        for (const RowMap& l : menu.cartItems.get())
            if (order_entry::isPlacedItem(l) && !order_entry::isVoided(l))
                placed << l;
        if (placed.size() < 2)
            return std::nullopt;
        RowMap line = placed[static_cast<int>(rng() % placed.size())];
        const DbResult<bool> paid = pump(order_entry::isLinePaidFor(id, line));
        if (!paid.ok() || *paid)
            return std::nullopt;
        return line;
    }

    // "Void" on a placed line, then "Save": the kitchen hears of the void, the order is uploaded.
    void voidALine(int op, const QString& id, std::mt19937& rng)
    {
        const std::optional<RowMap> line = touchableLine(id, rng);
        if (!line)
            return;
        MenuListController& menu = tabrune::test::cart();
        const DbStatus voided = pump(order_entry::voidLine(menu, *line));
        if (!voided) {
            journal->write(QStringLiteral("refused %1 void").arg(op));
            return;
        }
        killHere(op, QStringLiteral("save"));
        pumpVoid(menu.payTap(true, QStringLiteral("Save"), QString()));
        journal->write(QStringLiteral("void %1 %2").arg(id, line->value(QStringLiteral("localItemId")).toString()));
    }

    // "Move" on a placed line: the move dialog's chosen order takes it ("Item moved
    // successfully"); the source keeps it as a void, the target has it under a new local id.
    void moveALine(int op, const QString& id, std::mt19937& rng)
    {
        const std::optional<RowMap> line = touchableLine(id, rng);
        if (!line)
            return;
        data::CartLineRepository store(DatabaseHelper::instance());
        const auto targets = pump(store.moveTargets(id));
        if (!targets.ok() || targets->empty())
            return;
        std::vector<QString> own;
        for (const auto& t : *targets)
            if (t.orderId.startsWith(prefix))
                own.push_back(t.orderId);
        if (own.empty())
            return;
        const QString target = own[rng() % own.size()];
        const QString title = line->value(QStringLiteral("itemTitle")).toString();
        MenuListController& menu = tabrune::test::cart();
        if (!pump(item_entry::moveItem(menu, id, line->value(QStringLiteral("itemId")).toLongLong(), target,
                                       followUpMovedLine))) {
            journal->write(QStringLiteral("refused %1 move").arg(op));
            return;
        }
        const QString moved = column(QStringLiteral("SELECT localItemId FROM OrderItemTable WHERE orderId = ? AND itemTitle = ? "
                                                    "AND IFNULL(deleteFlag, 'false') <> 'true' ORDER BY itemId DESC LIMIT 1"),
                                     {target, title})
                                  .value(0);
        journal->write(QStringLiteral("moved %1 %2 %3 %4")
                           .arg(id, line->value(QStringLiteral("localItemId")).toString(), target, moved));
        for (int i = 0; i < 600 && moveFollowUpsRunning() > 0; ++i)
            step();
    }

    // "Switch Table" on an open order, to another of the twelve tables.
    void switchTable(int op, const QString& id, std::mt19937& rng)
    {
        const QString from = column(QStringLiteral("SELECT IFNULL(tableUuid, '') FROM OrderTable WHERE orderId = ?"), {id}).value(0);
        const QString to = QStringLiteral("table-%1").arg(rng() % 12);
        if (to == from)
            return;
        tables::FloorTableList target;
        target.uuid = to;
        target.tableId = to;
        journal->write(QStringLiteral("switching %1").arg(op));
        const TableSwitchOutcome outcome =
            pump(TableSwitch::moveOrder(floors, id, from, target, &order_sync::OrderSyncWorker::uploadStoredOrder));
        if (outcome.moved)
            journal->write(QStringLiteral("switched %1 %2").arg(id, to));
        else
            journal->write(QStringLiteral("refused %1 switch %2").arg(op).arg(outcome.error));
    }

    // From the print log: a failed kitchen ticket first, any other one otherwise.
    // The day, as staff run it on the Cash Up screen without the back office: with no day open,
    // one is opened with its float; else the open day is counted and closed here, kept for
    // upload, and once that cash-up has landed at the back office the next day opens.
    void closeAndOpenDay(int op)
    {
        cashup::CashUpController& c = *cashUp->controller;
        auto openDay = [&] {
            if (!pump(c.openDayByHand(dayScreen.get(), 100.0)))
                journal->write(QStringLiteral("refused %1 day open").arg(op));
            else if (const std::optional<qint64> at = pump(cashUp->dayState->openedAt()))
                journal->write(QStringLiteral("day opened %1").arg(*at));
        };
        const std::optional<qint64> openedAt = pump(cashUp->dayState->openedAt());
        if (!openedAt) {
            openDay();
            return;
        }
        pumpVoid(c.loadLocalDay());
        cashup::ClosingInputs inputs;
        inputs.day = c.activeCashUp.get();
        if (!pump(c.closeDayCounted(inputs, cashup::closingTotals(inputs), cashup::ClosingExtras{}))) {
            journal->write(QStringLiteral("refused %1 day close").arg(op));
            return;
        }
        journal->write(QStringLiteral("day closed %1").arg(*openedAt));
        for (int round = 0; round < 30; ++round) {
            pumpVoid(c.daySync().pushPending());
            const std::optional<int> waiting = pump(c.daySync().pendingCount());
            if (waiting && *waiting == 0) {
                openDay();
                return;
            }
            idle(2000);
        }
        journal->write(QStringLiteral("day landing waits %1").arg(op));
    }

    void reprintKitchenTicket(int op, std::mt19937& rng)
    {
        QStringList jobs = column(QStringLiteral(
            "SELECT JobId FROM PrintJobs WHERE PrintType = 'KOT' AND Status = 'FAILED' AND ParentJobId IS NULL "
            "AND JobId NOT IN (SELECT ParentJobId FROM PrintJobs WHERE ParentJobId IS NOT NULL) ORDER BY rowid"));
        if (jobs.isEmpty())
            jobs = column(QStringLiteral("SELECT JobId FROM PrintJobs WHERE PrintType = 'KOT' ORDER BY rowid"));
        if (jobs.isEmpty())
            return;
        const QString job = jobs[static_cast<int>(rng() % jobs.size())];
        const kitchen::ReprintOutcome outcome = pump(queue->reprintKotJob(job));
        journal->write(QStringLiteral("reprint %1 %2").arg(op).arg(outcome.jobId ? *outcome.jobId : QStringLiteral("refused")));
    }

    // After the faults: every queue drained, staff reprint the kitchen tickets the print log
    // shows as failed.
    void drain()
    {
        // The outbox's drains send the whole day's backlog: a loaded machine may take many minutes
        // of real time for it, which is not a hang as long as orders keep going up (or away).
        constexpr qint64 kStillMs = 120'000;
        constexpr qint64 kBacklogCapMs = 1'200'000;
        const auto outboxProgress = [this] {
            return scalar("SELECT COUNT(*) || ' ' || TOTAL(CAST(IFNULL(orderSyncedAtTimestamp, '0') AS INTEGER)) FROM OrderTable")
                .toVariant()
                .toString();
        };
        // The card payments cut short are asked about first: their tenders go up with their orders.
        stage = QStringLiteral("drain: stranded cards");
        for (int round = 0; round < 600 && scalar(kStrandedCards).toInt() > 0; ++round)
            idle(1000);
        stage = QStringLiteral("drain: outbox");
        pumpWhileMoving(outbox->drainToEnd(true), outboxProgress, kStillMs, kBacklogCapMs);
        // The days waiting for the back office go up.
        stage = QStringLiteral("drain: days");
        for (int round = 0; round < 60; ++round) {
            pumpVoid(cashUp->controller->daySync().pushPending());
            const std::optional<int> waiting = pump(cashUp->controller->daySync().pendingCount());
            if (waiting && *waiting == 0)
                break;
            idle(1000);
        }
        auto pendingJobs = [this] {
            return scalar("SELECT COUNT(*) FROM PrintJobs WHERE Status IN ('QUEUED', 'PROCESSING')").toInt();
        };
        stage = QStringLiteral("drain: print jobs");
        for (int round = 0; round < 2000 && pendingJobs() > 0; ++round)
            idle(1000);
        const QStringList failed = column(QStringLiteral(
            "SELECT JobId FROM PrintJobs WHERE PrintType = 'KOT' AND Status = 'FAILED' "
            "AND JobId NOT IN (SELECT ParentJobId FROM PrintJobs WHERE ParentJobId IS NOT NULL) ORDER BY rowid"));
        stage = QStringLiteral("drain: reprints");
        for (const QString& job : failed) {
            const kitchen::ReprintOutcome outcome = pump(queue->reprintKotJob(job));
            journal->write(QStringLiteral("reprint drain %1").arg(outcome.jobId ? *outcome.jobId : QStringLiteral("refused")));
        }
        for (int round = 0; round < 2000 && pendingJobs() > 0; ++round)
            idle(1000);
        // The display sends the start resumed (the display is back) and their retries.
        auto owedToDisplay = [this] {
            return scalar("SELECT COUNT(*) FROM OrderItemTable i JOIN OrderTable o ON o.orderId = i.orderId "
                          "WHERE IFNULL(i.punchAt, '') NOT IN ('', '0') AND IFNULL(i.isKotSend, '') <> 'true' "
                          "AND IFNULL(i.deleteFlag, '') <> 'true' AND IFNULL(o.orderStatus, '') <> 'Delivered' "
                          "AND substr(o.orderId, 1, 1) = ?",
                          {prefix})
                .toInt();
        };
        for (int round = 0; round < 300 && (owedToDisplay() > 0 || tabrune::test::cart().orderActions().pendingKdsRetries() > 0);
             ++round)
            idle(1000);
        stage = QStringLiteral("drain: displays");
        idle(5000);
        stage = QStringLiteral("drain: outbox again");
        pumpWhileMoving(outbox->drainToEnd(true), outboxProgress, kStillMs, kBacklogCapMs);
        stage.clear();
        journal->write(QStringLiteral("drained"));
    }

    // Waits on the till's clock (its LAN server answering meanwhile) until `path` exists, at
    // most ten minutes of real time.
    void idleUntilFile(const QString& path)
    {
        QDeadlineTimer deadline(600'000);
        while (!QFile::exists(path) && !deadline.hasExpired())
            idle(1000);
    }

    // After the drain, once the other till has drained too: the pushes get time to land, then
    // the open orders as this till holds them, one a line ("<id> <placed live lines> <cents>"),
    // after the database's integrity check ("integrity <answer>").
    void writeOpenOrders()
    {
        const QString path = qEnvironmentVariable(kOpenOrdersFile);
        if (path.isEmpty())
            return;
        QFile(path + QStringLiteral(".drained")).open(QIODevice::WriteOnly);
        idleUntilFile(qEnvironmentVariable(kStopFile) + QStringLiteral(".go"));
        // At the close staff switch the till offline: each till, seeing the other offline, catches
        // up from it over the LAN.
        if (lanStarted) {
            static std::unique_ptr<NetworkGate> own;
            NetworkGate* gate = NetworkGate::instance();
            if (!gate) {
                own = std::make_unique<NetworkGate>();
                NetworkGate::install(own.get());
                gate = own.get();
            }
            pumpVoid(gate->setManualOnline(false));
        }
        // Five minutes of the till's clock: the catch-ups and some ten order downloads from the
        // back office, each of which a loaded machine may cut short by its time-out. Then, at
        // most ten minutes of real time, until a catch-up from the other till has completed
        // since the switch (one cut short is tried again at the next change of the till list).
        till_sync::TillSyncDriver* driver = lanStarted ? lan->driver.get() : nullptr;
        const int caughtUpBefore = driver ? driver->completedCatchUps() : 0;
        idle(300'000);
        QDeadlineTimer caughtUpDeadline(600'000);
        while (driver && driver->completedCatchUps() == caughtUpBefore && !caughtUpDeadline.hasExpired())
            idle(1000);
        if (driver && driver->completedCatchUps() == caughtUpBefore)
            std::cerr << "[soak] no catch-up from the other till completed at the close" << std::endl;
        QStringList out{QStringLiteral("integrity ") + scalar("PRAGMA integrity_check").toString()};
        for (const DbRow& row : rows(
                 "SELECT o.orderId AS id, IFNULL(GROUP_CONCAT(i.localItemId, ','), '') AS lines, "
                 "CAST(ROUND(IFNULL(SUM(i.itemTotalPrice), 0) * 100) AS INTEGER) AS cents FROM OrderTable o "
                 "LEFT JOIN (SELECT * FROM OrderItemTable WHERE IFNULL(deleteFlag, '') <> 'true' "
                 "AND IFNULL(punchAt, '') NOT IN ('', '0') ORDER BY localItemId) i ON i.orderId = o.orderId "
                 "WHERE o.orderStatus IN ('Accepted', 'Ordered', 'Preparing', 'Ready') GROUP BY o.orderId ORDER BY o.orderId"))
            out << row.value("id").toString() + QLatin1Char(' ') + row.value("lines").toString() + QLatin1Char(' ') +
                       row.value("cents").toString();
        QFile file(path + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(out.join(QLatin1Char('\n')).toUtf8() + '\n');
            file.close();
            file.rename(path);
        }
        idleUntilFile(qEnvironmentVariable(kStopFile));
    }

    void TearDown() override
    {
        if (worker) {
            worker->stop();
            test::waitUntil([this] { return worker->activeLanes() == 0; });
        }
        if (lanStarted) {
            lan->discovery->onClose();
            till_sync::MasterPos::unwatch();
        }
        outbox.reset();
        recovery.reset();
        delete resumingDisplays.data();
        delete resumingTickets.data();
        test::installCart();
        ChildTillFixture::TearDown();
        // The till is closed: what it did is on disk. The process ends here rather than through
        // the application's teardown, whose font database clean-up at exit can fail in a child
        // that printed (the exit code would then read as a kill).
        if (!HasFailure() && !qEnvironmentVariableIsEmpty(kFolder)) {
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(0);
        }
    }

    std::unique_ptr<Journal> journal;
    unsigned seed = 0;
    int killOp = qEnvironmentVariableIntValue(kKillOp) - 1;
    QString killAt = qEnvironmentVariable(kKillAt);
    kitchen::PrintFailureToast notice{[](const QString&) {}, [] { return true; }};
    std::unique_ptr<kitchen::PrintQueueManager> queue;
    std::unique_ptr<kitchen::PrintQueueWorker> worker;
    // The till's payment log and terminal clients, as the start builds them.
    std::unique_ptr<paymentlog::PaymentLogService> paymentLog;
    std::unique_ptr<card_terminal::WindcavePaymentService> windcave;
    std::unique_ptr<card_terminal::AdyenTerminalClient> adyen;
    std::unique_ptr<payment::PaymentController> payments;
    std::unique_ptr<cardrecovery::PaymentRecoveryService> recovery;
    std::unique_ptr<QWidget> dayScreen;
    std::unique_ptr<test::CashUpObjects> cashUp;
    order_entry::OrderActionState orderActions;
    std::unique_ptr<order_sync::OrderSyncWorker> outbox;
    QPointer<QObject> resumingDisplays;  // the listener of the displays found (the cart's)
    QPointer<QObject> resumingTickets;   // the listener of the store's settings (the cart's)
    TableController floors;
    RealtimeEventService realtimeEvents;  // the till's realtime events, as the start builds them
    std::unique_ptr<RealtimeEventService::Link> realtimeLink;
    // The notes of orders closed elsewhere, as the start builds them.
    std::unique_ptr<order_sync::ClosedElsewhereNotes> closedElsewhere = makeClosedElsewhereNotes();
    // The order exchange with the other till, as the start builds it (on the till's database).
    std::unique_ptr<LanServices> lan;
};

TEST_F(SoakTill, DISABLED_RunsItsShare)
{
    if (qEnvironmentVariable(kDrain) == QLatin1String("1")) {
        drain();
        writeOpenOrders();
        return;
    }
    const int from = qEnvironmentVariableIntValue(kFrom);
    const int to = qEnvironmentVariableIntValue(kTo);
    for (int op = from; op < to; ++op) {
        runOperation(op);
        // The workers get a moment between the staff's taps.
        idle(2000);
    }
    // A shift change: the queues get time before the till is closed. The second till stays
    // on until the first one's run ends.
    idle(10'000);
    if (slave)
        idleUntilFile(qEnvironmentVariable(kStopFile));
}

// ---------------------------------------------------------------------------------------------
// The restaurant around the till, the faults and the checks.

// A text field of an uploaded document; empty when absent or of another type.
std::string jsonText(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// A whole number field (minor units); 0 when absent or of another type.
qint64 jsonWhole(const Json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number())
        return std::llround(it->get<double>());
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).toLongLong();
    return 0;
}
// The marker a line's title starts with; empty for a title without one.
QString markerOfTitle(const QString& title)
{
    static const QRegularExpression leading(QStringLiteral("^(%1) ").arg(kKitchenMarker));
    const QRegularExpressionMatch m = leading.match(title);
    return m.hasMatch() ? m.captured(1) : QString();
}
// The tickets in a printer connection's bytes, each with whether it ended at its cut (GS V).
QList<std::pair<QByteArray, bool>> ticketsOf(const QByteArray& bytes)
{
    QList<std::pair<QByteArray, bool>> tickets;
    qsizetype from = 0;
    for (qsizetype cut = bytes.indexOf("\x1dV"); cut >= 0; cut = bytes.indexOf("\x1dV", from)) {
        tickets.append({bytes.mid(from, cut - from), true});
        from = cut + 2;
    }
    if (from < bytes.size())
        tickets.append({bytes.mid(from), false});
    return tickets;
}
Json jsonList(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : Json::array();
}

// The text of the first <name> element of a terminal request.
QString elementOf(const QString& xml, const QString& name)
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype from = xml.indexOf(open);
    if (from < 0)
        return {};
    const qsizetype to = xml.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from);
    return to < 0 ? QString() : xml.mid(from + open.size(), to - from - open.size());
}

enum class BackOfficeFault { none, error500, dropped, hanging };
enum class PrinterFault { none, refusing, cutHalfWay };

const char* nameOf(BackOfficeFault f)
{
    switch (f) {
    case BackOfficeFault::none: return "up";
    case BackOfficeFault::error500: return "500";
    case BackOfficeFault::dropped: return "dropping";
    case BackOfficeFault::hanging: return "hanging";
    }
    return "?";
}

class Soak : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        currency();
        ASSERT_TRUE(printer.listenOnOwnLoopback(9100)) << "no loopback address free for the printer";
        insert("PrinterTable", {{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", qint64(1)},
                                {"ipAddress", printer.address()}});
        journalPath = journalDir.filePath(QStringLiteral("journal.txt"));
        firstJournal.path = journalPath;
        secondJournal.path = journalDir.filePath(QStringLiteral("second-journal.txt"));
        stopPath = journalDir.filePath(QStringLiteral("stop"));
        // Each till's LAN server on a port of its own, each reached by the other through a relay
        // the schedule cuts.
        masterPort = freePort();
        secondPort = freePort();
        ASSERT_TRUE(masterPort != 0 && secondPort != 0 && masterPort != secondPort);
        ASSERT_TRUE(toMaster.listen(masterPort));
        ASSERT_TRUE(toSecond.listen(secondPort));
        // The local back office, reached through the stand-in, which puts the schedule's faults
        // in front of it. Its clock is the tills' time line (a little ahead, never behind, so
        // that an order uploaded after a till's down-sync began is newer than that down-sync).
        if (resuming())
            restoreSavedRun();
        back_office::RestaurantData restaurant;
        restaurant.devices = Json::array({{{"key", kMasterId}, {"value", "Front Counter"}}, {{"key", kSlaveId}, {"value", "Terrace"}}});
        office = std::make_unique<back_office::BackOfficeServer>(std::move(restaurant));
        ASSERT_TRUE(office->start(journalDir.filePath(QStringLiteral("back-office.db")))) << office->errorString().toStdString();
        office->now = [this] { return timelineStartMs + 50 * (QDateTime::currentMSecsSinceEpoch() - anchorMs) + 5000; };
        ASSERT_TRUE(QCoro::waitFor(office->store().saveToken(QStringLiteral("tok-1"), QStringLiteral("access"), 0)).ok());
        // The soak keeps each order the back office took by the till's local id (a later upload
        // replaces it).
        backOffice.server().handle("POST", kSyncOrder, [this](const test::RecordedRequest& r) {
            if (auto fault = faultAnswer())
                return fault;
            const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
            if (!sent.is_object())
                return std::optional<ScriptedResponse>(ScriptedResponse::json(400, "{}"));
            const std::string id = jsonText(sent, "localOrderId");
            if (killInPaymentArmed && !jsonList(sent, "orderBillSettlementList").empty() && journalHas(QStringLiteral("begin %1").arg(killOp))) {
                killChild(QStringLiteral("payment"));
                return std::optional<ScriptedResponse>(ScriptedResponse::closed());
            }
            // Inside a table switch: the order sits at its new table locally, its upload is on
            // the wire.
            if (killInSwitchArmed && lastWith("switching ") >= killOp && lastWith("switching ") == lastBegun()) {
                killChild(QStringLiteral("switch"));
                return std::optional<ScriptedResponse>(ScriptedResponse::closed());
            }
            ScriptedResponse relayed = ScriptedResponse::forward(office->baseUrl());
            // Now and then the back office stores the order and its answer is lost on the way
            // back: the till must post it again, and the back office keep it once.
            relayed.loseAnswer = losingAnswers && answerRng() % 100 < 4;
            relayed.relayed = [this, id, sent, lose = relayed.loseAnswer](int status, const QByteArray&) {
                if (status != 200)
                    return;
                kept[id] = sent;
                ++uploads[id];
                lostAnswers += lose;
                if (lose && !stretches.empty())
                    stretches.back().lostAnswer = true;
            };
            return std::optional<ScriptedResponse>(relayed);
        });
        backOffice.server().handleUnmatched([this](const test::RecordedRequest&) {
            if (auto fault = faultAnswer())
                return fault;
            return std::optional<ScriptedResponse>(ScriptedResponse::forward(office->baseUrl()));
        });
        // The card terminal: a purchase is running until its first status query, which approves
        // it with the terminal's own reference.
        terminal.handle("POST", "/pos", [this](const test::RecordedRequest& r) -> std::optional<ScriptedResponse> {
            const QString body = QString::fromUtf8(r.body);
            const QString ref = elementOf(body, QStringLiteral("TxnRef"));
            if (body.contains(QLatin1String("<TxnType>Purchase</TxnType>"))) {
                purchases[ref] = std::llround(elementOf(body, QStringLiteral("Amount")).toDouble() * 100.0);
                return ScriptedResponse::text(200, test::windcaveRunning(), "application/xml");
            }
            if (body.contains(QLatin1String("<TxnType>Status</TxnType>")) && purchases.count(ref)) {
                approvals[ref] = purchases[ref];
                // Aimed: the terminal has approved, the till is killed before it records the card.
                if (killInPaymentArmed && killOp % 2 == 1 && journalHas(QStringLiteral("begin %1").arg(killOp))) {
                    killChild(QStringLiteral("approved"));
                    return ScriptedResponse::closed();
                }
                QByteArray done = test::windcaveFinished(true);
                done.replace("<TR>WC-REF-9</TR>", "<TR>WC-" + ref.toUtf8() + "</TR>");
                done.replace("<AmtA>1250</AmtA>", "<AmtA>" + QByteArray::number(purchases[ref]) + "</AmtA>");
                return ScriptedResponse::text(200, done, "application/xml");
            }
            return ScriptedResponse::text(200, test::windcaveRunning(), "application/xml");
        });
        // The display keeps its port while it is down (another run could take a port let go) and
        // drops each connection unanswered; what it took while up is what it shows.
        display.handle("POST", "/receive-data", [this](const test::RecordedRequest& r) -> std::optional<ScriptedResponse> {
            if (displayDown)
                return ScriptedResponse::closed();
            displayShown += r.body;
            return ScriptedResponse::json(200, R"({"status":"received"})");
        });
        QObject::connect(&printer, &test::TcpSink::connectionOpened, &printer, [this](int) {
            // Aimed: a print on its way, not a byte of it received yet.
            if (killInKitchenArmed && killOp % 2 == 1 && journalHas(QStringLiteral("begin %1").arg(killOp)))
                killChild(QStringLiteral("connected"));
        });
        QObject::connect(&printer, &test::TcpSink::bytesReceived, &printer, [this] {
            // A kitchen ticket on its way (its lines' markers in the bytes so far).
            static const QRegularExpression kitchenLine(kFirstTillMarker);
            if (killInKitchenArmed && !printer.connections().isEmpty() &&
                QString::fromLatin1(printer.connections().last()).contains(kitchenLine) &&
                journalHas(QStringLiteral("begin %1").arg(killOp)))
                killChild(QStringLiteral("kitchen"));
        });
    }

    // A run kept with TABRUNE_SOAK_DATABASES can be taken up again at its final drain
    // (TABRUNE_SOAK_RESUME names its folder): a drain that hung is watched again in minutes.
    static bool resuming() { return qEnvironmentVariableIsSet("TABRUNE_SOAK_RESUME"); }
    void restoreSavedRun()
    {
        const QDir from(qEnvironmentVariable("TABRUNE_SOAK_RESUME"));
        for (const QString& name : {QStringLiteral("back-office.db"), QStringLiteral("back-office.db-wal"),
                                    QStringLiteral("back-office.db-shm"), QStringLiteral("journal.txt"),
                                    QStringLiteral("second-journal.txt"), QStringLiteral("first-prefs.ini"),
                                    QStringLiteral("second-prefs.ini")})
            if (from.exists(name)) {
                ASSERT_TRUE(QFile::copy(from.filePath(name), journalDir.filePath(name))) << name.toStdString();
            }
        // The second till's files go in place; the first till's database is open here, so its
        // rows are copied table by table.
        for (const QFileInfo& f : from.entryInfoList({QStringLiteral("second-*")}, QDir::Files))
            if (f.fileName().contains(QLatin1String(".db")))
                QFile::copy(f.filePath(), QDir(secondDatabase.path()).filePath(f.fileName().mid(7)));
        exec(QStringLiteral("ATTACH DATABASE '%1' AS saved").arg(from.filePath(QStringLiteral("first-") + DatabaseHelper::fileName())));
        QStringList tables;
        for (const DbRow& row : rows(QStringLiteral("SELECT name FROM saved.sqlite_master WHERE type = 'table'")))
            tables << row.cells().front().second.toVariant().toString();
        for (const QString& table : tables) {
            exec(QStringLiteral("DELETE FROM main.\"%1\"").arg(table));
            exec(QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM saved.\"%1\"").arg(table));
        }
        exec(QStringLiteral("DETACH DATABASE saved"));
        exec(QStringLiteral("UPDATE PrinterTable SET ipAddress = '%1'").arg(printer.address()));
    }

    std::optional<ScriptedResponse> faultAnswer()
    {
        switch (backOfficeFault) {
        case BackOfficeFault::none: return std::nullopt;
        case BackOfficeFault::error500:
            return ScriptedResponse::json(500, R"({"errorCode":500,"message":"Internal error","statusCode":500})");
        case BackOfficeFault::dropped: return ScriptedResponse::closed();
        case BackOfficeFault::hanging: return ScriptedResponse::stalled();
        }
        return std::nullopt;
    }

    bool journalHas(const QString& line) { return journalLines().contains(line.toUtf8()); }

    void killChild(const QString& where)
    {
        if (!child || child->state() != QProcess::Running)
            return;
        killInPaymentArmed = killInKitchenArmed = killInSwitchArmed = false;
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        killPoints << where;
    }

    // The time line of the tills started next: `gapMs` after the last time either till wrote
    // down, from now on the wall clock. Restarts within the day come a minute apart, so that
    // the day's hundreds of restarts stay within one trading day; the final drain comes an
    // hour later, past every retry's wait.
    void newTimeline(qint64 gapMs = 60'000)
    {
        qint64 lastClock = 0;
        for (const QList<QByteArray>& lines : {journalLines(), secondJournal.lines()})
            for (const QByteArray& l : lines)
                if (l.startsWith("clock "))
                    lastClock = std::max(lastClock, l.mid(6).toLongLong());
        timelineStartMs = lastClock > 0 ? lastClock + gapMs : 1'700'000'000'000;
        anchorMs = QDateTime::currentMSecsSinceEpoch();
    }
    qint64 timelineStartMs = 0;
    qint64 anchorMs = 0;

    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
    }

    // Runs the till once; -9 when it was killed, its exit code otherwise.
    // The file a till that crashed leaves (the signal's number).
    QString crashFile(bool second) const
    {
        return journalDir.filePath(second ? QStringLiteral("crash-slave") : QStringLiteral("crash-master"));
    }
    // "the first till crashed with signal 11" once a till crashed (and the file is taken away),
    // empty otherwise.
    QString crashOf(bool second)
    {
        QFile file(crashFile(second));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString signal = QString::fromLatin1(file.readAll()).trimmed();
        file.remove();
        return QStringLiteral("the %1 till crashed with signal %2 (its stack is in the log)")
            .arg(second ? QStringLiteral("second") : QStringLiteral("first"), signal);
    }

    QString outputFile(bool second) const
    {
        return journalDir.filePath(second ? QStringLiteral("second-output.txt") : QStringLiteral("first-output.txt"));
    }
    // The failed checks the till's last run wrote (each with the lines that follow it), for the
    // reason of a till that ended with a failure; empty when it wrote none.
    QString failuresOf(bool second) const
    {
        QFile file(outputFile(second));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(outputStart[second ? 1 : 0]))
            return {};
        const QList<QByteArray> lines = file.read(1 << 20).split('\n');
        QStringList out;
        for (qsizetype i = 0; i < lines.size() && out.size() < 40; ++i)
            if (lines[i].contains(": Failure"))
                for (qsizetype j = i; j < std::min(lines.size(), i + 6); ++j)
                    out << QString::fromUtf8(lines[j]);
        return out.isEmpty() ? QString() : QStringLiteral(":\n  ") + out.join(QStringLiteral("\n  "));
    }

    int runTill(const std::vector<std::pair<QString, QString>>& extra)
    {
        child = launch(false, extra);
        return child ? waitExit(*child) : -1;
    }

    // Starts the first till (the master) or the second one (the slave, with its own database
    // and journal).
    std::unique_ptr<QProcess> launch(bool second, const std::vector<std::pair<QString, QString>>& extra)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFolder), second ? secondDatabase.path() : dataTestDatabaseFolder());
        env.insert(QString::fromLatin1(kRole), second ? QStringLiteral("slave") : QStringLiteral("master"));
        env.insert(QString::fromLatin1(kCrashFile), crashFile(second));
        env.insert(QString::fromLatin1(kTillPort), QString::number(second ? secondPort : masterPort));
        env.insert(QString::fromLatin1(kPeerPort), QString::number(second ? toMaster.port() : toSecond.port()));
        env.insert(QString::fromLatin1(kStopFile), stopPath);
        env.insert(QString::fromLatin1(kPrefsFile),
                   journalDir.filePath(second ? QStringLiteral("second-prefs.ini") : QStringLiteral("first-prefs.ini")));
        env.insert(QString::fromLatin1(kPrinterAddress), printer.address());
        env.insert(QString::fromLatin1(kUrl), backOffice.baseUrl());
        env.insert(QString::fromLatin1(kTerminal), terminal.baseUrl() + QStringLiteral("/pos"));
        env.insert(QString::fromLatin1(kDisplay), QStringLiteral("127.0.0.1:%1").arg(display.port()));
        env.insert(QString::fromLatin1(kJournal), second ? secondJournal.path : journalPath);
        env.insert(QString::fromLatin1(kChildSeed), QString::number(seed));
        if (timelineStartMs > 0) {
            env.insert(QString::fromLatin1(kStartMs), QString::number(timelineStartMs));
            env.insert(QString::fromLatin1(kAnchorMs), QString::number(anchorMs));
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A killed till never removes its temporary folders: they go with the journal's.
        QDir(journalDir.path()).mkpath(QStringLiteral("tmp"));
        env.insert(QStringLiteral("TMPDIR"), journalDir.filePath(QStringLiteral("tmp")));
        if (!verbose)  // thousands of actions: the till's debug lines only when asked for
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(verbose ? QProcess::ForwardedChannels : QProcess::ForwardedErrorChannel);
        // The till's own test output (a failed check says where) is kept beside its journal, so
        // a till that ends with a failure can say which.
        if (!verbose) {
            const QString output = outputFile(second);
            outputStart[second ? 1 : 0] = QFileInfo(output).size();
            process->setStandardOutputFile(output, QIODevice::Append);
        }
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=SoakTill.DISABLED_RunsItsShare"),
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        if (!process->waitForStarted())
            return nullptr;
        return process;
    }

    // Waits for a till to end (the peers answer on this thread's events meanwhile; the wait
    // sleeps between them); -9 when it was killed, -2 when it ran past the limit.
    int waitExit(QProcess& process, int realMs = 600'000)
    {
        {
            QEventLoop waiting;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &waiting, &QEventLoop::quit);
            QObject::connect(&process, &QProcess::finished, &waiting, &QEventLoop::quit);
            limit.start(realMs);
            if (process.state() != QProcess::NotRunning)
                waiting.exec();
        }
        if (process.state() != QProcess::NotRunning) {
            // Neither finished nor caught by its own watch: what each of its threads was doing.
            std::cerr << "[soak] a till overran its share; its threads:" << std::endl;
            QProcess::execute(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(process.processId()), QStringLiteral("-batch"),
                                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
            process.kill();
            process.waitForFinished();
            return -2;
        }
        return process.exitStatus() == QProcess::CrashExit ? -9 : process.exitCode();
    }

    // Serves the peers until `done` holds (checked every 20 ms), at most `realMs`.
    bool serveUntil(const std::function<bool()>& done, int realMs = 600'000)
    {
        QDeadlineTimer deadline(realMs);
        while (!done() && !deadline.hasExpired()) {
            QEventLoop waiting;
            QTimer::singleShot(20, &waiting, &QEventLoop::quit);
            waiting.exec();
        }
        return done();
    }

    // A till's journal, its whole lines so far. Read on from where the last call stopped: the
    // journal of a long run is megabytes, asked for at every upload with a payment.
    struct JournalReader {
        QString path;
        qint64 read = 0;
        QByteArray tail;
        QList<QByteArray> rows;
        QList<QByteArray> lines()
        {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.seek(read)) {
                const QByteArray more = f.readAll();
                read += more.size();
                tail += more;
                if (const qsizetype end = tail.lastIndexOf('\n'); end >= 0) {
                    rows += tail.left(end).split('\n');
                    tail.remove(0, end + 1);
                }
            }
            return rows;
        }
        int lastBegun()
        {
            int last = -1;
            for (const QByteArray& l : lines())
                if (l.startsWith("begin "))
                    last = std::max(last, l.mid(6).toInt());
            return last;
        }
    };
    JournalReader firstJournal;
    QList<QByteArray> journalLines() { return firstJournal.lines(); }
    JournalReader secondJournal;
    QTemporaryDir secondDatabase;
    QString stopPath;
    qint64 outputStart[2] = {0, 0};  // where each till's last run began writing its output
    quint16 masterPort = 0;
    quint16 secondPort = 0;
    test::TcpProxy toMaster;  // the LAN as the second till reaches the first
    test::TcpProxy toSecond;  // and the other way
    std::unique_ptr<QProcess> second;

    // The last operation the journal shows begun, -1 for none.
    int lastBegun() { return lastWith("begin "); }
    // The highest operation of the journal's lines "<prefix><operation>", -1 for none.
    int lastWith(const QByteArray& prefix)
    {
        int last = -1;
        for (const QByteArray& l : journalLines())
            if (l.startsWith(prefix))
                last = std::max(last, l.mid(prefix.size()).toInt());
        return last;
    }

    unsigned seed = static_cast<unsigned>(qEnvironmentVariableIsSet("TABRUNE_SOAK_SEED")
                                              ? qEnvironmentVariableIntValue("TABRUNE_SOAK_SEED")
                                              : 1);
    int operations = qEnvironmentVariableIsSet("TABRUNE_SOAK_OPERATIONS")
                         ? qEnvironmentVariableIntValue("TABRUNE_SOAK_OPERATIONS")
                         : 150;
    bool verbose = qEnvironmentVariableIsSet("TABRUNE_SOAK_VERBOSE");
    test::TcpSink printer;
    test::ScriptedHttpServer display;   // the kitchen display
    bool displayDown = false;           // its connections dropped
    QByteArray displayShown;            // the bodies it took while up
    test::ScriptedHttpServer terminal;  // the card terminal
    std::unique_ptr<back_office::BackOfficeServer> office;  // the local back office behind the stand-in
    std::map<QString, qint64> purchases;  // the terminal's: transaction reference → cents asked
    std::map<QString, qint64> approvals;  // those it approved
    QTemporaryDir journalDir;
    QString journalPath;
    std::map<std::string, Json> kept;
    std::map<std::string, int> uploads;
    // The answers to order uploads lost after the back office stored the order, drawn apart
    // from the schedule (a seed replays the same stretches with or without them).
    std::mt19937 answerRng{seed * 2'654'435'761u + 17u};
    bool losingAnswers = false;
    int lostAnswers = 0;
    // Each stretch of the first till: its operations and the back office's fault meanwhile.
    struct Stretch {
        int from = 0;
        int to = 0;
        BackOfficeFault fault = BackOfficeFault::none;
        bool lostAnswer = false;  // an upload's answer lost meanwhile (the till's link counts the failure)
    };
    std::vector<Stretch> stretches;
    BackOfficeFault backOfficeFault = BackOfficeFault::none;
    std::unique_ptr<QProcess> child;
    bool killInPaymentArmed = false;
    bool killInKitchenArmed = false;
    bool killInSwitchArmed = false;
    int killOp = -1;
    QStringList killPoints;
};

TEST_F(Soak, ATradingDayUnderFaultsLosesNothingAndDoublesNothing)
{
    const std::string replay = "replay: scripts/soak " + std::to_string(seed) + " " + std::to_string(operations);
    std::mt19937 rng(seed);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    int faults = 0;
    int runs = 0;
    int kills = 0;
    int next = 0;
    int secondNext = 0;  // the second till's operations are numbered on their own
    int secondRuns = 0;
    int secondKills = 0;
    int lanCuts = 0;
    QStringList childFailures;
    if (resuming())
        next = operations;
    while (next < operations) {
        const int to = std::min(operations, next + 4 + static_cast<int>(rng() % 20));
        const int roll = static_cast<int>(rng() % 100);
        backOfficeFault = roll < 55 ? BackOfficeFault::none
                          : roll < 70 ? BackOfficeFault::error500
                          : roll < 85 ? BackOfficeFault::dropped
                                      : BackOfficeFault::hanging;
        faults += backOfficeFault != BackOfficeFault::none;
        const int printerRoll = static_cast<int>(rng() % 100);
        const PrinterFault printerFault = printerRoll < 65 ? PrinterFault::none
                                          : printerRoll < 82 ? PrinterFault::refusing
                                                             : PrinterFault::cutHalfWay;
        faults += printerFault != PrinterFault::none;
        // The kitchen display unreachable: its connections refused.
        displayDown = static_cast<int>(rng() % 100) < 20;
        faults += displayDown;
        if (printerFault == PrinterFault::refusing) {
            printer.close();
        } else {
            ASSERT_TRUE(printer.relisten());
            printer.setMode(printerFault == PrinterFault::cutHalfWay ? test::TcpSink::Mode::CutAfterFirstRead
                                                                     : test::TcpSink::Mode::Keep);
        }
        std::vector<std::pair<QString, QString>> env{{QString::fromLatin1(kFrom), QString::number(next)},
                                                     {QString::fromLatin1(kTo), QString::number(to)}};
        stretches.push_back({next, to, backOfficeFault});
        losingAnswers = backOfficeFault == BackOfficeFault::none;
        killOp = -1;
        killInPaymentArmed = killInKitchenArmed = killInSwitchArmed = false;
        if (chance(60)) {
            killOp = next + static_cast<int>(rng() % (to - next));
            static const char* kPoints[] = {"between", "save", "tender", "kitchen", "payment", "switch"};
            const QString point = QString::fromLatin1(kPoints[rng() % std::size(kPoints)]);
            if (point == QLatin1String("kitchen"))
                killInKitchenArmed = true;
            else if (point == QLatin1String("payment"))
                killInPaymentArmed = true;
            else if (point == QLatin1String("switch"))
                killInSwitchArmed = true;
            else
                env.push_back({QString::fromLatin1(kKillAt), point});
            env.push_back({QString::fromLatin1(kKillOp), QString::number(killOp + 1)});
        }
        // The second till's share of the stretch (one or two operations), now and then killed,
        // and the LAN between the tills now and then cut for a while.
        const int secondTo = secondNext + 1 + static_cast<int>(rng() % 3 == 0);
        QFile::remove(stopPath);
        newTimeline();
        second = launch(true, {{QString::fromLatin1(kFrom), QString::number(secondNext)},
                               {QString::fromLatin1(kTo), QString::number(secondTo)}});
        ++secondRuns;
        QObject guard;  // the stretch's timers go with it
        bool secondKilled = false;
        if (chance(25)) {
            QTimer::singleShot(200 + static_cast<int>(rng() % 6000), &guard, [this, &secondKilled] {
                if (second && second->state() == QProcess::Running) {
                    ::kill(static_cast<pid_t>(second->processId()), SIGKILL);
                    secondKilled = true;
                }
            });
        }
        if (chance(25)) {
            const int cutAt = static_cast<int>(rng() % 4000);
            const int restoreAt = cutAt + 500 + static_cast<int>(rng() % 5000);
            QTimer::singleShot(cutAt, &guard, [this, &lanCuts, &faults] {
                toMaster.cut();
                toSecond.cut();
                ++lanCuts;
                ++faults;
            });
            QTimer::singleShot(restoreAt, &guard, [this] {
                toMaster.restore();
                toSecond.restore();
            });
        }
        if (verbose)
            std::cout << "[soak] operations " << next << ".." << to << " back office " << nameOf(backOfficeFault)
                      << ", printer " << static_cast<int>(printerFault) << ", kill at " << killOp << std::endl;
        const int exit = runTill(env);
        ++runs;
        // The first till's stretch ended: the second one ends its own.
        QFile(stopPath).open(QIODevice::WriteOnly);
        const int secondExit = second ? waitExit(*second, 180'000) : -1;
        ASSERT_TRUE(toMaster.restore() && toSecond.restore());
        // A till that died of a fault of its own is no kill of the soak's, whatever it was doing.
        if (const QString crashed = crashOf(false) + crashOf(true); !crashed.isEmpty()) {
            childFailures << crashed + QStringLiteral(" (operations %1..%2)").arg(next).arg(to);
            break;
        }
        if (secondExit == -9 && secondKilled) {
            secondNext = std::max(secondNext, secondJournal.lastBegun() + 1);
            ++secondKills;
        } else if (secondExit == 0) {
            secondNext = secondTo;
        } else {
            childFailures << QStringLiteral("the second till's operations %1..%2 ended with %3").arg(secondNext).arg(secondTo).arg(secondExit) +
                                 failuresOf(true);
            break;
        }
        if (exit == -9) {
            // Killed: the staff start again with the action after the one cut off.
            next = std::max(next, lastBegun() + 1);
            // A kill the till did to itself says where in the journal.
            if (killPoints.size() < kills + 1) {
                QString where = QStringLiteral("?");
                for (const QByteArray& l : journalLines())
                    if (l.startsWith("killed "))
                        where = QString::fromUtf8(l.split(' ').value(2));
                killPoints << where;
            }
            ++kills;
        } else if (exit == 0) {
            next = to;
        } else {
            childFailures << QStringLiteral("operations %1..%2 ended with %3").arg(next).arg(to).arg(exit) + failuresOf(false);
            break;
        }
    }
    // The faults stop; the till drains its queues.
    backOfficeFault = BackOfficeFault::none;
    losingAnswers = false;
    killInPaymentArmed = killInKitchenArmed = killInSwitchArmed = false;
    ASSERT_TRUE(printer.relisten());
    printer.setMode(test::TcpSink::Mode::Keep);
    displayDown = false;
    ASSERT_TRUE(toMaster.restore() && toSecond.restore());
    // Both tills drain side by side; once both have, each says which orders it holds open.
    QFile::remove(stopPath);
    const QString masterOpen = journalDir.filePath(QStringLiteral("open-master.txt"));
    const QString secondOpen = journalDir.filePath(QStringLiteral("open-second.txt"));
    newTimeline(3'600'000);
    child = launch(false, {{QString::fromLatin1(kDrain), QStringLiteral("1")}, {QString::fromLatin1(kOpenOrdersFile), masterOpen}});
    second = launch(true, {{QString::fromLatin1(kDrain), QStringLiteral("1")}, {QString::fromLatin1(kOpenOrdersFile), secondOpen}});
    ASSERT_TRUE(child && second);
    auto ended = [](const std::unique_ptr<QProcess>& p) { return p->state() == QProcess::NotRunning; };
    // Each till's drain ends itself when it stops getting on (above): the wait here only bounds
    // two drains that each keep moving.
    const bool bothDrained = serveUntil(
        [&] {
            return (QFile::exists(masterOpen + QStringLiteral(".drained")) || ended(child)) &&
                   (QFile::exists(secondOpen + QStringLiteral(".drained")) || ended(second));
        },
        3'600'000);
    QFile(stopPath + QStringLiteral(".go")).open(QIODevice::WriteOnly);
    serveUntil([&] { return (QFile::exists(masterOpen) || ended(child)) && (QFile::exists(secondOpen) || ended(second)); });
    QFile(stopPath).open(QIODevice::WriteOnly);
    const int drained = waitExit(*child);
    const int secondDrained = waitExit(*second);
    for (bool secondTill : {false, true})
        if (const QString crashed = crashOf(secondTill); !crashed.isEmpty())
            childFailures << crashed + QStringLiteral(" (the drain)");
    EXPECT_TRUE(bothDrained) << replay;
    EXPECT_EQ(drained, 0) << failuresOf(false).toStdString() << replay;
    EXPECT_EQ(secondDrained, 0) << failuresOf(true).toStdString() << replay;
    EXPECT_TRUE(childFailures.isEmpty()) << childFailures.join('\n').toStdString() << "\n" << replay;
    if (resuming())
        return;  // what the run told its staff is not known here

    // What the staff were told.
    std::map<std::string, std::map<std::string, std::pair<QString, qint64>>> savedLines;  // order → line → marker, cents
    std::set<std::string> savedOrders;
    struct Tender {
        std::string order;
        std::string type;
        qint64 cents;
        std::string reference;
    };
    std::vector<Tender> tenders;
    std::set<std::pair<std::string, std::string>> voided;  // order, line: voided by staff or moved away
    std::set<QString> voidedByStaff;                        // markers of the lines staff voided
    std::map<QString, int> moves;                           // marker → times its line moved
    int switches = 0;
    int moved = 0;
    struct Saving {
        std::string order;
        std::string local;
        QString marker;
    };
    std::vector<Saving> saving;  // lines whose "Save" began (a kill may have cut it)
    struct Refusal {
        int op = 0;
        std::string order;
        QByteArray kind;  // "card" or "cash"
        QString detail;
    };
    std::vector<Refusal> refusals;
    std::map<std::pair<std::string, std::string>, int> attempts;  // order, type → tenders begun
    std::map<std::pair<std::string, std::string>, int> refusedTenders;
    std::map<std::string, int> firstCardAttempt;  // order → op of its first card tender begun
    for (const QByteArray& raw : journalLines()) {
        const QList<QByteArray> w = raw.split(' ');
        if (w.first() == "saving" && w.size() == 5)
            saving.push_back({w[1].toStdString(), w[2].toStdString(), QString::fromUtf8(w[3])});
        else if (w.first() == "paying" && w.size() == 4) {
            ++attempts[{w[2].toStdString(), w[3].toStdString()}];
            if (w[3] == "Card")
                firstCardAttempt.emplace(w[2].toStdString(), w[1].toInt());
        } else if (w.first() == "refused" && w.size() >= 4 && (w[2] == "card" || w[2] == "cash")) {
            refusals.push_back({w[1].toInt(), w[3].toStdString(), w[2], QString::fromUtf8(raw.mid(raw.indexOf(w[3]) + w[3].size()).trimmed())});
            ++refusedTenders[{w[3].toStdString(), w[2] == "card" ? std::string("Card") : std::string("Cash")}];
        } else if (w.first() == "line" && w.size() == 5)
            savedLines[w[1].toStdString()][w[2].toStdString()] = {QString::fromUtf8(w[3]), w[4].toLongLong()};
        else if (w.first() == "void" && w.size() == 3) {
            auto& lines = savedLines[w[1].toStdString()];
            voided.insert({w[1].toStdString(), w[2].toStdString()});
            if (const auto told = lines.find(w[2].toStdString()); told != lines.end())
                voidedByStaff.insert(told->second.first);
        } else if (w.first() == "moved" && w.size() == 5) {
            // The line stays in its order as a void and is in the target under its new local id.
            const std::string from = w[1].toStdString();
            voided.insert({from, w[2].toStdString()});
            const auto told = savedLines[from].find(w[2].toStdString());
            if (told != savedLines[from].end() && !w[4].isEmpty()) {
                const auto markerAndCents = told->second;
                savedLines[w[3].toStdString()][w[4].toStdString()] = markerAndCents;
                savedOrders.insert(w[3].toStdString());
                ++moves[markerAndCents.first];
                ++moved;
            }
        } else if (w.first() == "switched" && w.size() == 3)
            ++switches;
        else if (w.first() == "saved" && w.size() == 2)
            savedOrders.insert(w[1].toStdString());
        else if (w.first() == "tender" && w.size() == 5)
            tenders.push_back({w[1].toStdString(), w[2].toStdString(), w[3].toLongLong(), w[4].toStdString()});
        else if (w.first() == "hang")
            ADD_FAILURE() << "the till hung" << (w.size() > 1 ? " (" + w.mid(1).join(' ').toStdString() + ")" : std::string()) << "\n"
                          << replay;
    }

    int lost = 0;
    int duplicated = 0;
    QStringList problems;
    auto problem = [&](const QString& what, int* counter) {
        if (counter)
            ++*counter;
        if (problems.size() < 40)
            problems << what;
    };

    // From here on the orders are the back office's own stored rows, not the bodies the tills
    // sent: each order a till was answered for is stored, once under its local id.
    {
        const auto stored = QCoro::waitFor(office->store().allOrders());
        if (!stored) {
            problem(QStringLiteral("the back office's orders could not be read: %1").arg(stored.error().message), nullptr);
        } else {
            std::map<std::string, Json> rowsThere;
            std::map<std::string, int> copies;
            for (const Json& o : *stored) {
                const std::string local = jsonText(o, "localOrderId");
                rowsThere[local] = o;
                ++copies[local];
            }
            for (const auto& [id, n] : copies)
                if (n > 1)
                    problem(QStringLiteral("order %1 stored %2 times at the back office").arg(QString::fromStdString(id)).arg(n),
                            &duplicated);
            for (const auto& [id, body] : kept)
                if (!rowsThere.count(id))
                    problem(QStringLiteral("order %1 answered as stored, not among the back office's rows").arg(QString::fromStdString(id)),
                            &lost);
            kept = std::move(rowsThere);
        }
    }
    // The second till's tenders are checked with the first's.
    for (const QByteArray& raw : secondJournal.lines()) {
        const QList<QByteArray> w = raw.split(' ');
        if (w.first() == "tender" && w.size() == 5)
            tenders.push_back({w[1].toStdString(), w[2].toStdString(), w[3].toLongLong(), w[4].toStdString()});
        else if (w.first() == "paying" && w.size() == 4)
            ++attempts[{w[2].toStdString(), w[3].toStdString()}];
        else if (w.first() == "refused" && w.size() >= 4 && w[2] == "cash")
            ++refusedTenders[{w[3].toStdString(), std::string("Cash")}];
    }

    // Every order the staff were told was saved is at the back office once, with the lines they
    // were told of, and (while the till still holds it) the lines and total the till holds.
    for (const std::string& id : savedOrders) {
        const auto found = kept.find(id);
        if (found == kept.end()) {
            problem(QStringLiteral("order %1 saved but never at the back office").arg(QString::fromStdString(id)), &lost);
            continue;
        }
        const Json& body = found->second;
        std::map<std::string, int> linesThere;
        std::set<std::string> voidsThere;
        for (const Json& l : jsonList(body, "itemRequestList"))
            if (jsonText(l, "deleteFlag") != "true")
                ++linesThere[jsonText(l, "localItemId")];
            else
                voidsThere.insert(jsonText(l, "localItemId"));
        for (const auto& [local, markerAndCents] : savedLines[id]) {
            const int n = linesThere.count(local) ? linesThere[local] : 0;
            if (voided.count({id, local})) {
                if (n > 0)
                    problem(QStringLiteral("line %1 of %2 voided at the till, live at the back office")
                                .arg(QString::fromStdString(local), QString::fromStdString(id)),
                            &duplicated);
                else if (!voidsThere.count(local))
                    problem(QStringLiteral("the void of line %1 of %2 never reached the back office")
                                .arg(QString::fromStdString(local), QString::fromStdString(id)),
                            &lost);
                continue;
            }
            // A void staff began before a kill cut its "Save" short: the till keeps it, and the back
            // office must have it as the till holds it.
            if (n == 0 && voidsThere.count(local) &&
                scalar("SELECT COUNT(*) FROM OrderItemTable WHERE localItemId = ? AND IFNULL(deleteFlag, '') <> 'true'",
                       {QString::fromStdString(local)})
                        .toInt() == 0)
                continue;
            if (n == 0) {
                // Where the till has it, for the replay.
                QString atTill = QStringLiteral("not at the till");
                for (const DbRow& row : rows("SELECT orderId, IFNULL(deleteFlag, '') AS voided, IFNULL(itemSequenceNo, 0) AS seq "
                                             "FROM OrderItemTable WHERE localItemId = ?",
                                             {QString::fromStdString(local)}))
                    atTill = QStringLiteral("at the till in %1, voided '%2', acknowledged %3")
                                 .arg(row.value("orderId").toString(), row.value("voided").toString(), row.value("seq").toString());
                problem(QStringLiteral("line %1 of %2 missing at the back office (%3; %4 uploads of the order)")
                            .arg(QString::fromStdString(local), QString::fromStdString(id), atTill)
                            .arg(uploads[id]),
                        &lost);
            }
            else if (n > 1)
                problem(QStringLiteral("line %1 of %2 %3 times at the back office")
                            .arg(QString::fromStdString(local), QString::fromStdString(id))
                            .arg(n),
                        &duplicated);
        }
        const QString qid = QString::fromStdString(id);
        if (scalar("SELECT COUNT(*) FROM OrderTable WHERE orderId = ?", {qid}).toInt() == 1) {
            // The placed lines: one a kill caught in the cart before its "Save" was never sent, and
            // stays in the cart for staff to send or take off.
            const qint64 tillLines =
                scalar("SELECT COUNT(*) FROM OrderItemTable WHERE orderId = ? AND IFNULL(deleteFlag, 'false') <> 'true' "
                       "AND IFNULL(punchAt, '') NOT IN ('', '0')",
                       {qid})
                    .toInt();
            qint64 thereLines = 0;
            for (const auto& [local, n] : linesThere)
                thereLines += n;
            if (tillLines != thereLines)
                problem(QStringLiteral("order %1: the till holds %2 lines, the back office %3").arg(qid).arg(tillLines).arg(thereLines),
                        &lost);
            const QString tillTable = scalar("SELECT IFNULL(tableUuid, '') FROM OrderTable WHERE orderId = ?", {qid}).toString();
            if (tillTable != QString::fromStdString(jsonText(body, "tableId")))
                problem(QStringLiteral("order %1 is at %2 on the till, at %3 at the back office")
                            .arg(qid, tillTable, QString::fromStdString(jsonText(body, "tableId"))),
                        &lost);
        } else if (jsonText(body, "orderStatus") != "Delivered") {
            problem(QStringLiteral("order %1 left the till without being settled").arg(qid), &lost);
        }
    }

    // Every tender the staff were told of is there once; settled orders' tenders add up to their
    // totals; no card reference twice.
    std::map<std::string, int> references;
    int tendersThere = 0;
    for (const auto& [id, body] : kept) {
        qint64 sum = 0;
        std::map<std::string, int> byType;
        for (const Json& s : jsonList(body, "orderBillSettlementList")) {
            sum += jsonWhole(s, "amount");
            ++byType[jsonText(s, "settlementType")];
            ++tendersThere;
            const std::string ref = jsonText(s, "paymentTransactionId");
            if (!ref.empty() && ++references[ref] == 2)
                problem(QStringLiteral("card %1 charged twice").arg(QString::fromStdString(ref)), &duplicated);
        }
        std::map<std::string, int> told;
        for (const Tender& t : tenders)
            if (t.order == id)
                ++told[t.type];
        // Exactly the tenders told, and at most those whose outcome a kill kept from the staff
        // (begun, neither told nor refused) besides.
        for (const std::string& type : {std::string("Cash"), std::string("Card")}) {
            const int n = told[type];
            const int unknown = std::max(0, attempts[{id, type}] - n - refusedTenders[{id, type}]);
            if (byType[type] < n)
                problem(QStringLiteral("order %1: %2 %3 tenders told, %4 at the back office")
                            .arg(QString::fromStdString(id), QString::fromStdString(type))
                            .arg(n)
                            .arg(byType[type]),
                        &lost);
            else if (byType[type] > n + unknown)
                problem(QStringLiteral("order %1: %2 %3 tenders at the back office, %4 told and %5 cut short")
                            .arg(QString::fromStdString(id), QString::fromStdString(type))
                            .arg(byType[type])
                            .arg(n)
                            .arg(unknown),
                        &duplicated);
        }
        const qint64 total = jsonWhole(body, "orderTotal");
        // The total the back office keeps is that of the order's live lines (the soak gives no
        // discount, tip or surcharge).
        qint64 linesTotal = 0;
        for (const Json& l : jsonList(body, "itemRequestList"))
            if (jsonText(l, "deleteFlag") != "true")
                linesTotal += jsonWhole(l, "itemTotalPrice");
        if (total != linesTotal)
            problem(QStringLiteral("order %1: its total at the back office is %2, its live lines come to %3")
                        .arg(QString::fromStdString(id))
                        .arg(total)
                        .arg(linesTotal),
                    nullptr);
        if (sum > total)
            problem(QStringLiteral("order %1 paid %2 of %3").arg(QString::fromStdString(id)).arg(sum).arg(total), &duplicated);
        if (jsonText(body, "orderStatus") == "Delivered" && sum != total)
            problem(QStringLiteral("order %1 settled with %2 of %3").arg(QString::fromStdString(id)).arg(sum).arg(total), &lost);
    }
    // Every card the terminal approved is a tender at the back office, under the transaction id
    // the till reserved for it.
    for (const auto& [ref, cents] : approvals) {
        if (references.count(ref.toStdString()))
            continue;
        // The recovery found the order paid by other means once it learnt of the approval.
        if (scalar("SELECT COUNT(*) FROM PaymentTransactionLogs WHERE TxnId = ? AND RecoveryFailureReason = ?",
                   {ref, QString::fromLatin1(cardrecovery::PaymentRecoveryService::kPossibleDoubleCharge)})
                .toInt() > 0)
            problem(QStringLiteral("card %1 approved for %2 cents after its order was paid otherwise (flagged to staff)").arg(ref).arg(cents),
                    &duplicated);
        else
            problem(QStringLiteral("card %1 approved at the terminal for %2 cents, no tender at the back office").arg(ref).arg(cents),
                    &lost);
    }
    for (const Tender& t : tenders)
        if (!kept.count(t.order))
            problem(QStringLiteral("tender on %1 never reached the back office").arg(QString::fromStdString(t.order)), &lost);

    // Every line sent to the kitchen reached the printer on a whole ticket; a second unmarked
    // copy only after a copy whose outcome the till could not know (a dropped connection).
    const QList<QByteArray> connections = printer.connections();
    if (qEnvironmentVariableIsSet("TABRUNE_SOAK_DATABASES")) {  // both tills' databases, for a look by eye
        const QDir to(qEnvironmentVariable("TABRUNE_SOAK_DATABASES"));
        to.mkpath(QStringLiteral("."));
        QFile bodies(to.filePath(QStringLiteral("back-office-orders.json")));  // the orders as the back office kept them
        if (bodies.open(QIODevice::WriteOnly))
            for (const auto& [id, body] : kept)
                bodies.write(QByteArray::fromStdString(body.dump()) + '\n');
        for (const auto& [from, name] : {std::pair{dataTestDatabaseFolder(), QStringLiteral("first")},
                                         std::pair{secondDatabase.path(), QStringLiteral("second")}})
            for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
                QFile::copy(f.filePath(), to.filePath(name + QLatin1Char('-') + f.fileName()));
        // The back office's own file and both tills' journals.
        for (const QString& name : {QStringLiteral("back-office.db"), QStringLiteral("back-office.db-wal"), QStringLiteral("back-office.db-shm"),
                                    QStringLiteral("journal.txt"), QStringLiteral("second-journal.txt"),
                                    QStringLiteral("first-prefs.ini"), QStringLiteral("second-prefs.ini")})
            QFile::copy(journalDir.filePath(name), to.filePath(name));
    }
    if (qEnvironmentVariableIsSet("TABRUNE_SOAK_JOURNAL"))  // what the staff were told, for a look by eye
        QFile::copy(journalPath, qEnvironmentVariable("TABRUNE_SOAK_JOURNAL"));
    if (qEnvironmentVariableIsSet("TABRUNE_SOAK_PAPER")) {  // what the printer received, for a look by eye
        QFile paper(qEnvironmentVariable("TABRUNE_SOAK_PAPER"));
        if (paper.open(QIODevice::WriteOnly))
            for (const QByteArray& c : connections)
                paper.write(c + "\n=== end of connection ===\n");
    }
    const QList<int> cut = printer.cutConnections();
    std::map<QString, int> printedPlain;
    std::set<QString> printedAny;
    std::set<QString> uncertain;
    std::set<QString> partial;
    std::set<QString> printedVoid;  // struck out on a whole ticket ("DELETED: ")
    std::map<QString, QStringList> plainCopies;  // marker → where each unmarked copy printed
    for (int i = 0; i < connections.size(); ++i) {
        const bool wasCut = cut.contains(i);
        for (const auto& [ticket, whole] : ticketsOf(connections[i])) {
            const QString paper = QString::fromLatin1(ticket);
            if (paper.contains(QLatin1String("TOTAL")))
                continue;  // a bill: it lists the lines too
            const bool reprint = paper.contains(QLatin1String("DUPLICATE"));
            static const QRegularExpression markers(kKitchenMarker);
            for (auto it = markers.globalMatch(paper); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const QString m = match.captured(0);
                if (paper.left(match.capturedStart()).endsWith(QLatin1String("DELETED: "))) {
                    if (whole)
                        printedVoid.insert(m);
                    continue;
                }
                if (whole)
                    printedAny.insert(m);
                else
                    partial.insert(m);
                if (wasCut)
                    uncertain.insert(m);
                if (whole && !reprint) {
                    ++printedPlain[m];
                    QString head;  // the ticket's printable text, enough to tell its kind and header
                    for (QChar ch : paper)
                        head += ch.isPrint() ? ch : QLatin1Char(' ');
                    plainCopies[m] << QStringLiteral("connection %1: %2").arg(i).arg(head.simplified().left(160));
                }
            }
        }
    }
    // Each line once, under the order it was saved on (a moved line prints again for its new
    // order, unmarked).
    std::map<QString, std::string> kitchenMarkers;  // marker → order
    for (const std::string& id : savedOrders)
        for (const auto& [local, markerAndCents] : savedLines[id])
            kitchenMarkers.emplace(markerAndCents.first, id);
    const int kitchenLines = static_cast<int>(kitchenMarkers.size());
    // A move whose journal line a kill cut short (the parent kills a till as a moved line's ticket
    // reaches the printer) still moved the line: it stands in each order it was in, as a void in
    // those it left, at the back office or in the till. Each line a marker names beyond its
    // first is a move.
    std::map<QString, std::set<std::pair<std::string, std::string>>> linesOfMarker;  // marker → (order, line)
    auto noteLine = [&](const std::string& order, const std::string& line, const QString& title) {
        if (const QString m = markerOfTitle(title); !m.isEmpty())
            linesOfMarker[m].insert({order, line});
    };
    for (const auto& [id, body] : kept)
        for (const Json& line : jsonList(body, "itemRequestList"))
            noteLine(id, jsonText(line, "localItemId"), QString::fromStdString(jsonText(line, "title")));
    for (const DbRow& row : rows("SELECT orderId, localItemId, itemTitle FROM OrderItemTable"))
        noteLine(row.value("orderId").toString().toStdString(), row.value("localItemId").toString().toStdString(),
                 row.value("itemTitle").toString());
    auto movesOf = [&](const QString& m) {
        const int told = moves.count(m) ? moves.at(m) : 0;
        const auto held = linesOfMarker.find(m);
        return std::max(told, held == linesOfMarker.end() ? 0 : static_cast<int>(held->second.size()) - 1);
    };
    for (const QString& m : voidedByStaff)
        if (!printedVoid.count(m))
            problem(QStringLiteral("the void of kitchen line %1 never printed on a whole ticket").arg(m), &lost);
    // Either till's database, read for the checks.
    DatabaseHelper secondTillDatabase(QDir(secondDatabase.path()).filePath(DatabaseHelper::fileName()));
    auto tillRows = [&](DatabaseHelper& db, const char* sql, const DbArgs& args) {
        auto read = QCoro::waitFor(db.rawQuery(QString::fromLatin1(sql), args));
        if (!read)
            problem(QStringLiteral("a till's database could not be read: %1").arg(read.error().message), nullptr);
        return read ? *read : DbRows{};
    };
    // The kitchen jobs a till's print log holds for an order, for a problem's text.
    auto kitchenJobsOf = [&](DatabaseHelper& db, const std::string& id) {
        QStringList jobs;
        for (const DbRow& row : tillRows(db,
                                         "SELECT Status, IFNULL(ErrorCode, '') AS code, IFNULL(ErrorMessage, '') AS why, "
                                         "CopiesPrinted, IFNULL(ActionType, '') AS action, IFNULL(Remarks, '') AS remarks, "
                                         "CreatedAt FROM PrintJobs WHERE OrderId = ? AND PrintType = 'KOT' ORDER BY rowid",
                                         {QString::fromStdString(id)}))
            jobs << QStringList{row.value("Status").toString() + QLatin1Char('/') + row.value("CopiesPrinted").toString(),
                                row.value("action").toString(), row.value("code").toString(), row.value("why").toString(),
                                row.value("remarks").toString(), row.value("CreatedAt").toString()}
                        .join(QLatin1Char(' '))
                        .simplified();
        return jobs.join(QStringLiteral(", "));
    };
    for (const auto& [m, id] : kitchenMarkers) {
        {
            if (!printedAny.count(m)) {
                const QString jobs = kitchenJobsOf(DatabaseHelper::instance(), id);
                problem(QStringLiteral("kitchen line %1 of %2 never printed on a whole ticket (%3; its order's kitchen jobs: %4)")
                            .arg(m, QString::fromStdString(id),
                                 partial.count(m) ? QStringLiteral("part of a ticket arrived")
                                 : uncertain.count(m) ? QStringLiteral("on a dropped connection")
                                                      : QStringLiteral("nothing arrived"),
                                 jobs),
                        &lost);
            }
            else if (printedPlain[m] > 1 + movesOf(m) && !uncertain.count(m))
                problem(QStringLiteral("kitchen line %1 of %2 printed %3 times unmarked (%4; its order's kitchen jobs: %5; on the "
                                       "second till: %6)")
                            .arg(m, QString::fromStdString(id))
                            .arg(printedPlain[m])
                            .arg(plainCopies[m].join(QStringLiteral("; ")), kitchenJobsOf(DatabaseHelper::instance(), id),
                                 kitchenJobsOf(secondTillDatabase, id)),
                        &duplicated);
        }
    }
    // A line whose "Save" a kill cut short is the kitchen's once the till holds it as placed or
    // the back office has it live: the till's next start sends it.
    int saveCut = 0;
    for (const Saving& l : saving) {
        if (kitchenMarkers.count(l.marker))
            continue;  // told: checked above
        bool liveThere = false;
        if (const auto there = kept.find(l.order); there != kept.end())
            for (const Json& line : jsonList(there->second, "itemRequestList"))
                liveThere = liveThere || (jsonText(line, "localItemId") == l.local && jsonText(line, "deleteFlag") != "true");
        const bool placedHere =
            scalar("SELECT COUNT(*) FROM OrderItemTable WHERE localItemId = ? AND IFNULL(deleteFlag, '') <> 'true' "
                   "AND IFNULL(punchAt, '') NOT IN ('', '0')",
                   {QString::fromStdString(l.local)})
                .toInt() > 0;
        if (!liveThere && !placedHere)
            continue;
        ++saveCut;
        if (!printedAny.count(l.marker))
            problem(QStringLiteral("kitchen line %1 of %2, its \"Save\" cut by a kill, never printed on a whole ticket (%3)")
                        .arg(l.marker, QString::fromStdString(l.order),
                             liveThere ? QStringLiteral("live at the back office") : QStringLiteral("placed at the till")),
                    &lost);
    }

    // Every refused card start or cash tender is explained by a fault of its moment: a card
    // start needs the back office (a fault in its stretch or the one before, whose failures the
    // till's link may still remember) and waits for a card payment cut short before it (of its
    // order, or one whose outcome this run of the till still follows); a cash tender waits only
    // for a card payment of its order cut short before it.
    auto stretchOf = [&](int op) -> std::optional<std::size_t> {
        for (std::size_t i = stretches.size(); i-- > 0;)
            if (stretches[i].from <= op && op < stretches[i].to)
                return i;
        return std::nullopt;
    };
    auto faultNear = [&](int op) {
        const auto i = stretchOf(op);
        if (!i)
            return false;
        auto faulty = [&](std::size_t k) { return stretches[k].fault != BackOfficeFault::none || stretches[k].lostAnswer; };
        return faulty(*i) || (*i > 0 && faulty(*i - 1));
    };
    auto cardCutBefore = [&](int op) {
        const auto i = stretchOf(op);
        for (const Refusal& r : refusals)
            if (r.op < op && r.kind == "card" && !r.detail.startsWith(QLatin1String("start")) && i && stretchOf(r.op) == i)
                return true;
        return false;
    };
    // A call the back office did not answer within its time-out is refused as it would be in a
    // restaurant; here the tills' clock runs fifty times as fast, and a till catching up after a
    // slow start-up can pass the whole time-out in one step, so such a refusal needs no fault of
    // its own. It is counted apart, so a run full of them shows.
    auto timedOut = [](const Refusal& r) {
        return r.detail.startsWith(QLatin1String("start")) && r.detail.contains(QLatin1String("Request timeout"));
    };
    int cardRefused = 0;
    int cashRefused = 0;
    int refusalsExplained = 0;
    int refusalsTimedOut = 0;
    for (const Refusal& r : refusals) {
        const bool card = r.kind == "card";
        (card ? cardRefused : cashRefused) += 1;
        bool explained = false;
        if (card) {
            explained = faultNear(r.op) || cardCutBefore(r.op) ||
                        (firstCardAttempt.count(r.order) && firstCardAttempt.at(r.order) < r.op);
            if (!explained && timedOut(r)) {
                explained = true;
                ++refusalsTimedOut;
            }
        }
        else if (r.detail == settlement::InterruptedCardCheck::kUnknownMessage ||
                 r.detail == settlement::InterruptedCardCheck::kRecoveredMessage)
            explained = firstCardAttempt.count(r.order) && firstCardAttempt.at(r.order) < r.op;
        if (explained)
            ++refusalsExplained;
        else
            problem(QStringLiteral("operation %1: a %2 %3 on %4 refused with no fault to explain it (%5)")
                        .arg(r.op)
                        .arg(QString::fromLatin1(r.kind), card ? QStringLiteral("payment start") : QStringLiteral("tender"),
                             QString::fromStdString(r.order), r.detail),
                    nullptr);
    }

    // A line a till holds as shown on the kitchen display reached it; those it does not are
    // left with the display send log's reasons. A placed line of an open order (kitchen tickets
    // print by themselves here: it went to the kitchen) reached the display too, once it was back
    // (a send cut by a kill goes out again at the next start). Each till is asked of the orders
    // it took (the first till's "o…", the second's "s…"), in its own database.
    const QByteArray& shown = displayShown;
    struct TillOrders {
        DatabaseHelper* db;
        const char* prefix;  // of the ids of the orders it took
        QString till;        // how a problem names it
    };
    QStringList whyNotOnDisplay;
    for (const TillOrders& t : {TillOrders{&DatabaseHelper::instance(), "o", QString()},
                                TillOrders{&secondTillDatabase, "s", QStringLiteral(" (second till)")}}) {
        int notOnDisplay = 0;
        for (const DbRow& row : tillRows(*t.db,
                                         "SELECT i.itemTitle AS title, IFNULL(i.isKotSend, '') AS sent, "
                                         "IFNULL(o.orderStatus, '') AS status, o.orderId AS orderId FROM OrderItemTable i "
                                         "JOIN OrderTable o ON o.orderId = i.orderId "
                                         "WHERE IFNULL(i.deleteFlag, 'false') <> 'true' AND IFNULL(i.punchAt, '') NOT IN ('', '0') "
                                         "AND substr(o.orderId, 1, 1) = ?",
                                         {QString::fromLatin1(t.prefix)})) {
            const QByteArray m = markerOfTitle(row.value("title").toString()).toUtf8();
            if (row.value("sent").toString() != QLatin1String("true")) {
                ++notOnDisplay;
                if (row.value("status").toString() != QLatin1String("Delivered"))
                    problem(QStringLiteral("kitchen line %1 of %2%3 sent to the kitchen, never taken by the display")
                                .arg(QString::fromUtf8(m), row.value("orderId").toString(), t.till),
                            &lost);
            } else if (!shown.contains(m + ' ')) {
                problem(QStringLiteral("kitchen line %1%2 marked as on the display, never sent there")
                            .arg(QString::fromUtf8(m), t.till),
                        &lost);
            }
        }
        if (notOnDisplay == 0)
            continue;
        QStringList why;
        for (const DbRow& row : tillRows(*t.db,
                                         "SELECT Status AS status, IFNULL(ErrorMessage, '') AS reason, COUNT(*) AS n FROM KdsLogs "
                                         "WHERE Status <> 'SENT' GROUP BY status, reason",
                                         {}))
            why << QStringLiteral("%1 %2 %3").arg(row.value("n").toString(), row.value("status").toString(),
                                                  row.value("reason").toString());
        whyNotOnDisplay << QStringLiteral("%1 kitchen lines%2 not on the display (display sends: %3)")
                               .arg(notOnDisplay)
                               .arg(t.till, why.join(QStringLiteral(", ")));
    }

    // The second till: every order staff were told was saved there is at the back office, with
    // each line they were told of, once.
    std::map<std::string, std::set<std::string>> secondSaved;  // order → lines told
    std::map<std::string, QString> secondMarkers;              // line → its kitchen marker
    std::set<std::string> secondOrders;
    int secondOperations = 0;
    for (const QByteArray& raw : secondJournal.lines()) {
        const QList<QByteArray> w = raw.split(' ');
        if (w.first() == "line" && w.size() == 5) {
            secondSaved[w[1].toStdString()].insert(w[2].toStdString());
            secondMarkers[w[2].toStdString()] = QString::fromUtf8(w[3]);
        }
        else if (w.first() == "saved" && w.size() == 2)
            secondOrders.insert(w[1].toStdString());
        else if (w.first() == "done")
            ++secondOperations;
        else if (w.first() == "hang")
            ADD_FAILURE() << "the second till hung" << (w.size() > 1 ? " (" + w.mid(1).join(' ').toStdString() + ")" : std::string())
                          << "\n" << replay;
    }
    for (const std::string& id : secondOrders) {
        const auto found = kept.find(id);
        if (found == kept.end()) {
            problem(QStringLiteral("order %1 saved on the second till but never at the back office").arg(QString::fromStdString(id)), &lost);
            continue;
        }
        std::map<std::string, int> linesThere;
        for (const Json& l : jsonList(found->second, "itemRequestList"))
            if (jsonText(l, "deleteFlag") != "true")
                ++linesThere[jsonText(l, "localItemId")];
        for (const std::string& local : secondSaved[id]) {
            const int n = linesThere.count(local) ? linesThere[local] : 0;
            if (n != 1)
                problem(QStringLiteral("line %1 of %2 (second till) %3 times at the back office")
                            .arg(QString::fromStdString(local), QString::fromStdString(id))
                            .arg(n),
                        n == 0 ? &lost : &duplicated);
            // Its kitchen ticket, as for the first till's lines.
            const QString m = secondMarkers[local];
            if (!m.isEmpty() && !printedAny.count(m))
                problem(QStringLiteral("kitchen line %1 of %2 (second till) never printed on a whole ticket (%3)")
                            .arg(m, QString::fromStdString(id),
                                 partial.count(m) ? QStringLiteral("part of a ticket arrived")
                                 : uncertain.count(m) ? QStringLiteral("on a dropped connection")
                                                      : QStringLiteral("nothing arrived")),
                        &lost);
            else if (!m.isEmpty() && printedPlain[m] > 1 && !uncertain.count(m))
                problem(QStringLiteral("kitchen line %1 (second till) printed %2 times unmarked").arg(m).arg(printedPlain[m]), &duplicated);
        }
    }

    // Both tills agree on the open orders: the same orders, each with the same placed lines and
    // total; each database is whole.
    auto openOrders = [&](const QString& path, const char* till) {
        std::map<QString, QString> open;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem(QStringLiteral("the %1 till never said which orders it holds open").arg(QLatin1String(till)), nullptr);
            return open;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (lines.value(0) != "integrity ok")
            problem(QStringLiteral("the %1 till's database: %2").arg(QLatin1String(till), QString::fromUtf8(lines.value(0))), nullptr);
        for (const QByteArray& l : lines.mid(1)) {
            const QList<QByteArray> w = l.split(' ');
            if (w.size() != 3)
                continue;
            QStringList items = QString::fromUtf8(w[1]).split(QLatin1Char(','), Qt::SkipEmptyParts);
            items.sort();
            open[QString::fromUtf8(w[0])] = items.join(QLatin1Char(',')) + QStringLiteral(" for ") + QString::fromUtf8(w[2]);
        }
        return open;
    };
    const std::map<QString, QString> openOnMaster = openOrders(masterOpen, "first");
    const std::map<QString, QString> openOnSecond = openOrders(secondOpen, "second");
    int agreed = 0;
    int disagreed = 0;
    for (const auto& [id, what] : openOnMaster) {
        const auto there = openOnSecond.find(id);
        if (there == openOnSecond.end())
            problem(QStringLiteral("order %1 open on the first till (%2), not on the second").arg(id, what), &disagreed);
        else if (there->second != what)
            problem(QStringLiteral("order %1: the first till holds %2, the second %3").arg(id, what, there->second), &disagreed);
        else
            ++agreed;
    }
    for (const auto& [id, what] : openOnSecond)
        if (!openOnMaster.count(id))
            problem(QStringLiteral("order %1 open on the second till (%2), not on the first").arg(id, what), &disagreed);
    lost += disagreed;

    // The database is whole; what is left explains itself.
    EXPECT_EQ(scalar("PRAGMA integrity_check").toString(), "ok") << replay;
    QStringList leftovers;
    for (const DbRow& row : rows("SELECT PrintType, Status, IFNULL(FailureReason, '') AS reason, COUNT(*) AS n FROM PrintJobs "
                                 "WHERE Status <> 'PRINTED' GROUP BY PrintType, Status, reason"))
        leftovers << QStringLiteral("%1 print jobs %2 %3 (%4)")
                         .arg(row.value("n").toString(), row.value("PrintType").toString(), row.value("Status").toString(),
                              row.value("reason").toString());
    for (const DbRow& row : rows("SELECT IFNULL(orderStatus, '') AS status, COUNT(*) AS n FROM OrderTable GROUP BY status"))
        leftovers << QStringLiteral("%1 orders %2 at the till").arg(row.value("n").toString(), row.value("status").toString());
    leftovers << whyNotOnDisplay;
    for (const DbRow& row : rows("SELECT COUNT(*) AS n FROM OrderSyncFailureLogs"))
        leftovers << QStringLiteral("%1 order-sync failures logged").arg(row.value("n").toString());

    // Every day staff closed is at the back office, closed; every day they opened is there;
    // each once.
    std::map<qint64, std::pair<int, bool>> daysThere;  // opening time → copies, closed
    const auto days = QCoro::waitFor(office->store().days(QString()));
    if (!days)
        problem(QStringLiteral("the back office's days could not be read: %1").arg(days.error().message), nullptr);
    else
        for (const Json& day : *days) {
            auto& [copies, closed] = daysThere[jsonWhole(day, "dayOpeningAtTimeStamp")];
            ++copies;
            closed = closed || (day.contains("dayClosing") && day["dayClosing"] == true);
        }
    int daysClosed = 0;
    for (const QByteArray& l : journalLines()) {
        const bool closing = l.startsWith("day closed ");
        if (!closing && !l.startsWith("day opened "))
            continue;
        const qint64 at = l.mid(11).toLongLong();
        const auto there = daysThere.find(at);
        if (closing)
            ++daysClosed;
        if (there == daysThere.end())
            problem(QStringLiteral("the day opened at %1 is not at the back office").arg(at), &lost);
        else if (closing && !there->second.second)
            problem(QStringLiteral("the day opened at %1 was closed at the till, not at the back office").arg(at), &lost);
    }
    for (const auto& [at, day] : daysThere)
        if (day.first > 1)
            problem(QStringLiteral("the day opened at %1 is %2 times at the back office").arg(at).arg(day.first), &duplicated);
    for (const DbRow& row : rows("SELECT Status AS status, FailureReason AS reason FROM PrintJobs WHERE Status IN ('QUEUED', 'PROCESSING')"))
        problem(QStringLiteral("a print job still %1 after the drain").arg(row.value("status").toString()), nullptr);

    std::cout << "[soak] seed " << seed << ": operations " << operations << ", orders " << savedOrders.size() << ", tenders "
              << tenders.size() << " (" << tendersThere << " at the back office), kitchen lines " << kitchenLines
              << ", card approvals " << approvals.size() << ", voids " << voidedByStaff.size() << ", moves " << moved << ", table switches " << switches
              << ", till runs " << runs << ", kills " << kills << " (" << killPoints.join(',').toStdString()
              << "), second till operations " << secondOperations << " in " << secondRuns << " runs, second till kills "
              << secondKills << ", LAN cuts " << lanCuts << ", open orders the tills agree on " << agreed << " (differing "
              << disagreed << "), days closed " << daysClosed << ", answers lost after storing " << lostAnswers
              << ", lines cut from their save " << saveCut << ", refused card starts " << cardRefused << " and cash tenders "
              << cashRefused << " (" << refusalsExplained << " explained, " << refusalsTimedOut
              << " of them card starts timed out with no fault near)"
              << ", faults injected " << faults + lostAnswers << ", lost " << lost << ", duplicated " << duplicated << std::endl;
    std::cout << "[soak] left: " << leftovers.join("; ").toStdString() << std::endl;
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString() << "\n" << replay;
    if (HasFailure())
        std::cout << "[soak] " << replay << std::endl;
}

}  // namespace
