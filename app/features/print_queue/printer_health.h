#pragma once
// Printer health: for every configured printer, whether it answers on the network. A cycle
// opens a plain TCP connection to each printer address (2 s, at most four at a time), counts
// failures in a row with a back-off for printers that stay offline, leaves printers the print
// queue is sending to alone, and counts a printer that printed within the last minute as online
// without probing it. The worker runs a cycle every 60 s and publishes the rows.

#include "core/database/database_helper.h"
#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "domain/entities/print/printer_health.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune::kitchen {

struct HealthProbeResult {
    bool reachable = false;
    qint64 elapsedMs = 0;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    QString toString() const;
};

// The settings of the health cycle.
struct PrinterHealthConfig {
    // The worker's period; the due interval of a printer online or never failed; the window in
    // which a print proves its printer online.
    static constexpr qint64 interval = 60'000;
    static constexpr qint64 probeTimeout = 2'000;  // connect time-out of a probe
    static constexpr int maxConcurrentProbes = 4;
    static constexpr qint64 offlineBackoffBase = 60'000;  // first back-off step of an offline printer
    static constexpr qint64 offlineBackoffMax = 900'000;
    // When a printer with `failures` failures in a row, last checked at `lastChecked`, is due again.
    static qint64 dueAt(qint64 failures, qint64 lastChecked);
};

// One TCP connect; never fails. Failure codes come from Qt's socket error kinds.
struct TcpPrinterHealthProbe {
    static QCoro::Task<HealthProbeResult> probe(QString ip, quint16 port, qint64 timeoutMs);
};

enum class HealthCycleOutcome { noLan, noPrinters, idle, completed };

struct HealthCycleResult {
    HealthCycleOutcome outcome = HealthCycleOutcome::idle;
    int probed = 0, sockets = 0, byPrint = 0, up = 0, down = 0;
    int skippedBusy = 0, skippedBackoff = 0, unroutable = 0, written = 0, pruned = 0;
    qint64 elapsedMs = 0;
    QString toString() const;
};

class PrinterHealthService {
public:
    static constexpr quint16 kPort = 9100;

    explicit PrinterHealthService(DatabaseHelper& helper = DatabaseHelper::instance());
    // Throws when the printer or health tables cannot be read or written.
    QCoro::Task<HealthCycleResult> runOnce(bool force = false);

    // Whether the shop network is there (the platform's connectivity check unless replaced).
    // Without it a cycle checks only the printers on a loopback address, which need no
    // network, and ends `noLan` when there are none.
    std::function<QCoro::Task<bool>()> lanAvailable;
    std::function<QCoro::Task<HealthProbeResult>(QString ip, quint16 port)> probe;

private:
    DatabaseHelper& helper_;
};

class PrinterHealthWorker {
public:
    explicit PrinterHealthWorker(DatabaseHelper& helper = DatabaseHelper::instance());
    ~PrinterHealthWorker();
    // Publishes the stored rows, arms the timer and runs a first cycle (not awaited).
    QCoro::Task<> start();
    void stop();
    void kick();
    // Waits for a running cycle, then runs a forced one.
    QCoro::Task<> refreshNow();
    // The check a screen asks for: a forced cycle (a stopped worker publishes the stored rows).
    QCoro::Task<> checkForScreen() { return refreshNow(); }
    // While at least one screen watches, a forced check runs every `kWatchedIntervalMs` beside
    // the normal cycle every minute; the watchers are counted, so several screens share the pace.
    void beginWatching();
    void endWatching();
    int watchers() const { return watchers_; }
    static constexpr qint64 kWatchedIntervalMs = 10000;

    Observable<QHash<QString, records::print::PrinterHealth>> healthById;
    PrinterHealthService& service() { return service_; }

private:
    QCoro::Task<> cycle(bool force);
    QCoro::Task<> publish();
    void arm();
    void armWatch();
    // The application back in front checks at once; its end stops the worker.
    void followLifecycle();
    DatabaseHelper& helper_;
    PrinterHealthService service_;
    std::unique_ptr<ClockTimer> timer_;
    std::unique_ptr<ClockTimer> watch_;
    std::unique_ptr<QObject> lifecycle_;
    bool started_ = false;
    bool running_ = false;
    Observable<bool> cycling_{false};  // follows running_: a forced check waits for its end
    int watchers_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::kitchen
